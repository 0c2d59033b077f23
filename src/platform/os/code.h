// Result codes shared by every layer.
//
// A Code is a 16-bit value. Below 32 it is success or a benign outcome; 32 and
// above it is the number of the string-table message that describes the
// failure; 65280 and up is the built-in out-of-memory family.
#pragma once

#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "stored layouts assume a little-endian host");

using Code = uint16_t;

inline constexpr Code kDone = 0;         // done
inline constexpr Code kTrue = 1;         // true, or done
inline constexpr Code kCancelled = 2;    // cancelled or declined by the user
inline constexpr Code kAlreadyDone = 5;  // already done
inline constexpr Code kNotFound = 6;     // not found, or not used
inline constexpr Code kNotDone = 8;      // not done

inline constexpr Code kFirstMessage = 32;  // first code that names a message

// The out-of-memory family: texts built into the program, never loaded.
inline constexpr Code kOutOfMemory = 65280;
inline constexpr Code kOutOfMemoryMarkups = 65281;
inline constexpr Code kOutOfMemoryTotals = 65282;
inline constexpr Code kOutOfMemorySummarize = 65283;
inline constexpr Code kOutOfMemoryLists = 65284;
inline constexpr Code kOutOfMemoryAssembly = 65288;

// True when the code reports a failure that must be shown to the user.
constexpr bool CodeIsFailure(Code c) { return c >= kFirstMessage; }

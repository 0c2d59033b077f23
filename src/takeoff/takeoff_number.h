// Reading a number typed into a takeoff variable box.
#pragma once

#include <cstddef>

// Characters of the box read, and of what is left after commas and spaces
// are dropped, kept.
inline constexpr size_t kTakeoffNumberRead = 39;
inline constexpr size_t kTakeoffNumberKept = 32;

// The value of `text` (NUL-terminated, may be null): of its first 39
// characters, commas and spaces are dropped and at most 32 of the rest kept;
// the value is the leading decimal number of that (an optional sign, digits
// with an optional point, an optional exponent), 0 when there is none. The
// reading does not depend on the locale.
double TakeoffNumberRead(const char* text);

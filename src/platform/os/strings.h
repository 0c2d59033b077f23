// The string table: every message number and text of the program, compiled
// from the resource script into the binary, and the formatted message texts
// built from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"

// One compiled entry; the table is sorted by id.
struct StringEntry {
  uint16_t id;
  uint16_t length;
  const char* text;  // Windows-1252, NUL-terminated
};
extern const StringEntry kStringTable[];
extern const size_t kStringTableCount;

// The text of string `id`, or null when the table has none.
const char* StringFind(unsigned id);

// Copies string `id` into `buf` (capacity `size`, NUL included), cutting it
// when it is too long. Returns the length copied; 0 when there is no such
// string (and `buf` is then the empty text).
int LoadString(unsigned id, char* buf, int size);

// The built-in text of an out-of-memory code (65280-65284, 65288), or null.
const char* MessageOutOfMemoryText(Code code);

// The message of `code` formatted with `args`: the out-of-memory family's
// built-in texts (which take no arguments), else the string table's text,
// else "Error %d" with the number. Returns the length stored.
size_t MessageFormatArgs(char* out, size_t size, Code code, const FormatArg* args, size_t count);

template <typename... T>
size_t MessageFormat(char* out, size_t size, Code code, const T&... args) {
  if constexpr (sizeof...(T) == 0) {
    return MessageFormatArgs(out, size, code, nullptr, 0);
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return MessageFormatArgs(out, size, code, list, sizeof...(T));
  }
}

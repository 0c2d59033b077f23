// The typed formatter behind every formatted message and setting: the
// printf-style conversions the program uses (%s, %c, %d, %i, %u, %x, %X, %o,
// %e, %f, %g and %%, with flags, widths, precisions and the h, l, ll sizes),
// over arguments that carry their types. A conversion whose argument is
// missing prints nothing; an argument of another kind is converted (a number
// for %s prints as %g or %d would, a text for a number conversion reads as 0),
// so a wrong format can never read memory it was not given.
#pragma once

#include <cstddef>
#include <cstdint>

struct FormatArg {
  enum Kind : uint8_t { kSigned, kUnsigned, kReal, kText };
  Kind kind;
  union {
    int64_t i;
    uint64_t u;
    double d;
    const char* s;
  };
  FormatArg(int v) : kind(kSigned), i(v) {}
  FormatArg(long v) : kind(kSigned), i(v) {}
  FormatArg(long long v) : kind(kSigned), i(v) {}
  FormatArg(short v) : kind(kSigned), i(v) {}
  FormatArg(unsigned v) : kind(kUnsigned), u(v) {}
  FormatArg(unsigned long v) : kind(kUnsigned), u(v) {}
  FormatArg(unsigned long long v) : kind(kUnsigned), u(v) {}
  FormatArg(unsigned short v) : kind(kUnsigned), u(v) {}
  FormatArg(double v) : kind(kReal), d(v) {}
  FormatArg(const char* v) : kind(kText), s(v ? v : "") {}
};

// Formats into `out` (capacity `size`, NUL included; always terminated when
// size > 0). Returns the number of characters stored.
size_t FormatArgs(char* out, size_t size, const char* fmt, const FormatArg* args, size_t count);

template <typename... T>
size_t Format(char* out, size_t size, const char* fmt, const T&... args) {
  if constexpr (sizeof...(T) == 0) {
    return FormatArgs(out, size, fmt, nullptr, 0);
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return FormatArgs(out, size, fmt, list, sizeof...(T));
  }
}

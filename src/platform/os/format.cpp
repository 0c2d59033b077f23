#include "platform/os/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/os/text.h"

namespace {

// Appends `text` (length n) to the output, cutting at the capacity.
struct Out {
  char* buf;
  size_t size;
  size_t len;
  void Put(const char* text, size_t n) {
    if (size == 0) return;
    size_t room = size - 1 - len;
    if (n > room) n = room;
    std::memcpy(buf + len, text, n);
    len += n;
  }
};

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// A double as a 64-bit integer without the undefined conversion of values out
// of range: NaN gives 0, others saturate.
int64_t RealToInt(double d) {
  if (!(d == d)) return 0;
  if (d >= 9.2233720368547758e18) return INT64_MAX;
  if (d <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(d);
}

// Places `text` in a field of `width`: blanks before it, or after it when
// left-aligned, or zeros after its sign.
void PutPadded(Out& o, const char* text, size_t len, int width, bool left, bool zero) {
  size_t pad = static_cast<size_t>(width) > len ? static_cast<size_t>(width) - len : 0;
  if (zero && !left) {
    size_t sign = len > 0 && text[0] == '-' ? 1 : 0;
    o.Put(text, sign);
    for (size_t k = 0; k < pad; ++k) o.Put("0", 1);
    o.Put(text + sign, len - sign);
    return;
  }
  if (!left)
    for (size_t k = 0; k < pad; ++k) o.Put(" ", 1);
  o.Put(text, len);
  if (left)
    for (size_t k = 0; k < pad; ++k) o.Put(" ", 1);
}

// Digits of `v` in base 10 or 16 at the end of `end`; returns their start.
char* Digits(uint64_t v, unsigned base, bool upper, char* end) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    *--end = set[v % base];
    v /= base;
  } while (v);
  return end;
}

}  // namespace

size_t FormatArgs(char* out, size_t size, const char* fmt, const FormatArg* args, size_t count) {
  Out o{out, size, 0};
  size_t next = 0;
  const char* p = fmt;
  while (*p) {
    if (*p != '%') {
      const char* q = p;
      while (*q && *q != '%') ++q;
      o.Put(p, static_cast<size_t>(q - p));
      p = q;
      continue;
    }
    // Collect one conversion: % flags width .precision size conversion.
    const char* start = p++;
    if (*p == '%') {
      o.Put("%", 1);
      ++p;
      continue;
    }
    char spec[32];
    size_t n = 0;
    spec[n++] = '%';
    while (IsFlag(*p) && n < 8) spec[n++] = *p++;
    while (IsFlag(*p)) ++p;  // excess flags
    bool left = std::memchr(spec, '-', n) != nullptr;
    bool zero = std::memchr(spec, '0', n) != nullptr;
    // Only '-' and '0' are handled without the C library.
    bool plain = n == 1 + static_cast<size_t>(left) + static_cast<size_t>(zero);
    int width = 0, precision = -1, digits = 0;
    while (*p >= '0' && *p <= '9') {
      if (digits++ < 4) spec[n++] = *p, width = width * 10 + (*p - '0');  // widths are bounded to 9999
      ++p;
    }
    if (*p == '.') {
      spec[n++] = *p++;
      precision = 0, digits = 0;
      while (*p >= '0' && *p <= '9') {
        if (digits++ < 3) spec[n++] = *p, precision = precision * 10 + (*p - '0');
        ++p;
      }
    }
    bool half = false;
    if (*p == 'h') half = true, ++p;
    while (*p == 'l') ++p;
    char conv = *p;
    if (!conv) {
      o.Put(start, static_cast<size_t>(p - start));
      break;
    }
    ++p;
    if (!std::strchr("sSdiuxXoceEfgGp", conv)) {
      o.Put(start, static_cast<size_t>(p - start));  // unknown: shown as written
      continue;
    }
    if (next >= count) continue;  // no argument: prints nothing
    const FormatArg& a = args[next++];
    char piece[512];
    int len = 0;
    switch (conv) {
      case 's':
      case 'S':
        if (a.kind == FormatArg::kText) {
          // Texts are placed directly: they may be longer than the piece buffer.
          size_t tl = precision >= 0 ? TextFieldLength(a.s, static_cast<size_t>(precision)) : std::strlen(a.s);
          PutPadded(o, a.s, tl, width, left, false);
          continue;
        } else if (a.kind == FormatArg::kReal) {
          spec[n++] = 'g', spec[n] = '\0';
          len = std::snprintf(piece, sizeof piece, spec, a.d);
        } else {
          spec[n++] = 'l', spec[n++] = 'l', spec[n++] = a.kind == FormatArg::kSigned ? 'd' : 'u', spec[n] = '\0';
          len = a.kind == FormatArg::kSigned
                    ? std::snprintf(piece, sizeof piece, spec, static_cast<long long>(a.i))
                    : std::snprintf(piece, sizeof piece, spec, static_cast<unsigned long long>(a.u));
        }
        break;
      case 'c': {
        spec[n++] = 'c', spec[n] = '\0';
        int c = a.kind == FormatArg::kText   ? static_cast<unsigned char>(a.s[0])
                : a.kind == FormatArg::kReal ? static_cast<int>(static_cast<uint8_t>(RealToInt(a.d)))
                                             : static_cast<int>(static_cast<uint8_t>(a.i));
        len = std::snprintf(piece, sizeof piece, spec, c);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': {
        double d = a.kind == FormatArg::kReal       ? a.d
                   : a.kind == FormatArg::kSigned   ? static_cast<double>(a.i)
                   : a.kind == FormatArg::kUnsigned ? static_cast<double>(a.u)
                                                    : 0.0;
        if (plain && (conv == 'g' || conv == 'f' || conv == 'e') && std::isfinite(d)) {
          // The precision forms of to_chars print as printf does in the C locale.
          auto fmtKind = conv == 'g'   ? std::chars_format::general
                         : conv == 'f' ? std::chars_format::fixed
                                       : std::chars_format::scientific;
          auto [end, ec] = std::to_chars(piece, piece + sizeof piece, d, fmtKind, precision < 0 ? 6 : precision);
          if (ec == std::errc()) {
            PutPadded(o, piece, static_cast<size_t>(end - piece), width, left, zero);
            continue;
          }
        }
        spec[n++] = conv, spec[n] = '\0';
        len = std::snprintf(piece, sizeof piece, spec, d);
        break;
      }
      default: {  // d i u x X o p
        if (conv == 'p') conv = 'x';
        bool isSigned = conv == 'd' || conv == 'i';
        int64_t v = a.kind == FormatArg::kReal ? RealToInt(a.d) : a.kind == FormatArg::kText ? 0 : a.i;
        if (half) v = isSigned ? static_cast<int16_t>(v) : static_cast<uint16_t>(v);
        // A negative value under %u or %x shows its 32-bit form, as 32-bit code expects.
        if (!isSigned && a.kind == FormatArg::kSigned && v < 0 && v >= INT32_MIN)
          v = static_cast<uint32_t>(static_cast<int32_t>(v));
        if (plain && precision < 0 && conv != 'o') {
          char digits[24];
          char* end = digits + sizeof digits;
          bool negative = isSigned && v < 0;
          uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
          char* first = Digits(magnitude, conv == 'x' || conv == 'X' ? 16 : 10, conv == 'X', end);
          if (negative) *--first = '-';
          PutPadded(o, first, static_cast<size_t>(end - first), width, left, zero);
          continue;
        }
        spec[n++] = 'l', spec[n++] = 'l', spec[n++] = conv, spec[n] = '\0';
        len = isSigned ? std::snprintf(piece, sizeof piece, spec, static_cast<long long>(v))
                       : std::snprintf(piece, sizeof piece, spec, static_cast<unsigned long long>(v));
        break;
      }
    }
    if (len > 0) o.Put(piece, len < static_cast<int>(sizeof piece) ? static_cast<size_t>(len) : sizeof piece - 1);
  }
  if (size > 0) out[o.len] = '\0';
  return o.len;
}

// The number format of cells and reports.
#include "sheet/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr int kDecimals = 5;
constexpr int kIntegerDigitsMax = 12;

size_t Put(char* out, size_t size, const char* text, size_t n) {
  if (size == 0) return 0;
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
  return n;
}

size_t TooLarge(char* out, size_t size) { return Put(out, size, kNumberTooLarge, sizeof kNumberTooLarge - 1); }

int Clamp(int format) { return format < 0 ? 0 : format > kNumberFormatMax ? kNumberFormatMax : format; }

}  // namespace

int NumberFormatDecimals(int format) {
  format = Clamp(format);
  return format >= 4 ? 0 : 4 - format;
}

size_t NumberText(double value, int format, char* out, size_t size) {
  if (!std::isfinite(value)) return TooLarge(out, size);
  const double magnitude = std::fabs(value);
  // 1e13 has 14 digits: too large before any text is made.
  if (magnitude >= 1e13) return TooLarge(out, size);
  format = Clamp(format);
  const int keep = NumberFormatDecimals(format);

  // Step 1: the exact decimal expansion rounded to five decimals.
  char raw[32];
  auto [end, ec] = std::to_chars(raw, raw + sizeof raw, magnitude, std::chars_format::fixed, kDecimals);
  if (ec != std::errc()) return TooLarge(out, size);
  // digits[1..]: the integer digits then the five decimals; digits[0] takes
  // a carry out of the first digit.
  char digits[kIntegerDigitsMax + kDecimals + 4];
  int intDigits = 0, n = 1;
  for (const char* p = raw; p < end; ++p) {
    if (*p == '.') continue;
    if (n == static_cast<int>(sizeof digits)) return TooLarge(out, size);
    digits[n++] = *p;
    if (p < end - kDecimals - 1) ++intDigits;
  }
  if (intDigits > kIntegerDigitsMax) return TooLarge(out, size);

  // Step 5: half up on the first digit cut (for formats 4 and 5 the first
  // decimal: the point itself is never a digit).
  int first = 1, last = intDigits + keep;  // kept digits are digits[first..last]
  if (digits[last + 1] >= '5') {
    int i = last;
    while (i >= first && digits[i] == '9') digits[i--] = '0';
    if (i >= first) {
      ++digits[i];
    } else {
      digits[0] = '1';
      first = 0;
      ++intDigits;
    }
  }
  if (intDigits > kIntegerDigitsMax) return TooLarge(out, size);
  bool zero = true;
  for (int i = first; i <= last; ++i) zero = zero && digits[i] == '0';

  char text[kNumberTextMax];
  int t = 0;
  if (value < 0 && !zero) text[t++] = '-';
  text[t++] = ' ';
  for (int i = 0; i < intDigits; ++i) {
    if (i > 0 && (intDigits - i) % 3 == 0) text[t++] = ',';
    text[t++] = digits[first + i];
  }
  if (format <= 4) {
    text[t++] = '.';
    std::memcpy(text + t, digits + first + intDigits, static_cast<size_t>(keep));
    t += keep;
  }
  return Put(out, size, text, static_cast<size_t>(t));
}

size_t NumberCellText(double value, int format, char* out, size_t size, bool money) {
  if (value > -0.00001 && value < 0.00001) return Put(out, size, "", 0);
  if (!money) return NumberText(value, format, out, size);
  char text[kNumberTextMax + 1];
  text[0] = '$';
  size_t n = NumberText(value, format, text + 1, sizeof text - 1);
  return Put(out, size, text, n + 1);
}

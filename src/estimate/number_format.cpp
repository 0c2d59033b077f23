#include "estimate/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

size_t TextOut(const char* text, char* out, size_t size) {
  if (size == 0) return 0;
  size_t n = std::min(strlen(text), size - 1);
  memcpy(out, text, n);
  out[n] = '\0';
  return n;
}

}  // namespace

size_t NumberFormat(double value, int format, char* out, size_t size) {
  format = std::clamp(format, 0, kNumberFormatMax);
  if (!std::isfinite(value)) return TextOut(kNumberTooLarge, out, size);
  // 1. Five decimals, the sign apart. 1e13 and more has 14 digits: too large
  // before the text is made.
  double magnitude = std::fabs(value);
  if (magnitude >= 1e13) return TextOut(kNumberTooLarge, out, size);
  char raw[40];
  snprintf(raw, sizeof raw, "%.5f", magnitude);
  const char* point = strchr(raw, '.');
  size_t digits = static_cast<size_t>(point - raw);
  // 2. Rounding to five decimals may still reach 13 digits.
  if (digits > 12) return TextOut(kNumberTooLarge, out, size);
  // 3. Sign, space, grouped digits, point, decimals.
  char text[48];
  size_t n = 0;
  if (value < 0) text[n++] = '-';
  size_t space = n;
  text[n++] = ' ';
  for (size_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) text[n++] = ',';
    text[n++] = raw[i];
  }
  size_t pointAt = n;
  text[n++] = '.';
  memcpy(text + n, point + 1, 5);
  n += 5;
  text[n] = '\0';
  // 4. The cut: format 5 cuts at the point itself.
  size_t cut = format == kNumberFormatMax ? pointAt : pointAt + 1 + static_cast<size_t>(4 - format);
  char first = text[cut] == '.' ? text[cut + 1] : text[cut];
  // 5. Half up, carried through 9s, the point and the commas.
  if (first >= '5') {
    size_t i = cut;
    while (i > space) {
      --i;
      if (text[i] == ',' || text[i] == '.') continue;
      if (i == space) break;
      if (text[i] == '9') {
        text[i] = '0';
        continue;
      }
      ++text[i];
      break;
    }
    if (i == space) text[space] = '1';
  }
  text[cut] = '\0';
  return TextOut(text, out, size);
}

size_t NumberCellText(double value, int format, bool currency, char* out, size_t size) {
  if (size == 0) return 0;
  out[0] = '\0';
  if (value > -0.00001 && value < 0.00001) return 0;
  char text[48];
  NumberFormat(value, format, text, sizeof text);
  char full[50];
  snprintf(full, sizeof full, "%s%s", currency ? "$" : "", text);
  return TextOut(full, out, size);
}

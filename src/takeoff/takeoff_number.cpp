#include "takeoff/takeoff_number.h"

#include <charconv>
#include <cmath>

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Length of the leading decimal number of `s` (n characters), 0 for none.
size_t NumberLength(const char* s, size_t n) {
  size_t i = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && Digit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && Digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only when digits follow it.
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < n && Digit(s[j])) {
      while (j < n && Digit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

double TakeoffNumberRead(const char* text) {
  if (!text) return 0;
  char kept[kTakeoffNumberKept];
  size_t n = 0;
  for (size_t i = 0; i < kTakeoffNumberRead && text[i] && n < kTakeoffNumberKept; ++i)
    if (text[i] != ',' && text[i] != ' ') kept[n++] = text[i];
  size_t len = NumberLength(kept, n);
  if (len == 0) return 0;
  // from_chars takes no leading '+'.
  const char* first = kept;
  if (*first == '+') ++first;
  double value = 0;
  auto [end, ec] = std::from_chars(first, kept + len, value);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the nearest of zero and infinity.
    bool tiny = false;
    for (const char* p = first; p < kept + len && !tiny; ++p)
      if (*p == 'e' || *p == 'E') tiny = p[1] == '-';
    bool negative = *first == '-';
    value = tiny ? 0.0 : HUGE_VAL;
    if (negative) value = -value;
    return value;
  }
  if (ec != std::errc()) return 0;
  (void)end;
  return value;
}

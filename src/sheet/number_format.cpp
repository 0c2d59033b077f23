// The number format of cells and reports.
#include "sheet/number_format.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000};
constexpr uint64_t kIntegerLimit = 1000000000000ull;  // 13 integer digits are too many

size_t Put(char* out, size_t size, const char* text, size_t n) {
  if (size == 0) return 0;
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
  return n;
}

}  // namespace

int NumberFormatDecimals(int format) {
  if (format < 0) format = 0;
  if (format > 5) format = 5;
  return format >= 4 ? 0 : 4 - format;
}

size_t NumberText(double value, int format, char* out, size_t size) {
  if (!std::isfinite(value)) return Put(out, size, kNumberTooLarge, sizeof kNumberTooLarge - 1);
  const bool negative = value < 0;
  const double a = std::fabs(value);
  if (a >= 1e13) return Put(out, size, kNumberTooLarge, sizeof kNumberTooLarge - 1);
  if (format < 0) format = 0;
  if (format > 5) format = 5;
  const int keep = NumberFormatDecimals(format);
  // Step 1: the value with five decimals, rounded; then half up to `keep`.
  const uint64_t five = static_cast<uint64_t>(std::nearbyint(a * 100000.0));
  const int cut = 5 - keep;
  const uint64_t kept = (five + static_cast<uint64_t>(kPow10[cut] / 2)) / static_cast<uint64_t>(kPow10[cut]);
  uint64_t integer = kept / static_cast<uint64_t>(kPow10[keep]);
  uint64_t fraction = kept % static_cast<uint64_t>(kPow10[keep]);
  if (five / 100000u >= kIntegerLimit || integer >= kIntegerLimit)
    return Put(out, size, kNumberTooLarge, sizeof kNumberTooLarge - 1);

  char text[kNumberTextMax];
  char* p = text + sizeof text;
  // Written from the right: decimals, point, grouped digits, space, sign.
  if (format <= 4) {
    for (int i = 0; i < keep; ++i) {
      *--p = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    *--p = '.';
  }
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + integer % 10);
    integer /= 10;
    ++digits;
  } while (integer > 0);
  *--p = ' ';
  if (negative && kept != 0) *--p = '-';
  return Put(out, size, p, static_cast<size_t>(text + sizeof text - p));
}

size_t NumberCellText(double value, int format, char* out, size_t size) {
  if (value > -0.00001 && value < 0.00001) return Put(out, size, "", 0);
  return NumberText(value, format, out, size);
}

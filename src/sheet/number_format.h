// The number text of sheet cells and reports, one formatter for both:
//
//   1. The value is written with exactly 5 decimals (rounded), the sign kept
//      apart.
//   2. More than 12 integer digits (or no finite value): "!TooLarge!".
//   3. The text is "-" when negative, one space, the integer digits with a
//      "," before every group of three from the right ("0" below 1), ".",
//      and the 5 decimals.
//   4. Format f keeps 4 - f decimals: 0 keeps 4, 3 keeps 1, 4 keeps the
//      point alone, 5 keeps neither the point nor any decimal.
//   5. The first character cut (or, when that is the point, the digit after
//      it) rounds half up: 1 is added to the last digit kept, carrying
//      leftwards through 9s. A carry out of the first digit adds a digit
//      and, when it starts a new group, its comma: " 999,999.6" at format 5
//      gives " 1,000,000"; a carry to 13 digits is "!TooLarge!".
//   A value that rounds to zero has no sign.
//
//   1234.5, format 5   " 1,235"        1234.5, format 2   " 1,234.50"
//   0.0125, format 0   " 0.0125"       -3, format 5       "- 3"
//
//   NumberText(value, format, out, size)             the text of steps 1-5, any value
//   NumberCellText(value, format, out, size, money)  what a number cell shows: blank
//                                                    inside (-0.00001, 0.00001), "$" first for money
#pragma once

#include <cstddef>

inline constexpr int kNumberFormatMax = 5;
inline constexpr char kNumberTooLarge[] = "!TooLarge!";
// Room for the longest text: "$- 999,999,999,999.0000" and a NUL.
inline constexpr size_t kNumberTextMax = 24;

// The decimals a format keeps: 0 keeps 4, 1 keeps 3, 2 keeps 2, 3 keeps 1,
// 4 the point alone, 5 neither. Formats outside 0..5 are taken as the
// nearest of them.
int NumberFormatDecimals(int format);

// Writes the text of `value` under `format` into `out` (at most size - 1
// characters and a NUL) and returns its length.
size_t NumberText(double value, int format, char* out, size_t size);

// "" when -0.00001 < value < 0.00001; else NumberText, after "$" when
// `money` is set.
size_t NumberCellText(double value, int format, char* out, size_t size, bool money = false);

// The number format of cells and reports: a value with a fixed number of
// decimals, thousands commas and a leading space.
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
//      leftwards through 9s and over the point and the commas. A carry out
//      of the first digit turns the space before the number into "1" and
//      adds no comma: " 999,999.6" at format 5 gives "1000,000".
//
//   1234.5, format 5   " 1,235"        1234.5, format 2   " 1,234.50"
//   0.0125, format 0   " 0.0125"       -3, format 5       "- 3"
//
// NumberCellText gives what a number cell shows: empty when the value is
// within 0.00001 of zero, otherwise the text above, after "$" for currency.
#pragma once

#include <cstddef>

inline constexpr int kNumberFormatMax = 5;
inline constexpr char kNumberTooLarge[] = "!TooLarge!";

// The text of `value` in format `format` (clamped to 0..5) into `out`;
// returns its length (cut at size - 1).
size_t NumberFormat(double value, int format, char* out, size_t size);

// A number cell: "" near zero, else "$" (when `currency`) and NumberFormat.
size_t NumberCellText(double value, int format, bool currency, char* out, size_t size);

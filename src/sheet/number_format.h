// The number text of sheet cells and reports: five decimals rounded, a
// leading "-" and one space, thousands commas, then 4 - format decimals
// rounded half up, or "!TooLarge!" beyond 12 integer digits.
//
//   NumberText(value, format, out, size)      the text of steps 1-5, any value
//   NumberCellText(value, format, out, size)  the same, blank inside (-0.00001, 0.00001)
#pragma once

#include <cstddef>

inline constexpr char kNumberTooLarge[] = "!TooLarge!";
// Room for the longest text: "- 999,999,999,999.0000" and a NUL.
inline constexpr size_t kNumberTextMax = 24;

// The decimals a format keeps: 0 keeps 4, 1 keeps 3, 2 keeps 2, 3 keeps 1,
// 4 the point alone, 5 neither. Formats outside 0..5 are taken as the
// nearest of them.
int NumberFormatDecimals(int format);

// Writes the text of `value` under `format` into `out` (at most size - 1
// characters and a NUL) and returns its length. A carry into a new group of
// digits adds its comma ("1,000.0"); a value whose rounded integer part has
// more than 12 digits, or that is not finite, gives "!TooLarge!". A value
// that rounds to zero has no sign.
size_t NumberText(double value, int format, char* out, size_t size);

// NumberText, or "" when -0.00001 < value < 0.00001.
size_t NumberCellText(double value, int format, char* out, size_t size);

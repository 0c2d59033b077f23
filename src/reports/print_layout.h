// The line layout of printed reports, shared by paper and text files: the
// fields of a tab-separated line, the box of each column on the page, the
// span of a rule, Fit to Page and the text-file forms. Logic only.
//
// Widths are characters, one per column: negative right-aligns the column,
// 0 leaves it out (it takes no space on paper and writes nothing to a text
// file). Columns are counted from 1 where a caller names them (rules).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kPrintMaxColumns = 40;

// One field of a line: a pointer into the line and its length (no tab).
struct PrintField {
  const char* text;
  int length;
};

// Splits `line` at its tabs into at most kPrintMaxColumns fields; returns
// how many there are (an empty line has one empty field). Fields beyond the
// limit are dropped.
int PrintFieldsSplit(const char* line, PrintField* fields);

// Where column k is drawn: [left, right) in pixels, right-aligned or not.
// A column of width 0 has an empty box at the position the next one starts.
struct PrintBox {
  int32_t left;
  int32_t right;
  int32_t rightAligned;
};

// The boxes of `columns` columns (at most kPrintMaxColumns) starting at
// `left`, each |width| x `charWidth` wide and ending no further right than
// `rightEnd`; a right-aligned column followed by a left-aligned one leaves
// one character of space between them.
void PrintColumnBoxes(const int16_t* widths, int columns, int32_t charWidth, int32_t left, int32_t rightEnd,
                      PrintBox* boxes);

// The span of a rule across columns first..last (from 1): exactly the boxes
// the lines give those columns. False when the range names no column.
bool PrintRuleSpan(const PrintBox* boxes, int columns, int first, int last, int32_t* x0, int32_t* x1);

// The sum of the absolute widths, at least 1 (what Fit to Page shares out).
int32_t PrintWidthTotal(const int16_t* widths, int columns);

// The text-file form of a report line: for each column of nonzero width up
// to `columns`, its field (empty when the line has fewer) and a tab, then
// CR LF. Field k is always column k.
void PrintTextLine(const int16_t* widths, int columns, const char* line, std::string* out);

// The page header of a text file: title, tab, date, CR LF; subtitle, tab,
// "Page 1" when `pageNumbers`, CR LF CR LF; the header line's fields as a
// report line.
void PrintTextHeader(const char* title, const char* date, const char* subtitle, bool pageNumbers, const int16_t* widths,
                     int columns, const char* header, std::string* out);

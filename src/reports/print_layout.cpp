/*
 * Lays out tab-separated report lines for two outputs that share one array of column widths. For
 * paper, PrintColumnBoxes turns widths into pixel boxes, and PrintRuleSpan reads a rule's ends
 * from those same boxes. For text files, PrintTextHeader ends by passing the column labels to
 * PrintTextLine, which splits with PrintFieldsSplit and appends to the caller's string. Nothing is
 * kept between calls.
 */
#include "reports/print_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int PrintFieldsSplit(const char* line, PrintField* fields) {
  int n = 0;
  const char* p = line ? line : "";
  for (;;) {
    const char* tab = strchr(p, '\t');
    int len = tab ? static_cast<int>(tab - p) : static_cast<int>(strlen(p));
    // Fields point into the line, so it must outlive them. A trailing tab yields one more, empty
    // field: "a\tb\t" gives three.
    if (n < kPrintMaxColumns) fields[n++] = PrintField{p, len};
    if (!tab) break;
    p = tab + 1;
  }
  return n;
}

void PrintColumnBoxes(const int16_t* widths, int columns, int32_t charWidth, int32_t left, int32_t rightEnd,
                      PrintBox* boxes) {
  columns = std::clamp(columns, 0, kPrintMaxColumns);
  int64_t x = left;
  for (int k = 0; k < columns; ++k) {
    int w = widths[k];
    int64_t span = static_cast<int64_t>(std::abs(w)) * charWidth;
    // Both ends are clamped, so a column starting past rightEnd gets an empty box there.
    int64_t l = std::min<int64_t>(x, rightEnd), r = std::min<int64_t>(x + span, rightEnd);
    boxes[k] = PrintBox{static_cast<int32_t>(l), static_cast<int32_t>(std::max(l, r)), w < 0 ? 1 : 0};
    x += span;
    // With widths {-6, 18}, charWidth 10 and left 0, the boxes are 0..60 and 70..250.
    if (w < 0 && k + 1 < columns && widths[k + 1] > 0) x += charWidth;
  }
}

bool PrintRuleSpan(const PrintBox* boxes, int columns, int first, int last, int32_t* x0, int32_t* x1) {
  columns = std::clamp(columns, 0, kPrintMaxColumns);
  first = std::max(first, 1);
  last = std::min(last, columns);
  if (first > last) return false;
  *x0 = boxes[first - 1].left;
  *x1 = boxes[last - 1].right;
  return *x1 > *x0;
}

int32_t PrintWidthTotal(const int16_t* widths, int columns) {
  columns = std::clamp(columns, 0, kPrintMaxColumns);
  int32_t total = 0;
  for (int k = 0; k < columns; ++k) total += std::abs(static_cast<int32_t>(widths[k]));
  return std::max<int32_t>(total, 1);
}

void PrintTextLine(const int16_t* widths, int columns, const char* line, std::string* out) {
  PrintField fields[kPrintMaxColumns];
  int n = PrintFieldsSplit(line, fields);
  columns = std::clamp(columns, 0, kPrintMaxColumns);
  for (int k = 0; k < columns; ++k) {
    // Skipping the width also skips its field, so later fields stay under their own columns.
    if (widths[k] == 0) continue;
    if (k < n) out->append(fields[k].text, static_cast<size_t>(fields[k].length));
    out->push_back('\t');
  }
  out->append("\r\n");
}

void PrintTextHeader(const char* title, const char* date, const char* subtitle, bool pageNumbers, const int16_t* widths,
                     int columns, const char* header, std::string* out) {
  out->append(title ? title : "").append("\t").append(date ? date : "").append("\r\n");
  out->append(subtitle ? subtitle : "").append("\t");
  if (pageNumbers) out->append("Page 1");
  out->append("\r\n\r\n");
  PrintTextLine(widths, columns, header, out);
}

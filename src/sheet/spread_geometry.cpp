// Where rows and columns are on the screen. Frozen columns start at the
// cell area's left edge; scrolled ones at the scroll area's, from the first
// scrolled column on. A column's rectangle includes its vertical line (its
// last pixel column), a row's its horizontal line.
#include <algorithm>

#include "sheet/spread_state.h"

bool SpreadColumnLeft(const SpreadState* s, int column, int* left) {
  if (column < 0 || column > s->colCount) return false;
  if (column < s->frozen) {
    int x = s->cellArea.left;
    for (int c = 0; c < column; ++c) x += s->columns[c].pixelWidth;
    *left = x;
    return true;
  }
  if (column < s->hs.pos) return false;
  int x = s->scrollArea.left;
  for (int c = s->hs.pos; c < column && c < s->colCount; ++c) {
    x += s->columns[c].pixelWidth;
    if (x >= s->scrollArea.right) return false;
  }
  *left = x;
  return x < s->scrollArea.right || column == s->colCount;
}

int SpreadRowTop(const SpreadState* s, int row) { return s->cellArea.top + (row - s->vs.pos) * s->rowHeight; }

bool SpreadCellRect(const SpreadState* s, int row, int column, RECT* out) {
  RECT r{};
  if (column < 0) {
    r.left = 0;
    r.right = s->cellArea.right;
  } else {
    int left;
    if (!SpreadColumnLeft(s, column, &left)) return false;
    r.left = left;
    r.right = left + (column < s->colCount ? s->columns[column].pixelWidth : 0);
  }
  if (row < 0) {
    r.top = 0;
    r.bottom = s->cellArea.bottom;
  } else {
    if (row < s->vs.pos) return false;
    int top = SpreadRowTop(s, row);
    if (top >= s->cellArea.bottom) return false;
    r.top = top;
    r.bottom = top + s->rowHeight;
  }
  *out = r;
  return true;
}

int SpreadColumnAt(const SpreadState* s, int x) {
  if (x < s->cellArea.left) return -1;
  int left = s->cellArea.left;
  for (int c = 0; c < s->frozen && c < s->colCount; ++c) {
    int w = s->columns[c].pixelWidth;
    if (x < left + w) return c;
    left += w;
  }
  if (x < s->scrollArea.left) return s->frozen > 0 ? s->frozen - 1 : -1;
  left = s->scrollArea.left;
  for (int c = s->hs.pos; c < s->colCount; ++c) {
    int w = s->columns[c].pixelWidth;
    if (x < left + w) return c;
    left += w;
  }
  return (s->flagsB & SPB_PASTLASTCOL) ? s->colCount : -1;
}

// Layout of a grid: font measures, label strip and header sizes, the cell
// and scroll areas, pixel widths from width specs, and the scroll ranges.
#include <algorithm>
#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

// Re-entry guard: showing or hiding a scroll bar resizes the client area,
// which sends WM_SIZE while the ranges are being set.
bool g_inRanges = false;

int ClientWidth(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r.right;
}

}  // namespace

// Multiplies in 64 bits, so the product of two int32 values cannot overflow, then divides
// magnitudes and puts the sign back so that rounding is symmetric. For (-333, 500, -1000) the
// magnitudes give (166500 + 500) / 1000 = 167, and the equal signs keep it positive. c must not be
// zero.
int32_t SpreadMulDiv(int32_t a, int32_t b, int32_t c) {
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t ap = p < 0 ? -p : p, ac = c < 0 ? -static_cast<int64_t>(c) : c;
  int64_t q = (ap + ac / 2) / ac;  // halves away from zero
  if ((p < 0) != (c < 0)) q = -q;
  return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// Each threshold lies one below a power of ten, so row 8 gives 2 characters, row 9 gives 3, and
// 9999 or more gives 6.
int SpreadLabelChars(uint16_t largestRow) {
  int n = 2;
  for (unsigned t : {9u, 99u, 999u, 9999u})
    if (largestRow >= t) ++n;
  return n;
}

// A negative spec is a share of the width beside the labels, in thousandths; any other spec counts
// eighths of cw, so 80 with cw 7 gives 70 pixels. A share is capped by what the columns before it
// left over: two specs of -500 in 501 pixels both round to 251, and the cap cuts the second to
// 250.
void SpreadResolveWidths(SpreadColumn* columns, int count, int clientWidth, int labelWidth, int cw) {
  int avail = std::max(0, clientWidth - labelWidth);
  int remaining = avail;
  for (int i = 0; i < count; ++i) {
    SpreadColumn c;
    memcpy(&c, &columns[i], sizeof c);
    int px;
    if (c.widthSpec < 0)
      px = std::min(SpreadMulDiv(c.widthSpec, avail, -1000), std::max(remaining, 0));
    else
      px = SpreadMulDiv(c.widthSpec, cw, 8);
    px = std::clamp(px, 0, 32767);
    c.pixelWidth = static_cast<int16_t>(px);
    // This goes negative once fixed columns overfill the window, and later share columns then get
    // width 0.
    remaining -= px;
    memcpy(&columns[i], &c, sizeof c);
  }
}

// A column's own reference wins over the shared label block. Callers must accept null, which is
// returned for a column out of range or when neither source exists.
const char* SpreadLabel(const SpreadState* s, int column) {
  if (column < 0 || column >= s->colCount) return nullptr;
  if (column < kSpreadMaxLabels && s->labelRefs[column]) return s->labelRefs[column];
  if (!s->labels) return nullptr;
  return s->labels + s->columns[column].labelOffset;
}

// Stops at three because DrawLabelText draws no more lines than that, and returns at least one
// even without labels.
int SpreadHeaderLines(const SpreadState* s) {
  int most = 1;
  for (int c = 0; c < s->colCount; ++c) {
    const char* l = SpreadLabel(s, c);
    if (!l) continue;
    int lines = 1;
    for (const char* p = l; *p; ++p)
      if (*p == '\n') ++lines;
    most = std::max(most, std::min(lines, 3));
  }
  return most;
}

// With 10 rows the limit is 9, or 10 when the append row may be entered. An empty grid gives 0,
// not -1.
int SpreadRowLimit(const SpreadState* s) {
  return (s->flagsB & SPB_APPENDROW) ? s->rowCount : std::max(0, s->rowCount - 1);
}
int SpreadColLimit(const SpreadState* s) {
  return (s->flagsB & SPB_PASTLASTCOL) ? s->colCount : std::max(0, s->colCount - 1);
}

// Depends on labelWidth, headerHeight and the pixel widths being current. The minimums keep the
// rectangle from turning inside out when the window is smaller than its labels.
void SpreadLayoutAreas(HWND hwnd, SpreadState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  s->cellArea =
      RECT{std::min<LONG>(s->labelWidth, r.right), std::min<LONG>(s->headerHeight, r.bottom), r.right, r.bottom};
  int frozenWidth = 0;
  for (int c = 0; c < s->frozen && c < s->colCount; ++c) frozenWidth += s->columns[c].pixelWidth;
  s->scrollArea = s->cellArea;
  // The extra pixel is for the black divider after the frozen columns. With cellArea.left 40 and
  // frozen widths 60 and 50, scrolling starts at 151 and the divider is at 150.
  LONG left = s->cellArea.left + frozenWidth + (s->frozen > 0 ? 1 : 0);
  s->scrollArea.left = std::min(left, r.right);
  if (s->draw.cellClip) SetRectRgn(s->draw.cellClip, s->cellArea.left, s->cellArea.top, r.right, r.bottom);
}

void SpreadLayoutWidths(HWND hwnd, SpreadState* s) {
  SpreadResolveWidths(s->columns, s->colCount, ClientWidth(hwnd), s->labelWidth, s->draw.cw);
}

// Column widths and scroll ranges are not touched here, but they use cw, labelWidth and the
// heights set below, so they have to be laid out again afterwards.
void SpreadLayoutAll(HWND hwnd, SpreadState* s) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
  SIZE sz{8, 16};
  GetTextExtentPoint(dc, "0", 1, &sz);
  int widths[256];
  if (GetCharWidth(dc, 0, 255, widths))
    for (int i = 0; i < 256; ++i) s->draw.charWidth[i] = static_cast<int16_t>(widths[i]);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  s->draw.cw = static_cast<int16_t>(std::max<LONG>(sz.cx, 1));
  s->draw.ch = static_cast<int16_t>(std::max<LONG>(sz.cy, 1));
  s->labelWidth = static_cast<int16_t>(s->draw.cw * SpreadLabelChars(s->largestRow));
  // PaintRowLabels draws its text 3 pixels below the row top, which leaves 3 below it as well.
  s->rowHeight = static_cast<int16_t>(s->draw.ch + 6);
  s->headerHeight = static_cast<int16_t>(SpreadHeaderLines(s) * s->draw.ch + 4);
  // Comes last because the label templates are drawn at the header and row heights just computed.
  SpreadDrawPrepare(hwnd, s);
}

void SpreadLayoutRanges(HWND hwnd, SpreadState* s) {
  if (g_inRanges) return;
  g_inRanges = true;
  for (int round = 0; round < 3; ++round) {
    RECT before;
    GetClientRect(hwnd, &before);
    SpreadLayoutAreas(hwnd, s);
    // Vertical: rows that fit, the last reachable row.
    int fit = (s->cellArea.bottom - s->cellArea.top + 1) / std::max<int>(s->rowHeight, 1);
    // In a 200 pixel area with 20 pixel rows, fit is 10 and page is 9. For 50 rows without an
    // append row, last is 49 and max is 40, where rows 40 to 49 fill the view.
    int page = std::max(fit - 1, 0);
    int last = s->rowCount - ((s->flagsB & SPB_APPENDROW) ? 0 : 1);
    s->vs.min = 0;
    s->vs.page = static_cast<int16_t>(page);
    s->vs.max = static_cast<int16_t>(page < last ? last - page : 0);
    s->vs.pos = static_cast<int16_t>(std::clamp<int>(s->vs.pos, 0, s->vs.max));
    // Horizontal: columns from the first scrolled one that fit entirely.
    int areaWidth = s->scrollArea.right - s->scrollArea.left;
    s->hs.min = static_cast<int16_t>(std::min<int>(s->frozen, s->colCount));
    int first = std::max<int>(s->hs.pos, s->hs.min);
    int cols = 0, used = 0;
    for (int c = first; c < s->colCount && used + s->columns[c].pixelWidth <= areaWidth; ++c) {
      used += s->columns[c].pixelWidth;
      ++cols;
    }
    s->hs.page = static_cast<int16_t>(cols);
    int lastCol = s->colCount - ((s->flagsB & SPB_PASTLASTCOL) ? 0 : 1);
    // The smallest first column from which the last one is entirely in view.
    int from = std::max<int>(lastCol, s->hs.min);
    // The column past the last one has no width of its own. For five 80 pixel columns, none
    // frozen, in a 200 pixel area, the loop below starts at column 4, takes in column 3 (160) and
    // stops before column 2 (240), so max is 3.
    int width = lastCol < s->colCount && lastCol >= 0 ? s->columns[lastCol].pixelWidth : 0;
    while (from - 1 >= s->hs.min && width + s->columns[from - 1].pixelWidth <= areaWidth) {
      --from;
      width += s->columns[from].pixelWidth;
    }
    s->hs.max = static_cast<int16_t>(std::max<int>(from, s->hs.min));
    s->hs.pos = static_cast<int16_t>(std::clamp<int>(s->hs.pos, s->hs.min, s->hs.max));
    // The bars: an empty range hides its bar.
    SetScrollRange(hwnd, SB_VERT, s->vs.min, s->vs.max, FALSE);
    SetScrollPos(hwnd, SB_VERT, s->vs.pos, TRUE);
    SetScrollRange(hwnd, SB_HORZ, s->hs.min, s->hs.max, FALSE);
    SetScrollPos(hwnd, SB_HORZ, s->hs.pos, TRUE);
    RECT after;
    GetClientRect(hwnd, &after);
    // An unchanged client area means the ranges match what is on screen. Otherwise another round
    // recomputes them, and the limit of three ends the loop if the bars keep changing the size.
    if (after.right == before.right && after.bottom == before.bottom) break;
    // A bar came or went: widths that depend on the client width change too.
    if (!(s->style & SPS_SIZECOLUMNS)) SpreadLayoutWidths(hwnd, s);
  }
  g_inRanges = false;
}

// Widths come first because the horizontal range is counted from them. Fonts are not measured
// again; that is SpreadLayoutAll's work.
void SpreadRelayout(HWND hwnd, SpreadState* s) {
  SpreadLayoutWidths(hwnd, s);
  SpreadLayoutRanges(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

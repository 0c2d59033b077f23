// Painting a grid into its retained image: label cells copied from one
// prepared template, grid lines, cells (clipped and opaque), then the
// current-cell frame and the selection inverted.
//
// The frame and the selection are inversions of what is drawn. A paint draws
// every pixel of its update region afresh and then inverts them again inside
// that region only (the paint context is clipped to it), so they never
// vanish or double. They are only ever drawn by a paint: a change of what
// they show invalidates their area before and after the change.
#include <algorithm>
#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

constexpr COLORREF kLineColor = RGB(192, 192, 192);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Asks the parent for colours as a list box would, and falls back to the system window brush when
// there is no parent or no answer. The colour is returned separately because text drawing needs a
// COLORREF. The caller does not own the brush and must not delete it.
HBRUSH BackgroundBrush(HWND hwnd, HDC dc, COLORREF* color) {
  HWND parent = GetParent(hwnd);
  LRESULT r = parent ? SendMessage(parent, WM_CTLCOLOR, dc, CtlColorLParam(hwnd, CTLCOLOR_LISTBOX)) : 0;
  HBRUSH b = r ? static_cast<HBRUSH>(r) : GetSysColorBrush(COLOR_WINDOW);
  LOGBRUSH lb{};
  *color = GetObject(b, sizeof lb, &lb) ? lb.lbColor : GetSysColor(COLOR_WINDOW);
  return b;
}

// The width of a text from the font's character advances.
int TextWidth(const SpreadState* s, const char* text, int n) {
  int w = 0;
  for (int i = 0; i < n; ++i) w += s->draw.charWidth[static_cast<unsigned char>(text[i])];
  return w;
}

// An opaque ExtTextOut with no text fills the rectangle without creating a brush. It leaves the
// background colour of the DC changed.
void Fill(HDC dc, const RECT& r, COLORREF c) {
  SetBkColor(dc, c);
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// An empty label cell: button face, black right and bottom edges, a raised
// bevel inside.
void DrawEmptyLabel(HDC dc, int x, int y, int cx, int cy) {
  // Later fills overwrite earlier ones at the corners, so the order matters. For a 20 by 10 cell
  // at the origin, the highlight takes row 0 and column 0, the shadow column 18 and row 8, and
  // black finally takes column 19 and row 9 in full.
  Fill(dc, RECT{x, y, x + cx, y + cy}, GetSysColor(COLOR_BTNFACE));
  Fill(dc, RECT{x, y, x + cx - 1, y + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
  Fill(dc, RECT{x, y, x + 1, y + cy - 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
  Fill(dc, RECT{x + cx - 2, y + 1, x + cx - 1, y + cy - 1}, GetSysColor(COLOR_BTNSHADOW));
  Fill(dc, RECT{x + 1, y + cy - 2, x + cx - 1, y + cy - 1}, GetSysColor(COLOR_BTNSHADOW));
  Fill(dc, RECT{x + cx - 1, y, x + cx, y + cy}, kBlack);
  Fill(dc, RECT{x, y + cy - 1, x + cx, y + cy}, kBlack);
}

// A label cell copied from the template row `ty` of height `cy`: its left
// part tiled from the template's start, its last 2 pixels from the end.
void CopyLabel(HWND hwnd, SpreadState* s, HDC dc, int x, int y, int cx, int cy, int ty) {
  const SpreadDraw& d = s->draw;
  if (cx <= 0 || cy <= 0) return;
  // Without a memory DC the cell is drawn directly, so labels still appear when SpreadDrawPrepare
  // could not create one.
  if (!d.memDc) {
    DrawEmptyLabel(dc, x, y, cx, cy);
    return;
  }
  int tw = d.bitmapCx;
  int edge = std::min(cx, 2);
  // The template's last 2 pixels are left out of the tiles, or the shadow and black edge would
  // show in the middle of a wide cell. A cell 100 wide with a 1024 wide template takes 98 pixels
  // from column 0 and 2 from column 1022.
  for (int done = 0; done < cx - edge;) {
    int n = std::min(cx - edge - done, tw - 2);
    BitBlt(dc, x + done, y, n, cy, d.memDc, 0, ty, SRCCOPY);
    done += n;
  }
  BitBlt(dc, x + cx - edge, y, edge, cy, d.memDc, tw - edge, ty, SRCCOPY);
}

// Label lines: the last on the bottom line, those above spread evenly over
// the space above it (one centred, two at a third and two thirds).
void DrawLabelText(SpreadState* s, HDC dc, const RECT& cell, const char* text) {
  if (!text || !*text) return;
  const char* lines[3];
  int lengths[3];
  int n = 0;
  const char* p = text;
  // Text after a third line feed is dropped. The lengths exclude the line feeds, so the pieces can
  // be drawn straight from the caller's string.
  while (n < 3) {
    const char* nl = strchr(p, '\n');
    lines[n] = p;
    lengths[n] = nl ? static_cast<int>(nl - p) : static_cast<int>(strlen(p));
    ++n;
    if (!nl) break;
    p = nl + 1;
  }
  int ch = s->draw.ch;
  int cx = (cell.left + cell.right - 1) / 2;
  RECT clip{cell.left + 1, cell.top + 1, cell.right - 2, cell.bottom - 2};
  int bottomY = cell.bottom - 2 - ch;
  int space = bottomY - cell.top;
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (int i = 0; i < n; ++i) {
    // With a 36 pixel header and ch 16, two lines give bottomY 18 and space 18: the first goes at
    // 18 / 2 - 8 = 1, the second at 18.
    int y = i == n - 1 ? bottomY : cell.top + (i + 1) * space / n - ch / 2;
    // A line wider than the cell starts left of the clip rectangle and so loses text at both ends.
    int x = cx - TextWidth(s, lines[i], lengths[i]) / 2;
    ExtTextOut(dc, x, y, ETO_CLIPPED, &clip, lines[i], static_cast<UINT>(lengths[i]), nullptr);
  }
}

void PaintColumnLabels(HWND hwnd, SpreadState* s, HDC dc, const RECT& client) {
  int hh = s->headerHeight;
  CopyLabel(hwnd, s, dc, 0, 0, s->labelWidth, hh, s->draw.headerTemplate.top);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  int x = s->cellArea.left;
  // Shared by the frozen and the scrolled columns. It moves x on even when the cell lies outside
  // the update region, since the next column's position depends on it.
  auto one = [&](int c) {
    int w = s->columns[c].pixelWidth;
    if (w <= 0) return;
    RECT cell{x, 0, x + w, hh};
    if (RectVisible(dc, &cell)) {
      CopyLabel(hwnd, s, dc, x, 0, w, hh, s->draw.headerTemplate.top);
      DrawLabelText(s, dc, cell, SpreadLabel(s, c));
    }
    x += w;
  };
  for (int c = 0; c < s->frozen && c < s->colCount; ++c) one(c);
  if (s->frozen > 0 && s->scrollArea.left > x) {
    // The gap that SpreadLayoutAreas leaves after the frozen columns is painted from the header
    // down to the bottom of the window.
    Fill(dc, RECT{x, 0, s->scrollArea.left, client.bottom}, kBlack);
    x = s->scrollArea.left;
  }
  for (int c = s->hs.pos; c < s->colCount && x < client.right; ++c) one(c);
  // Covers the header to the right of the last column with a blank label.
  if (x < client.right) CopyLabel(hwnd, s, dc, x, 0, client.right - x, hh, s->draw.headerTemplate.top);
}

const SpreadCell* RowLabel(SpreadState* s, int row) { return s->provider.GetLabel(&s->provider, row, kSpreadWhole); }

void PaintRowLabels(HWND hwnd, SpreadState* s, HDC dc, const RECT& box) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  // Skips the rows wholly above the update box. With pos 5, box.top 100, cellArea.top 20 and rows
  // of 20, painting starts at row 5 + 80 / 20 = 9.
  int first = s->vs.pos + std::max(0, static_cast<int>(box.top - s->cellArea.top) / s->rowHeight);
  // Not bounded by the row count: labels run on to the bottom of the cell area, so the strip is
  // filled below the last row too.
  for (int row = first;; ++row) {
    int top = SpreadRowTop(s, row);
    if (top >= box.bottom || top >= s->cellArea.bottom) break;
    RECT cell{0, top, s->labelWidth, top + s->rowHeight};
    // Goes on instead of stopping, because the update region may have holes and later rows may
    // still need paint.
    if (!RectVisible(dc, &cell)) continue;
    CopyLabel(hwnd, s, dc, 0, top, s->labelWidth, s->rowHeight, s->draw.rowTemplate.top);
    if (row > 0x7FFF) continue;
    const SpreadCell* c = RowLabel(s, row);
    if (c && c->text && c->length) {
      RECT clip{1, top + 1, s->labelWidth - 2, top + s->rowHeight - 2};
      // Right-aligned, ending 4 pixels short of the strip's edge; a label that is too wide is
      // clipped on its left.
      int x = s->labelWidth - 4 - TextWidth(s, c->text, c->length);
      ExtTextOut(dc, x, top + 3, ETO_CLIPPED, &clip, c->text, c->length, nullptr);
    }
  }
}

// One cell's text: two pixels inside, clipped and opaque, aligned by the
// column or the cell's override. A line feed splits it: the first part
// centred vertically, the rest on the bottom line.
void PaintCell(SpreadState* s, HDC dc, const RECT& inner, uint16_t colFlags, const SpreadCell* c, COLORREF back) {
  COLORREF text = (c && (c->flags & SPF_COLOR)) ? c->color : GetSysColor(COLOR_WINDOWTEXT);
  // A cell's own alignment replaces the column's flags entirely. Text that is neither centred nor
  // left-aligned goes to the right.
  uint16_t align = (c && (c->flags & SPF_ALIGN)) ? c->align : colFlags;
  SetBkColor(dc, back);
  SetTextColor(dc, text);
  // The paint filled the cell area with `back` already: the text goes on
  // that opaque ground, clipped to the cell.
  if (!c || !c->text || !c->length) return;
  int len = c->length;
  // The search is bounded by the cell's length, so the text need not end in a zero.
  const char* nl = static_cast<const char*>(memchr(c->text, '\n', static_cast<size_t>(len)));
  int first = nl ? static_cast<int>(nl - c->text) : len;
  // Aligned by the advances the grid keeps, so the text is shaped only once.
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  auto xFor = [&](const char* t, int n) {
    if ((align & SPC_ALIGNMASK) == SPC_CENTER) return (inner.left + inner.right - TextWidth(s, t, n)) / 2;
    if (align & SPC_LEFT) return static_cast<int>(inner.left) + 2;
    return static_cast<int>(inner.right) - 2 - TextWidth(s, t, n);
  };
  int x = xFor(c->text, first);
  int y = (inner.top + inner.bottom - s->draw.ch) / 2;
  ExtTextOut(dc, x, y, ETO_CLIPPED, &inner, c->text, static_cast<UINT>(first), nullptr);
  if (nl)
    ExtTextOut(dc, xFor(nl + 1, len - first - 1), inner.bottom - 2 - s->draw.ch, ETO_CLIPPED, &inner, nl + 1,
               static_cast<UINT>(len - first - 1), nullptr);
}

void PaintCells(HWND hwnd, SpreadState* s, HDC dc, const RECT& box, COLORREF back) {
  bool hl = (s->style & SPS_HLINES) != 0, vl = (s->style & SPS_VLINES) != 0;
  SetBkMode(dc, TRANSPARENT);
  int first = s->vs.pos + std::max(0, static_cast<int>(box.top - s->cellArea.top) / s->rowHeight);
  // Ends at the row count, so the append row shows only background and grid lines.
  for (int row = first; row < s->rowCount; ++row) {
    int top = SpreadRowTop(s, row);
    if (top >= box.bottom || top >= s->cellArea.bottom) break;
    RECT rowRect{s->cellArea.left, top, s->cellArea.right, top + s->rowHeight};
    if (!RectVisible(dc, &rowRect)) continue;
    const SpreadRow* r = s->provider.GetRow(&s->provider, static_cast<uint16_t>(row));
    // A row without data keeps the background, and its cells are not asked for.
    if (!r || !r->data) continue;
    auto one = [&](int c, int x) {
      int w = s->columns[c].pixelWidth;
      if (w <= 0) return;
      // Leaves out the right and bottom pixels that belong to the grid lines. A 50 pixel column at
      // x 40 has its text area end at 89, and PaintLines draws its line at x 89.
      RECT inner{x, top, x + w - (vl ? 1 : 0), top + s->rowHeight - (hl ? 1 : 0)};
      if (!RectVisible(dc, &inner)) return;
      const SpreadCell* cell = s->provider.GetCell(&s->provider, static_cast<uint16_t>(row), static_cast<uint16_t>(c));
      PaintCell(s, dc, inner, s->columns[c].flags, cell, back);
    };
    int x = s->cellArea.left;
    for (int c = 0; c < s->frozen && c < s->colCount; ++c) {
      one(c, x);
      x += s->columns[c].pixelWidth;
    }
    // Scrolled columns start from the scroll area rather than from where the frozen ones ended,
    // which steps over the divider.
    x = s->scrollArea.left;
    for (int c = s->hs.pos; c < s->colCount && x < s->cellArea.right && x < box.right; ++c) {
      one(c, x);
      x += s->columns[c].pixelWidth;
    }
  }
}

// Lines only where the paint reaches (`box`, the update region's bounds).
void PaintLines(SpreadState* s, HDC dc, const RECT& client, const RECT& box) {
  LONG top = std::max(s->cellArea.top, box.top), bottom = std::min(client.bottom, box.bottom);
  if (top >= bottom) return;
  if (s->style & SPS_HLINES) {
    int first = s->cellArea.top + s->rowHeight - 1;
    // Moves to the first row line at or below the box top. With cellArea.top 20 and rows of 20 the
    // first line is at 39; for a top of 100, (61 + 19) / 20 * 20 adds 80, giving 119.
    if (top > first) first += (top - first + s->rowHeight - 1) / s->rowHeight * s->rowHeight;
    for (int y = first; y < bottom; y += s->rowHeight)
      Fill(dc, RECT{std::max(s->cellArea.left, box.left), y, std::min(client.right, box.right), y + 1}, kLineColor);
  }
  if (!(s->style & SPS_VLINES)) return;
  auto line = [&](int x, COLORREF c) {
    if (x >= box.left && x < box.right) Fill(dc, RECT{x, top, x + 1, bottom}, c);
  };
  int x = s->cellArea.left;
  for (int c = 0; c < s->frozen && c < s->colCount; ++c) {
    x += s->columns[c].pixelWidth;
    // Hidden columns get no line, as it would fall on the last pixel of the column before.
    if (s->columns[c].pixelWidth > 0) line(x - 1, kLineColor);
  }
  // Drawn here as well as in PaintColumnLabels, which SpreadPaint calls only when the update box
  // reaches the header.
  if (s->frozen > 0) line(s->scrollArea.left - 1, kBlack);
  x = s->scrollArea.left;
  for (int c = s->hs.pos; c < s->colCount && x < client.right; ++c) {
    x += s->columns[c].pixelWidth;
    if (s->columns[c].pixelWidth > 0) line(x - 1, kLineColor);
  }
}

// A cell's rectangle even when it is out of view (for selections that reach
// beyond the window).
RECT VirtualRect(const SpreadState* s, int row, int column) {
  // A negative column means the full width including the row labels, and a negative row the full
  // height including the header. The result is not clipped, so callers have to clip it.
  RECT r;
  if (column < 0) {
    r.left = 0;
    r.right = s->cellArea.right;
  } else if (column < s->frozen) {
    int x = s->cellArea.left;
    for (int c = 0; c < column; ++c) x += s->columns[c].pixelWidth;
    r.left = x;
    r.right = x + s->columns[column].pixelWidth;
  } else {
    int x = s->scrollArea.left;
    if (column >= s->hs.pos) {
      for (int c = s->hs.pos; c < column && c < s->colCount; ++c) x += s->columns[c].pixelWidth;
    } else {
      // Columns scrolled out are laid out leftwards from the scroll area. With its left at 151,
      // hs.pos 4 and 60 pixel columns, column 2 starts at 31, which may lie over the labels or
      // frozen columns.
      for (int c = column; c < s->hs.pos; ++c) x -= s->columns[c].pixelWidth;
    }
    r.left = x;
    // The position past the last column gets an empty width, since there is no column entry to
    // read.
    r.right = x + (column < s->colCount ? s->columns[column].pixelWidth : 0);
  }
  if (row < 0) {
    r.top = 0;
    r.bottom = s->cellArea.bottom;
  } else {
    r.top = SpreadRowTop(s, row);
    r.bottom = r.top + s->rowHeight;
  }
  return r;
}

bool FrameShown(const SpreadState* s) { return (s->flagsA & (SPA_FRAMEALWAYS | SPA_FOCUS)) != 0; }

void InvertClipped(HDC dc, const RECT& r, const RECT& clip) {
  RECT x;
  if (IntersectRect(&x, &r, &clip)) InvertRect(dc, &x);
}

}  // namespace

// The selection is held as the corner opposite the current cell, so equal positions mean that just
// the current cell is chosen.
bool SpreadHasSelection(const SpreadState* s) { return s->selRow != s->curRow || s->selCol != s->curCol; }

// Inverts the area between the current cell and the selection end, then the frame. Running it
// twice on the same pixels would undo it, so SpreadPaint calls it once, after everything else is
// drawn.
void SpreadMarksInvert(HWND hwnd, SpreadState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  int row = SpreadSigned(s->curRow), col = SpreadSigned(s->curCol);
  bool band = row < 0 || col < 0;
  RECT cur = VirtualRect(s, row, col);
  RECT grown = cur;
  if (!band) InflateRect(&grown, 2, 2);
  // A whole row or column includes its label, so it may reach into the label strips; a single
  // cell's marks must stay within the cell area.
  const RECT& clip = band ? client : s->cellArea;
  if (SpreadHasSelection(s)) {
    int srow = SpreadSigned(s->selRow), scol = SpreadSigned(s->selCol);
    RECT other = VirtualRect(s, srow, scol);
    if (!band) InflateRect(&other, 2, 2);
    RECT all;
    UnionRect(&all, &grown, &other);
    HRGN sel = CreateRectRgn(all.left, all.top, all.right, all.bottom);
    HRGN hole = CreateRectRgn(grown.left, grown.top, grown.right, grown.bottom);
    HRGN in = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
    // The current cell with its frame is cut out of the selection. Without this the frame would be
    // inverted twice and disappear.
    CombineRgn(sel, sel, hole, RGN_DIFF);
    CombineRgn(sel, sel, in, RGN_AND);
    InvertRgn(dc, sel);
    DeleteObject(sel);
    DeleteObject(hole);
    DeleteObject(in);
  }
  // Only the frame depends on focus; the selection above has been drawn either way.
  if (!FrameShown(s)) return;
  if (band) {
    InvertClipped(dc, cur, clip);
    return;
  }
  // Three pixels wide, as four strips that never overlap.
  const RECT& g = grown;
  // A cell at 100..150 by 40..60 grows to 98..152 by 38..62. The top strip covers rows 38 to 40,
  // the bottom one 59 to 61 and the sides 41 to 58, so no corner is inverted twice.
  InvertClipped(dc, RECT{g.left, g.top, g.right, g.top + 3}, clip);
  InvertClipped(dc, RECT{g.left, g.bottom - 3, g.right, g.bottom}, clip);
  InvertClipped(dc, RECT{g.left, g.top + 3, g.left + 3, g.bottom - 3}, clip);
  InvertClipped(dc, RECT{g.right - 3, g.top + 3, g.right, g.bottom - 3}, clip);
}

// Bounds what SpreadMarksInvert can draw, so its growth by 2 pixels must stay the same as there.
// The frame is counted even when it is not shown. Returns false when nothing falls inside the
// window, and the rectangle is then not worth invalidating.
bool SpreadMarksRect(HWND hwnd, const SpreadState* s, RECT* out) {
  int row = SpreadSigned(s->curRow), col = SpreadSigned(s->curCol);
  bool band = row < 0 || col < 0;
  RECT r = VirtualRect(s, row, col);
  if (!band) InflateRect(&r, 2, 2);
  if (SpreadHasSelection(s)) {
    RECT other = VirtualRect(s, SpreadSigned(s->selRow), SpreadSigned(s->selCol));
    if (!band) InflateRect(&other, 2, 2);
    UnionRect(&r, &r, &other);
  }
  RECT client;
  GetClientRect(hwnd, &client);
  return IntersectRect(out, &r, &client) != 0;
}

void SpreadMarksInvalidate(HWND hwnd, SpreadState* s) {
  RECT r;
  if (SpreadMarksRect(hwnd, s, &r)) InvalidateRect(hwnd, &r, FALSE);
}

void SpreadPaint(HWND hwnd, SpreadState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  const RECT& box = ps.rcPaint;
  HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
  COLORREF back;
  HBRUSH brush = BackgroundBrush(hwnd, dc, &back);
  RECT cells = s->cellArea;
  // The background goes down first over the whole cell area; lines and text are drawn on top of it
  // and do not erase anything themselves.
  if (RectVisible(dc, &cells)) FillRect(dc, &cells, brush);
  if (box.top < s->headerHeight) PaintColumnLabels(hwnd, s, dc, client);
  if (box.left < s->labelWidth) PaintRowLabels(hwnd, s, dc, box);
  PaintLines(s, dc, client, box);
  PaintCells(hwnd, s, dc, box, back);
  // Has to follow all other drawing, since it inverts the finished pixels.
  SpreadMarksInvert(hwnd, s, dc);
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

// Can be called repeatedly: the DC and the bitmap are kept while the size fits, but both templates
// are redrawn each time. Returns false when the DC or a needed bitmap cannot be created.
bool SpreadDrawPrepare(HWND hwnd, SpreadState* s) {
  SpreadDraw& d = s->draw;
  int cx = std::max(GetSystemMetrics(SM_CXSCREEN), 64);
  // The 8 spare pixels leave a gap of 4 between the templates and 4 below. With a 20 pixel header
  // and 22 pixel rows, cy is 50 and the row template covers 24..46.
  int cy = s->headerHeight + s->rowHeight + 8;
  if (!d.memDc) {
    HDC screen = GetDC(hwnd);
    d.memDc = CreateCompatibleDC(screen);
    ReleaseDC(hwnd, screen);
    if (!d.memDc) return false;
  }
  if (!d.bitmap || d.bitmapCx != cx || d.bitmapCy != cy) {
    HDC screen = GetDC(hwnd);
    HBITMAP bm = CreateCompatibleBitmap(screen, cx, cy);
    ReleaseDC(hwnd, screen);
    if (!bm) return false;
    // The new bitmap is selected before the old one is deleted, because GDI does not delete a
    // bitmap that is still selected into a DC. The first time, what comes out is the DC's original
    // bitmap, kept for SpreadDrawRelease.
    HGDIOBJ old = SelectObject(d.memDc, bm);
    if (d.bitmap)
      DeleteObject(d.bitmap);
    else
      d.oldBitmap = static_cast<HBITMAP>(old);
    d.bitmap = bm;
    d.bitmapCx = static_cast<int16_t>(cx);
    d.bitmapCy = static_cast<int16_t>(cy);
  }
  d.headerTemplate = RECT{0, 0, cx, s->headerHeight};
  d.rowTemplate = RECT{0, s->headerHeight + 4, cx, s->headerHeight + 4 + s->rowHeight};
  DrawEmptyLabel(d.memDc, 0, 0, cx, s->headerHeight);
  DrawEmptyLabel(d.memDc, 0, d.rowTemplate.top, cx, s->rowHeight);
  // Created empty; SpreadLayoutAreas sets its extent.
  if (!d.cellClip) d.cellClip = CreateRectRgn(0, 0, 0, 0);
  return true;
}

void SpreadDrawRelease(SpreadState* s) {
  SpreadDraw& d = s->draw;
  if (d.memDc) {
    // Putting the original bitmap back frees ours from the DC, so that it can be deleted below.
    if (d.oldBitmap) SelectObject(d.memDc, d.oldBitmap);
    DeleteDC(d.memDc);
  }
  if (d.bitmap) DeleteObject(d.bitmap);
  if (d.cellClip) DeleteObject(d.cellClip);
  // Clears the handles, so a second release does nothing and SpreadDrawPrepare can start afresh.
  // The font measures go too, so SpreadLayoutAll has to run before the grid is laid out again.
  d = SpreadDraw{};
}

void SpreadRepaintByFlags(HWND hwnd, SpreadState* s, int row, int column, uint32_t flags) {
  if (!flags) return;
  if (flags & SPR_REFRESHROWS) {
    // While the flag is set no further message is posted, so a burst of changes leads to one
    // refresh.
    if (!s->refreshQueued) {
      s->refreshQueued = 1;
      PostMessage(hwnd, SPM_REFRESHROWS, 0, 0);
    }
  }
  RECT r = VirtualRect(s, row, column);
  InflateRect(&r, 2, 2);
  // The flags widen the cell's rectangle step by step. Row and column together cover the whole
  // cell area, and the last two then extend it over the header and the row labels.
  if (flags & SPR_ROW) {
    r.left = s->cellArea.left;
    r.right = s->cellArea.right;
  }
  if (flags & SPR_COLUMN) {
    r.top = s->cellArea.top;
    r.bottom = s->cellArea.bottom;
  }
  if (flags & SPR_TOTOP) r.top = 0;
  if (flags & SPR_TOLEFT) r.left = 0;
  InvalidateRect(hwnd, &r, TRUE);
}

// Two negative indexes mean the whole window, and one means a full row or column. A single cell is
// grown by 2 pixels to take in its frame.
void SpreadInvalidate(HWND hwnd, SpreadState* s, int row, int column, bool now) {
  if (row < 0 && column < 0) {
    InvalidateRect(hwnd, nullptr, TRUE);
  } else {
    RECT r = VirtualRect(s, row, column);
    if (row >= 0 && column >= 0) InflateRect(&r, 2, 2);
    InvalidateRect(hwnd, &r, TRUE);
  }
  // While the grid is suspended the area just stays invalid and is painted later.
  if (now && !(s->flagsB & SPB_SUSPENDED)) UpdateWindow(hwnd);
}

// The grid's mouse: hit zones and their cursors, clicks and drags that move
// the current cell and extend the selection, and column resizing with a
// tracking line and the pointer confined.
//
// The zone is decided on each hit test and remembered for the mouse
// messages that follow (a captured mouse is not hit-tested again). It is
// shared by all grids: only one is dragged at a time.
#include <algorithm>

#include "platform/ui/message_queue.h"
#include "platform/ui/tracking_line.h"
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

enum Zone { kZoneCells, kZoneColumnEdge, kZoneColumnLabels, kZoneRowLabels };

constexpr int kEdgeSlop = 2;      // pixels either side of a column edge
constexpr int kResizeMargin = 4;  // a resized column keeps this much unless Shift

struct Hit {
  Zone zone = kZoneCells;
  int column = -1;  // the column whose right edge is under the pointer
  int offset = 0;   // the pointer's distance from that edge
};
Hit g_hit;

enum Drag { kDragNone, kDragSelect, kDragResize };
struct DragState {
  Drag kind = kDragNone;
  HWND grid = 0;
  Zone zone = kZoneCells;
  int column = 0;    // the column resized
  int startX = 0;    // where the button went down
  int oldWidth = 0;  // its pixel width then
};
DragState g_drag;

Hit HitAt(const SpreadState* s, int x, int y) {
  Hit h;
  if (x < s->labelWidth) {
    h.zone = kZoneRowLabels;
    return h;
  }
  if (y < s->headerHeight) {
    h.zone = kZoneColumnLabels;
    if (s->style & SPS_SIZECOLUMNS) {
      // The nearest edge; of several at one place (hidden columns after a
      // visible one) the first, so Shift is needed to reach the hidden ones.
      for (int c = 0; c < s->colCount; ++c) {
        int left;
        if (!SpreadColumnLeft(s, c, &left)) continue;
        int edge = left + s->columns[c].pixelWidth;
        if (std::abs(x - edge) <= kEdgeSlop && (h.column < 0 || std::abs(x - edge) < std::abs(h.offset))) {
          h.zone = kZoneColumnEdge;
          h.column = c;
          h.offset = x - edge;
        }
      }
    }
    return h;
  }
  return h;
}

// The row under y, clamped to the rows shown; up to the row count (the
// append row) is accepted.
int RowAt(const SpreadState* s, int y) {
  int row = s->vs.pos + (y - s->cellArea.top) / std::max<int>(s->rowHeight, 1);
  if (y < s->cellArea.top) row = std::max(s->vs.pos - 1, 0);
  return std::clamp(row, 0, static_cast<int>(s->rowCount));
}

int ColumnAtClamped(const SpreadState* s, int x) {
  int c = SpreadColumnAt(s, x);
  if (c >= 0) return c;
  if (x < s->cellArea.left) return s->hs.pos > s->frozen ? s->hs.pos - 1 : 0;
  return std::max(SpreadColLimit(s), 0);
}

bool Extends(const SpreadState* s) { return (s->style & (SPS_EXTENDROWS | SPS_EXTENDCOLS)) != 0; }

// Moves the selection end towards (row, col) as far as the styles allow.
void ExtendTo(HWND hwnd, SpreadState* s, int row, int col) {
  if (!(s->style & SPS_EXTENDROWS)) row = SpreadSigned(s->curRow);
  if (!(s->style & SPS_EXTENDCOLS)) col = SpreadSigned(s->curCol);
  SpreadSetSelEnd(hwnd, s, row, col);
}

// The cell a zone points at: whole rows in the row labels, whole columns in
// the column labels.
bool CellAt(const SpreadState* s, Zone zone, int x, int y, int* row, int* col) {
  switch (zone) {
    case kZoneCells:
      *row = RowAt(s, y);
      *col = ColumnAtClamped(s, x);
      return true;
    case kZoneRowLabels:
      *row = RowAt(s, y);
      *col = -1;
      return true;
    case kZoneColumnLabels:
      *row = -1;
      *col = ColumnAtClamped(s, x);
      return true;
    default:
      return false;
  }
}

bool ZoneSelects(const SpreadState* s, Zone zone) {
  if (zone == kZoneRowLabels) return (s->style & SPS_ROWLABELSELECT) != 0;
  if (zone == kZoneColumnLabels) return (s->style & SPS_COLLABELSELECT) != 0;
  return zone == kZoneCells;
}

void TrackLine(HWND hwnd, int x) {
  RECT client;
  GetClientRect(hwnd, &client);
  RECT line{x - 1, 0, x + 2, client.bottom};
  WindowTrackRect(hwnd, &line);
}

void ResizeStart(HWND hwnd, SpreadState* s, int x, bool shift) {
  int column = g_hit.column;
  if (shift) {
    // The rightmost hidden column right after the edge, when there is one.
    for (int c = column + 1; c < s->colCount && s->columns[c].pixelWidth < 2; ++c) column = c;
  }
  int left;
  if (!SpreadColumnLeft(s, column, &left)) left = x - s->columns[column].pixelWidth;
  g_drag = DragState{kDragResize, hwnd, kZoneColumnEdge, column, x - g_hit.offset, s->columns[column].pixelWidth};
  SetCapture(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  POINT tl{left + (shift ? 0 : kResizeMargin) + g_hit.offset, 0}, br{client.right, client.bottom};
  ClientToScreen(hwnd, &tl);
  ClientToScreen(hwnd, &br);
  RECT confine{tl.x, tl.y, br.x, br.y};
  ClipCursor(&confine);
  TrackLine(hwnd, x - g_hit.offset);
}

void ResizeEnd(HWND hwnd, SpreadState* s, int x) {
  DragState drag = g_drag;
  int column = drag.column;
  g_drag = DragState{};
  ClipCursor(nullptr);
  WindowTrackRect(hwnd, nullptr);
  ReleaseCapture();
  if ((s = SpreadStateOf(hwnd)) == nullptr || column >= s->colCount) return;
  int px = std::max(0, drag.oldWidth + x - drag.startX);
  SpreadColumn c = s->columns[column];
  if (c.widthSpec < 0) {
    RECT client;
    GetClientRect(hwnd, &client);
    int avail = std::max<int>(0, client.right - s->labelWidth);
    c.widthSpec = static_cast<int16_t>(avail ? -SpreadMulDiv(px, 1000, avail) : px);
  } else {
    int cw = s->draw.cw;
    c.widthSpec = static_cast<int16_t>(cw ? SpreadMulDiv(px, 8, cw) : px);
  }
  s->columns[column] = c;
  SpreadLayoutWidths(hwnd, s);
  SpreadLayoutAreas(hwnd, s);
  SpreadLayoutRanges(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void ButtonDown(HWND hwnd, SpreadState* s, UINT msg, WPARAM keys, int x, int y) {
  Zone zone = g_hit.zone;
  if (msg == WM_LBUTTONDBLCLK) {
    if (zone == kZoneCells && y >= s->cellArea.top) SpreadNotify(hwnd, s, SPN_DBLCLKCELL);
    if (zone == kZoneRowLabels) SpreadNotify(hwnd, s, SPN_DBLCLKROWLABEL);
    if (zone == kZoneColumnLabels) SpreadNotify(hwnd, s, SPN_DBLCLKCOLLABEL);
    return;
  }
  bool shift = (keys & MK_SHIFT) != 0;
  if (zone == kZoneColumnEdge) {
    ResizeStart(hwnd, s, x, shift);
    return;
  }
  if (GetFocus() != hwnd && GetFocus() != s->editor) SetFocus(hwnd);
  if ((s = SpreadStateOf(hwnd)) == nullptr || !ZoneSelects(s, zone)) return;
  int row, col;
  if (!CellAt(s, zone, x, y, &row, &col)) return;
  if (zone == kZoneCells && (x < s->cellArea.left || SpreadColumnAt(s, x) < 0)) return;
  // Rows past the append row take no click.
  if (zone != kZoneColumnLabels && s->vs.pos + (y - s->cellArea.top) / std::max<int>(s->rowHeight, 1) > s->rowCount)
    return;
  if (shift && Extends(s))
    ExtendTo(hwnd, s, row, col);
  else
    SpreadSetCurrent(hwnd, s, row, col);
  if ((s = SpreadStateOf(hwnd)) == nullptr) return;
  g_drag = DragState{kDragSelect, hwnd, zone, 0, x, 0};
  SetCapture(hwnd);
}

}  // namespace

LRESULT SpreadOnHitTest(HWND hwnd, SpreadState* s, LPARAM lp) {
  LRESULT hit = DefWindowProc(hwnd, WM_NCHITTEST, 0, lp);
  if (hit != HTCLIENT) return hit;
  POINT p = MAKEPOINT(lp);
  ScreenToClient(hwnd, &p);
  g_hit = HitAt(s, p.x, p.y);
  return hit;
}

LRESULT SpreadOnSetCursor(HWND hwnd, SpreadState* s, WPARAM wp, LPARAM lp) {
  if (static_cast<HWND>(wp) != hwnd || LOWORD(lp) != HTCLIENT) return DefWindowProc(hwnd, WM_SETCURSOR, wp, lp);
  static const SpreadCursor kCursorOf[] = {kCursorSheet, kCursorColumnEdge, kCursorColumnLabels, kCursorRowLabels};
  SetCursor(SpreadCursorGet(kCursorOf[g_hit.zone]));
  return TRUE;
}

LRESULT SpreadOnMouse(HWND hwnd, SpreadState* s, UINT msg, WPARAM wp, LPARAM lp) {
  int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ButtonDown(hwnd, s, msg, wp, x, y);
      return 0;
    case WM_MOUSEMOVE:
      if (g_drag.grid != hwnd || GetCapture() != hwnd) return 0;
      if (g_drag.kind == kDragResize) {
        TrackLine(hwnd, x - g_hit.offset);
      } else if (g_drag.kind == kDragSelect && Extends(s) && ZoneSelects(s, g_drag.zone)) {
        int row, col;
        if (CellAt(s, g_drag.zone, x, y, &row, &col)) ExtendTo(hwnd, s, row, col);
      }
      return 0;
    case WM_LBUTTONUP:
      if (g_drag.grid != hwnd) return 0;
      if (g_drag.kind == kDragResize) {
        ResizeEnd(hwnd, s, x - g_hit.offset);
        return 0;
      }
      if (g_drag.kind == kDragSelect && Extends(s)) {
        int row, col;
        if (CellAt(s, g_drag.zone, x, y, &row, &col)) ExtendTo(hwnd, s, row, col);
      }
      g_drag = DragState{};
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    default:
      return 0;
  }
}

// Scrolling: the window's pixels move and only what the move uncovered is
// repainted. The vertical position is the top row, the horizontal one the
// first scrolled column after the frozen ones.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

constexpr int kMaxScrollPixels = 8192;  // farther moves repaint instead
constexpr int kWheelRows = 3;           // rows a wheel notch scrolls

int PixelsBetween(const SpreadState* s, int from, int to) {
  int px = 0;
  for (int c = std::min(from, to); c < std::max(from, to) && c < s->colCount; ++c) px += s->columns[c].pixelWidth;
  return to > from ? -px : px;
}

void MovePixels(HWND hwnd, int dx, int dy, const RECT& area) {
  int extent = dx ? area.right - area.left : area.bottom - area.top;
  if (std::abs(dx) + std::abs(dy) > kMaxScrollPixels || std::abs(dx) + std::abs(dy) >= extent)
    InvalidateRect(hwnd, &area, TRUE);
  else
    ScrollWindow(hwnd, dx, dy, &area, &area);
}

// Columns from `first` on that fit entirely into the scroll area.
int16_t ColumnsThatFit(const SpreadState* s, int first) {
  int width = s->scrollArea.right - s->scrollArea.left, used = 0, n = 0;
  for (int c = first; c < s->colCount && used + s->columns[c].pixelWidth <= width; ++c) {
    used += s->columns[c].pixelWidth;
    ++n;
  }
  return static_cast<int16_t>(n);
}

// Right of the last column nothing but the background and the row lines
// shows, and both stay where they are when whole rows move.
LONG ContentRight(const SpreadState* s, const RECT& client) {
  int x = s->scrollArea.left;
  for (int c = s->hs.pos; c < s->colCount && x < client.right; ++c) x += s->columns[c].pixelWidth;
  return std::min<LONG>(client.right, x + 3);
}

}  // namespace

void SpreadScrollTo(HWND hwnd, SpreadState* s, int top, int first) {
  top = std::clamp<int>(top, 0, std::max<int>(s->vs.max, 0));
  first = std::clamp<int>(first, s->hs.min, std::max(s->hs.max, s->hs.min));
  if (top == s->vs.pos && first == s->hs.pos) return;
  if (s->editMode == SPEDIT_EDITING && s->editor && IsWindowVisible(s->editor)) {
    // The edit goes on in the hidden editor; the grid holds the focus.
    if (GetFocus() == s->editor) SetFocus(hwnd);
    if ((s = SpreadStateOf(hwnd)) == nullptr) return;
    ShowWindow(s->editor, SW_HIDE);
  }
  RECT client;
  GetClientRect(hwnd, &client);
  RECT before{}, after{};
  bool marked = SpreadMarksRect(hwnd, s, &before);
  bool vertical = top != s->vs.pos, horizontal = first != s->hs.pos;
  RECT area = vertical ? RECT{0, s->cellArea.top, ContentRight(s, client), client.bottom}
                       : RECT{s->scrollArea.left, 0, client.right, client.bottom};
  int dx = 0, dy = 0;
  if (vertical) {
    dy = (s->vs.pos - top) * s->rowHeight;
    s->vs.pos = static_cast<int16_t>(top);
    MovePixels(hwnd, 0, dy, area);
    SetScrollPos(hwnd, SB_VERT, top, TRUE);
  }
  if (horizontal) {
    dx = PixelsBetween(s, s->hs.pos, first);
    s->hs.pos = static_cast<int16_t>(first);
    s->hs.page = ColumnsThatFit(s, first);
    MovePixels(hwnd, dx, 0, RECT{s->scrollArea.left, 0, client.right, client.bottom});
    SetScrollPos(hwnd, SB_HORZ, first, TRUE);
  }
  // The frame and the selection moved with the pixels; they are drawn again
  // only when they were or are now cut by the edge of what moved.
  bool markedAfter = SpreadMarksRect(hwnd, s, &after);
  RECT moved = area;
  OffsetRect(&moved, dx, dy);
  IntersectRect(&moved, &moved, &area);
  RECT in;
  bool inside = (!marked || (IntersectRect(&in, &before, &area) && EqualRect(&in, &before))) &&
                (!markedAfter || (IntersectRect(&in, &after, &moved) && EqualRect(&in, &after)));
  if (!inside || (vertical && horizontal)) {
    if (marked) InvalidateRect(hwnd, &before, FALSE);
    if (markedAfter) InvalidateRect(hwnd, &after, FALSE);
  }
}

void SpreadScrollIntoView(HWND hwnd, SpreadState* s, int row, int column) {
  int top = s->vs.pos, first = s->hs.pos;
  if (row >= 0) {
    if (row < top)
      top = row;
    else if (row >= top + s->vs.page)
      top = row - s->vs.page;
  }
  if (column >= s->frozen) {
    if (column < first) {
      first = column;
    } else {
      // The first column from which `column` is entirely in view.
      int width = s->scrollArea.right - s->scrollArea.left;
      int used = column < s->colCount ? s->columns[column].pixelWidth : 0;
      int from = column;
      while (from - 1 >= first && used + s->columns[from - 1].pixelWidth <= width) {
        --from;
        used += s->columns[from].pixelWidth;
      }
      if (from > first) first = from;
    }
  }
  SpreadScrollTo(hwnd, s, top, first);
}

LRESULT SpreadOnScroll(HWND hwnd, SpreadState* s, int bar, int code, int pos) {
  const SpreadScroll& sc = bar == SB_VERT ? s->vs : s->hs;
  int to = sc.pos;
  int page = std::max<int>(sc.page, 1);
  switch (code) {
    case SB_LINEUP:
      to = sc.pos - 1;
      break;
    case SB_LINEDOWN:
      to = sc.pos + 1;
      break;
    case SB_PAGEUP:
      to = sc.pos - page;
      break;
    case SB_PAGEDOWN:
      to = sc.pos + page;
      break;
    case SB_THUMBPOSITION:
      to = pos;
      break;
    default:  // thumb tracking, top and bottom are not followed
      return 0;
  }
  to = std::clamp<int>(to, sc.min, std::max(sc.min, sc.max));
  if (bar == SB_VERT)
    SpreadScrollTo(hwnd, s, to, s->hs.pos);
  else
    SpreadScrollTo(hwnd, s, s->vs.pos, to);
  return 0;
}

void SpreadOnWheel(HWND hwnd, SpreadState* s, int delta) {
  int notches = delta / WHEEL_DELTA;
  if (notches == 0) notches = delta > 0 ? 1 : delta < 0 ? -1 : 0;
  SpreadScrollTo(hwnd, s, s->vs.pos - notches * kWheelRows, s->hs.pos);
}

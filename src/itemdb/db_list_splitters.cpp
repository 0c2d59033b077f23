// Splitter geometry of the Database List dialog.
#include "itemdb/db_list_splitters.h"

#include <algorithm>

namespace {

// A box's border: its client area is this much smaller on each side.
constexpr int kBorder = 1;
// Pixels either side of a gap that still take the mouse.
constexpr int kSlack = 2;

// Can be zero or negative before the dialog has a size; DbListSplitNormalize and DbListSplitClamp
// still return a position then.
int Width(const DbListSplit& s) { return s.area.right - s.area.left; }
int Height(const DbListSplit& s) { return s.area.bottom - s.area.top; }

}  // namespace

void DbListSplitNormalize(const DbListSplit& s, int16_t (&bar)[3]) {
  int w = Width(s), h = Height(s);
  if (bar[0] < kSplitMinBox || bar[0] > h - kSplitMinBox) bar[0] = static_cast<int16_t>(h / 2);
  // The upper limit leaves the least width for both boxes to the right of this splitter.
  if (bar[1] < kSplitMinBox || bar[1] > w - 2 * kSplitMinBox) bar[1] = static_cast<int16_t>(w / 3);
  // Tested against bar[1], which must be settled first. With w 300 and bar[1] 100, a second
  // splitter out of range goes to 200.
  if (bar[2] < bar[1] + kSplitMinBox || bar[2] > w - kSplitMinBox)
    bar[2] = static_cast<int16_t>(bar[1] + (w - bar[1]) / 2);
  // Whole rows in the upper boxes: their client height a multiple of a row.
  int row = std::max(1, s.itemHeight);
  int client = bar[0] - kSplitGap / 2 - 2 * kBorder;
  // Rounds to the nearest row count. With 16 pixel rows, bar[0] 110 gives client 106 and 114 / 16
  // = 7 rows, so the splitter moves to 7 * 16 + 4 = 116.
  int rows = std::max(1, (client + row / 2) / row);
  auto place = [&](int n) { return n * row + 2 * kBorder + kSplitGap / 2; };
  while (rows > 1 && place(rows) > h - kSplitMinBox) --rows;
  bar[0] = static_cast<int16_t>(place(rows));
}

void DbListSplitBoxes(const DbListSplit& s, const int16_t (&bar)[3], RECT (&boxes)[4]) {
  const RECT& a = s.area;
  // A position is the middle of its gap, so each neighbour gives up half of it: position 100 ends
  // one box at 98 and starts the next at 102.
  LONG upperBottom = a.top + bar[0] - kSplitGap / 2;
  LONG lowerTop = a.top + bar[0] + kSplitGap / 2;
  boxes[0] = RECT{a.left, a.top, a.left + bar[1] - kSplitGap / 2, upperBottom};
  boxes[1] = RECT{a.left + bar[1] + kSplitGap / 2, a.top, a.left + bar[2] - kSplitGap / 2, upperBottom};
  boxes[2] = RECT{a.left + bar[2] + kSplitGap / 2, a.top, a.right, upperBottom};
  boxes[3] = RECT{a.left, lowerTop, a.right, a.bottom};
}

int DbListSplitHit(const DbListSplit& s, const int16_t (&bar)[3], POINT p) {
  const RECT& a = s.area;
  if (p.x < a.left || p.x >= a.right || p.y < a.top || p.y >= a.bottom) return -1;
  auto near = [](LONG v, LONG line) { return v >= line - kSplitGap / 2 - kSlack && v < line + kSplitGap / 2 + kSlack; };
  // Tested before the vertical ones, so it wins where they meet; below it there is only the last
  // box.
  if (near(p.y, a.top + bar[0])) return kSplitHorizontal;
  if (p.y >= a.top + bar[0]) return -1;
  if (near(p.x, a.left + bar[1])) return kSplitFirst;
  if (near(p.x, a.left + bar[2])) return kSplitSecond;
  return -1;
}

RECT DbListSplitLine(const DbListSplit& s, const int16_t (&bar)[3], int which, int at) {
  const RECT& a = s.area;
  if (which == kSplitHorizontal) return RECT{a.left, at - 1, a.right, at + 2};
  return RECT{at - 1, a.top, at + 2, a.top + bar[0] - kSplitGap / 2};
}

int DbListSplitClamp(const DbListSplit& s, const int16_t (&bar)[3], int which, int at) {
  const RECT& a = s.area;
  int lo, hi;
  switch (which) {
    case kSplitHorizontal:
      lo = a.top + kSplitMinBox, hi = a.bottom - kSplitMinBox;
      break;
    case kSplitFirst:
      lo = a.left + kSplitMinBox, hi = a.left + bar[2] - kSplitMinBox;
      break;
    default:
      lo = a.left + bar[1] + kSplitMinBox, hi = a.right - kSplitMinBox;
      break;
  }
  // In a small area hi can fall below lo, which std::clamp does not allow; the result is then lo.
  return std::clamp(at, lo, std::max(lo, hi));
}

// The splitters of the Database List dialog: two vertical ones between the
// three upper level boxes and a horizontal one above the last box, dragged
// with the mouse. Positions are pixels from the boxes' area's top left
// corner, one set of three (horizontal, first vertical, second vertical) per
// mode in the caller's block.
#pragma once

#include <cstdint>

#include "platform/ui/win_types.h"

struct DbListSplit {
  RECT area{};         // the four boxes' area, in the dialog's client coordinates
  int itemHeight = 1;  // a list row's height: the upper boxes show whole rows
  int drag = -1;       // the splitter being dragged (0 horizontal, 1 and 2 vertical), -1 none
  int at = 0;          // where the dragged line is, in client coordinates
};

// Splitters.
inline constexpr int kSplitHorizontal = 0, kSplitFirst = 1, kSplitSecond = 2;
// Pixels between two boxes, and the least a box keeps.
inline constexpr int kSplitGap = 4;
inline constexpr int kSplitMinBox = 24;

// Puts back a splitter that lies outside the area (the horizontal one to the
// middle of the height, the first vertical one to a third of the width, the
// second halfway between the first and the right edge), then moves the
// horizontal one to the nearest place where the upper boxes show whole rows.
void DbListSplitNormalize(const DbListSplit& s, int16_t (&bar)[3]);

// The four boxes' rectangles (client coordinates) for normalized `bar`.
void DbListSplitBoxes(const DbListSplit& s, const int16_t (&bar)[3], RECT (&boxes)[4]);

// The splitter under point `p` (client coordinates), or -1.
int DbListSplitHit(const DbListSplit& s, const int16_t (&bar)[3], POINT p);

// The inverted line shown while splitter `which` is at `at` (client coordinates).
RECT DbListSplitLine(const DbListSplit& s, const int16_t (&bar)[3], int which, int at);

// `at` kept within the places splitter `which` may take.
int DbListSplitClamp(const DbListSplit& s, const int16_t (&bar)[3], int which, int at);

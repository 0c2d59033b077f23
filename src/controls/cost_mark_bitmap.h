// Bitmap 99, the cost mark of the item lists, drawn by the program: five
// cells side by side, one per cost kind (labor, material, equipment,
// subcontractor, other), each a small coloured letter. The upper half is the
// mask (white where the list's background shows, black under the letter),
// the lower half the picture (the letter on black), for drawing with the
// mask ANDed and the picture ORed in.
#pragma once

#include "platform/ui/win_types.h"

inline constexpr int kCostMarkBitmap = 99;
inline constexpr int kCostMarkCells = 5;
inline constexpr int kCostMarkCellWidth = 5;   // a 4-pixel letter and a 1-pixel gap
inline constexpr int kCostMarkCellHeight = 9;  // a 7-pixel letter with a pixel above and below

// Bitmap MAKEINTRESOURCE(kCostMarkBitmap), kCostMarkCells * kCostMarkCellWidth
// wide and 2 * kCostMarkCellHeight high, a new bitmap the caller deletes; 0
// for another name or when drawing fails.
HBITMAP CostMarkBitmapCreate(const char* name);

// A double-click on a cell of the Estimate Sheet or the Item Takeoff view
// (commands 2100 and 2102): a formula cell chooses the item's takeoff
// formula, a list cell the entry of its work breakdown list.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/window.h"

// Runs the chooser of the grid's current cell, stores the choice into the
// row's cached record and repaints the row; in the Item Takeoff view the pane
// is then told the row changed. Cells that offer no choice do nothing.
// 0, or 562 for a formula cell with no item database open.
Code CellChooserCommand(HWND main);

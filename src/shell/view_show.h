// Switching the main window's view and the sheet's filter.
#pragma once

// Shows view `view` (kViewSheet, kViewTotals or kViewTakeoff): the grid
// position of the view left is saved, the grid made when it does not exist,
// given the view's layout and, after startup, the position it had when the
// view was last left; the View menu's check follows and the grid is
// refilled. False, and the old view kept, for another number or when the
// grid cannot be made.
bool ShowView(int view);

// Selects filter `number`: loaded into the grid in the estimate sheet view
// (the old number stays when that fails), only remembered in the others.
// The Filters menu's check follows (numbers below 20). The caller refills.
bool ShowFilter(int number);

// Refills the grid for the current view.
void ViewRefill();

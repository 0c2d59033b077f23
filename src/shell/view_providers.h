// What the main window's grid shows: the providers of the views. The Totals
// Page (view 1) shows the totals rows; the Estimate Sheet and the Item
// Takeoff (views 0 and 2) show the estimate's items in the item table's
// order with a fixed set of columns until the filters give them theirs.
#pragma once

#include "platform/ui/win_types.h"
#include "sheet/spread.h"

struct EstimateDoc;

// Installs the layout and the provider of `view` on `grid` for the open
// estimate of `doc` (the default provider, no rows, without one).
void ViewProvidersInstall(HWND grid, const EstimateDoc* doc, int view);

// The text of a Totals Page cell (columns 0 "Percent", 1 "Dollar Amount",
// 2 "Category", 3 "Hours") of totals row `row`, into `out`.
void TotalsCellText(int row, int column, char* out, size_t size);

// A number with `decimals` decimals and thousands commas ("1,250.00").
void NumberWithCommas(double v, int decimals, char* out, size_t size);

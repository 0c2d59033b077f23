// What the main window's grid shows: the providers of the views. The Totals
// Page (view 1) shows the totals rows; the Estimate Sheet and the Item
// Takeoff (views 0 and 2) show the estimate through a filter (the sheet's
// current one, filter 6 for the takeoff), with its sorted rows, headings and
// totals, cells typed into stored through the item rules.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/win_types.h"
#include "sheet/sheet_filters.h"
#include "sheet/spread.h"

struct EstimateDoc;
struct Filter;
struct SheetContent;

// Installs the layout and the provider of `view` on `grid` for the open
// estimate of `doc` (the default provider, no rows, without one).
// `filter` is the Estimate Sheet's filter number (view 0).
void ViewProvidersInstall(HWND grid, const EstimateDoc* doc, int view, int filter = 1);

// The deferred update after edits (message 1045): the changed rows written
// back and the generated rows of their groups recomputed, then repainted.
void ViewSheetDeferredUpdate(HWND grid);
// Show Gross Costs switched: the sheet's rows read again in the new mode.
void ViewSheetGrossSet(bool shown);
// The number of the filter the sheet shows: the one asked for, or 0 (the
// system default) when that could not be loaded.
int ViewSheetFilterShown();
// Whether the sheet shows gross costs (its cells then take no edits).
bool ViewSheetGrossShown();
// The item-record offset of the field the sheet's `column` shows; -1 none.
int ViewSheetColumnOffset(int column);
// Modify Cells' conversion of the sheet's `row` to `system` (0 English,
// 1 Metric), by the side `column` shows: the row is repainted at once and
// the deferred update posted when it changed. The code of SheetRowConvert.
[[nodiscard]] Code ViewSheetRowConvert(HWND grid, int row, int column, int system);
// The end of a session: the filter's widths (or its Tarvik.cfg record) kept
// while the grid still shows it.
void ViewProvidersStore();
// At exit: the filter's widths remembered, Tarvik.cfg closed.
void ViewProvidersShutdown();

// The filter state of the estimate's grid (the sheet's filter, or filter 6
// in the Item Takeoff view), and `ready` (an edited filter handed over)
// applied to it as filter `number` at once.
SheetFilters* ViewSheetFilters();
[[nodiscard]] Code ViewSheetFilterReady(Filter* ready, int number);
// After another filter's columns came in: the grid shows its first scrolling
// column again and the current cell goes to the first column.
void ViewSheetColumnsHome();

// The sheet's rows made again from the current filter (its sort table rebuilt
// when out of date), as after items were added; the caller refills the grid.
[[nodiscard]] Code ViewSheetRowsRebuild();

// The filter the sheet shows (views 0 and 2), or null before the first.
const Filter* ViewSheetFilter();
// The content behind the Estimate Sheet and the Item Takeoff view (its
// filter, the open estimate and the item cache's rows), as the sheet's
// double clicks and printing the view use it.
SheetContent* ViewSheetContent();
// Row `row`'s item was changed outside the grid's editing: it joins the
// changed range, and the first change posts the deferred update (1045).
void ViewSheetRowChanged(HWND main, int row);

// The text of a Totals Page cell (columns 0 "Percent", 1 "Dollar Amount",
// 2 "Category", 3 "Hours") of totals row `row`, into `out`.
void TotalsCellText(int row, int column, char* out, size_t size);

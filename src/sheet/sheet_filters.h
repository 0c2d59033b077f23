// The estimate sheet's filter: applying a filter to the sheet (with the width
// memory of the built-in filters in Tarvik.ini), the Filters menu numbers,
// and storing the configuration at exit.
//
// The functions the main window and the grid's provider call:
//   SheetFilterApply(s, n, ready, h, sink)  show filter n (or a ready object) on the sheet
//   SheetFiltersStore(s)                    widths or the Tarvik.cfg record kept, the filter still shown
//   SheetFiltersShutdown(s)                 at exit: widths or the Tarvik.cfg record kept
//   SheetFilterForCommand(cmd)              420..440 -> filter number, else -1
//   SheetFilterCheckedCommand(n)            the menu item to check for filter n, or 0
//   SheetFilterForView(view, sheetNumber)   10098 for the totals page, 6 for item takeoff
//   FilterWidthsWrite / FilterWidthsApply   the width memory ("Widths" + number)
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "sheet/filter.h"

struct EstFileHandle;

// Where step 6 of applying goes: the grid's layout is set from the filter's
// own column array and label area (the grid keeps both pointers).
struct SheetLayoutSink {
  void (*install)(void* ctx, Filter* f);
  void* ctx;
};

// The sheet's filter state for the run.
struct SheetFilters {
  Filter* current = nullptr;
  int16_t number = -1;    // the current filter's number; -1 before the first
  int16_t widthKey = -1;  // the width-memory key of the current filter
  int16_t ownFixed = 0;   // the filter's own non-scrolling count and widths, before the memory
  int16_t ownCount = 0;
  int16_t ownWidths[kFilterColumnsMax] = {};
};

// Applies filter `number` to the sheet, or `ready` (a filter object the
// caller hands over, as after editing):
//   1 without `ready`, nothing happens when the current filter has `number`;
//   2 a built-in current filter's width changes go to Tarvik.ini;
//   3 without `ready`, a Tarvik.cfg current filter is saved back, then
//     `number` is loaded (the system default and number 0 on an error);
//   4, 5 the filter's own widths are remembered and its width memory applied;
//   6 the layout is installed through `sink` (before the old filter goes);
//   7 with an estimate, the rows are rebuilt from its sort keys and view flags;
//   8 the old filter is released and the new one becomes current.
// Gives kDone, or the first error (the load's, then the rows'); the sheet
// then shows the system default but is never without a filter. 65280 with
// nothing changed when not even the default can be had.
[[nodiscard]] Code SheetFilterApply(SheetFilters* s, int number, Filter* ready, EstFileHandle* h,
                                    const SheetLayoutSink* sink);

// The rows of the current filter rebuilt on `h` (step 7 alone; *shown gets
// the table the item cache then works on).
[[nodiscard]] Code SheetFilterRows(const SheetFilters* s, EstFileHandle* h, int16_t* shown = nullptr);

// The filter configuration kept without letting the filter go (the end of a
// session, while the grid still shows it): a built-in current filter's widths
// go to Tarvik.ini, a Tarvik.cfg one is saved back. 45 when Tarvik.cfg could
// not be written.
[[nodiscard]] Code SheetFiltersStore(SheetFilters* s);

// At exit: a built-in current filter's widths go to Tarvik.ini, a Tarvik.cfg
// one is saved back; the filter is released and Tarvik.cfg closed. Gives the
// first failure (45 when Tarvik.cfg could not be written).
[[nodiscard]] Code SheetFiltersShutdown(SheetFilters* s);

// Writes the width memory of filter `key`: the non-scrolling count, then the
// difference of each column's width spec from `own`, up to the last that
// differs; empty when nothing differs. Only origins 1 and 2 are remembered.
void FilterWidthsWrite(int key, const Filter* f, int16_t ownFixed, const int16_t* own, int ownCount);
// Applies the width memory of `key` to `f`: its first number replaces the
// non-scrolling count (kept within the columns), the others are added to the
// width specs of the first columns.
void FilterWidthsApply(int key, Filter* f);

// The Filters menu: commands 420..440 choose filter (command - 420); the
// check mark sits on 420 + number for numbers below 20.
int SheetFilterForCommand(int command);
int SheetFilterCheckedCommand(int number);
// The filter of a view: the Totals Page (1) uses 10098, the Item Takeoff
// view (2) filter 6, the Estimate Sheet (0) the sheet's number.
int SheetFilterForView(int view, int sheetNumber);

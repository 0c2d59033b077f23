// The estimate sheet's content for the grid: the rows of the current view
// through the item cache, the current filter's cell texts in one shared
// buffer, what may be edited, typed cells stored with the deferred update of
// generated rows, and the whole-row clipboard operations.
//
// The functions the grid's provider block forwards to (one each):
//   GetRowCount   SheetRowCount(c)
//   GetRow        SheetRowRecord(c, row)
//   GetCell       SheetCellText(c, row, column, &value)
//   CanEdit       SheetCellCanEdit(c, row, column)
//   SetCell       SheetCellStore(c, row, column, text, &post)
// and for Modify Cells' conversions:
//   SheetColumnOffset(c, column) / SheetRowConvert(c, row, column, system, &post)
// and for the main window:
//   SheetDeferredUpdate(c)        the handler of the posted update (1045)
//   SheetRowCopy / SheetRowPaste / SheetRowRemove / SheetRowUndo
//   SheetGrossSet(c, shown)       Show Gross Costs (419)
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/item_edit.h"
#include "estimate/rows_generate.h"
#include "platform/os/code.h"
#include "sheet/cell_text.h"
#include "sheet/sheet_filters.h"

struct EstFileHandle;

struct SheetContent {
  SheetFilters* filters = nullptr;  // the current filter (the sheet is never without one)
  EstFileHandle* h = nullptr;       // the open estimate, or null
  bool grossShown = false;          // Show Gross Costs
  bool takeoffView = false;         // the Item Takeoff view: edits need no deferred update
  RowRange changed{-1, -1};         // rows edited since the last deferred update
  char buffer[kCellTextSize] = {};  // the text of the last SheetCellText
};

// The rows of the view the item cache works on; 0 without an estimate.
int32_t SheetRowCount(const SheetContent* c);
// The cached 400-byte record of `row` (ItemCacheGet), or null when it cannot
// be read.
uint8_t* SheetRowRecord(SheetContent* c, int32_t row);
// The text of a cell in c->buffer (valid until the next call); empty for a
// column past the filter or a row that cannot be read.
const char* SheetCellText(SheetContent* c, int32_t row, int column, CellValue* value = nullptr);
// CanEdit: 0 while gross costs show; 1 for items and assembly rows.
uint16_t SheetCellCanEdit(SheetContent* c, int32_t row, int column);
// SetCell: stores the text as typed (SheetCellSet) and answers the repaint
// flags (0 when nothing was stored). An edit that changes the totals joins
// the changed range; *post is set when the range was empty, and the caller
// then posts one deferred update.
uint32_t SheetCellStore(SheetContent* c, int32_t row, int column, const char* text, bool* post);
// The item-record offset of the field `column` shows, or -1 past the filter.
int SheetColumnOffset(const SheetContent* c, int column);
// Modify Cells' conversion of one row to `system` (0 English, 1 Metric): the
// takeoff side when `column` shows the takeoff quantity or unit, the materials
// side otherwise. kTrue when the row changed (it then joins the changed range,
// *post as for SheetCellStore), kNotDone when not or for a row that is not
// editable, 138 while gross costs show, or the conversion's stop code.
[[nodiscard]] Code SheetRowConvert(SheetContent* c, int32_t row, int column, int system, bool* post);
// The deferred update: writes back the changed rows and recomputes the
// generated rows of every group the changed range touches.
[[nodiscard]] Code SheetDeferredUpdate(SheetContent* c);

// Copy of a whole row: the 400 "TarvikItem" bytes into `out`; false for a row
// that is not an item or cannot be read.
bool SheetRowCopy(SheetContent* c, int32_t row, uint8_t* out);
// Paste on a whole row: the record added as a new item and the rows rebuilt
// through the current filter. kDone (repaint 110), kNotDone for data that is
// not an item, 138 while gross costs show, or the store's error.
[[nodiscard]] Code SheetRowPaste(SheetContent* c, const void* data, size_t size);
// Delete of a whole row: its item removed, the rows rebuilt, the totals
// marked for the deferred update (*post as for SheetCellStore). kNotDone for
// a row that is not an item.
[[nodiscard]] Code SheetRowRemove(SheetContent* c, int32_t row, bool* post);
// Undo of the current row: repaint flags 2, or 0.
uint32_t SheetRowUndo(SheetContent* c, int32_t row);

// Show Gross Costs on or off (the store's gross-costs hook must already
// answer the new state): changed rows are written back first, then a filter
// that hides details has its rows rebuilt (its totals are gross), any other
// has the item cache emptied so every row is read again; the caller re-counts.
[[nodiscard]] Code SheetGrossSet(SheetContent* c, bool shown);

// Editing the estimate sheet: which cells take typing, what a typed cell
// stores into its row record, Fill Down and Modify Cells over a row range.
//
// The functions the grid's provider and the Edit commands call:
//   SheetCanEdit(record, grossShown)                      CanEdit
//   SheetCellSet(edit, binding, record, text, &result)    SetCell: the repaint flags and the deferred update
//   SheetFillRows(current, selEnd, rowCount, &first, &last)  the rows Fill Down fills
//   SheetModifyText(mode, amount, text, skipEmpty, out)   the new text of one cell under Modify Cells
//   SheetModifyConvert(record, offset, system)            Modify Cells' unit conversion of one row
//   SheetModifyCanConvert(offset)                         whether the conversion modes apply
//   SheetFillDown / SheetModifyRows                       the two commands over the selection's rows
//   SheetRowsChanged(&range, row)                         the deferred update's changed rows
//   SheetEditCommandMessage(command)                      200..204 -> WM_CUT..WM_UNDO
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/item_edit.h"
#include "estimate/rows_generate.h"
#include "platform/os/code.h"
#include "sheet/filter_format.h"

// Repaint flags of SetCell and the clipboard.
inline constexpr uint32_t kRepaintCell = 1;
inline constexpr uint32_t kRepaintRow = 2;
inline constexpr uint32_t kRepaintRecount = 110;  // the whole area and a row recount

// 1 when the row's cells may be edited: not while gross costs are shown, and
// only on items and on assembly rows with an assembly index.
uint16_t SheetCanEdit(const uint8_t* record, bool grossShown);

// What a typed cell may reach besides its record.
struct SheetEdit {
  const ItemListAccess* lists;  // the estimate's lists (find or add by name); null refuses list cells
  bool grossShown;              // editing is refused while gross costs are shown
  bool takeoffView;             // the Item Takeoff view or filter 6: no deferred update
};

struct SheetSetResult {
  uint32_t repaint;  // 0 nothing stored, 1 the cell, 2 the whole row
  bool deferred;     // the row joins the main window's changed range (totals follow)
};

// Stores `text` into the 400-byte `record` through `binding`, as typing does:
// texts and crew mixes cut to the field, numbers (commas removed, at most 20
// characters) through the item arithmetic, units by name (the materials unit
// re-derives the material), list entries by name (found or added; empty
// stores 0). Only bindings that show an editable field of the item field
// list take text, on editable rows; the record is marked changed. kDone with
// *result; kNotDone when nothing is stored; 138 while gross costs are shown;
// a list failure's code.
[[nodiscard]] Code SheetCellSet(const SheetEdit& edit, const FilterBinding& binding, uint8_t* record, const char* text,
                                SheetSetResult* result);

// Fill Down: the rows from the smaller to the larger of `current` and
// `selEnd`, within the row count, without `current`. False when there is
// none; else *first..*last, to be filled except `current`.
bool SheetFillRows(int32_t current, int32_t selEnd, int32_t rowCount, int32_t* first, int32_t* last);

// Modify Cells modes.
inline constexpr int kModifyAddPercent = 0;
inline constexpr int kModifyAddAmount = 1;
inline constexpr int kModifyReplace = 2;
inline constexpr int kModifyConvert = 4;  // to English or Metric units

// The new text of one cell: mode 0 the cell's number * (1 + amount / 100),
// mode 1 the number + amount, both with 5 decimals; mode 2 `amount` as it is.
// kDone with `out` filled; kNotDone to leave the cell (an empty cell with
// `skipEmpty`, or an amount of 0 under modes 0 and 1); 32 for another mode.
[[nodiscard]] Code SheetModifyText(int mode, const char* amount, const char* cellText, bool skipEmpty, char* out,
                                   size_t size);

// True for the columns the conversions apply to: the takeoff quantity and
// unit, the materials units and conversion.
bool SheetModifyCanConvert(int fieldOffset);

// Converts an item or assembly row to `system` (0 English, 1 Metric): the
// takeoff side for a takeoff column, the materials side otherwise. kTrue when
// the row changed (marked changed), kNotDone when not, or the conversion's
// stop code; kNotDone for other rows.
[[nodiscard]] Code SheetModifyConvert(uint8_t* record, int fieldOffset, int system);

// How a command reaches a row's cell: `get` reads the cell's text (as the
// grid shows it), `put` stores a text as if typed (the grid's SPM_PUTCELL).
struct SheetCellAccess {
  void (*get)(void* ctx, int32_t row, char* out, size_t size);
  Code (*put)(void* ctx, int32_t row, const char* text);
  void* ctx;
};

// Fill Down: `text` (the current cell's) into every row of the selection but
// the current one. kNotDone when there is no such row; the first failure of
// `put` stops it.
[[nodiscard]] Code SheetFillDown(int32_t current, int32_t selEnd, int32_t rowCount, const char* text,
                                 const SheetCellAccess& cells);

// Modify Cells modes 0..2 over every row of the selection, the current one
// included (SheetModifyText per cell, the cell's text read with `get`).
// 32 for another mode; the first failure of `put` stops it.
[[nodiscard]] Code SheetModifyRows(int mode, const char* amount, bool skipEmpty, int32_t current, int32_t selEnd,
                                   int32_t rowCount, const SheetCellAccess& cells);

// Adds `row` to the changed range of the deferred update. True when the
// range was empty: the caller posts one update message (1045), whose handler
// runs RowsRecalcRange on the range.
bool SheetRowsChanged(RowRange* range, int32_t row);

// The message of an Edit command sent to the focused window: 200..204 (Cut,
// Copy, Paste, Delete, Undo) -> command + 568 (WM_CUT..WM_UNDO); 0 for others.
unsigned SheetEditCommandMessage(int command);

// Typing into the sheet, Fill Down and Modify Cells.
#include "sheet/sheet_edit.h"

#include <cstring>

#include "estimate/item.h"
#include "estimate/item_convert.h"
#include "estimate/item_fields.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"
#include "store/est_format.h"

namespace {

// Typing, Fill Down and Modify Cells all change a row by the same pattern: copy the raw record
// into an EstItem, work on the copy, and write it back only on success. A refused or failed edit
// therefore leaves the record as it was. SheetCellSet and SheetModifyConvert do this on one
// record, while SheetFillDown and SheetModifyRows walk a clipped row range and reach cells only
// through the caller's get and put callbacks. SheetRowsChanged gathers the rows whose deferred
// update is still to run.
EstItem Load(const uint8_t* record) {
  EstItem it;
  std::memcpy(&it, record, sizeof it);
  return it;
}

// The item field a binding edits: same offset and width and a binding type
// that edits that field's kind. -1 when none.
int EditedField(const FilterBinding& b) {
  // A list entry needs a third test besides offset and width: the binding's format must equal the
  // field's argument. For the other kinds the binding type itself must equal the field kind.
  for (int n = 0; n < kItemFieldCount; ++n) {
    const ItemField& f = kItemFields[n];
    if (f.offset != b.fieldOffset || f.width != b.fieldSize || !ItemFieldIsEditable(n)) continue;
    if (f.kind == kFieldWbs && b.type == kBindListEntry && b.format == f.argument) return n;
    if (f.kind != kFieldWbs && f.kind == b.type) return n;
  }
  return -1;
}

}  // namespace

uint16_t SheetCanEdit(const uint8_t* record, bool grossShown) {
  // Gross costs are tested first and a null record gives 0, so Load never sees a null pointer.
  if (grossShown || !record) return 0;
  return ItemIsEditable(Load(record)) ? 1 : 0;
}

Code SheetCellSet(const SheetEdit& edit, const FilterBinding& b, uint8_t* record, const char* text,
                  SheetSetResult* result) {
  *result = SheetSetResult{};
  if (edit.grossShown) return kMsgGrossCostsRefused;
  // Gross costs were answered above with their own message, so false is passed here and only the
  // row itself is judged.
  if (!record || !SheetCanEdit(record, false)) return kNotDone;
  const int number = EditedField(b);
  if (number < 0) return kNotDone;
  EstItem it = Load(record);
  // Both row properties are taken before the edit, so they describe the row as it stood when the
  // text was typed.
  const bool assemblyRow = it.recordType == kTypeAssembly;
  const bool member = !assemblyRow && it.wbs[3] != 0;
  const ItemField& f = kItemFields[number];
  Code c = ItemFieldEdit(&it, number, text ? text : "", edit.lists);
  // The edit may have touched the copy before it failed. Returning here, before the copy back,
  // keeps the record whole and leaves the result at no repaint and no deferral.
  if (c != kDone) return c;
  std::memcpy(record, &it, sizeof it);
  result->repaint = kRepaintCell;
  // A number can change other cells of its row, so the whole row is repainted. The deferred update
  // is asked for only outside the takeoff view, and not for a non-assembly row whose wbs[3] is
  // set.
  if (f.kind == kFieldReal) {
    result->repaint = kRepaintRow;
    result->deferred = !edit.takeoffView && !member;
  } else if (f.kind == kFieldUnit && f.offset == kOffMatUnit) {
    result->repaint = kRepaintRow;
  }
  return kDone;
}

bool SheetFillRows(int32_t current, int32_t selEnd, int32_t rowCount, int32_t* first, int32_t* last) {
  if (current < 0 || rowCount <= 0) return false;
  // The selection may run either way from the current row. With current 5, selEnd 2 and 10 rows
  // the result is 2..5; with current 7 and selEnd 12 it is clipped to 7..9.
  int32_t lo = current < selEnd ? current : selEnd;
  int32_t hi = current < selEnd ? selEnd : current;
  if (lo < 0) lo = 0;
  if (hi > rowCount - 1) hi = rowCount - 1;
  // After clipping, lo can exceed hi when the whole selection lies past the last row. A single row
  // counts only if it isn't the current one, which is the source of the fill.
  if (lo > hi || (lo == hi && lo == current)) return false;
  *first = lo;
  *last = hi;
  return true;
}

Code SheetModifyText(int mode, const char* amount, const char* cellText, bool skipEmpty, char* out, size_t size) {
  // Cleared before any test, so a caller that gets a code other than kDone finds an empty text and
  // not leftovers.
  if (size > 0) out[0] = '\0';
  if (mode != kModifyAddPercent && mode != kModifyAddAmount && mode != kModifyReplace) return kMsgInternalError;
  // A cell of nothing but spaces counts as empty too.
  bool empty = true;
  for (const char* p = cellText; *p; ++p)
    if (*p != ' ') empty = false;
  if (empty && skipEmpty) return kNotDone;
  if (mode == kModifyReplace) {
    TextCopy(out, size, amount);
    return kDone;
  }
  const double a = ItemNumberFromText(amount);
  if (a == 0.0) return kNotDone;
  // A cell's text may carry a currency sign before its number.
  const char* t = cellText;
  while (*t == ' ' || *t == '$') ++t;
  const double v = ItemNumberFromText(t);
  // For a cell showing "$200" and an amount of 10, mode 0 gives 200 * 1.1 = "220.00000" and mode 1
  // gives "210.00000".
  const double r = mode == kModifyAddPercent ? v * (1.0 + a / 100.0) : v + a;
  Format(out, size, "%.5f", r);
  return kDone;
}

bool SheetModifyCanConvert(int fieldOffset) {
  return fieldOffset == kOffQuantity || fieldOffset == static_cast<int>(offsetof(EstItem, takeoffUnit)) ||
         fieldOffset == kOffMatUnit || fieldOffset == kOffMatConv;
}

Code SheetModifyConvert(uint8_t* record, int fieldOffset, int system) {
  if (!record || !SheetCanEdit(record, false)) return kNotDone;
  EstItem it = Load(record);
  // Every offset but the two takeoff ones selects the materials side, even a column that has no
  // units. SheetModifyCanConvert is the test that keeps such columns out, so call it first.
  const bool takeoff = fieldOffset == kOffQuantity || fieldOffset == static_cast<int>(offsetof(EstItem, takeoffUnit));
  bool abort = false;
  Code c = ItemConvertUnit(&it, system, takeoff ? kItemConvertTakeoff : kItemConvertMaterial, &abort);
  // Only kTrue means the copy was converted. With any other code the copy is dropped, so neither
  // the data nor the changed flag reaches the record.
  if (c == kTrue) {
    it.flags = static_cast<int16_t>(it.flags | kItemChanged);
    std::memcpy(record, &it, sizeof it);
  }
  return c;
}

Code SheetFillDown(int32_t current, int32_t selEnd, int32_t rowCount, const char* text, const SheetCellAccess& cells) {
  int32_t first = 0, last = 0;
  if (!SheetFillRows(current, selEnd, rowCount, &first, &last)) return kNotDone;
  for (int32_t row = first; row <= last; ++row) {
    if (row == current) continue;
    // Rows filled before a failure keep their new text; nothing is rolled back.
    if (Code c = cells.put(cells.ctx, row, text); CodeIsFailure(c)) return c;
  }
  return kDone;
}

Code SheetModifyRows(int mode, const char* amount, bool skipEmpty, int32_t current, int32_t selEnd, int32_t rowCount,
                     const SheetCellAccess& cells) {
  // Tested here as well as in SheetModifyText, because the loop below takes every code but kDone
  // as "leave this cell" and would hide a wrong mode.
  if (mode != kModifyAddPercent && mode != kModifyAddAmount && mode != kModifyReplace) return kMsgInternalError;
  if (current < 0 || rowCount <= 0) return kNotDone;
  // The same clipping as in SheetFillRows, but a lone current row stays in, since here it is a
  // target and not the source. A range that clips to nothing skips the loop and gives kDone.
  int32_t lo = current < selEnd ? current : selEnd;
  int32_t hi = current < selEnd ? selEnd : current;
  if (lo < 0) lo = 0;
  if (hi > rowCount - 1) hi = rowCount - 1;
  for (int32_t row = lo; row <= hi; ++row) {
    char cell[80];
    cells.get(cells.ctx, row, cell, sizeof cell);
    char text[80];
    if (SheetModifyText(mode, amount, cell, skipEmpty, text, sizeof text) != kDone) continue;
    if (Code c = cells.put(cells.ctx, row, text); CodeIsFailure(c)) return c;
  }
  return kDone;
}

bool SheetRowsChanged(RowRange* range, int32_t row) {
  // A negative first marks the empty range. Row 7 on an empty range gives 7..7 and true; row 4
  // after it gives 4..7 and false, so only the first row asks for a message.
  const bool empty = range->first < 0;
  if (empty || row < range->first) range->first = row;
  if (empty || row > range->last) range->last = row;
  return empty;
}

unsigned SheetEditCommandMessage(int command) {
  // 200 + 568 = 768 is WM_CUT and 204 + 568 = 772 is WM_UNDO; the five messages are consecutive,
  // so one offset serves.
  return command >= 200 && command <= 204 ? static_cast<unsigned>(command + 568) : 0;
}

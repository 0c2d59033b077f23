// The estimate sheet's rows, cells and edits over the item cache.
#include "sheet/sheet_content.h"

#include <cstring>

#include "estimate/est_list.h"
#include "estimate/sort_definition.h"
#include "platform/os/message_ids.h"
#include "sheet/sheet_clip.h"
#include "sheet/sheet_edit.h"
#include "store/item_cache.h"
#include "store/table.h"

namespace {

const Filter* Current(const SheetContent* c) { return c->filters ? c->filters->current : nullptr; }

// Copies the column's binding into `b`; on false `b` is left unset, so callers must test the
// result first.
bool BindingOf(const SheetContent* c, int column, FilterBinding* b) {
  const Filter* f = Current(c);
  if (!f || column < 0 || column >= f->header->columnCount) return false;
  std::memcpy(b, &f->bindings[column], sizeof *b);
  return true;
}

// The totals change: the generated rows follow at the next deferred update.
bool Changed(SheetContent* c, int32_t row) { return SheetRowsChanged(&c->changed, row); }

}  // namespace

int32_t SheetRowCount(const SheetContent* c) {
  if (!c->h) return 0;
  return TableCount(c->h, ItemCacheTable(c->h), kTypeItem);
}

uint8_t* SheetRowRecord(SheetContent* c, int32_t row) {
  // Without an estimate the count is 0; otherwise valid rows are 0 to count - 1 of the table the
  // cache currently works on.
  if (!c->h || row < 0 || row >= SheetRowCount(c)) return nullptr;
  return ItemCacheGet(c->h, row);
}

const char* SheetCellText(SheetContent* c, int32_t row, int column, CellValue* value) {
  // Emptied first, so the early returns below give an empty text rather than the previous cell's.
  c->buffer[0] = '\0';
  if (value) *value = CellValue{};
  FilterBinding b;
  if (!BindingOf(c, column, &b)) return c->buffer;
  const uint8_t* record = SheetRowRecord(c, row);
  if (!record) return c->buffer;
  const Filter* f = Current(c);
  // With no sort keys the context gets null instead of the address of an element that is not
  // there.
  CellContext ctx{c->h, f->header->sortKeyCount > 0 ? &f->sortKeys[0] : nullptr};
  CellText(ctx, b, record, c->buffer, sizeof c->buffer, value);
  return c->buffer;
}

uint16_t SheetCellCanEdit(SheetContent* c, int32_t row, int column) {
  if (c->grossShown) return 0;
  return SheetCanEdit(SheetRowRecord(c, row), false);
}

uint32_t SheetCellStore(SheetContent* c, int32_t row, int column, const char* text, bool* post) {
  *post = false;
  FilterBinding b;
  if (!BindingOf(c, column, &b)) return 0;
  // This points into the item cache: the edit changes the cached copy, and the estimate receives
  // it at the next flush.
  uint8_t* record = SheetRowRecord(c, row);
  if (!record) return 0;
  ItemListAccess lists = EstimateListAccess(c->h);
  const int16_t number = c->filters->number;
  // The takeoff view and the takeoff filter count alike here; either one sets the flag.
  SheetEdit edit{&lists, c->grossShown, c->takeoffView || number == kFilterTakeoff};
  SheetSetResult r{};
  if (SheetCellSet(edit, b, record, text, &r) != kDone) return 0;
  // With the range empty, an edit to row 7 sets *post; an edit to row 9 before the update runs
  // joins the range and leaves *post false, so one posted update serves both.
  if (r.deferred) *post = Changed(c, row);
  return r.repaint;
}

int SheetColumnOffset(const SheetContent* c, int column) {
  FilterBinding b;
  return BindingOf(c, column, &b) ? b.fieldOffset : -1;
}

Code SheetRowConvert(SheetContent* c, int32_t row, int column, int system, bool* post) {
  *post = false;
  if (c->grossShown) return kMsgGrossCostsRefused;
  const int offset = SheetColumnOffset(c, column);
  // A column past the filter gives offset -1 and skips the row read, so both failures end in the
  // same kNotDone.
  uint8_t* record = offset >= 0 ? SheetRowRecord(c, row) : nullptr;
  if (!record) return kNotDone;
  Code r = SheetModifyConvert(record, offset, system);
  if (r == kTrue) *post = Changed(c, row);
  return r;
}

Code SheetDeferredUpdate(SheetContent* c) {
  if (!c->h) return kDone;
  // The flush comes first so that the recalculation works from the edited values. If it fails, the
  // changed range is kept for a later update.
  if (Code f = ItemCacheFlush(c->h); f != kDone) return f;
  return RowsRecalcRange(c->h, ItemCacheTable(c->h), kTypeItem, &c->changed);
}

bool SheetRowCopy(SheetContent* c, int32_t row, uint8_t* out) {
  const uint8_t* record = SheetRowRecord(c, row);
  if (!record) return false;
  int16_t kind;
  // Offset 8 is the record type, read with memcpy because the bytes have no promised alignment.
  std::memcpy(&kind, record + 8, sizeof kind);
  if (kind != kTypeItem) return false;
  ClipItemCopy(record, out);
  return true;
}

Code SheetRowPaste(SheetContent* c, const void* data, size_t size) {
  if (!c->h) return kNotDone;
  if (c->grossShown) return kMsgGrossCostsRefused;
  // The rows are rebuilt only after a successful paste; a failed rebuild is reported although the
  // item has already been added.
  if (Code p = SheetPasteItem(c->h, data, size); p != kDone) return p;
  return SheetFilterRows(c->filters, c->h);
}

Code SheetRowRemove(SheetContent* c, int32_t row, bool* post) {
  *post = false;
  if (!c->h) return kNotDone;
  if (c->grossShown) return kMsgGrossCostsRefused;
  const uint8_t* record = SheetRowRecord(c, row);
  if (!record) return kNotDone;
  // `record` points into the item cache, which the delete flushes and then empties, so the delete
  // is given a copy of its own.
  uint8_t copy[kClipItemSize];
  std::memcpy(copy, record, sizeof copy);
  if (Code d = SheetDeleteRow(c->h, ItemCacheTable(c->h), row, copy); d != kDone) return d;
  *post = Changed(c, row);
  // *post is already settled here: even if the rebuild fails, the caller still learns that the
  // totals need their deferred update.
  return SheetFilterRows(c->filters, c->h);
}

uint32_t SheetRowUndo(SheetContent* c, int32_t row) { return SheetUndoRow(c->h, row); }

Code SheetGrossSet(SheetContent* c, bool shown) {
  // Set before anything can fail, so the new state holds without an estimate and also when the
  // flush returns an error.
  c->grossShown = shown;
  if (!c->h) return kDone;
  // Edits must reach the estimate before either path below drops the cached rows.
  if (Code f = ItemCacheFlush(c->h); f != kDone) return f;
  const Filter* f = Current(c);
  if (f && (f->header->viewFlags & kSortHideDetails)) return SheetFilterRows(c->filters, c->h);
  ItemCacheInvalidate(c->h);
  return kDone;
}

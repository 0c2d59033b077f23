// Copying, pasting and deleting whole item rows.
#include "sheet/sheet_clip.h"

#include <cmath>
#include <cstring>

#include "estimate/est_list.h"
#include "platform/os/tick.h"
#include "store/est_format.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// N is deduced from the array itself, so the write hits the field's last byte. A shorter text is
// unaffected, because its own NUL comes first.
template <size_t N>
void EndText(char (&text)[N]) {
  text[N - 1] = '\0';
}

// Rejects NaN and both infinities; a single such value makes the caller refuse the whole record.
bool Finite(const EstItem& it) {
  const double values[] = {it.quantity,       it.laborProd,      it.laborUnitPrice, it.laborHours, it.laborRate,
                           it.laborTotal,     it.matUnitPrice,   it.matWaste,       it.matConv,    it.matQuantity,
                           it.matPrice,       it.matTotal,       it.subUnitPrice,   it.subTotal,   it.equipProd,
                           it.equipUnitPrice, it.equipHours,     it.equipRate,      it.equipTotal, it.otherUnitPrice,
                           it.otherTotal,     it.totalUnitPrice, it.grandTotal};
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// A list value that names no entry of the estimate's list reads as 0.
int16_t EntryOrZero(EstFileHandle* h, int16_t list, int16_t value) {
  if (value == 0) return 0;
  // Entry numbers run below the table count: with a count of 5, value 4 is kept and 5 becomes 0.
  // Without an estimate there is no list to check against, so each value becomes 0.
  if (!h || value < 0 || value >= TableCount(h, kTableLists, list)) return 0;
  return value;
}

}  // namespace

// The flags are cleared in the output only; the cached record keeps its own, which may still be
// needed for writing it back.
void ClipItemCopy(const uint8_t* record, uint8_t* out) {
  std::memcpy(out, record, kClipItemSize);
  int16_t flags = 0;
  std::memcpy(out + offsetof(EstItem, flags), &flags, sizeof flags);
}

Code ClipItemFromBytes(EstFileHandle* h, const void* data, size_t size, EstItem* out) {
  if (!data || size < kClipItemSize) return kNotDone;
  // Works on a local copy, so `out` is written only once the whole record has been accepted.
  EstItem it;
  std::memcpy(&it, data, sizeof it);
  // The type is tested as it arrived, before the header fields below are overwritten.
  if (it.recordType != kItemRecordType || !Finite(it)) return kNotDone;
  it.size = kItemRecordSize;
  it.flags = 0;
  it.zero6 = 0;
  it.recordClass = kItemRecordClass;
  std::memset(it.zero12, 0, sizeof it.zero12);
  std::memset(it.zero118, 0, sizeof it.zero118);
  std::memset(it.zero198, 0, sizeof it.zero198);
  std::memset(it.zero314, 0, sizeof it.zero314);
  std::memset(it.zero370, 0, sizeof it.zero370);
  std::memset(it.zero384, 0, sizeof it.zero384);
  EndText(it.itemCode);
  EndText(it.description);
  // Crew mixes fill their 12 bytes without a NUL: they are read by length.
  for (int k = 0; k < kWbsCodes; ++k) it.wbs[k] = EntryOrZero(h, static_cast<int16_t>(40 + k), it.wbs[k]);
  std::memset(it.takeoffData, 0, sizeof it.takeoffData);
  *out = it;
  return kDone;
}

Code SheetPasteItem(EstFileHandle* h, const void* data, size_t size) {
  EstItem it;
  if (Code c = ClipItemFromBytes(h, data, size, &it); c != kDone) return c;
  it.created = TimeStampToSlot(TimeNow());
  it.modified = 0;
  // Pending edits are written before the append because the cache is emptied afterwards. If the
  // flush fails, nothing is added and the cache is left alone.
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  int32_t first = 0;
  Code c = RecordsAppend(h, 0, kTypeItem, 1, &it, sizeof it, &first);
  // Emptied even when the append fails, so later reads do not rest on rows cached before the
  // attempt.
  ItemCacheInvalidate(h);
  return c;
}

Code SheetDeleteRow(EstFileHandle* h, int16_t table, int32_t row, const uint8_t* record) {
  if (!record) return kNotDone;
  int16_t kind;
  // Copied out with memcpy because the record is a bare byte pointer with no promised alignment.
  std::memcpy(&kind, record + offsetof(EstItem, recordType), sizeof kind);
  if (kind != kItemRecordType) return kNotDone;
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  Code c = RecordDelete(h, table, kTypeItem, row);
  ItemCacheInvalidate(h);
  return c;
}

int SheetClipFormats(const ClipQuery& q, unsigned operation, uint8_t* formats) {
  if (!q.estimate || q.row < 0 || q.gross) return 0;
  switch (operation) {
    case kClipCopy:
    case kClipPaste:
      // Only copy needs the row to be an item; paste adds a new item and leaves the current row as
      // it is, so any row will do.
      if (q.wholeRow && !q.rowIsItem && operation == kClipCopy) return 0;
      if (q.wholeRow) {
        formats[0] = kClipFormatItem;
        formats[1] = kClipFormatText;
        return 2;
      }
      formats[0] = kClipFormatText;
      return 1;
    case kClipCut:
    case kClipClear:
      // A whole row is judged by its record type alone, a single cell by canEdit alone.
      if (q.wholeRow ? !q.rowIsItem : !q.canEdit) return 0;
      // A cut copies what a copy would, so a cut item can be pasted again.
      if (q.wholeRow && operation == kClipCut) {
        formats[0] = kClipFormatItem;
        formats[1] = kClipFormatText;
        return 2;
      }
      // Reached by a cell cut and by both kinds of clear.
      formats[0] = kClipFormatText;
      return 1;
    case kClipUndo:
      if (!q.rowChanged) return 0;
      formats[0] = kClipFormatText;
      return 1;
    default:
      return 0;
  }
}

uint32_t SheetUndoRow(EstFileHandle* h, int32_t row) { return h && ItemCacheDiscard(h, row) ? 2 : 0; }

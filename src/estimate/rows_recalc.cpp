// Keeping the sums of generated rows right after edits, and their gross view.
#include <algorithm>
#include <cstring>

#include "estimate/item.h"
#include "estimate/rows_generate.h"
#include "estimate/sort_definition.h"
#include "store/est_derived.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/store_hooks.h"

namespace {

void NoRedraw(void*, EstFileHandle*, int32_t) {}

bool IsItem(const EstItem& r) { return r.recordType == kTypeItem; }

// An assembly row other than "(No Assembly)" (entry 0 of list 43): the row
// of its group.
bool IsAssemblyRow(EstFileHandle* h, int16_t table, int32_t row, const EstItem& r) {
  // An assembly row holds the offset of the list's own record, so comparing offsets tells whether
  // it is entry 0. If entry 0 cannot be looked up, the row counts as a real assembly.
  if (r.recordType != kTypeAssembly) return false;
  int32_t at = 0, none = 0;
  if (TableOffsetGet(h, table, kTypeItem, row, &at) != kDone) return false;
  if (TableOffsetGet(h, kTableLists, kTypeAssembly, 0, &none) != kDone) return true;
  return at != none;
}

void AddTo(EstFileHandle* h, EstItem* sums, EstItem item, bool gross) {
  // A record already flagged as a gross copy is added as it is; converting it again would apply
  // the gross costs twice.
  if (gross && !(item.flags & kItemGrossCopy)) g_hookGrossView(h, -1, reinterpret_cast<uint8_t*>(&item));
  ItemAddSums(sums, item);
}

// Set while RowGrossView is summing. There is one flag for all estimates, not one per handle.
bool g_grossRunning = false;

}  // namespace

Hook<void(EstFileHandle* h, int32_t row)> g_hookRowRedraw("RowRedraw", NoRedraw);

// Adds the group up afresh from its items instead of applying a difference, so repeating the call
// gives the same sums. With a heading total in row 0, items in 1 to 3 and a separator in 4, a call
// for row 2 adds rows 1 and 3, stops at 0 and 4, and reports first 1, last 3, row 0.
Code RowGroupRecalc(EstFileHandle* h, int16_t table, int32_t row, RowGroup* group) {
  RowGroup g{row, row, -1};
  if (group) *group = g;
  TableSort sort{};
  if (Code c = TableSortGet(h, table, kTypeItem, &sort); c != kDone) return c;
  bool gross = sort.options & kSortGross;
  int32_t count = TableCount(h, table, kTypeItem);
  EstItem r;
  if (Code c = RecordRead(h, table, kTypeItem, row, &r, sizeof r); c != kDone) return c;
  // A separator belongs to no group; the caller gets the row itself as range and -1 as generated
  // row.
  if (r.recordType == kTypeFreePlaceholder) return kDone;
  EstItem sums;
  std::memset(&sums, 0, sizeof sums);
  // An item is searched in both directions, a subtotal only upwards because its items lie above
  // it, and the other generated rows only downwards.
  bool up = IsItem(r) || r.recordType == kTypeScratch33;
  bool down = !up || IsItem(r);
  if (IsItem(r)) AddTo(h, &sums, r, gross);
  if (r.recordType == kTypeScratch33 || r.recordType == kTypeScratch34 || IsAssemblyRow(h, table, row, r)) g.row = row;
  EstItem x;
  if (up) {
    for (int32_t i = row - 1; i >= 0; --i) {
      if (Code c = RecordRead(h, table, kTypeItem, i, &x, sizeof x); c != kDone) return c;
      if (!IsItem(x)) {
        // Going up, only a heading total or assembly row owns these items; a subtotal met here
        // closes the group before.
        if (x.recordType == kTypeScratch34 || IsAssemblyRow(h, table, i, x)) g.row = i;
        break;
      }
      AddTo(h, &sums, x, gross);
      g.first = i;
    }
  }
  if (down) {
    for (int32_t i = row + 1; i < count; ++i) {
      if (Code c = RecordRead(h, table, kTypeItem, i, &x, sizeof x); c != kDone) return c;
      if (!IsItem(x)) {
        // Going down, only a subtotal owns them; a heading total or assembly row met here opens
        // the next group.
        if (x.recordType == kTypeScratch33) g.row = i;
        break;
      }
      AddTo(h, &sums, x, gross);
      g.last = i;
    }
  }
  if (g.row >= 0) {
    EstItem target;
    int32_t offset = 0;
    if (Code c = TableOffsetGet(h, table, kTypeItem, g.row, &offset); c != kDone) return c;
    if (Code c = RecordReadAt(h, offset, &target, sizeof target); c != kDone) return c;
    // Only the sums are replaced in the record read back, so its other contents, such as an
    // assembly's description, survive.
    ItemCopySums(&target, sums);
    if (target.recordType == kTypeAssembly) ItemSetField(&target, -1, 0.0);
    target.flags = 0;
    if (Code c = RecordWriteAt(h, offset, &target, sizeof target); c != kDone) return c;
  }
  if (group) *group = g;
  return kDone;
}

Code RowsRecalcRange(EstFileHandle* h, int16_t table, int16_t type, RowRange* changed) {
  // The range is copied and reset before anything can return, so no exit leaves it pending.
  RowRange range = *changed;
  *changed = RowRange{-1, -1};
  TableSort sort{};
  if (range.first < 0 || TableSortGet(h, table, type, &sort) != kDone) return kDone;
  if (!(sort.options & (kSortTotals | kSortAssemblies | kSortHeadingTotals))) return kDone;
  int32_t count = TableCount(h, table, type);
  // The listing may have become shorter than the range noted earlier.
  range.last = std::min(range.last, count - 1);
  uint16_t was = EstDerivedBegin(h);
  Code c = kDone;
  for (int32_t r = range.first; r <= range.last && c == kDone;) {
    RowGroup g{};
    c = RowGroupRecalc(h, table, r, &g);
    if (c == kDone && g.row >= 0) g_hookRowRedraw(h, g.row);
    // Jumps past the whole group, so several edits in it cost one pass. For items 3 to 6 with
    // their subtotal in row 7, r = 4 continues at 8; with a heading total in row 2 instead, it
    // continues at 7. Including r itself guarantees progress.
    r = std::max({r, g.last, g.row}) + 1;
  }
  EstDerivedEnd(h, was);
  return c;
}

void RowGrossView(EstFileHandle* h, int32_t row, uint8_t* record) {
  if (g_grossRunning || row < 0) return;
  EstItem r;
  std::memcpy(&r, record, sizeof r);
  if (r.recordType < kTypeScratch32 || (r.recordType > kTypeScratch34 && r.recordType != kTypeAssembly)) return;
  // No path may return between here and the reset at the end, or every later call would do
  // nothing.
  g_grossRunning = true;
  int16_t table = ItemCacheTable(h);
  int32_t count = TableCount(h, table, kTypeItem);
  bool above = r.recordType == kTypeScratch33;
  // The flags are saved before the sums are cleared and put back at the end with the gross mark
  // added.
  uint16_t keep = static_cast<uint16_t>(r.flags);
  ItemClearSums(&r, 0);
  EstItem x;
  // Walks away from the row until the first one that is not an item; an unreadable row ends the
  // group too.
  for (int32_t i = above ? row - 1 : row + 1; i >= 0 && i < count; i += above ? -1 : 1) {
    if (RecordRead(h, table, kTypeItem, i, &x, sizeof x) != kDone || !IsItem(x)) break;
    AddTo(h, &r, x, true);
  }
  if (IsAssemblyRow(h, table, row, r)) ItemSetField(&r, -1, 0.0);
  r.flags = static_cast<int16_t>(keep | kItemGrossCopy);
  std::memcpy(record, &r, sizeof r);
  g_grossRunning = false;
}

void RowRecalcGross(EstFileHandle* h, int32_t rowIndex) {
  // The pointer leads into the cache slot itself, so the recomputed row replaces the cached one
  // directly. A slot without the gross mark is left alone.
  uint8_t* p = ItemCacheGet(h, rowIndex);
  if (!p) return;
  int16_t flags;
  std::memcpy(&flags, p + 4, sizeof flags);
  if (flags & kItemGrossCopy) RowGrossView(h, rowIndex, p);
}

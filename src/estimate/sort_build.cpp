// Building a sort table, and regenerating the rows of one.
//
// A build sorts the items in memory with a stable sort under the item
// comparison. Sorted insertion (binary search, equal items after those
// already there) gives exactly this order: both keep equal items in the
// order of the main table.
#include <algorithm>
#include <cstring>

#include "estimate/item.h"
#include "estimate/rows_generate.h"
#include "estimate/rows_list.h"
#include "estimate/sort_compare.h"
#include "estimate/sort_definition.h"
#include "estimate/sort_table.h"
#include "platform/os/mem.h"
#include "store/est_derived.h"
#include "store/record.h"
#include "store/store_hooks.h"

namespace {

constexpr int32_t kSortNote = 50;  // more items than this show "Sorting..."

// The items of a listing in memory: their offsets and their bytes.
struct Loaded {
  int32_t n = 0;
  int32_t* offsets = nullptr;
  uint8_t* bytes = nullptr;
  const uint8_t** items = nullptr;  // in the order to list
  void Free() {
    MemFree(offsets);
    MemFree(bytes);
    MemFree(items);
    *this = Loaded{};
  }
};

// Loads the records table (table, type) lists, keeping those of type 16 (and
// of the table's own type) that pass the category filter.
Code Load(EstFileHandle* h, int16_t table, int16_t type, int category, Loaded* out) {
  int32_t count = TableCount(h, table, type);
  size_t slots = static_cast<size_t>(count > 0 ? count : 1);
  out->offsets = static_cast<int32_t*>(MemAlloc(4 * slots));
  out->bytes = static_cast<uint8_t*>(MemAlloc(kItemSize * slots));
  out->items = static_cast<const uint8_t**>(MemAlloc(sizeof(uint8_t*) * slots));
  if (!out->offsets || !out->bytes || !out->items) return kOutOfMemory;
  for (int32_t i = 0; i < count; ++i) {
    int32_t offset = 0;
    if (Code c = TableOffsetGet(h, table, type, i, &offset); c != kDone) return c;
    if (offset == 0) return kEstCorrupt;
    uint8_t* rec = out->bytes + static_cast<size_t>(out->n) * kItemSize;
    if (Code c = RecordReadAt(h, offset, rec, kItemSize); c != kDone) return c;
    RecordHeader rh;
    std::memcpy(&rh, rec, sizeof rh);
    if (rh.recordType != kTypeItem && rh.recordType != type) continue;
    if (category != 0) {
      EstItem item;
      std::memcpy(&item, rec, sizeof item);
      if (((ItemCategories(item) >> 8) & category) == 0) continue;
    }
    out->offsets[out->n] = offset;
    out->items[out->n] = rec;
    ++out->n;
  }
  return kDone;
}

// Puts the listing into (table, type) with its definition, replacing what it held.
Code Store(EstFileHandle* h, int16_t table, int16_t type, const TableSort& sort, const int32_t* rows, int32_t n) {
  if (Code c = SortTableDrop(h, table, type); c != kDone) return c;
  if (Code c = TableEnsure(h, table, type); c != kDone) return c;
  if (Code c = TableSortSet(h, table, type, sort); c != kDone) return c;
  if (n > 0)
    if (Code c = TableOffsetsInsertAt(h, table, type, 0, rows, n); c != kDone) return c;
  return TableFlush(h, table, type);
}

}  // namespace

Code SortTableBuild(EstFileHandle* h, int16_t table, int16_t type, const TableSort& sort) {
  if (!EstIsSortTable(table)) return kEstInternal;
  uint16_t was = EstDerivedBegin(h);
  Loaded items;
  int category = (sort.options >> 8) & 0xFF;
  Code c = Load(h, kTableLists, type, category, &items);
  SortContext ctx;
  SortContextBegin(&ctx, h, sort, kItemSize);
  if (c == kDone && ctx.sort.keyCount > 0) {
    bool note = items.n > kSortNote;
    if (note) g_hookStoreNoteShow("Sorting...");
    // Offsets travel with their items, so sort them together.
    struct Row {
      const uint8_t* item;
      int32_t offset;
    };
    auto* order = static_cast<Row*>(MemAlloc(sizeof(Row) * static_cast<size_t>(items.n > 0 ? items.n : 1)));
    if (!order) {
      c = kOutOfMemory;
    } else {
      for (int32_t i = 0; i < items.n; ++i) order[i] = Row{items.items[i], items.offsets[i]};
      std::stable_sort(order, order + items.n,
                       [&ctx](const Row& a, const Row& b) { return ItemsCompare(&ctx, a.item, b.item) < 0; });
      for (int32_t i = 0; i < items.n; ++i) {
        items.items[i] = order[i].item;
        items.offsets[i] = order[i].offset;
      }
      MemFree(order);
      if (ctx.error != kDone) c = ctx.error;
    }
    if (note) g_hookStoreNoteHide();
  }
  SortContextEnd(&ctx);
  int32_t* rows = nullptr;
  int32_t n = 0;
  if (c == kDone) c = RowsGenerateList(h, sort, items.items, items.offsets, items.n, &rows, &n);
  items.Free();
  if (c == kDone) c = Store(h, table, type, sort, rows, n);
  MemFree(rows);
  if (c != kDone) (void)SortTableDrop(h, table, type);
  EstDerivedEnd(h, was);
  return c;
}

Code RowsGenerate(EstFileHandle* h, int16_t table, bool grossView) {
  TableSort sort{};
  if (Code c = TableSortGet(h, table, kTypeItem, &sort); c != kDone) return c;
  if (grossView) sort.options |= kSortGross;
  uint16_t was = EstDerivedBegin(h);
  Loaded items;
  Code c = Load(h, table, kTypeItem, 0, &items);
  int32_t* rows = nullptr;
  int32_t n = 0;
  if (c == kDone) c = RowsGenerateList(h, sort, items.items, items.offsets, items.n, &rows, &n);
  items.Free();
  if (c == kDone) c = Store(h, table, kTypeItem, sort, rows, n);
  MemFree(rows);
  EstDerivedEnd(h, was);
  return c;
}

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
#include "store/est_file.h"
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
[[nodiscard]] Code Load(EstFileHandle* h, int16_t table, int16_t type, int category, Loaded* out) {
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
[[nodiscard]] Code Store(EstFileHandle* h, int16_t table, int16_t type, const TableSort& sort, const int32_t* rows,
                         int32_t n) {
  if (Code c = SortTableDrop(h, table, type); c != kDone) return c;
  // One flush for the new table and its definition.
  EstFileBulkBegin(h);
  Code c = TableEnsure(h, table, type);
  if (c == kDone) c = TableSortSet(h, table, type, sort);
  if (c == kDone && n > 0) c = TableOffsetsInsertAt(h, table, type, 0, rows, n);
  Code end = EstFileBulkEnd(h);
  return c != kDone ? c : end;
}

// Sorts the loaded items stably under the context's keys. The keys' values
// are computed once per item where they can be kept (twice for looked-up
// ones: the second pass finds every lookup in the run's table, which then no
// longer grows); otherwise each comparison compares the items.
[[nodiscard]] Code SortItems(SortContext* ctx, Loaded* items) {
  int32_t n = items->n;
  int k = ctx->sort.keyCount;
  size_t rows = static_cast<size_t>(n > 0 ? n : 1);
  auto* order = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * rows));
  auto* values = static_cast<SortValue*>(MemAlloc(sizeof(SortValue) * rows * static_cast<size_t>(k)));
  if (!order || !values) {
    MemFree(order);
    MemFree(values);
    return kOutOfMemory;
  }
  bool kept = true;
  for (int pass = 0; pass < 2 && kept; ++pass)
    for (int32_t i = 0; i < n && kept; ++i)
      for (int j = 0; j < k && kept; ++j)
        kept = SortValueOf(ctx, ctx->sort.keys[j], items->items[i], &values[static_cast<size_t>(i) * k + j]);
  for (int32_t i = 0; i < n; ++i) order[i] = i;
  if (kept) {
    const TableSort& sort = ctx->sort;
    std::stable_sort(order, order + n, [&](int32_t a, int32_t b) {
      const SortValue* va = &values[static_cast<size_t>(a) * k];
      const SortValue* vb = &values[static_cast<size_t>(b) * k];
      for (int j = 0; j < k; ++j)
        if (int r = SortValuesCompare(sort.keys[j], va[j], vb[j]); r != 0) return r < 0;
      return false;
    });
  } else {
    std::stable_sort(order, order + n,
                     [&](int32_t a, int32_t b) { return ItemsCompare(ctx, items->items[a], items->items[b]) < 0; });
  }
  MemFree(values);
  // Offsets travel with their items.
  const uint8_t** sortedItems = static_cast<const uint8_t**>(MemAlloc(sizeof(uint8_t*) * rows));
  auto* sortedOffsets = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * rows));
  if (!sortedItems || !sortedOffsets) {
    MemFree(order);
    MemFree(sortedItems);
    MemFree(sortedOffsets);
    return kOutOfMemory;
  }
  for (int32_t i = 0; i < n; ++i) {
    sortedItems[i] = items->items[order[i]];
    sortedOffsets[i] = items->offsets[order[i]];
  }
  MemFree(order);
  MemFree(items->items);
  MemFree(items->offsets);
  items->items = sortedItems;
  items->offsets = sortedOffsets;
  return ctx->error;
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
    c = SortItems(&ctx, &items);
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

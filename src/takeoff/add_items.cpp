// Appending database items to the estimate in chunks.
#include "takeoff/add_items.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "estimate/item.h"
#include "platform/os/mem.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"

// item400 must have room for a whole EstItem; the item is built in a local and copied out as
// bytes. The fields set here come after ItemFromDatabase so that nothing it fills in replaces
// them.
void AddItemsBuild(const AddItemsBatch& batch, const DbItem& db, int32_t created, void* item400) {
  EstItem item;
  ItemFromDatabase(&item, db, batch.unitSystem);
  item.size = kItemRecordSize;
  item.recordType = kItemRecordType;
  // Every writer of items gives them the class of 400-byte records.
  item.recordClass = kItemRecordClass;
  item.created = created;
  // wbs is indexed by table number less 40, so the batch's first value (table 48) lands in wbs[8]
  // and its seventh (table 54) in wbs[14].
  for (int k = 0; k < kAddItemsWbsCount; ++k) item.wbs[kAddItemsWbsFirst - 40 + k] = batch.wbs[k];
  std::memcpy(item400, &item, sizeof item);
}

Code AddItemsAppend(EstFileHandle* h, const AddItemsBatch& batch, int32_t created, AddItemsResult* result) {
  *result = AddItemsResult{};
  int32_t total = static_cast<int32_t>(batch.items.size());
  if (total == 0) return kDone;
  if (Code c = TableEnsure(h, kTableLists, kTypeItem); CodeIsFailure(c)) return c;
  int32_t chunk = std::min(total, kAddItemsChunk);
  auto* items = static_cast<EstItem*>(MemAlloc(sizeof(EstItem) * static_cast<size_t>(chunk)));
  // With chunk at 1 the same loop still runs, making one append for each item.
  if (!items) {
    chunk = 1;
    items = static_cast<EstItem*>(MemAlloc(sizeof(EstItem)));
    if (!items) return kOutOfMemory;
  }
  Code c = kDone;
  // 400 items go out as 163, 163 and 74, in three appends.
  for (int32_t at = 0; at < total && !CodeIsFailure(c);) {
    int32_t n = std::min(chunk, total - at);
    for (int32_t i = 0; i < n; ++i) AddItemsBuild(batch, batch.items[static_cast<size_t>(at + i)], created, &items[i]);
    int32_t first = 0;
    c = RecordsAppend(h, 0, kTypeItem, n, items, sizeof(EstItem), &first);
    if (CodeIsFailure(c)) break;
    // Later chunks leave firstIndex alone, since added is above 0 by then.
    if (result->added == 0) result->firstIndex = first;
    result->added += n;
    ++result->appends;
    at += n;
  }
  MemFree(items);
  return CodeIsFailure(c) ? c : kDone;
}

// The item cache's policy on the record floor: which row a slot holds, when
// an occupant is written back, and the gross-costs view of cached items. The
// copies themselves, which reads consult and writes keep equal, are
// record.cpp's.
#include "store/item_cache.h"

#include <cstring>

#include "store/est_handle.h"
#include "store/record_internal.h"
#include "store/store_hooks.h"
#include "store/table_slot.h"

uint8_t* ItemCacheGet(EstFileHandle* h, int32_t row) {
  ItemCache* cache = h->cache;
  if (cache->byOffset || row < 0 || row >= kTableMaxRecords) return nullptr;
  ItemCacheSlot& slot = cache->slots[row % kItemCacheSlots];
  bool gross = g_hookGrossCostsShown();
  // A hit needs the right view as well as the right row: a copy made before the gross-costs view
  // was switched is loaded again.
  if (slot.key == row && ((CopyFlags(slot.record) & kRecordGross) != 0) == gross) return slot.record;
  // Rows that share a slot evict each other, as 2 and 130 do (130 mod 128 = 2), so a dirty
  // occupant is written out first.
  if (CacheNeedsWriteBack(slot) && CacheWriteBack(h, slot) != kDone) return nullptr;
  // The slot counts as empty until the load succeeds, so a failed read cannot leave bytes that
  // pass for a row.
  slot.key = -1;
  TableSlot* s = nullptr;
  int32_t offset = 0;
  if (SlotGet(h, cache->table, kTypeItem, false, &s) != kDone || SlotOffset(h, s, row, false, &offset) != kDone ||
      EstReadAt(h, offset, slot.record, kItemSize) != kDone)
    return nullptr;
  ClearRecordFlags(slot.record, kItemSize);
  slot.key = row;
  slot.offset = offset;
  if (gross) {
    g_hookGrossView(h, row, slot.record);
    // The gross mark makes CacheNeedsWriteBack refuse this copy, which keeps the view's costs out
    // of write-backs.
    CopyFlagsSet(slot.record, static_cast<uint16_t>(CopyFlags(slot.record) | kRecordGross));
  }
  return slot.record;
}

[[nodiscard]] Code ItemCacheFlush(EstFileHandle* h) { return CacheWriteBackAll(h); }

void ItemCacheInvalidate(EstFileHandle* h) { CacheEmpty(h); }

bool ItemCacheDiscard(EstFileHandle* h, int32_t row) {
  if (!h->cache || h->cache->byOffset || row < 0) return false;
  ItemCacheSlot& slot = h->cache->slots[row % kItemCacheSlots];
  // The slot may hold another row whose edits must survive: discarding 130 leaves a cached row 2
  // alone.
  if (slot.key != row) return false;
  slot.key = -1;
  slot.offset = 0;
  return true;
}

bool ItemCacheIsDirty(const EstFileHandle* h) {
  if (!h->cache || h->cache->byOffset) return false;
  for (const ItemCacheSlot& slot : h->cache->slots)
    if (CacheNeedsWriteBack(slot)) return true;
  return false;
}

[[nodiscard]] Code ItemCacheTableSet(EstFileHandle* h, int16_t table) {
  // Write-back finds its record through cache->table, so it comes before the switch; afterwards a
  // dirty row 5 would land on row 5 of the new table.
  if (Code c = CacheWriteBackAll(h); c != kDone) return c;
  h->cache->table = table;
  CacheEmpty(h);
  return kDone;
}

int16_t ItemCacheTable(const EstFileHandle* h) { return h->cache->table; }

[[nodiscard]] Code ItemCacheKeyByOffset(EstFileHandle* h, bool on) { return CacheKeyByOffset(h, on); }

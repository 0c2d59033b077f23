#include "store/item_cache.h"

#include <cstring>

#include "platform/os/mem.h"
#include "store/est_handle.h"
#include "store/record.h"
#include "store/store_hooks.h"

namespace {

uint16_t FlagsOf(const uint8_t* record) {
  uint16_t f;
  std::memcpy(&f, record + kRecordFlagsOffset, 2);
  return f;
}

void FlagsSet(uint8_t* record, uint16_t f) { std::memcpy(record + kRecordFlagsOffset, &f, 2); }

int16_t TypeOf(const uint8_t* record) {
  int16_t t;
  std::memcpy(&t, record + offsetof(RecordHeader, recordType), 2);
  return t;
}

// Whether a cached copy must reach the file: dirty, not a gross view, and an
// item or an assembly row.
bool NeedsWriteBack(const ItemCacheSlot& slot) {
  uint16_t f = FlagsOf(slot.record);
  int16_t type = TypeOf(slot.record);
  return slot.key >= 0 && (f & kRecordDirty) && !(f & kRecordGross) && (type == kTypeItem || type == kTypeAssembly);
}

Code WriteBack(EstFileHandle* h, ItemCacheSlot& slot) {
  if (Code c = RecordWrite(h, h->cache->table, kTypeItem, slot.key, slot.record, kItemSize); c != kDone) return c;
  FlagsSet(slot.record, static_cast<uint16_t>(FlagsOf(slot.record) & ~kRecordDirty));
  return kDone;
}

}  // namespace

Code ItemCacheCreate(EstFileHandle* h) {
  h->cache = static_cast<ItemCache*>(MemAllocZero(sizeof(ItemCache)));
  if (!h->cache) return kOutOfMemory;
  h->cache->table = kTableLists;
  ItemCacheInvalidate(h);
  return kDone;
}

uint8_t* ItemCacheGet(EstFileHandle* h, int32_t row) {
  ItemCache* cache = h->cache;
  if (cache->byOffset || row < 0 || row >= kTableMaxRecords) return nullptr;
  ItemCacheSlot& slot = cache->slots[row % kItemCacheSlots];
  bool gross = g_hookGrossCostsShown();
  if (slot.key == row && ((FlagsOf(slot.record) & kRecordGross) != 0) == gross) return slot.record;
  if (NeedsWriteBack(slot) && WriteBack(h, slot) != kDone) return nullptr;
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
    FlagsSet(slot.record, static_cast<uint16_t>(FlagsOf(slot.record) | kRecordGross));
  }
  return slot.record;
}

Code ItemCacheFlush(EstFileHandle* h) {
  Code first = kDone;
  for (ItemCacheSlot& slot : h->cache->slots) {
    if (h->cache->byOffset || !NeedsWriteBack(slot)) continue;
    Code c = WriteBack(h, slot);
    if (first == kDone) first = c;
  }
  return first;
}

void ItemCacheInvalidate(EstFileHandle* h) {
  for (ItemCacheSlot& slot : h->cache->slots) {
    slot.key = -1;
    slot.offset = 0;
  }
}

bool ItemCacheDiscard(EstFileHandle* h, int32_t row) {
  if (!h->cache || h->cache->byOffset || row < 0) return false;
  ItemCacheSlot& slot = h->cache->slots[row % kItemCacheSlots];
  if (slot.key != row) return false;
  slot.key = -1;
  slot.offset = 0;
  return true;
}

bool ItemCacheIsDirty(const EstFileHandle* h) {
  if (!h->cache || h->cache->byOffset) return false;
  for (const ItemCacheSlot& slot : h->cache->slots)
    if (NeedsWriteBack(slot)) return true;
  return false;
}

Code ItemCacheTableSet(EstFileHandle* h, int16_t table) {
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  h->cache->table = table;
  ItemCacheInvalidate(h);
  return kDone;
}

int16_t ItemCacheTable(const EstFileHandle* h) { return h->cache->table; }

Code ItemCacheKeyByOffset(EstFileHandle* h, bool on) {
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  ItemCacheInvalidate(h);
  h->cache->byOffset = on;
  return kDone;
}

Code ItemCacheReadAt(EstFileHandle* h, int32_t offset, void* buf, size_t size) {
  ItemCache* cache = h->cache;
  if (!cache->byOffset || size != kItemSize) return kNotFound;
  ItemCacheSlot& slot = cache->slots[(offset / 16) % kItemCacheSlots];
  if (slot.key != offset) {
    slot.key = -1;
    if (Code c = EstReadAt(h, offset, slot.record, kItemSize); c != kDone) return c;
    ClearRecordFlags(slot.record, kItemSize);
    slot.key = offset;
    slot.offset = offset;
  }
  std::memcpy(buf, slot.record, kItemSize);
  return kDone;
}

const uint8_t* ItemCachePeek(const EstFileHandle* h, int16_t table, int32_t row) {
  const ItemCache* cache = h->cache;
  if (cache->byOffset || table != cache->table || row < 0) return nullptr;
  const ItemCacheSlot& slot = cache->slots[row % kItemCacheSlots];
  return slot.key == row ? slot.record : nullptr;
}

void ItemCacheNoteWrite(EstFileHandle* h, int32_t offset, const void* record, size_t size) {
  if (!h->cache) return;
  for (ItemCacheSlot& slot : h->cache->slots) {
    if (slot.key < 0 || slot.offset != offset) continue;
    std::memcpy(slot.record, record, size < kItemSize ? size : kItemSize);
    FlagsSet(slot.record, 0);
  }
}

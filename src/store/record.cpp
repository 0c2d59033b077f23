/*
 * Turns a table, type and index into a file offset through the table slots, then moves record
 * bytes between that offset and the caller's buffer. Item reads by index try the cached copy
 * first, so they see edits that are not on disk yet. Overwrites in place pass through
 * RecordBytesWrite, which writes the file and then refreshes cached copies of the same offset. The
 * cache is keyed either by row or by file offset, and changing the keying writes back and empties
 * it first.
 */
#include "store/record.h"

#include <algorithm>
#include <cstring>

#include "platform/os/mem.h"
#include "store/est_handle.h"
#include "store/record_internal.h"
#include "store/store_hooks.h"
#include "store/table_slot.h"

// Reading and writing records in place, and the cached copies reads are
// served from: the item cache's rows (and, during a long sorted insertion,
// its copies keyed by file offset), kept equal to what every write puts on
// disk. Appends, deletes and insertion rules are in record_append.cpp; the
// item cache's policy (what is cached, written back, shown gross) is
// item_cache.cpp's.

namespace {

// Zeroes the memory-only record flags where [start, start+length) covers them.
void ClearFlagsInRange(void* buf, size_t start, size_t length) {
  // Positions are counted in the record, not in the buffer: a part starting at byte 5 covers only
  // the second flag byte, which is buf[0].
  for (size_t b = kRecordFlagsOffset; b < kRecordFlagsOffset + 2; ++b)
    if (b >= start && b < start + length) static_cast<uint8_t*>(buf)[b - start] = 0;
}

// Keeps cached copies of the record at `offset` equal to what was just written there.
void CacheNoteWrite(EstFileHandle* h, int32_t offset, const void* record, size_t size) {
  if (!h->cache) return;
  // Slots are matched by offset, not by key, so a record written through one table is also
  // refreshed when it was cached as a row of another.
  for (ItemCacheSlot& slot : h->cache->slots) {
    if (slot.key < 0 || slot.offset != offset) continue;
    std::memcpy(slot.record, record, size < kItemSize ? size : kItemSize);
    // After a full write the copy holds the plain record, so neither mark applies; without the
    // gross mark, ItemCacheGet reloads the row while that view is on.
    CopyFlagsSet(slot.record, 0);
  }
}

}  // namespace

// Writes a record with its memory-only flags as zero.
[[nodiscard]] Code RecordBytesWrite(EstFileHandle* h, int32_t offset, const void* record, size_t size, Code failure) {
  if (size == 0) return kEstInternal;
  uint8_t head[kRecordHeaderSize];
  // A write may be shorter than the header, so only the bytes present are copied and cleared.
  size_t n = std::min(size, sizeof head);
  std::memcpy(head, record, n);
  ClearRecordFlags(head, n);
  // Up to 2048 bytes, which includes every item, go out in one write from a copy, leaving the
  // caller's record untouched. Larger records go in two: for 3000 bytes, 16 of header and then
  // 2984 at offset + 16.
  if (size <= 2048) {
    uint8_t copy[2048];
    std::memcpy(copy, record, size);
    std::memcpy(copy, head, n);
    if (Code c = EstWriteAt(h, offset, copy, size, failure); c != kDone) return c;
  } else {
    if (Code c = EstWriteAt(h, offset, head, n, failure); c != kDone) return c;
    if (Code c =
            EstWriteAt(h, offset + static_cast<int64_t>(n), static_cast<const uint8_t*>(record) + n, size - n, failure);
        c != kDone)
      return c;
  }
  // Copies change only once the file has the bytes, so a failed write leaves the cache as it was.
  CacheNoteWrite(h, offset, record, size);
  return kDone;
}

// ---- Cached copies ---------------------------------------------------------------------

[[nodiscard]] Code CacheCreate(EstFileHandle* h) {
  h->cache = static_cast<ItemCache*>(MemAllocZero(sizeof(ItemCache)));
  if (!h->cache) return kOutOfMemory;
  h->cache->table = kTableLists;
  // Zeroed memory would give each slot the key 0, a valid row; emptying sets the keys to -1.
  CacheEmpty(h);
  return kDone;
}

bool CacheNeedsWriteBack(const ItemCacheSlot& slot) {
  uint16_t f = CopyFlags(slot.record);
  int16_t type = CopyType(slot.record);
  // The key is tested too because emptying a slot leaves its old bytes, and perhaps a dirty flag,
  // in place.
  return slot.key >= 0 && (f & kRecordDirty) && !(f & kRecordGross) && (type == kTypeItem || type == kTypeAssembly);
}

[[nodiscard]] Code CacheWriteBack(EstFileHandle* h, ItemCacheSlot& slot) {
  // kTypeItem selects the table, also for an assembly record. A failure returns before the dirty
  // mark is cleared, so the edits can be tried again.
  if (Code c = RecordWrite(h, h->cache->table, kTypeItem, slot.key, slot.record, kItemSize); c != kDone) return c;
  CopyFlagsSet(slot.record, static_cast<uint16_t>(CopyFlags(slot.record) & ~kRecordDirty));
  return kDone;
}

[[nodiscard]] Code CacheWriteBackAll(EstFileHandle* h) {
  Code first = kDone;
  for (ItemCacheSlot& slot : h->cache->slots) {
    // With offset keys a slot's key is no row, so it must not reach CacheWriteBack, which passes
    // the key as an index.
    if (h->cache->byOffset || !CacheNeedsWriteBack(slot)) continue;
    Code c = CacheWriteBack(h, slot);
    // The loop goes on after a failure so that one bad record does not hold back the other edits.
    if (first == kDone) first = c;
  }
  return first;
}

void CacheEmpty(EstFileHandle* h) {
  for (ItemCacheSlot& slot : h->cache->slots) {
    slot.key = -1;
    slot.offset = 0;
  }
}

[[nodiscard]] Code CacheKeyByOffset(EstFileHandle* h, bool on) {
  // Edits are written while their keys still mean rows. The slots are then emptied before the
  // switch, since an old row number could otherwise be taken for an offset, or the reverse.
  if (Code c = CacheWriteBackAll(h); c != kDone) return c;
  CacheEmpty(h);
  h->cache->byOffset = on;
  return kDone;
}

[[nodiscard]] Code CacheReadAt(EstFileHandle* h, int32_t offset, void* buf, size_t size) {
  ItemCache* cache = h->cache;
  // Here kNotFound means that the cache does not handle this read, and RecordReadAt then goes to
  // the file; it says nothing about the record.
  if (!cache->byOffset || size != kItemSize) return kNotFound;
  // Offset 4112 gives 4112 / 16 = 257 and slot 257 mod 128 = 1. The offset must be positive, which
  // RecordReadAt checks first.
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

// Looks without loading or evicting, so a miss costs nothing and leaves dirty occupants alone. The
// pointer is good only until the slot is reused.
const uint8_t* CachePeek(const EstFileHandle* h, int16_t table, int32_t row) {
  const ItemCache* cache = h->cache;
  if (cache->byOffset || table != cache->table || row < 0) return nullptr;
  const ItemCacheSlot& slot = cache->slots[row % kItemCacheSlots];
  return slot.key == row ? slot.record : nullptr;
}

// ---- Reading -------------------------------------------------------------------------

[[nodiscard]] Code RecordRead(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void* buffer, size_t size) {
  return RecordReadPart(h, table, type, index, buffer, 0, size);
}

[[nodiscard]] Code RecordReadPart(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void* buffer,
                                  size_t start, size_t length) {
  if (length == 0) return kEstInternal;
  // The part must lie wholly within the cached 400 bytes; one that runs past them is read entirely
  // from the file. The stored size is not consulted, so the caller keeps the range inside the
  // record.
  if (type == kTypeItem && start + length <= kItemSize) {
    if (const uint8_t* cached = CachePeek(h, table, index)) {
      std::memcpy(buffer, cached + start, length);
      return kDone;
    }
  }
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  int32_t offset = 0;
  if (Code c = SlotOffset(h, s, index, false, &offset); c != kDone) return c;
  if (start > INT32_MAX) return kEstReadFailed;
  if (Code c = EstReadAt(h, static_cast<int64_t>(offset) + static_cast<int64_t>(start), buffer, length); c != kDone)
    return c;
  ClearFlagsInRange(buffer, start, length);
  return kDone;
}

[[nodiscard]] Code RecordReadVariable(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void* buffer,
                                      size_t maxSize, size_t* got) {
  if (got) *got = 0;
  if (maxSize == 0) return kEstInternal;
  RecordHeader rh;
  if (Code c = RecordReadPart(h, table, type, index, &rh, 0, sizeof rh); c != kDone) return c;
  if (rh.size < kRecordHeaderSize) return kEstReadFailed;
  // The header's size sets the length and maxSize caps it: a 900-byte record read with maxSize 400
  // gives 400 bytes, and *got is 400.
  size_t n = std::min(static_cast<size_t>(rh.size), maxSize);
  if (Code c = RecordReadPart(h, table, type, index, buffer, 0, n); c != kDone) return c;
  if (got) *got = n;
  return kDone;
}

[[nodiscard]] Code RecordLoad(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void** record,
                              size_t* size) {
  *record = nullptr;
  if (size) *size = 0;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  int32_t offset = 0;
  if (Code c = SlotOffset(h, s, index, false, &offset); c != kDone) return c;
  RecordHeader rh;
  if (Code c = EstReadAt(h, offset, &rh, sizeof rh); c != kDone) return c;
  // Bounded by the file before anything is allocated.
  if (rh.size < kRecordHeaderSize || rh.size > h->fileEnd - offset) return kEstReadFailed;
  void* block = MemAlloc(static_cast<size_t>(rh.size));
  if (!block) return kOutOfMemory;
  if (Code c = EstReadAt(h, offset, block, static_cast<size_t>(rh.size)); c != kDone) {
    // The caller owns the block only on success; on failure it is freed here and *record stays
    // null.
    MemFree(block);
    return c;
  }
  ClearRecordFlags(block, static_cast<size_t>(rh.size));
  if (type == kTypeItem && rh.size >= kItemSize) {
    // The cache holds just the first 400 bytes, so they are laid over the block from disk and any
    // longer tail stays as read.
    if (const uint8_t* cached = CachePeek(h, table, index)) std::memcpy(block, cached, kItemSize);
  }
  *record = block;
  if (size) *size = static_cast<size_t>(rh.size);
  return kDone;
}

[[nodiscard]] Code RecordReadAt(EstFileHandle* h, int32_t offset, void* buffer, size_t size) {
  if (size == 0) return kEstInternal;
  if (offset <= 0) return kEstNotFound;
  // Only kNotFound falls through to a direct read; a hit or a failed cache load is the final
  // answer.
  if (Code c = CacheReadAt(h, offset, buffer, size); c != kNotFound) return c;
  if (Code c = EstReadAt(h, offset, buffer, size); c != kDone) return c;
  ClearRecordFlags(buffer, size);
  return kDone;
}

// ---- Writing -------------------------------------------------------------------------

[[nodiscard]] Code RecordWrite(EstFileHandle* h, int16_t table, int16_t type, int32_t index, const void* record,
                               size_t size) {
  if (size == 0) return kEstInternal;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  int32_t offset = 0;
  if (Code c = SlotOffset(h, s, index, false, &offset); c != kDone) return c;
  // The file is marked changed before anything is written, so the mark stands even if a later step
  // fails.
  h->state |= kEstStateChanged;
  uint8_t old[kItemSize];
  // An item's old content is needed whole for the hook below and must be read before it is
  // overwritten; other types need only the header for the size check.
  size_t head = type == kTypeItem ? sizeof old : kRecordHeaderSize;
  if (Code c = EstReadAt(h, offset, old, head); c != kDone) return c;
  RecordHeader rh;
  std::memcpy(&rh, old, sizeof rh);
  // A record never spills into the block after it.
  if (rh.size < kRecordHeaderSize || size > static_cast<size_t>(rh.size)) return kEstWriteFailed;
  ClearRecordFlags(old, head);
  if (Code c = RecordBytesWrite(h, offset, record, size, kEstWriteFailed); c != kDone) return c;
  // Only a write of a full item is reported, because the hook gets the old and new records to
  // compare.
  if (type == kTypeItem && size >= kItemSize) g_hookItemsMarkChanged(h, type, static_cast<const uint8_t*>(record), old);
  return kDone;
}

[[nodiscard]] Code RecordPut(EstFileHandle* h, int16_t table, int16_t type, int32_t index, const void* record,
                             size_t size) {
  if (size == 0) return kEstInternal;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  if (index < 0) return kEstNotFound;
  if (index >= s->count) {
    // Only a table of fixed slots grows to the slot asked for.
    if (!(s->flags & kTableFlagZeroEntries) || index >= kTableMaxRecords) return kEstNotFound;
    // With count 3 and index 5, room is made for 6 entries, the change is marked from entry 3 and
    // count becomes 6. Entries 3 to 5 must read as 0, which means an empty slot.
    if (Code c = SlotReserve(s, index + 1); c != kDone) return c;
    SlotMarkChanged(s, s->count);
    s->count = index + 1;
  }
  // A filled slot keeps its offset and is overwritten in place, so the stored block's size limits
  // the new record.
  if (s->index[index] != 0) return RecordWrite(h, table, type, index, record, size);
  if (size < kRecordHeaderSize) return kEstInternal;
  h->state |= kEstStateChanged;
  uint8_t head[kRecordHeaderSize];
  std::memcpy(head, record, sizeof head);
  RecordHeader rh;
  std::memcpy(&rh, head, sizeof rh);
  // Size, flags and type are set here whatever the caller passed; the remaining header fields are
  // kept from the record.
  rh.size = static_cast<int32_t>(size);
  rh.flags = 0;
  rh.zero6 = 0;
  rh.recordType = type;
  uint8_t* block = static_cast<uint8_t*>(MemAlloc(size));
  if (!block) return kOutOfMemory;
  std::memcpy(block, record, size);
  std::memcpy(block, &rh, sizeof rh);
  int32_t at = 0;
  Code c = EstAppend(h, block, size, 0, &at, kEstAppendFailed);
  MemFree(block);
  if (c != kDone) return c;
  // The offset is listed only after the append succeeded, so the slot never points at a block that
  // was not written.
  s->index[index] = at;
  SlotMarkChanged(s, index);
  return SlotFlushUnlessBulk(h, s);
}

[[nodiscard]] Code RecordWriteAt(EstFileHandle* h, int32_t offset, const void* record, size_t size) {
  if (size == 0) return kEstInternal;
  if (offset <= 0) return kEstNotFound;
  // Only over a record block at least as large.
  RecordHeader rh;
  // The target must lie beyond the file header and have a plausible record size. Unlike
  // RecordWrite, this path does not call the items hook, so sort tables are not marked out of
  // date.
  if (offset < kEstHeaderSize || EstReadAt(h, offset, &rh, sizeof rh) != kDone || rh.size < kRecordHeaderSize ||
      size > static_cast<size_t>(rh.size))
    return kEstWriteFailed;
  h->state |= kEstStateChanged;
  return RecordBytesWrite(h, offset, record, size, kEstWriteFailed);
}

[[nodiscard]] Code RecordsForEach(EstFileHandle* h, int16_t table, int16_t type, int32_t startIndex, void* buffer,
                                  size_t size, RecordCallback callback, void* context) {
  if (size == 0) return kEstInternal;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  // The pin keeps the slot loaded while callbacks use other tables; each way out must release it
  // unless the slot no longer holds this table.
  ++s->pinned;
  Code result = kDone;
  // A negative start begins at 0, and count is read again on each pass because the callback may
  // change the table.
  for (int32_t i = std::max(startIndex, 0); i < s->count; ++i) {
    int32_t offset = s->index[i];
    if (offset == 0) {
      if (s->flags & kTableFlagZeroEntries) continue;
      result = kEstNotFound;
      break;
    }
    const uint8_t* cached = type == kTypeItem && size <= kItemSize ? CachePeek(h, table, i) : nullptr;
    if (cached) {
      std::memcpy(buffer, cached, size);
    } else {
      if (Code c = EstReadAt(h, offset, buffer, size); c != kDone) {
        result = c;
        break;
      }
      ClearRecordFlags(buffer, size);
    }
    result = callback(i, buffer, context);
    if (result != kDone) break;
    // The slot may now belong to another table, so neither its index nor its pin count may be
    // touched.
    if (s->table != table || s->type != type) return kDone;  // the callback dropped the table
  }
  if (s->table == table && s->type == type) --s->pinned;
  return result;
}

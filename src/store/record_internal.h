// The store's record floor, as the floors above it (the item cache, the
// public table calls, the files) use it. Private to src/store; built on
// table_slot.h and est_handle.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/os/code.h"
#include "store/est_format.h"

struct EstFileHandle;
struct TableSlot;
struct ItemCacheSlot;

// The memory-only flags and the record type of a 400-byte cached copy.
inline uint16_t CopyFlags(const uint8_t* record) {
  uint16_t f;
  std::memcpy(&f, record + kRecordFlagsOffset, 2);
  return f;
}
inline void CopyFlagsSet(uint8_t* record, uint16_t f) { std::memcpy(record + kRecordFlagsOffset, &f, 2); }
inline int16_t CopyType(const uint8_t* record) {
  int16_t t;
  std::memcpy(&t, record + offsetof(RecordHeader, recordType), 2);
  return t;
}

// ---- Reading, writing and the cached copies (record.cpp) ------------------------------

// Writes a record with its memory-only flags as zero, and keeps cached
// copies of it equal.
[[nodiscard]] Code RecordBytesWrite(EstFileHandle* h, int32_t offset, const void* record, size_t size, Code failure);
// Allocates the handle's 128 cached copies, all empty, for table (2,16).
[[nodiscard]] Code CacheCreate(EstFileHandle* h);
// Whether a cached copy must reach the file: dirty, not a gross view, and an
// item or an assembly row.
bool CacheNeedsWriteBack(const ItemCacheSlot& slot);
// Writes one cached copy back at its row; its dirty bit is cleared.
[[nodiscard]] Code CacheWriteBack(EstFileHandle* h, ItemCacheSlot& slot);
// Writes back every copy that needs it; the first failure is returned (a
// copy that failed stays dirty).
[[nodiscard]] Code CacheWriteBackAll(EstFileHandle* h);
// Empties every copy without writing.
void CacheEmpty(EstFileHandle* h);
// Keys the copies by file offset (on) or by row (off): writes back, empties
// and switches; a failed write-back refuses.
[[nodiscard]] Code CacheKeyByOffset(EstFileHandle* h, bool on);
// Serves a 400-byte read by offset from the offset-keyed copies (filling
// them); gives kNotFound when they are keyed by row.
[[nodiscard]] Code CacheReadAt(EstFileHandle* h, int32_t offset, void* buf, size_t size);
// The cached copy of row `row` of `table`, or null.
const uint8_t* CachePeek(const EstFileHandle* h, int16_t table, int32_t row);

// ---- Appends and insertion rules (record_append.cpp) ----------------------------------

// Inserts offsets into a table (created when missing) by its rules; see
// TableOffsetsInsert in table.h.
[[nodiscard]] Code OffsetsInsert(EstFileHandle* h, int16_t table, int16_t type, const int32_t* offsets, int32_t count,
                                 int32_t* firstIndex);
// Inserts offsets at `index` as they are; see TableOffsetsInsertAt.
[[nodiscard]] Code OffsetsInsertAt(EstFileHandle* h, int16_t table, int16_t type, int32_t index, const int32_t* offsets,
                                   int32_t count);
// Makes the free list (5,31) exist with its placeholder at index 0; *out is its slot.
[[nodiscard]] Code FreeListEnsure(EstFileHandle* h, TableSlot** out);

// The open-file handle and the helpers the store's files share. Private to
// src/store: other code sees EstFileHandle only as an opaque pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/file.h"
#include "store/est_format.h"
#include "store/table.h"

// One loaded table.
struct TableSlot {
  int16_t table;  // 0: the slot is empty
  int16_t type;
  uint16_t flags;    // table flags (written into the table's directory entries)
  int pinned;        // >0 while loading or while RecordsForEach runs its callback
  uint64_t lastUse;  // use counter of the handle at the last use
  int32_t count;
  int32_t capacity;
  int32_t* index;  // `capacity` offsets, `count` used
  // Chunks to rewrite: bit k = chunk k (66 bits). Changes only ever mark a
  // chunk and every later one, so the set is "from chunk k on".
  uint64_t dirty[2];
  // Smallest index changed since the last flush; when it is at or beyond the
  // count on disk, the flush is a pure append and may rewrite whole chunks.
  int32_t firstChanged;
  TableSort sort;
  bool sortChanged;  // the definition must reach the table info record at the next flush
};

struct ItemCacheSlot {
  int32_t key;     // row (or file offset while keyed by offset); -1 empty
  int32_t offset;  // file offset of the cached record
  uint8_t record[kItemSize];
};

struct ItemCache {
  int16_t table;  // 2 or a sort table
  bool byOffset;
  ItemCacheSlot slots[kItemCacheSlots];
};

inline constexpr int kOpenSlotsMax = kOpenSlotsBase + kOpenSlotsExtraMax;

struct EstFileHandle {
  OsFile* file;
  OsFile* backupLock;  // the held backup (file_backup.h) while the handle keeps one
  int openFlags;
  unsigned style;
  bool readOnly;
  uint16_t state;  // kEstStateOld, kEstStateChanged
  char name[256];
  char backup[260];
  FileHeader header;  // the directory in memory is always what the disk holds after the last flush
  int dirUsed;        // entries in use, ahead of the free ones
  int dirCapacity;
  int64_t fileEnd;  // where the next block goes (before alignment)
  bool unsynced;    // something was written since the last commit
  uint8_t* info;    // loaded information block, or null
  // Read-ahead: a window of the file that small reads are served from, kept
  // equal to the file by every write.
  uint8_t* window;
  int64_t windowAt;
  size_t windowLen;
  ItemCache* cache;
  int slotCount;
  TableSlot slots[kOpenSlotsMax];
  uint64_t useCounter;
  TableInfoRecord work;
  int32_t lastAppended;
  int16_t insertKey;
  int bulk;  // >0 inside a bulk copy
};

// ---- Raw access (est_file.cpp) ----------------------------------------------------

// Reads `size` bytes at `offset`; 54 when it lies beyond the file or the read fails.
Code EstReadAt(EstFileHandle* h, int64_t offset, void* buf, size_t size);
// Writes in place; `failure` is the code of a failed write (55, 53 ...).
Code EstWriteAt(EstFileHandle* h, int64_t offset, const void* buf, size_t size, Code failure);
// Appends a block at the end of the file with its alignment (from the int16
// at offset 8 of the block, or `align` when not 0); *offset receives where.
// 53 on failure or when the file would pass 2 GiB.
Code EstAppend(EstFileHandle* h, const void* buf, size_t size, int32_t align, int32_t* offset, Code failure);
// Commits; as a barrier (`barrier` set), only when something was written
// since the last commit: what a header write is about to point at (new
// blocks, chunk contents) is durable before the pointer. 56 on failure.
Code EstSync(EstFileHandle* h, bool barrier);
// Writes the whole header at offset 0 (bytes 20..23 always zero).
Code EstHeaderWrite(EstFileHandle* h, Code failure);
// The file position of directory entry `i`.
constexpr int64_t EstDirEntryOffset(int i) { return kEstDirOffset + 20 * static_cast<int64_t>(i); }

// ---- Tables (table.cpp) ---------------------------------------------------------

// The slot holding the table, or null. Does not load.
TableSlot* SlotFind(EstFileHandle* h, int16_t table, int16_t type);
// The table's slot, loaded when needed. With `create` a missing table gets
// an empty slot that its first flush writes; without, a missing table gives
// 51 and *out null.
Code SlotGet(EstFileHandle* h, int16_t table, int16_t type, bool create, TableSlot** out);
// Marks the table changed from `index` on.
void SlotMarkChanged(TableSlot* s, int32_t index);
// Flushes the slot's changes (or nothing when clean).
Code SlotFlush(EstFileHandle* h, TableSlot* s);
// Flushes unless a bulk copy runs.
Code SlotFlushUnlessBulk(EstFileHandle* h, TableSlot* s);
// Grows the index to hold `count` offsets.
Code SlotReserve(TableSlot* s, int32_t count);
// Empties a slot and frees its index.
void SlotRelease(TableSlot* s);
// Flushes every slot with changes, together: the number of commits does not
// grow with the number of tables. The first failure is returned.
Code SlotsFlushAll(EstFileHandle* h);
// The same, with `unpinnedOnly` for the slots not pinned only.
Code SlotsFlushDirty(EstFileHandle* h, bool unpinnedOnly);
// The number of records the directory lists for a table, and whether it has any entry.
int32_t DirCount(const EstFileHandle* h, int16_t table, int16_t type, bool* exists);
// Computes dirUsed (the directory ends at the first entry with table id 0 or chunk offset 0).
void DirScan(EstFileHandle* h);

// ---- Records (record.cpp) --------------------------------------------------------

// Inserts offsets into a loaded table by its rules (see TableOffsetsInsert).
Code SlotInsert(EstFileHandle* h, TableSlot* s, const int32_t* offsets, int32_t count, int32_t* firstIndex);
// The offset at `index`; 51 when beyond the count or 0 where 0 is not allowed.
Code SlotOffset(EstFileHandle* h, TableSlot* s, int32_t index, bool allowZero, int32_t* offset);
// Makes the free list (5,31) exist with its placeholder at index 0; *out is its slot.
Code FreeListEnsure(EstFileHandle* h, TableSlot** out);

// ---- Item cache (item_cache.cpp) -------------------------------------------------

Code ItemCacheCreate(EstFileHandle* h);
// Serves a 400-byte read by offset from the offset-keyed cache (filling it);
// gives kNotFound when the cache is not keyed by offset.
Code ItemCacheReadAt(EstFileHandle* h, int32_t offset, void* buf, size_t size);
// The cached row of the cache's table, or null.
const uint8_t* ItemCachePeek(const EstFileHandle* h, int16_t table, int32_t row);
// Keeps cached copies of the record at `offset` equal to what was just written there.
void ItemCacheNoteWrite(EstFileHandle* h, int32_t offset, const void* record, size_t size);

inline void ClearRecordFlags(void* record, size_t size) {
  if (size >= kRecordFlagsOffset + 2) {
    auto* b = static_cast<uint8_t*>(record);
    b[kRecordFlagsOffset] = 0;
    b[kRecordFlagsOffset + 1] = 0;
  }
}

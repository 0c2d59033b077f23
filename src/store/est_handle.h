// The open-file handle and the store's bottom floor, raw access to the file
// (est_io.cpp). Private to src/store: other code sees EstFileHandle only as
// an opaque pointer. The floors above: slots, chunks and flushing
// (table_slot.h); records and their cached copies (record_internal.h); the
// item cache (item_cache.h); the public table calls (table.h); files
// (est_file.h).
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
  int64_t fileEnd;    // where the next block goes (before alignment)
  bool unsynced;      // something was written (or a write failed) since the last commit
  bool headerOnDisk;  // the file's header holds `header` (the last header write succeeded)
  uint8_t* info;      // loaded information block, or null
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

// ---- Raw access (est_io.cpp) ------------------------------------------------------

// Reads `size` bytes at `offset`; 54 when it lies beyond the file or the read fails.
[[nodiscard]] Code EstReadAt(EstFileHandle* h, int64_t offset, void* buf, size_t size);
// Writes in place; `failure` is the code of a failed write (55, 53 ...).
[[nodiscard]] Code EstWriteAt(EstFileHandle* h, int64_t offset, const void* buf, size_t size, Code failure);
// Appends a block at the end of the file with its alignment (from the int16
// at offset 8 of the block, or `align` when not 0); *offset receives where.
// 53 on failure or when the file would pass 2 GiB.
[[nodiscard]] Code EstAppend(EstFileHandle* h, const void* buf, size_t size, int32_t align, int32_t* offset,
                             Code failure);
// Commits; as a barrier (`barrier` set), only when something was written
// since the last commit: what a header write is about to point at (new
// blocks, chunk contents) is durable before the pointer. 56 on failure.
[[nodiscard]] Code EstSync(EstFileHandle* h, bool barrier);
// Writes the whole header at offset 0 (bytes 20..23 always zero).
[[nodiscard]] Code EstHeaderWrite(EstFileHandle* h, Code failure);
// The file position of directory entry `i`.
constexpr int64_t EstDirEntryOffset(int i) { return kEstDirOffset + 20 * static_cast<int64_t>(i); }

inline void ClearRecordFlags(void* record, size_t size) {
  if (size >= kRecordFlagsOffset + 2) {
    auto* b = static_cast<uint8_t*>(record);
    b[kRecordFlagsOffset] = 0;
    b[kRecordFlagsOffset + 1] = 0;
  }
}

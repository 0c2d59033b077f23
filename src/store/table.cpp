#include "store/table.h"

#include <algorithm>
#include <cstring>

#include "platform/os/mem.h"
#include "platform/os/text.h"
#include "store/est_handle.h"
#include "store/item_cache.h"
#include "store/record.h"

// Crash safety of a flush. A SIGKILL leaves any prefix of the writes on disk,
// and each prefix must open, check clean and list every record that was
// listed before. So:
//  - what a header write makes count (new blocks, chunk contents) is durable
//    before it (the EstSync barrier), so a disk that reorders writes between
//    commits cannot put the header first;
//  - the directory entry count is the count that counts: offsets beyond it
//    are ignored, so a chunk may run ahead of its entry; beyond the chunk's
//    own count every slot is zero;
//  - a growing table first writes what lies beyond its old count (tails of
//    chunks, whole new chunks), then the header with the new counts, then
//    rewrites its shifted offsets from the last chunk down;
//  - a shrinking table first rewrites its shifted offsets from the first
//    changed chunk up (the old tail stays listed), then the header, then
//    clears the chunks' tails and frees surplus chunks.
// In between, a record may be listed twice, but none goes missing. Every
// header write is one write of the first 4088 bytes.
// Several changed tables flush together (a commit, the end of a bulk copy):
// every table's first step, one commit, one header write with all the new
// counts, every table's last step, one commit. Tables share no chunk, and
// entries freed by a shrinking table are reused only by a later flush, so
// each prefix leaves every table in a state its own flush could leave.

namespace {

bool DirtyAny(const TableSlot* s) { return s->dirty[0] || s->dirty[1]; }
bool DirtyChunk(const TableSlot* s, int k) { return (s->dirty[k / 64] >> (k % 64)) & 1; }
void DirtyFrom(TableSlot* s, int k) {
  for (int i = k; i < kTableMaxChunks; ++i) s->dirty[i / 64] |= uint64_t{1} << (i % 64);
}
void DirtyClear(TableSlot* s) {
  s->dirty[0] = s->dirty[1] = 0;
  s->firstChanged = INT32_MAX;
}

int32_t UsedInChunk(int32_t count, int k) {
  int32_t n = count - kChunkSlots * k;
  return n < 0 ? 0 : n > kChunkSlots ? kChunkSlots : n;
}

bool Matches(const DirEntry& e, int16_t table, int16_t type) { return e.tableId == table && e.recordType == type; }

// Directory positions of the table's chunks in order. Returns how many (at
// most kTableMaxChunks + 1, so a corrupt directory shows as too many).
int DirPositions(const FileHeader& hd, int dirUsed, int16_t table, int16_t type, int* pos) {
  int m = 0;
  for (int i = 0; i < dirUsed && m <= kTableMaxChunks; ++i)
    if (Matches(hd.dir[i], table, type)) pos[m++] = i;
  return m;
}

// Used entries forward in their order, free ones behind them with their chunks.
void DirCompact(FileHeader* hd, int capacity) {
  std::stable_partition(hd->dir, hd->dir + capacity, [](const DirEntry& e) { return e.tableId != 0; });
}

void ChunkHeaderFill(ChunkHeader* ch, int16_t table, int16_t type, uint16_t flags, int32_t used, int32_t first) {
  std::memset(ch, 0, sizeof *ch);
  ch->size = kChunkSize;
  ch->tableId = table;
  ch->used = used;
  ch->firstIndex = first;
  ch->recordType = type;
  ch->flags = flags;
}

// A free entry's chunk may be reused only when it is a sound chunk position
// that no used entry names.
bool ChunkReusable(const EstFileHandle* h, const FileHeader& hd, int32_t off) {
  if (off < kEstHeaderSize || off % kAlignLarge != 0 || off > h->fileEnd - kChunkSize) return false;
  for (int i = 0; i < h->dirCapacity; ++i)
    if (hd.dir[i].tableId != 0 && hd.dir[i].chunkOffset == off) return false;
  return true;
}

Code WriteChunkWhole(EstFileHandle* h, int32_t at, const TableSlot* s, uint16_t flags, int k, Code failure) {
  alignas(4) uint8_t chunk[kChunkSize] = {};
  int32_t used = UsedInChunk(s->count, k);
  ChunkHeader ch;
  ChunkHeaderFill(&ch, s->table, s->type, flags, used, kChunkSlots * k);
  std::memcpy(chunk, &ch, sizeof ch);
  if (used) std::memcpy(chunk + kChunkHeaderSize, s->index + kChunkSlots * k, 4 * static_cast<size_t>(used));
  return EstWriteAt(h, at, chunk, sizeof chunk, failure);
}

// The chunk header (count `used`) and, with `withOffsets`, offsets
// [0, used) of chunk k, in one write.
Code WriteChunkHead(EstFileHandle* h, int32_t at, const TableSlot* s, uint16_t flags, int k, int32_t used,
                    bool withOffsets = true) {
  alignas(4) uint8_t chunk[kChunkSize] = {};
  ChunkHeader ch;
  ChunkHeaderFill(&ch, s->table, s->type, flags, used, kChunkSlots * k);
  std::memcpy(chunk, &ch, sizeof ch);
  size_t n = withOffsets ? kChunkHeaderSize : kChunkWrittenHeader;
  if (used && withOffsets) {
    std::memcpy(chunk + kChunkHeaderSize, s->index + kChunkSlots * k, 4 * static_cast<size_t>(used));
    n += 4 * static_cast<size_t>(used);
  }
  return EstWriteAt(h, at, chunk, n, kEstWriteFailed);
}

// Offsets [from, to) of chunk k, nothing else.
Code WriteChunkOffsets(EstFileHandle* h, int32_t at, const TableSlot* s, int k, int32_t from, int32_t to) {
  if (to <= from) return kDone;
  return EstWriteAt(h, at + kChunkHeaderSize + 4 * static_cast<int64_t>(from), s->index + kChunkSlots * k + from,
                    4 * static_cast<size_t>(to - from), kEstWriteFailed);
}

// Inside a bulk copy a table about to leave its slot takes every other
// changed table with it in one flush, so that the flushes of a copy do not
// come one table at a time.
Code SlotFlushForEviction(EstFileHandle* h, TableSlot* victim) {
  if (h->bulk > 0 && DirtyAny(victim)) {
    if (Code c = SlotsFlushDirty(h, true); c != kDone) return c;
  }
  return SlotFlush(h, victim);
}

Code SlotChoose(EstFileHandle* h, const TableSlot* except, TableSlot** out) {
  *out = nullptr;
  TableSlot* victim = nullptr;
  for (int i = 0; i < h->slotCount; ++i) {
    TableSlot* s = &h->slots[i];
    if (s->table == 0) {
      *out = s;
      return kDone;
    }
    if (s != except && s->pinned == 0 && (!victim || s->lastUse < victim->lastUse)) victim = s;
  }
  if (!victim) return kOutOfMemory;  // every slot pinned: callbacks nested too deep
  if (Code c = SlotFlushForEviction(h, victim); c != kDone) return c;
  SlotRelease(victim);
  *out = victim;
  return kDone;
}

// Evicts the least recently used unpinned slot other than `keep`, to free memory.
bool SlotEvictOne(EstFileHandle* h, const TableSlot* keep) {
  TableSlot* victim = nullptr;
  for (int i = 0; i < h->slotCount; ++i) {
    TableSlot* s = &h->slots[i];
    if (s != keep && s->table != 0 && s->pinned == 0 && (!victim || s->lastUse < victim->lastUse)) victim = s;
  }
  if (!victim || SlotFlushForEviction(h, victim) != kDone) return false;
  SlotRelease(victim);
  return true;
}

// Allocation that evicts other tables when memory runs out.
int32_t* IndexAlloc(EstFileHandle* h, const TableSlot* keep, int32_t capacity) {
  for (int attempt = 0; attempt <= h->slotCount; ++attempt) {
    auto* p = static_cast<int32_t*>(MemAllocZero(4 * static_cast<size_t>(capacity)));
    if (p) return p;
    if (!SlotEvictOne(h, keep)) break;
  }
  return nullptr;
}

Code InfoRecordRead(EstFileHandle* h, int n, TableInfoRecord* rec);
Code InfoRecordWrite(EstFileHandle* h, int n, const TableInfoRecord* rec);

Code SlotLoad(EstFileHandle* h, TableSlot* s) {
  int pos[kTableMaxChunks + 1];
  int m = DirPositions(h->header, h->dirUsed, s->table, s->type, pos);
  if (m > kTableMaxChunks) return kEstCorrupt;
  // Counts and chunk positions are bounded by the format and the file before
  // anything is allocated.
  int32_t count = 0;
  for (int k = 0; k < m; ++k) {
    const DirEntry& e = h->header.dir[pos[k]];
    if (e.used < 0 || e.used > kChunkSlots) return kEstCorrupt;
    if (e.chunkOffset < kEstHeaderSize || e.chunkOffset % kAlignLarge != 0 || e.chunkOffset > h->fileEnd - kChunkSize)
      return kEstCorrupt;
    count += e.used;
  }
  int32_t capacity = count + 20;
  s->index = IndexAlloc(h, s, capacity);
  if (!s->index) return kOutOfMemory;
  s->capacity = capacity;
  s->count = count;
  s->flags = static_cast<uint16_t>(s->flags | (h->header.dir[pos[0]].flags & 0xFF0F));
  if (EstIsSortTable(s->table)) {
    TableInfoRecord rec;
    if (Code c = InfoRecordRead(h, s->table, &rec); c != kDone) return c;
    s->sort.options = rec.sortOptions;
    s->sort.keyCount = std::clamp<int16_t>(rec.keyCount, 0, 4);
    std::memcpy(s->sort.keys, rec.keys, sizeof rec.keys);
  }
  alignas(4) uint8_t chunk[kChunkSize];
  bool previousShort = false;
  for (int k = 0; k < m; ++k) {
    const DirEntry& e = h->header.dir[pos[k]];
    int32_t used = e.used;
    if (Code c = EstReadAt(h, e.chunkOffset, chunk, sizeof chunk); c != kDone) return c;
    ChunkHeader ch;
    std::memcpy(&ch, chunk, sizeof ch);
    if (ch.firstIndex < 0 || ch.firstIndex > capacity - used) return kEstCorrupt;
    std::memcpy(s->index + ch.firstIndex, chunk + kChunkHeaderSize, 4 * static_cast<size_t>(used));
    s->count = std::max(s->count, ch.firstIndex + used);
    // A table left unpacked is rewritten packed by its next flush, from the
    // short chunk on (its count changes too).
    if (previousShort && !h->readOnly) SlotMarkChanged(s, kChunkSlots * (k - 1));
    previousShort = used < kChunkSlots;
  }
  return kDone;
}

Code SortStore(EstFileHandle* h, TableSlot* s) {
  TableInfoRecord rec;
  if (Code c = InfoRecordRead(h, s->table, &rec); c != kDone) return c;
  rec.lastUse = 0;
  rec.sortOptions = s->sort.options;
  rec.keyCount = s->sort.keyCount;
  std::memcpy(rec.keys, s->sort.keys, sizeof rec.keys);
  if (Code c = InfoRecordWrite(h, s->table, &rec); c != kDone) return c;
  s->sortChanged = false;
  return kDone;
}

void InfoRecordEmpty(TableInfoRecord* rec) {
  std::memset(rec, 0, sizeof *rec);
  rec->header.size = kTableInfoSize;
  rec->header.recordType = kTypeTableInfo;
  rec->header.recordClass = kClassTableInfo;
}

Code InfoRecordRead(EstFileHandle* h, int n, TableInfoRecord* rec) {
  InfoRecordEmpty(rec);
  if (n < 0 || n >= kTableInfoSlots) return kEstNotFound;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, kTableInfo, kTypeTableInfo, false, &s); c != kDone) return c == kEstNotFound ? kDone : c;
  if (n >= s->count || s->index[n] == 0) return kDone;
  if (Code c = RecordReadAt(h, s->index[n], rec, sizeof *rec); c != kDone) return c;
  return kDone;
}

Code InfoRecordWrite(EstFileHandle* h, int n, const TableInfoRecord* rec) {
  if (n < 0 || n >= kTableInfoSlots) return kEstNotFound;
  if (Code c = TableEnsure(h, kTableInfo, kTypeTableInfo); c != kDone) return c;
  TableInfoRecord copy = *rec;
  copy.header.size = kTableInfoSize;
  copy.header.recordType = kTypeTableInfo;
  copy.header.recordClass = kClassTableInfo;
  return RecordPut(h, kTableInfo, kTypeTableInfo, n, &copy, sizeof copy);
}

// Writes the directory in `next` as the new header; on success it becomes the handle's.
Code DirCommit(EstFileHandle* h, const FileHeader& next, Code failure) {
  if (std::memcmp(&next, &h->header, sizeof next) == 0) return kDone;
  FileHeader old = h->header;
  h->header = next;
  if (Code c = EstHeaderWrite(h, failure); c != kDone) {
    h->header = old;
    return c;
  }
  DirScan(h);
  return kDone;
}

// Frees every directory entry of a table: one header write, then the freed
// chunks' headers are cleared (nothing names them any more).
Code DirFreeTable(EstFileHandle* h, int16_t table, int16_t type) {
  FileHeader next = h->header;
  int32_t freed[kEstDirCapacity];
  int n = 0;
  for (int i = 0; i < h->dirUsed; ++i) {
    DirEntry& e = next.dir[i];
    if (!Matches(e, table, type)) continue;
    freed[n++] = e.chunkOffset;
    e.used = 0;
    e.flags = 0;
    e.recordType = 0;
    e.tableId = 0;
  }
  if (n == 0) return kDone;
  DirCompact(&next, h->dirCapacity);
  if (Code c = DirCommit(h, next, kEstWriteFailed); c != kDone) return c;
  ChunkHeader ch;
  ChunkHeaderFill(&ch, 0, 0, 0, 0, 0);
  for (int i = 0; i < n; ++i) {
    if (freed[i] < kEstHeaderSize || freed[i] > h->fileEnd - kChunkSize) continue;
    if (Code c = EstWriteAt(h, freed[i], &ch, kChunkWrittenHeader, kEstWriteFailed); c != kDone) return c;
  }
  return kDone;
}

}  // namespace

// ---- Slots --------------------------------------------------------------------------

void DirScan(EstFileHandle* h) {
  int used = 0;
  while (used < h->dirCapacity && h->header.dir[used].tableId != 0 && h->header.dir[used].chunkOffset != 0) ++used;
  h->dirUsed = used;
  // Behind the end every entry is free, whatever it says.
  for (int i = used; i < h->dirCapacity; ++i) {
    DirEntry& e = h->header.dir[i];
    e.tableId = 0;
    e.recordType = 0;
    e.used = 0;
    e.flags = 0;
  }
}

int32_t DirCount(const EstFileHandle* h, int16_t table, int16_t type, bool* exists) {
  int32_t count = 0;
  bool any = false;
  for (int i = 0; i < h->dirUsed; ++i) {
    if (!Matches(h->header.dir[i], table, type)) continue;
    any = true;
    int32_t used = h->header.dir[i].used;
    if (used > 0 && used <= kChunkSlots) count += used;
  }
  if (exists) *exists = any;
  return count;
}

TableSlot* SlotFind(EstFileHandle* h, int16_t table, int16_t type) {
  for (int i = 0; i < h->slotCount; ++i)
    if (h->slots[i].table == table && h->slots[i].type == type && table != 0) return &h->slots[i];
  return nullptr;
}

void SlotRelease(TableSlot* s) {
  MemFree(s->index);
  std::memset(s, 0, sizeof *s);
  s->firstChanged = INT32_MAX;
}

void SlotMarkChanged(TableSlot* s, int32_t index) {
  if (index < 0) index = 0;
  int k = index / kChunkSlots;
  if (k >= kTableMaxChunks) k = kTableMaxChunks - 1;
  DirtyFrom(s, k);
  s->firstChanged = std::min(s->firstChanged, index);
}

Code SlotReserve(TableSlot* s, int32_t count) {
  if (count <= s->capacity) return kDone;
  int32_t capacity = count + 20;
  auto* p = static_cast<int32_t*>(MemRealloc(s->index, 4 * static_cast<size_t>(capacity)));
  if (!p) return kOutOfMemory;
  std::memset(p + s->capacity, 0, 4 * static_cast<size_t>(capacity - s->capacity));
  s->index = p;
  s->capacity = capacity;
  return kDone;
}

Code SlotGet(EstFileHandle* h, int16_t table, int16_t type, bool create, TableSlot** out) {
  *out = nullptr;
  if (table == 0) return kEstNotFound;
  if (TableSlot* s = SlotFind(h, table, type)) {
    s->lastUse = ++h->useCounter;
    *out = s;
    return kDone;
  }
  bool exists = false;
  DirCount(h, table, type, &exists);
  if (!exists && !create) return kEstNotFound;
  TableSlot* s = nullptr;
  if (Code c = SlotChoose(h, nullptr, &s); c != kDone) return c;
  SlotRelease(s);
  s->table = table;
  s->type = type;
  s->lastUse = ++h->useCounter;
  s->pinned = 1;
  Code c = kDone;
  if (exists) {
    c = SlotLoad(h, s);
  } else {
    // A new table: its first flush allocates its directory entry.
    int32_t count = table == kTableInfo ? kTableInfoSlots : 0;
    s->index = IndexAlloc(h, s, count + 20);
    if (!s->index) {
      c = kOutOfMemory;
    } else {
      s->capacity = count + 20;
      s->count = count;
      if (table == kTableInfo) s->flags = kTableFlagInfo | kTableFlagZeroEntries;
      if (EstIsSortTable(table)) {
        // Every sort table has its info record, with or without a definition.
        s->flags = kTableFlagSort;
        s->sortChanged = true;
      }
      if (table == kTableFree) s->flags = kTableFlagsFreeList;
      SlotMarkChanged(s, 0);
    }
  }
  s->pinned = 0;
  if (c != kDone) {
    SlotRelease(s);
    return c;
  }
  *out = s;
  return kDone;
}

Code SlotFlushUnlessBulk(EstFileHandle* h, TableSlot* s) { return h->bulk > 0 ? kDone : SlotFlush(h, s); }

namespace {

// One table of a flush: where its chunks are and what changes.
struct FlushPlan {
  TableSlot* s;
  int pos[kTableMaxChunks + 1];
  int m;       // chunks listed before the flush
  int need;    // chunks listed after it
  int usable;  // chunks that get listed (less than `need` when the directory is full)
  bool grow;
  bool pureAppend;
  bool guard;  // a sort table carrying the out-of-date flag while its offsets move
  int32_t freed[kTableMaxChunks];
  int nFreed;
};

Code PlanMake(const EstFileHandle* h, TableSlot* s, FlushPlan* p) {
  p->s = s;
  p->m = DirPositions(h->header, h->dirUsed, s->table, s->type, p->pos);
  if (p->m > kTableMaxChunks) return kEstCorrupt;
  p->need = s->count == 0 ? 1 : (s->count + kChunkSlots - 1) / kChunkSlots;
  if (p->need > kTableMaxChunks) return kOutOfMemory;
  int32_t oldTotal = 0;
  for (int k = 0; k < p->m; ++k) oldTotal += h->header.dir[p->pos[k]].used;
  p->grow = s->count >= oldTotal;
  p->pureAppend = s->firstChanged >= oldTotal;
  p->usable = p->need;
  p->guard = false;
  p->nFreed = 0;
  return kDone;
}

// Step 1 of a growing table: what lies beyond its old count (chunk tails,
// then new chunks, whose entries go into `next` from *dirUsed on).
Code PlanWriteAhead(EstFileHandle* h, FlushPlan* p, FileHeader* next, int* dirUsed, Code* result) {
  TableSlot* s = p->s;
  for (int k = 0; k < std::min(p->m, p->need); ++k) {
    if (!DirtyChunk(s, k)) continue;
    const DirEntry& e = h->header.dir[p->pos[k]];
    int32_t nu = UsedInChunk(s->count, k);
    uint16_t flags = static_cast<uint16_t>(e.flags | s->flags);
    if (p->pureAppend) {
      // Nothing below the old count changes, and the zeros after the new
      // count clear what an interrupted flush may have left there.
      if (Code c = WriteChunkWhole(h, e.chunkOffset, s, flags, k, kEstWriteFailed); c != kDone) return c;
    } else if (nu > e.used) {
      // The chunk's own count first: offsets beyond it must be zero.
      if (Code c = WriteChunkHead(h, e.chunkOffset, s, flags, k, nu, false); c != kDone) return c;
      if (Code c = WriteChunkOffsets(h, e.chunkOffset, s, k, e.used, nu); c != kDone) return c;
    }
  }
  for (int k = p->m; k < p->need; ++k) {
    if (*dirUsed >= h->dirCapacity) {
      // Directory full: what fits is listed, the rest waits unlisted.
      p->usable = k;
      *result = kOutOfMemory;
      break;
    }
    DirEntry& e = next->dir[*dirUsed];
    int32_t at = e.chunkOffset;
    Code c;
    if (ChunkReusable(h, *next, at)) {
      c = WriteChunkWhole(h, at, s, s->flags, k, kEstAppendFailed);
    } else {
      alignas(4) uint8_t chunk[kChunkSize] = {};
      ChunkHeader ch;
      int32_t used = UsedInChunk(s->count, k);
      ChunkHeaderFill(&ch, s->table, s->type, s->flags, used, kChunkSlots * k);
      std::memcpy(chunk, &ch, sizeof ch);
      std::memcpy(chunk + kChunkHeaderSize, s->index + kChunkSlots * k, 4 * static_cast<size_t>(used));
      c = EstAppend(h, chunk, sizeof chunk, kAlignLarge, &at, kEstAppendFailed);
    }
    if (c != kDone) return c;
    e.used = UsedInChunk(s->count, k);
    e.flags = s->flags;
    e.recordType = s->type;
    e.tableId = s->table;
    e.zero = 0;
    e.chunkOffset = at;
    e.chunkSize = kChunkSize;
    p->pos[k] = (*dirUsed)++;
  }
  return kDone;
}

// Step 1 of a shrinking table: shifted offsets, first changed chunk up; the
// old tail stays listed.
Code PlanWriteShifted(EstFileHandle* h, const FlushPlan* p) {
  TableSlot* s = p->s;
  for (int k = 0; k < std::min(p->m, p->need); ++k) {
    if (!DirtyChunk(s, k)) continue;
    const DirEntry& e = h->header.dir[p->pos[k]];
    int32_t nu = UsedInChunk(s->count, k);
    if (Code c = WriteChunkOffsets(h, e.chunkOffset, s, k, 0, std::min(nu, e.used)); c != kDone) return c;
  }
  return kDone;
}

// Step 2: the table's new counts in `next` (positions as before compaction).
void PlanCounts(const EstFileHandle* h, FlushPlan* p, FileHeader* next) {
  TableSlot* s = p->s;
  if (p->grow) {
    // A sort table whose offsets move lists them out of order until step 3
    // is done: it carries the out-of-date flag meanwhile, so that a crash
    // in between has it rebuilt.
    p->guard = !p->pureAppend && EstIsSortTable(s->table) && !(s->flags & kTableFlagOutOfDate);
    for (int k = 0; k < p->m && p->guard; ++k)
      if (h->header.dir[p->pos[k]].flags & kTableFlagOutOfDate) p->guard = false;
    for (int k = 0; k < std::min(p->m, p->usable); ++k) {
      DirEntry& e = next->dir[p->pos[k]];
      e.used = UsedInChunk(s->count, k);
      e.flags = static_cast<uint16_t>(e.flags | s->flags | (p->guard ? kTableFlagOutOfDate : 0));
    }
    for (int k = p->m; k < p->usable && p->guard; ++k) next->dir[p->pos[k]].flags |= kTableFlagOutOfDate;
    return;
  }
  for (int k = 0; k < p->m; ++k) {
    DirEntry& e = next->dir[p->pos[k]];
    if (k < p->need) {
      e.used = UsedInChunk(s->count, k);
      e.flags = static_cast<uint16_t>(e.flags | s->flags);
    } else {
      p->freed[p->nFreed++] = e.chunkOffset;
      e.used = 0;
      e.flags = 0;
      e.recordType = 0;
      e.tableId = 0;
    }
  }
}

// Step 3, after the header: chunks in their final form. A growing table
// rewrites its shifted offsets last chunk first; a shrinking one its changed
// chunks, then marks its freed chunks free.
Code PlanWriteFinal(EstFileHandle* h, FlushPlan* p) {
  TableSlot* s = p->s;
  int oldM = p->m;
  int m = DirPositions(h->header, h->dirUsed, s->table, s->type, p->pos);
  if (p->grow) {
    if (p->pureAppend) return kDone;
    for (int k = std::min({oldM, p->usable, m}) - 1; k >= 0; --k) {
      if (!DirtyChunk(s, k)) continue;
      const DirEntry& e = h->header.dir[p->pos[k]];
      uint16_t flags = static_cast<uint16_t>(p->guard ? e.flags & ~kTableFlagOutOfDate : e.flags);
      if (Code c = WriteChunkWhole(h, e.chunkOffset, s, flags, k, kEstWriteFailed); c != kDone) return c;
    }
    return kDone;
  }
  for (int k = 0; k < std::min(m, p->need); ++k) {
    if (!DirtyChunk(s, k)) continue;
    const DirEntry& e = h->header.dir[p->pos[k]];
    if (Code c = WriteChunkWhole(h, e.chunkOffset, s, e.flags, k, kEstWriteFailed); c != kDone) return c;
  }
  ChunkHeader ch;
  ChunkHeaderFill(&ch, 0, 0, 0, 0, 0);
  for (int i = 0; i < p->nFreed; ++i) {
    if (p->freed[i] < kEstHeaderSize || p->freed[i] > h->fileEnd - kChunkSize) continue;
    if (Code c = EstWriteAt(h, p->freed[i], &ch, kChunkWrittenHeader, kEstWriteFailed); c != kDone) return c;
  }
  return kDone;
}

// Flushes the index changes of `n` tables together: every table's step 1,
// one commit, one header write with all the new counts, every table's step 3,
// one commit (and, when a sort table was guarded, one more commit and header
// write to clear its flag). The number of commits does not grow with the
// number of tables. Each table's writes are those it would make alone, in
// the same order relative to the barriers, and tables share no chunk: any
// prefix leaves every table in a state its own flush could leave.
Code PlansFlush(EstFileHandle* h, FlushPlan* plans, int n) {
  FileHeader next = h->header;
  int dirUsed = h->dirUsed;
  Code result = kDone;
  bool appended = false;
  for (int i = 0; i < n; ++i) {
    FlushPlan* p = &plans[i];
    Code c = p->grow ? PlanWriteAhead(h, p, &next, &dirUsed, &result) : PlanWriteShifted(h, p);
    if (c != kDone) return c;
    if (p->grow && p->usable > p->m) appended = true;
  }
  // 2. Blocks, tails and shifted offsets durable, then the header. Entries
  // freed here are compacted only now: no chunk still listed on disk is
  // reused by this flush.
  if (Code c = EstSync(h, true); c != kDone) return c;
  bool freed = false;
  bool guarded = false;
  for (int i = 0; i < n; ++i) {
    PlanCounts(h, &plans[i], &next);
    freed = freed || plans[i].nFreed > 0;
    guarded = guarded || plans[i].guard;
  }
  if (freed) DirCompact(&next, h->dirCapacity);
  if (Code c = DirCommit(h, next, appended ? kEstAppendFailed : kEstWriteFailed); c != kDone) return c;
  // 3. Chunks in their final form.
  for (int i = 0; i < n; ++i)
    if (Code c = PlanWriteFinal(h, &plans[i]); c != kDone) return c;
  if (guarded) {
    if (Code c = EstSync(h, true); c != kDone) return c;
    FileHeader clear = h->header;
    for (int i = 0; i < n; ++i) {
      const FlushPlan& p = plans[i];
      if (!p.guard) continue;
      int pos[kTableMaxChunks + 1];
      int m = DirPositions(clear, h->dirUsed, p.s->table, p.s->type, pos);
      for (int k = 0; k < std::min(m, p.usable); ++k)
        clear.dir[pos[k]].flags &= static_cast<uint16_t>(~kTableFlagOutOfDate);
    }
    if (Code c = DirCommit(h, clear, kEstWriteFailed); c != kDone) return c;
  }
  if (Code c = EstSync(h, false); c != kDone) return c;
  for (int i = 0; i < n; ++i) {
    FlushPlan& p = plans[i];
    if (p.usable == p.need) {
      DirtyClear(p.s);
    } else {
      p.s->dirty[0] = p.s->dirty[1] = 0;
      DirtyFrom(p.s, p.usable);
    }
  }
  return result;
}

// Stores the sort definitions that changed. Inside a bulk copy so that new
// table info records are listed by one flush of the info table at the end.
Code SortsStore(EstFileHandle* h, TableSlot** slots, int n) {
  Code first = kDone;
  for (int i = 0; i < n; ++i) ++slots[i]->pinned;
  ++h->bulk;
  for (int i = 0; i < n; ++i) {
    TableSlot* s = slots[i];
    if (!s->sortChanged || !EstIsSortTable(s->table) || DirtyAny(s)) continue;  // not flushed: stored later
    Code c = SortStore(h, s);
    if (first == kDone) first = c;
  }
  --h->bulk;
  for (int i = 0; i < n; ++i) --slots[i]->pinned;
  if (TableSlot* info = SlotFind(h, kTableInfo, kTypeTableInfo); info && h->bulk == 0) {
    Code c = SlotFlush(h, info);
    if (first == kDone) first = c;
  }
  return first;
}

// Flushes the given slots as one group; the first failure is returned.
Code SlotsFlushGroup(EstFileHandle* h, TableSlot** slots, int n) {
  if (h->readOnly) {
    for (int i = 0; i < n; ++i) DirtyClear(slots[i]);
    return kDone;
  }
  FlushPlan plans[kOpenSlotsMax];
  n = std::min(n, kOpenSlotsMax);
  Code first = kDone;
  int planned = 0;
  int newChunks = 0;
  for (int i = 0; i < n; ++i) {
    if (!DirtyAny(slots[i])) continue;
    FlushPlan* p = &plans[planned];
    if (Code c = PlanMake(h, slots[i], p); c != kDone) {
      if (first == kDone) first = c;
      continue;
    }
    if (p->grow) newChunks += std::max(0, p->need - p->m);
    ++planned;
  }
  Code c = kDone;
  if (planned > 1 && newChunks > h->dirCapacity - h->dirUsed) {
    // Not every table fits: each lists what it can on its own, planned afresh
    // after the header write before it.
    for (int i = 0; i < planned; ++i) {
      Code one = PlanMake(h, plans[i].s, &plans[i]);
      if (one == kDone) one = PlansFlush(h, &plans[i], 1);
      if (c == kDone) c = one;
    }
  } else if (planned > 0) {
    c = PlansFlush(h, plans, planned);
  }
  if (first == kDone) first = c;
  if (c != kDone) return first;
  bool sorts = false;
  for (int i = 0; i < n; ++i) sorts = sorts || slots[i]->sortChanged;
  if (sorts) {
    Code s = SortsStore(h, slots, n);
    if (first == kDone) first = s;
  }
  return first;
}

}  // namespace

Code SlotFlush(EstFileHandle* h, TableSlot* s) { return SlotsFlushGroup(h, &s, 1); }

Code SlotsFlushAll(EstFileHandle* h) { return SlotsFlushDirty(h, false); }

Code SlotsFlushDirty(EstFileHandle* h, bool unpinnedOnly) {
  TableSlot* dirty[kOpenSlotsMax];
  int n = 0;
  for (int i = 0; i < h->slotCount; ++i) {
    TableSlot* s = &h->slots[i];
    if (s->table == 0 || (unpinnedOnly && s->pinned != 0)) continue;
    if (DirtyAny(s) || s->sortChanged) dirty[n++] = s;
  }
  return n ? SlotsFlushGroup(h, dirty, n) : kDone;
}

// ---- Table operations ------------------------------------------------------------------

bool TableExists(EstFileHandle* h, int16_t table, int16_t type) {
  if (SlotFind(h, table, type)) return true;
  bool exists = false;
  DirCount(h, table, type, &exists);
  return exists;
}

int32_t TableCount(EstFileHandle* h, int16_t table, int16_t type) {
  if (TableSlot* s = SlotFind(h, table, type)) {
    s->lastUse = ++h->useCounter;
    return s->count;
  }
  return DirCount(h, table, type, nullptr);
}

Code TableEnsure(EstFileHandle* h, int16_t table, int16_t type) {
  if (table == 0) return kEstNotFound;
  bool existed = TableExists(h, table, type);
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, true, &s); c != kDone) return c;
  if (existed) return kDone;
  h->state |= kEstStateChanged;
  return SlotFlushUnlessBulk(h, s);
}

Code TableDrop(EstFileHandle* h, int16_t table, int16_t type) {
  if (!TableExists(h, table, type)) return kDone;
  h->state |= kEstStateChanged;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  if (EstIsSortTable(table) && ItemCacheTable(h) == table && type == kTypeItem) {
    if (Code c = ItemCacheTableSet(h, kTableLists); c != kDone) return c;
  }
  // Scratch rows of a table with headings or totals go back to the free list,
  // once the table no longer lists them: a crash in between only leaks them.
  int32_t* scratch = nullptr;
  int32_t nScratch = 0;
  if (EstIsSortTable(table) && (s->sort.options & (kSortOptionHeadings | kSortOptionTotals)) && s->count > 0) {
    scratch = static_cast<int32_t*>(MemAlloc(4 * static_cast<size_t>(s->count)));
    if (!scratch) return kOutOfMemory;
    for (int32_t i = 0; i < s->count; ++i) {
      RecordHeader rh;
      if (s->index[i] == 0 || EstReadAt(h, s->index[i], &rh, sizeof rh) != kDone) continue;
      if (rh.recordType >= kTypeScratch32 && rh.recordType <= kTypeScratch34) scratch[nScratch++] = s->index[i];
    }
  }
  Code c = DirFreeTable(h, table, type);
  if (c == kDone) {
    SlotRelease(s);
    c = EstSync(h, false);
  }
  if (c == kDone && nScratch > 0) {
    // Each block once (a crash may have left one listed twice), and no more
    // than the list holds: the rest is only space not reused.
    std::sort(scratch, scratch + nScratch);
    nScratch = static_cast<int32_t>(std::unique(scratch, scratch + nScratch) - scratch);
    TableSlot* fl = nullptr;
    c = FreeListEnsure(h, &fl);
    int32_t room = c == kDone ? kTableMaxRecords - fl->count : 0;
    if (c == kDone && room > 0)
      c = TableOffsetsInsertAt(h, kTableFree, kTypeFreePlaceholder, fl->count, scratch, std::min(nScratch, room));
  }
  MemFree(scratch);
  return c;
}

Code TableFlush(EstFileHandle* h, int16_t table, int16_t type) {
  TableSlot* s = SlotFind(h, table, type);
  return s ? SlotFlush(h, s) : kDone;
}

Code TableInfoRead(EstFileHandle* h, int infoNumber) { return InfoRecordRead(h, infoNumber, &h->work); }

Code TableInfoWrite(EstFileHandle* h, int infoNumber) { return InfoRecordWrite(h, infoNumber, &h->work); }

TableInfoRecord* TableInfoWork(EstFileHandle* h) { return &h->work; }

Code TableNameGet(EstFileHandle* h, int infoNumber, char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  TableInfoRecord rec;
  if (Code c = InfoRecordRead(h, infoNumber, &rec); c != kDone) return c;
  TextCopyN(buffer, size, rec.name, sizeof rec.name - 1);
  return kDone;
}

Code TableNameSet(EstFileHandle* h, int infoNumber, const char* name) {
  TableInfoRecord rec;
  if (Code c = InfoRecordRead(h, infoNumber, &rec); c != kDone) return c;
  std::memset(rec.name, 0, sizeof rec.name);
  TextCopy(rec.name, sizeof rec.name, name ? name : "");
  return InfoRecordWrite(h, infoNumber, &rec);
}

Code TableFlagsGet(EstFileHandle* h, int16_t table, int16_t type, uint16_t* flags) {
  *flags = 0;
  if (TableSlot* s = SlotFind(h, table, type)) {
    *flags = s->flags;
    for (int i = 0; i < h->dirUsed; ++i)
      if (Matches(h->header.dir[i], table, type)) *flags = static_cast<uint16_t>(*flags | h->header.dir[i].flags);
    return kDone;
  }
  for (int i = 0; i < h->dirUsed; ++i) {
    if (Matches(h->header.dir[i], table, type)) {
      *flags = h->header.dir[i].flags;
      return kDone;
    }
  }
  return kEstNotFound;
}

Code TableFlagsAdd(EstFileHandle* h, int16_t table, int16_t type, uint16_t flags) {
  TableSlot* s = SlotFind(h, table, type);
  bool exists = false;
  DirCount(h, table, type, &exists);
  if (!s && !exists) return kEstNotFound;
  if (s) s->flags = static_cast<uint16_t>(s->flags | flags);
  if (!exists) return kDone;  // a table not yet flushed takes them with its first flush
  FileHeader next = h->header;
  for (int i = 0; i < h->dirUsed; ++i)
    if (Matches(next.dir[i], table, type)) next.dir[i].flags = static_cast<uint16_t>(next.dir[i].flags | flags);
  if (Code c = DirCommit(h, next, kEstWriteFailed); c != kDone) return c;
  return h->bulk > 0 ? kDone : EstSync(h, false);
}

Code TableSortGet(EstFileHandle* h, int16_t table, int16_t type, TableSort* sort) {
  std::memset(sort, 0, sizeof *sort);
  if (TableSlot* s = SlotFind(h, table, type)) {
    *sort = s->sort;
    return kDone;
  }
  if (!TableExists(h, table, type)) return kEstNotFound;
  if (!EstIsSortTable(table)) return kDone;
  TableInfoRecord rec;
  if (Code c = InfoRecordRead(h, table, &rec); c != kDone) return c;
  sort->options = rec.sortOptions;
  sort->keyCount = std::clamp<int16_t>(rec.keyCount, 0, 4);
  std::memcpy(sort->keys, rec.keys, sizeof rec.keys);
  return kDone;
}

Code TableSortSet(EstFileHandle* h, int16_t table, int16_t type, const TableSort& sort) {
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, true, &s); c != kDone) return c;
  s->sort = sort;
  s->sort.keyCount = std::clamp<int16_t>(sort.keyCount, 0, 4);
  uint16_t f = 0;
  if (sort.options & 0x10) f |= kTableFlagAssemblies;
  if (sort.options & 0x02) f |= kTableFlagScratch32;
  if (sort.options & 0x04) f |= kTableFlagScratch33;
  if (sort.options & 0x08) f |= kTableFlagType31;
  s->flags = static_cast<uint16_t>(s->flags | f);
  s->sortChanged = true;
  SlotMarkChanged(s, std::max(0, s->count - 1));
  return SlotFlushUnlessBulk(h, s);
}

Code TableOffsetGet(EstFileHandle* h, int16_t table, int16_t type, int32_t index, int32_t* offset) {
  *offset = 0;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  return SlotOffset(h, s, index, true, offset);
}

Code TableOffsetsInsert(EstFileHandle* h, int16_t table, int16_t type, const int32_t* offsets, int32_t count,
                        int32_t* firstIndex) {
  if (firstIndex) *firstIndex = -1;
  if (count <= 0) return kDone;
  if (!TableExists(h, table, type)) {
    if (Code c = TableEnsure(h, table, type); c != kDone) return c;
  }
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  h->state |= kEstStateChanged;
  int32_t first = -1;
  Code c = SlotInsert(h, s, offsets, count, &first);
  if (firstIndex) *firstIndex = first;
  return c;
}

Code TableOffsetsInsertAt(EstFileHandle* h, int16_t table, int16_t type, int32_t index, const int32_t* offsets,
                          int32_t count) {
  if (count <= 0) return kDone;
  if (!TableExists(h, table, type)) {
    if (Code c = TableEnsure(h, table, type); c != kDone) return c;
  }
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  if (index < 0 || index > s->count) return kEstNotFound;
  if (s->count > kTableMaxRecords - count) return kOutOfMemory;
  if (Code c = SlotReserve(s, s->count + count); c != kDone) return c;
  std::memmove(s->index + index + count, s->index + index, 4 * static_cast<size_t>(s->count - index));
  std::memcpy(s->index + index, offsets, 4 * static_cast<size_t>(count));
  s->count += count;
  h->state |= kEstStateChanged;
  SlotMarkChanged(s, index);
  return SlotFlushUnlessBulk(h, s);
}

int TablesList(EstFileHandle* h, int16_t type, TableAddress* out, int max) {
  int n = 0;
  auto add = [&](int16_t table, int16_t t) {
    if (table == 0 || (type != -1 && t != type)) return;
    for (int i = 0; i < n; ++i)
      if (out[i].table == table && out[i].type == t) return;
    if (n < max) out[n++] = TableAddress{table, t};
  };
  for (int i = 0; i < h->slotCount; ++i) add(h->slots[i].table, h->slots[i].type);
  for (int i = 0; i < h->dirUsed; ++i) add(h->header.dir[i].tableId, h->header.dir[i].recordType);
  return n;
}

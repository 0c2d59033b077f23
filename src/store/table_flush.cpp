// Chunks, the directory and the flush protocol: how the index changes of
// open tables reach the file. Works on slots it is given; never loads,
// evicts or chooses one.
#include <algorithm>
#include <cstring>

#include "store/est_handle.h"
#include "store/table_slot.h"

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

[[nodiscard]] Code WriteChunkWhole(EstFileHandle* h, int32_t at, const TableSlot* s, uint16_t flags, int k,
                                   Code failure) {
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
[[nodiscard]] Code WriteChunkHead(EstFileHandle* h, int32_t at, const TableSlot* s, uint16_t flags, int k, int32_t used,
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
[[nodiscard]] Code WriteChunkOffsets(EstFileHandle* h, int32_t at, const TableSlot* s, int k, int32_t from,
                                     int32_t to) {
  if (to <= from) return kDone;
  return EstWriteAt(h, at + kChunkHeaderSize + 4 * static_cast<int64_t>(from), s->index + kChunkSlots * k + from,
                    4 * static_cast<size_t>(to - from), kEstWriteFailed);
}

}  // namespace

// ---- Dirty chunks --------------------------------------------------------------------

bool SlotIsDirty(const TableSlot* s) { return s->dirty[0] || s->dirty[1]; }

void SlotMarkChanged(TableSlot* s, int32_t index) {
  if (index < 0) index = 0;
  int k = index / kChunkSlots;
  if (k >= kTableMaxChunks) k = kTableMaxChunks - 1;
  DirtyFrom(s, k);
  s->firstChanged = std::min(s->firstChanged, index);
}

// ---- The directory -------------------------------------------------------------------

// Directory positions of the table's chunks in order. Returns how many (at
// most kTableMaxChunks + 1, so a corrupt directory shows as too many).
int DirPositions(const FileHeader& hd, int dirUsed, int16_t table, int16_t type, int* pos) {
  int m = 0;
  for (int i = 0; i < dirUsed && m <= kTableMaxChunks; ++i)
    if (DirEntryIs(hd.dir[i], table, type)) pos[m++] = i;
  return m;
}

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
    if (!DirEntryIs(h->header.dir[i], table, type)) continue;
    any = true;
    int32_t used = h->header.dir[i].used;
    if (used > 0 && used <= kChunkSlots) count += used;
  }
  if (exists) *exists = any;
  return count;
}

// Writes the directory in `next` as the new header; on success it becomes the handle's.
[[nodiscard]] Code DirCommit(EstFileHandle* h, const FileHeader& next, Code failure) {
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
[[nodiscard]] Code DirFreeTable(EstFileHandle* h, int16_t table, int16_t type) {
  FileHeader next = h->header;
  int32_t freed[kEstDirCapacity];
  int n = 0;
  for (int i = 0; i < h->dirUsed; ++i) {
    DirEntry& e = next.dir[i];
    if (!DirEntryIs(e, table, type)) continue;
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

// ---- Flushing ------------------------------------------------------------------------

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

[[nodiscard]] Code PlanMake(const EstFileHandle* h, TableSlot* s, FlushPlan* p) {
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
[[nodiscard]] Code PlanWriteAhead(EstFileHandle* h, FlushPlan* p, FileHeader* next, int* dirUsed, Code* result) {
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
[[nodiscard]] Code PlanWriteShifted(EstFileHandle* h, const FlushPlan* p) {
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
[[nodiscard]] Code PlanWriteFinal(EstFileHandle* h, FlushPlan* p) {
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
[[nodiscard]] Code PlansFlush(EstFileHandle* h, FlushPlan* plans, int n) {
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

}  // namespace

[[nodiscard]] Code ChunksFlush(EstFileHandle* h, TableSlot** slots, int n, bool* written) {
  *written = false;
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
    if (!SlotIsDirty(slots[i])) continue;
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
  *written = c == kDone;
  return first;
}

// Open-table slots: finding a table's slot, loading a table into one,
// choosing and evicting a victim, and the table info records that hold each
// sort table's definition (read when a sort table is loaded, stored when it
// is flushed). The chunks themselves are written by table_flush.cpp.
#include "store/table_slot.h"

#include <algorithm>
#include <cstring>

#include "platform/os/mem.h"
#include "store/est_handle.h"

namespace {
// Inside a bulk copy a table about to leave its slot takes every other
// changed table with it in one flush, so that the flushes of a copy do not
// come one table at a time.
[[nodiscard]] Code SlotFlushForEviction(EstFileHandle* h, TableSlot* victim) {
  if (h->bulk > 0 && SlotIsDirty(victim)) {
    if (Code c = SlotsFlushDirty(h, true); c != kDone) return c;
  }
  return SlotFlush(h, victim);
}

[[nodiscard]] Code SlotChoose(EstFileHandle* h, const TableSlot* except, TableSlot** out) {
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

[[nodiscard]] Code SlotLoad(EstFileHandle* h, TableSlot* s) {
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

[[nodiscard]] Code SortStore(EstFileHandle* h, TableSlot* s) {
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

[[nodiscard]] Code SortsStore(EstFileHandle* h, TableSlot** slots, int n) {
  Code first = kDone;
  for (int i = 0; i < n; ++i) ++slots[i]->pinned;
  ++h->bulk;
  for (int i = 0; i < n; ++i) {
    TableSlot* s = slots[i];
    if (!s->sortChanged || !EstIsSortTable(s->table) || SlotIsDirty(s)) continue;  // not flushed: stored later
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

// Flushes the given slots as one group, then stores the sort definitions
// that changed; the first failure is returned.
[[nodiscard]] Code SlotsFlushGroup(EstFileHandle* h, TableSlot** slots, int n) {
  bool written = false;
  Code first = ChunksFlush(h, slots, n, &written);
  if (!written) return first;
  bool sorts = false;
  for (int i = 0; i < n; ++i) sorts = sorts || slots[i]->sortChanged;
  if (sorts) {
    Code s = SortsStore(h, slots, n);
    if (first == kDone) first = s;
  }
  return first;
}

}  // namespace

// ---- Slots ----------------------------------------------------------------------------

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

[[nodiscard]] Code SlotReserve(TableSlot* s, int32_t count) {
  if (count <= s->capacity) return kDone;
  int32_t capacity = count + 20;
  auto* p = static_cast<int32_t*>(MemRealloc(s->index, 4 * static_cast<size_t>(capacity)));
  if (!p) return kOutOfMemory;
  std::memset(p + s->capacity, 0, 4 * static_cast<size_t>(capacity - s->capacity));
  s->index = p;
  s->capacity = capacity;
  return kDone;
}

[[nodiscard]] Code SlotGet(EstFileHandle* h, int16_t table, int16_t type, bool create, TableSlot** out) {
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

[[nodiscard]] Code SlotEnsure(EstFileHandle* h, int16_t table, int16_t type, TableSlot** out) {
  *out = nullptr;
  if (table == 0) return kEstNotFound;
  bool existed = SlotExists(h, table, type);
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, true, &s); c != kDone) return c;
  *out = s;
  if (existed) return kDone;
  h->state |= kEstStateChanged;
  if (Code c = SlotFlushUnlessBulk(h, s); c != kDone) return c;
  // Storing a sort table's definition may have loaded the info table.
  if ((*out = SlotFind(h, table, type)) != nullptr) return kDone;
  return SlotGet(h, table, type, false, out);
}

[[nodiscard]] Code SlotOffset(EstFileHandle* h, TableSlot* s, int32_t index, bool allowZero, int32_t* offset) {
  (void)h;
  *offset = 0;
  if (index < 0 || index >= s->count) return kEstNotFound;
  *offset = s->index[index];
  if (*offset == 0 && !allowZero) return kEstNotFound;
  return kDone;
}

[[nodiscard]] Code SlotFlushUnlessBulk(EstFileHandle* h, TableSlot* s) { return h->bulk > 0 ? kDone : SlotFlush(h, s); }

[[nodiscard]] Code SlotFlush(EstFileHandle* h, TableSlot* s) { return SlotsFlushGroup(h, &s, 1); }

[[nodiscard]] Code SlotsFlushAll(EstFileHandle* h) { return SlotsFlushDirty(h, false); }

[[nodiscard]] Code SlotsFlushDirty(EstFileHandle* h, bool unpinnedOnly) {
  TableSlot* dirty[kOpenSlotsMax];
  int n = 0;
  for (int i = 0; i < h->slotCount; ++i) {
    TableSlot* s = &h->slots[i];
    if (s->table == 0 || (unpinnedOnly && s->pinned != 0)) continue;
    if (SlotIsDirty(s) || s->sortChanged) dirty[n++] = s;
  }
  return n ? SlotsFlushGroup(h, dirty, n) : kDone;
}

bool SlotExists(EstFileHandle* h, int16_t table, int16_t type) {
  if (SlotFind(h, table, type)) return true;
  bool exists = false;
  DirCount(h, table, type, &exists);
  return exists;
}

int32_t SlotCount(EstFileHandle* h, int16_t table, int16_t type) {
  if (TableSlot* s = SlotFind(h, table, type)) {
    s->lastUse = ++h->useCounter;
    return s->count;
  }
  return DirCount(h, table, type, nullptr);
}

[[nodiscard]] Code SlotFlagsAdd(EstFileHandle* h, int16_t table, int16_t type, uint16_t flags) {
  TableSlot* s = SlotFind(h, table, type);
  bool exists = false;
  DirCount(h, table, type, &exists);
  if (!s && !exists) return kEstNotFound;
  if (s) s->flags = static_cast<uint16_t>(s->flags | flags);
  if (!exists) return kDone;  // a table not yet flushed takes them with its first flush
  FileHeader next = h->header;
  for (int i = 0; i < h->dirUsed; ++i)
    if (DirEntryIs(next.dir[i], table, type)) next.dir[i].flags = static_cast<uint16_t>(next.dir[i].flags | flags);
  if (Code c = DirCommit(h, next, kEstWriteFailed); c != kDone) return c;
  return h->bulk > 0 ? kDone : EstSync(h, false);
}

int SlotsList(EstFileHandle* h, int16_t type, TableAddress* out, int max) {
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

// ---- Table info records ----------------------------------------------------------------

[[nodiscard]] Code InfoRecordRead(EstFileHandle* h, int n, TableInfoRecord* rec) {
  InfoRecordEmpty(rec);
  if (n < 0 || n >= kTableInfoSlots) return kEstNotFound;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, kTableInfo, kTypeTableInfo, false, &s); c != kDone) return c == kEstNotFound ? kDone : c;
  if (n >= s->count || s->index[n] == 0) return kDone;
  if (s->index[n] < 0) return kEstNotFound;
  if (Code c = EstReadAt(h, s->index[n], rec, sizeof *rec); c != kDone) return c;
  ClearRecordFlags(rec, sizeof *rec);
  return kDone;
}

[[nodiscard]] Code InfoRecordWrite(EstFileHandle* h, int n, const TableInfoRecord* rec) {
  if (n < 0 || n >= kTableInfoSlots) return kEstNotFound;
  TableSlot* s = nullptr;
  if (Code c = SlotEnsure(h, kTableInfo, kTypeTableInfo, &s); c != kDone) return c;
  TableInfoRecord copy = *rec;
  copy.header.size = kTableInfoSize;
  copy.header.flags = 0;
  copy.header.recordType = kTypeTableInfo;
  copy.header.recordClass = kClassTableInfo;
  if (n >= s->count) {
    // The info table keeps fixed slots: it grows to the one asked for.
    if (Code c = SlotReserve(s, n + 1); c != kDone) return c;
    SlotMarkChanged(s, s->count);
    s->count = n + 1;
  }
  h->state |= kEstStateChanged;
  int32_t at = s->index[n];
  if (at != 0) {
    // In place, over a block at least as large.
    RecordHeader old;
    if (Code c = EstReadAt(h, at, &old, sizeof old); c != kDone) return c;
    if (old.size < kRecordHeaderSize || static_cast<int32_t>(sizeof copy) > old.size) return kEstWriteFailed;
    return EstWriteAt(h, at, &copy, sizeof copy, kEstWriteFailed);
  }
  copy.header.zero6 = 0;
  if (Code c = EstAppend(h, &copy, sizeof copy, 0, &at, kEstAppendFailed); c != kDone) return c;
  s->index[n] = at;
  SlotMarkChanged(s, n);
  return SlotFlushUnlessBulk(h, s);
}

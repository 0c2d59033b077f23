// Adding and removing listings: appends, deletes and scratch records, and
// the rules by which offsets are inserted into a table (after an assembly's
// run, at their sorted places, or at the end). Built on record.cpp's reads
// and writes and on the slots below.
#include <algorithm>
#include <cstring>

#include "platform/os/mem.h"
#include "store/est_handle.h"
#include "store/record.h"
#include "store/record_internal.h"
#include "store/store_hooks.h"
#include "store/table.h"
#include "store/table_slot.h"

namespace {

constexpr size_t kAppendBuffer = 256 * 1024;  // records are written in pieces of at most this much
constexpr int32_t kSortedRunCached = 20;      // longer sorted insertions key the item cache by offset
constexpr int32_t kSortedRunNote = 50;        // longer ones show "Sorting..."

int16_t AssemblyIndexAt(EstFileHandle* h, int32_t offset) {
  int16_t v = -1;
  if (offset == 0 || EstReadAt(h, offset + static_cast<int64_t>(kItemAssemblyIndexOffset), &v, sizeof v) != kDone)
    return -1;
  return v;
}

// Where pasted items go: right after the first run of items with the key's
// assembly index, or at the end.
int32_t InsertAfterAssembly(EstFileHandle* h, const TableSlot* s, int16_t key) {
  int32_t i = 0;
  while (i < s->count && AssemblyIndexAt(h, s->index[i]) != key) ++i;
  if (i == s->count) return s->count;
  while (i < s->count && AssemblyIndexAt(h, s->index[i]) == key) ++i;
  return i;
}

[[nodiscard]] Code InsertAt(TableSlot* s, int32_t at, const int32_t* offsets, int32_t n) {
  if (Code c = SlotReserve(s, s->count + n); c != kDone) return c;
  std::memmove(s->index + at + n, s->index + at, 4 * static_cast<size_t>(s->count - at));
  std::memcpy(s->index + at, offsets, 4 * static_cast<size_t>(n));
  s->count += n;
  SlotMarkChanged(s, at);
  return kDone;
}

[[nodiscard]] Code MarkOutOfDate(EstFileHandle* h, TableSlot* s) {
  return SlotFlagsAdd(h, s->table, s->type, kTableFlagOutOfDate);
}

// Sorted insertion into a sort table: each record at its place by the item
// comparison (equal ones after those already there), left out when the
// category filter excludes it.
[[nodiscard]] Code SortedInsert(EstFileHandle* h, TableSlot* s, const int32_t* offsets, int32_t n, int32_t* first) {
  int32_t options = s->sort.options;
  int category = (options >> 8) & 0xFF;
  bool compare = s->sort.keyCount > 0;
  bool longRun = n > kSortedRunCached;
  if (longRun && CacheKeyByOffset(h, true) != kDone) longRun = false;
  if (n > kSortedRunNote) g_hookStoreNoteShow("Sorting...");
  ++s->pinned;
  Code result = kDone;
  uint8_t item[kItemSize];
  uint8_t probe[kItemSize];
  for (int32_t i = 0; i < n && result == kDone; ++i) {
    if (Code c = RecordReadAt(h, offsets[i], item, sizeof item); c != kDone) {
      result = c;
      break;
    }
    if (category == 0xFF && (g_hookItemCategories(item) & 0xFF) == 0) continue;
    int32_t lo = 0;
    int32_t hi = s->count;
    if (!compare) lo = hi;
    while (lo < hi) {
      int32_t mid = lo + (hi - lo) / 2;
      if (s->index[mid] == 0) {
        result = kEstCorrupt;
        break;
      }
      if (Code c = RecordReadAt(h, s->index[mid], probe, sizeof probe); c != kDone) {
        result = c;
        break;
      }
      Code err = kDone;
      int cmp = g_hookItemsCompare(h, &s->sort, item, probe, &err);
      if (err != kDone) {
        result = err;
        break;
      }
      if (cmp >= 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (result != kDone) break;
    if (Code c = InsertAt(s, lo, offsets + i, 1); c != kDone) {
      result = c;
      break;
    }
    if (*first < 0 || lo <= *first) *first = lo;
  }
  --s->pinned;
  if (n > kSortedRunNote) g_hookStoreNoteHide();
  if (longRun) (void)CacheKeyByOffset(h, false);
  if (result != kDone && result != kOutOfMemory) {
    // A table whose order can no longer be trusted is rebuilt before its next use.
    s->flags |= kTableFlagOutOfDate;
  }
  return result;
}

[[nodiscard]] Code SlotInsert(EstFileHandle* h, TableSlot* s, const int32_t* offsets, int32_t n, int32_t* first) {
  *first = -1;
  if (n <= 0) return kDone;
  if (s->count > kTableMaxRecords - n) return kOutOfMemory;
  Code c = kDone;
  if (s->table == kTableLists && s->type == kTypeItem && h->insertKey != 0) {
    int32_t at = InsertAfterAssembly(h, s, h->insertKey);
    h->insertKey = 0;
    c = InsertAt(s, at, offsets, n);
    if (c == kDone) *first = at;
  } else if (EstIsSortTable(s->table) && (s->flags & kTableFlagOutOfDate)) {
    return kDone;  // dropped and rebuilt before its next use: nothing to keep in order
  } else if (EstIsSortTable(s->table) && (s->sort.keyCount > 0 || s->sort.options != 0)) {
    int category = (s->sort.options >> 8) & 0xFF;
    bool rebuild = (s->sort.options & kSortNoIncrementalMask) || (category != 0 && category != 0xFF) ||
                   (s->sort.keyCount > 0 && g_hookItemsCompare.IsDefault());
    if (rebuild) return MarkOutOfDate(h, s);
    c = SortedInsert(h, s, offsets, n, first);
    if (c != kDone && (s->flags & kTableFlagOutOfDate)) {
      (void)SlotFlushUnlessBulk(h, s);
      (void)MarkOutOfDate(h, s);
      return c;
    }
  } else {
    int32_t at = s->count;
    c = InsertAt(s, at, offsets, n);
    if (c == kDone) *first = at;
  }
  if (c != kDone) return c;
  return SlotFlushUnlessBulk(h, s);
}

}  // namespace

[[nodiscard]] Code OffsetsInsert(EstFileHandle* h, int16_t table, int16_t type, const int32_t* offsets, int32_t count,
                                 int32_t* firstIndex) {
  if (firstIndex) *firstIndex = -1;
  if (count <= 0) return kDone;
  TableSlot* s = nullptr;
  if (Code c = SlotEnsure(h, table, type, &s); c != kDone) return c;
  h->state |= kEstStateChanged;
  int32_t first = -1;
  Code c = SlotInsert(h, s, offsets, count, &first);
  if (firstIndex) *firstIndex = first;
  return c;
}

[[nodiscard]] Code OffsetsInsertAt(EstFileHandle* h, int16_t table, int16_t type, int32_t index, const int32_t* offsets,
                                   int32_t count) {
  if (count <= 0) return kDone;
  TableSlot* s = nullptr;
  if (Code c = SlotEnsure(h, table, type, &s); c != kDone) return c;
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

[[nodiscard]] Code FreeListEnsure(EstFileHandle* h, TableSlot** out) {
  *out = nullptr;
  TableSlot* s = nullptr;
  if (Code c = SlotEnsure(h, kTableFree, kTypeFreePlaceholder, &s); c != kDone) return c;
  s->flags |= kTableFlagsFreeList;
  if (s->count == 0) {
    uint8_t rec[kItemSize] = {};
    RecordHeader rh{};
    rh.size = kItemSize;
    rh.recordType = kTypeFreePlaceholder;
    rh.recordClass = kClassItem;
    std::memcpy(rec, &rh, sizeof rh);
    int32_t at = 0;
    if (Code c = EstAppend(h, rec, sizeof rec, kAlignSmall, &at, kEstAppendFailed); c != kDone) return c;
    if (Code c = InsertAt(s, 0, &at, 1); c != kDone) return c;
    if (Code c = SlotFlushUnlessBulk(h, s); c != kDone) return c;
  }
  *out = s;
  return kDone;
}

[[nodiscard]] Code RecordsAppend(EstFileHandle* h, int16_t table, int16_t type, int32_t count, const void* records,
                                 size_t size, int32_t* firstIndex) {
  if (firstIndex) *firstIndex = -1;
  if (count <= 0) return kDone;
  if (size < kRecordHeaderSize || size > INT32_MAX) return kEstInternal;
  // The tables to list the records in, each checked for room first.
  TableAddress targets[kEstDirCapacity + kOpenSlotsMax];
  int nTargets = 0;
  if (table != 0) {
    targets[nTargets++] = TableAddress{table, type};
  } else {
    // The main list always takes them (created when missing), then every other table of the type.
    targets[nTargets++] = TableAddress{kTableLists, type};
    TableAddress found[kEstDirCapacity + kOpenSlotsMax];
    int n = SlotsList(h, type, found, static_cast<int>(sizeof found / sizeof found[0]));
    for (int i = 0; i < n; ++i)
      if (found[i].table != kTableLists && found[i].table != kTableDeleted) targets[nTargets++] = found[i];
  }
  for (int t = 0; t < nTargets; ++t)
    if (SlotCount(h, targets[t].table, targets[t].type) > kTableMaxRecords - count) return kOutOfMemory;

  auto* offsets = static_cast<int32_t*>(MemAlloc(4 * static_cast<size_t>(count)));
  if (!offsets) return kOutOfMemory;
  int32_t align = EstBlockAlignment(type);
  int64_t stride = (static_cast<int64_t>(size) + align - 1) / align * align;
  int32_t perPiece = static_cast<int32_t>(std::max<int64_t>(1, static_cast<int64_t>(kAppendBuffer) / stride));
  perPiece = std::min(perPiece, count);
  auto* piece = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(stride * perPiece)));
  if (!piece) {
    MemFree(offsets);
    return kOutOfMemory;
  }
  h->state |= kEstStateChanged;
  Code c = kDone;
  const auto* src = static_cast<const uint8_t*>(records);
  for (int32_t done = 0; done < count && c == kDone;) {
    int32_t n = std::min(perPiece, count - done);
    int64_t at = (h->fileEnd + align - 1) / align * align;
    if (at + stride * n > INT32_MAX) {
      c = kEstAppendFailed;
      break;
    }
    std::memset(piece, 0, static_cast<size_t>(stride * n));
    for (int32_t i = 0; i < n; ++i) {
      uint8_t* rec = piece + stride * i;
      std::memcpy(rec, src + size * static_cast<size_t>(done + i), size);
      RecordHeader rh;
      std::memcpy(&rh, rec, sizeof rh);
      rh.size = static_cast<int32_t>(size);
      rh.flags = 0;
      rh.zero6 = 0;
      rh.recordType = type;
      std::memcpy(rec, &rh, sizeof rh);
      offsets[done + i] = static_cast<int32_t>(at + stride * i);
    }
    // The last record needs no padding after it.
    size_t bytes = static_cast<size_t>(stride * (n - 1) + static_cast<int64_t>(size));
    c = EstWriteAt(h, at, piece, bytes, kEstAppendFailed);
    done += n;
  }
  MemFree(piece);
  if (c == kDone) {
    h->lastAppended = offsets[count - 1];
    int16_t bestTable = 0;
    for (int t = 0; t < nTargets && c == kDone; ++t) {
      int32_t first = -1;
      c = OffsetsInsert(h, targets[t].table, targets[t].type, offsets, count, &first);
      if (c == kDone && first >= 0 && (bestTable == 0 || targets[t].table < bestTable)) {
        bestTable = targets[t].table;
        if (firstIndex) *firstIndex = first;
      }
    }
  }
  MemFree(offsets);
  return c;
}

[[nodiscard]] Code RecordDelete(EstFileHandle* h, int16_t table, int16_t type, int32_t index) {
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  int32_t offset = 0;
  if (Code c = SlotOffset(h, s, index, false, &offset); c != kDone) return c;
  h->state |= kEstStateChanged;
  uint8_t old[kItemSize];
  bool item = type == kTypeItem;
  if (item) {
    if (Code c = EstReadAt(h, offset, old, sizeof old); c != kDone) return c;
    ClearRecordFlags(old, sizeof old);
  }
  if (Code c = SlotsFlushAll(h); c != kDone) return c;
  TableAddress targets[kEstDirCapacity + kOpenSlotsMax];
  int nTargets = SlotsList(h, type, targets, static_cast<int>(sizeof targets / sizeof targets[0]));
  bool found = false;
  for (int t = 0; t < nTargets; ++t) {
    if (targets[t].table == kTableDeleted) continue;
    TableSlot* ts = nullptr;
    if (Code c = SlotGet(h, targets[t].table, targets[t].type, false, &ts); c != kDone) return c;
    // One listing goes: the one at `index` in the named table, the first one
    // elsewhere (a crash in the middle of a change may have left a record
    // listed twice; deleting one of the two leaves the other).
    int32_t gone = -1;
    if (targets[t].table == table && index < ts->count && ts->index[index] == offset) gone = index;
    for (int32_t i = 0; gone < 0 && i < ts->count; ++i)
      if (ts->index[i] == offset) gone = i;
    if (gone < 0) continue;
    found = true;
    std::memmove(ts->index + gone, ts->index + gone + 1, 4 * static_cast<size_t>(ts->count - gone - 1));
    ts->index[--ts->count] = 0;
    SlotMarkChanged(ts, gone);
    // One table at a time: a removal is on disk before the next table is touched.
    if (Code c = SlotFlushUnlessBulk(h, ts); c != kDone) return c;
  }
  if (!found) return kEstNotFound;
  // The deleted-record list is never read back; when it is full it simply stops growing.
  if (SlotCount(h, kTableDeleted, 0) < kTableMaxRecords) {
    int32_t n = SlotCount(h, kTableDeleted, 0);
    if (Code c = OffsetsInsertAt(h, kTableDeleted, 0, n, &offset, 1); c != kDone) return c;
  }
  if (item) g_hookItemsMarkChanged(h, type, nullptr, old);
  return kDone;
}

[[nodiscard]] Code ScratchRecordWrite(EstFileHandle* h, const void* record, int32_t* offset) {
  *offset = 0;
  TableSlot* fl = nullptr;
  if (Code c = FreeListEnsure(h, &fl); c != kDone) return c;
  RecordHeader rh;
  std::memcpy(&rh, record, sizeof rh);
  if (rh.recordType == kTypeFreePlaceholder) {
    *offset = fl->index[0];
    return kDone;
  }
  uint8_t rec[kItemSize];
  std::memcpy(rec, record, sizeof rec);
  rh.size = kItemSize;
  rh.flags = 0;
  std::memcpy(rec, &rh, sizeof rh);
  h->state |= kEstStateChanged;
  if (fl->count < 2) {
    int32_t at = 0;
    if (Code c = EstAppend(h, rec, sizeof rec, kAlignSmall, &at, kEstAppendFailed); c != kDone) return c;
    *offset = at;
    return kDone;
  }
  // The record goes into the free block first; only then does the list let go
  // of it. A listed block that is not a scratch record is never overwritten.
  int32_t at = fl->index[fl->count - 1];
  RecordHeader old;
  bool usable = at >= kEstHeaderSize && EstReadAt(h, at, &old, sizeof old) == kDone && old.size == kItemSize &&
                old.recordType >= kTypeFreePlaceholder && old.recordType <= kTypeScratch34;
  if (!usable) {
    if (Code c = EstAppend(h, rec, sizeof rec, kAlignSmall, &at, kEstAppendFailed); c != kDone) return c;
  } else if (Code c = RecordBytesWrite(h, at, rec, sizeof rec, kEstWriteFailed); c != kDone) {
    return c;
  }
  fl->index[fl->count - 1] = 0;
  --fl->count;
  SlotMarkChanged(fl, fl->count);
  if (Code c = SlotFlushUnlessBulk(h, fl); c != kDone) return c;
  *offset = at;
  return kDone;
}

/*
 * Reads, writes, appends, deletes and walks the records that tables list by file offset. A call
 * typically finds the table's slot with SlotGet, turns an index into an offset with SlotOffset,
 * and then moves bytes through EstReadAt or EstWriteAt. New record bytes reach the file before a
 * table lists them, and a changed index is flushed at once unless a bulk copy runs. Item reads by
 * row look in the item cache first, because edits may still wait there, and writes over existing
 * records update its copies.
 */
#include "store/record.h"

#include <algorithm>
#include <cstring>

#include "platform/os/mem.h"
#include "store/est_handle.h"
#include "store/item_cache.h"
#include "store/store_hooks.h"
#include "store/table.h"

namespace {

constexpr size_t kAppendBuffer = 256 * 1024;  // records are written in pieces of at most this much
constexpr int32_t kSortedRunCached = 20;      // longer sorted insertions key the item cache by offset
constexpr int32_t kSortedRunNote = 50;        // longer ones show "Sorting..."

// Zeroes the memory-only record flags where [start, start+length) covers them.
void ClearFlagsInRange(void* buf, size_t start, size_t length) {
  // The range is a piece of a record, so positions are shifted by `start`. With the flags at bytes
  // 4 and 5, a piece starting at 5 has only its first byte cleared.
  for (size_t b = kRecordFlagsOffset; b < kRecordFlagsOffset + 2; ++b)
    if (b >= start && b < start + length) static_cast<uint8_t*>(buf)[b - start] = 0;
}

// Writes a record with its memory-only flags as zero.
Code WriteRecordBytes(EstFileHandle* h, int32_t offset, const void* record, size_t size, Code failure) {
  // The caller's record is const and may carry live flags, so the zeroing happens in a copy. Up to
  // 2048 bytes go out as one write from the stack. A larger record needs two writes, the cleaned
  // header first and then the rest straight from the caller's buffer.
  if (size == 0) return kEstInternal;
  uint8_t head[kRecordHeaderSize];
  size_t n = std::min(size, sizeof head);
  std::memcpy(head, record, n);
  ClearRecordFlags(head, n);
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
  // Reached only after the whole write succeeded, so the cache does not take over bytes that the
  // file failed to accept.
  ItemCacheNoteWrite(h, offset, record, size);
  return kDone;
}

// Gives -1 for an empty entry and for a failed read alike, so the caller's scan treats both as an
// item of another assembly instead of stopping with an error.
int16_t AssemblyIndexAt(EstFileHandle* h, int32_t offset) {
  int16_t v = -1;
  if (offset == 0 || EstReadAt(h, offset + static_cast<int64_t>(kItemAssemblyIndexOffset), &v, sizeof v) != kDone)
    return -1;
  return v;
}

// Where pasted items go: right after the first run of items with the key's
// assembly index, or at the end.
int32_t InsertAfterAssembly(EstFileHandle* h, const TableSlot* s, int16_t key) {
  // With assembly indexes 1, 2, 2, 3 and key 2, the first loop stops at 1 and the second at 3, so
  // the new items land between the last 2 and the 3. A later, separate run of the same key is not
  // looked at.
  int32_t i = 0;
  while (i < s->count && AssemblyIndexAt(h, s->index[i]) != key) ++i;
  if (i == s->count) return s->count;
  while (i < s->count && AssemblyIndexAt(h, s->index[i]) == key) ++i;
  return i;
}

// Opens a gap of n entries and fills it. With count 5, at 2 and n 3, the entries 2 to 4 move to 5
// to 7 and count becomes 8. `at` must lie in 0 to count, and the limit on records per table is the
// caller's to check. Everything from `at` on has shifted, so the change is marked from there.
Code InsertAt(TableSlot* s, int32_t at, const int32_t* offsets, int32_t n) {
  if (Code c = SlotReserve(s, s->count + n); c != kDone) return c;
  std::memmove(s->index + at + n, s->index + at, 4 * static_cast<size_t>(s->count - at));
  std::memcpy(s->index + at, offsets, 4 * static_cast<size_t>(n));
  s->count += n;
  SlotMarkChanged(s, at);
  return kDone;
}

Code MarkOutOfDate(EstFileHandle* h, TableSlot* s) { return TableFlagsAdd(h, s->table, s->type, kTableFlagOutOfDate); }

// Sorted insertion into a sort table: each record at its place by the item
// comparison (equal ones after those already there), left out when the
// category filter excludes it.
Code SortedInsert(EstFileHandle* h, TableSlot* s, const int32_t* offsets, int32_t n, int32_t* first) {
  int32_t options = s->sort.options;
  int category = (options >> 8) & 0xFF;
  bool compare = s->sort.keyCount > 0;
  bool longRun = n > kSortedRunCached;
  // Binary searches for many records probe the same items again and again, and keying by offset
  // lets RecordReadAt serve those from memory. It is only a speed-up: when the switch is refused,
  // the insertion goes on without it, and longRun is cleared so that the end does not switch back.
  if (longRun && ItemCacheKeyByOffset(h, true) != kDone) longRun = false;
  if (n > kSortedRunNote) g_hookStoreNoteShow("Sorting...");
  // The hooks below run while `s` is held, so the slot stays pinned until the loop ends. Errors
  // leave the loop by break, not return, so that the unpin, the note and the cache keying are all
  // undone afterwards.
  ++s->pinned;
  Code result = kDone;
  uint8_t item[kItemSize];
  uint8_t probe[kItemSize];
  for (int32_t i = 0; i < n && result == kDone; ++i) {
    if (Code c = RecordReadAt(h, offsets[i], item, sizeof item); c != kDone) {
      result = c;
      break;
    }
    // Category 0xFF admits only items that have a category: those whose low category byte is zero
    // are left out and do not affect *first.
    if (category == 0xFF && (g_hookItemCategories(item) & 0xFF) == 0) continue;
    int32_t lo = 0;
    int32_t hi = s->count;
    // Without sort keys the search range is empty from the start, so a table that only filters
    // takes the record at its end.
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
      // Equality moves right, which keeps equal items in order of arrival. Inserting 2 into 1, 2,
      // 2, 3 probes index 2 (equal, lo becomes 3), then index 3 (smaller, hi becomes 3), and
      // inserts at 3.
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
    // *first ends as the lowest index taken by a new record. If one goes to 5 and the next to 3,
    // the answer becomes 3, because the second pushed the first to 6.
    if (*first < 0 || lo <= *first) *first = lo;
  }
  --s->pinned;
  if (n > kSortedRunNote) g_hookStoreNoteHide();
  if (longRun) (void)ItemCacheKeyByOffset(h, false);
  if (result != kDone && result != kOutOfMemory) {
    // A table whose order can no longer be trusted is rebuilt before its next use.
    s->flags |= kTableFlagOutOfDate;
  }
  return result;
}

}  // namespace

// ---- Helpers shared with the table code ----------------------------------------------

Code SlotOffset(EstFileHandle* h, TableSlot* s, int32_t index, bool allowZero, int32_t* offset) {
  *offset = 0;
  // An index outside the table and an empty entry give the same code. Pass allowZero only where
  // the caller can handle offset 0, which marks an entry without a record.
  if (index < 0 || index >= s->count) return kEstNotFound;
  *offset = s->index[index];
  if (*offset == 0 && !allowZero) return kEstNotFound;
  return kDone;
}

// Chooses among four ways to list new offsets: after the key's assembly, not at all for a table
// already out of date, sorted, or at the end. *first stays -1 when nothing was placed, which can
// happen together with kDone.
Code SlotInsert(EstFileHandle* h, TableSlot* s, const int32_t* offsets, int32_t n, int32_t* first) {
  *first = -1;
  if (n <= 0) return kDone;
  // Written as a subtraction so that adding n to the count cannot overflow.
  if (s->count > kTableMaxRecords - n) return kOutOfMemory;
  Code c = kDone;
  if (s->table == kTableLists && s->type == kTypeItem && h->insertKey != 0) {
    int32_t at = InsertAfterAssembly(h, s, h->insertKey);
    // The key serves one insertion. It is cleared before the attempt, so a failed insertion uses
    // it up too.
    h->insertKey = 0;
    c = InsertAt(s, at, offsets, n);
    if (c == kDone) *first = at;
  } else if (EstIsSortTable(s->table) && (s->flags & kTableFlagOutOfDate)) {
    return kDone;  // dropped and rebuilt before its next use: nothing to keep in order
  } else if (EstIsSortTable(s->table) && (s->sort.keyCount > 0 || s->sort.options != 0)) {
    int category = (s->sort.options >> 8) & 0xFF;
    // Some sort definitions cannot be kept up record by record: those with a masked option, with a
    // category other than 0 or 0xFF, or with keys while no comparison hook is installed. Options
    // 0x0300, for instance, hold category 3, so the table is only marked for rebuilding and *first
    // stays -1.
    bool rebuild = (s->sort.options & kSortNoIncrementalMask) || (category != 0 && category != 0xFF) ||
                   (s->sort.keyCount > 0 && g_hookItemsCompare.IsDefault());
    if (rebuild) return MarkOutOfDate(h, s);
    c = SortedInsert(h, s, offsets, n, first);
    // The results of the flush and of the marking are dropped so that the caller receives the
    // failure that spoiled the order.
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

// Index 0 belongs to the placeholder for good: ScratchRecordWrite hands out its offset for
// placeholder records and takes free blocks only from index 1 up. Calling this again is cheap,
// since the record is appended only when the list is empty.
Code FreeListEnsure(EstFileHandle* h, TableSlot** out) {
  *out = nullptr;
  if (Code c = TableEnsure(h, kTableFree, kTypeFreePlaceholder); c != kDone) return c;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, kTableFree, kTypeFreePlaceholder, false, &s); c != kDone) return c;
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

// ---- Reading -------------------------------------------------------------------------

Code RecordRead(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void* buffer, size_t size) {
  return RecordReadPart(h, table, type, index, buffer, 0, size);
}

Code RecordReadPart(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void* buffer, size_t start,
                    size_t length) {
  if (length == 0) return kEstInternal;
  // The cache holds just the first kItemSize bytes of an item, so a range reaching beyond them
  // must come from the file.
  if (type == kTypeItem && start + length <= kItemSize) {
    if (const uint8_t* cached = ItemCachePeek(h, table, index)) {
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

Code RecordReadVariable(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void* buffer, size_t maxSize,
                        size_t* got) {
  if (got) *got = 0;
  if (maxSize == 0) return kEstInternal;
  RecordHeader rh;
  if (Code c = RecordReadPart(h, table, type, index, &rh, 0, sizeof rh); c != kDone) return c;
  if (rh.size < kRecordHeaderSize) return kEstReadFailed;
  // A record longer than the buffer is cut, not refused: with 600 bytes stored and maxSize 400,
  // the caller gets 400 and *got says so. The size comes from the record's own header.
  size_t n = std::min(static_cast<size_t>(rh.size), maxSize);
  if (Code c = RecordReadPart(h, table, type, index, buffer, 0, n); c != kDone) return c;
  if (got) *got = n;
  return kDone;
}

Code RecordLoad(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void** record, size_t* size) {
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
  // On success the caller owns this block and releases it with MemFree. *record stays null on
  // every failure.
  void* block = MemAlloc(static_cast<size_t>(rh.size));
  if (!block) return kOutOfMemory;
  if (Code c = EstReadAt(h, offset, block, static_cast<size_t>(rh.size)); c != kDone) {
    MemFree(block);
    return c;
  }
  ClearRecordFlags(block, static_cast<size_t>(rh.size));
  // An edit may still wait in the cache, so the cached copy replaces the first kItemSize bytes.
  // Whatever the record holds after them comes from the file.
  if (type == kTypeItem && rh.size >= kItemSize) {
    if (const uint8_t* cached = ItemCachePeek(h, table, index)) std::memcpy(block, cached, kItemSize);
  }
  *record = block;
  if (size) *size = static_cast<size_t>(rh.size);
  return kDone;
}

Code RecordReadAt(EstFileHandle* h, int32_t offset, void* buffer, size_t size) {
  if (size == 0) return kEstInternal;
  if (offset <= 0) return kEstNotFound;
  // kNotFound means that the cache does not handle this read, so the file is asked. Any other code
  // is final, including a failed read while filling a slot.
  if (Code c = ItemCacheReadAt(h, offset, buffer, size); c != kNotFound) return c;
  if (Code c = EstReadAt(h, offset, buffer, size); c != kDone) return c;
  ClearRecordFlags(buffer, size);
  return kDone;
}

// ---- Writing -------------------------------------------------------------------------

Code RecordWrite(EstFileHandle* h, int16_t table, int16_t type, int32_t index, const void* record, size_t size) {
  if (size == 0) return kEstInternal;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  int32_t offset = 0;
  if (Code c = SlotOffset(h, s, index, false, &offset); c != kDone) return c;
  h->state |= kEstStateChanged;
  uint8_t old[kItemSize];
  // An item's whole old record is needed for the change hook below, while other types need only
  // the header for the size check.
  size_t head = type == kTypeItem ? sizeof old : kRecordHeaderSize;
  // The old bytes are read from the file and not through the cache, because on a write-back the
  // cached copy is the new record and the hook would see no difference.
  if (Code c = EstReadAt(h, offset, old, head); c != kDone) return c;
  RecordHeader rh;
  std::memcpy(&rh, old, sizeof rh);
  // A record never spills into the block after it.
  if (rh.size < kRecordHeaderSize || size > static_cast<size_t>(rh.size)) return kEstWriteFailed;
  ClearRecordFlags(old, head);
  if (Code c = WriteRecordBytes(h, offset, record, size, kEstWriteFailed); c != kDone) return c;
  // A partial item write does not reach the hook, which is given complete old and new records.
  if (type == kTypeItem && size >= kItemSize) g_hookItemsMarkChanged(h, type, static_cast<const uint8_t*>(record), old);
  return kDone;
}

// An occupied entry is overwritten through RecordWrite, and an empty one gets a newly appended
// block. Only the second path sets size and type in the header, taking them from the arguments
// instead of from the record.
Code RecordPut(EstFileHandle* h, int16_t table, int16_t type, int32_t index, const void* record, size_t size) {
  if (size == 0) return kEstInternal;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  if (index < 0) return kEstNotFound;
  if (index >= s->count) {
    // Only a table of fixed slots grows to the slot asked for.
    if (!(s->flags & kTableFlagZeroEntries) || index >= kTableMaxRecords) return kEstNotFound;
    if (Code c = SlotReserve(s, index + 1); c != kDone) return c;
    // Marked before count rises, so the dirty range starts at the first added entry. With count 3
    // and index 6, entries 3 to 6 are marked.
    SlotMarkChanged(s, s->count);
    s->count = index + 1;
  }
  if (s->index[index] != 0) return RecordWrite(h, table, type, index, record, size);
  if (size < kRecordHeaderSize) return kEstInternal;
  h->state |= kEstStateChanged;
  uint8_t head[kRecordHeaderSize];
  std::memcpy(head, record, sizeof head);
  RecordHeader rh;
  std::memcpy(&rh, head, sizeof rh);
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
  // The entry is filled only after the block was appended, so a failed append leaves it empty.
  s->index[index] = at;
  SlotMarkChanged(s, index);
  return SlotFlushUnlessBulk(h, s);
}

// Works on an offset alone: no table is consulted and the items-changed hook is not called. The
// header stored at the offset sets the limit on the size.
Code RecordWriteAt(EstFileHandle* h, int32_t offset, const void* record, size_t size) {
  if (size == 0) return kEstInternal;
  if (offset <= 0) return kEstNotFound;
  // Only over a record block at least as large.
  RecordHeader rh;
  if (offset < kEstHeaderSize || EstReadAt(h, offset, &rh, sizeof rh) != kDone || rh.size < kRecordHeaderSize ||
      size > static_cast<size_t>(rh.size))
    return kEstWriteFailed;
  h->state |= kEstStateChanged;
  return WriteRecordBytes(h, offset, record, size, kEstWriteFailed);
}

Code RecordsAppend(EstFileHandle* h, int16_t table, int16_t type, int32_t count, const void* records, size_t size,
                   int32_t* firstIndex) {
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
    int n = TablesList(h, type, found, static_cast<int>(sizeof found / sizeof found[0]));
    for (int i = 0; i < n; ++i)
      if (found[i].table != kTableLists && found[i].table != kTableDeleted) targets[nTargets++] = found[i];
  }
  // Room is checked in all target tables before anything is written, so one full table refuses the
  // append without leaving records listed in only some of them.
  for (int t = 0; t < nTargets; ++t)
    if (TableCount(h, targets[t].table, targets[t].type) > kTableMaxRecords - count) return kOutOfMemory;

  auto* offsets = static_cast<int32_t*>(MemAlloc(4 * static_cast<size_t>(count)));
  if (!offsets) return kOutOfMemory;
  int32_t align = EstBlockAlignment(type);
  // Rounds the size up to the alignment so that each record in a piece starts aligned. A size of
  // 404 with an alignment of 16 gives a stride of 416, and 262144 / 416 gives 630 records a piece.
  // A record larger than the buffer still gets a piece of its own.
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
    // The start is worked out from fileEnd again for each piece, which restores the alignment
    // after a previous piece that ended without padding.
    int64_t at = (h->fileEnd + align - 1) / align * align;
    // Offsets are stored as int32, so a piece that would end past INT32_MAX is refused before it
    // is written.
    if (at + stride * n > INT32_MAX) {
      c = kEstAppendFailed;
      break;
    }
    // Clears what the previous piece left, so the padding between records is written as zeros.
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
  // Tables learn of the records only after all pieces are written. After a failure, the bytes
  // already written stay in the file but no table lists them.
  if (c == kDone) {
    h->lastAppended = offsets[count - 1];
    int16_t bestTable = 0;
    for (int t = 0; t < nTargets && c == kDone; ++t) {
      int32_t first = -1;
      c = TableOffsetsInsert(h, targets[t].table, targets[t].type, offsets, count, &first);
      // The index reported belongs to the lowest-numbered table that took a record. Tables that
      // placed nothing, such as a sort table waiting for its rebuild, are passed over.
      if (c == kDone && first >= 0 && (bestTable == 0 || targets[t].table < bestTable)) {
        bestTable = targets[t].table;
        if (firstIndex) *firstIndex = first;
      }
    }
  }
  MemFree(offsets);
  return c;
}

Code RecordDelete(EstFileHandle* h, int16_t table, int16_t type, int32_t index) {
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  int32_t offset = 0;
  if (Code c = SlotOffset(h, s, index, false, &offset); c != kDone) return c;
  h->state |= kEstStateChanged;
  uint8_t old[kItemSize];
  bool item = type == kTypeItem;
  if (item) {
    // The old item is read now because the change hook at the end needs it.
    if (Code c = EstReadAt(h, offset, old, sizeof old); c != kDone) return c;
    ClearRecordFlags(old, sizeof old);
  }
  // Earlier changes go to disk first, so the flushes in the loop carry only this removal.
  if (Code c = SlotsFlushAll(h); c != kDone) return c;
  TableAddress targets[kEstDirCapacity + kOpenSlotsMax];
  int nTargets = TablesList(h, type, targets, static_cast<int>(sizeof targets / sizeof targets[0]));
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
    // The vacated entry is zeroed because RecordPut can raise count over it later without clearing
    // it, and takes a nonzero entry for an existing record.
    ts->index[--ts->count] = 0;
    SlotMarkChanged(ts, gone);
    // One table at a time: a removal is on disk before the next table is touched.
    if (Code c = SlotFlushUnlessBulk(h, ts); c != kDone) return c;
  }
  if (!found) return kEstNotFound;
  // The deleted-record list is never read back; when it is full it simply stops growing.
  if (TableCount(h, kTableDeleted, 0) < kTableMaxRecords) {
    int32_t n = TableCount(h, kTableDeleted, 0);
    // The offset is added to the deleted list only after the other tables let go of it, so a
    // failure on the way never leaves it listed as deleted while still in use by them all.
    if (Code c = TableOffsetsInsertAt(h, kTableDeleted, 0, n, &offset, 1); c != kDone) return c;
  }
  if (item) g_hookItemsMarkChanged(h, type, nullptr, old);
  return kDone;
}

Code RecordsForEach(EstFileHandle* h, int16_t table, int16_t type, int32_t startIndex, void* buffer, size_t size,
                    RecordCallback callback, void* context) {
  if (size == 0) return kEstInternal;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  ++s->pinned;
  Code result = kDone;
  // Count and index are read from the slot on each step, so the walk follows records that the
  // callback adds and an index that moved when it grew. A negative start begins at 0.
  for (int32_t i = std::max(startIndex, 0); i < s->count; ++i) {
    int32_t offset = s->index[i];
    if (offset == 0) {
      // An empty entry is normal in a table of fixed slots and is skipped without a callback. In
      // other tables it ends the walk with an error.
      if (s->flags & kTableFlagZeroEntries) continue;
      result = kEstNotFound;
      break;
    }
    const uint8_t* cached = type == kTypeItem && size <= kItemSize ? ItemCachePeek(h, table, i) : nullptr;
    if (cached) {
      std::memcpy(buffer, cached, size);
    } else {
      if (Code c = EstReadAt(h, offset, buffer, size); c != kDone) {
        result = c;
        break;
      }
      ClearRecordFlags(buffer, size);
    }
    // Any code other than kDone stops the walk and becomes the result. The same buffer is refilled
    // for each record, so a callback that wants to keep one must copy it.
    result = callback(i, buffer, context);
    if (result != kDone) break;
    if (s->table != table || s->type != type) return kDone;  // the callback dropped the table
  }
  // The pin is taken back only while the slot still holds this table, since otherwise the count
  // would belong to another one.
  if (s->table == table && s->type == type) --s->pinned;
  return result;
}

// Stores a scratch record and gives its offset, reusing the last free block when there is one.
// `record` must point to at least kItemSize bytes, whatever its header says.
Code ScratchRecordWrite(EstFileHandle* h, const void* record, int32_t* offset) {
  *offset = 0;
  TableSlot* fl = nullptr;
  if (Code c = FreeListEnsure(h, &fl); c != kDone) return c;
  RecordHeader rh;
  std::memcpy(&rh, record, sizeof rh);
  // Placeholders share the one record at index 0, so nothing is written for them.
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
  // A count of 1 means that only the placeholder is there, so a new block is appended. It is
  // listed in no table, and the returned offset is the caller's only way to it.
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
  // An unusable entry is replaced by a new block but still leaves the list below, so it is not met
  // again on the next call.
  if (!usable) {
    if (Code c = EstAppend(h, rec, sizeof rec, kAlignSmall, &at, kEstAppendFailed); c != kDone) return c;
  } else if (Code c = WriteRecordBytes(h, at, rec, sizeof rec, kEstWriteFailed); c != kDone) {
    return c;
  }
  // Taking the last entry means that nothing has to move: with count 3, index 2 is used and count
  // becomes 2.
  fl->index[fl->count - 1] = 0;
  --fl->count;
  SlotMarkChanged(fl, fl->count);
  if (Code c = SlotFlushUnlessBulk(h, fl); c != kDone) return c;
  *offset = at;
  return kDone;
}

// The public table calls, on the floors below them: slots and flushing
// (table_slot.h), records (record_internal.h) and the item cache.
#include "store/table.h"

#include <algorithm>
#include <cstring>

#include "platform/os/mem.h"
#include "platform/os/text.h"
#include "store/est_handle.h"
#include "store/item_cache.h"
#include "store/record_internal.h"
#include "store/table_slot.h"

bool TableExists(EstFileHandle* h, int16_t table, int16_t type) { return SlotExists(h, table, type); }

int32_t TableCount(EstFileHandle* h, int16_t table, int16_t type) { return SlotCount(h, table, type); }

[[nodiscard]] Code TableEnsure(EstFileHandle* h, int16_t table, int16_t type) {
  TableSlot* s = nullptr;
  return SlotEnsure(h, table, type, &s);
}

[[nodiscard]] Code TableDrop(EstFileHandle* h, int16_t table, int16_t type) {
  // Dropping a missing table succeeds before the handle's state is touched.
  if (!TableExists(h, table, type)) return kDone;
  h->state |= kEstStateChanged;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  // The item cache is moved off the table while its index still exists, and a failure here leaves
  // the table listed.
  if (EstIsSortTable(table) && ItemCacheTable(h) == table && type == kTypeItem) {
    if (Code c = ItemCacheTableSet(h, kTableLists); c != kDone) return c;
  }
  // Scratch rows of a table with headings or totals go back to the free list,
  // once the table no longer lists them: a crash in between only leaks them.
  int32_t* scratch = nullptr;
  int32_t nScratch = 0;
  if (EstIsSortTable(table) && (s->sort.options & (kSortOptionHeadings | kSortOptionTotals)) && s->count > 0) {
    // Sized for the worst case, in which every listed record is a scratch row.
    scratch = static_cast<int32_t*>(MemAlloc(4 * static_cast<size_t>(s->count)));
    if (!scratch) return kOutOfMemory;
    for (int32_t i = 0; i < s->count; ++i) {
      RecordHeader rh;
      // Empty slots and records that cannot be read are passed over; the drop goes on without
      // them.
      if (s->index[i] == 0 || EstReadAt(h, s->index[i], &rh, sizeof rh) != kDone) continue;
      if (rh.recordType >= kTypeScratch32 && rh.recordType <= kTypeScratch34) scratch[nScratch++] = s->index[i];
    }
  }
  Code c = DirFreeTable(h, table, type);
  if (c == kDone) {
    // The slot goes only after the directory no longer names the table. The commit must come
    // before the free list insertion, or a crash could leave a block both listed by the table and
    // free for reuse.
    SlotRelease(s);
    c = EstSync(h, false);
  }
  if (c == kDone && nScratch > 0) {
    // Each block once (a crash may have left one listed twice), and no more
    // than the list holds: the rest is only space not reused.
    std::sort(scratch, scratch + nScratch);
    // std::unique removes only adjacent duplicates, hence the sort: offsets 800, 400, 800 become
    // 400, 800 and nScratch falls from 3 to 2.
    nScratch = static_cast<int32_t>(std::unique(scratch, scratch + nScratch) - scratch);
    TableSlot* fl = nullptr;
    c = FreeListEnsure(h, &fl);
    int32_t room = c == kDone ? kTableMaxRecords - fl->count : 0;
    // Inserting at fl->count appends, so the placeholder at index 0 keeps its place. An error here
    // is returned although the table is already gone.
    if (c == kDone && room > 0)
      c = OffsetsInsertAt(h, kTableFree, kTypeFreePlaceholder, fl->count, scratch, std::min(nScratch, room));
  }
  MemFree(scratch);
  return c;
}

[[nodiscard]] Code TableFlush(EstFileHandle* h, int16_t table, int16_t type) {
  // Looks only among the open slots, because a table that is not open has no index changes
  // waiting.
  TableSlot* s = SlotFind(h, table, type);
  return s ? SlotFlush(h, s) : kDone;
}

// Each read overwrites the handle's single work record, so finish with one info record before
// reading the next.
[[nodiscard]] Code TableInfoRead(EstFileHandle* h, int infoNumber) { return InfoRecordRead(h, infoNumber, &h->work); }

[[nodiscard]] Code TableInfoWrite(EstFileHandle* h, int infoNumber) { return InfoRecordWrite(h, infoNumber, &h->work); }

TableInfoRecord* TableInfoWork(EstFileHandle* h) { return &h->work; }

[[nodiscard]] Code TableNameGet(EstFileHandle* h, int infoNumber, char* buffer, size_t size) {
  // Emptied first, so a failed read still leaves the caller a terminated string.
  if (size > 0) buffer[0] = '\0';
  TableInfoRecord rec;
  if (Code c = InfoRecordRead(h, infoNumber, &rec); c != kDone) return c;
  TextCopyN(buffer, size, rec.name, sizeof rec.name - 1);
  return kDone;
}

[[nodiscard]] Code TableNameSet(EstFileHandle* h, int infoNumber, const char* name) {
  TableInfoRecord rec;
  // The whole record is read and written back, so changing the name keeps the other fields.
  if (Code c = InfoRecordRead(h, infoNumber, &rec); c != kDone) return c;
  // Clears the full field so that no tail of a longer old name stays behind a shorter one.
  std::memset(rec.name, 0, sizeof rec.name);
  TextCopy(rec.name, sizeof rec.name, name ? name : "");
  return InfoRecordWrite(h, infoNumber, &rec);
}

[[nodiscard]] Code TableFlagsGet(EstFileHandle* h, int16_t table, int16_t type, uint16_t* flags) {
  *flags = 0;
  if (TableSlot* s = SlotFind(h, table, type)) {
    *flags = s->flags;
    // For an open table the directory bits are added to the slot's: slot 0x0100 and entry 0x1000
    // give 0x1100.
    for (int i = 0; i < h->dirUsed; ++i)
      if (DirEntryIs(h->header.dir[i], table, type)) *flags = static_cast<uint16_t>(*flags | h->header.dir[i].flags);
    return kDone;
  }
  for (int i = 0; i < h->dirUsed; ++i) {
    // For a table that is not open, the first matching entry alone decides.
    if (DirEntryIs(h->header.dir[i], table, type)) {
      *flags = h->header.dir[i].flags;
      return kDone;
    }
  }
  return kEstNotFound;
}

[[nodiscard]] Code TableFlagsAdd(EstFileHandle* h, int16_t table, int16_t type, uint16_t flags) {
  return SlotFlagsAdd(h, table, type, flags);
}

[[nodiscard]] Code TableSortGet(EstFileHandle* h, int16_t table, int16_t type, TableSort* sort) {
  std::memset(sort, 0, sizeof *sort);
  // An open slot is preferred, since its definition may not have reached the info record yet.
  if (TableSlot* s = SlotFind(h, table, type)) {
    *sort = s->sort;
    return kDone;
  }
  if (!TableExists(h, table, type)) return kEstNotFound;
  if (!EstIsSortTable(table)) return kDone;
  TableInfoRecord rec;
  // A sort table's id is also the number of its info record.
  if (Code c = InfoRecordRead(h, table, &rec); c != kDone) return c;
  sort->options = rec.sortOptions;
  // Keeps the count within keys[4] whatever the file holds: 9 becomes 4, -1 becomes 0.
  sort->keyCount = std::clamp<int16_t>(rec.keyCount, 0, 4);
  std::memcpy(sort->keys, rec.keys, sizeof rec.keys);
  return kDone;
}

[[nodiscard]] Code TableSortSet(EstFileHandle* h, int16_t table, int16_t type, const TableSort& sort) {
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, true, &s); c != kDone) return c;
  s->sort = sort;
  s->sort.keyCount = std::clamp<int16_t>(sort.keyCount, 0, 4);
  uint16_t f = 0;
  if (sort.options & 0x10) f |= kTableFlagAssemblies;
  if (sort.options & 0x02) f |= kTableFlagScratch32;
  if (sort.options & 0x04) f |= kTableFlagScratch33;
  if (sort.options & 0x08) f |= kTableFlagType31;
  // Bits are only added: options 0x12 add 0x1000 and 0x4000, and clearing an option later leaves
  // its flag set.
  s->flags = static_cast<uint16_t>(s->flags | f);
  s->sortChanged = true;
  // A flush skips the chunks of a slot with no dirty bits, so the last row is marked although no
  // offset changed. Choosing the last row spares the earlier chunks; an empty table marks row 0.
  SlotMarkChanged(s, std::max(0, s->count - 1));
  return SlotFlushUnlessBulk(h, s);
}

[[nodiscard]] Code TableOffsetGet(EstFileHandle* h, int16_t table, int16_t type, int32_t index, int32_t* offset) {
  *offset = 0;
  TableSlot* s = nullptr;
  if (Code c = SlotGet(h, table, type, false, &s); c != kDone) return c;
  return SlotOffset(h, s, index, true, offset);
}

[[nodiscard]] Code TableOffsetsInsert(EstFileHandle* h, int16_t table, int16_t type, const int32_t* offsets,
                                      int32_t count, int32_t* firstIndex) {
  return OffsetsInsert(h, table, type, offsets, count, firstIndex);
}

[[nodiscard]] Code TableOffsetsInsertAt(EstFileHandle* h, int16_t table, int16_t type, int32_t index,
                                        const int32_t* offsets, int32_t count) {
  return OffsetsInsertAt(h, table, type, index, offsets, count);
}

int TablesList(EstFileHandle* h, int16_t type, TableAddress* out, int max) { return SlotsList(h, type, out, max); }

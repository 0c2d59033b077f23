// The store's first floor above raw file access: open-table slots, their
// index chunks, the directory and the flush protocol, and the table info
// records. Private to src/store; calls only est_handle.h below it. The record
// floor (record_internal.h), the item cache and the public table calls are
// built on it.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "store/est_format.h"

struct EstFileHandle;
struct TableSlot;
struct TableAddress;

inline bool DirEntryIs(const DirEntry& e, int16_t table, int16_t type) {
  return e.tableId == table && e.recordType == type;
}

// ---- Chunks, the directory and flushing (table_flush.cpp) ---------------------------

// True when some chunk of the slot waits to be rewritten.
bool SlotIsDirty(const TableSlot* s);
// Marks the table changed from `index` on.
void SlotMarkChanged(TableSlot* s, int32_t index);
// Directory positions of the table's chunks in order. Returns how many (at
// most kTableMaxChunks + 1, so a corrupt directory shows as too many).
int DirPositions(const FileHeader& hd, int dirUsed, int16_t table, int16_t type, int* pos);
// Computes dirUsed (the directory ends at the first entry with table id 0 or chunk offset 0).
void DirScan(EstFileHandle* h);
// The number of records the directory lists for a table, and whether it has any entry.
int32_t DirCount(const EstFileHandle* h, int16_t table, int16_t type, bool* exists);
// Writes the directory in `next` as the new header; on success it becomes the handle's.
[[nodiscard]] Code DirCommit(EstFileHandle* h, const FileHeader& next, Code failure);
// Frees every directory entry of a table: one header write, then the freed
// chunks' headers are cleared.
[[nodiscard]] Code DirFreeTable(EstFileHandle* h, int16_t table, int16_t type);
// Writes the index changes of the given slots as one group (chunks, header,
// two commits, see the note in table_flush.cpp). *written is set when the
// group reached the file; the first failure is returned. Sort definitions
// are not stored here (SlotFlush does that).
[[nodiscard]] Code ChunksFlush(EstFileHandle* h, TableSlot** slots, int n, bool* written);

// ---- Slots and table info records (table_slot.cpp) -----------------------------------

// The slot holding the table, or null. Does not load.
TableSlot* SlotFind(EstFileHandle* h, int16_t table, int16_t type);
// The table's slot, loaded when needed. With `create` a missing table gets
// an empty slot that its first flush writes; without, a missing table gives
// 51 and *out null.
[[nodiscard]] Code SlotGet(EstFileHandle* h, int16_t table, int16_t type, bool create, TableSlot** out);
// The table's slot; a missing table is created (its empty chunk flushed
// unless a bulk copy runs) and the file marked changed.
[[nodiscard]] Code SlotEnsure(EstFileHandle* h, int16_t table, int16_t type, TableSlot** out);
// The offset at `index`; 51 when beyond the count or 0 where 0 is not allowed.
[[nodiscard]] Code SlotOffset(EstFileHandle* h, TableSlot* s, int32_t index, bool allowZero, int32_t* offset);
// Grows the index to hold `count` offsets.
[[nodiscard]] Code SlotReserve(TableSlot* s, int32_t count);
// Empties a slot and frees its index.
void SlotRelease(TableSlot* s);
// Flushes the slot's changes and then its sort definition when it changed
// (or nothing when clean).
[[nodiscard]] Code SlotFlush(EstFileHandle* h, TableSlot* s);
// Flushes unless a bulk copy runs.
[[nodiscard]] Code SlotFlushUnlessBulk(EstFileHandle* h, TableSlot* s);
// Flushes every slot with changes, together: the number of commits does not
// grow with the number of tables. The first failure is returned.
[[nodiscard]] Code SlotsFlushAll(EstFileHandle* h);
// The same, with `unpinnedOnly` for the slots not pinned only.
[[nodiscard]] Code SlotsFlushDirty(EstFileHandle* h, bool unpinnedOnly);
// What TableExists, TableCount, TableFlagsAdd and TablesList of table.h give,
// for the floors above this one.
bool SlotExists(EstFileHandle* h, int16_t table, int16_t type);
int32_t SlotCount(EstFileHandle* h, int16_t table, int16_t type);
[[nodiscard]] Code SlotFlagsAdd(EstFileHandle* h, int16_t table, int16_t type, uint16_t flags);
int SlotsList(EstFileHandle* h, int16_t type, TableAddress* out, int max);
// The table info record of info number `n` (0..127); a missing one reads as
// an empty record. Writing creates table (4,30) when missing, appends the
// record when its slot is empty and rewrites it in place otherwise. 51 for
// a number out of range.
[[nodiscard]] Code InfoRecordRead(EstFileHandle* h, int n, TableInfoRecord* rec);
[[nodiscard]] Code InfoRecordWrite(EstFileHandle* h, int n, const TableInfoRecord* rec);

// Tables: ordered lists of record offsets addressed by (table id, record
// type), kept in index chunks listed by the file header's directory and
// loaded into a few open-table slots (least recently used one evicted).
//
// Table ids and flags are in est_format.h. Every function that changes an
// index flushes and commits it at once, except inside a bulk copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "store/est_format.h"

struct EstFileHandle;

// True when the table is open in a slot or listed in the directory.
bool TableExists(EstFileHandle* h, int16_t table, int16_t type);
// The record count, 0 for a missing table. Refreshes an open table's use.
int32_t TableCount(EstFileHandle* h, int16_t table, int16_t type);
// Creates an empty table (one directory entry with an empty chunk) unless it
// exists, then loads it. 65280 when the directory is full, 53/55 on a write
// failure, 50/54 when an existing table cannot be loaded. Table (4,30) is
// created with its 128 slots, all 0.
[[nodiscard]] Code TableEnsure(EstFileHandle* h, int16_t table, int16_t type);
// Frees the table's directory entries (one header write) and its slot, then
// releases its scratch records to the free list (sort tables with headings
// or totals; a crash in between only leaves them unused). 0 also for a
// missing table.
[[nodiscard]] Code TableDrop(EstFileHandle* h, int16_t table, int16_t type);
// Writes the open table's unflushed index chunks and directory entries and
// commits. 0 when the table is not open or has nothing to write; 65280 when
// it needs a directory entry and all 202 are used.
[[nodiscard]] Code TableFlush(EstFileHandle* h, int16_t table, int16_t type);

// Moves the table info record of `infoNumber` (0..127) between table (4,30)
// and the handle's work record. A missing record reads as an empty one (size
// 160, type 30, class 30). 51 for a number out of range.
[[nodiscard]] Code TableInfoRead(EstFileHandle* h, int infoNumber);
[[nodiscard]] Code TableInfoWrite(EstFileHandle* h, int infoNumber);
// The handle's 160-byte work record.
TableInfoRecord* TableInfoWork(EstFileHandle* h);

// The display name of a table info record (at most 35 characters are kept).
[[nodiscard]] Code TableNameGet(EstFileHandle* h, int infoNumber, char* buffer, size_t size);
[[nodiscard]] Code TableNameSet(EstFileHandle* h, int infoNumber, const char* name);

// ---- What the sorting and copying code needs from the store ----------------------

// A sort definition as the store keeps it in a sort table's slot and info record.
struct TableSort {
  int32_t options;
  int16_t keyCount;  // 0..4
  SortKey keys[4];
};

// The table's flags (slot flags when open, else its first directory entry).
// 51 for a missing table.
[[nodiscard]] Code TableFlagsGet(EstFileHandle* h, int16_t table, int16_t type, uint16_t* flags);
// ORs `flags` into the table's slot and directory entries and writes the
// entries (used to mark a sort table out of date, 0x0100). 51 when missing.
[[nodiscard]] Code TableFlagsAdd(EstFileHandle* h, int16_t table, int16_t type, uint16_t flags);
// The sort definition of an open or stored table (zero when it has none).
[[nodiscard]] Code TableSortGet(EstFileHandle* h, int16_t table, int16_t type, TableSort* sort);
// Sets the definition of a table (loading it), and the table flags its
// options imply (0x10 -> 0x1000, 0x02 -> 0x4000, 0x04 -> 0x2000,
// 0x08 -> 0x8000); it reaches the table info record at the next flush.
[[nodiscard]] Code TableSortSet(EstFileHandle* h, int16_t table, int16_t type, const TableSort& sort);

// The file offset at `index` (0 for an empty slot of table (4,30)). 51 when
// the index is at or beyond the count.
[[nodiscard]] Code TableOffsetGet(EstFileHandle* h, int16_t table, int16_t type, int32_t index, int32_t* offset);
// Inserts `count` offsets of records already in the file into the table
// (created when missing) by its rules: after the insert-after-assembly run in
// (2,16), at their sorted places in a sort table (or only marking it out of
// date, see RecordsAppend), else at the end. Flushes unless in a bulk copy.
// *firstIndex, when given, receives the index of the first one (-1 when none
// was listed).
[[nodiscard]] Code TableOffsetsInsert(EstFileHandle* h, int16_t table, int16_t type, const int32_t* offsets,
                                      int32_t count, int32_t* firstIndex = nullptr);
// Inserts offsets at `index` (0..count) as they are, without sort rules.
[[nodiscard]] Code TableOffsetsInsertAt(EstFileHandle* h, int16_t table, int16_t type, int32_t index,
                                        const int32_t* offsets, int32_t count);

// A table address.
struct TableAddress {
  int16_t table;
  int16_t type;
};
// Lists the distinct tables of the file (open slots first, then the
// directory in order) whose record type is `type` (any type when -1), up to
// `max`. Returns how many were stored.
int TablesList(EstFileHandle* h, int16_t type, TableAddress* out, int max);

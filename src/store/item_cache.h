// The item cache: 128 direct-mapped slots (row mod 128) of 400-byte records
// of the table the sheet shows, so scrolling reads each item once and edits
// wait in memory until they are evicted, flushed or committed.
//
// Because slots are keyed by row, a caller that inserts into or deletes from
// the cache's table flushes the cache before the change and invalidates it
// after.
#pragma once

#include <cstdint>

#include "platform/os/code.h"

struct EstFileHandle;

// The cached 400-byte record at `row` of the cache's table, or null when it
// cannot be read (or a dirty occupant cannot be written back: it stays
// cached and dirty). Edit it in place and set header flag 0x0001 (offset 4)
// to have it written back. While the gross-costs view is on, the copy is a
// gross view (flag 0x0002) that is never written back.
uint8_t* ItemCacheGet(EstFileHandle* h, int32_t row);
// Writes back every dirty occupant of type 16 or 43 that is not a gross
// copy. Gives the first failure; a copy that failed stays dirty.
[[nodiscard]] Code ItemCacheFlush(EstFileHandle* h);
// Empties every slot without writing.
void ItemCacheInvalidate(EstFileHandle* h);
// Empties the slot of `row` when it holds that row, without writing: its
// unwritten changes are dropped and the next ItemCacheGet reads it again.
// True when a copy of the row was dropped.
bool ItemCacheDiscard(EstFileHandle* h, int32_t row);
// True when a cached copy waits to be written back.
bool ItemCacheIsDirty(const EstFileHandle* h);

// Switches the cache to another item table (2 or a sort table): flushes,
// switches, empties. A failed flush keeps the old table.
[[nodiscard]] Code ItemCacheTableSet(EstFileHandle* h, int16_t table);
int16_t ItemCacheTable(const EstFileHandle* h);

// Keys the cache by file offset (slot = (offset / 16) mod 128) as a read
// cache for a long sorted insertion, served by RecordReadAt; off returns it
// to rows. Both flush first (a failed flush refuses) and empty the cache.
[[nodiscard]] Code ItemCacheKeyByOffset(EstFileHandle* h, bool on);

// Sort tables: one per ordering of the estimate's items (ids 96..127), found
// by their definition, built on demand, kept up to date by sorted insertion
// while they have no row options, marked out of date by edits that could
// break their order, and dropped before their next use.
//
// Sort tables, their rows and scratch records are derived data: building,
// showing and dropping them never sets the file's changed bit.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "store/table.h"

struct EstFileHandle;

// The extra sort table ids beyond 96..100 (the second number of the
// "Preferences" setting, 0..28); pushed by the settings when they load.
void SortTableIdsExtraSet(int extra);
int SortTableIdsExtra();

// The id (96..127) of the sort table of (type) with exactly this definition,
// built when none exists: the first unused id of 96..100+N, else the least
// recently used sort table's id (dropped first). 32 when the main table (2,
// type) does not exist; a build failure gives its code (54 an unreadable
// item, 50 an offset 0, 65280 out of memory) and leaves no table.
[[nodiscard]] Code SortTableFor(EstFileHandle* h, int16_t type, int keyCount, const SortKey* keys, int32_t options,
                                int16_t* table);

// Builds sort table (table, type) from the main table: the items by sorted
// insertion order (a stable sort), the category filter, the generated rows.
// A table of that id is dropped first.
[[nodiscard]] Code SortTableBuild(EstFileHandle* h, int16_t table, int16_t type, const TableSort& sort);

// What the sheet shows: flushes the item cache, drops the out-of-date sort
// tables, then lets the item cache work on the sort table of the definition
// (with kSortGross added while Show Gross Costs is on and the details are
// hidden) or on the main table when the definition has neither keys nor
// options. *shown receives that table's id.
[[nodiscard]] Code SortTableShow(EstFileHandle* h, int keyCount, const SortKey* keys, int32_t options,
                                 int16_t* shown = nullptr);

// On every item write (both given) and delete (newItem null): marks the sort
// tables of `type` that the change could affect out of date.
void SortTablesMarkChanged(EstFileHandle* h, int16_t type, const uint8_t* newItem, const uint8_t* oldItem);
// Drops the sort tables of `type` that are out of date / built for the gross view.
[[nodiscard]] Code SortTablesDropStale(EstFileHandle* h, int16_t type);
[[nodiscard]] Code SortTablesDropGross(EstFileHandle* h, int16_t type);

// Drops a sort table; every scratch record it lists goes back to the free list.
[[nodiscard]] Code SortTableDrop(EstFileHandle* h, int16_t table, int16_t type);

// Installs the item rules the store applies: the comparison, the category
// filter and the out-of-date rule (g_hookItemsCompare, g_hookItemCategories,
// g_hookItemsMarkChanged).
void SortHooksInstall();

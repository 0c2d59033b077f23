// The rules of the estimate's items that the store applies but does not own:
// item comparison and the out-of-date rule of sort tables, the category
// filter, the gross-costs view of cached items and the "Sorting..." note.
// The estimate code installs them with HookSet/Set; CoreInit restores these
// quiet defaults.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/hook.h"
#include "store/table.h"

struct EstFileHandle;

// Compares two 400-byte records under a sort definition: <0, 0 or >0. A
// failure is stored in *error (first one wins); the insertion then stops with
// it. With the default left in place, an insert into a sort table that would
// need it marks the table out of date instead.
extern Hook<int(EstFileHandle* h, const TableSort* sort, const uint8_t* a, const uint8_t* b, Code* error)>
    g_hookItemsCompare;

// The item categories of a record (bit 0 labor, 1 material, 2 equipment,
// 3 subcontractor, 4 other), matched against a sort table's category byte.
// Default: every category.
extern Hook<int(const uint8_t* item)> g_hookItemCategories;

// Called on every item write (both records given) and delete (newItem null),
// to mark the sort tables the change could affect out of date. Default: none.
extern Hook<void(EstFileHandle* h, int16_t type, const uint8_t* newItem, const uint8_t* oldItem)>
    g_hookItemsMarkChanged;

// Whether the gross-costs view is on. Default: off.
extern Hook<bool()> g_hookGrossCostsShown;
// Turns a 400-byte copy into its gross-costs view in place; `row` is its row
// in the item cache's table (generated rows are summed from the rows around
// them), -1 for a copy outside the cache. Default: leaves it as it is.
extern Hook<void(EstFileHandle* h, int32_t row, uint8_t* record)> g_hookGrossView;

// Shows and hides the "Sorting..." note around long sorted insertions.
extern Hook<void(const char* text)> g_hookStoreNoteShow;
extern Hook<void()> g_hookStoreNoteHide;

// The standard tables of a new estimate, and creating a work-breakdown list.
#pragma once

#include <cstdint>

#include "platform/os/code.h"

struct EstFileHandle;

// Gives a newly created file its standard tables, in this order: the
// table-info table (4,30) with 128 empty slots, the item table (2,16), list 48
// "Location" with its "(Unassigned)" entry, and list 43 "Assembly" with its
// "(No Assembly)" record. Gives 0 or the first failing store code.
[[nodiscard]] Code EstimateInitialize(EstFileHandle* h);

// Creates list table (2, listType) for listType 40..55 or 64..66 unless it
// exists, names it `name` (its default name when null or empty, at most 35
// characters kept) and gives it its first entry: the 400-byte "(No Assembly)"
// record for list 43, a 64-byte "(Unassigned)" entry for the others.
// kAlreadyDone when the list exists (nothing changes); kNotDone for any other
// table number; else 0 or the first failing store code.
[[nodiscard]] Code EstimateListCreate(EstFileHandle* h, int16_t listType, const char* name);

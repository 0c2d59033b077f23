// The estimate's work-breakdown lists (tables (2, 40..55)): their names,
// their entries, and the items' values that point at them. An item's value
// for list t is the 16-bit entry number at byte 260 + 2t; 0 is "no value".
// List 43 holds whole assembly records; its entries are found by position
// only. Creating a list is EstimateListCreate (estimate_init.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/item_edit.h"
#include "platform/os/code.h"

struct EstFileHandle;

inline constexpr char kListUnused[] = "(unused)";
inline constexpr char kListNone[] = "(none)";
inline constexpr char kEntryUnassignedText[] = "(unassigned)";

// The list's display name into `out`; kNotFound when the list does not exist
// or is not one of 40..55. In a file older than the current format (while it
// is converted) the name is that of the list's entry 0.
[[nodiscard]] Code EstimateListName(EstFileHandle* h, int16_t list, char* out, size_t size);
// Renames an existing list (at most 35 characters kept). kNotFound when missing.
[[nodiscard]] Code EstimateListRename(EstFileHandle* h, int16_t list, const char* name);
// Deletes the list, then sets every item's value for it to 0 (every item is
// rewritten, also those whose value was 0). kNotFound when missing.
[[nodiscard]] Code EstimateListDelete(EstFileHandle* h, int16_t list);

// The number of the entry named exactly `name` (case counts), from 1 on;
// kNotFound when none has it or the list is missing or list 43.
[[nodiscard]] Code EstimateListFind(EstFileHandle* h, int16_t list, const char* name, int16_t* number);
// Finds the entry, or appends it (the list is created with its default name
// when missing); *number receives its number. kNotDone for list 43 or a list
// number outside 40..55.
[[nodiscard]] Code EstimateListFindOrAdd(EstFileHandle* h, int16_t list, const char* name, int16_t* number);
// The entry's text: "(unassigned)" for 0; the assembly's name in list 43.
[[nodiscard]] Code EstimateListEntryText(EstFileHandle* h, int16_t list, int16_t number, char* out, size_t size);
// Rewrites entry `number` (1 on) with `name`. 51 when it is not there.
[[nodiscard]] Code EstimateListEntryRewrite(EstFileHandle* h, int16_t list, int16_t number, const char* name);
// Deletes entry `number` (1 on) and renumbers every item: its number becomes
// 0, larger ones drop by 1, smaller ones stay. 51 when it is not there.
[[nodiscard]] Code EstimateListEntryDelete(EstFileHandle* h, int16_t list, int16_t number);

// The valid-name rule of typed list and entry names: at most 39 characters
// are read, blanks and tabs around them removed; empty, "(unused)" and
// "(none)" are refused. True with the name (cut to 35 characters) in `out`.
bool EstimateListNameValid(const char* text, char* out, size_t size);

// An ItemListAccess over the open estimate, for typed cells and CSV columns.
ItemListAccess EstimateListAccess(EstFileHandle* h);

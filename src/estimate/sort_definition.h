// The sort definition of a view: up to four keys over item fields and the
// options that limit it to cost categories and add generated rows. The store
// keeps it as a TableSort in the sort table's slot and info record.
//
// The option bits are stored in filters and estimate files: do not renumber.
#pragma once

#include <cstdint>

#include "store/est_format.h"
#include "store/table.h"

inline constexpr int32_t kSortHideDetails = 0x0001;    // item rows left out
inline constexpr int32_t kSortHeadings = 0x0002;       // a heading row before each group
inline constexpr int32_t kSortTotals = 0x0004;         // a subtotal row after each group
inline constexpr int32_t kSortSeparators = 0x0008;     // a blank row after each group
inline constexpr int32_t kSortAssemblies = 0x0010;     // grouped by assembly, the assembly's row first
inline constexpr int32_t kSortHeadingTotals = 0x0020;  // a heading row carrying the group's totals
inline constexpr int32_t kSortGross = 0x0040;          // built for the Show Gross Costs view
inline constexpr int32_t kSortCategoryMask = 0xFF00;   // bits 8..15: kCategory... of item.h

inline constexpr int32_t kSortRowOptions = 0x003F;  // any of these: rebuilt, never updated in place
inline constexpr int32_t kSortDeleteMask = 0x003F;  // a delete makes such a table out of date
inline constexpr int32_t kSortTotalsMask = 0x0024;  // sums shown: a changed sum makes it out of date

inline constexpr int kSortKeysMax = 4;

// Blank placement of a key (SortKey.blanks).
inline constexpr uint8_t kBlanksAfter = 0;  // after the others ascending, before them descending
inline constexpr uint8_t kBlanksLast = 1;
inline constexpr uint8_t kBlanksFirst = 2;

// The key of the groups of an assembly view: the assembly index (kind 35).
SortKey SortAssemblyKey();

// A key on item field `number` of the field list (item_fields.h); a zero key
// for a number outside it.
SortKey SortKeyForField(int number, bool descending = false, uint8_t blanks = kBlanksAfter);

// True when two definitions give the same table: the options, the key count
// and every used key's offset, width, kind, argument, direction and blank
// placement agree.
bool SortDefinitionsEqual(const TableSort& a, const TableSort& b);

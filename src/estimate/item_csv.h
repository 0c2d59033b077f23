// Estimate items from CSV text, for the command-line companion's `add`.
//
// Format: UTF-8 (an initial byte-order mark is skipped), cells separated by
// commas, records ended by LF, CRLF or CR; a cell in double quotes may hold
// commas, line ends and doubled quotes. Lines with nothing on them are skipped.
// The first record names the columns: item field names of the field list,
// compared without regard to case and surrounding blanks, each at most once.
// A column may be any field a user can type into except the work-breakdown
// lists (unless list access is given) and, while unit names cannot be parsed,
// the unit fields; and "CSI Minor Section Code" as a whole number.
//
// Each further record is one new item. It starts empty (quantity 0, no unit,
// every cost 0) and its cells are applied from left to right through the same
// editing rules as a typed cell (ItemFieldEdit), so later columns derive from
// earlier ones: put the rates, prices, productivities, waste and conversion
// before "Takeoff Quantity", which then derives every cost. An empty cell sets
// nothing. A text must fit its field, a number must read completely (commas
// allowed, at most 20 characters without them) and be finite.
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/item.h"
#include "estimate/item_edit.h"
#include "platform/os/code.h"

struct ItemCsvError {
  long line;         // line of the input where the bad record starts (1 = first line); 0 none
  char reason[200];  // UTF-8, without the line number
};

// Reads every record of `n` bytes of CSV into new items of type 16 with
// creation date `created` and the kItemChanged flag clear. At most `maxItems`
// items are accepted.
// kDone: *items (MemAlloc'd, freed by the caller with MemFree; null when
// *count is 0) and *count are set. kNotDone: the input is refused, `error`
// tells where and why, nothing is returned. kOutOfMemory: nothing is returned.
// With `lists`, work-breakdown columns name entries, found or added through it.
[[nodiscard]] Code ItemCsvRead(const char* bytes, size_t n, int32_t created, long maxItems, EstItem** items,
                               long* count, ItemCsvError* error, const ItemListAccess* lists = nullptr);

// True when field `number` may be a column of the CSV.
bool ItemCsvFieldUsable(int number);

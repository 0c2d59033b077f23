// The rows a report prints: a temporary view of the estimate (a sort table,
// derived data that never marks the file changed) walked row by row, and the
// print range applied so that groups stay whole.
#pragma once

#include <cstdint>
#include <vector>

#include "estimate/item.h"
#include "platform/os/code.h"
#include "store/est_format.h"

struct EstFileHandle;

// What the range rule needs of a row: its record type and its code at offset 16.
struct ReportRowKey {
  int16_t type;
  int32_t code;
};

// Which rows of a listing the range from..to keeps. An item row is kept when
// its code lies in the range. A generated row goes with its group: headings,
// heading totals and assembly rows with the items that follow them,
// subtotals and separators with the items before them; it is kept exactly
// when at least one item of that group is. A row with no items beside it (a
// view that hides the details) is judged by its own code.
void ReportRowsKeep(const ReportRowKey* rows, int32_t n, int32_t from, int32_t to, std::vector<uint8_t>* keep);

// A temporary view of the items: builds (or finds) the sort table of the
// definition and reads its rows' keys. *table receives its id.
[[nodiscard]] Code ReportViewOpen(EstFileHandle* h, int keyCount, const SortKey* keys, int32_t options, int16_t* table,
                                  std::vector<ReportRowKey>* rows);

// The keys of every row of view table `table`.
[[nodiscard]] Code ReportViewKeys(EstFileHandle* h, int16_t table, std::vector<ReportRowKey>* rows);

// Row `row` of the view.
[[nodiscard]] Code ReportViewRow(EstFileHandle* h, int16_t table, int32_t row, EstItem* out);

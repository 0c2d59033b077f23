// Generated rows of a sorted view: heading, subtotal, separator, assembly and
// heading-total rows listed between the groups of items with equal first
// sort key (or equal assembly index when grouped by assembly).
//
// Generated rows are records of their own: scratch records of types 32..34,
// the free list's placeholder (31) for separators, and the assembly records
// of list 43. Writing them is derived data: callers bracket it with
// EstDerivedBegin/End.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "store/table.h"

struct EstFileHandle;

// The rows of a view of `n` items given in sorted order (`items[i]` the
// 400-byte record at file offset `offsets[i]`), by the definition's options:
// *rows (MemAlloc'd, freed by the caller) and *count receive the listing.
// When the options generate nothing the listing is the items themselves.
// A read or write failure gives its code and nothing in *rows; 65280 when
// memory runs out.
[[nodiscard]] Code RowsGenerateList(EstFileHandle* h, const TableSort& sort, const uint8_t* const* items,
                                    const int32_t* offsets, int32_t n, int32_t** rows, int32_t* count);

// Rebuilds the listing of sort table (table, 16) from its items (the rows of
// other types it lists are left out first). A failure leaves the table as it
// was.
[[nodiscard]] Code RowsGenerate(EstFileHandle* h, int16_t table, bool grossView);

// The changed row range of the sheet: the first and last row whose item was
// edited since the last recalculation; first -1 when empty.
struct RowRange {
  int32_t first;
  int32_t last;
};

// One recomputed group: its first and last row and the row of its generated
// record (-1 when it has none).
struct RowGroup {
  int32_t first;
  int32_t last;
  int32_t row;
};

// After item edits: for a table with subtotals, assembly rows or heading
// totals, recomputes every group touching the changed rows and rewrites their
// generated rows (each one redrawn through g_hookRowRedraw). The range is
// clipped to the table and reset to empty afterwards, failed or not.
[[nodiscard]] Code RowsRecalcRange(EstFileHandle* h, int16_t table, int16_t type, RowRange* changed);

// Recomputes the group around row `row` of `table` and rewrites its generated
// row; *group (when given) receives where it lies.
[[nodiscard]] Code RowGroupRecalc(EstFileHandle* h, int16_t table, int32_t row, RowGroup* group);

// The gross-costs view of a generated row of the item cache's table, into
// `record` (the row's 400 bytes, changed in place): its sums become those of
// the gross items above it (a subtotal) or below it (the others); an assembly
// row other than "(No Assembly)" gets its unit prices re-derived. Rows of
// other types are left alone. A re-entrant call does nothing.
void RowGrossView(EstFileHandle* h, int32_t row, uint8_t* record);
// Recomputes the cached gross copy of row `rowIndex` of the item cache's
// table in its own slot.
void RowRecalcGross(EstFileHandle* h, int32_t rowIndex);

#include "platform/os/hook.h"

// Redraws row `row` of the sheet after its generated record was recomputed.
// Quiet default.
extern Hook<void(EstFileHandle* h, int32_t row)> g_hookRowRedraw;

// The totals: the five cost categories of the estimate's items, net
// markups, gross markups, bonds and sales taxes, and the rows of the Totals
// Page. Everything is recomputed from the file whenever it is shown; only
// the markup and bond records are stored.
//
// All figures are doubles; nothing is rounded here (only the display does).
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/item.h"
#include "estimate/markup.h"
#include "platform/os/code.h"

struct EstFileHandle;

// Totals Page rows: {type, index}, at most kTotalsRowsMax.
inline constexpr int kTotalsRowsMax = 135;
inline constexpr int16_t kTotalsRowBlank = 1;
inline constexpr int16_t kTotalsRowCategory = 2;     // index 0..4: labor, material, subcontractor, equipment, other
inline constexpr int16_t kTotalsRowNetMarkup = 3;    // index: into the markups
inline constexpr int16_t kTotalsRowGrossMarkup = 4;  // index: into the markups
inline constexpr int16_t kTotalsRowTax = 5;          // index: into the markups
inline constexpr int16_t kTotalsRowNetCosts = 6;     // "  Net Costs Subtotal"
inline constexpr int16_t kTotalsRowAfterNet = 7;     // "  SubTotal" after net markups
inline constexpr int16_t kTotalsRowAfterGross = 8;   // "  SubTotal" after gross markups
inline constexpr int16_t kTotalsRowBond = 9;         // index: into the bonds
inline constexpr int16_t kTotalsRowTotal = 10;       // "  Total Estimate"
inline constexpr int16_t kTotalsRowWithTaxes = 11;   // "  Total Estimate with Taxes"

struct TotalsRow {
  int16_t type;
  int16_t index;
};

// The categories in the order of the rows and of the block.
inline constexpr int kCategories = 5;  // labor, material, subcontractor, equipment, other

struct Totals {
  double category[kCategories];  // totals
  double hours[kCategories];     // labor and equipment hours; the others stay 0
  double share[kCategories];     // of the net costs; 0 when those are 0
  double netCosts;               // the sum of the five
  double afterNet;               // + net markups
  double afterGross;             // + gross markups
  double total;                  // + bonds: "  Total Estimate"
  double totalWithTaxes;         // + sales taxes
  int32_t bondCount;
  BondRecord bonds[kBondsMax];
  // Markups grouped by kind: net (0, 1), then gross (2), then taxes.
  int32_t markupCount, netCount, grossCount, taxCount;
  int32_t markupCapacity;  // markupCount + 10
  MarkupRecord* markups;   // from MemAlloc, freed by TotalsFree
  int32_t rowCount;
  TotalsRow rows[kTotalsRowsMax];
  int32_t computed;  // 1 once TotalsCompute filled the figures for the loaded markups
};

// The program's block for the open estimate, made on first use; null when
// there is no memory for it.
Totals* TotalsCurrent();
// Frees what a block holds (its markups) and zeroes it.
void TotalsFree(Totals* t);

// Flushes the item cache, then loads the bonds and markups into `t` (a
// lump-sum markup of kind 0 or 1 becomes kind 2; the kinds are grouped
// stably and the records from the first moved one on are written back in
// their new places) and rebuilds the rows. Loading stops at the first record
// that cannot be read. 65282 when out of memory.
[[nodiscard]] Code MarkupsLoad(EstFileHandle* h, Totals* t);
// Loads, then recomputes every figure of `t` from the items and rebuilds
// the rows. A failure to read the items gives its code; the block then holds
// the items read so far.
[[nodiscard]] Code TotalsCompute(EstFileHandle* h, Totals* t);
// The rows of the Totals Page for the block's markups and bonds.
void TotalsRowsBuild(Totals* t);

// Applies the first `count` markups (grouped as a block holds them) to one
// item: each percentage markup that applies adds its share of the item to
// its amount; with `grossView` the item's costs are rewritten to include the
// net and gross markups (and any taxes among the first `count`), a gross lump
// sum spread by `netCostsTotal`.
void ItemMarkupShares(EstItem* item, MarkupRecord* markups, int count, bool grossView, double netCostsTotal);
// Multiplies each category of the item by 1 + factor[k] (labor, material,
// subcontractor, equipment, other) with its rate or price, then re-derives
// the unit prices and the grand total.
void ItemScaleByFactors(EstItem* item, const double factor[kCategories]);

// The gross-costs view of a cached 400-byte record (installed as the store's
// gross-view hook): items get the net and gross markups of the program's
// block, a gross lump sum spread over the subtotal after net markups of the
// last TotalsCompute (so the items' grand totals add up to the subtotal
// after gross markups); scratch rows of types 31 and 32 and the
// "(No Assembly)" row are left as they are. Compute the totals before the
// view goes on: a block that was never computed leaves records as they are.
void ItemShowGross(EstFileHandle* h, uint8_t* record);
// Installs the store's gross-view hook (ItemShowGross for items, the
// generated rows' own view for the rows summed from them) and `shown` as
// its on/off question.
void TotalsHooksInstall(bool (*shown)(void* ctx), void* ctx);

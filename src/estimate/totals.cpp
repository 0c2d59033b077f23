// Loading the markups and bonds, computing the totals, and the rows of the
// Totals Page.
#include "estimate/totals.h"

#include <cstring>

#include "estimate/rows_generate.h"
#include "platform/os/mem.h"
#include "store/est_derived.h"
#include "store/est_file.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/store_hooks.h"
#include "store/table.h"

namespace {

Totals* g_totals = nullptr;

// Kinds 0 and 1 form group 0, kind 2 group 1 and higher kinds group 2, the order in which the
// totals walk the markups.
int GroupOf(const MarkupRecord& m) { return m.kind < kMarkupGross ? 0 : m.kind == kMarkupGross ? 1 : 2; }

// Reads the bonds, at most kBondsMax, stopping at the first failure.
void BondsLoad(EstFileHandle* h, Totals* t) {
  t->bondCount = 0;
  int32_t n = TableCount(h, kMarkupTable, kBondRecordType);
  for (int32_t i = 0; i < n && t->bondCount < kBondsMax; ++i) {
    BondRecord b;
    if (RecordRead(h, kMarkupTable, kBondRecordType, i, &b, sizeof b) != kDone) break;
    b.name[sizeof b.name - 1] = '\0';
    int16_t steps = b.stepCount;
    // An out-of-range step count is replaced in memory only; the bond record in the file is not
    // rewritten.
    if (steps < 0 || steps > kBondSteps) b.stepCount = BondStepCount(b);
    t->bonds[t->bondCount++] = b;
  }
}

// Groups the markups stably (net, gross, taxes) and writes back the records
// from the first one that moved.
[[nodiscard]] Code MarkupsGroup(EstFileHandle* h, Totals* t) {
  int32_t n = t->markupCount;
  // Asking for at least one record keeps the size above zero, so a null result means out of memory
  // and not an empty list.
  auto* grouped = static_cast<MarkupRecord*>(MemAlloc(sizeof(MarkupRecord) * static_cast<size_t>(n ? n : 1)));
  if (!grouped) return kOutOfMemoryTotals;
  int32_t at = 0, counts[3] = {0, 0, 0};
  // One pass per group keeps the file order inside each group. Kinds 0, 3, 1, 2 become 0, 1, 2, 3
  // with counts 2, 1, 1; the first record stays put, so writing starts at index 1.
  for (int g = 0; g < 3; ++g)
    for (int32_t i = 0; i < n; ++i)
      if (GroupOf(t->markups[i]) == g) {
        grouped[at++] = t->markups[i];
        ++counts[g];
      }
  int32_t firstMoved = -1;
  for (int32_t i = 0; i < n && firstMoved < 0; ++i)
    if (memcmp(&grouped[i], &t->markups[i], sizeof(MarkupRecord)) != 0) firstMoved = i;
  memcpy(t->markups, grouped, sizeof(MarkupRecord) * static_cast<size_t>(n));
  MemFree(grouped);
  t->netCount = counts[0];
  t->grossCount = counts[1];
  t->taxCount = counts[2];
  // A read-only handle (the companions) keeps the order in memory only. The
  // order is the file's own upkeep, not a change: it leaves the changed bit
  // as it was, so an estimate only looked at closes without asking.
  if (firstMoved < 0 || EstFileIsReadOnly(h)) return kDone;
  // The value returned here must go back to EstDerivedEnd, so a failed write ends the loop below
  // instead of returning from it.
  uint16_t was = EstDerivedBegin(h);
  Code c = kDone;
  for (int32_t i = firstMoved; i < n && c < kFirstMessage; ++i)
    c = RecordWrite(h, kMarkupTable, kMarkupRecordType, i, &t->markups[i], sizeof(MarkupRecord));
  EstDerivedEnd(h, was);
  return c < kFirstMessage ? kDone : c;
}

struct ItemSums {
  Totals* t;
};

// Called by RecordsForEach for each item. Besides the category sums it lets ItemMarkupShares add
// the item's part to the percentage markups, so their amounts are complete only after the last
// item. The gross view is off, so no spreading total is needed.
[[nodiscard]] Code AddItem(int32_t, void* buffer, void* context) {
  Totals* t = static_cast<ItemSums*>(context)->t;
  EstItem item;
  memcpy(&item, buffer, sizeof item);
  t->category[0] += item.laborTotal;
  t->hours[0] += item.laborHours;
  t->category[1] += item.matTotal;
  t->category[2] += item.subTotal;
  t->category[3] += item.equipTotal;
  t->hours[3] += item.equipHours;
  t->category[4] += item.otherTotal;
  ItemMarkupShares(&item, t->markups, t->markupCount, false, 0.0);
  return kDone;
}

// The bond's amount on base `b`: each step charges its rate on its band; a
// base inside a step, or a limit below the one before, ends the bond there.
double BondAmount(const BondRecord& bond, double base) {
  // With steps of 2% up to 100000 and 1% up to 500000, a base of 250000 gives 2000 for the first
  // band and 1500 for the remaining 150000, together 3500. A base above the last limit is charged
  // only up to that limit.
  double amount = 0.0, lower = 0.0;
  int steps = bond.stepCount;
  for (int j = 0; j < steps && j < kBondSteps; ++j) {
    double limit = bond.steps[j].limit, rate = bond.steps[j].rate;
    // A limit below the previous one makes its step open-ended: its rate applies to everything
    // above `lower`.
    if (base < limit || limit < lower) {
      amount += rate * (base - lower) * 0.01;
      return amount;
    }
    amount += (limit - lower) * rate * 0.01;
    lower = limit;
  }
  return amount;
}

// Rows past kTotalsRowsMax are dropped silently, so the array cannot overflow.
void Push(Totals* t, int16_t type, int16_t index) {
  if (t->rowCount < kTotalsRowsMax) t->rows[t->rowCount++] = TotalsRow{type, index};
}

}  // namespace

Totals* TotalsCurrent() {
  // The block must start zeroed: MarkupsLoad hands the old markups pointer to MemFree, and
  // `computed` has to read 0 until the first calculation.
  if (!g_totals) g_totals = static_cast<Totals*>(MemAllocZero(sizeof(Totals)));
  return g_totals;
}

void TotalsFree(Totals* t) {
  if (!t) return;
  MemFree(t->markups);
  // Only the contents go; the block itself stays allocated, so pointers from TotalsCurrent remain
  // usable.
  memset(t, 0, sizeof *t);
}

Code MarkupsLoad(EstFileHandle* h, Totals* t) {
  if (!t) return kOutOfMemoryTotals;
  if (Code c = ItemCacheFlush(h); c >= kFirstMessage) return c;
  // Cleared before anything is replaced, so the gross view does not combine new markups with old
  // figures. Only TotalsCompute sets it again.
  t->computed = 0;
  BondsLoad(h, t);
  int32_t n = TableCount(h, kMarkupTable, kMarkupRecordType);
  if (n > kMarkupsMax) n = kMarkupsMax;
  int32_t capacity = n + 10;
  // The new array is obtained before the old one is freed, so running out of memory leaves the
  // previous markups and their counts in place.
  auto* markups = static_cast<MarkupRecord*>(MemAlloc(sizeof(MarkupRecord) * static_cast<size_t>(capacity)));
  if (!markups) return kOutOfMemoryTotals;
  MemFree(t->markups);
  t->markups = markups;
  t->markupCapacity = capacity;
  t->markupCount = 0;
  for (int32_t i = 0; i < n; ++i) {
    MarkupRecord m;
    if (RecordRead(h, kMarkupTable, kMarkupRecordType, i, &m, sizeof m) != kDone) break;
    m.name[sizeof m.name - 1] = '\0';
    // This must precede the grouping, which then counts the lump sum as gross. MarkupsGroup
    // compares records already converted, so a changed kind alone causes no write.
    if (m.kind < kMarkupGross && !m.percent) m.kind = kMarkupGross;
    t->markups[t->markupCount++] = m;
  }
  Code c = MarkupsGroup(h, t);
  // Built even when writing back failed, because the markups are already grouped in memory by
  // then.
  TotalsRowsBuild(t);
  return c;
}

// The steps depend on their order: shares need the net costs, bonds need the subtotal after net
// markups, and taxes need the gross markups and the bonds.
Code TotalsCompute(EstFileHandle* h, Totals* t) {
  // 1.
  if (Code c = MarkupsLoad(h, t); c >= kFirstMessage) return c;
  // 2.
  for (int k = 0; k < kCategories; ++k) t->category[k] = t->hours[k] = t->share[k] = 0.0;
  t->netCosts = t->afterNet = t->afterGross = t->total = t->totalWithTaxes = 0.0;
  // Percentage amounts are accumulated item by item and must start at zero; lump sums keep the
  // amount from their record.
  for (int32_t i = 0; i < t->markupCount; ++i)
    if (t->markups[i].percent) t->markups[i].amount = 0.0;
  // 3.
  ItemSums sums{t};
  uint8_t buffer[kItemRecordSize];
  // A read failure does not stop the calculation: the figures are finished from the items added so
  // far and the code is returned at the end.
  Code read = RecordsForEach(h, kTableLists, kItemRecordType, 0, buffer, sizeof buffer, &AddItem, &sums);
  // 4.
  t->netCosts = t->category[1] + t->category[2] + t->category[3] + t->category[4] + t->category[0];
  // Without net costs all shares are 0, which also avoids dividing by zero.
  for (int k = 0; k < kCategories; ++k) t->share[k] = t->netCosts != 0.0 ? t->category[k] / t->netCosts : 0.0;
  // 5.
  int32_t i = 0;
  t->afterNet = t->netCosts;
  // `i` runs on into the next loop, which relies on the net markups lying directly before the
  // gross ones.
  for (; i < t->netCount; ++i) t->afterNet += t->markups[i].amount;
  t->afterGross = t->afterNet;
  for (; i < t->netCount + t->grossCount; ++i) t->afterGross += t->markups[i].amount;
  // 6.
  double bonds = 0.0;
  for (int32_t b = 0; b < t->bondCount; ++b) {
    // Every bond is charged on the same base, so neither gross markups nor other bonds raise it.
    double amount = BondAmount(t->bonds[b], t->afterNet);
    t->bonds[b].amount = amount;
    bonds += amount;
  }
  t->total = t->afterGross + bonds;
  // 7. A percentage tax is also due on the gross lump sums.
  double taxes = 0.0;
  int32_t firstTax = t->netCount + t->grossCount;
  for (int32_t x = firstTax; x < t->markupCount; ++x) {
    MarkupRecord* m = &t->markups[x];
    if (m->percent && t->grossCount > 0) {
      double rate = m->rate, amount = m->amount;
      // A rate of 8 with a gross lump sum of 1000 adds 80 to the tax. Lump sums belong to no
      // single item, so AddItem's sums do not cover this part.
      for (int32_t g = t->netCount; g < firstTax; ++g)
        if (!t->markups[g].percent) amount += rate * 0.01 * t->markups[g].amount;
      m->amount = amount;
    }
    taxes += m->amount;
  }
  // 8. Taxes on bonds, by the shares of the tax's categories.
  constexpr int32_t kBits[kCategories] = {kApplyLabor, kApplyMaterial, kApplySubcontractor, kApplyEquipment,
                                          kApplyOther};
  for (int32_t x = firstTax; x < t->markupCount; ++x) {
    MarkupRecord* m = &t->markups[x];
    if (!m->percent || !m->range) continue;
    double rate = m->rate;
    // The difference is the sum of the bonds. With bonds of 1000 and a rate of 5 the base is 50; a
    // tax on labor alone, with a labor share of 0.6, adds 30. A mask of 0 takes every category.
    double base = rate * 0.01 * (t->total - t->afterGross);
    double amount = m->amount;
    for (int k = 0; k < kCategories; ++k)
      if (m->mask == 0 || (m->mask & kBits[k])) {
        amount += base * t->share[k];
        // Only the increase is added, since the loop before has already counted the tax's earlier
        // amount.
        taxes += base * t->share[k];
      }
    m->amount = amount;
  }
  // 9.
  t->totalWithTaxes = t->total + taxes;
  // 10.
  TotalsRowsBuild(t);
  t->computed = 1;
  return read >= kFirstMessage ? read : kDone;
}

// Two net markups, one gross markup, one bond and one tax give 16 rows. The markup rows carry
// indexes into the grouped array, so the rows must be rebuilt whenever that array changes.
void TotalsRowsBuild(Totals* t) {
  t->rowCount = 0;
  for (int16_t k = 0; k < kCategories; ++k) Push(t, kTotalsRowCategory, k);
  Push(t, kTotalsRowBlank, 0);
  Push(t, kTotalsRowNetCosts, 0);
  int16_t i = 0;
  for (; i < t->netCount; ++i) Push(t, kTotalsRowNetMarkup, i);
  if (t->netCount > 0) Push(t, kTotalsRowAfterNet, 0);
  for (; i < t->netCount + t->grossCount; ++i) Push(t, kTotalsRowGrossMarkup, i);
  // Without bonds this subtotal would equal the total on the next row.
  if (t->grossCount > 0 && t->netCount > 0 && t->bondCount > 0) Push(t, kTotalsRowAfterGross, 0);
  for (int16_t b = 0; b < t->bondCount; ++b) Push(t, kTotalsRowBond, b);
  Push(t, kTotalsRowTotal, 0);
  for (; i < t->markupCount; ++i) Push(t, kTotalsRowTax, i);
  if (t->taxCount > 0) Push(t, kTotalsRowWithTaxes, 0);
}

void TotalsHooksInstall(bool (*shown)(void* ctx), void* ctx) {
  g_hookGrossView.Set([](void*, EstFileHandle* h, int32_t row, uint8_t* record) {
    // Items carry their markups; generated rows sum the gross items around them.
    int16_t type;
    memcpy(&type, record + offsetof(EstItem, recordType), sizeof type);
    if (type == kItemRecordType)
      ItemShowGross(h, record);
    else if (row >= 0)
      RowGrossView(h, row, record);
  });
  g_hookGrossCostsShown.Set(shown, ctx);
}

// The markups of one item: each percentage markup's share of the item, and
// the gross-costs view that rewrites the item's costs to include them.
//
// Net markups are each taken on the item's own totals; gross markups on the
// totals after all net markups; sales taxes on the totals after the gross
// markups. A markup applies to an item when it has no CSI range or the
// item's minor section lies in it (both ends inclusive); its categories are
// the bits of its mask, all five when the mask is 0.
#include <cstring>

#include "estimate/totals.h"

namespace {

// Category k of the item: labor, material, subcontractor, equipment, other.
double CategoryTotal(const EstItem& item, int k) {
  switch (k) {
    case 0:
      return item.laborTotal;
    case 1:
      return item.matTotal;
    case 2:
      return item.subTotal;
    case 3:
      return item.equipTotal;
    default:
      return item.otherTotal;
  }
}

constexpr int32_t kCategoryBits[kCategories] = {kApplyLabor, kApplyMaterial, kApplySubcontractor, kApplyEquipment,
                                                kApplyOther};

bool InCategory(const MarkupRecord& m, int k) { return m.mask == 0 || (m.mask & kCategoryBits[k]) != 0; }

bool AppliesTo(const MarkupRecord& m, int32_t minorSection) {
  return m.range == 0 || (m.rangeFrom <= minorSection && minorSection <= m.rangeTo);
}

// Adds `rate` percent of `base` to the markup's amount and gives the share.
double Share(MarkupRecord* m, double base) {
  double rate = m->rate;
  double s = rate * 0.01 * base;
  double amount = m->amount;
  m->amount = amount + s;
  return s;
}

void ScaleAndClear(EstItem* item, double factor[kCategories]) {
  ItemScaleByFactors(item, factor);
  for (int k = 0; k < kCategories; ++k) factor[k] = 0.0;
}

}  // namespace

void ItemScaleByFactors(EstItem* item, const double factor[kCategories]) {
  item->laborTotal = item->laborTotal * (1.0 + factor[0]);
  item->laborRate = item->laborRate * (1.0 + factor[0]);
  item->matTotal = item->matTotal * (1.0 + factor[1]);
  item->matPrice = item->matPrice * (1.0 + factor[1]);
  item->subTotal = item->subTotal * (1.0 + factor[2]);
  item->equipTotal = item->equipTotal * (1.0 + factor[3]);
  item->equipRate = item->equipRate * (1.0 + factor[3]);
  item->otherTotal = item->otherTotal * (1.0 + factor[4]);
  ItemDeriveTotals(item);
}

void ItemMarkupShares(EstItem* item, MarkupRecord* markups, int count, bool grossView, double netCostsTotal) {
  double own[kCategories], net[kCategories], gross[kCategories], factor[kCategories] = {};
  for (int k = 0; k < kCategories; ++k) own[k] = net[k] = CategoryTotal(*item, k);
  int32_t minor = item->minorSection;
  int i = 0;

  // 1. Net markups, each on the item's own totals.
  bool percentNet = false;
  for (; i < count && markups[i].kind < kMarkupGross; ++i) {
    MarkupRecord* m = &markups[i];
    if (!m->percent) continue;
    percentNet = true;
    if (!AppliesTo(*m, minor)) continue;
    double rate = m->rate;
    for (int k = 0; k < kCategories; ++k)
      if (InCategory(*m, k)) {
        net[k] += Share(m, own[k]);
        factor[k] += rate * 0.01;
      }
  }
  // 2.
  if (grossView && percentNet) ScaleAndClear(item, factor);

  // 3. Gross markups on the totals after the net ones; lump sums summed.
  for (int k = 0; k < kCategories; ++k) gross[k] = net[k];
  bool percentGross = false;
  double lumpSums = 0.0;
  for (; i < count && markups[i].kind == kMarkupGross; ++i) {
    MarkupRecord* m = &markups[i];
    if (!m->percent) {
      double amount = m->amount;
      lumpSums += amount;
      continue;
    }
    percentGross = true;
    if (!AppliesTo(*m, minor)) continue;
    double rate = m->rate;
    for (int k = 0; k < kCategories; ++k)
      if (InCategory(*m, k)) {
        gross[k] += Share(m, net[k]);
        factor[k] += rate * 0.01;
      }
  }
  // 4. A gross lump sum is spread over the base in proportion.
  double spread = 0.0;
  if (grossView && lumpSums != 0.0) {
    spread = netCostsTotal != 0.0 ? lumpSums / netCostsTotal : 0.0;
    for (int k = 0; k < kCategories; ++k) factor[k] += spread;
  }
  if (grossView && (percentGross || spread != 0.0)) ScaleAndClear(item, factor);

  // 5. Sales taxes on the totals after the gross markups; no CSI range.
  bool taxed = false;
  for (; i < count; ++i) {
    MarkupRecord* m = &markups[i];
    if (!m->percent) continue;
    taxed = true;
    double rate = m->rate;
    for (int k = 0; k < kCategories; ++k)
      if (InCategory(*m, k)) {
        Share(m, gross[k]);
        factor[k] += rate * 0.01;
      }
  }
  // 6.
  if (grossView) {
    if (taxed) ScaleAndClear(item, factor);
    item->grandTotal = item->laborTotal + item->matTotal + item->subTotal + item->equipTotal + item->otherTotal;
  }
}

void ItemShowGross(EstFileHandle*, uint8_t* record) {
  Totals* t = TotalsCurrent();
  if (!t || !t->computed) return;
  EstItem item;
  memcpy(&item, record, sizeof item);
  if (item.recordType == kFirstScratchType || item.recordType == kFirstScratchType + 1) return;
  if (item.recordType == kAssemblyRecordType && item.wbs[3] == 0) return;
  if (item.recordType != kItemRecordType) return;
  // The amounts the shares add up belong to the totals: work on a copy.
  int count = t->netCount + t->grossCount;
  MarkupRecord scratch[kMarkupsMax];
  if (count > kMarkupsMax) count = kMarkupsMax;
  memcpy(scratch, t->markups, sizeof(MarkupRecord) * static_cast<size_t>(count));
  ItemMarkupShares(&item, scratch, count, true, t->afterNet);
  item.flags = static_cast<int16_t>(item.flags | kItemGrossCopy);
  memcpy(record, &item, sizeof item);
}

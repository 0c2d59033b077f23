// The totals of a full estimate against the floor, paired in one loop:
// TotalsCompute on 15,872 items with three net markups, two gross markups
// (one a lump sum), a bond and a sales tax, against a plain loop reading the
// same records through the store and summing the same fields. The ratio
// counters are per pair: product / peer. Files go to $TMPDIR (default /tmp).
// Run: build/bench/bench/estimate/totals_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/totals.h"
#include "platform/os/core_init.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// Writes one estimate to a temporary file, then alternates TotalsCompute with a plain walk over
// the same records that only adds up fields. Make leaves the file open and passes on the handle,
// which both sides use, so neither pays for opening it. AddFields is the walk's callback and
// gathers into a Sums that starts from zero in each iteration. The benchmark keeps the ratio of
// each pair, closes the handle and then deletes the file.
constexpr int32_t kItems = 15872;

// The name is fixed, so the delete at the end of the benchmark reaches the file that Make created.
std::string Path() {
  const char* tmp = getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/totals_bench.est";
}

// The caller owns the handle and has to close it. A file left by an earlier run is deleted first,
// so its records can't add to these.
EstFileHandle* Make() {
  CoreInit();
  std::string path = Path();
  unlink(path.c_str());
  EstFileHandle* h = nullptr;
  if (EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h) != kDone || EstimateInitialize(h) != kDone) abort();
  std::vector<EstItem> items(kItems);
  for (int32_t i = 0; i < kItems; ++i) {
    EstItem& item = items[static_cast<size_t>(i)];
    memset(&item, 0, sizeof item);
    item.size = kItemRecordSize;
    item.recordType = kItemRecordType;
    item.recordClass = kItemRecordClass;
    // Sections cycle from 1000 to 1299, so the ranged markup below, from 1100 to 1200, covers
    // about a third of the items.
    item.minorSection = 1000 + i % 300;
    ItemSetField(&item, kOffLaborProd, 0.5);
    ItemSetField(&item, kOffLaborRate, 30 + i % 7);
    ItemSetField(&item, kOffMatPrice, 2 + i % 11);
    ItemSetField(&item, kOffSubUnitPrice, i % 5);
    // Set last, since the totals derive from the rates above. Item 1 has quantity 11 and labor
    // rate 31: 5.5 hours, 170.5 of labor and 11 of subcontractor cost.
    ItemSetField(&item, kOffQuantity, 10 + i % 90);
  }
  int32_t first = 0;
  EstFileBulkBegin(h);
  if (RecordsAppend(h, kTableLists, kItemRecordType, kItems, items.data(), sizeof(EstItem), &first) != kDone) abort();
  if (EstFileBulkEnd(h) != kDone) abort();
  // `percent` chooses between the two values: 1 goes with a rate, as in 10 for the first net
  // markup, and 0 with a lump sum, as in the gross markup of 25,000.
  auto markup = [&](int16_t kind, double rate, int32_t mask, int16_t percent, double amount, bool ranged) {
    MarkupRecord m = MarkupEmpty(kind);
    snprintf(m.name, sizeof m.name, "Markup %d", kind);
    m.rate = rate;
    m.mask = mask;
    m.percent = percent;
    m.amount = amount;
    if (ranged) {
      m.range = 1;
      m.rangeFrom = 1100;
      m.rangeTo = 1200;
    }
    if (RecordsAppend(h, kMarkupTable, kMarkupRecordType, 1, &m, sizeof m, &first) != kDone) abort();
  };
  markup(kMarkupNet, 10, kApplyAll, 1, 0, false);
  markup(kMarkupNet, 5, kApplyLabor, 1, 0, true);
  markup(kMarkupNet, 3, kApplyMaterial | kApplySubcontractor, 1, 0, false);
  markup(kMarkupGross, 2, kApplyAll, 1, 0, false);
  markup(kMarkupGross, 0, kApplyAll, 0, 25000, false);
  markup(kMarkupTax, 6.5, kApplyMaterial, 1, 0, false);
  BondRecord b = BondEmpty();
  snprintf(b.name, sizeof b.name, "Performance bond");
  b.steps[0] = BondStep{100000, 1.5};
  b.steps[1] = BondStep{1e9, 1.0};
  // Counted from the steps, so it has to come after they are filled in.
  b.stepCount = BondStepCount(b);
  if (RecordsAppend(h, kMarkupTable, kBondRecordType, 1, &b, sizeof b, &first) != kDone) abort();
  return h;
}

struct Sums {
  double labor, laborHours, material, sub, equip, equipHours, other;
};

// `ctx` must point to a Sums and `buffer` must hold a whole EstItem. The copy into a local item is
// needed because a byte buffer need not be aligned for doubles.
Code AddFields(int32_t, void* buffer, void* ctx) {
  auto* s = static_cast<Sums*>(ctx);
  EstItem item;
  memcpy(&item, buffer, sizeof item);
  s->labor += item.laborTotal;
  s->laborHours += item.laborHours;
  s->material += item.matTotal;
  s->sub += item.subTotal;
  s->equip += item.equipTotal;
  s->equipHours += item.equipHours;
  s->other += item.otherTotal;
  return kDone;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_TotalsCompute_Paired(benchmark::State& state) {
  EstFileHandle* h = Make();
  Totals t;
  // One Totals serves all iterations: zeroed before the first call and freed once after the loop.
  memset(&t, 0, sizeof t);
  std::vector<double> ratios;
  double product = 0, peer = 0, check = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (TotalsCompute(h, &t) != kDone) abort();
    double a = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    Sums s{};
    uint8_t buffer[kItemRecordSize];
    if (RecordsForEach(h, kTableLists, kItemRecordType, 0, buffer, sizeof buffer, &AddFields, &s) != kDone) abort();
    double b = Seconds(t0);
    benchmark::DoNotOptimize(s);
    // The hours are left out because they are not money. The counter shows the value of the last
    // iteration; a difference near zero means both sides summed the same costs.
    check = t.netCosts - (s.labor + s.material + s.sub + s.equip + s.other);
    product += a;
    peer += b;
    ratios.push_back(a / b);
    state.SetIterationTime(a);
  }
  // Sorting in place is fine here, as the ratios are already formed. The reads below need at least
  // one iteration; with 200, the median is the 101st smallest ratio.
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_max"] = ratios.back();
  // A mean, unlike the median ratio, so one slow iteration can shift it and product_ms / peer_ms
  // need not equal ratio_median.
  state.counters["product_ms"] = 1000 * product / static_cast<double>(ratios.size());
  state.counters["peer_ms"] = 1000 * peer / static_cast<double>(ratios.size());
  state.counters["net_check"] = check;
  TotalsFree(&t);
  (void)EstFileClose(h, false);
  unlink(Path().c_str());
}
BENCHMARK(BM_TotalsCompute_Paired)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

// Cell text of a full estimate (15,872 items) through the 40 columns of
// built-in filter 1, paired in one loop with the peer: snprintf of the same
// values ("%.*f" with the same decimals for the number columns, "%.*s" for
// the text columns) into the same 300-byte buffer. The peer writes no
// thousands commas and no blank band, so it does less. The counters give the
// per-pair ratio (product time / peer time) as median, min and max.
//
// Run: build/bench/bench/sheet/cell_text_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "estimate/item.h"
#include "platform/os/core_init.h"
#include "sheet/cell_text.h"
#include "sheet/filter.h"
#include "sheet/number_format.h"

namespace {

// Times two loops over the same item records inside each iteration: CellText for every item and
// binding, then snprintf on the same bytes. Both loops add the text lengths to one shared sink, so
// their results are used. Only the first loop's time goes to the benchmark library; both times are
// kept per iteration for the ratios. A second benchmark does the same for NumberText on plain
// doubles.
constexpr int kItems = 15872;

// The fixed seed gives the same items on every run. Each item takes eight draws in a fixed order,
// so adding or moving a draw changes every value after it.
std::vector<EstItem> Items() {
  std::vector<EstItem> v(kItems);
  std::mt19937 rng(7);
  for (int i = 0; i < kItems; ++i) {
    EstItem& it = v[static_cast<size_t>(i)];
    // Zeroes the whole record first, so fields not set below read as zero.
    std::memset(&it, 0, sizeof it);
    it.size = kItemRecordSize;
    it.recordType = kItemRecordType;
    it.recordClass = kItemRecordClass;
    // Gives 1000 to 3990 in steps of 10: a remainder of 299 yields 1000 + 2990.
    it.minorSection = 1000 + static_cast<int32_t>(rng() % 300) * 10;
    std::snprintf(it.itemCode, sizeof it.itemCode, "%04u", static_cast<unsigned>(rng() % 10000));
    std::snprintf(it.description, sizeof it.description, "Item %d of the estimate", i);
    // Copies six characters without a terminator; any rest of the field is zero from the memset.
    std::memcpy(it.laborMix, "CREW-A", 6);
    it.laborRate = 20 + rng() % 40;
    it.matPrice = (rng() % 100000) / 100.0;
    it.matWaste = rng() % 10;
    it.subUnitPrice = (rng() % 5000) / 10.0;
    ItemSetField(&it, kOffLaborProd, (rng() % 1000) / 100.0);
    ItemSetField(&it, kOffQuantity, 1 + static_cast<double>(rng() % 100000) / 10.0);
  }
  return v;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

size_t g_sink = 0;

void BM_CellTextFilter1(benchmark::State& state) {
  CoreInit();
  std::vector<EstItem> items = Items();
  Filter* f = nullptr;
  if (FilterLoad(1, &f) != kDone) std::abort();
  const int columns = f->header->columnCount;
  // The bindings are copied out because the filter is released before the timed loops run.
  std::vector<FilterBinding> bindings(static_cast<size_t>(columns));
  std::memcpy(bindings.data(), f->bindings, sizeof(FilterBinding) * bindings.size());
  FilterRelease(f);
  CellContext ctx{nullptr, nullptr};
  char out[kCellTextSize];
  std::vector<double> product, peer;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (const EstItem& it : items) {
      const auto* r = reinterpret_cast<const uint8_t*>(&it);
      for (const FilterBinding& b : bindings) g_sink += CellText(ctx, b, r, out, sizeof out);
    }
    auto t1 = std::chrono::steady_clock::now();
    for (const EstItem& it : items) {
      const auto* r = reinterpret_cast<const uint8_t*>(&it);
      for (const FilterBinding& b : bindings) {
        int n = 0;
        if (b.type == 2 || b.type == 9) {
          double d;
          // The field is found by byte offset, so memcpy reads the double without relying on
          // alignment.
          std::memcpy(&d, r + b.fieldOffset, sizeof d);
          n = std::snprintf(out, sizeof out, "%.*f", NumberFormatDecimals(b.format), d);
        } else if (b.type == 1 || b.type == 33) {
          // The precision stops the read at the field's size, even when the text fills it with no
          // terminator.
          n = std::snprintf(out, sizeof out, "%.*s", static_cast<int>(b.fieldSize),
                            reinterpret_cast<const char*>(r + b.fieldOffset));
        } else {
          // Other types cost the peer almost nothing: an empty string, and n stays 0.
          out[0] = '\0';
        }
        g_sink += static_cast<size_t>(n);
      }
    }
    auto t2 = std::chrono::steady_clock::now();
    product.push_back(Seconds(t0, t1));
    peer.push_back(Seconds(t1, t2));
    state.SetIterationTime(product.back());
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < product.size(); ++i) ratios.push_back(product[i] / peer[i]);
  // Takes a copy, so sorting leaves the caller's order alone. With 30 values it returns index 15,
  // the upper of the two middle ones; an empty list gives 0.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["cells"] = static_cast<double>(kItems) * columns;
  state.counters["product_ms"] = 1000 * median(product);
  state.counters["peer_ms"] = 1000 * median(peer);
  state.counters["ratio_median"] = median(ratios);
  state.counters["ratio_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
  benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_CellTextFilter1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The number format alone against snprintf of the same value and decimals.
void BM_NumberText(benchmark::State& state) {
  std::vector<double> values;
  std::mt19937 rng(11);
  // Whole cents from 0 to 999,999.99, made before any timing starts.
  for (int i = 0; i < 100000; ++i) values.push_back(static_cast<double>(rng() % 100000000) / 100.0);
  char out[64];
  std::vector<double> product, peer;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (double v : values) g_sink += NumberText(v, 2, out, sizeof out);
    auto t1 = std::chrono::steady_clock::now();
    for (double v : values) g_sink += static_cast<size_t>(std::snprintf(out, sizeof out, "%.2f", v));
    auto t2 = std::chrono::steady_clock::now();
    product.push_back(Seconds(t0, t1));
    peer.push_back(Seconds(t1, t2));
    state.SetIterationTime(product.back());
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < product.size(); ++i) ratios.push_back(product[i] / peer[i]);
  // After sorting, front and back are the smallest and largest ratio. The fixed 30 iterations
  // ensure the list is not empty.
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_max"] = ratios.back();
  benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_NumberText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace

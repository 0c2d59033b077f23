// The typed formatter against the C library's snprintf on the same messages,
// paired in one loop: each pair formats the message 10,000 times with each
// (ratio = typed / snprintf per pair, median, min and max:
// support/paired_ratio.h). Peer: snprintf.
// Run: build/bench/bench/platform/os/format_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/os/format.h"
#include "support/paired_ratio.h"

namespace {

constexpr int kBatch = 10000;

void BM_FormatTypedAgainstSnprintf(benchmark::State& state) {
  char buf[300];
  PairedRatio pairs;
  for (auto _ : state) {
    double s = pairs.Pair(
        [&] {
          for (int i = 0; i < kBatch; ++i) {
            Format(buf, sizeof buf, "The file %s already exists. Item %d of %ld, %g %s", "C:\\EST\\JOB.EST", 42, 70000L,
                   0.3048, "ft");
            benchmark::DoNotOptimize(buf);
          }
        },
        [&] {
          for (int i = 0; i < kBatch; ++i) {
            std::snprintf(buf, sizeof buf, "The file %s already exists. Item %d of %ld, %g %s", "C:\\EST\\JOB.EST", 42,
                          70000L, 0.3048, "ft");
            benchmark::DoNotOptimize(buf);
          }
        });
    state.SetIterationTime(s);
  }
  pairs.Report(state);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_FormatTypedAgainstSnprintf)->UseManualTime()->Iterations(101)->Unit(benchmark::kMicrosecond);

}  // namespace

// The typed formatter against the C library's snprintf on the same messages.
// Peer: snprintf. Run: build/bench/bench/platform/os/format_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/os/format.h"

namespace {

void BM_FormatTyped(benchmark::State& state) {
  char buf[300];
  for (auto _ : state) {
    Format(buf, sizeof buf, "The file %s already exists. Item %d of %ld, %g %s", "C:\\EST\\JOB.EST", 42, 70000L, 0.3048,
           "ft");
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_FormatTyped);

void BM_FormatPeerSnprintf(benchmark::State& state) {
  char buf[300];
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "The file %s already exists. Item %d of %ld, %g %s", "C:\\EST\\JOB.EST", 42, 70000L,
                  0.3048, "ft");
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_FormatPeerSnprintf);

}  // namespace

// Reading takeoff formulas through the item database against the engine
// reading the same records directly, in the same run. Peer: one key find in
// the record type known to hold the code, the record read and widened the
// same way. FormulaDbRead does not know the type: a full formula costs it a
// failed find in the compact type first.
// Run: build/bench/bench/itemdb/formula_records_bench
//
// Data: 2,000 formulas, codes 1..2000, odd codes compact, even codes full.
// Each iteration reads one chunk of codes through the peer and the same
// chunk through FormulaDbRead (the order alternating); `ratio` is the median
// of the per-pair ratios FormulaDbRead / peer, with `ratio_min` and
// `ratio_max` (paired_ratio.h). The reported time is FormulaDbRead's per chunk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../platform/dbengine/paired_ratio.h"
#include "formula/formula_image.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"

namespace {

constexpr int kFormulas = 2000;
constexpr int kReads = 4096;

std::string g_dir, g_name;
std::vector<int32_t> g_codes;

void Fail(const char* what) {
  std::fprintf(stderr, "bench setup failed: %s\n", what);
  std::exit(1);
}

void Cleanup() {
  ItemDbShutdown();
  for (const char* ext : {".db", ".dbd", ".db-journal"}) unlink((g_name + ext).c_str());
  rmdir(g_dir.c_str());
}

void Setup() {
  if (!g_dir.empty()) return;
  CoreInit();
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-formbench-XXXXXX";
  if (!mkdtemp(tmpl.data())) Fail("temp dir");
  g_dir = tmpl;
  g_name = g_dir + "/forms";
  std::atexit(Cleanup);
  if (ItemDbCreate(g_name.c_str()) != kDone || ItemDbOpen(g_name.c_str(), 'x') != kDone) Fail("open");
  if (DbBatchBegin(kDbFirst) != kDbOkay) Fail("batch");
  for (int32_t code = 1; code <= kFormulas; ++code) {
    FormulaRecord image{};
    image.code = code;
    std::snprintf(image.name, sizeof image.name, "Formula %d", code);
    image.nVars = code % 2 ? 2 : 5;  // more than 3 variables do not fit the compact record
    image.streamLength = 20;
    for (int i = 0; i < 20; ++i) image.stream[i] = static_cast<uint8_t>(i + code);
    if (FormulaDbSave(&image) != kDone) Fail("save");
  }
  if (DbBatchEnd(kDbFirst, true) != kDbOkay) Fail("commit");
  std::mt19937 rng(7);
  for (int i = 0; i < kReads; ++i) g_codes.push_back(static_cast<int32_t>(rng() % (kFormulas / 2)) * 2 + 1);
}

// The codes of one form: odd (compact) or even (full).
int32_t CodeAt(int i, bool full) { return g_codes[static_cast<size_t>(i) % g_codes.size()] + (full ? 1 : 0); }

constexpr int kReadsPerChunk = 1024;

void BM_FormulaDbRead(benchmark::State& state) {
  Setup();
  const bool full = state.range(0) != 0;
  FormulaRecord out;
  int peerAt = 0, productAt = 0;
  PairedRatio pairs;
  for (auto _ : state) {
    state.SetIterationTime(pairs.Pair(
        [&] {
          for (int n = 0; n < kReadsPerChunk; ++n) {
            int32_t code = CodeAt(peerAt++, full);
            if (full) {
              DbTakeForm r;
              if (DbKeyFind(kDbFirst, TF_CODE, &code) != kDbOkay || DbRecordRead(kDbFirst, &r, sizeof r) != kDbOkay)
                Fail("peer read");
              FormulaRecordFromFull(r, &out);
            } else {
              DbTakeForm0 r;
              if (DbKeyFind(kDbFirst, TF0_CODE, &code) != kDbOkay || DbRecordRead(kDbFirst, &r, sizeof r) != kDbOkay)
                Fail("peer read");
              FormulaRecordFromCompact(r, &out);
            }
            benchmark::DoNotOptimize(+out.code);
          }
        },
        [&] {
          for (int n = 0; n < kReadsPerChunk; ++n) {
            if (FormulaDbRead(CodeAt(productAt++, full), &out) != kDone) Fail("read");
            benchmark::DoNotOptimize(+out.code);
          }
        }));
  }
  pairs.Report(state);
  state.SetLabel(full ? "1,024 full formulas; peer: one find in the full type"
                      : "1,024 compact formulas; peer: one find in the compact type");
}
BENCHMARK(BM_FormulaDbRead)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("full")
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

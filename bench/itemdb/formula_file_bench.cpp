// Formula text files of 10,000 formulas against the CSV exchange of the same
// formulas, paired in one loop (paired_ratio.h: `ratio` is the median of the
// per-pair ratios product / peer, with `ratio_min` and `ratio_max`).
// Run: build/bench/bench/itemdb/formula_file_bench
//
//   BM_FormulaFileWrite  FormulaFileDbWrite of the database's formulas to a
//                        file, against DbExport and DbExportWrite of the same
//                        database to CSV files.
//   BM_FormulaFileRead   FormulaFileDbRead of that file into an empty
//                        database, against DbImport of the formulas.csv that
//                        the export wrote into another empty database.
// Both sides compile every formula (reading) or print it (writing), and
// write in one batch. Creating the empty databases is not timed.
//
// Data: 10,000 formulas of three variables with units, one in ten calling
// another, imported once from CSV.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "itemdb/db_csv_format.h"
#include "itemdb/db_export.h"
#include "itemdb/db_import.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/formula_file_db.h"
#include "itemdb/item_db_schema.h"
#include "platform/os/core_init.h"
#include "support/paired_ratio.h"

namespace {

constexpr int kFormulas = 10000;

std::string g_dir;
int g_made = 0;  // databases made so far

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "formula_file_bench: %s failed\n", what.c_str());
  std::_Exit(1);
}

void Cleanup() {
  ItemDbToolClose();
  std::system(("rm -rf '" + g_dir + "'").c_str());
}

std::string Db(const std::string& name) { return g_dir + "/" + name; }

void Open(const std::string& name, bool write) {
  std::string why;
  if (ItemDbToolOpen(name.c_str(), write, &why) != kDone) Fail("open " + name + ": " + why);
}

// A new empty database, closed.
std::string Fresh() {
  std::string name = Db("db" + std::to_string(++g_made));
  if (ItemDbCreate(name.c_str()) != kDone) Fail("create");
  return name;
}

void Setup() {
  if (!g_dir.empty()) return;
  CoreInit();
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-formfile-bench-XXXXXX";
  if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
  g_dir = tmpl;
  std::atexit(Cleanup);
  DbImportSource source;
  source.present[kCsvFormulas] = true;
  std::string& t = source.text[kCsvFormulas];
  t = "code,name,unit,options,text,var1,unit1,var2,unit2,var3,unit3\n";
  for (int i = 1; i <= kFormulas; ++i) {
    std::string call = i % 10 == 0 ? " + {Formula " + std::to_string(i - 1) + "}(Length, 2, 3)" : "";
    t += std::to_string(i) + ",Formula " + std::to_string(i) + ",sqft," + (i % 3 ? "" : "smart") +
         ",\"Length * Width * Depth / 12 + " + std::to_string(i % 97) + call + "\",Length,ft,Width,ft,Depth,in\n";
  }
  std::string name = Db("source");
  if (ItemDbCreate(name.c_str()) != kDone) Fail("create");
  Open(name, true);
  DbImportResult result;
  if (DbImport(source, true, &result) != kDone) Fail("import: " + result.reason);
  ItemDbToolClose();
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double WriteFile() {
  Open(Db("source"), false);
  FormulaFileReport report;
  auto t0 = Clock::now();
  if (FormulaFileDbWrite(Db("forms.txt").c_str(), &report) != kDone || !report.log.empty()) Fail("write");
  auto t1 = Clock::now();
  ItemDbToolClose();
  return Ms(t0, t1);
}

double ExportCsv() {
  Open(Db("source"), false);
  DbExportFiles files;
  std::string reason;
  auto t0 = Clock::now();
  if (DbExport(&files, &reason) != kDone || DbExportWrite(files, g_dir.c_str(), &reason) != kDone)
    Fail("export: " + reason);
  auto t1 = Clock::now();
  ItemDbToolClose();
  return Ms(t0, t1);
}

void BM_FormulaFileWrite(benchmark::State& state) {
  Setup();
  PairedRatio pairs;
  int n = 0;
  for (auto _ : state) {
    double product = 0, peer = 0;
    if (n++ % 2 == 0) {
      product = WriteFile();
      peer = ExportCsv();
    } else {
      peer = ExportCsv();
      product = WriteFile();
    }
    pairs.Add(product, peer);
    state.SetIterationTime(product / 1000);
  }
  pairs.Report(state);
  state.SetLabel("10,000 formulas; peer: CSV export");
}
BENCHMARK(BM_FormulaFileWrite)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

double ReadFile() {
  std::string name = Fresh();
  Open(name, true);
  FormulaFileReport report;
  auto t0 = Clock::now();
  if (FormulaFileDbRead(Db("forms.txt").c_str(), &report) != kDone || !report.log.empty()) Fail("read");
  auto t1 = Clock::now();
  ItemDbToolClose();
  if (report.formulas != kFormulas) Fail("read count");
  return Ms(t0, t1);
}

double ImportCsv() {
  DbImportSource source;
  DbImportResult result;
  source.present[kCsvFormulas] = true;
  source.path[kCsvFormulas] = g_dir + "/" + kCsvFiles[kCsvFormulas];
  std::string name = Fresh();
  Open(name, true);
  auto t0 = Clock::now();
  if (DbImport(source, true, &result) != kDone) Fail("import: " + result.reason);
  auto t1 = Clock::now();
  ItemDbToolClose();
  return Ms(t0, t1);
}

void BM_FormulaFileRead(benchmark::State& state) {
  Setup();
  WriteFile();
  ExportCsv();
  PairedRatio pairs;
  int n = 0;
  for (auto _ : state) {
    double product = 0, peer = 0;
    if (n++ % 2 == 0) {
      product = ReadFile();
      peer = ImportCsv();
    } else {
      peer = ImportCsv();
      product = ReadFile();
    }
    pairs.Add(product, peer);
    state.SetIterationTime(product / 1000);
  }
  pairs.Report(state);
  state.SetLabel("10,000 formulas; peer: CSV import");
}
BENCHMARK(BM_FormulaFileRead)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

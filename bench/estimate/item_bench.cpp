// Costing an item, reading items from CSV and adding them to a new estimate
// file, each paired with SQLite on the same work in one loop (ratio =
// product / peer per pair, median, min and max: support/paired_ratio.h). Peer: SQLite (an UPDATE that
// re-derives the same columns of one row; an import of the same CSV into a
// table in one transaction, as the shell's .import does, in memory and into a
// new database file). Files go to $TMPDIR (default /tmp).
// Run: build/bench/bench/estimate/item_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "estimate/estimate_add_csv.h"
#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/item_csv.h"
#include "platform/os/core_init.h"
#include "platform/os/mem.h"
#include "store/est_file.h"
#include "support/paired_ratio.h"

namespace {

constexpr long kItems = 15872;  // a full item table

EstItem CostedItem() {
  EstItem item;
  std::memset(&item, 0, sizeof item);
  item.size = kItemRecordSize;
  item.recordType = kItemRecordType;
  item.recordClass = kItemRecordClass;
  ItemSetField(&item, kOffLaborProd, 0.5);
  ItemSetField(&item, kOffLaborRate, 32.5);
  ItemSetField(&item, kOffEquipProd, 0.1);
  ItemSetField(&item, kOffEquipRate, 80);
  ItemSetField(&item, kOffMatConv, 1.05);
  ItemSetField(&item, kOffMatWaste, 5);
  ItemSetField(&item, kOffMatPrice, 3.25);
  ItemSetField(&item, kOffSubUnitPrice, 1.5);
  ItemSetField(&item, kOffOtherUnitPrice, 0.25);
  return item;
}

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    std::abort();
  }
}

// Setting the quantity re-derives every category, the widest rule; the
// peer does the same re-derivation as UPDATEs of one row of an in-memory
// table. Each pair runs 2,000 of each.
void BM_ItemSetFieldQuantityAgainstSqliteUpdate(benchmark::State& state) {
  constexpr int kBatch = 2000;
  EstItem item = CostedItem();
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  Exec(db,
       "CREATE TABLE item(id INTEGER PRIMARY KEY, qty REAL, lprod REAL, lhours REAL, lrate REAL, ltotal REAL,"
       " lup REAL, eprod REAL, ehours REAL, erate REAL, etotal REAL, eup REAL, conv REAL, waste REAL, mqty REAL,"
       " mprice REAL, mtotal REAL, mup REAL, sup REAL, stotal REAL, oup REAL, ototal REAL, tup REAL, grand REAL);"
       "INSERT INTO item VALUES(1, 0, 0.5, 0, 32.5, 0, 0, 0.1, 0, 80, 0, 0, 1.05, 5, 0, 3.25, 0, 0, 1.5, 0, 0.25, 0,"
       " 0, 0);");
  sqlite3_stmt* derive = nullptr;
  sqlite3_stmt* totals = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE item SET qty = ?1, lhours = ?1 * lprod, ltotal = lrate * ?1 * lprod,"
                     " ehours = ?1 * eprod, etotal = erate * ?1 * eprod, stotal = ?1 * sup,"
                     " mqty = ?1 * conv * (waste * 0.01 + 1.0), mtotal = ?1 * conv * (waste * 0.01 + 1.0) * mprice,"
                     " ototal = ?1 * oup WHERE id = 1",
                     -1, &derive, nullptr);
  sqlite3_prepare_v2(db,
                     "UPDATE item SET grand = ltotal + mtotal + stotal + etotal + ototal,"
                     " lup = ltotal / qty, mup = mtotal / qty, eup = etotal / qty, oup = ototal / qty,"
                     " tup = (ltotal + mtotal + stotal + etotal + ototal) / qty WHERE id = 1",
                     -1, &totals, nullptr);
  PairedRatio pairs;
  double q = 1.0, pq = 1.0;
  for (auto _ : state) {
    double s = pairs.Pair(
        [&] {
          for (int i = 0; i < kBatch; ++i) {
            ItemSetField(&item, kOffQuantity, q);
            q += 1.0;
            benchmark::DoNotOptimize(&item);
          }
        },
        [&] {
          for (int i = 0; i < kBatch; ++i) {
            sqlite3_bind_double(derive, 1, pq);
            sqlite3_step(derive);
            sqlite3_reset(derive);
            sqlite3_step(totals);
            sqlite3_reset(totals);
            pq += 1.0;
          }
        });
    state.SetIterationTime(s);
  }
  sqlite3_finalize(derive);
  sqlite3_finalize(totals);
  sqlite3_close(db);
  pairs.Report(state);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ItemSetFieldQuantityAgainstSqliteUpdate)->UseManualTime()->Iterations(51)->Unit(benchmark::kMicrosecond);

// 15,872 rows with the usual columns, quantity last.
const std::string& ItemsCsv() {
  static const std::string csv = [] {
    std::string s =
        "Item Description,Database Item Code,CSI Minor Section Code,Labor Mix,Labor Rate,Labor Prod,"
        "Equipment Rate,Equipment Prod,Materials Conv,Materials Waste,Materials Price,"
        "Subcontractor Unit Price,Other Unit Price,Takeoff Quantity\n";
    char row[256];
    for (long i = 0; i < kItems; ++i) {
      std::snprintf(row, sizeof row,
                    "Concrete footing %ld,F%04ld,%ld,C-%ld,32.5,0.%ld,80,0.1,1.05,5,%ld.25,1.5,0.25,%ld\n", i,
                    i % 10000, 3300 + i % 50, i % 9, 1 + i % 9, 1 + i % 40, 10 + i % 500);
      s += row;
    }
    return s;
  }();
  return csv;
}

// Splits one line of the generated CSV (no quotes) into cells.
void SplitLine(const char*& p, const char* end, std::vector<std::pair<const char*, int>>* cells) {
  cells->clear();
  const char* start = p;
  while (p < end && *p != '\n') {
    if (*p == ',') {
      cells->emplace_back(start, static_cast<int>(p - start));
      start = p + 1;
    }
    ++p;
  }
  cells->emplace_back(start, static_cast<int>(p - start));
  if (p < end) ++p;
}

// What the shell's .import does: one prepared INSERT, every cell bound as text
// (the column affinity converts numbers), all rows in one transaction. `path`
// is a file database (durable commit) or ":memory:".
void SqliteImport(const char* path, const std::string& csv) {
  sqlite3* db = nullptr;
  sqlite3_open(path, &db);
  Exec(db,
       "DROP TABLE IF EXISTS item; CREATE TABLE item(descrip TEXT, code TEXT, minsec INTEGER, lmix TEXT,"
       " lrate REAL, lprod REAL, erate REAL, eprod REAL, conv REAL, waste REAL, mprice REAL, sup REAL, oup REAL,"
       " qty REAL)");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO item VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
  Exec(db, "BEGIN");
  const char* p = csv.data();
  const char* end = p + csv.size();
  std::vector<std::pair<const char*, int>> cells;
  SplitLine(p, end, &cells);  // header
  while (p < end) {
    SplitLine(p, end, &cells);
    for (size_t i = 0; i < cells.size(); ++i) {
      sqlite3_bind_text(insert, static_cast<int>(i + 1), cells[i].first, cells[i].second, SQLITE_STATIC);
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  Exec(db, "COMMIT");
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// Reading the CSV into checked items, against importing it into an
// in-memory table.
void BM_ItemCsvReadAgainstSqliteMemoryImport(benchmark::State& state) {
  const std::string& csv = ItemsCsv();
  PairedRatio pairs;
  for (auto _ : state) {
    double s = pairs.Pair(
        [&] {
          EstItem* items = nullptr;
          long count = 0;
          ItemCsvError error;
          if (ItemCsvRead(csv.data(), csv.size(), 0, kItems, &items, &count, &error) != kDone || count != kItems) {
            std::fprintf(stderr, "csv: line %ld: %s\n", error.line, error.reason);
            std::abort();
          }
          MemFree(items);
        },
        [&] { SqliteImport(":memory:", csv); });
    state.SetIterationTime(s);
  }
  pairs.Report(state);
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemCsvReadAgainstSqliteMemoryImport)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

std::string TempPath(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + std::to_string(getpid());
}

// What `tarvik-est create` and `tarvik-est add` do: a new initialised
// estimate, every row checked, then all appended in one call and committed;
// against the same CSV imported into a new database file in one
// transaction.
void BM_EstimateAddCsvAgainstSqliteFileImport(benchmark::State& state) {
  CoreInit();
  const std::string& csv = ItemsCsv();
  std::string path = TempPath("tarvik-bench-add-") + ".est";
  std::string db = TempPath("tarvik-bench-import-") + ".db";
  PairedRatio pairs;
  for (auto _ : state) {
    unlink(path.c_str());
    unlink(db.c_str());
    double s = pairs.Pair(
        [&] {
          EstFileHandle* h = nullptr;
          long added = 0;
          ItemCsvError error;
          if (EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h) != kDone || EstimateInitialize(h) != kDone ||
              EstimateAddCsv(h, csv.data(), csv.size(), 0, &added, &error) != kDone || added != kItems ||
              EstFileClose(h, true) != kDone) {
            std::fprintf(stderr, "add failed: %s\n", error.reason);
            std::abort();
          }
        },
        [&] { SqliteImport(db.c_str(), csv); });
    state.SetIterationTime(s);
  }
  unlink(path.c_str());
  unlink(db.c_str());
  unlink((db + "-journal").c_str());
  pairs.Report(state);
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_EstimateAddCsvAgainstSqliteFileImport)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

// The same two as programs: `tarvik-est create` then `tarvik-est add` on a CSV
// file, against the SQLite shell's `.import` into a new database file (which
// imports in one transaction). Skipped when a program is missing.
std::string ProgramBeside(const char* relative) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = '\0';
  std::string dir(self);
  dir.resize(dir.rfind('/'));
  return dir + "/" + relative;
}

std::string CsvFile() {
  static const std::string path = [] {
    std::string p = TempPath("tarvik-bench-items-") + ".csv";
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(ItemsCsv().data(), 1, ItemsCsv().size(), f);
    std::fclose(f);
    std::atexit([] { unlink(CsvFile().c_str()); });
    return p;
  }();
  return path;
}

// `tarvik-est create` then `tarvik-est add`, against the shell's `.import`
// into a new database file. Skipped when a program is missing.
void BM_TarvikEstAddProgramAgainstShellImport(benchmark::State& state) {
  std::string program = ProgramBeside("../../bin/tarvik-est");
  if (access(program.c_str(), X_OK) != 0) {
    state.SkipWithError("tarvik-est not built");
    return;
  }
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    state.SkipWithError("sqlite3 shell not installed");
    return;
  }
  std::string path = TempPath("tarvik-bench-program-") + ".est";
  std::string create = program + " create " + path;
  std::string add = program + " add " + path + " " + CsvFile() + " >/dev/null";
  std::string db = TempPath("tarvik-bench-shell-") + ".db";
  std::string import = "sqlite3 " + db +
                       " 'CREATE TABLE item(descrip TEXT, code TEXT, minsec INTEGER, lmix TEXT, lrate REAL,"
                       " lprod REAL, erate REAL, eprod REAL, conv REAL, waste REAL, mprice REAL, sup REAL, oup REAL,"
                       " qty REAL)' '.import --csv --skip 1 " +
                       CsvFile() + " item'";
  PairedRatio pairs;
  for (auto _ : state) {
    unlink(path.c_str());
    unlink(db.c_str());
    double s = pairs.Pair(
        [&] {
          if (std::system(create.c_str()) != 0 || std::system(add.c_str()) != 0) std::abort();
        },
        [&] {
          if (std::system(import.c_str()) != 0) std::abort();
        });
    state.SetIterationTime(s);
  }
  unlink(path.c_str());
  unlink(db.c_str());
  pairs.Report(state);
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TarvikEstAddProgramAgainstShellImport)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

}  // namespace

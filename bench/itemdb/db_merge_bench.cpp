// Merging two item databases of 100,000 items each, half of the item codes
// shared, paired in one loop with a SQLite peer (see paired_ratio.h: `ratio`
// is the median of the per-pair ratios product / peer, with `ratio_min` and
// `ratio_max`).
// Run: build/bench/bench/itemdb/db_merge_bench
//
// Product: the merge's seven passes from the source into a fresh copy of the
// destination. In its first pass it also overwrites the 50,000 shared items
// and their sections with the source's (the replace rule), which the peer
// does not do.
// Peer: the same headings and items in plain SQLite tables with the same keys
// (unique (MIN_SEC, ITEM_CODE) and the section codes) and an index on each
// owner column, rollback journal, synchronous=FULL; the source attached and
//   INSERT OR IGNORE INTO main.t SELECT * FROM src.t
// for divisions, major and minor sections and items, in one transaction,
// into a fresh copy of its destination.
// The copies are made before each pair and are not timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../platform/dbengine/paired_ratio.h"
#include "itemdb/db_import.h"
#include "itemdb/db_merge.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_schema.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"

namespace {

constexpr int kItems = 100000;
constexpr int kMinors = 1000;
std::string g_dir;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "db_merge_bench: %s failed\n", what);
  std::_Exit(1);
}

void RemoveAll() {
  DbStop();
  std::error_code e;
  std::filesystem::remove_all(g_dir, e);
}

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, err ? err : "");
    Fail("a peer statement");
  }
}

// The CSV set of a database whose items start at item number `first`.
DbImportSource Set(int first) {
  DbImportSource s;
  auto put = [&s](CsvFileKind k, std::string text) {
    s.present[k] = true;
    s.text[k] = std::move(text);
  };
  std::string t = "code,name\n";
  for (int d = 1; d <= 16; ++d) t += std::to_string(d) + ",Division " + std::to_string(d) + "\n";
  put(kCsvDivisions, t);
  t = "code,division,name\n";
  for (int m = 0; m < 160; ++m)
    t += std::to_string(m + 1) + "," + std::to_string(m % 16 + 1) + ",Major " + std::to_string(m) + "\n";
  put(kCsvMajors, t);
  t = "code,major,name\n";
  for (int m = 0; m < kMinors; ++m)
    t += std::to_string(10000 + m) + "," + std::to_string(m % 160 + 1) + ",Minor " + std::to_string(m) + "\n";
  put(kCsvMinors, t);
  t = "minor,code,description,takeoff_unit,labor_prod,labor_rate,mat_unit,mat_conv,mat_price\n";
  for (int i = first; i < first + kItems; ++i) {
    char row[160];
    std::snprintf(row, sizeof row, "%d,%04d,Generated item %d,sqft,0.01,52.5,sqft,1,%.2f\n", 10000 + i % kMinors,
                  i / kMinors, i, 1.5 + (i % 300) * 0.25);
    t += row;
  }
  put(kCsvItems, t);
  return s;
}

void Make(const std::string& name, int first) {
  std::string why;
  if (ItemDbCreate(name.c_str()) != kDone || ItemDbToolOpen(name.c_str(), true, &why) != kDone) Fail("a database");
  DbImportResult r;
  if (DbImport(Set(first), true, &r) != kDone) Fail("the import");
  ItemDbToolClose();
}

void PeerMake(const std::string& path, int first) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("a peer database");
  Exec(db, "PRAGMA journal_mode=DELETE");
  Exec(db,
       "CREATE TABLE divisions(code INTEGER PRIMARY KEY, name TEXT);"
       "CREATE TABLE majors(code INTEGER PRIMARY KEY, division INTEGER, name TEXT);"
       "CREATE INDEX majors_owner ON majors(division);"
       "CREATE TABLE minors(code INTEGER PRIMARY KEY, major INTEGER, name TEXT);"
       "CREATE INDEX minors_owner ON minors(major);"
       "CREATE TABLE items(min_sec INTEGER, item_code TEXT, descrip TEXT, rest BLOB);"
       "CREATE UNIQUE INDEX items_code ON items(min_sec, item_code);");
  Exec(db, "BEGIN");
  for (int d = 1; d <= 16; ++d)
    Exec(db, ("INSERT INTO divisions VALUES(" + std::to_string(d) + ",'Division')").c_str());
  for (int m = 0; m < 160; ++m)
    Exec(db, ("INSERT INTO majors VALUES(" + std::to_string(m + 1) + "," + std::to_string(m % 16 + 1) + ",'Major')")
                 .c_str());
  for (int m = 0; m < kMinors; ++m)
    Exec(db,
         ("INSERT INTO minors VALUES(" + std::to_string(10000 + m) + "," + std::to_string(m % 160 + 1) + ",'Minor')")
             .c_str());
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO items VALUES(?,?,?,zeroblob(200))", -1, &ins, nullptr);
  for (int i = first; i < first + kItems; ++i) {
    char code[8], descrip[40];
    std::snprintf(code, sizeof code, "%04d", i / kMinors);
    std::snprintf(descrip, sizeof descrip, "Generated item %d", i);
    sqlite3_bind_int(ins, 1, 10000 + i % kMinors);
    sqlite3_bind_text(ins, 2, code, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, descrip, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(ins) != SQLITE_DONE) Fail("a peer item");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

void Setup() {
  if (!g_dir.empty()) return;
  CoreInit();
  // The system's temporary directory (TMPDIR when set).
  std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik-merge-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
  g_dir = tmpl;
  std::atexit(RemoveAll);
  Make(g_dir + "/src", kItems / 2);  // items 50,000..149,999: half of them in both
  Make(g_dir + "/dst", 0);
  PeerMake(g_dir + "/peer_src.db", kItems / 2);
  PeerMake(g_dir + "/peer_dst.db", 0);
}

void Copy(const std::string& from, const std::string& to) {
  std::error_code e;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, e);
  if (e) Fail("a copy");
}

void BM_Merge(benchmark::State& state) {
  Setup();
  PairedRatio pairs;
  uint32_t written = 0;
  for (auto _ : state) {
    Copy(g_dir + "/dst.db", g_dir + "/run.db");
    Copy(g_dir + "/dst.dbd", g_dir + "/run.dbd");
    Copy(g_dir + "/peer_dst.db", g_dir + "/peer_run.db");
    state.SetIterationTime(pairs.Pair(
        [&] {
          sqlite3* db = nullptr;
          if (sqlite3_open((g_dir + "/peer_run.db").c_str(), &db) != SQLITE_OK) Fail("the peer");
          Exec(db, "PRAGMA synchronous=FULL");
          Exec(db, ("ATTACH '" + g_dir + "/peer_src.db' AS src").c_str());
          Exec(db,
               "BEGIN;"
               "INSERT OR IGNORE INTO main.divisions SELECT * FROM src.divisions;"
               "INSERT OR IGNORE INTO main.majors SELECT * FROM src.majors;"
               "INSERT OR IGNORE INTO main.minors SELECT * FROM src.minors;"
               "INSERT OR IGNORE INTO main.items SELECT * FROM src.items;"
               "COMMIT");
          sqlite3_close(db);
        },
        [&] {
          DbMergeCounts counts;
          const char* who = "";
          if (DbMergeRun((g_dir + "/src").c_str(), (g_dir + "/run").c_str(), false, DbMergeHooks{}, &counts, &who) !=
              kDone)
            Fail("the merge");
          written = counts.written;
        }));
  }
  pairs.Report(state);
  state.counters["written"] = written;
}
BENCHMARK(BM_Merge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

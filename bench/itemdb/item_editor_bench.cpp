// Stepping the item editor with Next through 100,000 items, each read with
// its four headings (minor section, third "By Name" level, material class,
// job cost phase), paired in one loop with raw SQLite statements reading the
// same rows. `ratio` is the median of the per-pair ratios editor / peer,
// with `ratio_min` and `ratio_max` (paired_ratio.h).
// Run: build/bench/bench/itemdb/item_editor_bench
//
// Peer: a database of its own holding the same records (each buffer as a
// blob, the item key columns with their unique index, and each item's four
// owners as row ids). One Next is one statement for the next item after the
// current key and one look-up by row id for each owner, as a hand-written
// SQLite program would step; the same page cache, read only.
//
// Data: 10 divisions, 100 major and 1,000 minor sections, the three "By
// Name" levels (10, 100, 1,000), 20 classes, 16 job cost phases and 100,000
// items, each under a minor section and with a third-level heading, a class
// and a job cost. Each pair steps 10,000 items, continuing where the
// previous pair ended (so ten pairs walk all of them) and starting over at
// the end.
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
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/item_editor.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"

namespace {

constexpr int kMinors = 1000;
constexpr int kItems = 100000;
constexpr int kPerPair = 10000;
constexpr int kClasses = 20;
constexpr int kJobs = 16;

std::string g_dir, g_name, g_peerName;
sqlite3* g_peer = nullptr;
sqlite3_stmt* g_next = nullptr;
sqlite3_stmt* g_first = nullptr;
sqlite3_stmt* g_owner[4] = {};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "item_editor_bench: %s failed\n", what);
  std::_Exit(1);
}

void Cleanup() {
  for (sqlite3_stmt* st : {g_next, g_first, g_owner[0], g_owner[1], g_owner[2], g_owner[3]}) sqlite3_finalize(st);
  if (g_peer) sqlite3_close(g_peer);
  ItemDbShutdown();
  for (const std::string& n : {g_name, g_peerName})
    for (const char* ext : {".db", ".dbd", ".db-journal", ""}) unlink((n + ext).c_str());
  rmdir(g_dir.c_str());
}

int MinorCode(int m) { return 1000 + m; }    // 1000..1999
int Spec3Code(int m) { return 100000 + m; }  // 100000..100999
std::string ItemCode(int i) {
  char c[8];
  std::snprintf(c, sizeof c, "%04d", i % 100);
  return c;
}

DbImportSource Source() {
  DbImportSource s;
  std::string div = "code,name\n", maj = "code,division,name\n", min = "code,major,name\n";
  std::string n1 = "code,name\n", n2 = "code,parent,name\n", n3 = "code,parent,name\n";
  for (int d = 0; d < 10; ++d) div += std::to_string(d + 1) + ",Division " + std::to_string(d) + "\n";
  for (int j = 0; j < 100; ++j)
    maj += std::to_string(100 + j) + "," + std::to_string(j / 10 + 1) + ",Major " + std::to_string(j) + "\n";
  for (int m = 0; m < kMinors; ++m)
    min += std::to_string(MinorCode(m)) + "," + std::to_string(100 + m / 10) + ",Minor " + std::to_string(m) + "\n";
  for (int a = 0; a < 10; ++a) n1 += std::to_string(a + 1) + ",Name " + std::to_string(a) + "\n";
  for (int b = 0; b < 100; ++b)
    n2 += std::to_string(1000 + b) + "," + std::to_string(b / 10 + 1) + ",Name " + std::to_string(b) + "\n";
  for (int c = 0; c < kMinors; ++c)
    n3 += std::to_string(Spec3Code(c)) + "," + std::to_string(1000 + c / 10) + ",Name " + std::to_string(c) + "\n";
  std::string classes = "name\n", jobs = "name\n";
  for (int c = 0; c < kClasses; ++c) classes += "Class " + std::to_string(c) + "\n";
  for (int j = 0; j < kJobs; ++j) jobs += "Job " + std::to_string(j) + "\n";
  std::string items =
      "minor,code,description,takeoff_unit,formula,labor_mix,labor_prod,labor_rate,mat_unit,mat_conv,mat_price,"
      "mat_waste,price_code,by_name,class,job_cost\n";
  items.reserve(static_cast<size_t>(kItems) * 120);
  for (int i = 0; i < kItems; ++i) {
    const int m = i / 100;
    items += std::to_string(MinorCode(m)) + "," + ItemCode(i) + ",Item number " + std::to_string(i) +
             ",sqft,,Laborer,0.25,38.5,sqft,1,2.5,5,,";
    items += std::to_string(Spec3Code(m)) + ",Class " + std::to_string(i % kClasses) + ",Job " +
             std::to_string(i % kJobs) + "\n";
  }
  auto set = [&s](CsvFileKind k, std::string text) {
    s.present[k] = true;
    s.text[k] = std::move(text);
  };
  set(kCsvDivisions, div);
  set(kCsvMajors, maj);
  set(kCsvMinors, min);
  set(kCsvNames1, n1);
  set(kCsvNames2, n2);
  set(kCsvNames3, n3);
  set(kCsvClasses, classes);
  set(kCsvJobCosts, jobs);
  set(kCsvItems, items);
  return s;
}

void Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(g_peer, sql, nullptr, nullptr, &err) != SQLITE_OK) Fail(err ? err : sql);
}
sqlite3_stmt* Prepare(const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(g_peer, sql, -1, &st, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(g_peer));
  return st;
}

// The peer's copy: the engine's records read back, each into its table.
void PeerBuild() {
  if (sqlite3_open((g_peerName + ".db").c_str(), &g_peer) != SQLITE_OK) Fail("peer open");
  Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
  Exec(
      "CREATE TABLE minor(id INTEGER PRIMARY KEY, code INTEGER UNIQUE, buf BLOB);"
      "CREATE TABLE spec3(id INTEGER PRIMARY KEY, code INTEGER UNIQUE, buf BLOB);"
      "CREATE TABLE class(id INTEGER PRIMARY KEY, name TEXT UNIQUE, buf BLOB);"
      "CREATE TABLE job(id INTEGER PRIMARY KEY, name TEXT UNIQUE, buf BLOB);"
      "CREATE TABLE item(id INTEGER PRIMARY KEY, min_sec INTEGER, code BLOB, minor INTEGER, spec3 INTEGER, "
      "class INTEGER, job INTEGER, buf BLOB);"
      "CREATE UNIQUE INDEX item_key ON item(min_sec, code);"
      "BEGIN;");
  sqlite3_stmt* ins[4] = {
      Prepare("INSERT INTO minor(code, buf) VALUES(?1, ?2)"), Prepare("INSERT INTO spec3(code, buf) VALUES(?1, ?2)"),
      Prepare("INSERT INTO class(name, buf) VALUES(?1, ?2)"), Prepare("INSERT INTO job(name, buf) VALUES(?1, ?2)")};
  const int32_t keys[4] = {MIN_CODE, MAT3_CODE, MC_NAME, JC_NAME};
  for (int t = 0; t < 4; ++t) {
    for (DbStatus s = DbKeyFirst(kDbFirst, keys[t]); s == kDbOkay; s = DbKeyNext(kDbFirst, keys[t])) {
      uint8_t buf[40] = {};
      const size_t size = t < 2 ? sizeof(DbHeading) : sizeof(DbNamed);
      if (DbRecordRead(kDbFirst, buf, size) != kDbOkay) Fail("reading a heading");
      if (t < 2) {
        int32_t code;
        std::memcpy(&code, buf, sizeof code);
        sqlite3_bind_int(ins[t], 1, code);
      } else {
        sqlite3_bind_text(ins[t], 1, reinterpret_cast<const char*>(buf), -1, SQLITE_TRANSIENT);
      }
      sqlite3_bind_blob(ins[t], 2, buf, static_cast<int>(size), SQLITE_TRANSIENT);
      if (sqlite3_step(ins[t]) != SQLITE_DONE) Fail("peer heading");
      sqlite3_reset(ins[t]);
    }
    sqlite3_finalize(ins[t]);
  }
  sqlite3_stmt* item = Prepare(
      "INSERT INTO item(min_sec, code, minor, spec3, class, job, buf) VALUES(?1, ?2, "
      "(SELECT id FROM minor WHERE code=?3), (SELECT id FROM spec3 WHERE code=?4), "
      "(SELECT id FROM class WHERE name=?5), (SELECT id FROM job WHERE name=?6), ?7)");
  for (DbStatus s = DbKeyFirst(kDbFirst, CODE); s == kDbOkay; s = DbKeyNext(kDbFirst, CODE)) {
    ItemEditor ed{};
    DbItem it;
    if (DbRecordRead(kDbFirst, &it, sizeof it) != kDbOkay) Fail("reading an item");
    ed.hasKey = 1;
    std::memcpy(&ed.key, &it, sizeof ed.key);
    if (ItemEditorRead(&ed, 0) != kDone) Fail("an item's headings");
    const int32_t minSec = it.minSec;
    sqlite3_bind_int(item, 1, minSec);
    sqlite3_bind_blob(item, 2, it.itemCode, sizeof it.itemCode, SQLITE_TRANSIENT);
    sqlite3_bind_int(item, 3, ed.minor.code);
    sqlite3_bind_int(item, 4, ed.spec3.code);
    sqlite3_bind_text(item, 5, ed.matClass.name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(item, 6, ed.jobCost.name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(item, 7, &it, sizeof it, SQLITE_TRANSIENT);
    if (sqlite3_step(item) != SQLITE_DONE) Fail("peer item");
    sqlite3_reset(item);
    if (DbKeyFind(kDbFirst, CODE, &ed.key) != kDbOkay) Fail("the walk");
  }
  sqlite3_finalize(item);
  Exec("COMMIT;");
  g_first = Prepare("SELECT min_sec, code, minor, spec3, class, job, buf FROM item ORDER BY min_sec, code LIMIT 1");
  g_next = Prepare(
      "SELECT min_sec, code, minor, spec3, class, job, buf FROM item WHERE (min_sec, code) > (?1, ?2) "
      "ORDER BY min_sec, code LIMIT 1");
  g_owner[0] = Prepare("SELECT buf FROM minor WHERE id=?1");
  g_owner[1] = Prepare("SELECT buf FROM spec3 WHERE id=?1");
  g_owner[2] = Prepare("SELECT buf FROM class WHERE id=?1");
  g_owner[3] = Prepare("SELECT buf FROM job WHERE id=?1");
}

void Setup() {
  if (!g_dir.empty()) return;
  CoreInit();
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "tarvik-editbench-XXXXXX").string();
  if (ec || !mkdtemp(tmpl.data())) Fail("temp dir");
  g_dir = tmpl;
  g_name = g_dir + "/items";
  g_peerName = g_dir + "/peer";
  std::atexit(Cleanup);
  if (ItemDbCreate(g_name.c_str()) != kDone || ItemDbOpen(g_name.c_str(), 'x') != kDone) Fail("open");
  DbImportResult r;
  if (DbImport(Source(), true, &r) != kDone) Fail(r.reason.c_str());
  PeerBuild();
  // The editor reads as a user of the shared database does.
  if (ItemDbClose() != kDone || ItemDbOpen(g_name.c_str(), 's') != kDone) Fail("reopen");
}

// What the peer keeps of the item it stands on.
struct PeerPlace {
  int32_t minSec = 0;
  uint8_t code[6] = {};
  bool has = false;
};

// One Next of the peer: the next item after the place and its four owners.
bool PeerNext(PeerPlace* p, DbItem* item, uint8_t (&owners)[4][40]) {
  sqlite3_stmt* st = p->has ? g_next : g_first;
  if (p->has) {
    sqlite3_bind_int(st, 1, p->minSec);
    sqlite3_bind_blob(st, 2, p->code, sizeof p->code, SQLITE_STATIC);
  }
  bool ok = sqlite3_step(st) == SQLITE_ROW;
  if (ok) {
    p->minSec = sqlite3_column_int(st, 0);
    std::memcpy(p->code, sqlite3_column_blob(st, 1), sizeof p->code);
    p->has = true;
    std::memcpy(item, sqlite3_column_blob(st, 6), sizeof *item);
    for (int k = 0; k < 4; ++k) {
      sqlite3_stmt* o = g_owner[k];
      sqlite3_bind_int64(o, 1, sqlite3_column_int64(st, 2 + k));
      if (sqlite3_step(o) == SQLITE_ROW)
        std::memcpy(owners[k], sqlite3_column_blob(o, 0), static_cast<size_t>(sqlite3_column_bytes(o, 0)));
      sqlite3_reset(o);
    }
  }
  sqlite3_reset(st);
  return ok;
}

void BM_NextThroughItemsWithHeadings(benchmark::State& state) {
  Setup();
  PairedRatio pairs;
  ItemEditor ed{};
  PeerPlace place;
  int64_t seen = 0;
  if (ItemEditorRead(&ed, -2) != kDone) Fail("the first item");
  for (auto _ : state) {
    double seconds = pairs.Pair(
        [&] {
          for (int i = 0; i < kPerPair; ++i) {
            if (ItemEditorRead(&ed, 1) != kDone && ItemEditorRead(&ed, -2) != kDone) Fail("Next");
            benchmark::DoNotOptimize(ed.item.descrip[0]);
          }
          seen += kPerPair;
        },
        [&] {
          DbItem item;
          uint8_t owners[4][40];
          for (int i = 0; i < kPerPair; ++i) {
            if (!PeerNext(&place, &item, owners)) {
              place.has = false;
              if (!PeerNext(&place, &item, owners)) Fail("peer Next");
            }
            benchmark::DoNotOptimize(item.descrip[0]);
            benchmark::DoNotOptimize(owners[3][0]);
          }
        });
    state.SetIterationTime(seconds);
  }
  pairs.Report(state);
  state.counters["items_per_pair"] = kPerPair;
  state.counters["items_stepped"] = static_cast<double>(seen);
}
BENCHMARK(BM_NextThroughItemsWithHeadings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// The price update of 100,000 items from a 100,000-line price file, paired
// in one loop with a SQLite peer (see paired_ratio.h: `ratio` is the median
// of the per-pair ratios product / peer, with `ratio_min` and `ratio_max`).
// Run: build/bench/bench/itemdb/price_update_bench
//
// Peer: the same items in a SQLite table (the CODE key as its unique index,
// the price code columns indexed), rollback journal, synchronous=FULL. Each
// run reads the same file line by line, fills a temporary table with the
// codes and the chosen column's price, and runs
//   UPDATE items SET mat_price = t.cents * 0.01, price_time = ?
//     FROM t WHERE items.code1 = t.code1 AND items.code2 = t.code2 AND t.cents <> 0
// in one transaction. Both sides read the whole file each run; every item's
// code is in the file, so both write every item every run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../platform/dbengine/paired_ratio.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/price_update.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"

namespace {

constexpr int kItems = 100000;
std::string g_dir;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "price_update_bench: %s failed\n", what);
  std::_Exit(1);
}

void RemoveAll() {
  ItemDbToolClose();
  DbStop();
  for (const char* f : {"/t.db", "/t.dbd", "/t.db-journal", "/peer.db", "/peer.db-journal", "/prices.txt"})
    unlink((g_dir + f).c_str());
  rmdir(g_dir.c_str());
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
}

sqlite3* g_peer = nullptr;

void Setup() {
  if (!g_dir.empty()) return;
  CoreInit();
  // The system's temporary directory (TMPDIR when set).
  std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik-price-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
  g_dir = tmpl;
  std::atexit(RemoveAll);
  // The price file, in code order.
  FILE* f = std::fopen((g_dir + "/prices.txt").c_str(), "wb");
  if (!f) Fail("the price file");
  std::fputs("DATASELECT BENCHMARK PRICES\n", f);
  for (int i = 0; i < kItems; ++i) {
    char line[160];
    int n = std::snprintf(line, sizeof line, "%6d%5d", 1000 + i / 100, i % 100);
    std::memset(line + n, ' ', sizeof line - static_cast<size_t>(n));
    std::memcpy(line + 31, "16-BLK-", 7);
    for (int c = 0; c < 5; ++c) {
      char col[16];
      std::snprintf(col, sizeof col, "%6d", 100 + i % 9000 + c);
      std::memcpy(line + 82 + 8 * c, col, 6);
    }
    line[122] = '\n';
    std::fwrite(line, 1, 123, f);
  }
  if (std::fclose(f) != 0) Fail("the price file");
  // The item database.
  std::string name = g_dir + "/t", why;
  if (ItemDbCreate(name.c_str()) != kDone || ItemDbToolOpen(name.c_str(), true, &why) != kDone) Fail("the database");
  if (DbBatchBegin(kDbFirst) != kDbOkay) Fail("a batch");
  for (int i = 0; i < kItems; ++i) {
    DbItem it{};
    it.minSec = 10000 + i % 1000;
    std::snprintf(it.itemCode, sizeof it.itemCode, "%04d", i / 1000);
    it.priceCode1[0] = 1000 + i / 100;
    it.priceCode1[1] = i % 100;
    std::snprintf(it.descrip, sizeof it.descrip, "Generated item %d", i);
    it.matPrice = 1;
    if (DbRecordCreate(kDbFirst, R_ITEM, &it, sizeof it) != kDbOkay) Fail("an item");
  }
  if (DbBatchEnd(kDbFirst, true) != kDbOkay) Fail("the items");
  // The peer's items.
  if (sqlite3_open((g_dir + "/peer.db").c_str(), &g_peer) != SQLITE_OK) Fail("the peer");
  Exec(g_peer, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
  Exec(g_peer,
       "CREATE TABLE items(min_sec INTEGER, item_code TEXT, code1 INTEGER, code2 INTEGER, price_time INTEGER,"
       " descrip TEXT, mat_price REAL, rest BLOB);"
       "CREATE UNIQUE INDEX items_code ON items(min_sec, item_code);"
       "CREATE INDEX items_price ON items(code1, code2);");
  Exec(g_peer, "BEGIN");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(g_peer, "INSERT INTO items VALUES(?,?,?,?,0,?,1,zeroblob(170))", -1, &ins, nullptr);
  for (int i = 0; i < kItems; ++i) {
    char code[8], descrip[40];
    std::snprintf(code, sizeof code, "%04d", i / 1000);
    std::snprintf(descrip, sizeof descrip, "Generated item %d", i);
    sqlite3_bind_int(ins, 1, 10000 + i % 1000);
    sqlite3_bind_text(ins, 2, code, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 3, 1000 + i / 100);
    sqlite3_bind_int(ins, 4, i % 100);
    sqlite3_bind_text(ins, 5, descrip, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(ins) != SQLITE_DONE) Fail("a peer item");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(g_peer, "COMMIT");
}

long NumberAt(const char* p, int width) {
  long v = 0;
  int i = 0;
  while (i < width && p[i] == ' ') ++i;
  for (; i < width && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

void PeerRun(int column) {
  FILE* f = std::fopen((g_dir + "/prices.txt").c_str(), "rb");
  if (!f) Fail("the peer's file");
  Exec(g_peer, "BEGIN");
  Exec(g_peer, "CREATE TEMP TABLE t(code1 INTEGER, code2 INTEGER, cents INTEGER)");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(g_peer, "INSERT INTO t VALUES(?,?,?)", -1, &ins, nullptr);
  char line[4096];
  bool first = true;
  while (std::fgets(line, sizeof line, f)) {
    if (first) {
      first = false;
      continue;
    }
    if (std::strlen(line) < 122) continue;
    sqlite3_bind_int64(ins, 1, NumberAt(line, 6));
    sqlite3_bind_int64(ins, 2, NumberAt(line + 6, 5));
    sqlite3_bind_int64(ins, 3, NumberAt(line + 82 + 8 * column, 6));
    if (sqlite3_step(ins) != SQLITE_DONE) Fail("a peer line");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  std::fclose(f);
  Exec(g_peer,
       "UPDATE items SET mat_price = t.cents * 0.01, price_time = 1798000000 FROM t"
       " WHERE items.code1 = t.code1 AND items.code2 = t.code2 AND t.cents <> 0");
  Exec(g_peer, "DROP TABLE t");
  Exec(g_peer, "COMMIT");
}

void ProductRun(int column) {
  std::string file = g_dir + "/prices.txt";
  PriceUpdateRequest r;
  r.file = file.c_str();
  r.column = column;
  PriceUpdateResult result;
  if (PriceUpdateRun(r, &result) != kDone || result.updated != kItems) Fail("the price update");
}

void BM_PriceUpdate(benchmark::State& state) {
  Setup();
  PairedRatio pairs;
  int column = 0;
  for (auto _ : state) {
    column = (column + 1) % 5;  // a different price each run: every item really changes
    state.SetIterationTime(pairs.Pair([&] { PeerRun(column); }, [&] { ProductRun(column); }));
  }
  pairs.Report(state);
  state.counters["items"] = kItems;
}
BENCHMARK(BM_PriceUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

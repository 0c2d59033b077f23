// The estimate store against SQLite doing the same work in the same run:
// 15,872 records of 400 bytes (one table at its full 32-chunk size of the
// original format), SQLite with a rollback journal, synchronous=FULL and a
// table of 400-byte BLOBs. Each benchmark runs the store and SQLite
// alternately in one loop and reports the paired ratios (support/
// paired_ratio.h): tarvik_ms, peer_ms, and ratio = tarvik / peer per pair as
// median, min and max (below 1: the store is faster). Single committed
// appends are also paired with SQLite in WAL mode with synchronous=FULL (one
// sync per commit, as durable); the rollback-journal row stays beside it.
// The bulk append also reports plain_ms: the same bytes with one write and
// one fsync. Files live in $TMPDIR (else /tmp): put it on a real disk.
// Peer: SQLite (libsqlite3). Run: build/bench/bench/store/store_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/core_init.h"
#include "platform/os/file_fault.h"
#include "store/est_file.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"
#include "support/paired_ratio.h"

namespace {

// Runs the same appends, reads and rewrites on an estimate file and on an SQLite database, both
// inside one temporary directory. Records makes the common input, EstFill and DbFill load it
// untimed where a benchmark needs existing data, and each loop then times the store first and
// SQLite second with its own clock. Only the store's time goes to the benchmark library as manual
// time; the peer's reaches the output through the counters Report sets. Paths must come from Dir,
// because its first call also initialises the core and the store's open slots.
constexpr int kRecords = 15872;
constexpr int kRewrites = 1000;

// Also used inside timed loops, so a failing step ends the run instead of yielding a figure for
// work that was not done.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark setup failed: %s\n", what);
    std::abort();
  }
}

// The benchmark's files; removed when the program ends.
struct BenchDir {
  std::string path;
  ~BenchDir() {
    // Keeps remove_all away from an empty path, which is what remains if Dir was never called, and
    // from anything as short as "/tmp/". A path made by Dir is longer than that by its suffix
    // alone.
    if (path.size() > 5) std::filesystem::remove_all(path);
  }
};

std::string Dir() {
  // Static, so the directory lasts until the program exits and its destructor then removes it with
  // everything inside.
  static BenchDir holder;
  std::string& dir = holder.path;
  if (dir.empty()) {
    CoreInit();
    StoreOpenSlotsSet(0);  // the same 4 slots whatever the user's profile says
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the directory would land in the file system root.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX inside the string's own buffer, so tmpl holds the real name
    // afterwards. It is stored only once that has succeeded.
    Check(mkdtemp(tmpl.data()) != nullptr, "temporary directory");
    dir = tmpl;
  }
  return dir;
}

std::string EstPath() { return Dir() + "/bench.est"; }
std::string DbPath() { return Dir() + "/bench.db"; }

// Builds n records back to back, so record i starts at i * kItemSize and the whole buffer can go
// to a bulk append unchanged.
std::vector<uint8_t> Records(int n) {
  std::vector<uint8_t> all(static_cast<size_t>(n) * kItemSize, 0);
  for (int i = 0; i < n; ++i) {
    uint8_t* r = all.data() + static_cast<size_t>(i) * kItemSize;
    RecordHeader rh{};
    rh.size = kItemSize;
    rh.recordType = kTypeItem;
    rh.recordClass = kClassItem;
    std::memcpy(r, &rh, sizeof rh);
    // The index makes records distinct: the byte pattern below repeats every 256 records, as it
    // keeps only the low eight bits.
    std::memcpy(r + 16, &i, 4);
    // Filled from byte 20, just past the index. Record 2 has 2 * 31 + 20 = 82 there.
    for (int b = 20; b < kItemSize; ++b) r[b] = static_cast<uint8_t>(i * 31 + b);
  }
  return all;
}

// ---- The store ------------------------------------------------------------------------

EstFileHandle* EstCreate() {
  std::remove(EstPath().c_str());
  EstFileHandle* h = nullptr;
  Check(EstFileOpen(EstPath().c_str(), 0, OF_CREATE | OF_READWRITE, &h) == kDone, "create estimate");
  Check(TableEnsure(h, kTableLists, kTypeItem) == kDone, "item table");
  return h;
}

EstFileHandle* EstOpen() {
  EstFileHandle* h = nullptr;
  Check(EstFileOpen(EstPath().c_str(), 0, OF_READWRITE, &h) == kDone, "open estimate");
  return h;
}

void EstFill(const std::vector<uint8_t>& recs) {
  EstFileHandle* h = EstCreate();
  int32_t first = 0;
  Check(RecordsAppend(h, kTableLists, kTypeItem, kRecords, recs.data(), kItemSize, &first) == kDone, "fill");
  // Closing with true commits, so a later EstOpen finds all the records.
  Check(EstFileClose(h, true) == kDone, "close");
}

// ---- SQLite ---------------------------------------------------------------------------------

// The peer's journal: a rollback journal (the first rows) or a write-ahead
// log; both with synchronous=FULL.
enum class Journal { kRollback, kWal };

sqlite3* DbOpen(bool fresh, Journal journal = Journal::kRollback) {
  if (fresh) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::remove((DbPath() + suffix).c_str());
  }
  sqlite3* db = nullptr;
  Check(sqlite3_open(DbPath().c_str(), &db) == SQLITE_OK, "sqlite open");
  const char* pragmas = journal == Journal::kWal ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                                                 : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";
  Check(sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr) == SQLITE_OK, "pragmas");
  if (fresh)
    Check(sqlite3_exec(db, "CREATE TABLE items(id INTEGER PRIMARY KEY, data BLOB NOT NULL)", nullptr, nullptr,
                       nullptr) == SQLITE_OK,
          "create table");
  return db;
}

void DbExec(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }

// Outside BEGIN and COMMIT each call is a transaction of its own; inside them it only adds a row.
// The ids are assigned by SQLite and run from 1 in a fresh table.
void DbInsert(sqlite3* db, sqlite3_stmt* st, const uint8_t* rec) {
  // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so rec must stay unchanged
  // until the step is done.
  sqlite3_bind_blob(st, 1, rec, kItemSize, SQLITE_STATIC);
  Check(sqlite3_step(st) == SQLITE_DONE, "insert");
  // A stepped statement must be reset before it accepts new bindings.
  sqlite3_reset(st);
}

void DbFill(const std::vector<uint8_t>& recs) {
  sqlite3* db = DbOpen(true);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO items(data) VALUES(?)", -1, &st, nullptr);
  DbExec(db, "BEGIN");
  for (int i = 0; i < kRecords; ++i) DbInsert(db, st, recs.data() + static_cast<size_t>(i) * kItemSize);
  DbExec(db, "COMMIT");
  // Statements go before the connection: sqlite3_close refuses to close while one is still open.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// ---- The work --------------------------------------------------------------------------------

// Each record appended by its own call and committed before the next,
// against one INSERT per transaction. fsync_per_append counts the store's
// commits of one append.
void AppendOneAtATime(benchmark::State& state, Journal journal) {
  std::vector<uint8_t> recs = Records(kRecords);
  PairedRatio pairs;
  for (auto _ : state) {
    EstFileHandle* h = EstCreate();
    sqlite3* db = DbOpen(true, journal);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO items(data) VALUES(?)", -1, &st, nullptr);
    double s = pairs.Pair(
        [&] {
          for (int i = 0; i < kRecords; ++i) {
            int32_t first = 0;
            Check(RecordsAppend(h, kTableLists, kTypeItem, 1, recs.data() + static_cast<size_t>(i) * kItemSize,
                                kItemSize, &first) == kDone,
                  "append");
          }
        },
        [&] {
          for (int i = 0; i < kRecords; ++i) DbInsert(db, st, recs.data() + static_cast<size_t>(i) * kItemSize);
        });
    Check(EstFileClose(h, true) == kDone, "close");
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetIterationTime(s);
  }
  pairs.Report(state);
  EstFileHandle* h = EstCreate();
  Check(EstFileClose(h, true) == kDone, "close");
  FileFaultInstall(FileFaultPlan{});
  h = EstOpen();
  int32_t first = 0;
  for (int i = 0; i < 100; ++i) (void)RecordsAppend(h, kTableLists, kTypeItem, 1, recs.data(), kItemSize, &first);
  state.counters["fsync_per_append"] = FileFaultCountsGet().commits / 100.0;
  (void)EstFileClose(h, false);
  FileFaultRemove();
}

// Peer: a rollback journal (the first row of this benchmark).
void BM_AppendOneAtATime(benchmark::State& state) { AppendOneAtATime(state, Journal::kRollback); }
BENCHMARK(BM_AppendOneAtATime)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Peer: a write-ahead log with synchronous=FULL, one sync per commit.
void BM_AppendOneAtATimeAgainstWal(benchmark::State& state) { AppendOneAtATime(state, Journal::kWal); }
BENCHMARK(BM_AppendOneAtATimeAgainstWal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// All records in one call (one transaction for SQLite); plain_ms writes the
// same bytes with one write and one fsync.
void BM_AppendBulk(benchmark::State& state) {
  std::vector<uint8_t> recs = Records(kRecords);
  PairedRatio pairs;
  double plain = 0;
  int iterations = 0;
  for (auto _ : state) {
    EstFileHandle* h = EstCreate();
    sqlite3* db = DbOpen(true);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO items(data) VALUES(?)", -1, &st, nullptr);
    double s = pairs.Pair(
        [&] {
          int32_t first = 0;
          Check(RecordsAppend(h, kTableLists, kTypeItem, kRecords, recs.data(), kItemSize, &first) == kDone, "append");
        },
        [&] {
          DbExec(db, "BEGIN");
          for (int i = 0; i < kRecords; ++i) DbInsert(db, st, recs.data() + static_cast<size_t>(i) * kItemSize);
          DbExec(db, "COMMIT");
        });
    Check(EstFileClose(h, true) == kDone, "close");
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::string raw = Dir() + "/plain.bin";
    int fd = open(raw.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    plain += PairedRatio::Time([&] {
      Check(write(fd, recs.data(), recs.size()) == static_cast<ssize_t>(recs.size()), "plain write");
      Check(fsync(fd) == 0, "plain fsync");
    });
    close(fd);
    std::remove(raw.c_str());
    state.SetIterationTime(s);
    ++iterations;
  }
  pairs.Report(state);
  state.counters["plain_ms"] = plain / iterations;
}
BENCHMARK(BM_AppendBulk)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// Open the file and read every record in order.
void BM_OpenAndReadAll(benchmark::State& state) {
  std::vector<uint8_t> recs = Records(kRecords);
  EstFill(recs);
  DbFill(recs);
  PairedRatio pairs;
  uint8_t buf[kItemSize];
  for (auto _ : state) {
    double s = pairs.Pair(
        [&] {
          EstFileHandle* h = EstOpen();
          int32_t n = TableCount(h, kTableLists, kTypeItem);
          for (int32_t i = 0; i < n; ++i)
            Check(RecordRead(h, kTableLists, kTypeItem, i, buf, sizeof buf) == kDone, "read");
          (void)EstFileClose(h, false);
          Check(n == kRecords, "count");
        },
        [&] {
          sqlite3* db = DbOpen(false);
          sqlite3_stmt* st = nullptr;
          sqlite3_prepare_v2(db, "SELECT data FROM items ORDER BY id", -1, &st, nullptr);
          int rows = 0;
          while (sqlite3_step(st) == SQLITE_ROW) {
            std::memcpy(buf, sqlite3_column_blob(st, 0), kItemSize);
            ++rows;
          }
          sqlite3_finalize(st);
          sqlite3_close(db);
          Check(rows == kRecords, "rows");
        });
    benchmark::DoNotOptimize(buf);
    state.SetIterationTime(s);
  }
  pairs.Report(state);
}
BENCHMARK(BM_OpenAndReadAll)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

// The sheet scrolling over every row: the item cache against a row lookup by key.
void BM_ItemCacheScroll(benchmark::State& state) {
  std::vector<uint8_t> recs = Records(kRecords);
  EstFill(recs);
  DbFill(recs);
  EstFileHandle* h = EstOpen();
  sqlite3* db = DbOpen(false);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT data FROM items WHERE id = ?", -1, &st, nullptr);
  PairedRatio pairs;
  uint8_t buf[kItemSize];
  for (auto _ : state) {
    ItemCacheInvalidate(h);
    double s = pairs.Pair(
        [&] {
          // Each screen of 40 rows is drawn twice (paint, then the cursor row).
          for (int32_t top = 0; top < kRecords; top += 40)
            for (int pass = 0; pass < 2; ++pass)
              for (int32_t r = top; r < top + 40 && r < kRecords; ++r) {
                const uint8_t* rec = ItemCacheGet(h, r);
                Check(rec != nullptr, "cache get");
                std::memcpy(buf, rec, kItemSize);
              }
        },
        [&] {
          // One read transaction for the whole scroll, as a grid over SQLite would hold.
          DbExec(db, "BEGIN");
          for (int32_t top = 0; top < kRecords; top += 40)
            for (int pass = 0; pass < 2; ++pass)
              for (int32_t r = top; r < top + 40 && r < kRecords; ++r) {
                sqlite3_bind_int(st, 1, r + 1);
                Check(sqlite3_step(st) == SQLITE_ROW, "row");
                std::memcpy(buf, sqlite3_column_blob(st, 0), kItemSize);
                sqlite3_reset(st);
              }
          DbExec(db, "COMMIT");
        });
    benchmark::DoNotOptimize(buf);
    state.SetIterationTime(s);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  (void)EstFileClose(h, false);
  pairs.Report(state);
}
BENCHMARK(BM_ItemCacheScroll)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

// Rewrite 1,000 records spread over the table, then commit.
void BM_Rewrite1000AndCommit(benchmark::State& state) {
  std::vector<uint8_t> recs = Records(kRecords);
  EstFill(recs);
  DbFill(recs);
  EstFileHandle* h = EstOpen();
  sqlite3* db = DbOpen(false);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "UPDATE items SET data = ? WHERE id = ?", -1, &st, nullptr);
  PairedRatio pairs;
  std::vector<uint8_t> rec(recs.begin(), recs.begin() + kItemSize);
  for (auto _ : state) {
    rec[100]++;
    double s = pairs.Pair(
        [&] {
          for (int i = 0; i < kRewrites; ++i) {
            int32_t row = (i * 7919) % kRecords;
            Check(RecordWrite(h, kTableLists, kTypeItem, row, rec.data(), kItemSize) == kDone, "write");
          }
          Check(EstFileCommit(h) == kDone, "commit");
        },
        [&] {
          DbExec(db, "BEGIN");
          for (int i = 0; i < kRewrites; ++i) {
            sqlite3_bind_blob(st, 1, rec.data(), kItemSize, SQLITE_STATIC);
            sqlite3_bind_int(st, 2, (i * 7919) % kRecords + 1);
            Check(sqlite3_step(st) == SQLITE_DONE, "update");
            sqlite3_reset(st);
          }
          DbExec(db, "COMMIT");
        });
    state.SetIterationTime(s);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  (void)EstFileClose(h, false);
  pairs.Report(state);
}
BENCHMARK(BM_Rewrite1000AndCommit)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

}  // namespace

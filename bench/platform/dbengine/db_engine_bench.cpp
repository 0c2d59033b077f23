// The engine against raw SQLite statements doing the same work on the same
// data, paired in one loop. Peer: SQLite through hand-written prepared
// statements on a table of its own (buffer, key columns, owner column, the
// same indexes). Run: build/bench/bench/platform/dbengine/db_engine_bench
//
// Data: 1,000 owners and 100,000 members of 214 bytes with a unique compound
// key (owner code, item code), made with one batch. Each iteration runs one
// chunk of the peer's work and the same chunk of the engine's (the order
// alternating); `ratio` is the median of the per-pair ratios engine / peer,
// with `ratio_min` and `ratio_max` (paired_ratio.h). The reported time is
// the engine's per chunk.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "paired_ratio.h"
#include "platform/dbengine/db_engine.h"

namespace {

// The totals derive from these two: 1,000 * 100 = 100,000 items. The walk check, the
// bytes-per-record counters and the random key ranges all use them, so a change here carries
// through, but MakeItem must still give distinct codes within one owner.
constexpr int kOwners = 1000;
constexpr int kPerOwner = 100;
constexpr int kItems = kOwners * kPerOwner;

// The record sizes must equal the structs below: 4 + 36 = 40 for Minor and 4 + 6 + 204 = 214 for
// Item. The order of the lines matters too, because the numeric ids that follow go by position.
constexpr char kDictionary[] =
    "R_MINOR\n"
    "R_ITEM\n"
    "SYSTEM\n"
    "\n"
    "record R_MINOR 40\n"
    "  MIN_CODE long unique\n"
    "  MIN_NAME text 36\n"
    "record R_ITEM 214\n"
    "  MIN_SEC long duplicates\n"
    "  ITEM_CODE text 6 duplicates\n"
    "  REST bytes 204\n"
    "  CODE compound unique MIN_SEC ITEM_CODE\n"
    "record SYSTEM 0 system\n"
    "\n"
    "set MINOR_TO_ITEM R_MINOR R_ITEM ascending ITEM_CODE\n";
// These ids follow the order in kDictionary: R_ITEM is the second record, so 10000 + 1, and CODE
// is the fourth line of that second record, so 1 * 1000 + 3 = 1003. Reordering the dictionary
// means renumbering them.
constexpr int16_t T_MINOR = 10000, T_ITEM = 10001;
constexpr int32_t MIN_CODE = 0, CODE = 1003;
constexpr int16_t S_MINOR_ITEM = 20000;

// The struct is the stored record byte for byte. Without packing, the 4-byte alignment of minSec
// would pad it from 214 to 216 bytes and it would no longer match the dictionary.
struct Item {
  int32_t minSec;
  char code[6];
  uint8_t rest[204];
} __attribute__((packed));
static_assert(sizeof(Item) == 214);

struct Minor {
  int32_t code;
  char name[36];
} __attribute__((packed));

// Every write changes the stored bytes: SQLite skips a write that changes nothing.
uint32_t g_stamp = 0;
// The counter is shared by both sides and overwrites the first four bytes of rest, leaving the key
// fields alone, so a stamped item still finds its own record.
void Stamp(Item* it) {
  ++g_stamp;
  std::memcpy(it->rest, &g_stamp, sizeof g_stamp);
}

// The result depends on the arguments alone, so a find can rebuild the key of a stored item from
// its owner and index. 7919 shares no factor with 100000, so codes within an owner are distinct: i
// = 1 gives "07919", i = 12 "95028", and i = 13 wraps from 102947 to "02947". Five digits and the
// closing zero fill the six bytes.
Item MakeItem(int owner, int i) {
  Item it{};
  it.minSec = owner;
  std::snprintf(it.code, sizeof it.code, "%05d", (i * 7919) % 100000);  // created out of order
  for (size_t b = 0; b < sizeof it.rest; ++b) it.rest[b] = static_cast<uint8_t>(b + i);
  return it;
}

// Uses exit, not an abort, so that the Cleanup registered in Setup still removes the temporary
// files.
void Fail(const char* what) {
  std::fprintf(stderr, "bench setup failed: %s\n", what);
  std::exit(1);
}

void Run(sqlite3* h, const char* sql) {
  if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(h));
}

std::string g_dir, g_engine, g_peer;

// rmdir removes an empty directory and nothing else, so a new file made under g_dir must be added
// to this list or the directory stays behind. Files that do not exist are passed over, as the
// result of unlink is ignored.
void Cleanup() {
  for (const std::string& f :
       {g_engine + ".db", g_engine + ".dbd", g_engine + ".db-journal", g_peer, g_peer + "-journal"})
    unlink(f.c_str());
  rmdir(g_dir.c_str());
}

double FileBytes(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0;
}

// Both databases, made once per run.
void Setup() {
  // Each benchmark calls Setup first; a filled g_dir marks the data as made, so later calls return
  // at once and share the same two databases.
  if (!g_dir.empty()) return;
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-dbbench-XXXXXX";
  // mkdtemp replaces the X characters in place, so tmpl holds the real directory name afterwards.
  if (!mkdtemp(tmpl.data())) Fail("temp dir");
  g_dir = tmpl;
  g_engine = g_dir + "/engine";
  g_peer = g_dir + "/peer.sqlite";
  std::atexit(Cleanup);

  DbStart();
  // The length leaves out the closing zero byte of the string literal.
  if (DbCreate(g_engine.c_str(), kDictionary, sizeof kDictionary - 1) != kDbOkay) Fail("create");
  if (DbOpen(g_engine.c_str(), "x") != kDbOkay) Fail("open");
  DbLockRequest lock{T_ITEM, 'x'};
  if (DbLockGroup(0, 1, &lock) != kDbOkay || DbBatchBegin(0) != kDbOkay) Fail("lock");
  for (int o = 1; o <= kOwners; ++o) {
    Minor m{o, "minor"};
    if (DbRecordCreate(0, T_MINOR, &m, sizeof m) != kDbOkay) Fail("minor");
    // Neither this call nor DbMemberConnect is given a record: they act on the engine's current
    // one. The owner must therefore be made right after its R_MINOR record is created, and each
    // item connected right after its own creation.
    if (DbOwnerMake(0, S_MINOR_ITEM) != kDbOkay) Fail("owner");
    for (int i = 0; i < kPerOwner; ++i) {
      Item it = MakeItem(o, i);
      if (DbRecordCreate(0, T_ITEM, &it, sizeof it) != kDbOkay || DbMemberConnect(0, S_MINOR_ITEM) != kDbOkay)
        Fail("item");
    }
  }
  if (DbBatchEnd(0, true) != kDbOkay || DbClose() != kDbOkay) Fail("commit");

  sqlite3* h = nullptr;
  if (sqlite3_open(g_peer.c_str(), &h) != SQLITE_OK) Fail("peer open");
  Run(h, "CREATE TABLE minor(id INTEGER PRIMARY KEY, code INTEGER UNIQUE, buf BLOB)");
  Run(h,
      "CREATE TABLE item(id INTEGER PRIMARY KEY, min_sec INTEGER, code BLOB, owner INTEGER, seq INTEGER, "
      "buf BLOB)");
  Run(h, "CREATE UNIQUE INDEX item_key ON item(min_sec, code)");
  Run(h, "CREATE INDEX item_code ON item(code)");
  // Holds an owner's items in the order BM_SetWalk asks for (code, then seq), so SQLite can read
  // them from the index without a sort.
  Run(h, "CREATE INDEX item_owner ON item(owner, code, seq)");
  Run(h, "BEGIN");
  sqlite3_stmt *minor, *item;
  sqlite3_prepare_v2(h, "INSERT INTO minor(code, buf) VALUES(?1, ?2)", -1, &minor, nullptr);
  sqlite3_prepare_v2(h, "INSERT INTO item(min_sec, code, owner, seq, buf) VALUES(?1, ?2, ?3, ?4, ?5)", -1, &item,
                     nullptr);
  for (int o = 1; o <= kOwners; ++o) {
    Minor m{o, "minor"};
    sqlite3_bind_int(minor, 1, o);
    // SQLITE_STATIC means SQLite keeps the pointer without copying, so m must stay alive and
    // unchanged until the step below has run.
    sqlite3_bind_blob(minor, 2, &m, sizeof m, SQLITE_STATIC);
    if (sqlite3_step(minor) != SQLITE_DONE) Fail("peer minor");
    sqlite3_reset(minor);
    // Read before the items go in, since each item insert replaces the connection's last rowid.
    int64_t owner = sqlite3_last_insert_rowid(h);
    for (int i = 0; i < kPerOwner; ++i) {
      Item it = MakeItem(o, i);
      sqlite3_bind_int(item, 1, o);
      // The code is stored without its closing zero, as 5 bytes. The finds and updates bind it
      // with the same strnlen, because blobs of different lengths never compare equal.
      sqlite3_bind_blob(item, 2, it.code, static_cast<int>(strnlen(it.code, 6)), SQLITE_STATIC);
      sqlite3_bind_int64(item, 3, owner);
      // A number that rises in creation order across the table: owner 2, item 5 gives 2 * 100 + 5
      // = 205.
      sqlite3_bind_int(item, 4, o * kPerOwner + i);
      sqlite3_bind_blob(item, 5, &it, sizeof it, SQLITE_STATIC);
      if (sqlite3_step(item) != SQLITE_DONE) Fail("peer item");
      sqlite3_reset(item);
    }
  }
  // Statements must be finalized before sqlite3_close, which otherwise refuses with SQLITE_BUSY.
  sqlite3_finalize(minor);
  sqlite3_finalize(item);
  Run(h, "COMMIT");
  sqlite3_close(h);
}

// Opens the file as database 0 and asks for both record types and the set in one lock group. The
// caller pairs the open type with the lock mode: "s" with 'r' for reading, "x" with 'x' for
// writing.
void EngineOpen(const char* type, char mode) {
  if (DbOpen(g_engine.c_str(), type) != kDbOkay) Fail("open");
  DbLockRequest all[] = {{T_MINOR, mode}, {T_ITEM, mode}, {S_MINOR_ITEM, mode}};
  if (DbLockGroup(0, 3, all) != kDbOkay) Fail("lock");
}

// The create flag is left out, so a missing peer file is an error here instead of a new empty
// database.
sqlite3* PeerOpen() {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(g_peer.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail("peer open");
  return h;
}

// The caller owns the statement and must finalize it before closing h.
sqlite3_stmt* Prepare(sqlite3* h, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(h));
  return st;
}

// ---- Open: the file, the lock, the schema ------------------------------------------------------------------------

constexpr int kOpensPerChunk = 20;

void BM_Open(benchmark::State& state) {
  Setup();
  PairedRatio pairs;
  for (auto _ : state) {
    // In each benchmark the peer's work is the first argument and the engine's the second;
    // swapping them would turn the ratio over.
    state.SetIterationTime(pairs.Pair(
        [] {
          for (int i = 0; i < kOpensPerChunk; ++i) {
            sqlite3* h = PeerOpen();
            Run(h, "BEGIN");
            // SQLite puts off reading the schema until a statement needs it, so preparing one
            // makes the peer load it inside the timed part.
            sqlite3_stmt* st = Prepare(h, "SELECT buf FROM item WHERE min_sec=?1 AND code=?2");
            sqlite3_finalize(st);
            Run(h, "COMMIT");
            sqlite3_close(h);
          }
        },
        [] {
          for (int i = 0; i < kOpensPerChunk; ++i) {
            EngineOpen("s", 'r');
            DbClose();
          }
        }));
  }
  pairs.Report(state);
  // The whole file is divided by all 101,000 records, so indexes and schema count as well:
  // 30,300,000 bytes would report 300 per record.
  state.counters["bytes_per_record"] = FileBytes(g_engine + ".db") / (kItems + kOwners);
  state.counters["peer_bytes_per_record"] = FileBytes(g_peer) / (kItems + kOwners);
  state.SetLabel("20 opens");
}
BENCHMARK(BM_Open)->Iterations(30)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- Key finds at random -----------------------------------------------------------------------------------------

constexpr int kFindsPerChunk = 2000;

void BM_KeyFind(benchmark::State& state) {
  Setup();
  sqlite3* h = PeerOpen();
  // One read transaction spans the whole run, so the peer does not lock and unlock the file for
  // each find, as the engine holds its read locks throughout.
  Run(h, "BEGIN");
  sqlite3_stmt* st = Prepare(h, "SELECT buf FROM item WHERE min_sec=?1 AND code=?2");
  EngineOpen("s", 'r');
  // Two generators with one seed let both sides draw the same numbers whichever runs first; a
  // single shared generator would hand them different keys.
  std::mt19937 peerRng(1), engineRng(1);
  Item buf;
  PairedRatio pairs;
  for (auto _ : state) {
    state.SetIterationTime(pairs.Pair(
        [&] {
          for (int i = 0; i < kFindsPerChunk; ++i) {
            Item key = MakeItem(1 + static_cast<int>(peerRng() % kOwners), static_cast<int>(peerRng() % kPerOwner));
            sqlite3_bind_int(st, 1, key.minSec);
            sqlite3_bind_blob(st, 2, key.code, static_cast<int>(strnlen(key.code, 6)), SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_ROW) Fail("peer find");
            // The copy must come before the reset, which ends the life of the column pointer.
            std::memcpy(&buf, sqlite3_column_blob(st, 0), sizeof buf);
            sqlite3_reset(st);
            benchmark::DoNotOptimize(buf);
          }
        },
        [&] {
          for (int i = 0; i < kFindsPerChunk; ++i) {
            Item key = MakeItem(1 + static_cast<int>(engineRng() % kOwners), static_cast<int>(engineRng() % kPerOwner));
            // The compound key is MIN_SEC then ITEM_CODE, the first 10 bytes of Item, so the item
            // itself serves as the key buffer.
            if (DbKeyFind(0, CODE, &key) != kDbOkay || DbRecordRead(0, &buf, sizeof buf) != kDbOkay) Fail("find");
            benchmark::DoNotOptimize(buf);
          }
        }));
  }
  pairs.Report(state);
  DbClose();
  sqlite3_finalize(st);
  Run(h, "COMMIT");
  sqlite3_close(h);
  state.SetLabel("2,000 finds");
}
BENCHMARK(BM_KeyFind)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- Every owner's members in set order --------------------------------------------------------------------------

void BM_SetWalk(benchmark::State& state) {
  Setup();
  sqlite3* h = PeerOpen();
  Run(h, "BEGIN");
  sqlite3_stmt* owners = Prepare(h, "SELECT id, buf FROM minor ORDER BY code");
  sqlite3_stmt* members = Prepare(h, "SELECT buf FROM item WHERE owner=?1 ORDER BY code, seq");
  EngineOpen("s", 'r');
  Item buf;
  Minor m;
  long peerCount = 0, engineCount = 0;
  PairedRatio pairs;
  for (auto _ : state) {
    state.SetIterationTime(pairs.Pair(
        [&] {
          while (sqlite3_step(owners) == SQLITE_ROW) {
            sqlite3_bind_int64(members, 1, sqlite3_column_int64(owners, 0));
            while (sqlite3_step(members) == SQLITE_ROW) {
              std::memcpy(&buf, sqlite3_column_blob(members, 0), sizeof buf);
              ++peerCount;
            }
            // A stepped statement must be reset before the next owner's id can be bound to it.
            sqlite3_reset(members);
          }
          sqlite3_reset(owners);
        },
        [&] {
          // The inner walk moves on to items, yet DbKeyNext goes on from the last owner, so this
          // loop relies on the engine keeping its place in the key apart from its place in the
          // set.
          for (DbStatus s = DbKeyFirst(0, MIN_CODE); s == kDbOkay; s = DbKeyNext(0, MIN_CODE)) {
            DbRecordRead(0, &m, sizeof m);
            DbOwnerMake(0, S_MINOR_ITEM);
            for (DbStatus i = DbMemberFirst(0, S_MINOR_ITEM); i == kDbOkay; i = DbMemberNext(0, S_MINOR_ITEM)) {
              DbRecordRead(0, &buf, sizeof buf);
              ++engineCount;
            }
          }
        }));
  }
  pairs.Report(state);
  // The engine loops end on any status but kDbOkay, an error included, so a walk cut short shows
  // up only in these totals. With 15 iterations each side must have counted 1,500,000 members.
  if (peerCount != engineCount || engineCount != kItems * static_cast<long>(state.iterations())) Fail("walk");
  DbClose();
  sqlite3_finalize(owners);
  sqlite3_finalize(members);
  Run(h, "COMMIT");
  sqlite3_close(h);
}
BENCHMARK(BM_SetWalk)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- A full scan of the record type ------------------------------------------------------------------------------

void BM_Scan(benchmark::State& state) {
  Setup();
  sqlite3* h = PeerOpen();
  Run(h, "BEGIN");
  // Ordering by the integer primary key reads the table in its own storage order, with no index
  // and no sort.
  sqlite3_stmt* st = Prepare(h, "SELECT buf FROM item ORDER BY id");
  EngineOpen("s", 'r');
  Item buf;
  PairedRatio pairs;
  for (auto _ : state) {
    state.SetIterationTime(pairs.Pair(
        [&] {
          while (sqlite3_step(st) == SQLITE_ROW) std::memcpy(&buf, sqlite3_column_blob(st, 0), sizeof buf);
          sqlite3_reset(st);
          benchmark::DoNotOptimize(buf);
        },
        [&] {
          for (DbStatus s = DbRecordFirst(0, T_ITEM); s == kDbOkay; s = DbRecordNext(0, T_ITEM))
            DbRecordRead(0, &buf, sizeof buf);
          benchmark::DoNotOptimize(buf);
        }));
  }
  pairs.Report(state);
  DbClose();
  sqlite3_finalize(st);
  Run(h, "COMMIT");
  sqlite3_close(h);
}
BENCHMARK(BM_Scan)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Single durable writes under the exclusive lock --------------------------------------------------------------

constexpr int kWritesPerChunk = 20;

void BM_Write(benchmark::State& state) {
  Setup();
  sqlite3* h = PeerOpen();
  // Keeps the file lock between transactions, to match the engine's exclusive open; otherwise the
  // peer would also pay for locking on each write.
  Run(h, "PRAGMA locking_mode=EXCLUSIVE");
  Run(h, "PRAGMA synchronous=FULL");
  sqlite3_stmt* begin = Prepare(h, "BEGIN");
  // Only buf is set, so no indexed column changes and the peer's indexes need no update.
  sqlite3_stmt* update = Prepare(h, "UPDATE item SET buf=?3 WHERE min_sec=?1 AND code=?2");
  sqlite3_stmt* commit = Prepare(h, "COMMIT");
  EngineOpen("x", 'x');
  std::mt19937 peerRng(2), engineRng(2);
  PairedRatio pairs;
  for (auto _ : state) {
    state.SetIterationTime(pairs.Pair(
        [&] {
          for (int i = 0; i < kWritesPerChunk; ++i) {
            Item it = MakeItem(1 + static_cast<int>(peerRng() % kOwners), static_cast<int>(peerRng() % kPerOwner));
            Stamp(&it);
            sqlite3_step(begin);
            sqlite3_reset(begin);
            sqlite3_bind_int(update, 1, it.minSec);
            sqlite3_bind_blob(update, 2, it.code, static_cast<int>(strnlen(it.code, 6)), SQLITE_STATIC);
            sqlite3_bind_blob(update, 3, &it, sizeof it, SQLITE_STATIC);
            // An update that matches no row also ends in SQLITE_DONE, so the change count is what
            // proves the key found its one row.
            if (sqlite3_step(update) != SQLITE_DONE || sqlite3_changes(h) != 1) Fail("peer write");
            sqlite3_reset(update);
            if (sqlite3_step(commit) != SQLITE_DONE) Fail("peer commit");
            sqlite3_reset(commit);
          }
        },
        [&] {
          for (int i = 0; i < kWritesPerChunk; ++i) {
            Item it = MakeItem(1 + static_cast<int>(engineRng() % kOwners), static_cast<int>(engineRng() % kPerOwner));
            Stamp(&it);
            // The find makes the record current and the write replaces it. No batch is open, so
            // each write stands alone, like the peer's one transaction per update.
            if (DbKeyFind(0, CODE, &it) != kDbOkay || DbRecordWrite(0, &it, sizeof it) != kDbOkay) Fail("write");
          }
        }));
  }
  pairs.Report(state);
  DbClose();
  sqlite3_finalize(begin);
  sqlite3_finalize(update);
  sqlite3_finalize(commit);
  sqlite3_close(h);
  state.SetLabel("20 durable writes");
}
// 25 iterations of 20 make 500 writes a side. They alter the shared databases but leave the keys
// as they were, so finds and walks would still match afterwards.
BENCHMARK(BM_Write)->Iterations(25)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The engine on a PostgreSQL server against the engine on a file, doing the
// same work on the same data, paired in one loop. Product: the server
// backend (database 1); peer: the file backend (database 0). Where the
// server has a floor, it is timed in the same iteration and reported as a
// second pair (floor_ratio: product / floor):
//   key finds      against a loopback "SELECT 1" per find (one round trip);
//   durable writes against one committed one-row INSERT per write.
//
// Server: TARVIK_BENCH_SERVER (a connection string to a database the
// benchmark may make schemas in), else a throwaway cluster started with
// tests/support/pg_cluster.sh on the loopback. Run (Release build):
//   build/bench/bench/platform/dbengine/db_server_bench
//
// Data: 1,000 owners and 100,000 members of 214 bytes with a unique compound
// key, as in db_engine_bench; each backend's copy is made by one batch
// import, which BM_Import times on fresh databases. BM_HandOver runs two
// processes that take the exclusive lock in turn (take, write 1,000 items in
// one batch, free) for 20 rounds, the other always waiting, and reports the
// time from one's free to the other's take.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbengine/db_engine.h"
#include "support/paired_ratio.h"

namespace {

constexpr int kOwners = 1000;
constexpr int kPerOwner = 100;
constexpr int kItems = kOwners * kPerOwner;
constexpr int kFile = kDbFirst, kServer = kDbSecond;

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
constexpr int16_t T_MINOR = 10000, T_ITEM = 10001;
constexpr int32_t MIN_CODE = 0, CODE = 1003;
constexpr int16_t S_MINOR_ITEM = 20000;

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

uint32_t g_stamp = 0;
void Stamp(Item* it) {
  ++g_stamp;
  std::memcpy(it->rest, &g_stamp, sizeof g_stamp);
}

Item MakeItem(int owner, int i) {
  Item it{};
  it.minSec = owner;
  std::snprintf(it.code, sizeof it.code, "%05d", (i * 7919) % 100000);
  for (size_t b = 0; b < sizeof it.rest; ++b) it.rest[b] = static_cast<uint8_t>(b + i);
  return it;
}

void Fail(const char* what, int status = 0) {
  std::fprintf(stderr, "bench setup failed: %s (%d)\n", what, status);
  std::exit(1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  std::string t = s.str();
  while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
  return t;
}

std::string g_dir, g_state, g_url;
int g_schemas = 0;

void Cleanup() {
  if (!g_state.empty()) {
    std::string cmd = std::string(TARVIK_PG_CLUSTER) + " stop '" + g_state + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "the cluster did not stop\n");
  }
  std::string cmd = "rm -rf '" + g_dir + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cannot remove the bench directory\n");
}

PGconn* Connect() {
  PGconn* c = PQconnectdb(g_url.c_str());
  if (PQstatus(c) != CONNECTION_OK) Fail("server connect");
  return c;
}

void Exec(PGconn* c, const char* sql) {
  PGresult* r = PQexec(c, sql);
  if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) Fail(PQerrorMessage(c));
  PQclear(r);
}

// A new schema on the server and the engine's name for it.
std::string ServerName() {
  std::string schema = "bench" + std::to_string(getpid()) + "_" + std::to_string(++g_schemas);
  PGconn* c = Connect();
  Exec(c, ("CREATE SCHEMA " + schema).c_str());
  PQfinish(c);
  return g_url + "?options=-csearch_path%3D" + schema;
}

void Start() {
  if (!g_dir.empty()) return;
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-srvbench-XXXXXX";
  if (!mkdtemp(tmpl.data())) Fail("temp dir");
  g_dir = tmpl;
  std::atexit(Cleanup);
  if (const char* url = std::getenv("TARVIK_BENCH_SERVER")) {
    g_url = url;
  } else {
    g_state = g_dir + "/cluster";
    std::string cmd = std::string(TARVIK_PG_CLUSTER) + " start '" + g_state + "'";
    if (std::system(cmd.c_str()) != 0) Fail("cluster start");
    g_url = ReadFile(g_state + "/url");
    if (g_url.empty()) Fail("no server programs");
  }
  DbStart();
}

// One batch import of the data into the open database db (exclusive).
void Import(int db) {
  DbLockRequest lock{T_ITEM, 'x'};
  if (DbLockGroup(db, 1, &lock) != kDbOkay || DbBatchBegin(db) != kDbOkay) Fail("lock");
  for (int o = 1; o <= kOwners; ++o) {
    Minor m{o, "minor"};
    if (DbRecordCreate(db, T_MINOR, &m, sizeof m) != kDbOkay) Fail("minor");
  }
  bool bulk = false;
  if (DbBulkBegin(db, T_ITEM, &bulk) != kDbOkay) Fail("bulk");
  for (int32_t o = 1; o <= kOwners; ++o) {
    if (DbKeyFind(db, MIN_CODE, &o) != kDbOkay || DbOwnerMake(db, S_MINOR_ITEM) != kDbOkay) Fail("owner");
    for (int i = 0; i < kPerOwner; ++i) {
      Item it = MakeItem(o, i);
      DbStatus s = DbRecordCreateConnected(db, T_ITEM, &it, sizeof it, 1, &S_MINOR_ITEM);
      if (s != kDbOkay) Fail("item", s);
    }
  }
  if (DbBulkEnd(db) != kDbOkay) Fail("bulk end");
  if (DbStatus s = DbBatchEnd(db, true); s != kDbOkay) Fail("commit", s);
  DbRelease();
}

std::string g_fileName, g_serverName;

void Setup() {
  Start();
  if (!g_fileName.empty()) return;
  g_fileName = g_dir + "/engine";
  g_serverName = ServerName();
  if (DbCreate(g_fileName.c_str(), kDictionary, sizeof kDictionary - 1) != kDbOkay) Fail("create");
  if (DbCreate(g_serverName.c_str(), kDictionary, sizeof kDictionary - 1) != kDbOkay) Fail("server create");
  if (DbOpen(g_fileName.c_str(), "x") != kDbOkay || DbOpenSecond(g_serverName.c_str(), "x") != kDbOkay) Fail("open");
  Import(kFile);
  Import(kServer);
  DbClose();
}

// Both databases open: the file as database 0, the server as database 1.
void BothOpen(const char* type, char mode) {
  if (DbOpen(g_fileName.c_str(), type) != kDbOkay || DbOpenSecond(g_serverName.c_str(), type) != kDbOkay) Fail("open");
  DbLockRequest all[] = {{T_MINOR, mode}, {T_ITEM, mode}, {S_MINOR_ITEM, mode}};
  if (DbLockGroup(kFile, 3, all) != kDbOkay || DbLockGroup(kServer, 3, all) != kDbOkay) Fail("lock");
}

// ---- Batch import of 100,000 items into fresh databases ----------------------------------------------------------

void BM_Import(benchmark::State& state) {
  Start();
  PairedRatio pairs;
  int n = 0;
  for (auto _ : state) {
    std::string file = g_dir + "/import" + std::to_string(++n), server = ServerName();
    if (DbCreate(file.c_str(), kDictionary, sizeof kDictionary - 1) != kDbOkay ||
        DbCreate(server.c_str(), kDictionary, sizeof kDictionary - 1) != kDbOkay)
      Fail("create");
    state.SetIterationTime(pairs.Pair(
        [&] {
          if (DbOpenSecond(server.c_str(), "x") != kDbOkay) Fail("open");
          Import(kServer);
          DbCloseSecond(kServer);
        },
        [&] {
          if (DbOpen(file.c_str(), "x") != kDbOkay) Fail("open");
          Import(kFile);
          DbClose();
        }));
  }
  pairs.Report(state);
  state.SetLabel("100,000 items, one batch");
}
BENCHMARK(BM_Import)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Open: connection or file, the lock, the schema --------------------------------------------------------------

constexpr int kOpensPerChunk = 20;

void BM_Open(benchmark::State& state) {
  Setup();
  DbLockRequest all[] = {{T_MINOR, 'r'}, {T_ITEM, 'r'}, {S_MINOR_ITEM, 'r'}};
  PairedRatio pairs;
  for (auto _ : state) {
    state.SetIterationTime(pairs.Pair(
        [&] {
          for (int i = 0; i < kOpensPerChunk; ++i) {
            if (DbOpenSecond(g_serverName.c_str(), "s") != kDbOkay || DbLockGroup(kServer, 3, all) != kDbOkay)
              Fail("open");
            DbCloseSecond(kServer);
          }
        },
        [&] {
          for (int i = 0; i < kOpensPerChunk; ++i) {
            if (DbOpen(g_fileName.c_str(), "s") != kDbOkay || DbLockGroup(kFile, 3, all) != kDbOkay) Fail("open");
            DbClose();
          }
        }));
  }
  pairs.Report(state);
  state.SetLabel("20 opens");
}
BENCHMARK(BM_Open)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Key finds at random, with the round trip as the floor -------------------------------------------------------

constexpr int kFindsPerChunk = 1000;

void BM_KeyFind(benchmark::State& state) {
  Setup();
  BothOpen("s", 'r');
  PGconn* floor = Connect();
  std::mt19937 serverRng(1), fileRng(1);
  Item buf;
  PairedRatio pairs, floors;
  auto finds = [&](int db, std::mt19937& rng) {
    for (int i = 0; i < kFindsPerChunk; ++i) {
      Item key = MakeItem(1 + static_cast<int>(rng() % kOwners), static_cast<int>(rng() % kPerOwner));
      if (DbKeyFind(db, CODE, &key) != kDbOkay || DbRecordRead(db, &buf, sizeof buf) != kDbOkay) Fail("find");
      benchmark::DoNotOptimize(buf);
    }
  };
  for (auto _ : state) {
    double server = PairedRatio::Time([&] { finds(kServer, serverRng); });
    double file = PairedRatio::Time([&] { finds(kFile, fileRng); });
    double trips = PairedRatio::Time([&] {
      for (int i = 0; i < kFindsPerChunk; ++i) PQclear(PQexec(floor, "SELECT 1"));
    });
    pairs.Add(server, file);
    floors.Add(server, trips);
    state.SetIterationTime(server / 1000);
  }
  pairs.Report(state);
  floors.Report(state, "floor_");
  PQfinish(floor);
  DbClose();
  state.SetLabel("1,000 finds; floor: SELECT 1 each");
}
BENCHMARK(BM_KeyFind)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Every owner's members in set order --------------------------------------------------------------------------

void BM_SetWalk(benchmark::State& state) {
  Setup();
  BothOpen("s", 'r');
  Item buf;
  Minor m;
  long counts[2] = {};
  auto walk = [&](int db) {
    for (DbStatus s = DbKeyFirst(db, MIN_CODE); s == kDbOkay; s = DbKeyNext(db, MIN_CODE)) {
      DbRecordRead(db, &m, sizeof m);
      DbOwnerMake(db, S_MINOR_ITEM);
      for (DbStatus i = DbMemberFirst(db, S_MINOR_ITEM); i == kDbOkay; i = DbMemberNext(db, S_MINOR_ITEM)) {
        DbRecordRead(db, &buf, sizeof buf);
        ++counts[db];
      }
    }
  };
  PairedRatio pairs;
  for (auto _ : state) state.SetIterationTime(pairs.Pair([&] { walk(kServer); }, [&] { walk(kFile); }));
  pairs.Report(state);
  if (counts[0] != counts[1] || counts[1] != kItems * static_cast<long>(state.iterations())) Fail("walk");
  DbClose();
}
BENCHMARK(BM_SetWalk)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- A full scan of the record type ------------------------------------------------------------------------------

void BM_Scan(benchmark::State& state) {
  Setup();
  BothOpen("s", 'r');
  Item buf;
  long counts[2] = {};
  auto scan = [&](int db) {
    for (DbStatus s = DbRecordFirst(db, T_ITEM); s == kDbOkay; s = DbRecordNext(db, T_ITEM)) {
      DbRecordRead(db, &buf, sizeof buf);
      ++counts[db];
    }
    benchmark::DoNotOptimize(buf);
  };
  PairedRatio pairs;
  for (auto _ : state) state.SetIterationTime(pairs.Pair([&] { scan(kServer); }, [&] { scan(kFile); }));
  pairs.Report(state);
  if (counts[0] != counts[1] || counts[1] != kItems * static_cast<long>(state.iterations())) Fail("scan");
  DbClose();
}
BENCHMARK(BM_Scan)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- 10,000 durable writes, with one committed insert as the floor -----------------------------------------------

constexpr int kWritesPerChunk = 500;

void BM_Write(benchmark::State& state) {
  Setup();
  BothOpen("x", 'x');
  PGconn* floor = Connect();
  // A table of the server's own: a temporary table's commit writes no WAL.
  std::string schema = g_serverName.substr(g_serverName.rfind("%3D") + 3);
  Exec(floor, ("CREATE TABLE " + schema + ".floor_rows(id bigint, buf bytea)").c_str());
  Exec(floor, ("PREPARE floor_insert(bigint, bytea) AS INSERT INTO " + schema + ".floor_rows VALUES ($1, $2)").c_str());
  std::mt19937 serverRng(2), fileRng(2);
  auto writes = [&](int db, std::mt19937& rng) {
    for (int i = 0; i < kWritesPerChunk; ++i) {
      Item it = MakeItem(1 + static_cast<int>(rng() % kOwners), static_cast<int>(rng() % kPerOwner));
      Stamp(&it);
      if (DbKeyFind(db, CODE, &it) != kDbOkay || DbRecordWrite(db, &it, sizeof it) != kDbOkay) Fail("write");
    }
  };
  // Each engine write is a key find and the write: the second floor adds the
  // find's round trip to the commit.
  PairedRatio pairs, floors, tripFloors;
  Item row = MakeItem(1, 1);
  auto inserts = [&](bool trip) {
    for (int i = 0; i < kWritesPerChunk; ++i) {
      if (trip) PQclear(PQexec(floor, "SELECT 1"));
      const char* values[2] = {"1", reinterpret_cast<const char*>(&row)};
      int lengths[2] = {1, sizeof row};
      int formats[2] = {0, 1};
      PGresult* r = PQexecPrepared(floor, "floor_insert", 2, values, lengths, formats, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) Fail("floor insert");
      PQclear(r);
    }
  };
  for (auto _ : state) {
    double server = PairedRatio::Time([&] { writes(kServer, serverRng); });
    double file = PairedRatio::Time([&] { writes(kFile, fileRng); });
    double commits = PairedRatio::Time([&] { inserts(false); });
    double trips = PairedRatio::Time([&] { inserts(true); });
    pairs.Add(server, file);
    floors.Add(server, commits);
    tripFloors.Add(server, trips);
    state.SetIterationTime(server / 1000);
  }
  pairs.Report(state);
  floors.Report(state, "floor_");
  tripFloors.Report(state, "trip_floor_");
  PQfinish(floor);
  DbClose();
  state.SetLabel("500 durable writes (find + write); floors: a committed INSERT, a SELECT 1 and the INSERT");
}
BENCHMARK(BM_Write)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Two processes handing the exclusive lock over ---------------------------------------------------------------

constexpr int kRounds = 20;
constexpr int kHandOverWrites = 1000;

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// One side: rounds of take (waiting for the other to free), write, free; after
// each free it waits until the other has taken the lock. Writes "take free"
// times (ms) to `report`, one line a round.
void HandOverSide(const std::string& name, int rounds, bool first, int tellFd, int hearFd, FILE* report) {
  DbStart();
  if (DbOpen(name.c_str(), "s") != kDbOkay || DbSetLockWait(0, 60) != kDbOkay) Fail("hand-over open");
  DbLockRequest all[] = {{T_MINOR, 'x'}, {T_ITEM, 'x'}, {S_MINOR_ITEM, 'x'}};
  std::mt19937 rng(first ? 3 : 4);
  char byte = 0;
  if (!first && read(hearFd, &byte, 1) != 1) Fail("hand-over pipe");
  for (int r = 0; r < rounds; ++r) {
    if (DbLockGroup(0, 3, all) != kDbOkay) Fail("hand-over lock");
    double take = NowMs();
    if (write(tellFd, "t", 1) != 1) Fail("hand-over pipe");  // the other may start waiting
    if (DbBatchBegin(0) != kDbOkay) Fail("hand-over batch");
    for (int i = 0; i < kHandOverWrites; ++i) {
      Item it = MakeItem(1 + static_cast<int>(rng() % kOwners), static_cast<int>(rng() % kPerOwner));
      Stamp(&it);
      if (DbKeyFind(0, CODE, &it) != kDbOkay || DbRecordWrite(0, &it, sizeof it) != kDbOkay) Fail("hand-over write");
    }
    if (DbBatchEnd(0, true) != kDbOkay) Fail("hand-over commit");
    double free = NowMs();
    DbRelease();
    std::fprintf(report, "%.3f %.3f\n", take, free);
    std::fflush(report);
    if (r + 1 < rounds || first)
      if (read(hearFd, &byte, 1) != 1) Fail("hand-over pipe");  // the other took it
  }
  DbStop();
}

// Median, min and max hand-over time (ms) on database `name`.
std::vector<double> HandOver(const std::string& name) {
  int toChild[2], toParent[2];
  if (pipe(toChild) != 0 || pipe(toParent) != 0) Fail("pipe");
  std::string childLog = g_dir + "/handover-child", parentLog = g_dir + "/handover-parent";
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    FILE* f = std::fopen(childLog.c_str(), "w");
    HandOverSide(name, kRounds / 2, false, toParent[1], toChild[0], f);
    std::fclose(f);
    _exit(0);
  }
  FILE* f = std::fopen(parentLog.c_str(), "w");
  HandOverSide(name, kRounds / 2, true, toChild[1], toParent[0], f);
  std::fclose(f);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("hand-over child");
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
  std::vector<std::pair<double, double>> spans;
  for (const std::string& log : {parentLog, childLog}) {
    std::ifstream in(log);
    double take, free;
    while (in >> take >> free) spans.emplace_back(take, free);
  }
  std::sort(spans.begin(), spans.end());
  std::vector<double> gaps;
  for (size_t i = 1; i < spans.size(); ++i) gaps.push_back(spans[i].first - spans[i - 1].second);
  if (gaps.empty()) Fail("hand-over rounds");
  std::sort(gaps.begin(), gaps.end());
  return {gaps[gaps.size() / 2], gaps.front(), gaps.back()};
}

void BM_HandOver(benchmark::State& state) {
  Setup();
  std::vector<double> server, file;
  for (auto _ : state) {
    double t = PairedRatio::Time([&] { server = HandOver(g_serverName); });
    file = HandOver(g_fileName);
    state.SetIterationTime(t / 1000);
  }
  DbStart();  // each side stopped the engine it used
  state.counters["server_handover_ms"] = server[0];
  state.counters["server_handover_min"] = server[1];
  state.counters["server_handover_max"] = server[2];
  state.counters["file_handover_ms"] = file[0];
  state.counters["file_handover_min"] = file[1];
  state.counters["file_handover_max"] = file[2];
  state.SetLabel("20 rounds of take, 1,000 writes in a batch, free");
}
BENCHMARK(BM_HandOver)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

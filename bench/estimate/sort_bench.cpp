// Sorted views of a full estimate (15,872 items), each paired with a peer on
// the same work in the same loop; the counters give the per-pair ratio
// (product time / peer time) as median, min and max.
//
//   BM_SortBuildFilter1   building the sort table of the keys of built-in
//                         filter 1 (CSI minor section code, database item code),
//                         against std::stable_sort of the same keys in memory
//                         under the same comparison.
//   BM_SortBuildLocation  the same on the Location key (entries by name).
//   BM_ViewByLocation     the view by location with subtotals and separators,
//                         against SQLite ordering the same rows and adding
//                         GROUP BY subtotals and separators with UNION ALL,
//                         written into a table of a database file in one
//                         transaction (the product writes its table and rows
//                         into the estimate file, durably, too).
// Files go to $TMPDIR (default /tmp).
// Run: build/bench/bench/estimate/sort_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/item_fields.h"
#include "estimate/list_entry.h"
#include "estimate/sort_definition.h"
#include "estimate/sort_table.h"
#include "platform/os/collate.h"
#include "platform/os/core_init.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// Builds one estimate on first use and lets three benchmarks share it, so the setup is paid for
// once per process. A benchmark turns the items kept in memory into its peer's input before the
// loop, then alternates one ProductBuild through the store with one timed run of the peer. The
// seconds of both go into two parallel vectors, which Report turns into counters. The last sort
// table of a benchmark stays in the shared file until the next ProductBuild drops it off the
// clock, so the benchmarks can run in any order or alone.
constexpr int kItems = 15872;
// Entry numbers run from 1 to 40 and 0 in an item means no location, so a view has at most 41
// groups.
constexpr int kLocations = 40;

// An empty TMPDIR counts as unset. The process id keeps parallel runs apart: process 812 with no
// TMPDIR gets "/tmp/x-812.db" for "x-" and ".db".
std::string TempPath(const char* name, const char* ext) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid()) + ext;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The items and location names stay in memory after they are written to the file, because the
// peers take their input from here. They have to match the file's records, and the names must not
// move while a benchmark holds pointers to them.
struct Estimate {
  std::string path;
  EstFileHandle* h = nullptr;
  std::vector<EstItem> items;
  std::vector<std::string> locations;  // by entry number; [0] unused
};

// 15,872 items over 300 minor sections with random item codes, 40 locations
// (one item in ten has none), random costs.
Estimate& TheEstimate() {
  static Estimate e;
  // The open handle doubles as the "already built" mark, for the later benchmarks and for the exit
  // handler below.
  if (e.h) return e;
  CoreInit();
  StoreOpenSlotsSet(0);
  SortHooksInstall();
  e.path = TempPath("tarvik-bench-sort-", ".est");
  unlink(e.path.c_str());
  if (EstFileOpen(e.path.c_str(), 0, OF_CREATE | OF_READWRITE, &e.h) != kDone || EstimateInitialize(e.h) != kDone)
    std::abort();
  // The fixed seed repeats the same data from run to run of one build, which keeps their ratios
  // comparable.
  std::mt19937 rng(7);
  // Fills place 0, so that an item's entry number indexes this vector directly and 0 yields an
  // empty name.
  e.locations.push_back("");
  std::vector<ListEntry> entries;
  for (int i = 1; i <= kLocations; ++i) {
    char name[36];
    // Odd entries start with "Floor" and even ones with "floor". A comparison by bytes would put
    // the capitals first as a block, so the mixed case makes both sides do the case-insensitive
    // work.
    std::snprintf(name, sizeof name, "%s %c%d", i % 2 ? "Floor" : "floor", 'A' + static_cast<int>(rng() % 26),
                  static_cast<int>(rng() % 100));
    e.locations.push_back(name);
    entries.push_back(ListEntryMake(kLocationListType, name));
  }
  int32_t at = 0;
  if (RecordsAppend(e.h, kTableLists, kLocationListType, kLocations, entries.data(), sizeof(ListEntry), &at) != kDone)
    std::abort();
  e.items.resize(kItems);
  for (int i = 0; i < kItems; ++i) {
    EstItem& it = e.items[static_cast<size_t>(i)];
    std::memset(&it, 0, sizeof it);
    ItemClearSums(&it, kItemRecordType);
    // Sections run from 1000 to 3990 in steps of 10; a draw of 42 gives 1420. About 53 items share
    // a section, so the item code decides many comparisons.
    it.minorSection = 1000 + static_cast<int32_t>(rng() % 300) * 10;
    std::snprintf(it.itemCode, sizeof it.itemCode, "%04u", static_cast<unsigned>(rng() % 10000));
    std::snprintf(it.description, sizeof it.description, "Item %u", static_cast<unsigned>(rng() % 5000));
    ItemSetField(&it, kOffLaborRate, 30);
    ItemSetField(&it, kOffLaborProd, 0.01 * static_cast<double>(rng() % 100));
    ItemSetField(&it, kOffMatPrice, 0.5 * static_cast<double>(rng() % 40));
    // The quantity goes last because the totals derive from the rates and productivities already
    // set: rate 30, productivity 0.25 and quantity 8 make 2 hours and 60 of labor. PeerDatabase
    // later copies these derived totals instead of working them out again.
    ItemSetField(&it, kOffQuantity, 1 + static_cast<double>(rng() % 100));
    // Comes after the ItemSetField calls, so nothing they may leave in the flags reaches the file.
    it.flags = 0;
    // The second draw gives 1 to 40, so an item can't refer past the end of the list.
    it.wbs[kLocationListType - kFirstListType] = rng() % 10 == 0 ? 0 : static_cast<int16_t>(1 + rng() % kLocations);
  }
  if (RecordsAppend(e.h, 0, kTypeItem, kItems, e.items.data(), sizeof(EstItem), &at) != kDone) std::abort();
  // Registered after `e` was constructed, so it runs before the destructor of `e` and still finds
  // the path and handle intact.
  std::atexit([] {
    Estimate& done = TheEstimate();
    (void)EstFileClose(done.h, false);
    unlink(done.path.c_str());
  });
  return e;
}

// Takes seconds, with product[i] and peer[i] from the same iteration. The ratio is formed per pair
// before the median, so a slow spell that hits both halves of a pair largely cancels. It need not
// equal product_ms / peer_ms: products 2, 4, 9 against peers 1, 4, 3 give ratios 2, 1, 3 with
// median 2, while the medians are 4 and 3.
void Report(benchmark::State& state, std::vector<double>& product, std::vector<double>& peer) {
  std::vector<double> ratios;
  for (size_t i = 0; i < product.size(); ++i) ratios.push_back(product[i] / peer[i]);
  // Works on a copy, since sorting the caller's vector would break the pairing by index. With an
  // even count it takes the upper middle value: the 16th smallest of 30.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["product_ms"] = 1000 * median(product);
  state.counters["peer_ms"] = 1000 * median(peer);
  state.counters["ratio_median"] = median(ratios);
  state.counters["ratio_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
}

// One timed build of the sort table of `keys` and `options` (the previous one dropped untimed).
double ProductBuild(Estimate& e, const std::vector<SortKey>& keys, int32_t options) {
  if (SortTablesDropStale(e.h, kTypeItem) != kDone) std::abort();
  // With a matching table still in the file, SortTableFor could hand that one back and the clock
  // would show a lookup instead of a build.
  for (int16_t t = kTableSortFirst; t <= 100; ++t)
    if (SortTableDrop(e.h, t, kTypeItem) != kDone) std::abort();
  int16_t table = 0;
  auto t0 = std::chrono::steady_clock::now();
  // Only this call is timed. The table number it returns is not passed on to the caller.
  if (SortTableFor(e.h, kTypeItem, static_cast<int>(keys.size()), keys.data(), options, &table) != kDone) std::abort();
  auto t1 = std::chrono::steady_clock::now();
  return Seconds(t0, t1);
}

// ---- Building against std::stable_sort -------------------------------------------------------------------------

struct CsiKey {
  // `index` takes no part in the comparison. It is the record number that the sorted result has to
  // carry, so the peer moves it along with the key.
  int32_t minor;
  char code[6];
  int32_t index;
};

void BM_SortBuildFilter1(benchmark::State& state) {
  Estimate& e = TheEstimate();
  std::vector<SortKey> keys = {SortKeyForField(kFieldNoMinorSectionCode), SortKeyForField(kFieldNoItemCode)};
  std::vector<CsiKey> base;
  // The keys are gathered once, outside the clock; the peer therefore pays for sorting only and
  // not for reading records.
  for (int i = 0; i < kItems; ++i) {
    CsiKey k{e.items[static_cast<size_t>(i)].minorSection, {}, i};
    // The generated codes have four digits, such as "0042", so the terminator falls within the six
    // bytes and lstrcmp below stops inside the array.
    std::memcpy(k.code, e.items[static_cast<size_t>(i)].itemCode, sizeof k.code);
    base.push_back(k);
  }
  std::vector<double> product, peer;
  for (auto _ : state) {
    product.push_back(ProductBuild(e, keys, 0));
    // A fresh unsorted copy for each iteration, made before the clock starts. Sorting `base`
    // itself would leave later iterations with input already in order.
    std::vector<CsiKey> v = base;
    auto t0 = std::chrono::steady_clock::now();
    // Two empty codes compare equal, as a strict weak ordering requires. Items equal in both keys
    // keep their record order, because the sort is stable.
    std::stable_sort(v.begin(), v.end(), [](const CsiKey& a, const CsiKey& b) {
      if (a.minor != b.minor) return a.minor < b.minor;
      // Texts: empty ones after the others, then by the collation.
      if (!a.code[0] || !b.code[0]) return a.code[0] && !b.code[0];
      return lstrcmp(a.code, b.code) < 0;
    });
    auto t1 = std::chrono::steady_clock::now();
    // Keeps the optimizer from discarding a sort whose result is not otherwise read.
    benchmark::DoNotOptimize(v.data());
    peer.push_back(Seconds(t0, t1));
    state.SetIterationTime(product.back());
  }
  Report(state, product, peer);
}
BENCHMARK(BM_SortBuildFilter1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void BM_SortBuildLocation(benchmark::State& state) {
  Estimate& e = TheEstimate();
  std::vector<SortKey> keys = {SortKeyForField(33)};
  std::vector<std::pair<const char*, int32_t>> base;
  // The pairs borrow the name pointers from `e.locations`. Slot 8 has to be the one TheEstimate
  // fills through kLocationListType; another slot would still be zero and turn every name into a
  // blank.
  for (int i = 0; i < kItems; ++i)
    base.push_back({e.locations[static_cast<size_t>(e.items[static_cast<size_t>(i)].wbs[8])].c_str(), i});
  std::vector<double> product, peer;
  for (auto _ : state) {
    product.push_back(ProductBuild(e, keys, 0));
    auto v = base;
    auto t0 = std::chrono::steady_clock::now();
    // With about 357 items to a location, most of the order comes from stability. Blanks go last,
    // and lstrcmpi puts "floor B7" next to "Floor B7".
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
      if (!a.first[0] || !b.first[0]) return a.first[0] && !b.first[0];
      return lstrcmpi(a.first, b.first) < 0;
    });
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(v.data());
    peer.push_back(Seconds(t0, t1));
    state.SetIterationTime(product.back());
  }
  Report(state, product, peer);
}
BENCHMARK(BM_SortBuildLocation)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// ---- The view by location against SQLite ---------------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", err ? err : "sqlite");
    std::abort();
  }
}

// Loads the peer's tables off the clock. The caller owns the connection and has to close it and
// delete the file.
sqlite3* PeerDatabase(const Estimate& e, const std::string& path) {
  unlink(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  // Makes SQLite sync at each commit, to match the product's durable write.
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db,
       "CREATE TABLE loc(id INTEGER PRIMARY KEY, name TEXT);"
       "CREATE TABLE item(id INTEGER PRIMARY KEY, loc INTEGER, description TEXT, labor_total REAL, labor_hours REAL,"
       " mat_total REAL, sub_total REAL, equip_total REAL, equip_hours REAL, other_total REAL, grand_total REAL);"
       "CREATE TABLE view_rows(kind INTEGER, grp TEXT, description TEXT, item INTEGER, labor_total REAL,"
       " labor_hours REAL, mat_total REAL, sub_total REAL, equip_total REAL, equip_hours REAL, other_total REAL,"
       " grand_total REAL);");
  // One transaction for the whole load; otherwise each inserted row would be a commit with its own
  // sync.
  Exec(db, "BEGIN");
  sqlite3_stmt* loc = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO loc VALUES(?,?)", -1, &loc, nullptr);
  // Row ids equal the entry numbers, so the loc column of an item can hold its wbs value
  // unchanged.
  for (size_t i = 1; i < e.locations.size(); ++i) {
    sqlite3_bind_int(loc, 1, static_cast<int>(i));
    sqlite3_bind_text(loc, 2, e.locations[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_step(loc);
    sqlite3_reset(loc);
  }
  sqlite3_finalize(loc);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO item VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
  for (int i = 0; i < kItems; ++i) {
    const EstItem& it = e.items[static_cast<size_t>(i)];
    sqlite3_bind_int(ins, 1, i);
    // NULL finds no partner in the LEFT JOIN, so the item stays in the view with a NULL group
    // name, which the ordering puts last.
    if (it.wbs[8])
      sqlite3_bind_int(ins, 2, it.wbs[8]);
    else
      sqlite3_bind_null(ins, 2);
    sqlite3_bind_text(ins, 3, it.description, -1, SQLITE_STATIC);
    // The order must follow the table's columns: v[0] binds to parameter 4, labor_total, and v[7]
    // to parameter 11, grand_total.
    const double v[8] = {it.laborTotal, it.laborHours, it.matTotal,   it.subTotal,
                         it.equipTotal, it.equipHours, it.otherTotal, it.grandTotal};
    for (int k = 0; k < 8; ++k) sqlite3_bind_double(ins, 4 + k, v[k]);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  return db;
}

// Items, then a subtotal and a separator per location group, blanks last,
// names without regard to case, descriptions within a group.
constexpr char kPeerView[] =
    "BEGIN;"
    "DELETE FROM view_rows;"
    "INSERT INTO view_rows "
    "SELECT kind, grp, description, item, lt, lh, mt, st, et, eh, ot, gt FROM ("
    " SELECT 0 AS kind, l.name AS grp, i.description, i.id AS item, i.labor_total AS lt, i.labor_hours AS lh,"
    "  i.mat_total AS mt, i.sub_total AS st, i.equip_total AS et, i.equip_hours AS eh, i.other_total AS ot,"
    "  i.grand_total AS gt FROM item i LEFT JOIN loc l ON l.id = i.loc"
    " UNION ALL"
    " SELECT 1, l.name, NULL, NULL, SUM(i.labor_total), SUM(i.labor_hours), SUM(i.mat_total), SUM(i.sub_total),"
    "  SUM(i.equip_total), SUM(i.equip_hours), SUM(i.other_total), SUM(i.grand_total)"
    "  FROM item i LEFT JOIN loc l ON l.id = i.loc GROUP BY l.name COLLATE NOCASE"
    " UNION ALL"
    " SELECT 2, l.name, NULL, NULL, 0, 0, 0, 0, 0, 0, 0, 0"
    "  FROM item i LEFT JOIN loc l ON l.id = i.loc GROUP BY l.name COLLATE NOCASE"
    ") ORDER BY grp IS NULL, grp COLLATE NOCASE, kind, description, item;"
    "COMMIT;";

// Both sides sort by location and then description, and add a subtotal and a separator for each
// group. The peer's script empties view_rows first, so its row count stays the same however many
// iterations run.
void BM_ViewByLocation(benchmark::State& state) {
  Estimate& e = TheEstimate();
  std::string dbPath = TempPath("tarvik-bench-sort-peer-", ".db");
  sqlite3* db = PeerDatabase(e, dbPath);
  std::vector<SortKey> keys = {SortKeyForField(33), SortKeyForField(kFieldNoDescription)};
  std::vector<double> product, peer;
  for (auto _ : state) {
    product.push_back(ProductBuild(e, keys, kSortTotals | kSortSeparators));
    auto t0 = std::chrono::steady_clock::now();
    Exec(db, kPeerView);
    auto t1 = std::chrono::steady_clock::now();
    peer.push_back(Seconds(t0, t1));
    state.SetIterationTime(product.back());
  }
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM view_rows", -1, &count, nullptr);
  sqlite3_step(count);
  // At most 15,872 items + 41 subtotals + 41 separators = 15,954 rows, and fewer when two names
  // differ only in case and share a group. Compare it with product_rows to see whether both sides
  // wrote views of like size.
  state.counters["peer_rows"] = sqlite3_column_int(count, 0);
  sqlite3_finalize(count);
  // Counts the last build's rows. It relies on that build having taken the first sort table
  // number, which the drops in ProductBuild leave free.
  state.counters["product_rows"] = TableCount(e.h, kTableSortFirst, kTypeItem);
  sqlite3_close(db);
  unlink(dbPath.c_str());
  Report(state, product, peer);
}
BENCHMARK(BM_ViewByLocation)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace

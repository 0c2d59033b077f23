// Importing a cost database of 100,000 items from CSV, against SQLite's own
// CSV import of the same item rows into one table, in the same run.
// Peer: the sqlite3 shell's ".import" (".mode csv") of items.csv into a new
// file, started as a process; where no sqlite3 shell is installed, a prepared
// INSERT of the same rows in one transaction stands in (the output says which).
// Run: build/bench/bench/itemdb/db_import_bench
//
// Data: 16 divisions, 160 major and 1,000 minor sections, the three "By
// Name" levels (10, 100, 1,000), 20 material classes, 16 job cost phases, 10
// formulas and 100,000 items with every column filled, written once to a
// temporary folder. Each import starts from a new, empty database and is one
// batch. `ratio` = tarvik-db import time / peer time; `bytes_per_item` = the
// database file's size / items.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "itemdb/db_csv.h"
#include "itemdb/db_import.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_schema.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"

namespace {

// Writes one generated set of CSV files and times two ways of loading from it into an empty
// database file. Whichever benchmark starts first makes the data, and both then read the same
// folder until an exit handler deletes it. The peer leaves its mean time in g_peerNs, by which the
// import benchmark divides its own mean, so the peer has to run first for a ratio to appear. A
// checked step that fails ends the process, so no time is reported for it.
constexpr int kMinors = 1000;
constexpr int kItems = 100000;

std::string g_dir;
double g_peerNs = 0;
bool g_shell = false;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "db_import_bench: %s failed\n", what);
  std::exit(1);
}

void WriteFile(const std::string& name, const std::string& text) {
  FILE* f = std::fopen((g_dir + "/" + name).c_str(), "wb");
  // The tests run left to right, so a null file is never written to or closed. The result of
  // fclose counts too, because buffered bytes may be written only there and a full disk would show
  // up only then.
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) Fail("writing the data");
}

void RemoveAll() {
  for (const char* f : kCsvFiles) unlink((g_dir + "/" + f).c_str());
  for (const char* f : {"/t.db", "/t.dbd", "/t.db-journal", "/peer.db", "/peer.db-journal"})
    unlink((g_dir + f).c_str());
  rmdir(g_dir.c_str());
}

void MakeData() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-import-bench-XXXXXX";
  if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
  g_dir = tmpl;
  // Registered once g_dir is set, so a later Fail also removes the folder, since exit runs the
  // handlers. g_dir was constructed before this call and is therefore destroyed only after
  // RemoveAll has used it.
  std::atexit(RemoveAll);
  CoreInit();

  std::string t = "code,name\n";
  for (int d = 1; d <= 16; ++d) t += std::to_string(d) + ",Division " + std::to_string(d) + "\n";
  WriteFile("divisions.csv", t);
  t = "code,division,name\n";
  // The remainders hand out parents in turn and keep each parent code inside the range that its
  // own file holds. Minor section 234 gets code 10234 and major 234 % 160 + 1 = 75, and major 75
  // (m = 74) gets division 74 % 16 + 1 = 11.
  for (int m = 0; m < 160; ++m)
    t += std::to_string(m + 1) + "," + std::to_string(m % 16 + 1) + ",Major section " + std::to_string(m + 1) + "\n";
  WriteFile("major_sections.csv", t);
  t = "code,major,name\n";
  for (int m = 0; m < kMinors; ++m)
    t += std::to_string(10000 + m) + "," + std::to_string(m % 160 + 1) + ",Minor section " + std::to_string(m) + "\n";
  WriteFile("minor_sections.csv", t);
  t = "code,name\n";
  for (int i = 1; i <= 10; ++i) t += std::to_string(i) + ",Material " + std::to_string(i) + "\n";
  WriteFile("names1.csv", t);
  t = "code,parent,name\n";
  for (int i = 0; i < 100; ++i)
    t += std::to_string(100 + i) + "," + std::to_string(i % 10 + 1) + ",Kind " + std::to_string(i) + "\n";
  WriteFile("names2.csv", t);
  t = "code,parent,name\n";
  for (int i = 0; i < 1000; ++i)
    t += std::to_string(1000 + i) + "," + std::to_string(100 + i % 100) + ",Grade " + std::to_string(i) + "\n";
  WriteFile("names3.csv", t);
  t = "name\n";
  for (int i = 0; i < 20; ++i) t += "Class " + std::to_string(i) + "\n";
  WriteFile("classes.csv", t);
  t = "name\n";
  for (int i = 0; i < 16; ++i) t += std::to_string(100 * (i + 1)) + " Phase\n";
  WriteFile("job_costs.csv", t);
  t = "code,name,unit,text,var1,unit1,var2,unit2\n";
  for (int i = 1; i <= 10; ++i)
    t += std::to_string(i) + ",Area " + std::to_string(i) + ",sqft,Length * Width + " + std::to_string(i) +
         ",Length,ft,Width,ft\n";
  WriteFile("formulas.csv", t);

  static const char* const kUnits[] = {"sqft", "lnft", "each", "cuyd", "sqyd"};
  t = "minor,code,description,takeoff_unit,formula,labor_mix,labor_prod,labor_rate,mat_unit,mat_conv,mat_price,"
      "mat_waste,subcon_price,equip_mix,equip_prod,equip_rate,other_price,price_code,price_time,spare,unused_unit,"
      "by_name,class,job_cost\n";
  // i splits into a minor section and a code within it, so no pair occurs twice. Item 1234 gets
  // minor 10234, code 0001, by-name code 1234, Class 14 and 300 Phase; the section, name, class
  // and phase all exist in the files above.
  for (int i = 0; i < kItems; ++i) {
    const int minor = 10000 + i % kMinors;
    char row[512];
    // The description is quoted because it holds a comma; unquoted it would split into two fields
    // and shift the rest of the row. The format has to give the 24 fields of the header in the
    // same order, including the empty one before by_name.
    std::snprintf(row, sizeof row,
                  "%d,%04d,\"Generated item %d, grade %d\",%s,%d,Carpenter,%.3f,52.5,%s,1.1,%.2f,5,%.2f,Backhoe,%.3f,"
                  "95,%.2f,%d/%d,1767225600,0,,%d,Class %d,%d Phase\n",
                  minor, i / kMinors, i, i % 7, kUnits[i % 5], i % 10 + 1, 0.01 + (i % 50) * 0.001, kUnits[i % 5],
                  1.5 + (i % 300) * 0.25, (i % 3) * 4.5, (i % 4) * 0.01, (i % 2) * 1.25, minor, i / kMinors,
                  1000 + i % 1000, i % 20, 100 * (i % 16 + 1));
    t += row;
  }
  WriteFile("items.csv", t);
  g_shell = std::system("sqlite3 -version > /dev/null 2>&1") == 0;
}

long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The peer without a shell: one prepared INSERT per row in one transaction.
void PeerLibrary(const std::string& db) {
  sqlite3* h = nullptr;
  if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) Fail("sqlite3_open");
  std::string text;
  FILE* f = std::fopen((g_dir + "/items.csv").c_str(), "rb");
  char buf[65536];
  size_t n;
  while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  if (f) std::fclose(f);
  std::vector<CsvRow> rows;
  int line = 0;
  std::string why;
  if (!CsvParse(text, &rows, &line, &why) || rows.empty()) Fail("reading items.csv");
  std::string create = "CREATE TABLE items(", insert = "INSERT INTO items VALUES(";
  // Builds both statements from the header row: the first column adds its quoted name and one
  // placeholder, the later ones put a comma before theirs, which gives 24 columns and 24
  // placeholders.
  for (size_t c = 0; c < rows[0].fields.size(); ++c) {
    create += (c ? ",\"" : "\"") + rows[0].fields[c] + "\" TEXT";
    insert += c ? ",?" : "?";
  }
  create += ")";
  insert += ")";
  sqlite3_exec(h, create.c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, insert.c_str(), -1, &st, nullptr) != SQLITE_OK) Fail("prepare");
  for (size_t r = 1; r < rows.size(); ++r) {
    // Placeholders count from 1, hence c + 1. SQLITE_STATIC makes SQLite use the strings in place,
    // which holds because rows is not changed until the statement is finalized.
    for (size_t c = 0; c < rows[r].fields.size(); ++c)
      sqlite3_bind_text(st, static_cast<int>(c + 1), rows[r].fields[c].c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) Fail("insert");
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(h);
}

void BM_ImportPeer(benchmark::State& state) {
  if (g_dir.empty()) MakeData();
  const std::string db = g_dir + "/peer.db";
  const std::string command = "sqlite3 -batch '" + db + "' '.mode csv' '.import \"" + g_dir + "/items.csv\" items'";
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    state.PauseTiming();
    // With the old file gone the shell creates the table anew and takes the header row as column
    // names; into an existing table it would load that row as data.
    unlink(db.c_str());
    state.ResumeTiming();
    if (g_shell) {
      if (std::system(command.c_str()) != 0) Fail("sqlite3 .import");
    } else {
      PeerLibrary(db);
    }
  }
  // The mean comes from a clock around the whole loop, paused parts included. BM_Import measures
  // the same way, so the two means can be divided.
  g_peerNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
             static_cast<double>(state.iterations());
  state.counters["bytes_per_item"] = static_cast<double>(FileSize(db)) / kItems;
  state.SetLabel(g_shell ? "sqlite3 shell .import" : "prepared INSERT, one transaction (no sqlite3 shell)");
}
BENCHMARK(BM_ImportPeer)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Import(benchmark::State& state) {
  if (g_dir.empty()) MakeData();
  const std::string name = g_dir + "/t";
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    state.PauseTiming();
    // The journal goes with the database: SQLite could take one left behind as belonging to the
    // new file of that name and roll it back.
    for (const char* ext : {".db", ".dbd", ".db-journal"}) unlink((name + ext).c_str());
    state.ResumeTiming();
    if (ItemDbCreate(name.c_str()) != kDone) Fail("create");
    std::string why;
    if (ItemDbToolOpen(name.c_str(), true, &why) != kDone) Fail("open");
    DbImportSource source;
    DbImportResult result;
    if (DbImportSourceRead(g_dir.c_str(), &source, &result) != kDone) Fail("reading the files");
    // The row count is checked as well as the status, so an import that skipped items can't pass
    // as a fast one.
    if (DbImport(source, true, &result) != kDone || result.rows[kCsvItems] != kItems) {
      std::fprintf(stderr, "%s:%d: %s\n", result.file.c_str(), result.line, result.reason.c_str());
      Fail("import");
    }
    ItemDbToolClose();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  if (g_peerNs > 0) state.counters["ratio"] = ns / g_peerNs;
  state.counters["bytes_per_item"] = static_cast<double>(FileSize(name + ".db")) / kItems;
  state.counters["items_per_s"] =
      benchmark::Counter(static_cast<double>(kItems) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Import)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

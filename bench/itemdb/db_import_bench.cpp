// Importing a cost database of 100,000 and 200,000 items from CSV, paired
// in one loop with SQLite peers (see paired_ratio.h: `ratio` is the median
// of the per-pair ratios product / peer, with `ratio_min` and `ratio_max`).
// Run: build/bench/bench/itemdb/db_import_bench
//
// Peers:
//   - BM_ImportFairPeer, the fair one: a hand-written import straight into
//     SQLite that reads the same CSV files a record at a time, reads each
//     field into the same record buffers, and inserts the same rows into the
//     same tables, with the engine's own key columns, unique and set indexes
//     and owner columns, in one transaction, with the same page cache,
//     `synchronous=FULL`, rollback journal and temporary store. Owners are
//     found in maps of its own. It does not compile formulas (10 rows).
//   - BM_ImportFlatPeer, the old row: the sqlite3 shell's ".import" of
//     items.csv alone into one flat table of texts (no keys, no indexes);
//     where no sqlite3 shell is installed a prepared INSERT of the same rows
//     stands in (the label says which). It does much less work.
// Every run imports into a new, empty database in a process of its own
// (forked), so `rss_mb` and `peer_rss_mb` are each side's peak resident
// memory; the time includes the fork.
//
// Data: 16 divisions, 160 major and 1,000 minor sections, the three "By
// Name" levels (10, 100, 1,000), 20 material classes, 16 job cost phases, 10
// formulas and N items with every column filled, written once to a
// temporary folder. `bytes_per_item` = the database file's size / items.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "../platform/dbengine/paired_ratio.h"
#include "itemdb/db_check.h"
#include "itemdb/db_csv.h"
#include "itemdb/db_csv_fields.h"
#include "itemdb/db_import.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"
#include "platform/os/csv_reader.h"

namespace {

// Writes a set of linked CSV files per item count, then times two ways of loading them against
// each other. Before each timed pair the parent process removes the old database files, and each
// import runs in a forked child whose exit status and memory use come back through wait4. The
// engine's import and the hand-written one start from the same empty database, so the peer reads
// the table layout from that file and fills the key and owner columns itself. A last benchmark
// imports once and then compares checking the result with SQLite's integrity check, in the parent.
// The CSV sets are cached for the life of the process and deleted at exit.
constexpr int kMinors = 1000;

struct DataSet {
  std::string dir;
  int items = 0;
};
// Data returns references into this map; they stay valid when another item count is added because
// map nodes don't move. RemoveAll walks it at exit to find the folders.
std::map<int, DataSet> g_data;  // by item count
// Holds its real value only after the first call of Data, which probes for the shell; PeerFlat and
// the label of BM_ImportFlatPeer read it.
bool g_shell = false;
bool g_core = false;

// Leaves by _Exit, which runs no atexit handlers: a failing child must not run RemoveAll on
// folders the parent still uses. The status 1 is what InChild turns into a failure of the parent.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "db_import_bench: %s failed\n", what);
  std::_Exit(1);
}

void WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  // The result of fclose counts too, because buffered bytes may reach the disk only there, and a
  // full disk would otherwise leave a short CSV file unnoticed.
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) Fail("writing the data");
}

// Deletes by fixed names, and a name that doesn't exist is simply passed over. rmdir removes only
// an empty folder, so a benchmark that writes a new file there must add its name to these lists.
void RemoveAll() {
  for (auto& [n, set] : g_data) {
    for (const char* f : kCsvFiles) unlink((set.dir + "/" + f).c_str());
    for (const char* f : {"/t.db", "/t.dbd", "/t.db-journal", "/peer.db", "/peer.dbd", "/peer.db-journal", "/flat.db",
                          "/flat.db-journal"})
      unlink((set.dir + f).c_str());
    rmdir(set.dir.c_str());
  }
}

// Creates the data set for this item count on the first call and hands back the same one
// afterwards, so benchmarks with equal counts share their CSV files. They call it ahead of their
// timing loops, which keeps the writing out of the results.
const DataSet& Data(int items) {
  if (auto it = g_data.find(items); it != g_data.end()) return it->second;
  // One-time setup for the process. The exit handler is registered here, after g_data was
  // constructed, so it runs before the map is destroyed.
  if (!g_core) {
    CoreInit();
    std::atexit(RemoveAll);
    g_shell = std::system("sqlite3 -version > /dev/null 2>&1") == 0;
    g_core = true;
  }
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-import-bench-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer; afterwards
  // tmpl holds the real folder name.
  if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
  DataSet& set = g_data[items];
  set.dir = tmpl;
  set.items = items;
  const std::string& dir = set.dir;
  const int kItems = items;

  std::string t = "code,name\n";
  for (int d = 1; d <= 16; ++d) t += std::to_string(d) + ",Division " + std::to_string(d) + "\n";
  WriteFile(dir, "divisions.csv", t);
  t = "code,division,name\n";
  // The remainder spreads the sections evenly: m = 0 and m = 16 give major sections 1 and 17, both
  // under division 1, and each division gets ten.
  for (int m = 0; m < 160; ++m)
    t += std::to_string(m + 1) + "," + std::to_string(m % 16 + 1) + ",Major section " + std::to_string(m + 1) + "\n";
  WriteFile(dir, "major_sections.csv", t);
  t = "code,major,name\n";
  // 1,000 minor sections over 160 major ones don't divide evenly: the first 40 major sections get
  // seven, the others six. The codes run from 10000 to 10999, and the item rows rely on that
  // range.
  for (int m = 0; m < kMinors; ++m)
    t += std::to_string(10000 + m) + "," + std::to_string(m % 160 + 1) + ",Minor section " + std::to_string(m) + "\n";
  WriteFile(dir, "minor_sections.csv", t);
  t = "code,name\n";
  for (int i = 1; i <= 10; ++i) t += std::to_string(i) + ",Material " + std::to_string(i) + "\n";
  WriteFile(dir, "names1.csv", t);
  t = "code,parent,name\n";
  for (int i = 0; i < 100; ++i)
    t += std::to_string(100 + i) + "," + std::to_string(i % 10 + 1) + ",Kind " + std::to_string(i) + "\n";
  WriteFile(dir, "names2.csv", t);
  t = "code,parent,name\n";
  for (int i = 0; i < 1000; ++i)
    t += std::to_string(1000 + i) + "," + std::to_string(100 + i % 100) + ",Grade " + std::to_string(i) + "\n";
  WriteFile(dir, "names3.csv", t);
  t = "name\n";
  for (int i = 0; i < 20; ++i) t += "Class " + std::to_string(i) + "\n";
  WriteFile(dir, "classes.csv", t);
  t = "name\n";
  // These names run from "100 Phase" to "1600 Phase". The job_cost column of the items must
  // produce exactly the same text, since the peer connects items to phases by name.
  for (int i = 0; i < 16; ++i) t += std::to_string(100 * (i + 1)) + " Phase\n";
  WriteFile(dir, "job_costs.csv", t);
  t = "code,name,unit,text,var1,unit1,var2,unit2\n";
  for (int i = 1; i <= 10; ++i)
    t += std::to_string(i) + ",Area " + std::to_string(i) + ",sqft,Length * Width + " + std::to_string(i) +
         ",Length,ft,Width,ft\n";
  WriteFile(dir, "formulas.csv", t);

  static const char* const kUnits[] = {"sqft", "lnft", "each", "cuyd", "sqyd"};
  t = "minor,code,description,takeoff_unit,formula,labor_mix,labor_prod,labor_rate,mat_unit,mat_conv,mat_price,"
      "mat_waste,subcon_price,equip_mix,equip_prod,equip_rate,other_price,price_code,price_time,spare,unused_unit,"
      "by_name,class,job_cost\n";
  // Item codes run 0000..0099 within a minor section at 100,000 items: at
  // 200,000 the minor sections hold 200 each (codes 0000..0199).
  for (int i = 0; i < kItems; ++i) {
    // Consecutive items go to different minor sections, and the item code rises by one after each
    // round of 1,000, so the pair of both is unique. Item 54321 gets section 10321, code 0054,
    // unit lnft, formula 2, by_name 1321, class "Class 1" and job cost "200 Phase".
    const int minor = 10000 + i % kMinors;
    char row[512];
    // The values must follow the order of the header above. The description is quoted because it
    // contains a comma itself.
    std::snprintf(row, sizeof row,
                  "%d,%04d,\"Generated item %d, grade %d\",%s,%d,Carpenter,%.3f,52.5,%s,1.1,%.2f,5,%.2f,Backhoe,%.3f,"
                  "95,%.2f,%d/%d,1767225600,0,,%d,Class %d,%d Phase\n",
                  minor, i / kMinors, i, i % 7, kUnits[i % 5], i % 10 + 1, 0.01 + (i % 50) * 0.001, kUnits[i % 5],
                  1.5 + (i % 300) * 0.25, (i % 3) * 4.5, (i % 4) * 0.01, (i % 2) * 1.25, minor, i / kMinors,
                  1000 + i % 1000, i % 20, 100 * (i % 16 + 1));
    t += row;
  }
  WriteFile(dir, "items.csv", t);
  return set;
}

long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// ---- Each side in a process of its own ------------------------------------------------------------------------

// Runs `fn` in a forked child; its peak resident memory in MiB.
template <typename Fn>
double InChild(Fn fn) {
  // Empties the stdio buffers before the fork, so the child holds no copy of pending output that
  // could be written a second time.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) Fail("fork");
  // The child never returns into the benchmark code: _Exit ends it without the parent's exit
  // handlers or static destructors. Changes that fn makes to variables stay in the child, so
  // results come back only as files, exit status and resource usage.
  if (pid == 0) {
    fn();
    std::_Exit(0);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child; a total over all children would mix the memory
  // peaks of both sides. A child killed by a signal fails the WIFEXITED test, so a crash stops the
  // run as well.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("a child");
  // Linux gives ru_maxrss in KiB, so 262144 becomes 256.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Leaves a new, empty database under this base name. The old rollback journal must go with the old
// file, as SQLite could otherwise try to roll it back into the new one. The fair peer also starts
// from here, which is how it gets the engine's tables and indexes.
void Fresh(const std::string& name) {
  for (const char* ext : {".db", ".dbd", ".db-journal"}) unlink((name + ext).c_str());
  if (ItemDbCreate(name.c_str()) != kDone) Fail("create");
}

// ---- The product: what tarvik-db import does ----------------------------------------------------------------------

void ProductImport(const DataSet& set, const std::string& name) {
  std::string why;
  if (ItemDbToolOpen(name.c_str(), true, &why) != kDone) Fail("open");
  DbImportSource source;
  DbImportResult result;
  if (DbImportSourceRead(set.dir.c_str(), &source, &result) != kDone) Fail("reading the files");
  // Success alone isn't enough: the number of imported items must match the data set, so an import
  // that skips rows can't pass as a fast one.
  if (DbImport(source, true, &result) != kDone || result.rows[kCsvItems] != set.items) {
    std::fprintf(stderr, "%s:%d: %s\n", result.file.c_str(), result.line, result.reason.c_str());
    Fail("import");
  }
  ItemDbToolClose();
  DbStop();
}

// ---- The fair peer ------------------------------------------------------------------------------------------------

// One table of the engine's layout, its insert naming every column but id.
struct PeerTable {
  // Whoever called PeerPrepare must finalize this; copying the struct copies only the pointer.
  sqlite3_stmt* insert = nullptr;
  // In table order, so that columns[i] belongs to statement parameter i + 1.
  std::vector<std::string> columns;
};

// The values of one row: its buffer, the key columns f<k> and, per set, the
// owner's address and the connect sequence (0: not connected, NULL).
struct PeerRow {
  // Borrowed, like the text pointers below: the record must stay alive and unchanged until
  // PeerInsert returns.
  const void* buf = nullptr;
  int size = 0;
  int64_t number[4] = {};    // f<k> as a whole number, k < 4
  const char* text[4] = {};  // or as text bytes
  int textLength[4] = {};
  int64_t owner[kSetCount] = {};
  int64_t seq[kSetCount] = {};
};

// Takes the column names from the database itself, so the INSERT follows the engine's layout.
// Columns buf, f0, o3 and q3 would give "(buf,f0,o3,q3) VALUES(?,?,?,?)". The id is left out for
// SQLite to assign; PeerInsert returns it.
PeerTable PeerPrepare(sqlite3* h, int t) {
  PeerTable table;
  sqlite3_stmt* info = nullptr;
  std::string sql = "PRAGMA table_info(r" + std::to_string(t) + ")";
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &info, nullptr) != SQLITE_OK) Fail("table_info");
  while (sqlite3_step(info) == SQLITE_ROW) {
    std::string column = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
    if (column != "id") table.columns.push_back(column);
  }
  sqlite3_finalize(info);
  std::string insert = "INSERT INTO r" + std::to_string(t) + "(", values = ") VALUES(";
  for (size_t i = 0; i < table.columns.size(); ++i) {
    insert += (i ? "," : "") + table.columns[i];
    values += i ? ",?" : "?";
  }
  insert += values + ")";
  if (sqlite3_prepare_v2(h, insert.c_str(), -1, &table.insert, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(h));
  return table;
}

// Chooses the value for each parameter from the column's name: the first letter gives the kind,
// the number after it the index into the arrays of PeerRow. Returns the new row's id, which later
// rows use as their owner's address.
int64_t PeerInsert(sqlite3* h, PeerTable& table, const PeerRow& row) {
  sqlite3_stmt* st = table.insert;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const std::string& c = table.columns[i];
    const int idx = static_cast<int>(i + 1);
    // For "o12" this is 12. For "buf" it is 0 and goes unused, since that name is tested first.
    const int n = std::atoi(c.c_str() + 1);
    if (c == "buf") {
      // SQLITE_STATIC makes SQLite keep the pointer instead of copying the record. That holds
      // because the step below runs before the caller's buffers change.
      sqlite3_bind_blob(st, idx, row.buf, row.size, SQLITE_STATIC);
    } else if (c[0] == 'f' && n < 4) {
      // A text pointer takes precedence over the number, and the text is bound as a blob of its
      // exact length. A null pointer selects the number.
      if (row.text[n])
        sqlite3_bind_blob(st, idx, row.text[n], row.textLength[n], SQLITE_STATIC);
      else
        sqlite3_bind_int64(st, idx, row.number[n]);
    } else if (c[0] == 'o' && row.owner[n]) {
      sqlite3_bind_int64(st, idx, row.owner[n]);
    } else if (c[0] == 'q' && row.owner[n]) {
      sqlite3_bind_int64(st, idx, row.seq[n]);
    } else {
      // Binding NULL explicitly matters: sqlite3_reset keeps old bindings, so a row without an
      // owner would otherwise inherit the owner of the row before it.
      sqlite3_bind_null(st, idx);
    }
  }
  if (sqlite3_step(st) != SQLITE_DONE) Fail(sqlite3_errmsg(h));
  sqlite3_reset(st);
  return sqlite3_last_insert_rowid(h);
}

// The records of one CSV file, with the columns found by name.
class PeerCsv {
 public:
  // Consumes the header record and copies its cells into names_. The header is still the current
  // record afterwards, so Next must be called before the first Cell.
  PeerCsv(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_ || CsvReaderOpenSource(Read, file_, kDbCsvLimits, &reader_) != kDone) Fail("peer open csv");
    CsvError error;
    if (CsvRecordRead(reader_, &error) != kCsvRecord) Fail("peer header");
    for (int i = 0; i < CsvRecordCells(reader_); ++i) names_.emplace_back(CsvRecordCell(reader_, i));
  }
  ~PeerCsv() {
    // The reader is closed first because its source callback holds file_.
    CsvReaderClose(reader_);
    std::fclose(file_);
  }
  int Column(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return static_cast<int>(i);
    return -1;
  }
  bool Next() {
    CsvError error;
    CsvResult r = CsvRecordRead(reader_, &error);
    if (r == kCsvBad) Fail("peer csv");
    return r == kCsvRecord;
  }
  // Accepts the -1 that Column returns for a missing name and gives an empty cell, so an absent
  // column reads like a blank one.
  std::string_view Cell(int i) const { return i < 0 ? std::string_view() : CsvRecordCell(reader_, i); }

 private:
  static long Read(void* ctx, char* buf, size_t size) {
    size_t n = std::fread(buf, 1, size, static_cast<FILE*>(ctx));
    // fread returns a short count both at the end and on an error, so ferror has to tell them
    // apart: -1 is an error, 0 the end.
    return std::ferror(static_cast<FILE*>(ctx)) ? -1 : static_cast<long>(n);
  }
  FILE* file_ = nullptr;
  CsvReader* reader_ = nullptr;
  std::vector<std::string> names_;
};

// A blank cell means 0 and never reaches the parser. Any other text that isn't accepted as a
// number ends the process.
int32_t Long(std::string_view text) {
  int32_t v = 0;
  std::string why;
  if (!text.empty() && !CsvLongRead(text, &v, &why)) Fail("peer number");
  return v;
}
double Real(std::string_view text) {
  double v = 0;
  std::string why;
  if (!CsvRealRead(text, &v, &why)) Fail("peer real");
  return v;
}
void Text(std::string_view text, char* field, size_t width) {
  std::string why;
  if (!CsvTextRead(text, field, width, &why)) Fail("peer text");
}
UnitField Unit(std::string_view text) {
  UnitField u{};
  std::string why;
  if (!CsvUnitRead(text, &u, &why)) Fail("peer unit");
  return u;
}

int TypeIndex(int16_t type) { return type - RecordTypeNumber(0); }
int SetIndex(int16_t set) { return set - SetNumber(0); }
// Packs the zero-based type index above a 24-bit row number: index 2 and row 5 give 2 * 16777216 +
// 5 = 33554437. Rows must stay below 16,777,216, or they would run into the type bits.
int64_t Address(int16_t type, int64_t row) { return (static_cast<int64_t>(TypeIndex(type)) << 24) | row; }

// Loads the files from the top of each hierarchy down, because a row can name its owner only once
// the owner's row id is known. The maps carry those ids from one file to the next, and the items
// come last as they refer to four kinds of owner.
void PeerFair(const DataSet& set, const std::string& name) {
  sqlite3* h = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error, so this can't silently go on with a
  // database that lacks the engine's tables.
  if (sqlite3_open_v2((name + ".db").c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail("peer open");
  // The settings come before BEGIN because SQLite refuses to change the synchronous level inside a
  // transaction. A negative cache size counts KiB, so -262144 is 256 MiB.
  for (const char* sql : {"PRAGMA synchronous=FULL", "PRAGMA secure_delete=ON", "PRAGMA temp_store=MEMORY",
                          "PRAGMA cache_size=-262144", "BEGIN"})
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(h));
  // One counter for all sets: each connection takes the next number, so the numbers within any one
  // set rise in the order of insertion.
  int64_t seq = 0;
  std::unordered_map<int32_t, int64_t> codes[kCsvNames3 + 1];  // heading code -> row, per file
  std::unordered_map<std::string, int64_t> names[2];           // class, job cost name -> row

  // Indexed by the CSV file's number, like kCsvFiles and codes. The order matters: the owner level
  // of entry k is taken to be entry k - 1.
  static const int16_t kTypes[kCsvNames3 + 1] = {R_DIVISION,  R_MAJOR_SECTION, R_MINOR_SECTION,
                                                 R_MAT_SPEC1, R_MAT_SPEC2,     R_MAT_SPEC3};
  // The zeros mark the top level of each hierarchy; an entry is used only where a parent column
  // was found.
  static const int16_t kParentSet[kCsvNames3 + 1] = {0, DIVISION_TO_MAJOR, MAJOR_TO_MINOR,
                                                     0, SPEC1_TO_SPEC2,    SPEC2_TO_SPEC3};
  for (int k = 0; k <= kCsvNames3; ++k) {
    PeerTable table = PeerPrepare(h, TypeIndex(kTypes[k]));
    PeerCsv csv(set.dir + "/" + kCsvFiles[k]);
    const int code = csv.Column("code"), nameCol = csv.Column("name");
    const int parent = kHeadingParentColumn[k] ? csv.Column(kHeadingParentColumn[k]) : -1;
    while (csv.Next()) {
      DbHeading hd{};
      hd.code = Long(csv.Cell(code));
      Text(csv.Cell(nameCol), hd.name, sizeof hd.name);
      PeerRow row;
      row.buf = &hd;
      row.size = sizeof hd;
      row.number[0] = hd.code;
      if (parent >= 0) {
        // The parent cell holds a code, not a row id, so it is looked up in the map of the level
        // above. Minor section 10321, for example, names major section 2.
        auto it = codes[k - 1].find(Long(csv.Cell(parent)));
        if (it == codes[k - 1].end()) Fail("peer parent");
        row.owner[SetIndex(kParentSet[k])] = Address(kTypes[k - 1], it->second);
        row.seq[SetIndex(kParentSet[k])] = ++seq;
      }
      codes[k][hd.code] = PeerInsert(h, table, row);
    }
    sqlite3_finalize(table.insert);
  }
  for (int k : {kCsvClasses, kCsvJobCosts}) {
    PeerTable table = PeerPrepare(h, TypeIndex(k == kCsvClasses ? R_MAT_CLASS : R_JOB_COST));
    PeerCsv csv(set.dir + "/" + kCsvFiles[k]);
    const int nameCol = csv.Column("name");
    while (csv.Next()) {
      DbNamed n{};
      Text(csv.Cell(nameCol), n.name, sizeof n.name);
      PeerRow row;
      row.buf = &n;
      row.size = sizeof n;
      row.text[0] = n.name;
      row.textLength[0] = static_cast<int>(strnlen(n.name, sizeof n.name));
      // The key is the name as stored in the record. The items pass their class and job cost cells
      // through the same Text call before the lookup, so both sides compare the same form.
      names[k - kCsvClasses][n.name] = PeerInsert(h, table, row);
    }
    sqlite3_finalize(table.insert);
  }
  {
    PeerTable table = PeerPrepare(h, TypeIndex(R_TAKEFORM0));
    PeerCsv csv(set.dir + "/formulas.csv");
    const int code = csv.Column("code");
    while (csv.Next()) {
      // Only the code is filled in and the rest of the record stays zero. Items carry their
      // formula as a plain number, so no map of formula rows is kept.
      DbTakeForm0 f{};
      f.code = Long(csv.Cell(code));
      PeerRow row;
      row.buf = &f;
      row.size = sizeof f;
      row.number[0] = f.code;
      PeerInsert(h, table, row);
    }
    sqlite3_finalize(table.insert);
  }

  PeerTable items = PeerPrepare(h, TypeIndex(R_ITEM));
  PeerCsv csv(set.dir + "/items.csv");
  // Maps a position in kItemColumns to the column's place in the file. The numbers passed to cell
  // below are positions in kItemColumns, so they must change with that list, which may not outgrow
  // this array.
  int col[32];
  for (size_t i = 0; i < kItemColumns.size(); ++i) col[i] = csv.Column(kItemColumns[i]);
  auto cell = [&](int i) { return csv.Cell(col[i]); };
  long count = 0;
  while (csv.Next()) {
    DbItem it{};
    it.minSec = Long(cell(0));
    Text(cell(1), it.itemCode, sizeof it.itemCode);
    Text(cell(2), it.descrip, sizeof it.descrip);
    it.takeoffUnit = Unit(cell(3));
    it.takeoffCode = Long(cell(4));
    Text(cell(5), it.laborMix, sizeof it.laborMix);
    it.laborProd = Real(cell(6));
    it.laborRate = Real(cell(7));
    it.matUnit = Unit(cell(8));
    it.matConv = Real(cell(9));
    it.matPrice = Real(cell(10));
    it.matWaste = Real(cell(11));
    it.subconPrice = Real(cell(12));
    Text(cell(13), it.equipMix, sizeof it.equipMix);
    it.equipProd = Real(cell(14));
    it.equipRate = Real(cell(15));
    it.otherPrice = Real(cell(16));
    std::string why;
    int32_t priceCode[2];
    if (!CsvPriceCodeRead(cell(17), priceCode, &why)) Fail("peer price code");
    // Copies both numbers as raw bytes, starting at priceCode1.
    std::memcpy(it.priceCode1, priceCode, sizeof priceCode);
    // A double holds every 32-bit whole number exactly, so reading the time through Real loses
    // nothing.
    uint32_t time = static_cast<uint32_t>(Real(cell(18)));
    std::memcpy(&it.priceUpdateTime, &time, sizeof time);
    it.spare = Long(cell(19));
    it.unusedUnit = Unit(cell(20));
    PeerRow row;
    row.buf = &it;
    row.size = sizeof it;
    // The key has two parts: the section as a number in f0 and the item code as bytes in f1.
    // strnlen stops at the field's width, so a code that fills it needs no terminator.
    row.number[0] = it.minSec;
    row.text[1] = it.itemCode;
    row.textLength[1] = static_cast<int>(strnlen(it.itemCode, sizeof it.itemCode));
    // Sets the owner and its sequence number together, since PeerInsert writes both or neither. An
    // item with all four owners takes four consecutive numbers, in the order of the calls below.
    auto own = [&](int16_t s, int16_t type, int64_t r) {
      row.owner[SetIndex(s)] = Address(type, r);
      row.seq[SetIndex(s)] = ++seq;
    };
    auto minor = codes[kCsvMinors].find(it.minSec);
    if (minor == codes[kCsvMinors].end()) Fail("peer minor");
    own(MINOR_TO_ITEM, R_MINOR_SECTION, minor->second);
    if (!cell(21).empty()) {
      auto n3 = codes[kCsvNames3].find(Long(cell(21)));
      if (n3 == codes[kCsvNames3].end()) Fail("peer name");
      own(SPEC3_TO_ITEM, R_MAT_SPEC3, n3->second);
    }
    DbNamed cls{}, job{};
    Text(cell(22), cls.name, sizeof cls.name);
    Text(cell(23), job.name, sizeof job.name);
    // A blank name leaves the item unconnected. For an unknown name, at() throws; nothing here
    // catches it, so the child dies and InChild reports the failure.
    if (cls.name[0]) own(CLASS_TO_ITEM, R_MAT_CLASS, names[0].at(cls.name));
    if (job.name[0]) own(JOB_COST_TO_ITEM, R_JOB_COST, names[1].at(job.name));
    PeerInsert(h, items, row);
    ++count;
  }
  sqlite3_finalize(items.insert);
  if (count != set.items) Fail("peer count");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "UPDATE dbmeta SET v=?1 WHERE k='seq'", -1, &st, nullptr);
  // The last number handed out is saved in the same transaction as the rows. For 100,000 items
  // that is 2,260 heading connections plus 400,000 item connections, 402,260 in all.
  sqlite3_bind_int64(st, 1, seq);
  if (sqlite3_step(st) != SQLITE_DONE) Fail("peer seq");
  sqlite3_finalize(st);
  if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Fail("peer commit");
  sqlite3_close(h);
}

// ---- The flat peer of the old row ---------------------------------------------------------------------------------

// Without a shell: one prepared INSERT of texts per row in one transaction.
void PeerFlatLibrary(const DataSet& set, const std::string& db) {
  sqlite3* h = nullptr;
  if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) Fail("sqlite3_open");
  PeerCsv csv(set.dir + "/items.csv");
  std::string create = "CREATE TABLE items(", insert = "INSERT INTO items VALUES(";
  for (size_t c = 0; c < kItemColumns.size(); ++c) {
    create += (c ? ",\"" : "\"") + std::string(kItemColumns[c]) + "\" TEXT";
    insert += c ? ",?" : "?";
  }
  create += ")";
  insert += ")";
  sqlite3_exec(h, create.c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, insert.c_str(), -1, &st, nullptr) != SQLITE_OK) Fail("prepare");
  while (csv.Next()) {
    for (size_t c = 0; c < kItemColumns.size(); ++c) {
      // Takes the cells by position, without a lookup by name. The header is already consumed by
      // the constructor of PeerCsv, so only item rows are inserted.
      std::string_view v = csv.Cell(static_cast<int>(c));
      sqlite3_bind_text(st, static_cast<int>(c + 1), v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    if (sqlite3_step(st) != SQLITE_DONE) Fail("insert");
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(h);
}

void PeerFlat(const DataSet& set, const std::string& db) {
  // The single quotes are for the system shell, the double quotes inside them for sqlite3's own
  // command line. As the table doesn't exist yet, .import creates it with the header's names as
  // columns.
  const std::string command = "sqlite3 -batch '" + db + "' '.mode csv' '.import \"" + set.dir + "/items.csv\" items'";
  if (g_shell) {
    if (std::system(command.c_str()) != 0) Fail("sqlite3 .import");
  } else {
    PeerFlatLibrary(set, db);
  }
}

// ---- The benchmarks -----------------------------------------------------------------------------------------------

void BM_ImportFairPeer(benchmark::State& state) {
  const DataSet& set = Data(static_cast<int>(state.range(0)));
  const std::string product = set.dir + "/t", peer = set.dir + "/peer";
  PairedRatio pairs;
  double rss = 0, peerRss = 0;
  for (auto _ : state) {
    Fresh(product);
    Fresh(peer);
    // The peer is the first callable and the product the second. The outer lambdas run in this
    // process, so the peaks can be kept here; only the inner ones run in the children.
    double seconds = pairs.Pair([&] { peerRss = std::max(peerRss, InChild([&] { PeerFair(set, peer); })); },
                                [&] { rss = std::max(rss, InChild([&] { ProductImport(set, product); })); });
    state.SetIterationTime(seconds);
  }
  pairs.Report(state);
  state.counters["rss_mb"] = rss;
  state.counters["peer_rss_mb"] = peerRss;
  state.counters["rss_ratio"] = peerRss > 0 ? rss / peerRss : 0;
  // Fresh runs at the start of an iteration, not at its end, so the files of the last pair are
  // still there to be measured.
  state.counters["bytes_per_item"] = static_cast<double>(FileSize(product + ".db")) / set.items;
  state.counters["peer_bytes_per_item"] = static_cast<double>(FileSize(peer + ".db")) / set.items;
  state.SetLabel("fair: the engine's tables, keys and set indexes, one transaction, same cache and sync");
}
BENCHMARK(BM_ImportFairPeer)->Arg(100000)->Arg(200000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ImportFlatPeer(benchmark::State& state) {
  const DataSet& set = Data(static_cast<int>(state.range(0)));
  const std::string product = set.dir + "/t", flat = set.dir + "/flat.db";
  PairedRatio pairs;
  for (auto _ : state) {
    Fresh(product);
    // With an old table in place, .import would append to it and take the header as one more row.
    unlink(flat.c_str());
    double seconds = pairs.Pair([&] { InChild([&] { PeerFlat(set, flat); }); },
                                [&] { InChild([&] { ProductImport(set, product); }); });
    state.SetIterationTime(seconds);
  }
  pairs.Report(state);
  state.SetLabel(g_shell ? "old row, flat: sqlite3 shell .import of items.csv into one table"
                         : "old row, flat: prepared INSERT of items.csv into one table (no sqlite3 shell)");
}
BENCHMARK(BM_ImportFlatPeer)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- tarvik-db check against SQLite's integrity check ------------------------------------------------------------

// The checks of `tarvik-db check` (DbCheckRun) on the imported database,
// paired with `PRAGMA integrity_check` on the same file. Counters: the cost
// of the engine's own check (SQLite's integrity check plus every record's key
// columns and owners) and of the schema comparison alone, and the check's
// time per item.
void BM_CheckVsIntegrity(benchmark::State& state) {
  const DataSet& set = Data(static_cast<int>(state.range(0)));
  const std::string name = set.dir + "/t";
  Fresh(name);
  // Importing in a child keeps the import's engine state out of this process, which opens the
  // finished file itself. One import serves all iterations.
  InChild([&] { ProductImport(set, name); });
  std::string why;
  if (ItemDbToolOpen(name.c_str(), false, &why) != kDone) Fail("open for the check");
  PairedRatio pairs;
  double engine = 0, schema = 0;
  for (auto _ : state) {
    state.SetIterationTime(pairs.Pair(
        [&] {
          sqlite3* h = nullptr;
          if (sqlite3_open_v2((name + ".db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) Fail("peer");
          sqlite3_stmt* st = nullptr;
          sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr);
          // SQLite answers with a single row "ok" for a sound file and with descriptions of the
          // problems otherwise, so any other text is a failure.
          while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            if (!text || std::strcmp(reinterpret_cast<const char*>(text), "ok") != 0) Fail("integrity");
          }
          sqlite3_finalize(st);
          sqlite3_close(h);
        },
        [&] {
          std::vector<std::string> problems;
          if (DbCheckRun(&problems) != kDone || !problems.empty()) Fail("check");
        }));
    // These two calls are timed apart from the pair above, so they don't affect its ratio. The
    // sums are divided by the number of iterations at the end.
    auto start = std::chrono::steady_clock::now();
    long bad = 0;
    if (DbCheck(kDbFirst, &bad) != kDbOkay) Fail("engine check");
    auto middle = std::chrono::steady_clock::now();
    if (DbSchemaCompare(kDbFirst, nullptr, nullptr, &bad) != kDbOkay) Fail("schema");
    auto end = std::chrono::steady_clock::now();
    engine += std::chrono::duration<double, std::milli>(middle - start).count();
    schema += std::chrono::duration<double, std::milli>(end - middle).count();
  }
  pairs.Report(state);
  ItemDbToolClose();
  DbStop();
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_check_ms"] = engine / n;
  state.counters["schema_ms"] = schema / n;
  state.SetLabel("DbCheckRun vs PRAGMA integrity_check");
}
BENCHMARK(BM_CheckVsIntegrity)->Arg(100000)->Arg(200000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Importing, exporting and checking item databases through the companion's
// functions, on small CSV sets written out in the tests.
#include "itemdb/db_import.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "formula/formula_loader.h"
#include "formula/formula_stream.h"
#include "itemdb/db_check.h"
#include "itemdb/db_dump.h"
#include "itemdb/db_export.h"
#include "itemdb/db_small_set.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/file_fault.h"
#include "platform/os/message_ids.h"
#include "support/json_strict.h"
#include "support/temp_dir.h"

namespace {

// Gives each test an empty database of its own, open for writing. Import, Export, Check and the
// direct engine calls all work on the one database that is open, so a test that needs another
// calls Fresh, and one that touches the file from outside must close it first and open it again
// afterwards.
class DbImportTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Fresh(), kDone); }
  void TearDown() override {
    // The tool's close comes before the engine's stop. It may run with nothing open: the first
    // Fresh calls it before any database exists.
    ItemDbToolClose();
    DbStop();
  }

  // A new empty database opened for writing, replacing the open one.
  Code Fresh() {
    ItemDbToolClose();
    // The counter gives every database a new name, so a second Fresh in one test can't meet the
    // files of the first. The name has no extension: the data lies in name_ + ".db" and the
    // dictionary in ".dbd".
    name_ = dir_.File("DB" + std::to_string(++count_));
    if (Code c = ItemDbCreate(name_.c_str()); c != kDone) return c;
    std::string why;
    return ItemDbToolOpen(name_.c_str(), true, &why);
  }
  // With commit false the import runs as a trial and keeps nothing. The outcome lands in result_,
  // which the next import reuses, so read the row counts or the file, line and reason before
  // importing again.
  Code Import(const DbImportSource& s, bool commit = true) { return DbImport(s, commit, &result_); }
  // Uses EXPECT because ASSERT returns without a value and so can't stand in a function that
  // returns one. The texts stay in memory; DbExportWrite is what puts them on disk.
  DbExportFiles Export() {
    DbExportFiles files;
    std::string why;
    EXPECT_EQ(DbExport(&files, &why), kDone) << why;
    return files;
  }
  // kDone says that the check ran, not that the database is sound. What it found is in the list,
  // which is empty for a good database.
  std::vector<std::string> Check() {
    std::vector<std::string> problems;
    EXPECT_EQ(DbCheckRun(&problems), kDone);
    return problems;
  }
  // Asks for the first entry under each listed key. Any status but kDbEnd counts as not empty, an
  // engine error included, so a failing read can't pass for an empty database.
  bool Empty() {
    for (int32_t key : {DIV_CODE, MAJ_CODE, MIN_CODE, MAT1_CODE, MC_NAME, JC_NAME, TF0_CODE, TF_CODE, CODE})
      if (DbKeyFirst(kDbFirst, key) != kDbEnd) return false;
    return true;
  }
  // The owner's code of the item (minor, code) in `set`, or -1 for none.
  int32_t OwnerOf(int32_t minor, const char* code, int16_t set) {
    DbItemKey key{minor, {}};
    // strnlen stops at the field's width, so a code that fills it needs no NUL, and the zeros from
    // {} pad a shorter one.
    std::memcpy(key.itemCode, code, strnlen(code, sizeof key.itemCode));
    EXPECT_EQ(DbKeyFind(kDbFirst, CODE, &key), kDbOkay);
    // The engine works on a current record: DbKeyFind puts it on the item, DbOwnerFind moves it to
    // the owner in `set`, and the read below then returns that owner. The owner must be a
    // DbHeading, as the sections are.
    if (DbOwnerFind(kDbFirst, set) != kDbOkay) return -1;
    DbHeading h{};
    EXPECT_EQ(DbRecordRead(kDbFirst, &h, sizeof h), kDbOkay);
    return h.code;
  }

  TempDir dir_;
  std::string name_;
  int count_ = 0;
  DbImportResult result_;
};

TEST_F(DbImportTest, ImportsEveryKindConnectedToItsOwners) {
  ASSERT_EQ(Import(SmallSet()), kDone) << result_.file << ":" << result_.line << ": " << result_.reason;
  EXPECT_EQ(result_.rows[kCsvItems], 4);
  EXPECT_EQ(result_.rows[kCsvFormulas], 4);
  EXPECT_EQ(result_.rows[kCsvMembers], 3);
  EXPECT_EQ(Check(), std::vector<std::string>{});

  // One item can be a member of several sets at once: 0010 hangs under minor section 3310 and also
  // under heading 10101. Item 0020 has no owner in the second set, which gives -1 and is no error.
  EXPECT_EQ(OwnerOf(3310, "0010", MINOR_TO_ITEM), 3310);
  EXPECT_EQ(OwnerOf(3310, "0010", SPEC3_TO_ITEM), 10101);
  EXPECT_EQ(OwnerOf(3310, "0020", SPEC3_TO_ITEM), -1);
  EXPECT_EQ(OwnerOf(6110, "0010", MINOR_TO_ITEM), 6110);
  // Climbs from minor section 3310 through its major section to division 3. The two owner calls
  // depend on their order, since each starts from the record the one before left current.
  int32_t minor = 3310;
  ASSERT_EQ(DbKeyFind(kDbFirst, MIN_CODE, &minor), kDbOkay);
  ASSERT_EQ(DbOwnerFind(kDbFirst, MAJOR_TO_MINOR), kDbOkay);
  ASSERT_EQ(DbOwnerFind(kDbFirst, DIVISION_TO_MAJOR), kDbOkay);
  DbHeading division{};
  ASSERT_EQ(DbRecordRead(kDbFirst, &division, sizeof division), kDbOkay);
  EXPECT_EQ(division.code, 3);

  // The description is Windows-1252 in the record.
  DbItemKey key{3310, "0020"};
  ASSERT_EQ(DbKeyFind(kDbFirst, CODE, &key), kDbOkay);
  DbItem item{};
  ASSERT_EQ(DbRecordRead(kDbFirst, &item, sizeof item), kDbOkay);
  EXPECT_STREQ(item.descrip, "Concrete 3000 psi: caf\xE9 \x80");
  const int32_t formula = item.takeoffCode;
  EXPECT_EQ(formula, 9);

  // Formula 9 calls 7 and 12, which comes later in the file: both resolved,
  // and kept in the record types their size asks for.
  FormulaRecord f{};
  ASSERT_EQ(FormulaDbRead(9, &f), kDone);
  FormulaView view = FormulaViewOfRecord(&f);
  EXPECT_EQ(FormulaCheckCalls(view, kCheckResolveNew), kDone);
  // The two formula record types have separate keys, so finding 12 under TF0_CODE and 9 under
  // TF_CODE shows which type holds which formula. FormulaDbRead above needs only the code.
  int32_t code = 12;
  EXPECT_EQ(DbKeyFind(kDbFirst, TF0_CODE, &code), kDbOkay);
  code = 9;
  EXPECT_EQ(DbKeyFind(kDbFirst, TF_CODE, &code), kDbOkay);
}

TEST_F(DbImportTest, ExportThenImportGivesTheSameDatabase) {
  ASSERT_EQ(Import(SmallSet()), kDone) << result_.reason;
  DbExportFiles first = Export();
  // Marks every kind as present, so the second database is built from the exported texts alone.
  DbImportSource again;
  for (int k = 0; k < kCsvFileCount; ++k) {
    again.present[k] = true;
    again.text[k] = first.text[k];
  }
  // The second import needs an empty database, because a set imported twice into the same one
  // collides with its own codes.
  ASSERT_EQ(Fresh(), kDone);
  ASSERT_EQ(Import(again), kDone) << result_.file << ":" << result_.line << ": " << result_.reason;
  DbExportFiles second = Export();
  for (int k = 0; k < kCsvFileCount; ++k) EXPECT_EQ(first.text[k], second.text[k]) << kCsvFiles[k];
  // Comparing the two exports would not notice a value that both leave out, so this line is also
  // checked against literal text. The description is quoted because it holds a comma.
  EXPECT_NE(first.text[kCsvItems].find("3310,0010,\"Concrete 3000 psi, slab\",cuyd,7,Laborer,0.28,38.5,cuyd,1,164,5,"),
            std::string::npos);

  std::string json, why;
  ASSERT_EQ(DbDump(&json, &why), kDone);
  size_t fault = 0;
  // On failure prints 80 characters starting 40 before the fault. The condition keeps the unsigned
  // subtraction from wrapping: a fault at 25 prints from 0.
  EXPECT_TRUE(JsonIsValid(json, &fault)) << json.substr(fault > 40 ? fault - 40 : 0, 80);
  EXPECT_NE(json.find("{\"code\": \"SLAB\", \"name\": \"Slab, 4 in\""), std::string::npos);
  EXPECT_NE(json.find("{\"code\": 3, \"name\": \"Concrete\"}"), std::string::npos);
  EXPECT_NE(json.find("\"description\": \"Stud 2 x 4, \\\"precut\\\"\""), std::string::npos);
  EXPECT_NE(json.find("\"by_name\": null"), std::string::npos);
  EXPECT_NE(json.find("{\"assembly\": \"SLAB\", \"minor\": 6110, \"code\": \"0020\", \"picked\": \"yes\""),
            std::string::npos);
  EXPECT_NE(first.text[kCsvMembers].find("SLAB,3310,0010,,Concrete,cuyd,\"Slab Volume(Length, Width, 4)\"\n"),
            std::string::npos);
}

// A stored value JSON has no number for (not finite, as an older or damaged
// database may hold) is dumped as a string: the dump stays JSON.
TEST_F(DbImportTest, TheDumpIsJsonWhateverTheRecordsHold) {
  ASSERT_EQ(Import(SmallSet()), kDone) << result_.reason;
  DbItemKey key{3310, {}};
  std::memcpy(key.itemCode, "0010", 4);
  ASSERT_EQ(DbKeyFind(kDbFirst, CODE, &key), kDbOkay);
  DbItem it{};
  ASSERT_EQ(DbRecordRead(kDbFirst, &it, sizeof it), kDbOkay);
  // The values are put in through the record calls because the CSV number reader refuses nan and
  // inf. The item read just above is still the current record, so the write goes back to it.
  it.matPrice = std::numeric_limits<double>::quiet_NaN();
  it.laborRate = -std::numeric_limits<double>::infinity();
  ASSERT_EQ(DbRecordWrite(kDbFirst, &it, sizeof it), kDbOkay);
  std::string json, why;
  ASSERT_EQ(DbDump(&json, &why), kDone);
  size_t fault = 0;
  EXPECT_TRUE(JsonIsValid(json, &fault)) << json.substr(fault > 40 ? fault - 40 : 0, 80);
  // The other extreme is a database without records, whose dump must be valid JSON too.
  Fresh();
  ASSERT_EQ(DbDump(&json, &why), kDone);
  EXPECT_TRUE(JsonIsValid(json)) << json;
}

// An export that fails part way leaves every file whole: the old one or the
// new one, and no side file.
TEST_F(DbImportTest, AnInterruptedExportLeavesNoHalfFile) {
  ASSERT_EQ(Import(SmallSet()), kDone) << result_.reason;
  DbExportFiles files = Export();
  const std::string out = dir_.File("out");
  ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
  // An old items.csv with known text is put in place first, so that a half-written replacement can
  // be told from both whole versions.
  const std::string items = out + "/items.csv";
  FILE* f = std::fopen(items.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("the old file\n", f);
  std::fclose(f);
  // Failing at 0 stops the export at its first write; 9 and 10 stop it further on, where items.csv
  // may or may not have been replaced. The directory isn't cleared between passes, so what one
  // pass completes is the old file of the next.
  for (long at : {0L, 9L, 10L}) {
    FileFaultPlan plan;
    plan.failWriteAt = at;
    plan.status = kFileNoSpace;
    FileFaultInstall(plan);
    std::string why;
    EXPECT_EQ(DbExportWrite(files, out.c_str(), &why), kNotDone) << at;
    // Taken out before the files are looked at, so the planned fault can't outlive the export it
    // is for. Only EXPECT stands between install and remove: an ASSERT that failed there would
    // return with the fault still installed.
    FileFaultRemove();
    EXPECT_NE(why.find("disk full"), std::string::npos) << why;
    std::ifstream in(items, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(text == "the old file\n" || text == files.text[kCsvItems]) << at << ": " << text.substr(0, 60);
    // Names starting with a dot are skipped, which drops the entries "." and "..". More names than
    // there are CSV kinds means that something else was left in the directory.
    int entries = 0;
    DIR* d = opendir(out.c_str());
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_LE(entries, kCsvFileCount) << "a side file was left";
  }
}

TEST_F(DbImportTest, ABadRowImportsNothingAndSaysWhereAndWhy) {
  struct Case {
    const char* name;
    CsvFileKind file;
    const char* text;  // replaces the file of SmallSet
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"unknown minor section", kCsvItems, "minor,code,description\n3310,A1,Good\n3311,A2,Bad\n", 3,
       "there is no minor section 3311"},
      {"an item twice", kCsvItems, "minor,code,description\n3310,A1,One\n3310,A1,Two\n", 3, "is there twice"},
      {"item code with a blank", kCsvItems, "minor,code,description\n3310,A 1,One\n", 2, "letters and digits"},
      {"TAB in a description", kCsvItems, "minor,code,description\n3310,A1,left\tright\n", 2, "control character"},
      {"misgrouped number", kCsvItems, "minor,code,description,mat_price\n3310,A1,One,\"1,0,0\"\n", 2, "not a number"},
      {"item code too long", kCsvItems, "minor,code,description\n3310,ABCDEF,One\n", 2, "longer than 5"},
      {"missing formula", kCsvItems, "minor,code,description,formula\n3310,A1,One,99\n", 2, "no formula 99"},
      {"missing class", kCsvItems, "minor,code,description,class\n3310,A1,One,Steel\n", 2,
       "no material class \"Steel\""},
      {"bad number", kCsvItems, "minor,code,description,labor_prod\n3310,A1,One,0.2.5\n", 2, "labor_prod"},
      {"bad unit", kCsvItems, "minor,code,description,takeoff_unit\n3310,A1,One,square feet\n", 2, "takeoff_unit"},
      {"row shorter than the header", kCsvItems, "minor,code,description\n3310,A1\n", 2, "2 fields"},
      {"unknown column", kCsvItems, "minor,code,descripton\n", 1, "unknown column"},
      {"required column missing", kCsvItems, "minor,description\n", 1, "\"code\" is missing"},
      {"unmapped character", kCsvItems, "minor,code,description\n3310,A1,\xE6\x97\xA5\n", 2, "Windows-1252"},
      {"heading under a missing parent", kCsvMinors, "code,major,name\n3310,3300,Ok\n3320,3399,Orphan\n", 3,
       "no major section 3399"},
      {"heading code twice", kCsvDivisions, "code,name\n3,Concrete\n3,Again\n", 3, "used twice"},
      {"class twice", kCsvClasses, "name\nLumber\nLumber\n", 3, "used twice"},
      {"empty class name", kCsvClasses, "name\n\n\"\"\n", 3, "empty"},
      {"formula that does not compile", kCsvFormulas, "code,name,text\n7,Bad,Length *\n", 2, "not a valid"},
      {"formula calling a missing one", kCsvFormulas, "code,name,text\n7,Calls,Nowhere(1)\n", 2, "doesn't exist"},
      {"formulas calling each other", kCsvFormulas, "code,name,text\n7,Ping,Pong(1)\n8,Pong,Ping(1)\n", 2, "8 calls"},
      {"formula code twice", kCsvFormulas, "code,name,text\n7,One,1\n7,Two,2\n", 3, "used twice"},
      {"formula code zero", kCsvFormulas, "code,name,text\n0,Zero,1\n", 2, "non-zero"},
      {"smart units without a unit", kCsvFormulas, "code,name,options,text,var1\n7,S,smart,A,A\n", 2, "Smart Units"},
      {"unknown option", kCsvFormulas, "code,name,options,text\n7,S,fast,1\n", 2, "fast"},
      {"gap in the variables", kCsvFormulas, "code,name,text,var1,var2,var3\n7,G,A+B,A,,B\n", 2, "empty variable"},
      {"not CSV at all", kCsvJobCosts, "name\n\"open\n", 2, "not closed"},
      {"assembly code twice", kCsvAssemblies, "code,name,text\nA,One,1\nA,Two,2\n", 3, "used twice"},
      {"assembly formula with a new variable", kCsvAssemblies, "code,name,text,var1\nA,One,Length * Depth,Length\n", 2,
       "no variable named \"Depth\""},
      {"member of a missing assembly", kCsvMembers, "assembly,minor,code,description\nNONE,3310,0010,X\n", 2,
       "no assembly \"NONE\""},
      {"member naming a missing item", kCsvMembers, "assembly,minor,code,description\nSLAB,3310,0099,X\n", 2,
       "no item \"0099\" of minor section 3310"},
      {"member expression over an unknown variable", kCsvMembers,
       "assembly,minor,code,description,text\nSLAB,3310,0010,X,Depth * 2\n", 2, "no variable named"},
      {"member picked neither yes nor no", kCsvMembers,
       "assembly,minor,code,picked,description\nSLAB,3310,0010,maybe,X\n", 2, "yes or no"},
  };
  for (const Case& c : cases) {
    // A new database for each case keeps one that wrongly imports from spoiling those after it.
    ASSERT_EQ(Fresh(), kDone);
    DbImportSource s = SmallSet();
    // The files before the replaced one stay good, so the parents its rows name exist and the
    // refusal comes from the row under test.
    s.text[c.file] = c.text;
    // Later files name what the replaced file no longer holds: leave them out.
    for (int k = c.file + 1; k < kCsvFileCount; ++k) s.present[k] = false;
    EXPECT_EQ(Import(s), kNotDone) << c.name;
    EXPECT_EQ(result_.file, kCsvFiles[c.file]) << c.name;
    EXPECT_EQ(result_.line, c.line) << c.name << ": " << result_.reason;
    EXPECT_NE(result_.reason.find(c.reason), std::string::npos) << c.name << ": " << result_.reason;
    // The earlier files of the set had nothing wrong with them, so finding no records shows that
    // the whole import is undone, not just the file that failed.
    EXPECT_TRUE(Empty()) << c.name;
  }
}

// Hostile changes to the file's schema: a planted trigger and view never run,
// and check reports each change beside the dropped or weakened index.
TEST_F(DbImportTest, CheckReportsAPlantedOrDamagedSchema) {
  ASSERT_EQ(Import(SmallSet()), kDone) << result_.reason;
  EXPECT_EQ(Check(), std::vector<std::string>{});
  // Both calls are needed before SQLite opens the file directly, so that the engine no longer
  // holds it while the schema is changed.
  ItemDbToolClose();
  DbStop();
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open((name_ + ".db").c_str(), &h), SQLITE_OK);
  // The division table is r0: its unique code index r0_k0.
  for (const char* sql :
       {"CREATE TABLE planted(x)", "CREATE TRIGGER wipe AFTER INSERT ON r0 BEGIN INSERT INTO planted VALUES(1); END",
        "CREATE VIEW peek AS SELECT * FROM r0", "DROP INDEX r0_k0", "CREATE INDEX r0_k0 ON r0(f0)"})
    ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  ASSERT_EQ(sqlite3_close(h), SQLITE_OK);

  std::string why;
  // Opening succeeds despite the changed schema; it is the check that reports it.
  ASSERT_EQ(ItemDbToolOpen(name_.c_str(), true, &why), kDone) << why;
  DbHeading d{};
  d.code = 9;
  // Creating a division inserts a row into r0, the very event the planted trigger waits for. The
  // count of planted rows further down shows whether it fired.
  ASSERT_EQ(DbRecordCreate(kDbFirst, R_DIVISION, &d, sizeof d), kDbOkay);
  std::vector<std::string> problems = Check();
  // Index r0_k0 exists again under its old name but without UNIQUE and on one plain column, so it
  // is found by its definition, not its name, and is reported as changed.
  for (const char* expected : {"the file's schema: index r0_k0 is changed", "the file's schema: table planted is extra",
                               "the file's schema: trigger wipe is extra", "the file's schema: view peek is extra"})
    EXPECT_NE(std::find(problems.begin(), problems.end(), expected), problems.end()) << expected;
  ItemDbToolClose();
  DbStop();
  ASSERT_EQ(sqlite3_open((name_ + ".db").c_str(), &h), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT count(*) FROM planted", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 0) << "the planted trigger ran";
  // The statement must be finalized before the close below, because sqlite3_close returns
  // SQLITE_BUSY while one is open.
  sqlite3_finalize(st);
  // Dropped without a replacement this time, so the report changes from "is changed" to "is
  // missing".
  ASSERT_EQ(sqlite3_exec(h, "DROP INDEX r0_k0", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_close(h), SQLITE_OK);
  // Opened without write access, which is enough for the check.
  ASSERT_EQ(ItemDbToolOpen(name_.c_str(), false, &why), kDone) << why;
  problems = Check();
  EXPECT_NE(std::find(problems.begin(), problems.end(), "the file's schema: index r0_k0 is missing"), problems.end());
}

// What is deleted is gone from the file, not left in its free space.
TEST_F(DbImportTest, DeletedRecordsLeaveNoBytesBehind) {
  ASSERT_EQ(Import(SmallSet()), kDone) << result_.reason;
  DbItemKey key{6110, {}};
  std::memcpy(key.itemCode, "0010", 4);
  ASSERT_EQ(DbKeyFind(kDbFirst, CODE, &key), kDbOkay);
  // Deletes the current record, the item the key search has just found. By default SQLite may
  // leave the bytes of a deleted row in the file, so its absence from lookups would prove nothing
  // here.
  ASSERT_EQ(DbRecordDelete(kDbFirst), kDbOkay);
  ItemDbToolClose();
  DbStop();
  std::ifstream in(name_ + ".db", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An unreadable or empty file would make the search below succeed for nothing, so the size is
  // checked first.
  ASSERT_GT(bytes.size(), 4096u);
  EXPECT_EQ(bytes.find("precut"), std::string::npos);
}

// Items into an empty database get their indexes once, after the last row:
// a duplicate is still found with its line, a failed import brings the
// indexes back, and a good one leaves the schema the engine makes.
TEST_F(DbImportTest, ItemsIntoAnEmptyDatabaseKeepTheirKeys) {
  DbImportSource s = SmallSet();
  std::string items = s.text[kCsvItems];
  s.text[kCsvItems] += "6110,0020,Blocking again,lnft,,,,,,,,,,,,\n";
  EXPECT_EQ(Import(s), kNotDone);
  EXPECT_EQ(result_.line, 6) << result_.reason;
  EXPECT_NE(result_.reason.find("is there twice"), std::string::npos) << result_.reason;
  EXPECT_EQ(Check(), std::vector<std::string>{}) << "the indexes are back";
  s.text[kCsvItems] = items;
  // Runs on the same database without Fresh, so it can succeed only if the failed import left none
  // of its rows behind.
  ASSERT_EQ(Import(s), kDone) << result_.reason;
  EXPECT_EQ(Check(), std::vector<std::string>{});
  DbItemKey key{6110, {}};
  std::memcpy(key.itemCode, "0020", 4);
  EXPECT_EQ(DbKeyFind(kDbFirst, CODE, &key), kDbOkay);
  DbItem again = {};
  again.minSec = 6110;
  std::memcpy(again.itemCode, "0020", 4);
  // This goes straight to the engine, past the import's own checks, so the refusal has to come
  // from the index.
  EXPECT_EQ(DbRecordCreate(kDbFirst, R_ITEM, &again, sizeof again), kDbDuplicate) << "the unique index is there";
}

TEST_F(DbImportTest, ATrialRunChecksEverythingAndKeepsNothing) {
  ASSERT_EQ(Import(SmallSet(), false), kDone) << result_.reason;
  // The rows are counted although they are not kept, so a trial reports the same numbers as a real
  // import.
  EXPECT_EQ(result_.rows[kCsvItems], 4);
  EXPECT_TRUE(Empty());
}

TEST_F(DbImportTest, AnImportAddsToWhatTheDatabaseHolds) {
  DbImportSource s = SmallSet();
  ASSERT_EQ(Import(s), kDone) << result_.reason;
  // A second set names headings and formulas of the first.
  DbImportSource more;
  // Only the items file is present: minor section 3310, formula 7 and class Lumber have to be
  // found in the database.
  more.present[kCsvItems] = true;
  more.text[kCsvItems] = "minor,code,description,formula,class\n3310,0030,Third,7,Lumber\n";
  ASSERT_EQ(Import(more), kDone) << result_.reason;
  // The same set again collides with itself.
  EXPECT_EQ(Import(s), kNotDone);
  // The set is read from its first file on, so the repeated division codes stop it before any
  // other kind is reached.
  EXPECT_EQ(result_.file, "divisions.csv");
  EXPECT_EQ(Check(), std::vector<std::string>{});
}

TEST_F(DbImportTest, CheckFindsBrokenInvariants) {
  ASSERT_EQ(Import(SmallSet()), kDone) << result_.reason;
  // The broken records are made with engine calls, which don't apply the import's rules. The batch
  // ends with true, which keeps them.
  ASSERT_EQ(DbBatchBegin(kDbFirst), kDbOkay);
  // An item in no minor section naming a missing formula, and one whose
  // MIN_SEC disagrees with its owner.
  DbItem loose{};
  loose.minSec = 3310;
  std::memcpy(loose.itemCode, "LOOSE", 5);
  // LOOSE is created but not connected to an owner, so it earns two reports: one for the missing
  // section and one for formula 4242.
  loose.takeoffCode = 4242;
  ASSERT_EQ(DbRecordCreate(kDbFirst, R_ITEM, &loose, sizeof loose), kDbOkay);
  int32_t minor = 6110;
  ASSERT_EQ(DbKeyFind(kDbFirst, MIN_CODE, &minor), kDbOkay);
  // The order matters here. The section has to be current when it is made the set's owner;
  // creating the item then makes the item current, and the connect joins it to that owner. WRONG
  // thus says 3310 in its own field but belongs to 6110.
  ASSERT_EQ(DbOwnerMake(kDbFirst, MINOR_TO_ITEM), kDbOkay);
  DbItem wrong{};
  wrong.minSec = 3310;
  std::memcpy(wrong.itemCode, "WRONG", 5);
  ASSERT_EQ(DbRecordCreate(kDbFirst, R_ITEM, &wrong, sizeof wrong), kDbOkay);
  ASSERT_EQ(DbMemberConnect(kDbFirst, MINOR_TO_ITEM), kDbOkay);
  // A major section under no division.
  DbHeading major{6200, "Finish Carpentry"};
  ASSERT_EQ(DbRecordCreate(kDbFirst, R_MAJOR_SECTION, &major, sizeof major), kDbOkay);
  ASSERT_EQ(DbBatchEnd(kDbFirst, true), kDbOkay);

  std::vector<std::string> problems = Check();
  // The whole list is compared, so the order of the reports counts and any further report fails
  // the test.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "major section 6200 is under no division",
                          "item \"LOOSE\" of minor section 3310 is in no minor section",
                          "item \"LOOSE\" of minor section 3310 names formula 4242, which does not exist",
                          "item \"WRONG\" of minor section 3310 is a member of minor section 6110",
                      }));
}

TEST_F(DbImportTest, OpeningRefusesWhatIsNoItemDatabase) {
  std::string why;
  EXPECT_EQ(ItemDbToolOpen(dir_.File("missing").c_str(), false, &why), kNotFound);
  EXPECT_NE(why.find("cannot read the dictionary"), std::string::npos);
  std::string other = dir_.File("other");
  FILE* f = std::fopen((other + ".dbd").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The dictionary exists this time but holds 300 bytes of something else, which must give a
  // different status from a file that isn't there.
  std::fputs(std::string(300, 'x').c_str(), f);
  std::fclose(f);
  EXPECT_EQ(ItemDbToolOpen(other.c_str(), false, &why), kMsgNotOurDatabase);
}

}  // namespace

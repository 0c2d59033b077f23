// The CSV importer on arbitrary bytes: the first byte chooses which file of
// the set the rest is, imported into a database that holds a small base of
// headings and formulas (so rows can get far). Every outcome is an answer:
// success, or a bad row with its reason; never a crash.
//   - Most inputs are trial runs: nothing of a trial run stays.
//   - One in four (both top bits of the first byte set) is committed
//     into a new database; when it is imported, the database is exported,
//     the export imported into another new database and exported again: the
//     two exports are equal file by file (headings, names, classes, job
//     costs, formulas, items, assemblies and members), and the check finds
//     nothing in either database. A failed committed import leaves the new
//     database as the base made it.
// What it must catch (planted briefly, found within a minute): an export
// that drops what the importer took (a member's "picked" mark), an import
// that connects a row to an owner other than the one it names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "itemdb/db_check.h"
#include "itemdb/db_export.h"
#include "itemdb/db_import.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"

namespace {

std::string g_dir;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "importer invariant broken: %s\n", what);
    abort();
  }
}

void Unlink(const std::string& name) {
  for (const char* ext : {".db", ".dbd", ".db-journal"}) unlink((name + ext).c_str());
}

void RemoveDir() {
  ItemDbToolClose();
  DbStop();
  for (const char* name : {"/f", "/a", "/b"}) Unlink(g_dir + name);
  rmdir(g_dir.c_str());
}

long CountOf(int32_t key) {
  long n = 0;
  for (DbStatus s = DbKeyFirst(kDbFirst, key); s == kDbOkay; s = DbKeyNext(kDbFirst, key)) ++n;
  return n;
}

long g_items = 0, g_formulas = 0;
DbImportSource g_base;

// A new database `name` holding the base set, opened for writing.
void Fresh(const std::string& name) {
  ItemDbToolClose();
  Unlink(name);
  std::string why;
  Require(ItemDbCreate(name.c_str()) == kDone && ItemDbToolOpen(name.c_str(), true, &why) == kDone, "a new database");
  DbImportResult r;
  Require(DbImport(g_base, true, &r) == kDone, "base import");
}

DbExportFiles Exported() {
  DbExportFiles files;
  std::string why;
  Require(DbExport(&files, &why) == kDone, "an imported database exports");
  return files;
}

// Every record of the open database in key order, its bytes and the codes of
// its owners: headings with their parents, names, classes, job cost phases,
// formulas, items with their four owners, assemblies with their members in
// member order. Equal listings are equal databases.
template <typename Buffer>
void Walk(std::string* out, int32_t key, int16_t ownerSet = 0) {
  for (DbStatus s = DbKeyFirst(kDbFirst, key); s == kDbOkay; s = DbKeyNext(kDbFirst, key)) {
    Buffer b;
    Require(DbRecordRead(kDbFirst, &b, sizeof b) == kDbOkay, "a record reads");
    out->append(reinterpret_cast<const char*>(&b), sizeof b);
    if (ownerSet) {
      DbStatus o = DbOwnerFind(kDbFirst, ownerSet);
      DbHeading parent{};
      if (o == kDbOkay) Require(DbRecordRead(kDbFirst, &parent, sizeof parent) == kDbOkay, "an owner reads");
      const int32_t code = parent.code;
      out->append(o == kDbOkay ? reinterpret_cast<const char*>(&code) : "none", 4);
      Require(DbKeyFind(kDbFirst, key, &b) == kDbOkay, "back to the record");
    }
    *out += '|';
  }
  *out += '\n';
}

std::string Listing() {
  std::string out;
  Walk<DbHeading>(&out, DIV_CODE);
  Walk<DbHeading>(&out, MAJ_CODE, DIVISION_TO_MAJOR);
  Walk<DbHeading>(&out, MIN_CODE, MAJOR_TO_MINOR);
  Walk<DbHeading>(&out, MAT1_CODE);
  Walk<DbHeading>(&out, MAT2_CODE, SPEC1_TO_SPEC2);
  Walk<DbHeading>(&out, MAT3_CODE, SPEC2_TO_SPEC3);
  Walk<DbNamed>(&out, MC_NAME);
  Walk<DbNamed>(&out, JC_NAME);
  Walk<DbTakeForm0>(&out, TF0_CODE);
  Walk<DbTakeForm>(&out, TF_CODE);
  for (int16_t set : {MINOR_TO_ITEM, SPEC3_TO_ITEM}) Walk<DbItem>(&out, CODE, set);
  for (int16_t set : {CLASS_TO_ITEM, JOB_COST_TO_ITEM}) {
    for (DbStatus s = DbKeyFirst(kDbFirst, CODE); s == kDbOkay; s = DbKeyNext(kDbFirst, CODE)) {
      DbItem it;
      Require(DbRecordRead(kDbFirst, &it, sizeof it) == kDbOkay, "an item reads");
      DbNamed owner{};
      if (DbOwnerFind(kDbFirst, set) == kDbOkay) Require(DbRecordRead(kDbFirst, &owner, sizeof owner) == kDbOkay, "");
      out.append(owner.name, sizeof owner.name);
      DbItemKey key;
      std::memcpy(&key, &it, sizeof key);
      Require(DbKeyFind(kDbFirst, CODE, &key) == kDbOkay, "back to the item");
    }
    out += '\n';
  }
  for (DbStatus s = DbKeyFirst(kDbFirst, A_CODE); s == kDbOkay; s = DbKeyNext(kDbFirst, A_CODE)) {
    DbAssembly a;
    Require(
        DbRecordRead(kDbFirst, &a, sizeof a) == kDbOkay && DbOwnerMake(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER) == kDbOkay,
        "an assembly reads");
    out.append(reinterpret_cast<const char*>(&a), sizeof a);
    for (DbStatus m = DbMemberFirst(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER); m == kDbOkay;
         m = DbMemberNext(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER)) {
      DbAssyMember member;
      Require(DbRecordRead(kDbFirst, &member, sizeof member) == kDbOkay, "a member reads");
      out.append(reinterpret_cast<const char*>(&member), sizeof member);
    }
    Require(DbKeyFind(kDbFirst, A_CODE, a.code) == kDbOkay, "back to the assembly");
    out += '|';
  }
  return out;
}

void Sound() {
  std::vector<std::string> problems;
  Require(DbCheckRun(&problems) == kDone && problems.empty(), "an imported database is sound");
}

// Committed into a new database, then the round trip through an export.
void Committed(const DbImportSource& s, int k) {
  Fresh(g_dir + "/a");
  DbExportFiles before = Exported();
  DbImportResult r;
  Code c = DbImport(s, true, &r);
  if (c != kDone) {
    Require(!r.reason.empty() && (c != kNotDone || r.file == kCsvFiles[k]), "a failure names file and reason");
    DbExportFiles after = Exported();
    for (int f = 0; f < kCsvFileCount; ++f) Require(before.text[f] == after.text[f], "a failed import keeps nothing");
    return;
  }
  Sound();
  DbExportFiles first = Exported();
  const std::string records = Listing();
  ItemDbToolClose();
  Unlink(g_dir + "/b");
  std::string why;
  Require(ItemDbCreate((g_dir + "/b").c_str()) == kDone && ItemDbToolOpen((g_dir + "/b").c_str(), true, &why) == kDone,
          "a second database");
  DbImportSource again;
  for (int f = 0; f < kCsvFileCount; ++f) {
    again.present[f] = true;
    again.text[f] = first.text[f];
  }
  c = DbImport(again, true, &r);
  if (c != kDone) std::fprintf(stderr, "%s:%d: %s\n", r.file.c_str(), r.line, r.reason.c_str());
  Require(c == kDone, "an export imports");
  Sound();
  Require(Listing() == records, "import, export, import gives the same records");
  DbExportFiles second = Exported();
  for (int f = 0; f < kCsvFileCount; ++f) {
    if (first.text[f] != second.text[f]) std::fprintf(stderr, "%s differs after the round trip\n", kCsvFiles[f]);
    Require(first.text[f] == second.text[f], "import, export, import gives the same records");
  }
  ItemDbToolClose();
  Require(ItemDbToolOpen((g_dir + "/f").c_str(), true, &why) == kDone, "the trial database again");
}

void Setup() {
  CoreInit();
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-import-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) abort();
  g_dir = tmpl;
  atexit(RemoveDir);
  std::string name = g_dir + "/f";
  std::string why;
  Require(ItemDbCreate(name.c_str()) == kDone && ItemDbToolOpen(name.c_str(), true, &why) == kDone, "setup");
  auto set = [](CsvFileKind k, const char* text) {
    g_base.present[k] = true;
    g_base.text[k] = text;
  };
  // Two of each heading and name, so rows can name different owners.
  set(kCsvDivisions, "code,name\n3,Concrete\n6,Wood\n");
  set(kCsvMajors, "code,division,name\n3300,3,Cast-in-Place Concrete\n6100,6,Rough Carpentry\n");
  set(kCsvMinors, "code,major,name\n3310,3300,Structural Concrete\n6110,6100,Framing\n");
  set(kCsvNames1, "code,name\n1,Concrete\n2,Wood\n");
  set(kCsvNames2, "code,parent,name\n101,1,Ready-Mix\n201,2,Studs\n");
  set(kCsvNames3, "code,parent,name\n10101,101,3000 psi\n20101,201,2 x 4\n");
  set(kCsvClasses, "name\nLumber\nConcrete\n");
  set(kCsvJobCosts, "name\n300 Concrete\n600 Wood\n");
  set(kCsvFormulas,
      "code,name,unit,text,var1,unit1,var2,unit2\n3,Rectangular Area,sqft,Length * Width,Length,ft,Width,ft\n");
  set(kCsvItems, "minor,code,description,formula\n3310,0010,Slab,3\n");
  set(kCsvAssemblies, "code,name,unit,text,var1,unit1,var2,unit2\nSLAB,Slab,sqft,Length * Width,Length,ft,Width,ft\n");
  set(kCsvMembers, "assembly,minor,code,picked,description,unit,text\nSLAB,3310,0010,yes,Slab,sqft,Length * 2\n");
  DbImportResult r;
  Require(DbImport(g_base, true, &r) == kDone, "base import");
  g_items = CountOf(CODE);
  g_formulas = CountOf(TF0_CODE) + CountOf(TF_CODE) + CountOf(A_CODE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (Setup(), true);
  (void)ready;
  if (size < 1) return 0;
  DbImportSource s;
  const int k = data[0] % kCsvFileCount;
  s.present[k] = true;
  s.text[k].assign(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 0xC0) == 0xC0) {
    Committed(s, k);
    return 0;
  }
  DbImportResult r;
  Code c = DbImport(s, false, &r);
  if (c != kDone) {
    Require(!r.reason.empty(), "a failure has a reason");
    Require(c != kNotDone || r.file == kCsvFiles[k], "a bad row names its file");
  }
  Require(CountOf(CODE) == g_items && CountOf(TF0_CODE) + CountOf(TF_CODE) + CountOf(A_CODE) == g_formulas,
          "a trial run leaves the database as it was");
  return 0;
}

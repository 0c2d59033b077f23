// The CSV importer on arbitrary bytes: the first byte chooses which file of
// the set the rest is, imported as a trial run into a database that holds a
// small base of headings and formulas (so rows can get far). Every outcome
// is an answer: success, or a bad row with its reason; never a crash, and
// nothing of a trial run stays in the database.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

void RemoveDir() {
  ItemDbToolClose();
  DbStop();
  for (const char* ext : {".db", ".dbd", ".db-journal"}) unlink((g_dir + "/f" + ext).c_str());
  rmdir(g_dir.c_str());
}

long CountOf(int32_t key) {
  long n = 0;
  for (DbStatus s = DbKeyFirst(kDbFirst, key); s == kDbOkay; s = DbKeyNext(kDbFirst, key)) ++n;
  return n;
}

long g_items = 0, g_formulas = 0;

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
  DbImportSource s;
  auto set = [&s](CsvFileKind k, const char* text) {
    s.present[k] = true;
    s.text[k] = text;
  };
  set(kCsvDivisions, "code,name\n3,Concrete\n");
  set(kCsvMajors, "code,division,name\n3300,3,Cast-in-Place Concrete\n");
  set(kCsvMinors, "code,major,name\n3310,3300,Structural Concrete\n");
  set(kCsvNames1, "code,name\n1,Concrete\n");
  set(kCsvNames2, "code,parent,name\n101,1,Ready-Mix\n");
  set(kCsvNames3, "code,parent,name\n10101,101,3000 psi\n");
  set(kCsvClasses, "name\nLumber\n");
  set(kCsvJobCosts, "name\n300 Concrete\n");
  set(kCsvFormulas,
      "code,name,unit,text,var1,unit1,var2,unit2\n3,Rectangular Area,sqft,Length * Width,Length,ft,Width,ft\n");
  set(kCsvItems, "minor,code,description,formula\n3310,0010,Slab,3\n");
  set(kCsvAssemblies, "code,name,unit,text,var1,unit1,var2,unit2\nSLAB,Slab,sqft,Length * Width,Length,ft,Width,ft\n");
  DbImportResult r;
  Require(DbImport(s, true, &r) == kDone, "base import");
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

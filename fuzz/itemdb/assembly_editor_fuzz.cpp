// The assembly editor over a damaged database: the input's first 776 bytes
// replace an assembly's record and each following 192 bytes one member (the
// stored members first, then new ones). Reading the assembly, showing every
// member's cells, making each formula current and printing it, typing a
// member expression, saving and deleting must give only their own result
// codes, and a save or delete that fails must leave the database as it was.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "formula/formula_printer.h"
#include "formula/formula_view.h"
#include "itemdb/assembly_buffer.h"
#include "itemdb/assembly_editor.h"
#include "itemdb/db_dump.h"
#include "itemdb/db_import.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"

namespace {

// Set by Setup once the directory exists. BASE inside it is built once per process; WORK is
// overwritten for each input.
std::string g_dir;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "assembly editor invariant broken: %s\n", what);
    std::abort();
  }
}

// Imports a small database in which SLAB has two members, the first calling formula 7 by its name,
// Area. It is closed again at the end because each input copies BASE's files from disk.
bool Setup() {
  CoreInit();
  std::error_code ec;
  std::string t = (std::filesystem::temp_directory_path(ec) / "tarvik-assembly-fuzz-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, hence the writable string.
  if (ec || !mkdtemp(t.data())) return false;
  g_dir = t;
  const std::string base = g_dir + "/BASE";
  if (ItemDbCreate(base.c_str()) != kDone || ItemDbOpen(base.c_str(), 'x') != kDone) return false;
  DbImportSource s;
  auto set = [&s](CsvFileKind k, const char* text) {
    s.present[k] = true;
    s.text[k] = text;
  };
  set(kCsvDivisions, "code,name\n3,Concrete\n");
  set(kCsvMajors, "code,division,name\n3300,3,Cast-in-Place\n");
  set(kCsvMinors, "code,major,name\n3310,3300,Structural\n");
  set(kCsvFormulas,
      "code,name,unit,options,text,var1,unit1,var2,unit2,var3,unit3\n7,Area,sqft,,Length * Width,Length,ft,"
      "Width,ft,,\n");
  set(kCsvItems,
      "minor,code,description,takeoff_unit,formula,labor_mix,labor_prod,labor_rate,mat_unit,mat_conv,mat_price,"
      "mat_waste,price_code,by_name,class,job_cost\n"
      "3310,0010,Slab,cuyd,7,Laborer,0.28,38.5,cuyd,1,164,5,,,,\n");
  set(kCsvAssemblies,
      "code,name,unit,text,var1,unit1,var2,unit2\n"
      "FIRST,First,each,1,,,,\n"
      "SLAB,\"Slab, 4 in\",sqft,Length * Width,Length,ft,Width,ft\n");
  set(kCsvMembers,
      "assembly,minor,code,picked,description,unit,text\n"
      "SLAB,3310,0010,,Concrete,cuyd,\"Area(Length, Width) / 81\"\n"
      "SLAB,3310,0010,yes,Edge,lnft,2 * (Length + Width)\n");
  DbImportResult r;
  if (DbImport(s, true, &r) != kDone) return false;
  return ItemDbClose() == kDone;
}

// The whole database as text, so that comparing two dumps shows whether a failed operation left
// anything behind. A dump that fails aborts the run as well.
std::string Dump() {
  std::string json, why;
  Require(DbDump(&json, &why) == kDone, "the dump runs");
  return json;
}

// Result codes accepted from both save and delete; anything else aborts.
bool Known(Code c) {
  for (Code k : {kDone, kCancelled, kNotDone, kMsgInvalidCode, kMsgDatabaseReadFailed, kMsgSetOwnerFailed,
                 kMsgDatabaseWriteFailed, kMsgRecordCreateFailed, kMsgRecordConnectFailed, kMsgRecordDeleteFailed,
                 kMsgRecordNotFound})
    if (c == k) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  Require(ready, "the base database is made");
  const std::string work = g_dir + "/WORK";
  std::error_code ec;
  for (const char* ext : {".db", ".dbd"})
    std::filesystem::copy_file(g_dir + "/BASE" + ext, work + ext, std::filesystem::copy_options::overwrite_existing,
                               ec);
  Require(!ec && ItemDbOpen(work.c_str(), 'x') == kDone, "the work copy opens");

  // The damage: SLAB's record, its members, then new members.
  size_t at = 0;
  // Zero-filled past the four letters, so the search never sees stray bytes.
  char slab[6] = {'S', 'L', 'A', 'B', 0, 0};
  // An input shorter than an assembly record damages nothing and leaves at as 0, so all of it
  // serves as the typed expression below.
  if (DbKeyFind(kDbFirst, A_CODE, slab) == kDbOkay && size >= sizeof(DbAssembly)) {
    DbAssembly record;
    std::memcpy(&record, data, sizeof record);
    at = sizeof record;
    if (DbOwnerMake(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER) == kDbOkay) {
      for (DbStatus s = DbMemberFirst(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER);
           s == kDbOkay && size - at >= sizeof(DbAssyMember); s = DbMemberNext(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER)) {
        (void)DbRecordWrite(kDbFirst, data + at, sizeof(DbAssyMember));
        at += sizeof(DbAssyMember);
      }
      const int16_t sets[1] = {ASSEMBLY_TO_ASSY_MEMBER};
      // At most four members are added. A refused create still uses up its 192 bytes.
      for (int extra = 0; extra < 4 && size - at >= sizeof(DbAssyMember); ++extra, at += sizeof(DbAssyMember))
        (void)DbRecordCreateConnected(kDbFirst, R_ASSY_MEMBER, data + at, sizeof(DbAssyMember), 1, sets);
    }
    // Walking and creating members moved the current record, so SLAB is looked up again. Its
    // record is written last because the new bytes may hold another code, and SLAB could then no
    // longer be found.
    if (DbKeyFind(kDbFirst, A_CODE, slab) == kDbOkay) (void)DbRecordWrite(kDbFirst, &record, sizeof record);
  }

  AssemblyBuffer* buffer = nullptr;
  Require(AssemblyBufferCreate(&buffer) == kDone, "a buffer");
  // Next follows First so that, with the codes intact and read in order, the buffer ends on SLAB,
  // the damaged one of the two assemblies.
  for (int move : {kAssemblyLast, kAssemblyFirst, kAssemblyNext, kAssemblyReread}) {
    Code c = AssemblyRead(&buffer, move);
    Require(c == kDone || c == kMsgNoNextRecord || c == kMsgNoPreviousRecord || c == kMsgRecordNotFound ||
                c == kMsgDatabaseReadFailed || c == kMsgSetOwnerFailed,
            "a read gives its own codes");
  }
  const int32_t members = AssemblyMemberCount(*buffer);
  // Index 0 is the assembly's own formula; members count from 1.
  for (int32_t n = 0; n <= members; ++n) {
    for (int column = 0; column < kMemberColumnCount; ++column) {
      char text[256];
      AssemblyMemberCellText(*buffer, n, column, text, sizeof text);
      Require(std::strlen(text) < sizeof text, "a cell's text is bounded");
    }
    Require(AssemblyMemberMakeCurrent(buffer, n) == kDone, "every member can be made current");
    // The printer may refuse a damaged formula, so its result is ignored.
    char printed[512];
    (void)FormulaPrint(FormulaViewOfAssembly(&buffer->image), printed, sizeof printed, 0);
  }
  // A typed expression: the rest of the input as text.
  if (members > 0) {
    std::string typed(reinterpret_cast<const char*>(data + at), size - at);
    // Without a zero byte find gives npos and the whole text stays.
    typed = typed.substr(0, typed.find('\0'));
    // A copy, not a pointer: the edit works on the same buffer.
    DbAssyMember before = *AssemblyMember(*buffer, 1);
    Code c = AssemblyMemberCellSet(buffer, 1, kMemberColumnFormula, typed.c_str());
    if (c == kMsgCalledNamesFull || c == kMsgFormulaTooComplex)
      Require(std::memcmp(&before, AssemblyMember(*buffer, 1), sizeof before) == 0,
              "a refused expression keeps the old");
  }

  std::string kept = Dump();
  // The parity of the input's length picks the flag, so both values get tried.
  Code c = AssemblyEditorSave(buffer, size % 2 == 0);
  Require(Known(c), "a save gives its own codes");
  if (c != kDone) Require(Dump() == kept, "a save that fails writes nothing");
  // Dumped afresh, since a save that succeeded has changed the database.
  kept = Dump();
  c = AssemblyEditorDelete(&buffer);
  Require(Known(c), "a delete gives its own codes");
  if (c != kDone) Require(Dump() == kept, "a delete that fails writes nothing");

  AssemblyBufferFree(buffer);
  // WORK must be closed before the next input copies over its files.
  Require(ItemDbClose() == kDone, "the work copy closes");
  return 0;
}

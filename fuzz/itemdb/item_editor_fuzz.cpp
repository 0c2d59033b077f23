// The item editor over a damaged database: the input's bytes replace one
// item's record (214 bytes) and its minor section's record (40 bytes), the
// rest answer the save's questions. Reading with every move, showing and
// reading back every field, saving and deleting must give only their own
// result codes, and a save or delete that fails must leave the database as
// it was (the dump unchanged).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "itemdb/db_dump.h"
#include "itemdb/db_import.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/item_editor.h"
#include "itemdb/item_editor_fields.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"

namespace {

std::string g_dir;
// These point into the current input, so they hold good only until the fuzz entry returns; each
// run sets them again before the first question.
const uint8_t* g_answers = nullptr;
size_t g_answerCount = 0;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "item editor invariant broken: %s\n", what);
    std::abort();
  }
}

// Each question uses up one byte, taken modulo 3: 6 gives yes, 7 gives no, 8 gives cancel. Once
// the bytes run out every further question is cancelled, so a short input still answers them all.
Code Answer(void*, Code, const char*) {
  if (g_answerCount == 0) return kAnswerCancel;
  --g_answerCount;
  const uint8_t a = *g_answers++ % 3;
  return a == 0 ? kAnswerYes : a == 1 ? kAnswerNo : kAnswerCancel;
}

// Runs once per process and leaves a small, sound database in BASE that each input copies. False
// means some step failed, and the caller then aborts.
bool Setup() {
  CoreInit();
  std::error_code ec;
  std::string t = (std::filesystem::temp_directory_path(ec) / "tarvik-item-editor-fuzz-XXXXXX").string();
  if (ec || !mkdtemp(t.data())) return false;
  g_dir = t;
  const std::string pristine = g_dir + "/BASE";
  if (ItemDbCreate(pristine.c_str()) != kDone || ItemDbOpen(pristine.c_str(), 'x') != kDone) return false;
  DbImportSource s;
  auto set = [&s](CsvFileKind k, const char* text) {
    s.present[k] = true;
    s.text[k] = text;
  };
  set(kCsvDivisions, "code,name\n3,Concrete\n");
  set(kCsvMajors, "code,division,name\n3300,3,Cast-in-Place\n");
  set(kCsvMinors, "code,major,name\n3310,3300,Structural\n3320,3300,Forms\n");
  set(kCsvNames1, "code,name\n1,Concrete\n");
  set(kCsvNames2, "code,parent,name\n101,1,Ready-Mix\n");
  set(kCsvNames3, "code,parent,name\n10101,101,3000 psi\n");
  set(kCsvClasses, "name\nReady-Mix\n");
  set(kCsvJobCosts, "name\n300 Concrete\n");
  set(kCsvItems,
      "minor,code,description,takeoff_unit,formula,labor_mix,labor_prod,labor_rate,mat_unit,mat_conv,mat_price,"
      "mat_waste,price_code,by_name,class,job_cost\n"
      "3310,0010,Slab,cuyd,,Laborer,0.28,38.5,cuyd,1,164,5,3310/10,10101,Ready-Mix,300 Concrete\n"
      "3310,0020,Wall,cuyd,,Laborer,0.3,38.5,cuyd,1,164,5,,,,\n"
      "3320,0010,Form,sqft,,Carpenter,0.1,52,sqft,1,2,5,,,,\n");
  // The true commits the import; a trial run would leave BASE without the rows.
  DbImportResult r;
  if (DbImport(s, true, &r) != kDone) return false;
  // BASE is closed here because every run copies its files from disk.
  return ItemDbClose() == kDone;
}

std::string Dump() {
  std::string json, why;
  Require(DbDump(&json, &why) == kDone, "the dump runs");
  return json;
}

// A code outside this list aborts the run, so a new result code of the save has to be added here
// too.
bool SaveResultKnown(Code c) {
  for (Code k : {kDone, kCancelled, kMsgInvalidCode, kMsgItemNoMinorSection, kMsgDatabaseReadFailed,
                 kMsgDatabaseWriteFailed, kMsgRecordCreateFailed, kMsgRecordNotFound, kMsgSetOwnerFailed,
                 kMsgRecordConnectFailed, kMsgRecordDeleteFailed})
    if (c == k) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  Require(ready, "the base database is made");
  const std::string work = g_dir + "/WORK";
  std::error_code ec;
  // Copying over the old WORK files keeps one input's damage, save and delete out of the next run.
  std::filesystem::copy_file(g_dir + "/BASE.db", work + ".db", std::filesystem::copy_options::overwrite_existing, ec);
  std::filesystem::copy_file(g_dir + "/BASE.dbd", work + ".dbd", std::filesystem::copy_options::overwrite_existing, ec);
  Require(!ec && ItemDbOpen(work.c_str(), 'x') == kDone, "the work copy opens");

  // The damage: the first item's record and its section's record.
  uint8_t item[sizeof(DbItem)] = {};
  uint8_t minor[sizeof(DbHeading)] = {};
  // The input is cut in order: 300 bytes give 214 for the item, 40 for the section and 46 answers.
  // With 100 bytes the item's last 114 bytes stay zero, and nothing is left for the section or the
  // answers.
  size_t n = size < sizeof item ? size : sizeof item;
  std::memcpy(item, data, n);
  size_t m = size - n < sizeof minor ? size - n : sizeof minor;
  std::memcpy(minor, data + n, m);
  g_answers = data + n + m;
  g_answerCount = size - n - m;
  // The code field is six bytes, so "0010" is filled up with two zero bytes to match the stored
  // key.
  DbItemKey first{3310, {'0', '0', '1', '0', 0, 0}};
  if (DbKeyFind(kDbFirst, CODE, &first) == kDbOkay) (void)DbRecordWrite(kDbFirst, item, sizeof item);
  int32_t section = 3310;
  // Unlike the item, the section is overwritten only by a full 40 bytes, so inputs under 254 bytes
  // test a damaged item under an intact section.
  if (m == sizeof minor && DbKeyFind(kDbFirst, MIN_CODE, &section) == kDbOkay)
    (void)DbRecordWrite(kDbFirst, minor, sizeof minor);

  g_hookItemEditorAsk.Set(&Answer);
  ItemEditor ed{};
  // One editor goes through all the moves, so the steps below work on whatever the last read left
  // in it.
  for (int move : {0, 1, -1, 2, -2, 1}) {
    Code c = ItemEditorRead(&ed, move);
    Require(c == kDone || c == kMsgNoNextRecord || c == kMsgNoPreviousRecord || c == kMsgRecordNotFound ||
                c == kMsgDatabaseReadFailed,
            "a read gives its own codes");
  }
  for (const ItemEditorField& f : kItemEditorFields) {
    char text[128];
    size_t len = ItemEditorFieldText(ed.item, f.control, text, sizeof text);
    Require(len < sizeof text && std::strlen(text) == len, "a field's text is bounded");
    // Reading back into a copy keeps ed.item as it was for the save. The two texts are compared,
    // not the record bytes.
    DbItem copy = ed.item;
    (void)ItemEditorFieldRead(&copy, f.control, text);
    char again[128];
    ItemEditorFieldText(copy, f.control, again, sizeof again);
    if (std::strcmp(text, again) != 0) std::fprintf(stderr, "control %d: \"%s\" then \"%s\"\n", f.control, text, again);
    Require(std::strcmp(text, again) == 0, "a shown field reads back as shown");
  }
  int32_t parents[2];
  (void)ItemEditorHeadingParents(ed, kItemEditByCsi, parents);
  (void)ItemEditorHeadingParents(ed, kItemEditByName, parents);

  // The last input byte sets the change flags, even when it also serves as an answer; an even
  // input size passes true to the save.
  ed.changed = static_cast<uint8_t>(size ? data[size - 1] : 0);
  // Taken after the damage, so a failed save is measured against the damaged database, not against
  // BASE.
  std::string before = Dump();
  Code c = ItemEditorSave(&ed, size % 2 == 0);
  Require(SaveResultKnown(c), "a save gives its own codes");
  if (c != kDone) Require(Dump() == before, "a save that fails writes nothing");

  // A successful save may have changed the database, so the delete needs a dump of its own.
  before = Dump();
  c = ItemEditorDelete(&ed);
  Require(c == kDone || c == kMsgItemNotFound || c == kMsgUnexpectedError, "a delete gives its own codes");
  if (c != kDone) Require(Dump() == before, "a delete that fails writes nothing");

  g_hookItemEditorAsk.Reset();
  Require(ItemDbClose() == kDone, "the work copy closes");
  return 0;
}

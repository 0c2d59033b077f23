/*
 * Runs a series of checks over an open item database and gathers each finding as a line of text.
 * The checks share the caller's list and the engine's current position: a step along a key or set
 * makes a record current, and the read or owner lookup after it works on that record. Bad data
 * adds a line and the walk goes on, while an engine failure goes through Need, which adds a last
 * line and throws Stop. DbCheckRun catches that and turns it into the returned code.
 */
#include "itemdb/db_check.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formula/formula_args.h"
#include "formula/formula_stream.h"
#include "itemdb/db_csv_fields.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_status.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

// A walk failed: the checks cannot go on.
struct Stop {
  Code code;
};

// For steps that must succeed. Any status but kDbOkay stops the checks, kDbEnd included, so the
// walks test for their end before they call it. The line is added before the throw and so stays
// the last one.
void Need(DbStatus s, std::vector<std::string>* problems, const std::string& what) {
  if (s == kDbOkay) return;
  problems->push_back("cannot go on: " + what + " (engine status " + std::to_string(s) + ")");
  throw Stop{ItemDbStatusMessage(s)};
}

std::string Text(const char* field, size_t width) {
  std::string out = "\"";
  out += CsvTextWrite(field, width);
  out += '"';
  return out;
}

struct ChildKind {
  int32_t codeKey;
  int16_t set;
  const char* what;
  const char* parent;
};
// Divisions and first-level name headings are the top levels and have no parent to look for, so
// they have no row here.
constexpr ChildKind kChildren[] = {
    {MAJ_CODE, DIVISION_TO_MAJOR, "major section", "division"},
    {MIN_CODE, MAJOR_TO_MINOR, "minor section", "major section"},
    {MAT2_CODE, SPEC1_TO_SPEC2, "second-level name heading", "first-level name heading"},
    {MAT3_CODE, SPEC2_TO_SPEC3, "third-level name heading", "second-level name heading"},
};

void Parents(std::vector<std::string>* problems) {
  for (const ChildKind& kind : kChildren) {
    // An error status enters the body too, where Need throws, so a failing walk cannot loop
    // forever. The step sets s anew, which leaves the body free to reuse it for the owner lookup.
    for (DbStatus s = DbKeyFirst(kDbFirst, kind.codeKey); s != kDbEnd; s = DbKeyNext(kDbFirst, kind.codeKey)) {
      DbHeading h{};
      Need(s, problems, std::string("walking the ") + kind.what + "s");
      Need(DbRecordRead(kDbFirst, &h, sizeof h), problems, "reading a heading");
      s = DbOwnerFind(kDbFirst, kind.set);
      if (s == kDbNotConnected)
        problems->push_back(std::string(kind.what) + " " + std::to_string(h.code) + " is under no " + kind.parent);
      else
        Need(s, problems, "finding a heading's parent");
    }
  }
}

// Walks a unique key in key order: equal neighbours are a duplicate. The key
// is the first `compare` bytes of the record; from `textAt` on (when not -1)
// it is text, compared up to its NUL like the engine's key.
void Unique(int32_t key, size_t size, size_t compare, int textAt, const char* what,
            std::vector<std::string>* problems) {
  // previous starts empty while value has `compare` bytes, so the first record never counts as a
  // duplicate.
  std::vector<uint8_t> previous, record(size);
  for (DbStatus s = DbKeyFirst(kDbFirst, key); s != kDbEnd; s = DbKeyNext(kDbFirst, key)) {
    Need(s, problems, std::string("walking the ") + what);
    Need(DbRecordRead(kDbFirst, record.data(), record.size()), problems, std::string("reading the ") + what);
    std::vector<uint8_t> value(record.begin(), record.begin() + compare);
    if (textAt >= 0) {
      // Bytes after the NUL are not part of the key and may differ between equal keys, so they are
      // zeroed first. With textAt 4 and the code "A1", end is 6 and the bytes from 6 on are
      // cleared; text without a NUL gives end == compare and clears nothing.
      size_t end = textAt + strnlen(reinterpret_cast<const char*>(value.data()) + textAt, compare - textAt);
      std::fill(value.begin() + end, value.end(), 0);
    }
    if (value == previous) problems->push_back(std::string("two ") + what + " share one key");
    // Three records with one key give two lines, one for each equal pair of neighbours.
    previous = value;
  }
}

// An item's section is held twice, as its MINOR_TO_ITEM owner and as the number in minSec, and the
// two must agree. An item with minSec 12 owned by section 15 is reported as a member of 15.
void Items(std::vector<std::string>* problems) {
  for (DbStatus s = DbKeyFirst(kDbFirst, CODE); s != kDbEnd; s = DbKeyNext(kDbFirst, CODE)) {
    DbItem it{};
    Need(s, problems, "walking the items");
    Need(DbRecordRead(kDbFirst, &it, sizeof it), problems, "reading an item");
    std::string name =
        "item " + Text(it.itemCode, sizeof it.itemCode) + " of minor section " + std::to_string(it.minSec);
    s = DbOwnerFind(kDbFirst, MINOR_TO_ITEM);
    if (s == kDbNotConnected) {
      problems->push_back(name + " is in no minor section");
    } else {
      Need(s, problems, "finding an item's minor section");
      DbHeading minor{};
      // DbOwnerFind has made the owner current, so this reads the minor section and no longer the
      // item.
      Need(DbRecordRead(kDbFirst, &minor, sizeof minor), problems, "reading a minor section");
      if (minor.code != it.minSec)
        problems->push_back(name + " is a member of minor section " + std::to_string(minor.code));
    }
    if (it.takeoffCode != 0 && !FormulaDbCodeInUse(it.takeoffCode))
      problems->push_back(name + " names formula " + std::to_string(it.takeoffCode) + ", which does not exist");
  }
}

// The first pass looks for codes held by both types, the second reads and validates each formula
// by its code.
void Formulas(std::vector<std::string>* problems) {
  std::vector<int32_t> compact;
  for (int32_t key : {TF0_CODE, TF_CODE}) {
    for (DbStatus s = DbKeyFirst(kDbFirst, key); s != kDbEnd; s = DbKeyNext(kDbFirst, key)) {
      DbTakeForm r{};
      Need(s, problems, "walking the formulas");
      Need(DbRecordRead(kDbFirst, &r, sizeof r), problems, "reading a formula");
      // TF0_CODE is walked first, so the compact codes are complete before the first full formula
      // is compared with them.
      if (key == TF0_CODE) {
        compact.push_back(r.code);
        continue;
      }
      for (int32_t c : compact)
        if (c == r.code) problems->push_back("formula code " + std::to_string(c) + " is held by both formula types");
    }
  }
  for (int32_t key : {TF0_CODE, TF_CODE}) {
    // The codes are gathered before any formula is read, so the lookups by code cannot disturb the
    // key walk.
    std::vector<int32_t> codes;
    for (DbStatus s = DbKeyFirst(kDbFirst, key); s != kDbEnd; s = DbKeyNext(kDbFirst, key)) {
      int32_t code[192];  // the larger record
      Need(s, problems, "walking the formulas");
      Need(DbRecordRead(kDbFirst, code, sizeof code), problems, "reading a formula");
      // Both record types begin with their code, so the first number serves for either.
      codes.push_back(code[0]);
    }
    for (int32_t code : codes) {
      FormulaRecord r{};
      // An unreadable formula is a finding, not a stop: the others are still checked.
      if (FormulaDbRead(code, &r) != kDone) {
        problems->push_back("formula " + std::to_string(code) + " cannot be read");
        continue;
      }
      FormulaView view = FormulaViewOfRecord(&r);
      FormulaArgsClear();
      Code c = FormulaValidate(view);
      // Calls are checked only in a formula that validates, so each formula gives at most one
      // message here.
      if (c == kDone) c = FormulaCheckCalls(view, kCheckRecursive);
      if (c != kDone) {
        // 511 single-byte characters of at most three UTF-8 bytes each make 1533, which fits in
        // 1600.
        char text[512], utf8[1600];
        FormulaMessageFormat(text, sizeof text, c);
        TextToUtf8(text, std::strlen(text), utf8, sizeof utf8);
        problems->push_back("formula " + std::to_string(code) + ": " + utf8);
      }
    }
  }
}

void Assemblies(std::vector<std::string>* problems) {
  // The assemblies are copied out first, because the member walks and item lookups below move the
  // current record.
  std::vector<DbAssembly> all;
  for (DbStatus s = DbKeyFirst(kDbFirst, A_CODE); s != kDbEnd; s = DbKeyNext(kDbFirst, A_CODE)) {
    Need(s, problems, "walking the assemblies");
    all.emplace_back();
    Need(DbRecordRead(kDbFirst, &all.back(), sizeof(DbAssembly)), problems, "reading an assembly");
  }
  for (const DbAssembly& a : all) {
    char code[sizeof a.code];
    std::memcpy(code, a.code, sizeof code);
    // The order matters: the find makes the assembly current, and DbOwnerMake then makes it the
    // owner whose members are walked.
    Need(DbKeyFind(kDbFirst, A_CODE, code), problems, "finding an assembly");
    Need(DbOwnerMake(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER), problems, "reading an assembly's members");
    std::vector<DbItemKey> keys;
    for (DbStatus s = DbMemberFirst(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER); s != kDbEnd;
         s = DbMemberNext(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER)) {
      DbAssyMember m{};
      Need(s, problems, "walking an assembly's members");
      Need(DbRecordRead(kDbFirst, &m, sizeof m), problems, "reading an assembly member");
      DbItemKey k;
      // Relies on a member record beginning with the same bytes as an item key, section then code.
      std::memcpy(&k, &m, sizeof k);
      // A member without an item code is a note line.
      if (m.group != kAssyMemberPicked && m.itemCode[0]) keys.push_back(k);
    }
    // The items are looked up after the member walk has ended, since each find leaves the member
    // set for another record.
    for (DbItemKey k : keys) {
      if (DbKeyFind(kDbFirst, CODE, &k) != kDbOkay)
        problems->push_back("assembly " + Text(code, sizeof code) + " names item " +
                            Text(k.itemCode, sizeof k.itemCode) + " of minor section " + std::to_string(k.minSec) +
                            ", which does not exist");
    }
  }
}

}  // namespace

// Lines are appended and the list is not cleared, so a caller can pass one that already holds
// text.
Code DbCheckRun(std::vector<std::string>* problems) {
  try {
    long engine = 0;
    DbStatus s = DbCheck(kDbFirst, &engine);
    // Inconsistencies are a finding, and the checks below still run; any other failure ends them.
    if (s == kDbInconsistent)
      problems->push_back("the engine's check finds " + std::to_string(engine) + " inconsistencies");
    else
      Need(s, problems, "the engine's check");
    long differences = 0;
    s = DbSchemaCompare(
        kDbFirst,
        [](void* ctx, const char* what, const char* type, const char* name) {
          static_cast<std::vector<std::string>*>(ctx)->push_back(std::string("the file's schema: ") + type + " " +
                                                                 name + " is " + what);
        },
        problems, &differences);
    // For kDbInconsistent the callback has already added a line for each difference.
    if (s != kDbInconsistent) Need(s, problems, "comparing the schema");
    Parents(problems);
    Items(problems);
    Unique(DIV_CODE, sizeof(DbHeading), 4, -1, "divisions", problems);
    Unique(MAJ_CODE, sizeof(DbHeading), 4, -1, "major sections", problems);
    Unique(MIN_CODE, sizeof(DbHeading), 4, -1, "minor sections", problems);
    Unique(MAT1_CODE, sizeof(DbHeading), 4, -1, "first-level name headings", problems);
    Unique(MAT2_CODE, sizeof(DbHeading), 4, -1, "second-level name headings", problems);
    Unique(MAT3_CODE, sizeof(DbHeading), 4, -1, "third-level name headings", problems);
    Unique(MC_NAME, sizeof(DbNamed), sizeof(DbNamed), 0, "material classes", problems);
    Unique(JC_NAME, sizeof(DbNamed), sizeof(DbNamed), 0, "job cost phases", problems);
    // The key is four bytes of section number, then the code as text from byte 4, so the same code
    // in two sections is no duplicate.
    Unique(CODE, sizeof(DbItem), sizeof(DbItemKey), 4, "items", problems);
    Unique(TF0_CODE, sizeof(DbTakeForm0), 4, -1, "compact formulas", problems);
    Unique(TF_CODE, sizeof(DbTakeForm), 4, -1, "full formulas", problems);
    Unique(A_CODE, sizeof(DbAssembly), 6, 0, "assemblies", problems);
    Formulas(problems);
    Assemblies(problems);
    // Findings do not change the result: the caller must look at *problems to learn whether the
    // database passed.
    return kDone;
  } catch (const Stop& stop) {
    return stop.code;
  } catch (const std::bad_alloc&) {
    // The line may not fit either: the code still says why the checks stopped.
    try {
      problems->push_back("cannot go on: out of memory");
    } catch (const std::bad_alloc&) {
    }
    return kOutOfMemory;
  }
}

/*
 * Walks the open database through the engine's record cursor on kDbFirst and builds the CSV texts
 * in memory, header row first. DbExport runs the kinds in turn and returns at the first failure,
 * with the code from the step that failed and a reason naming what was being read. Writing to disk
 * is a separate step, DbExportWrite, which needs no database. The functions share the engine's
 * current record, so those that look up an owner or print a formula are arranged so that this does
 * not disturb the scan they are in.
 */
#include "itemdb/db_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "formula/formula_image.h"
#include "formula/formula_printer.h"
#include "itemdb/db_csv.h"
#include "itemdb/db_csv_fields.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_status.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/file.h"
#include "platform/os/message_ids.h"

namespace {

struct HeadingKind {
  int32_t codeKey;
  int16_t parentSet;  // 0 for the top levels
};
// Indexed by the CSV file number, so the rows must stay in the order of the file numbers from 0 to
// kCsvNames3.
constexpr HeadingKind kHeadingKinds[kCsvNames3 + 1] = {
    {DIV_CODE, 0},  {MAJ_CODE, DIVISION_TO_MAJOR}, {MIN_CODE, MAJOR_TO_MINOR},
    {MAT1_CODE, 0}, {MAT2_CODE, SPEC1_TO_SPEC2},   {MAT3_CODE, SPEC2_TO_SPEC3},
};

std::vector<std::string> Strings(const std::vector<std::string_view>& names) {
  return std::vector<std::string>(names.begin(), names.end());
}

// The code of the current record's owner in `set` (a heading), or "" when it
// has none. The owner becomes the current record.
[[nodiscard]] Code OwnerCode(int16_t set, std::string* out) {
  out->clear();
  DbStatus s = DbOwnerFind(kDbFirst, set);
  // A record without an owner in this set is an ordinary case, not a failure: the cell stays empty
  // and the row is still written.
  if (s == kDbNotConnected) return kDone;
  DbHeading owner{};
  if (s == kDbOkay) s = DbRecordRead(kDbFirst, &owner, sizeof owner);
  if (s != kDbOkay) return kMsgDatabaseReadFailed;
  *out = CsvLongWrite(owner.code);
  return kDone;
}

// The counterpart of OwnerCode for owners that are known by name rather than by number. It moves
// the current record in the same way.
[[nodiscard]] Code OwnerName(int16_t set, std::string* out) {
  out->clear();
  DbStatus s = DbOwnerFind(kDbFirst, set);
  if (s == kDbNotConnected) return kDone;
  DbNamed owner{};
  if (s == kDbOkay) s = DbRecordRead(kDbFirst, &owner, sizeof owner);
  if (s != kDbOkay) return kMsgDatabaseReadFailed;
  *out = CsvTextWrite(owner.name, sizeof owner.name);
  return kDone;
}

// Writes one heading file, levels with and without a parent alike. The header takes its parent
// column from kHeadingParentColumn and the rows take theirs from parentSet, so the two tables must
// agree on which levels have a parent; otherwise header and rows differ in width.
[[nodiscard]] Code Headings(int k, DbExportFiles* files, std::string* reason) {
  const HeadingKind& kind = kHeadingKinds[k];
  std::vector<std::string> header = {"code", "name"};
  if (kHeadingParentColumn[k]) header.insert(header.begin() + 1, kHeadingParentColumn[k]);
  CsvAppendRow(&files->text[k], header);
  // The loop has no condition of its own: the end of the key leaves through the return. A failed
  // step of the scan skips the read and falls into the same check as a failed read, so one message
  // serves both.
  for (DbStatus s = DbKeyFirst(kDbFirst, kind.codeKey);; s = DbKeyNext(kDbFirst, kind.codeKey)) {
    if (s == kDbEnd) return kDone;
    DbHeading h{};
    if (s == kDbOkay) s = DbRecordRead(kDbFirst, &h, sizeof h);
    if (s != kDbOkay) {
      *reason = std::string("reading ") + kCsvFiles[k];
      return ItemDbStatusMessage(s);
    }
    std::vector<std::string> row = {CsvLongWrite(h.code), CsvTextWrite(h.name, sizeof h.name)};
    if (kind.parentSet) {
      std::string parent;
      if (Code c = OwnerCode(kind.parentSet, &parent); c != kDone) {
        *reason = "reading the parent of heading " + row[0];
        return c;
      }
      // The parent goes between code and name, where the header has its column: heading 12 under
      // parent 3 gives 12, 3 and then the name.
      row.insert(row.begin() + 1, parent);
    }
    CsvAppendRow(&files->text[k], row);
    ++files->rows[k];
  }
}

// Expects kCsvClasses or kCsvJobCosts; whatever is not kCsvClasses is read by the job cost key.
[[nodiscard]] Code Named(int k, DbExportFiles* files, std::string* reason) {
  const int32_t key = k == kCsvClasses ? MC_NAME : JC_NAME;
  CsvAppendRow(&files->text[k], {"name"});
  for (DbStatus s = DbKeyFirst(kDbFirst, key);; s = DbKeyNext(kDbFirst, key)) {
    if (s == kDbEnd) return kDone;
    DbNamed n{};
    if (s == kDbOkay) s = DbRecordRead(kDbFirst, &n, sizeof n);
    if (s != kDbOkay) {
      *reason = std::string("reading ") + kCsvFiles[k];
      return ItemDbStatusMessage(s);
    }
    CsvAppendRow(&files->text[k], {CsvTextWrite(n.name, sizeof n.name)});
    ++files->rows[k];
  }
}

// Bits without a word of their own are kept as one hexadecimal word, so that the importer can set
// them again. With smart and hidden set and an unnamed bit 0x100, the cell reads "smart hidden
// 0x00000100"; no flags give an empty cell.
std::string Options(uint32_t flags) {
  std::string out;
  auto word = [&out](const char* w) {
    if (!out.empty()) out += ' ';
    out += w;
  };
  if (flags & kFormulaSmartUnits) word("smart");
  if (flags & kFormulaHidden) word("hidden");
  if (flags & kFormulaShortNames) word("short");
  uint32_t rest = flags & ~(kFormulaSmartUnits | kFormulaHidden | kFormulaShortNames);
  if (rest) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", rest);
    word(hex);
  }
  return out;
}

// Works in two passes: the codes of both record kinds are collected first, then each formula is
// read by its code. The key scans are thus over before FormulaDbRead uses the engine. Each key
// gives its own run of codes, and the sort merges the two runs into one order.
[[nodiscard]] Code Formulas(DbExportFiles* files, std::string* reason) {
  std::vector<int32_t> codes;
  for (int32_t key : {TF0_CODE, TF_CODE}) {
    for (DbStatus s = DbKeyFirst(kDbFirst, key);; s = DbKeyNext(kDbFirst, key)) {
      if (s == kDbEnd) break;
      // Both records begin with their code; the full buffer holds either.
      DbTakeForm full{};
      if (s == kDbOkay) s = DbRecordRead(kDbFirst, &full, sizeof full);
      if (s != kDbOkay) {
        *reason = "reading the formulas";
        return ItemDbStatusMessage(s);
      }
      codes.push_back(full.code);
    }
  }
  std::sort(codes.begin(), codes.end());
  CsvAppendRow(&files->text[kCsvFormulas], Strings(kFormulaColumns));
  for (int32_t code : codes) {
    FormulaRecord r{};
    if (Code c = FormulaDbRead(code, &r); c != kDone) {
      *reason = "reading formula " + std::to_string(code);
      return c;
    }
    FormulaView view = FormulaViewOfRecord(&r);
    char text[kFormulaMaxSourceLength * 2 + 1];
    (void)FormulaPrint(view, text, sizeof text, 0);
    std::vector<std::string> row = {CsvLongWrite(r.code), CsvTextWrite(r.name, sizeof r.name), CsvUnitWrite(r.unit),
                                    Options(r.flags), CsvTextWrite(text, sizeof text)};
    const int vars = FormulaViewVarCount(view);
    // Unused variables still get their two empty cells, because the importer refuses a row whose
    // number of cells differs from the header's.
    for (int i = 0; i < kFormulaVariables; ++i) {
      if (i < vars) {
        row.push_back(CsvTextWrite(r.vars[i].name, sizeof r.vars[i].name));
        row.push_back(CsvUnitWrite(r.vars[i].unit));
      } else {
        row.push_back("");
        row.push_back("");
      }
    }
    // Zero is written as an empty cell, which the importer's LongOrZero turns back into 0.
    row.push_back(r.spare ? CsvLongWrite(r.spare) : std::string());
    CsvAppendRow(&files->text[kCsvFormulas], row);
    ++files->rows[kCsvFormulas];
  }
  return kDone;
}

// Plain zero becomes an empty cell. Negative zero also compares equal to 0, so its sign bit is
// tested and it is written out, which keeps the sign.
std::string Real(double v) { return v == 0 && !std::signbit(v) ? std::string() : CsvRealWrite(v); }

// Writes each item with the cells from its own record first and the three owner cells after them.
[[nodiscard]] Code Items(DbExportFiles* files, std::string* reason) {
  CsvAppendRow(&files->text[kCsvItems], Strings(kItemColumns));
  for (DbStatus s = DbKeyFirst(kDbFirst, CODE);; s = DbKeyNext(kDbFirst, CODE)) {
    if (s == kDbEnd) return kDone;
    DbItem it{};
    if (s == kDbOkay) s = DbRecordRead(kDbFirst, &it, sizeof it);
    if (s != kDbOkay) {
      *reason = "reading the items";
      return ItemDbStatusMessage(s);
    }
    uint32_t time = 0;
    // The slot's bits are taken as unsigned, so a time with the top bit set prints as a large
    // positive number: all bits set gives 4294967295, not -1.
    std::memcpy(&time, &it.priceUpdateTime, sizeof time);
    int32_t priceCode[2];
    std::memcpy(priceCode, it.priceCode1, sizeof priceCode);
    // The cells stand in the order of kItemColumns, and the loop below adds the last three. The
    // first two, minor section and item code, are also used by position in the failure message.
    std::vector<std::string> row = {
        CsvLongWrite(it.minSec),
        CsvTextWrite(it.itemCode, sizeof it.itemCode),
        CsvTextWrite(it.descrip, sizeof it.descrip),
        CsvUnitWrite(it.takeoffUnit),
        it.takeoffCode ? CsvLongWrite(it.takeoffCode) : std::string(),
        CsvTextWrite(it.laborMix, sizeof it.laborMix),
        Real(it.laborProd),
        Real(it.laborRate),
        CsvUnitWrite(it.matUnit),
        Real(it.matConv),
        Real(it.matPrice),
        Real(it.matWaste),
        Real(it.subconPrice),
        CsvTextWrite(it.equipMix, sizeof it.equipMix),
        Real(it.equipProd),
        Real(it.equipRate),
        Real(it.otherPrice),
        CsvPriceCodeWrite(priceCode),
        time ? std::to_string(time) : std::string(),
        it.spare ? CsvLongWrite(it.spare) : std::string(),
        CsvUnitWrite(it.unusedUnit),
    };
    // Each owner lookup moves the current record; the item is found again
    // by its key for the next one.
    DbItemKey key;
    // The key is the leading bytes of the record, so DbItem must go on beginning with the fields
    // of DbItemKey in the same layout.
    std::memcpy(&key, &it, sizeof key);
    std::string owner;
    Code c = kDone;
    // The order of the sets is the order of the last three cells. The first owner is a heading and
    // gives its code, the other two give their names; a missing owner gives an empty cell.
    for (int16_t set : {SPEC3_TO_ITEM, CLASS_TO_ITEM, JOB_COST_TO_ITEM}) {
      // Finding the item again also leaves the CODE key standing on it, from where the outer
      // loop's DbKeyNext goes on. A failed find skips the owner lookup and is reported below.
      if (DbKeyFind(kDbFirst, CODE, &key) != kDbOkay) c = kMsgDatabaseReadFailed;
      if (c == kDone) c = set == SPEC3_TO_ITEM ? OwnerCode(set, &owner) : OwnerName(set, &owner);
      if (c != kDone) {
        *reason = "reading the owners of item " + row[1] + " of minor section " + row[0];
        return c;
      }
      row.push_back(owner);
    }
    CsvAppendRow(&files->text[kCsvItems], row);
    ++files->rows[kCsvItems];
  }
}

// The text of an assembly formula image; empty when it has no expression.
std::string AssemblyText(AssemblyFormulaImage* img) {
  if (img->streamLength == 0) return std::string();
  char text[kFormulaMaxSourceLength * 2 + 1];
  (void)FormulaPrint(FormulaViewOfAssembly(img), text, sizeof text, 0);
  return CsvTextWrite(text, sizeof text);
}

// The flag bits every assembly image carries are not options of its own.
constexpr uint32_t kAssemblyImageBits = kFormulaVarsFixed | kFormulaAssembly | kFormulaAssemblyOwn;

// Fills two files in one pass, assemblies and their members. The assembly records are all read
// before the first is converted, because collecting members searches A_CODE again and would
// otherwise interfere with the scan on that key.
[[nodiscard]] Code Assemblies(DbExportFiles* files, std::string* reason) {
  std::vector<DbAssembly> all;
  for (DbStatus s = DbKeyFirst(kDbFirst, A_CODE); s != kDbEnd; s = DbKeyNext(kDbFirst, A_CODE)) {
    all.emplace_back();
    if (s == kDbOkay) s = DbRecordRead(kDbFirst, &all.back(), sizeof(DbAssembly));
    if (s != kDbOkay) {
      *reason = "reading the assemblies";
      return ItemDbStatusMessage(s);
    }
  }
  CsvAppendRow(&files->text[kCsvAssemblies], Strings(kAssemblyColumns));
  CsvAppendRow(&files->text[kCsvMembers], Strings(kMemberColumns));
  for (const DbAssembly& a : all) {
    AssemblyFormulaBytes bytes;
    std::memcpy(&bytes, a.bytes, sizeof bytes);
    AssemblyFormulaImage img;
    // A null member and number 0 ask for the image of the assembly's own formula; the members
    // below pass their record and their number.
    AssemblyImageMake(a, nullptr, 0, &img);
    UnitField unit = a.unit;
    const std::string code = CsvTextWrite(a.code, sizeof a.code);
    std::vector<std::string> row = {code, CsvTextWrite(a.name, sizeof a.name), CsvUnitWrite(unit),
                                    Options(bytes.flags & ~kAssemblyImageBits), AssemblyText(&img)};
    const int vars = bytes.nVars > kFormulaVariables ? kFormulaVariables : bytes.nVars;
    // Goes over the full number of variable slots so that each row has the header's width; slots
    // at or beyond the stored count give empty cells.
    for (int i = 0; i < kFormulaVariables; ++i) {
      FormulaVariable v{};
      std::memcpy(&v, a.varData + i * sizeof v, sizeof v);
      row.push_back(i < vars ? CsvTextWrite(v.name, sizeof v.name) : std::string());
      row.push_back(i < vars ? CsvUnitWrite(v.unit) : std::string());
    }
    CsvAppendRow(&files->text[kCsvAssemblies], row);
    ++files->rows[kCsvAssemblies];

    std::vector<DbAssyMember> members;
    char key[sizeof a.code];
    std::memcpy(key, a.code, sizeof key);
    DbStatus s = DbKeyFind(kDbFirst, A_CODE, key);
    if (s == kDbOkay) s = DbOwnerMake(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER);
    // A failure to find the assembly or to make it the owner is carried into the loop as its
    // starting status and reported there. An assembly without members starts at kDbEnd, so the
    // body is not entered.
    for (s = s == kDbOkay ? DbMemberFirst(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER) : s; s != kDbEnd;
         s = DbMemberNext(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER)) {
      members.emplace_back();
      if (s == kDbOkay) s = DbRecordRead(kDbFirst, &members.back(), sizeof(DbAssyMember));
      if (s != kDbOkay) {
        *reason = "reading the members of assembly " + code;
        return ItemDbStatusMessage(s);
      }
    }
    for (size_t i = 0; i < members.size(); ++i) {
      const DbAssyMember& m = members[i];
      // Members are numbered from 1 in set order, as the importer's Member counts them; the image
      // is made for that number.
      AssemblyImageMake(a, &m, static_cast<int>(i + 1), &img);
      UnitField mu = m.unit;
      CsvAppendRow(&files->text[kCsvMembers],
                   {code, CsvLongWrite(m.minSec), CsvTextWrite(m.itemCode, sizeof m.itemCode),
                    m.group == kAssyMemberPicked ? "yes" : "", CsvTextWrite(m.descrip, sizeof m.descrip),
                    CsvUnitWrite(mu), AssemblyText(&img)});
      ++files->rows[kCsvMembers];
    }
  }
  return kDone;
}

}  // namespace

// The texts are reset first, so calling it again with the same object does not append to the
// earlier export. After a failure the texts hold what was gathered up to then and are not a
// complete export.
Code DbExport(DbExportFiles* files, std::string* reason) {
  *files = DbExportFiles{};
  try {
    for (int k = 0; k <= kCsvNames3; ++k)
      if (Code c = Headings(k, files, reason); c != kDone) return c;
    for (int k : {kCsvClasses, kCsvJobCosts})
      if (Code c = Named(k, files, reason); c != kDone) return c;
    if (Code c = Formulas(files, reason); c != kDone) return c;
    if (Code c = Items(files, reason); c != kDone) return c;
    return Assemblies(files, reason);
  } catch (const std::bad_alloc&) {
    *reason = "out of memory";
    return kOutOfMemory;
  }
}

namespace {

// Stops at the first file that cannot be written. The files before it in the order of kCsvFiles
// have been replaced by then, so after a failure the directory can hold new files beside old ones.
[[nodiscard]] Code FilesWrite(const DbExportFiles& files, const char* dir, std::string* reason) {
  for (int k = 0; k < kCsvFileCount; ++k) {
    std::string path = std::string(dir) + "/" + kCsvFiles[k];
    // A side name, synced, then renamed over the file: an interrupted export
    // leaves each file whole, old or new, never half written.
    FileStatus fs = FileWriteWhole(path.c_str(), files.text[k].data(), files.text[k].size());
    if (fs != kFileOk) {
      *reason = "cannot write " + path + ": " + ItemDbFileStatusText(fs);
      return kNotDone;
    }
  }
  return kDone;
}

}  // namespace

// Building the paths and messages can run out of memory; that is caught here, so the caller gets a
// code and no exception.
Code DbExportWrite(const DbExportFiles& files, const char* dir, std::string* reason) {
  try {
    return FilesWrite(files, dir, reason);
  } catch (const std::bad_alloc&) {
    *reason = "out of memory";
    return kOutOfMemory;
  }
}

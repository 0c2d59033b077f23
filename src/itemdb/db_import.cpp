/*
 * Loads a set of CSV inputs into the open database as one engine batch, so that either the whole
 * set is kept or none of it. DbImport begins the batch, lets Importer::Run go through the files in
 * their fixed order, and ends the batch with or without a commit. A row that cannot be taken
 * throws RowError, which unwinds to DbImport and becomes the result's line, reason and code. The
 * order of the files matters: a row may refer only to records that are already there, apart from
 * calls between formulas, which are settled after the last formula. DbImportSourceRead prepares a
 * source from a directory by noting paths; the contents are read later, during Run.
 */
#include "itemdb/db_import.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formula/formula_args.h"
#include "formula/formula_compiler.h"
#include "formula/formula_image.h"
#include "formula/formula_stream.h"
#include "itemdb/db_csv.h"
#include "itemdb/db_csv_fields.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_status.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/csv_reader.h"
#include "platform/os/file.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

namespace {

// Heading files: record type, code key, parent's code key and the set that
// connects them (0 for the top levels).
struct HeadingKind {
  int16_t type;
  int32_t codeKey;
  int32_t parentKey;
  int16_t parentSet;
  const char* parentWord;  // in messages
};
// Indexed by the CSV file number, with each parent level before its children, so the parents are
// in the database when the children arrive. A parentSet of 0 makes Heading leave out the parent
// lookup.
constexpr HeadingKind kHeadingKinds[kCsvNames3 + 1] = {
    {R_DIVISION, DIV_CODE, 0, 0, nullptr},
    {R_MAJOR_SECTION, MAJ_CODE, DIV_CODE, DIVISION_TO_MAJOR, "division"},
    {R_MINOR_SECTION, MIN_CODE, MAJ_CODE, MAJOR_TO_MINOR, "major section"},
    {R_MAT_SPEC1, MAT1_CODE, 0, 0, nullptr},
    {R_MAT_SPEC2, MAT2_CODE, MAT1_CODE, SPEC1_TO_SPEC2, "first-level name heading"},
    {R_MAT_SPEC3, MAT3_CODE, MAT2_CODE, SPEC2_TO_SPEC3, "second-level name heading"},
};

// Thrown inside this file only, for a row that cannot be imported; DbImport
// turns it into its result.
struct RowError {
  // 0 for failures that belong to the file as a whole, such as one that cannot be opened.
  int line;
  std::string reason;
  // What DbImport returns: kNotDone for faults in the data, another code for engine or memory
  // failures.
  Code code = kNotDone;
};

// Does not return, so the checks that call it need no else branch: the code after them can count
// on the condition holding.
[[noreturn]] void Fail(int line, std::string reason, Code code = kNotDone) {
  throw RowError{line, std::move(reason), code};
}

// For engine results that the row's data does not explain. The reason carries the numeric status
// beside its message, and the code is the message for that status, so the caller can tell it from
// a bad row.
[[noreturn]] void FailEngine(int line, const char* what, DbStatus s) {
  char text[512];
  MessageFormat(text, sizeof text, ItemDbStatusMessage(s), "");
  Fail(line, std::string(what) + ": engine status " + std::to_string(s) + " (" + text + ")", ItemDbStatusMessage(s));
}

// One data row with its columns found by name; the cells are the reader's
// until it reads the next record.
class Row {
 public:
  // A row must have as many cells as the header has names. After this check a column's position in
  // the header is a valid cell number, and Get needs no range check. A row of 2 cells under a
  // header of 3 names is refused here with both numbers in the reason.
  Row(const CsvHeader& header, const CsvReader* reader) : header_(header), reader_(reader) {
    const int cells = CsvRecordCells(reader);
    if (static_cast<size_t>(cells) != header.names.size())
      Fail(line(),
           "the row has " + std::to_string(cells) + " fields, the header names " + std::to_string(header.names.size()));
  }
  int line() const { return static_cast<int>(CsvRecordLine(reader_)); }
  // The column's text; empty when the file has no such column.
  std::string_view Get(std::string_view column) const {
    int i = header_.Find(column);
    return i < 0 ? std::string_view() : CsvRecordCell(reader_, i);
  }
  int32_t Long(std::string_view column) const {
    int32_t v = 0;
    std::string why;
    if (!CsvLongRead(Get(column), &v, &why)) Fail(line(), std::string(column) + ": " + why);
    return v;
  }
  // An empty cell or an absent column gives 0; any other text must be a valid number as in Long.
  int32_t LongOrZero(std::string_view column) const { return Get(column).empty() ? 0 : Long(column); }
  // Empty text is handed to CsvRealRead like any other, which matters because the exporter writes
  // a zero amount as an empty cell.
  double Real(std::string_view column) const {
    double v = 0;
    std::string why;
    if (!CsvRealRead(Get(column), &v, &why)) Fail(line(), std::string(column) + ": " + why);
    return v;
  }
  void Text(std::string_view column, char* field, size_t width) const {
    std::string why;
    if (!CsvTextRead(Get(column), field, width, &why)) Fail(line(), std::string(column) + ": " + why);
  }
  UnitField Unit(std::string_view column) const {
    UnitField u{};
    std::string why;
    if (!CsvUnitRead(Get(column), &u, &why)) Fail(line(), std::string(column) + ": " + why);
    return u;
  }

 private:
  // Both are borrowed, so a Row must not outlive the header or the reader; Run makes a new one for
  // each record.
  const CsvHeader& header_;
  const CsvReader* reader_;
};

// The reader of one file of the source, closed with it.
struct FileInput {
  // Stays null when the input is text in memory.
  OsFile* file = nullptr;
  int64_t offset = 0;
  CsvReader* reader = nullptr;
  // Runs on a thrown row error as well, so a failed import leaves no file open. The reader goes
  // first because it reads through this object and its file.
  ~FileInput() {
    CsvReaderClose(reader);
    if (file) FileClose(file);
  }
};

// The reader's source callback, with the FileInput as its context; the object must therefore stay
// at its address while the reader lives. A short read is the normal end of a file, not an error.
// With 4096 bytes asked at offset 8192 and 100 delivered, it returns 100 and the next read starts
// at 8292. A failed read gives -1.
long FileInputRead(void* ctx, char* buf, size_t size) {
  auto* in = static_cast<FileInput*>(ctx);
  size_t got = 0;
  FileStatus fs = FileReadAt(in->file, in->offset, buf, size, &got);
  if (fs != kFileOk && fs != kFileShortRead) return -1;
  in->offset += static_cast<int64_t>(got);
  return static_cast<long>(got);
}

std::string Quoted(const char* field, size_t width) {
  std::string out = "\"";
  out += CsvTextWrite(field, width);
  out += '"';
  return out;
}

// Holds the state of a single run: owners already found, formulas seen, members counted. The
// cached addresses belong to the batch that is open, so a new Importer is made for each import.
class Importer {
 public:
  explicit Importer(DbImportResult* result) : result_(result) {}

  // The file name is put into the result before anything can fail, so an exception leaves it there
  // for the report. It is cleared only when all files have gone through.
  void Run(const DbImportSource& source) {
    for (int k = 0; k < kCsvFileCount; ++k) {
      // A file that is absent is passed over; rows that refer to its kind are then checked against
      // the records the database already has.
      if (!source.present[k]) continue;
      result_->file = kCsvFiles[k];
      result_->line = 0;
      FileInput in;
      Open(source, k, &in);
      CsvError error;
      CsvResult got = CsvRecordRead(in.reader, &error);
      if (got == kCsvBad) Fail(static_cast<int>(error.line), error.reason);
      if (got == kCsvEnd) continue;  // an empty file: nothing of its kind
      CsvRow first;
      first.line = static_cast<int>(CsvRecordLine(in.reader));
      // The cells last only until the next record is read, so the header's names are copied out
      // before the data rows.
      for (int i = 0; i < CsvRecordCells(in.reader); ++i) first.fields.emplace_back(CsvRecordCell(in.reader, i));
      CsvHeader header;
      std::string why;
      if (!CsvHeaderCheck(first, Known(k), Required(k), &header, &why)) Fail(first.line, why);
      // Items into an empty database: their indexes are made once, after
      // the last row, and duplicates are found here meanwhile.
      if (k == kCsvItems) {
        // The engine decides through bulk_ whether the deferred indexes apply. If it stays false,
        // duplicates are reported by the engine when the item is created.
        if (DbStatus s = DbBulkBegin(kDbFirst, R_ITEM, &bulk_); s != kDbOkay) FailEngine(0, "preparing the items", s);
        if (bulk_) itemKeys_.reserve(1 << 16);
      }
      while ((got = CsvRecordRead(in.reader, &error)) == kCsvRecord) {
        Row row(header, in.reader);
        if (k <= kCsvNames3)
          Heading(k, row);
        else if (k == kCsvClasses || k == kCsvJobCosts)
          Named(k, row);
        else if (k == kCsvFormulas)
          Formula(row);
        else if (k == kCsvItems)
          Item(row);
        else if (k == kCsvAssemblies)
          Assembly(row);
        else
          Member(row);
        // Counted only after the row has been stored, as a refused row leaves by exception.
        ++result_->rows[k];
      }
      // The loop ends both at the end of the file and at malformed CSV, and only this check tells
      // them apart.
      if (got == kCsvBad) Fail(static_cast<int>(error.line), error.reason);
      // A formula may call one that stands further down in the file, so the calls are settled only
      // after the last row.
      if (k == kCsvFormulas) ResolveCalls();
      // The indexes must be finished before the loop goes on to the members, since Member looks up
      // items by the CODE key. An items file without data rows passes here too, so a bulk load
      // that was begun is also ended.
      if (bulk_) {
        bulk_ = false;
        itemKeys_ = {};
        if (DbStatus s = DbBulkEnd(kDbFirst); s != kDbOkay) FailEngine(0, "making the item indexes", s);
      }
    }
    result_->file.clear();
  }

 private:
  // The file's text in memory, or the file itself read a record at a time.
  static void Open(const DbImportSource& source, int k, FileInput* in) {
    Code c = kDone;
    if (source.path[k].empty()) {
      c = CsvReaderOpenBytes(source.text[k].data(), source.text[k].size(), kDbCsvLimits, &in->reader);
    } else {
      FileStatus fs = FileOpen(source.path[k].c_str(), OF_READ, &in->file);
      if (fs != kFileOk) {
        // Cleared so that the destructor does not close a file that was not opened.
        in->file = nullptr;
        Fail(0, std::string("the file cannot be read: ") + ItemDbFileStatusText(fs),
             fs == kFileNoMemory ? kOutOfMemory : kNotDone);
      }
      c = CsvReaderOpenSource(FileInputRead, in, kDbCsvLimits, &in->reader);
    }
    // A reader that cannot be opened, over either kind of input, is treated as lack of memory and
    // reaches the caller as kOutOfMemory.
    if (c != kDone) throw std::bad_alloc();
  }

  // The columns a file may have. The parent column table is consulted only after the other kinds
  // have returned, so it is indexed with heading files alone.
  static std::vector<std::string_view> Known(int k) {
    if (k == kCsvFormulas) return kFormulaColumns;
    if (k == kCsvItems) return kItemColumns;
    if (k == kCsvAssemblies) return kAssemblyColumns;
    if (k == kCsvMembers) return kMemberColumns;
    if (k == kCsvClasses || k == kCsvJobCosts) return {"name"};
    if (kHeadingParentColumn[k]) return {"code", kHeadingParentColumn[k], "name"};
    return {"code", "name"};
  }
  // The columns that must be present, a subset of Known. Those left out here may be missing, in
  // which case Row::Get gives empty text for them. Headings, classes and job costs need all their
  // columns.
  static std::vector<std::string_view> Required(int k) {
    if (k == kCsvFormulas) return {"code", "name", "text"};
    if (k == kCsvItems) return {"minor", "code", "description"};
    if (k == kCsvAssemblies) return {"code", "name", "text"};
    if (k == kCsvMembers) return {"assembly", "minor", "code", "description"};
    return Known(k);
  }

  // Makes `address` the current owner of `set`. Only this importer moves the
  // owners of the item sets during the batch (creating and connecting keep
  // them), so a set whose owner is already that record is left alone: most
  // items follow one of the same minor section.
  void OwnerPut(int line, int16_t set, DbAddress address) {
    // The table has one entry per set, counted from SetNumber(0). With 500 items in a row under
    // one minor section, the first makes the owner and the other 499 return at the comparison
    // below without an engine call.
    DbAddress& current = owners_[set - SetNumber(0)];
    if (current == address) return;
    if (DbStatus s = DbOwnerPut(kDbFirst, set, address); s != kDbOkay) FailEngine(line, "setting an owner", s);
    current = address;
  }

  // Makes the record whose `key` holds `code` the owner of `set`, finding it
  // once and keeping its address for the rows that follow.
  void OwnerByCode(int line, int32_t key, int32_t code, int16_t set, const char* word,
                   std::unordered_map<int32_t, DbAddress>* cache) {
    if (auto it = cache->find(code); it != cache->end()) {
      OwnerPut(line, set, it->second);
      return;
    }
    DbStatus s = DbKeyFind(kDbFirst, key, &code);
    // A missing owner is a fault in the row and names the code; any other status is an engine
    // failure.
    if (s == kDbNotFound) Fail(line, std::string("there is no ") + word + " " + std::to_string(code));
    if (s != kDbOkay) FailEngine(line, "finding an owner", s);
    DbAddress address = 0;
    int16_t type = 0;
    // The find has made the owner the current record. Its address is taken now, because later rows
    // set the owner by address without searching.
    if ((s = DbRecordCurrent(kDbFirst, &address, &type)) != kDbOkay) FailEngine(line, "finding an owner", s);
    if ((s = DbOwnerMake(kDbFirst, set)) != kDbOkay) FailEngine(line, "setting an owner", s);
    // Must change together with DbOwnerMake. With a stale entry OwnerPut could take the wrong
    // record for the current owner and connect later items to it.
    owners_[set - SetNumber(0)] = address;
    (*cache)[code] = address;
  }

  // The same procedure as OwnerByCode for records with a name key. The name is passed as a
  // reference to the whole array, so sizeof gives the field's 36 bytes and not the size of a
  // pointer.
  void OwnerByName(int line, int32_t key, const char (&name)[36], int16_t set, const char* word,
                   std::unordered_map<std::string, DbAddress>* cache) {
    // The length is bounded because a name that fills the field has no terminating zero.
    std::string text(name, strnlen(name, sizeof name));
    if (auto it = cache->find(text); it != cache->end()) {
      OwnerPut(line, set, it->second);
      return;
    }
    DbStatus s = DbKeyFind(kDbFirst, key, name);
    if (s == kDbNotFound) Fail(line, std::string("there is no ") + word + " " + Quoted(name, sizeof name));
    if (s != kDbOkay) FailEngine(line, "finding an owner", s);
    DbAddress address = 0;
    int16_t type = 0;
    if ((s = DbRecordCurrent(kDbFirst, &address, &type)) != kDbOkay) FailEngine(line, "finding an owner", s);
    if ((s = DbOwnerMake(kDbFirst, set)) != kDbOkay) FailEngine(line, "setting an owner", s);
    owners_[set - SetNumber(0)] = address;
    (*cache)[text] = address;
  }

  // The parent is made the owner first, then the heading is created and becomes the current
  // record, and the connect joins the two. Another order would connect the wrong record or none.
  void Heading(int k, const Row& row) {
    const HeadingKind& kind = kHeadingKinds[k];
    DbHeading h{};
    h.code = row.Long("code");
    row.Text("name", h.name, sizeof h.name);
    if (kind.parentSet) {
      int32_t parent = row.Long(kHeadingParentColumn[k]);
      // Empty for each row, so the parent of a heading is searched by key every time instead of
      // being taken from a cache.
      std::unordered_map<int32_t, DbAddress> none;
      OwnerByCode(row.line(), kind.parentKey, parent, kind.parentSet, kind.parentWord, &none);
    }
    DbStatus s = DbRecordCreate(kDbFirst, kind.type, &h, sizeof h);
    // Raised for a repeat within the file as well as for a code the database already had before
    // the import.
    if (s == kDbDuplicate) Fail(row.line(), "the code " + std::to_string(h.code) + " is used twice");
    if (s != kDbOkay) FailEngine(row.line(), "creating the heading", s);
    if (kind.parentSet && (s = DbMemberConnect(kDbFirst, kind.parentSet)) != kDbOkay)
      FailEngine(row.line(), "connecting the heading to its parent", s);
  }

  void Named(int k, const Row& row) {
    DbNamed n{};
    row.Text("name", n.name, sizeof n.name);
    // An empty class or job cost cell of an item means that it has none, so a record with an empty
    // name could not be referred to.
    if (!n.name[0]) Fail(row.line(), "the name is empty");
    DbStatus s = DbRecordCreate(kDbFirst, k == kCsvClasses ? R_MAT_CLASS : R_JOB_COST, &n, sizeof n);
    if (s == kDbDuplicate) Fail(row.line(), "the name " + Quoted(n.name, sizeof n.name) + " is used twice");
    if (s != kDbOkay) FailEngine(row.line(), "creating the record", s);
  }

  // The code, unit, flags and variables are filled in before the text is compiled, as the compiler
  // works on a view of this very record and leaves its result there. The record is then saved as a
  // whole.
  void Formula(const Row& row) {
    FormulaRecord r{};
    r.code = row.Long("code");
    // Zero is what an item's formula field holds when it has no formula, so it cannot be a
    // formula's code.
    if (r.code == 0) Fail(row.line(), "formula codes are non-zero numbers");
    row.Text("name", r.name, sizeof r.name);
    r.unit = row.Unit("unit");
    r.spare = row.LongOrZero("spare");
    r.flags = Options(row);
    int declared = 0;
    for (int i = 1; i <= kFormulaVariables; ++i) {
      std::string var = "var" + std::to_string(i), unit = "unit" + std::to_string(i);
      FormulaVariable& v = r.vars[i - 1];
      row.Text(var, v.name, sizeof v.name);
      v.unit = row.Unit(unit);
      if (!v.name[0]) {
        if (!row.Get(unit).empty()) Fail(row.line(), unit + " is given without a variable name");
        continue;
      }
      // Variables must be filled from var1 on without gaps, so that a count describes them. With
      // var1 and var3 given and var2 empty, declared is still 1 when i is 3, not the expected 2,
      // and the row is refused.
      if (declared != i - 1) Fail(row.line(), var + " follows an empty variable");
      declared = i;
    }
    r.nVars = static_cast<uint16_t>(declared);
    // With smart units, the formula and each declared variable need a standard unit; custom units
    // and missing ones are refused before compiling.
    if (r.flags & kFormulaSmartUnits) {
      if (UnitFieldIsCustom(r.unit) || r.unit.english == kNoUnit)
        Fail(row.line(), MessageText(kMsgSmartUnitsFormulaUnit));
      for (int i = 0; i < declared; ++i)
        if (UnitFieldIsCustom(r.vars[i].unit) || r.vars[i].unit.english == kNoUnit)
          Fail(row.line(), MessageText(kMsgSmartUnitsVariableUnit));
    }

    char text[kFormulaMaxSourceLength + 1];
    row.Text("text", text, sizeof text);
    FormulaView view = FormulaViewOfRecord(&r);
    FormulaErrorRange range{};
    if (Code c = FormulaCompile(view, text, &range); c != kDone) {
      char message[512];
      FormulaMessageFormat(message, sizeof message, c);
      // The compiler counts positions from 0 and the message from 1, so an error at the very start
      // is reported at character 1.
      Fail(row.line(), "text: " + Utf8(message) + " (at character " + std::to_string(range.start + 1) + ")");
    }
    // FormulaDbSave also writes over an existing formula, as ResolveCalls uses it to do, so a
    // repeated code has to be caught before saving.
    if (FormulaDbCodeInUse(r.code)) Fail(row.line(), "the formula code " + std::to_string(r.code) + " is used twice");
    if (FormulaDbSave(&r) != kDone) Fail(row.line(), "the formula could not be written", kMsgFormulaWriteFailed);
    const int32_t code = r.code;
    // Remembered with its line, so that a call that fails to resolve after the last row can still
    // be reported at the row it came from.
    if (r.called[0]) calls_.push_back({code, row.line()});
  }

  // Reads the words that the exporter's Options writes, separated by spaces, in any order; extra
  // spaces are skipped and repeated words do no harm. The flags are combined, so "smart 0x10"
  // gives kFormulaSmartUnits with bit 0x10 added. An empty cell or absent column gives 0.
  static uint32_t Options(const Row& row) {
    uint32_t flags = 0;
    std::string_view text = row.Get("options");
    while (!text.empty()) {
      size_t end = text.find(' ');
      std::string_view word = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      if (word.empty()) continue;
      if (word == "smart")
        flags |= kFormulaSmartUnits;
      else if (word == "hidden")
        flags |= kFormulaHidden;
      else if (word == "short")
        flags |= kFormulaShortNames;
      else if (word.size() > 2 && word.substr(0, 2) == "0x") {
        uint32_t v = 0;
        for (char c : word.substr(2)) {
          int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
          // Tested before the multiplication, since a value above 0x0FFFFFFF would lose its top
          // digit. In 0x123456789 the first eight digits fit and the ninth is refused, while
          // leading zeros are not limited.
          if (d < 0 || v > 0x0FFFFFFFu)
            Fail(row.line(), "options: \"" + std::string(word) + "\" is not a hexadecimal flag word");
          v = v * 16 + static_cast<uint32_t>(d);
        }
        flags |= v;
      } else {
        Fail(row.line(), "options: \"" + std::string(word) + "\" is not smart, hidden, short or 0x followed by flags");
      }
    }
    return flags;
  }

  // Calls are compiled against the formulas present at that moment; now
  // every formula of the file is in, each call is resolved and checked down
  // to the depth limit.
  void ResolveCalls() {
    for (const auto& [code, line] : calls_) {
      FormulaRecord r{};
      if (FormulaDbRead(code, &r) != kDone) Fail(line, "the formula could not be read back", kMsgDatabaseReadFailed);
      FormulaView view = FormulaViewOfRecord(&r);
      // The recursive check is made only once the formula's own calls have been resolved.
      Code c = FormulaCheckCalls(view, kCheckResolveAll);
      if (c == kDone) c = FormulaCheckCalls(view, kCheckRecursive);
      if (c != kDone) {
        char message[512];
        FormulaMessageFormat(message, sizeof message, c);
        Fail(line, "text: " + Utf8(message));
      }
      // Resolving changes the record through the view, so it has to be written back over the one
      // saved earlier.
      if (FormulaDbSave(&r) != kDone) Fail(line, "the formula could not be written", kMsgFormulaWriteFailed);
    }
    calls_.clear();
  }

  // Checks the item's own cells and its formula, sets the owners, and creates the record last, so
  // a row refused on the way has created nothing.
  void Item(const Row& row) {
    DbItem it{};
    it.minSec = row.Long("minor");
    row.Text("code", it.itemCode, sizeof it.itemCode);
    if (!it.itemCode[0]) Fail(row.line(), "the item code is empty");
    // Compares plain ASCII ranges, so the result does not depend on the locale; a code such as
    // "A-1" is refused.
    for (const char* p = it.itemCode; *p; ++p) {
      char c = *p;
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
        Fail(row.line(),
             "the item code " + Quoted(it.itemCode, sizeof it.itemCode) + " holds more than letters and digits");
    }
    std::string why;
    int32_t priceCode[2];
    if (!CsvPriceCodeRead(row.Get("price_code"), priceCode, &why)) Fail(row.line(), "price_code: " + why);
    std::memcpy(it.priceCode1, priceCode, sizeof priceCode);
    std::string_view time = row.Get("price_time");
    if (!time.empty()) {
      // Calendar seconds are kept unsigned in the 32-bit slot.
      double t = row.Real("price_time");
      // The range is tested before the conversion, because converting a double outside it to
      // uint32_t is undefined. The last comparison refuses fractions: 1.5 converts to 1, which is
      // not equal to it.
      if (t < 0 || t > 4294967295.0 || t != static_cast<double>(static_cast<uint32_t>(t)))
        Fail(row.line(), "price_time: \"" + std::string(time) + "\" is not calendar seconds of 32 bits");
      uint32_t u = static_cast<uint32_t>(t);
      // The bits are copied and not converted, so times above the signed range survive; the
      // exporter reads them back in the same way.
      std::memcpy(&it.priceUpdateTime, &u, sizeof u);
    }
    it.spare = row.LongOrZero("spare");
    row.Text("description", it.descrip, sizeof it.descrip);
    it.takeoffUnit = row.Unit("takeoff_unit");
    it.takeoffCode = row.LongOrZero("formula");
    row.Text("labor_mix", it.laborMix, sizeof it.laborMix);
    it.laborProd = row.Real("labor_prod");
    it.laborRate = row.Real("labor_rate");
    it.matUnit = row.Unit("mat_unit");
    it.matConv = row.Real("mat_conv");
    it.matPrice = row.Real("mat_price");
    it.matWaste = row.Real("mat_waste");
    it.subconPrice = row.Real("subcon_price");
    row.Text("equip_mix", it.equipMix, sizeof it.equipMix);
    it.equipProd = row.Real("equip_prod");
    it.equipRate = row.Real("equip_rate");
    it.unusedUnit = row.Unit("unused_unit");
    it.otherPrice = row.Real("other_price");
    const int32_t formula = it.takeoffCode;
    // Each formula code is looked up in the database once; later items with the same code find it
    // in formulas_. Code 0 means no formula and is not checked.
    if (formula != 0 && !formulas_.count(formula)) {
      if (!FormulaDbCodeInUse(formula)) Fail(row.line(), "there is no formula " + std::to_string(formula));
      formulas_.insert(formula);
    }

    // The owners first, then the item, which stays current for the connects.
    OwnerByCode(row.line(), MIN_CODE, it.minSec, MINOR_TO_ITEM, "minor section", &minors_);
    std::string_view byName = row.Get("by_name");
    DbNamed cls{}, job{};
    row.Text("class", cls.name, sizeof cls.name);
    row.Text("job_cost", job.name, sizeof job.name);
    // The cell's text decides, not its number: only an empty cell means no heading, and a 0 is
    // looked up like any other code.
    if (!byName.empty())
      OwnerByCode(row.line(), MAT3_CODE, row.Long("by_name"), SPEC3_TO_ITEM, "third-level name heading", &names3_);
    if (cls.name[0]) OwnerByName(row.line(), MC_NAME, cls.name, CLASS_TO_ITEM, "material class", &classes_);
    if (job.name[0]) OwnerByName(row.line(), JC_NAME, job.name, JOB_COST_TO_ITEM, "job cost phase", &jobs_);

    // Created in its sets at once: one row written instead of one per set.
    int16_t sets[4];
    // Lists just the sets whose owner was set for this row. An owner left over from an earlier row
    // stays current in the engine, so naming a set for an empty cell would connect this item to
    // the previous item's class or job cost.
    int count = 0;
    sets[count++] = MINOR_TO_ITEM;
    if (!byName.empty()) sets[count++] = SPEC3_TO_ITEM;
    if (cls.name[0]) sets[count++] = CLASS_TO_ITEM;
    if (job.name[0]) sets[count++] = JOB_COST_TO_ITEM;
    char itemCode[sizeof it.itemCode];
    std::memcpy(itemCode, it.itemCode, sizeof itemCode);
    // During the bulk load the item indexes do not exist yet, so a repeat is found through
    // itemKeys_; a failed insert means the same minor section and code came before.
    if (bulk_ && !itemKeys_.insert(ItemKey{it.minSec, ItemCodeBits(itemCode)}).second)
      Fail(row.line(), "the item " + Quoted(it.itemCode, sizeof it.itemCode) + " of minor section " +
                           std::to_string(it.minSec) + " is there twice");
    DbStatus s = DbRecordCreateConnected(kDbFirst, R_ITEM, &it, sizeof it, count, sets);
    if (s == kDbDuplicate)
      Fail(row.line(), "the item " + Quoted(it.itemCode, sizeof it.itemCode) + " of minor section " +
                           std::to_string(it.minSec) + " is there twice");
    if (s != kDbOkay) FailEngine(row.line(), "creating the item", s);
  }

  // Compiles `text` into an assembly formula image and resolves its calls;
  // an empty text leaves it without an expression.
  static void CompileAssemblyText(const Row& row, AssemblyFormulaImage* img) {
    char text[kFormulaMaxSourceLength + 1];
    row.Text("text", text, sizeof text);
    // The image is left as it was made, without an expression.
    if (!text[0]) return;
    FormulaView view = FormulaViewOfAssembly(img);
    FormulaErrorRange range{};
    Code c = FormulaCompile(view, text, &range);
    // Calls can be checked at once here, because the formulas file has been finished before the
    // first assembly or member is read. That is why assemblies need no second pass like
    // ResolveCalls.
    if (c == kDone) c = FormulaCheckCalls(view, kCheckRecursive);
    if (c != kDone) {
      char message[512];
      FormulaMessageFormat(message, sizeof message, c);
      Fail(row.line(), "text: " + Utf8(message));
    }
  }

  // Puts the compiled image back into the records it was made from. A null m stands for the
  // assembly's own formula. A failure counts as a fault of the row's text.
  static void StoreAssemblyImage(const Row& row, const AssemblyFormulaImage& img, DbAssembly* a, DbAssyMember* m) {
    if (Code c = AssemblyImageStore(img, a, m); c != kDone) Fail(row.line(), "text: " + MessageText(c));
  }

  // Variables and flags go into the record first, since the image is made from it and the text is
  // compiled against that image. Storing the image back must come before the create, which writes
  // the record in one piece.
  void Assembly(const Row& row) {
    DbAssembly a{};
    row.Text("code", a.code, sizeof a.code);
    if (!a.code[0]) Fail(row.line(), "the assembly code is empty");
    row.Text("name", a.name, sizeof a.name);
    a.unit = row.Unit("unit");
    int declared = 0;
    for (int i = 1; i <= kFormulaVariables; ++i) {
      std::string var = "var" + std::to_string(i), unit = "unit" + std::to_string(i);
      FormulaVariable v{};
      row.Text(var, v.name, sizeof v.name);
      v.unit = row.Unit(unit);
      if (!v.name[0]) {
        if (!row.Get(unit).empty()) Fail(row.line(), unit + " is given without a variable name");
        continue;
      }
      // The same rule as for formulas: the variables must be filled from the first on without
      // gaps.
      if (declared != i - 1) Fail(row.line(), var + " follows an empty variable");
      declared = i;
      std::memcpy(a.varData + (i - 1) * sizeof v, &v, sizeof v);
    }
    AssemblyFormulaBytes bytes{};
    bytes.nVars = static_cast<uint16_t>(declared);
    bytes.flags = Options(row);
    std::memcpy(a.bytes, &bytes, sizeof bytes);
    AssemblyFormulaImage img;
    AssemblyImageMake(a, nullptr, 0, &img);
    CompileAssemblyText(row, &img);
    StoreAssemblyImage(row, img, &a, nullptr);
    DbStatus s = DbRecordCreate(kDbFirst, R_ASSEMBLY, &a, sizeof a);
    if (s == kDbDuplicate) Fail(row.line(), "the assembly code " + Quoted(a.code, sizeof a.code) + " is used twice");
    if (s != kDbOkay) FailEngine(row.line(), "creating the assembly", s);
  }

  // Joins a line to an assembly that is already in the database, and needs the items' indexes to
  // be complete for the check of its item.
  void Member(const Row& row) {
    char code[sizeof(DbAssembly::code)];
    row.Text("assembly", code, sizeof code);
    DbAssyMember m{};
    m.minSec = row.Long("minor");
    row.Text("code", m.itemCode, sizeof m.itemCode);
    std::string_view picked = row.Get("picked");
    if (picked == "yes")
      m.group = kAssyMemberPicked;
    else if (!picked.empty() && picked != "no")
      Fail(row.line(), "picked: \"" + std::string(picked) + "\" is not yes or no");
    row.Text("description", m.descrip, sizeof m.descrip);
    m.unit = row.Unit("unit");
    // A member without an item code names no item and is not looked up, though its minor section
    // must still be a number.
    if (m.itemCode[0]) {
      DbItemKey key;
      // The key is taken from the start of the member record, so its first fields must stay laid
      // out like DbItemKey.
      std::memcpy(&key, &m, sizeof key);
      DbStatus s = DbKeyFind(kDbFirst, CODE, &key);
      if (s == kDbNotFound)
        Fail(row.line(), "there is no item " + Quoted(m.itemCode, sizeof m.itemCode) + " of minor section " +
                             std::to_string(m.minSec));
      if (s != kDbOkay) FailEngine(row.line(), "finding the item", s);
    }
    // The whole assembly is read, as the member's image is made from it together with the member.
    DbAssembly a{};
    DbStatus s = DbKeyFind(kDbFirst, A_CODE, code);
    if (s == kDbNotFound) Fail(row.line(), "there is no assembly " + Quoted(code, sizeof code));
    if (s == kDbOkay) s = DbRecordRead(kDbFirst, &a, sizeof a);
    if (s != kDbOkay) FailEngine(row.line(), "reading the assembly", s);
    // Counts the rows of each assembly separately, starting at 1. If members of two assemblies
    // alternate in the file, each assembly still gets 1, 2, 3 in the order of its own rows.
    const int n = ++members_[std::string(code, strnlen(code, sizeof code))];
    AssemblyFormulaImage img;
    AssemblyImageMake(a, &m, n, &img);
    CompileAssemblyText(row, &img);
    StoreAssemblyImage(row, img, &a, &m);
    // Compiling may have walked the formulas: find the assembly again.
    s = DbKeyFind(kDbFirst, A_CODE, code);
    // Each step relies on the one before: the assembly found is current and becomes the owner, the
    // member created is then current and is connected to it. The first failure skips the rest and
    // is reported below.
    if (s == kDbOkay) s = DbOwnerMake(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER);
    if (s == kDbOkay) s = DbRecordCreate(kDbFirst, R_ASSY_MEMBER, &m, sizeof m);
    if (s == kDbOkay) s = DbMemberConnect(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER);
    if (s != kDbOkay) FailEngine(row.line(), "creating the member", s);
  }

  static std::string MessageText(Code code) {
    char text[512];
    MessageFormat(text, sizeof text, code, "");
    return Utf8(text);
  }
  static std::string Utf8(const char* text) {
    char out[1600];
    size_t n = TextToUtf8(text, std::strlen(text), out, sizeof out);
    // The length is held to the buffer: if the converted text would need 1600 bytes or more, 1599
    // are returned.
    return std::string(out, n < sizeof out ? n : sizeof out - 1);
  }

  // Borrowed from the caller of DbImport and filled while the import runs.
  DbImportResult* result_;
  std::vector<std::pair<int32_t, int>> calls_;  // formulas with calls: code, line
  // Addresses of minor sections and third-level name headings by code, filled by OwnerByCode as
  // items refer to them.
  std::unordered_map<int32_t, DbAddress> minors_, names3_;
  std::unordered_map<std::string, DbAddress> classes_, jobs_;
  std::unordered_set<int32_t> formulas_;          // formula codes found to exist
  std::unordered_map<std::string, int> members_;  // members imported per assembly code
  DbAddress owners_[kSetCount] = {};              // the current owner of each set as last made here

  // The unique key of an item (minor section, code) while its indexes wait.
  struct ItemKey {
    int32_t minor;
    uint64_t code;  // the code's 6 bytes
    bool operator==(const ItemKey&) const = default;
  };
  struct ItemKeyHash {
    size_t operator()(const ItemKey& k) const {
      // The multiplication spreads the bits of the code before the minor section is mixed in, and
      // wraps harmlessly as it is unsigned. The section is made unsigned first, so a negative one
      // does not set all the upper bits.
      return std::hash<uint64_t>()(k.code * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.minor));
    }
  };
  // The six bytes are copied into a zeroed 64-bit number, which leaves two bytes zero. Its value
  // depends on the machine's byte order, which does not matter because it is only compared and
  // hashed in memory.
  static uint64_t ItemCodeBits(const char (&code)[6]) {
    uint64_t bits = 0;
    std::memcpy(&bits, code, sizeof code);
    return bits;
  }
  // True only while the items are loaded with their indexes put off.
  bool bulk_ = false;
  std::unordered_set<ItemKey, ItemKeyHash> itemKeys_;
};

}  // namespace

namespace {

// Sets a failure's reason; when even that finds no memory the reason stays
// as it was and the code says what happened.
void ReasonSet(std::string* reason, const char* text) noexcept {
  try {
    *reason = text;
  } catch (const std::bad_alloc&) {
  }
}

// Notes which files exist without opening them. All entries are cleared first, so a source used
// before keeps nothing from the earlier directory.
[[nodiscard]] Code SourceRead(const char* dir, DbImportSource* source, DbImportResult* result) {
  result->file.clear();
  result->line = 0;
  for (int k = 0; k < kCsvFileCount; ++k) {
    source->present[k] = false;
    source->text[k].clear();
    source->path[k].clear();
  }
  struct stat st;
  if (!dir || stat(dir, &st) != 0) {
    result->reason = std::string("cannot read the directory: ") + std::strerror(errno);
    return kNotDone;
  }
  if (!S_ISDIR(st.st_mode)) {
    result->reason = "not a directory";
    return kNotDone;
  }
  for (int k = 0; k < kCsvFileCount; ++k) {
    std::string path = std::string(dir) + "/" + kCsvFiles[k];
    if (stat(path.c_str(), &st) != 0) {
      // A file that does not exist is allowed and simply stays not present; any other failure ends
      // the call, so that an unreadable file is not mistaken for a missing one.
      if (errno == ENOENT) continue;
      result->file = kCsvFiles[k];
      result->reason = std::string("the file cannot be read: ") + std::strerror(errno);
      return kNotDone;
    }
    if (S_ISDIR(st.st_mode)) {
      result->file = kCsvFiles[k];
      result->reason = "a directory, not a file";
      return kNotDone;
    }
    source->present[k] = true;
    // The path that is set here makes Importer::Open read from the file instead of from the text,
    // which stays empty.
    source->path[k] = std::move(path);
  }
  return kDone;
}

}  // namespace

Code DbImportSourceRead(const char* dir, DbImportSource* source, DbImportResult* result) {
  try {
    return SourceRead(dir, source, result);
  } catch (const std::bad_alloc&) {
    ReasonSet(&result->reason, "out of memory");
    return kOutOfMemory;
  }
}

// With commit false this is a trial run: all rows are checked and stored in the batch, which is
// then ended without a commit, and the result still gives the row counts.
Code DbImport(const DbImportSource& source, bool commit, DbImportResult* result) {
  *result = DbImportResult{};
  DbStatus s = DbBatchBegin(kDbFirst);
  if (s != kDbOkay) {
    ReasonSet(&result->reason, "the database is not open for writing");
    // No batch has been started here, so there is none to end.
    return ItemDbStatusMessage(s);
  }
  Code code = kDone;
  try {
    Importer importer(result);
    importer.Run(source);
  } catch (const RowError& e) {
    result->line = e.line;
    result->reason = e.reason;
    code = e.code;
  } catch (const std::bad_alloc&) {
    ReasonSet(&result->reason, "out of memory");
    code = kOutOfMemory;
  }
  // Reached after success and after both kinds of caught failure, so the batch does not stay open.
  // Only an import without failure is committed, and only if the caller asked for it.
  s = DbBatchEnd(kDbFirst, commit && code == kDone);
  // An earlier failure keeps its own reason and code; the status of ending the batch counts only
  // when the import itself went through.
  if (code == kDone && s != kDbOkay) {
    ReasonSet(&result->reason, "the import could not be committed");
    code = ItemDbStatusMessage(s);
  }
  // Nothing was kept, so the rows counted up to the failure are not reported as imported.
  if (code != kDone)
    for (long& n : result->rows) n = 0;
  return code;
}

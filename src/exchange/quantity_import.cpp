// Importing takeoff quantities from CSV.
#include "exchange/quantity_import.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "estimate/est_list.h"
#include "estimate/item.h"
#include "estimate/item_edit.h"
#include "estimate/list_entry.h"
#include "formula/units.h"
#include "platform/os/csv_reader.h"
#include "platform/os/text.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// The work-breakdown code that holds an item's Location (list 40 + 8).
constexpr int kLocationCode = kLocationListType - 40;
// How much of a cell a reason quotes.
constexpr size_t kQuoteMax = 40;

// The values index both kColumnNames and Importer::column, so the orders must match. The names are
// in lower case because Header lowers the file's text before comparing.
enum Column : int { kColSection, kColCode, kColLocation, kColQuantity, kColumns };
const char* const kColumnNames[kColumns] = {"section", "code", "location", "quantity"};

// Returns a view into the same bytes; nothing is copied, so the source must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Quote(std::string_view s) {
  if (s.size() > kQuoteMax) return "\"" + std::string(s.substr(0, kQuoteMax)) + "...\"";
  return "\"" + std::string(s) + "\"";
}

// Item codes are compared without regard to case.
std::string CodeKey(const char* code, size_t n) {
  std::string k(code, n);
  for (char& c : k) c = TextUpperChar(c);
  return k;
}

// A UTF-8 cell as Windows-1252 of at most `size` - 1 bytes; false when it
// does not fit or holds a character without a Windows-1252 form.
bool To1252(std::string_view s, char* out, size_t size) {
  size_t written = 0;
  return TextFromUtf8(s.data(), s.size(), out, size, &written) == kTextOk;
}

// A checked row waiting to be written. It carries the complete new record, so Apply has nothing
// left to compute or refuse.
struct Pending {
  int32_t index;  // in (2, 16)
  long line;
  EstItem after;
};

// Runs an import in three steps that must keep their order: LoadItems reads the records, Check
// parses the file and fills `pending`, Apply writes. No record is written until the whole file has
// been accepted, so a refusal on the last line leaves the estimate as it was.
struct Importer {
  EstFileHandle* h;
  QuantityImportError* error;
  // Indexed by record number, so records that are not items take a place too. The contents stay as
  // read: Apply compares against them and restores from them.
  std::vector<EstItem> items;
  // Upper-cased item code to the record numbers carrying it; a code may occur many times.
  std::unordered_map<std::string, std::vector<int32_t>> byCode;
  std::unordered_map<int32_t, long> claimed;  // item index -> the line naming it
  std::vector<Pending> pending;
  // The cell index of each known column, -1 while the header has not named it.
  int column[kColumns] = {-1, -1, -1, -1};

  // Returns kNotDone so that a check can refuse and leave in one statement.
  Code Refuse(long line, const std::string& reason) {
    error->line = line;
    TextCopy(error->reason, sizeof error->reason, reason.c_str());
    return kNotDone;
  }

  Code LoadItems() {
    // Without an item table the import still runs, and the first row that names a code is refused
    // as matching no item.
    if (!TableExists(h, kTableLists, kTypeItem)) return kDone;
    const int32_t count = TableCount(h, kTableLists, kTypeItem);
    items.resize(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
      EstItem& it = items[static_cast<size_t>(i)];
      if (Code c = RecordRead(h, kTableLists, kTypeItem, i, &it, sizeof it); c != kDone) return c;
      if (it.recordType != kItemRecordType) continue;
      byCode[CodeKey(it.itemCode, TextFieldLength(it.itemCode, sizeof it.itemCode))].push_back(i);
    }
    return kDone;
  }

  // Columns with other names are skipped, so a file may carry extra ones. Section and location are
  // optional; code and quantity must be there.
  Code Header(const CsvReader* r) {
    const long line = CsvRecordLine(r);
    for (int i = 0; i < CsvRecordCells(r); ++i) {
      std::string_view name = Trim(CsvRecordCell(r, i));
      for (int k = 0; k < kColumns; ++k) {
        // Equal lengths first, so that the character loop stays inside both names.
        if (name.size() != std::strlen(kColumnNames[k])) continue;
        bool same = true;
        for (size_t j = 0; j < name.size() && same; ++j) same = TextLowerChar(name[j]) == kColumnNames[k][j];
        if (!same) continue;
        if (column[k] >= 0) return Refuse(line, std::string("the column ") + kColumnNames[k] + " is named twice");
        column[k] = i;
      }
    }
    for (int k : {kColCode, kColQuantity})
      if (column[k] < 0) return Refuse(line, std::string("no column is named ") + kColumnNames[k]);
    return kDone;
  }

  // A column the file lacks and a row too short to reach it both read as empty.
  static std::string_view Cell(const CsvReader* r, int column) {
    return column >= 0 && column < CsvRecordCells(r) ? Trim(CsvRecordCell(r, column)) : std::string_view{};
  }

  // The quantity of `text` in the unit of `item`, or a refusal.
  Code QuantityFor(long line, std::string_view text, const EstItem& item, double* value) {
    char unit[16] = "";
    if (text.empty()) return Refuse(line, "the quantity is empty");
    if (!QuantityTextSplit(text.data(), text.size(), value, unit, sizeof unit))
      return Refuse(line, "the quantity " + Quote(text) + " is not a number with an optional unit");
    // A bare number is taken to be in the item's own unit.
    if (!unit[0]) return kDone;
    char own[kUnitNameSize];
    UnitFieldCurrentName(item.takeoffUnit, kUnitWhichOwn, own);
    char name[kUnitNameSize + 1];
    const bool named = To1252(unit, name, sizeof name);
    // Comparing names first accepts the item's own unit as it stands, without requiring it to be
    // in the unit table.
    if (named && std::strcmp(name, own) == 0) return kDone;
    UnitField given{};
    const bool table = named && UnitFieldSetFromName(&given, kUnitHowOwn, name);
    if (!table) return Refuse(line, "the unit " + Quote(unit) + " is not a unit of the unit table");
    std::string ownText(own);
    // Conversion needs an item unit that is named, not custom and convertible with the given one.
    if (ownText.empty() || UnitFieldIsCustom(item.takeoffUnit) || !UnitsConvertible(item.takeoffUnit, given)) {
      char utf8[32];
      TextToUtf8(own, std::strlen(own), utf8, sizeof utf8);
      return Refuse(line, "the unit " + Quote(unit) + " does not convert to the item's unit " +
                              (own[0] ? Quote(utf8) : std::string("(none)")));
    }
    // The ratio is the number of item units in one given unit: a ratio of 3 turns 10 into 30.
    const double ratio = UnitFieldRatio(item.takeoffUnit, given);
    *value *= ratio;
    if (!std::isfinite(*value)) return Refuse(line, "the quantity " + Quote(text) + " is too large");
    return kDone;
  }

  // Finds the one item a row means and queues its new record. Code, section and location narrow
  // the choice together; no match, several matches or an item already named refuses the file.
  Code Row(const CsvReader* r) {
    const long line = CsvRecordLine(r);
    bool blank = true;
    // A row of empty cells, such as a line of commas, is passed over and not counted.
    for (int i = 0; i < CsvRecordCells(r) && blank; ++i) blank = Trim(CsvRecordCell(r, i)).empty();
    if (blank) return kDone;
    std::string_view code = Cell(r, column[kColCode]);
    std::string_view section = Cell(r, column[kColSection]);
    std::string_view location = Cell(r, column[kColLocation]);
    if (code.empty()) return Refuse(line, "the item code is empty");
    std::string what = "code " + Quote(code);
    bool bySection = !section.empty();
    long sectionCode = 0;
    if (bySection) {
      // strtol needs a terminated string, which a view into the file's bytes is not.
      std::string s(section);
      char* end = nullptr;
      // strtol sets errno on overflow but does not clear it on success, so an old value would look
      // like an overflow.
      errno = 0;
      sectionCode = std::strtol(s.c_str(), &end, 10);
      // The end check refuses "12a" as well as text without digits. The range check matters where
      // long is wider than 32 bits.
      if (*end != '\0' || errno == ERANGE || sectionCode < INT32_MIN || sectionCode > INT32_MAX)
        return Refuse(line, "the section " + Quote(section) + " is not a whole number");
      what += ", section " + s;
    }
    // 0 stands for "no location given" and switches the location test below off.
    int16_t locationIndex = 0;
    if (!location.empty()) {
      char name[kListNameSize];
      if (!To1252(location, name, sizeof name) || EstimateListFind(h, kLocationListType, name, &locationIndex) != kDone)
        return Refuse(line, "no location is named " + Quote(location));
      what += ", location " + Quote(location);
    }
    char code1252[sizeof(EstItem::itemCode)];
    std::vector<int32_t> matches;
    // A code that does not fit the record's field or has no Windows-1252 form cannot equal a
    // stored one, so it ends up as "no item has".
    if (To1252(code, code1252, sizeof code1252)) {
      auto found = byCode.find(CodeKey(code1252, std::strlen(code1252)));
      if (found != byCode.end())
        for (int32_t i : found->second) {
          const EstItem& it = items[static_cast<size_t>(i)];
          if (bySection && it.minorSection != sectionCode) continue;
          if (locationIndex != 0 && it.wbs[kLocationCode] != locationIndex) continue;
          matches.push_back(i);
        }
    }
    if (matches.empty()) return Refuse(line, "no item has " + what);
    // If "A100" exists in sections 3 and 5, a row without a section is refused, while section 5
    // picks one. The hint is dropped when the row already gave both.
    if (matches.size() > 1)
      return Refuse(line, std::to_string(matches.size()) + " items have " + what +
                              (bySection && locationIndex ? "" : "; a section or location column tells them apart"));
    const int32_t index = matches[0];
    // Two rows for one item are refused even with equal quantities, so that neither silently
    // replaces the other.
    if (auto seen = claimed.find(index); seen != claimed.end())
      return Refuse(line, "the item of line " + std::to_string(seen->second) + " is named again");
    claimed[index] = line;
    const EstItem& before = items[static_cast<size_t>(index)];
    double value = 0;
    if (Code c = QuantityFor(line, Cell(r, column[kColQuantity]), before, &value); c != kDone) return c;
    Pending p{index, line, before};
    // Works on the copy in `p`; the record in `items` must stay as read.
    ItemSetField(&p.after, kOffQuantity, value);
    // A finite quantity can still overflow once multiplied by a price: 1e300 at 1e10 is infinite.
    // Such a record must not reach the file.
    for (double d : {p.after.quantity, p.after.laborHours, p.after.laborTotal, p.after.matQuantity, p.after.matTotal,
                     p.after.subTotal, p.after.equipHours, p.after.equipTotal, p.after.otherTotal, p.after.grandTotal,
                     p.after.totalUnitPrice})
      if (!std::isfinite(d))
        return Refuse(line, "the costs of the quantity " + Quote(Cell(r, column[kColQuantity])) + " are too large");
    pending.push_back(p);
    return kDone;
  }

  // The first record is the header and the later ones are rows; the first refusal stops the
  // reading. Both refusals and malformed CSV leave the loop by break, so that the reader is
  // closed.
  Code Check(const char* bytes, size_t n) {
    CsvReader* r = nullptr;
    if (Code c = CsvReaderOpenBytes(bytes, n, CsvLimits{}, &r); c != kDone) return c;
    CsvError e{};
    bool header = true;
    Code c = kDone;
    for (;;) {
      CsvResult got = CsvRecordRead(r, &e);
      if (got == kCsvBad) {
        c = Refuse(e.line, e.reason);
        break;
      }
      if (got == kCsvEnd) {
        if (header) c = Refuse(0, "the file is empty");
        break;
      }
      c = header ? Header(r) : Row(r);
      header = false;
      if (c != kDone) break;
    }
    CsvReaderClose(r);
    return c;
  }

  // Writes the pending items whose record changes; a failure puts back the
  // ones written before it.
  Code Apply(QuantityImportResult* result) {
    // Pointers into `pending` are fine here because that vector no longer grows.
    std::vector<const Pending*> written;
    for (const Pending& p : pending) {
      const EstItem& before = items[static_cast<size_t>(p.index)];
      EstItem a = p.after, b = before;
      // Flags are cleared on both sides so that a difference in them alone does not count as a
      // change.
      a.flags = b.flags = 0;
      // Counts rows whose record stays the same too; `changed` counts the written ones.
      ++result->rows;
      if (std::memcmp(&a, &b, sizeof a) == 0) continue;
      if (Code c = RecordWrite(h, kTableLists, kTypeItem, p.index, &a, sizeof a); c != kDone) {
        // Undoes the writes newest first from the records as read. The caller gets the failure
        // that started this, not the outcome of the restoring writes.
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
          EstItem old = items[static_cast<size_t>((*it)->index)];
          old.flags = 0;
          (void)RecordWrite(h, kTableLists, kTypeItem, (*it)->index, &old, sizeof old);
        }
        result->rows = result->changed = 0;
        return c;
      }
      written.push_back(&p);
      ++result->changed;
    }
    return kDone;
  }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Splits "1,250.5 [sqft]" into 1250.5 and "sqft"; the brackets are optional. `value` may already
// be set when false is returned, so callers must not use it then.
bool QuantityTextSplit(const char* text, size_t n, double* value, char* unit, size_t unitSize) {
  std::string_view s = Trim(std::string_view(text, n));
  if (unitSize > 0) unit[0] = '\0';
  // The number: sign, digits, commas and a point, then an exponent only
  // when digits follow it.
  size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  while (k < s.size() && (IsDigit(s[k]) || s[k] == '.' || s[k] == ',')) ++k;
  // "5e3" is 5000, but in "12ea" no digit follows the "e", so the number ends at 12 and "ea" is
  // the unit.
  if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
    size_t e = k + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    if (e < s.size() && IsDigit(s[e])) {
      k = e;
      while (k < s.size() && IsDigit(s[k])) ++k;
    }
  }
  std::string number;
  // Commas are dropped wherever they stand: "1,2,3" reads as 123. Other malformed numbers are left
  // for ItemNumberScan to reject.
  for (size_t i = 0; i < k; ++i)
    if (s[i] != ',') number.push_back(s[i]);
  if (number.empty() || ItemNumberScan(number.data(), number.size(), value) != kNumberOk || !std::isfinite(*value))
    return false;
  std::string_view rest = Trim(s.substr(k));
  if (!rest.empty() && rest.front() == '[') {
    if (rest.back() != ']') return false;
    // A single character cannot be both brackets, so the size is at least 2 here and the
    // subtraction cannot wrap.
    rest = Trim(rest.substr(1, rest.size() - 2));
    if (rest.empty()) return false;
  }
  for (char c : rest)
    if (c == ' ' || c == '[' || c == ']') return false;
  // Equality is refused too, since the terminating NUL needs a byte.
  if (rest.size() >= unitSize) return false;
  std::memcpy(unit, rest.data(), rest.size());
  unit[rest.size()] = '\0';
  return true;
}

Code QuantityImport(EstFileHandle* h, const char* bytes, size_t n, QuantityImportResult* result,
                    QuantityImportError* error) {
  *result = QuantityImportResult{};
  *error = QuantityImportError{};
  try {
    // The braces follow the member order up to `pending`, and `column` keeps its -1 defaults;
    // reordering the members of Importer changes what is set here.
    Importer im{h, error, {}, {}, {}, {}};
    if (Code c = im.LoadItems(); c != kDone) return c;
    if (Code c = im.Check(bytes, n); c != kDone) return c;
    return im.Apply(result);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

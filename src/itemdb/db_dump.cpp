#include "itemdb/db_dump.h"

#include <cstring>
#include <new>
#include <set>
#include <string_view>
#include <vector>

#include "itemdb/db_csv.h"
#include "itemdb/db_csv_fields.h"
#include "itemdb/db_export.h"
#include "itemdb/item_db_status.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"

namespace {

void Quote(std::string* out, std::string_view text) {
  *out += '"';
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += c;
    } else if (u < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      *out += esc;
    } else {
      *out += c;
    }
  }
  *out += '"';
}

// Columns whose values are numbers in JSON; the rest are strings.
const std::set<std::string_view> kNumbers = {
    "code",       "division",   "major",       "parent",     "minor",     "formula",
    "labor_prod", "labor_rate", "mat_conv",    "mat_price",  "mat_waste", "subcon_price",
    "equip_prod", "equip_rate", "other_price", "price_time", "spare",     "by_name",
};
// Of the numbers, those whose empty field means 0 rather than none.
const std::set<std::string_view> kZeroWhenEmpty = {
    "labor_prod", "labor_rate", "mat_conv",    "mat_price",  "mat_waste", "subcon_price",
    "equip_prod", "equip_rate", "other_price", "price_time", "spare",
};

void Array(std::string* out, const char* key, int kind, const std::string& csv) {
  std::vector<CsvRow> rows;
  int line = 0;
  std::string why;
  (void)CsvParse(csv, &rows, &line, &why);  // our own export: always CSV
  *out += "  ";
  Quote(out, key);
  *out += ": [";
  for (size_t r = 1; r < rows.size(); ++r) {
    *out += r == 1 ? "\n    {" : ",\n    {";
    for (size_t c = 0; c < rows[r].fields.size() && c < rows[0].fields.size(); ++c) {
      const std::string& name = rows[0].fields[c];
      const std::string& value = rows[r].fields[c];
      if (c) *out += ", ";
      Quote(out, name);
      *out += ": ";
      bool number = kNumbers.count(name) && !(kind == kCsvItems && name == "code");
      if (value.empty())
        *out += number && kZeroWhenEmpty.count(name) ? "0" : "null";
      else if (number)
        *out += value;
      else
        Quote(out, value);
    }
    *out += "}";
  }
  *out += rows.size() > 1 ? "\n  ]" : "]";
}

Code Assemblies(std::string* out, std::string* reason) {
  *out += "  \"assemblies\": [";
  std::vector<DbAssembly> all;
  for (DbStatus s = DbKeyFirst(kDbFirst, A_CODE); s != kDbEnd; s = DbKeyNext(kDbFirst, A_CODE)) {
    all.emplace_back();
    if (s == kDbOkay) s = DbRecordRead(kDbFirst, &all.back(), sizeof(DbAssembly));
    if (s != kDbOkay) {
      *reason = "reading the assemblies";
      return ItemDbStatusMessage(s);
    }
  }
  for (size_t i = 0; i < all.size(); ++i) {
    const DbAssembly& a = all[i];
    char code[sizeof a.code];
    std::memcpy(code, a.code, sizeof code);
    *out += i ? ",\n    {\"code\": " : "\n    {\"code\": ";
    Quote(out, CsvTextWrite(code, sizeof code));
    *out += ", \"name\": ";
    Quote(out, CsvTextWrite(a.name, sizeof a.name));
    *out += ", \"unit\": ";
    UnitField unit = a.unit;
    Quote(out, CsvUnitWrite(unit));
    *out += ", \"members\": [";
    DbStatus s = DbKeyFind(kDbFirst, A_CODE, code);
    if (s == kDbOkay) s = DbOwnerMake(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER);
    bool first = true;
    for (s = s == kDbOkay ? DbMemberFirst(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER) : s; s != kDbEnd;
         s = DbMemberNext(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER)) {
      DbAssyMember m{};
      if (s == kDbOkay) s = DbRecordRead(kDbFirst, &m, sizeof m);
      if (s != kDbOkay) {
        *reason = "reading the members of an assembly";
        return ItemDbStatusMessage(s);
      }
      *out += first ? "{\"minor\": " : ", {\"minor\": ";
      first = false;
      *out += std::to_string(m.minSec) + ", \"code\": ";
      Quote(out, CsvTextWrite(m.itemCode, sizeof m.itemCode));
      *out += m.group == kAssyMemberPicked ? ", \"picked\": true" : ", \"picked\": false";
      *out += ", \"description\": ";
      Quote(out, CsvTextWrite(m.descrip, sizeof m.descrip));
      *out += ", \"unit\": ";
      UnitField mu = m.unit;
      Quote(out, CsvUnitWrite(mu));
      *out += "}";
    }
    *out += "]}";
  }
  *out += all.empty() ? "]" : "\n  ]";
  return kDone;
}

}  // namespace

Code DbDump(std::string* json, std::string* reason) {
  try {
    DbExportFiles files;
    if (Code c = DbExport(&files, reason); c != kDone) return c;
    static const char* const kKeys[kCsvFileCount] = {"divisions", "major_sections", "minor_sections", "names1",
                                                     "names2",    "names3",         "classes",        "job_costs",
                                                     "formulas",  "items"};
    *json = "{\n";
    for (int k = 0; k < kCsvFileCount; ++k) {
      Array(json, kKeys[k], k, files.text[k]);
      *json += ",\n";
    }
    if (Code c = Assemblies(json, reason); c != kDone) return c;
    *json += "\n}\n";
    return kDone;
  } catch (const std::bad_alloc&) {
    *reason = "out of memory";
    return kOutOfMemory;
  }
}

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
    // As unsigned values the bytes of a UTF-8 sequence are 0x80 or more and pass unchanged; a
    // signed char would make them negative and so look like control characters.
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

// The code of an item, a member or an assembly is text ("0010", "SLAB");
// the headings' and formulas' codes are numbers.
bool IsNumberColumn(int kind, const std::string& name) {
  if (name == "code") return kind != kCsvItems && kind != kCsvMembers && kind != kCsvAssemblies;
  return kNumbers.count(name) != 0;
}

// Whether `text` is a JSON number (a stored double that is not finite is
// exported as "nan" or "inf", which JSON has no number for).
bool IsJsonNumber(std::string_view text) {
  size_t i = 0, n = text.size();
  auto digits = [&] {
    size_t start = i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  if (i < n && text[i] == '-') ++i;
  if (i < n && text[i] == '0')
    ++i;
  else if (!digits())
    return false;
  if (i < n && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == n;
}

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
      bool number = IsNumberColumn(kind, name);
      if (value.empty())
        *out += number && kZeroWhenEmpty.count(name) ? "0" : "null";
      else if (number && IsJsonNumber(value))
        *out += value;
      else
        Quote(out, value);
    }
    *out += "}";
  }
  *out += rows.size() > 1 ? "\n  ]" : "]";
}

}  // namespace

Code DbDump(std::string* json, std::string* reason) {
  try {
    DbExportFiles files;
    // *json is still untouched when the export fails.
    if (Code c = DbExport(&files, reason); c != kDone) return c;
    // Must follow the order of CsvFileKind, because k picks the key, the text and the kind alike.
    static const char* const kKeys[kCsvFileCount] = {
        "divisions", "major_sections", "minor_sections", "names1", "names2",     "names3",
        "classes",   "job_costs",      "formulas",       "items",  "assemblies", "assembly_members"};
    *json = "{\n";
    for (int k = 0; k < kCsvFileCount; ++k) {
      Array(json, kKeys[k], k, files.text[k]);
      *json += k + 1 < kCsvFileCount ? ",\n" : "\n}\n";
    }
    return kDone;
  } catch (const std::bad_alloc&) {
    *reason = "out of memory";
    return kOutOfMemory;
  }
}

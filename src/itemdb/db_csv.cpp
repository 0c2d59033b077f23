#include "itemdb/db_csv.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// The empty test must come first, since front() and back() need a character. A lone CR has to be
// quoted too: bare at the end of a row, it would join the LF after it and be read as part of the
// line end.
bool NeedsQuotes(const std::string& field) {
  if (field.empty()) return false;
  // Leading or trailing blanks are kept by the reader; quoting them only
  // makes the file easier to read in a text editor.
  return field.find_first_of(",\"\r\n") != std::string::npos || field.front() == ' ' || field.back() == ' ';
}

}  // namespace

bool CsvParse(std::string_view text, std::vector<CsvRow>* rows, int* line, std::string* reason) {
  rows->clear();
  CsvReader* r = nullptr;
  if (CsvReaderOpenBytes(text.data(), text.size(), kDbCsvLimits, &r) != kDone) throw std::bad_alloc();
  // The reader is closed also when a row cannot be stored.
  struct Closer {
    CsvReader* r;
    ~Closer() { CsvReaderClose(r); }
  } closer{r};
  CsvError error;
  CsvResult got;
  while ((got = CsvRecordRead(r, &error)) == kCsvRecord) {
    CsvRow row;
    row.line = static_cast<int>(CsvRecordLine(r));
    for (int i = 0; i < CsvRecordCells(r); ++i) row.fields.emplace_back(CsvRecordCell(r, i));
    rows->push_back(std::move(row));
  }
  if (got == kCsvEnd) return true;
  *line = static_cast<int>(error.line);
  *reason = error.reason;
  return false;
}

void CsvAppendRow(std::string* out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) *out += ',';
    const std::string& f = fields[i];
    if (!NeedsQuotes(f)) {
      *out += f;
      continue;
    }
    *out += '"';
    for (char c : f) {
      if (c == '"') *out += '"';
      *out += c;
    }
    *out += '"';
  }
  *out += '\n';
}

int CsvHeader::Find(std::string_view name) const {
  // Columns are asked for by the same texts row after row: the place of the
  // text remembers where it was found, and one comparison confirms it.
  const size_t slot = (reinterpret_cast<uintptr_t>(name.data()) >> 3) % kFindSlots;
  if (found[slot].text == name.data()) {
    int i = found[slot].index;
    if (i < 0 ? std::find(names.begin(), names.end(), name) == names.end() : names[i] == name) return i;
  }
  int at = -1;
  for (size_t i = 0; i < names.size() && at < 0; ++i)
    if (names[i] == name) at = static_cast<int>(i);
  found[slot] = {name.data(), at};
  return at;
}

bool CsvHeaderCheck(const CsvRow& header, const std::vector<std::string_view>& known,
                    const std::vector<std::string_view>& required, CsvHeader* out, std::string* reason) {
  out->names.clear();
  for (auto& f : out->found) f = {};
  for (const std::string& name : header.fields) {
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      *reason = "unknown column \"" + name + "\"";
      return false;
    }
    if (out->Find(name) >= 0) {
      *reason = "column \"" + name + "\" appears twice";
      return false;
    }
    out->names.push_back(name);
  }
  for (std::string_view name : required) {
    if (out->Find(name) < 0) {
      *reason = "the column \"" + std::string(name) + "\" is missing";
      return false;
    }
  }
  return true;
}

/*
 * Turns CSV text into rows of fields and back, and matches a header row against the columns a
 * caller allows. The parser is one forward pass with a single position and a running line counter,
 * and it stops at the first error. A caller can hand the first parsed row to the header check and
 * then use the resulting name list to find a column's index in later rows. Fields stay plain bytes
 * throughout; no number, unit or encoding is interpreted here.
 */
#include "itemdb/db_csv.h"

#include <algorithm>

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

// On failure *rows keeps the rows completed before the bad one, so go by the return value.
bool CsvParse(std::string_view text, std::vector<CsvRow>* rows, int* line, std::string* reason) {
  rows->clear();
  size_t pos = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  int at = 1;  // the line `pos` is on
  const size_t n = text.size();
  while (pos < n) {
    // A blank line holds no row.
    if (text[pos] == '\n') {
      ++pos;
      ++at;
      continue;
    }
    if (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') {
      pos += 2;
      ++at;
      continue;
    }
    CsvRow row;
    row.line = at;
    for (;;) {
      std::string field;
      if (pos < n && text[pos] == '"') {
        // A quote left open swallows the rest of the text, so the error names the line of the
        // opening quote rather than the last one.
        const int opened = at;
        ++pos;
        for (;;) {
          if (pos >= n) {
            *line = opened;
            *reason = "a quoted field is not closed";
            return false;
          }
          char c = text[pos++];
          if (c == '"') {
            // Two quotes in a row stand for one and the field goes on: "a""b" is read as a"b.
            if (pos < n && text[pos] == '"') {
              field += '"';
              ++pos;
              continue;
            }
            break;
          }
          if (c == '\0') {
            *line = at;
            *reason = "the text holds a NUL byte";
            return false;
          }
          // Line ends inside quotes are data but still count, so that later rows report their true
          // line.
          if (c == '\n') ++at;
          field += c;
          if (field.size() > kCsvMaxFieldBytes) {
            *line = at;
            *reason = "a field is longer than 4096 bytes";
            return false;
          }
        }
        if (pos < n && text[pos] != ',' && text[pos] != '\n' &&
            !(text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n')) {
          *line = at;
          *reason = "text follows a closing quote";
          return false;
        }
      } else {
        while (pos < n && text[pos] != ',' && text[pos] != '\n') {
          char c = text[pos];
          if (c == '\r' && pos + 1 < n && text[pos + 1] == '\n') break;
          if (c == '\0') {
            *line = at;
            *reason = "the text holds a NUL byte";
            return false;
          }
          if (c == '"') {
            *line = at;
            *reason = "a quote inside an unquoted field";
            return false;
          }
          field += c;
          ++pos;
          if (field.size() > kCsvMaxFieldBytes) {
            *line = at;
            *reason = "a field is longer than 4096 bytes";
            return false;
          }
        }
      }
      row.fields.push_back(std::move(field));
      if (row.fields.size() > kCsvMaxFields) {
        *line = row.line;
        *reason = "a row has more than 64 fields";
        return false;
      }
      // A comma promises another field, so a row that ends in one gets an empty last field: "a,"
      // has two fields.
      if (pos < n && text[pos] == ',') {
        ++pos;
        continue;
      }
      // End of the row: LF, CR LF or the end of the text.
      if (pos < n && text[pos] == '\r') ++pos;
      if (pos < n && text[pos] == '\n') {
        ++pos;
        ++at;
      }
      break;
    }
    rows->push_back(std::move(row));
  }
  return true;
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
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

bool CsvHeaderCheck(const CsvRow& header, const std::vector<std::string_view>& known,
                    const std::vector<std::string_view>& required, CsvHeader* out, std::string* reason) {
  out->names.clear();
  for (const std::string& name : header.fields) {
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      *reason = "unknown column \"" + name + "\"";
      return false;
    }
    // Find searches the names accepted so far, so the second copy of a name meets the first.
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

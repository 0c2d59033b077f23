// CSV text as the item database companion reads and writes it. Reading is
// the one CSV reader's (platform/os/csv_reader.h: comma separated fields,
// double quotes around a field that holds a comma, a quote or a line end, a
// doubled quote for a quote inside one, LF, CR LF or CR line ends, a UTF-8
// byte order mark at the start skipped, blank lines skipped). The bytes are
// UTF-8; converting them to the database's Windows-1252 is the field
// readers' work (db_csv_fields.h).
//
// The first row of every file names its columns; the rows after it are data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/csv_reader.h"

struct CsvRow {
  int line;  // 1-based line on which the row starts
  std::vector<std::string> fields;
};

// The limits of the item database's files: kCsvMaxFields fields a row,
// kCsvMaxFieldBytes bytes a field, kCsvMaxFileBytes a file.
inline constexpr size_t kCsvMaxFields = 64;
inline constexpr size_t kCsvMaxFieldBytes = 4096;
inline constexpr CsvLimits kDbCsvLimits{kCsvMaxFieldBytes, static_cast<int>(kCsvMaxFields), kCsvMaxFileBytes};

// Splits `text` into rows. True with *rows filled; false with *line and
// *reason telling where and why the text is not CSV (a quote left open, text
// after a closing quote, a NUL byte, more than kCsvMaxFields fields, a field
// longer than kCsvMaxFieldBytes). Throws std::bad_alloc.
bool CsvParse(std::string_view text, std::vector<CsvRow>* rows, int* line, std::string* reason);

// Appends one row to *out, quoting the fields that need it, ended by LF.
void CsvAppendRow(std::string* out, const std::vector<std::string>& fields);

// The columns of a file as its header row names them.
struct CsvHeader {
  std::vector<std::string> names;
  // The index of column `name`, or -1 when the file has no such column.
  int Find(std::string_view name) const;

  // Where Find last found a text, by its address (checked on every use).
  static constexpr size_t kFindSlots = 64;
  struct Found {
    const char* text;
    int index;
  };
  mutable Found found[kFindSlots] = {};
};

// Checks a header row against the columns a file may have: every name must
// be one of `known` and appear once, and every name of `required` must be
// there. True, or false with *reason.
bool CsvHeaderCheck(const CsvRow& header, const std::vector<std::string_view>& known,
                    const std::vector<std::string_view>& required, CsvHeader* out, std::string* reason);

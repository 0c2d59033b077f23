// Importing the CSV file set (db_csv_format.h) into an item database.
//
// Everything goes in one batch transaction: a row that cannot be imported is
// reported with its file, line and reason, and nothing of the import stays.
// Rows are imported in file order; a row may name headings and formulas of
// earlier files, of earlier rows and of the database itself. Formulas are
// compiled from their text; calls between formulas are resolved once every
// formula of the file is in, so a formula may call one further down the file.
#pragma once

#include <cstddef>
#include <string>

#include "itemdb/db_csv_format.h"
#include "platform/os/code.h"

// The files' contents; a file that is not present imports nothing.
struct DbImportSource {
  bool present[kCsvFileCount] = {};
  std::string text[kCsvFileCount];
};

struct DbImportResult {
  std::string file;               // where the failure is: a file name of kCsvFiles, empty for none
  int line = 0;                   // its 1-based line, 0 for the whole file
  std::string reason;             // what is wrong, in UTF-8
  long rows[kCsvFileCount] = {};  // records imported from each file
};

// Reads the files of kCsvFiles found in directory `dir`. 0; kNotDone with
// *result naming a file that exists but cannot be read.
[[nodiscard]] Code DbImportSourceRead(const char* dir, DbImportSource* source, DbImportResult* result);

// Imports `source` into the database opened for writing (ItemDbToolOpen).
// With `commit` false the batch is rolled back even when every row is good
// (a trial run). Returns 0 with the counts in *result; kNotDone for a bad row
// (*result says where and why); kOutOfMemory; or the engine's message for a
// failure of the engine (with *result's reason). Nothing is imported unless 0.
[[nodiscard]] Code DbImport(const DbImportSource& source, bool commit, DbImportResult* result);

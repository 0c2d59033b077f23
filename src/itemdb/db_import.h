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

// The files; a file that is not present imports nothing. A present file is
// read from `path`, a record at a time, or when that is empty from `text`.
struct DbImportSource {
  bool present[kCsvFileCount] = {};
  std::string text[kCsvFileCount];
  std::string path[kCsvFileCount];
};

struct DbImportResult {
  std::string file;               // where the failure is: a file name of kCsvFiles, empty for none
  int line = 0;                   // its 1-based line, 0 for the whole file
  std::string reason;             // what is wrong, in UTF-8
  long rows[kCsvFileCount] = {};  // records imported from each file
};

// Finds the files of kCsvFiles in directory `dir` (their contents are read
// by DbImport). 0; kNotDone with *result's reason when `dir` is missing, is
// no directory or cannot be read (its file empty), or with *result naming a
// file that is there but cannot be looked at or is a directory. A file that
// cannot be opened, or is longer than kCsvMaxFileBytes, fails the import.
// kOutOfMemory when the names cannot be kept.
[[nodiscard]] Code DbImportSourceRead(const char* dir, DbImportSource* source, DbImportResult* result);

// Imports `source` into the database opened for writing (ItemDbToolOpen).
// With `commit` false the batch is rolled back even when every row is good
// (a trial run). Returns 0 with the counts in *result; kNotDone for a bad row
// (*result says where and why); kOutOfMemory; or the engine's message for a
// failure of the engine (with *result's reason). Nothing is imported unless 0.
[[nodiscard]] Code DbImport(const DbImportSource& source, bool commit, DbImportResult* result);

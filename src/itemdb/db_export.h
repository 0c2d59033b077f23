// Exporting an item database as the CSV file set (db_csv_format.h): the same
// files the importer reads, so that importing an export into an empty
// database gives the same records back.
//
// Headings, items and assemblies come in key order, formulas in code order,
// members in member order; formula texts are printed from the compiled form.
#pragma once

#include <string>

#include "itemdb/db_csv_format.h"
#include "platform/os/code.h"

struct DbExportFiles {
  std::string text[kCsvFileCount];  // each file's contents, header row first
  long rows[kCsvFileCount] = {};
};

// Reads the open database (ItemDbToolOpen, for reading is enough) into the
// file texts. 0; an engine or formula message (*reason says which record);
// kOutOfMemory.
[[nodiscard]] Code DbExport(DbExportFiles* files, std::string* reason);

// Writes the texts into directory `dir` (which must exist), each file
// replaced whole. 0, kNotDone with *reason naming the file, or kOutOfMemory.
[[nodiscard]] Code DbExportWrite(const DbExportFiles& files, const char* dir, std::string* reason);

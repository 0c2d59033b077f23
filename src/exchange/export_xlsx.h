// A table as an XLSX workbook of one worksheet, written by libxlsxwriter in
// its constant-memory mode (each row goes to disk as it is made):
//   - the labels as a bold, wrapped header row that stays in view, with the
//     table's non-scrolling columns frozen beside it;
//   - column widths from the table;
//   - numbers as numbers, in a number format that shows the cell's decimals
//     ("#,##0.00", "\"$\"#,##0", "0"), dates as dates;
//   - texts always as strings (a text that looks like a formula stays text),
//     Windows-1252 turned into UTF-8, control characters into blanks;
//   - heading rows bold, total rows bold with a rule above, separators empty;
//   - the sheet named after the table (cut to 31 characters, the characters
//     a sheet name may not hold replaced by "_"), the title in the workbook's
//     properties.
#pragma once

#include "exchange/export_table.h"
#include "platform/os/code.h"

// Writes the workbook of `t` to `path` (replaced when it exists). kDone, the
// row callback's failure, kMsgExportWriteFailed when the workbook cannot be
// written, or kOutOfMemory.
[[nodiscard]] Code ExportXlsxWrite(const ExportTable& t, const char* path);

// The worksheet name of a Windows-1252 `name`: reserved characters
// ([ ] : * ? / \) replaced by "_", an apostrophe at either end too, cut to 31
// characters, "Sheet1" when empty; into `out` as Windows-1252.
void ExportSheetName(const char* name, char* out, size_t size);

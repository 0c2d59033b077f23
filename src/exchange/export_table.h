// A view as it leaves the program: a title, a sheet name, labelled columns
// with widths, and rows of cells that carry values (numbers with the digits
// the sheet shows, dates, texts) instead of the sheet's formatted text. The
// workbook and CSV writers read a table through its row callback, one row at
// a time, so memory stays flat in the row count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"

inline constexpr int kExportColumnsMax = 64;

enum ExportCellKind : uint8_t {
  kExportEmpty = 0,
  kExportText = 1,    // `text`, Windows-1252, `length` bytes
  kExportNumber = 2,  // `number` shown with `decimals`, `grouped`, `currency` and `suffix`
  kExportDate = 3,    // `number`: calendar seconds, shown in local time
};

struct ExportCell {
  uint8_t kind;        // ExportCellKind
  uint8_t decimals;    // numbers: 0..4
  uint8_t grouped;     // numbers: thousands commas
  uint8_t currency;    // numbers: a leading "$"
  double number;       // numbers and dates
  const char* text;    // texts, and for numbers the sheet's text of the value when the source has
                       // it (the CSV takes its digits); owned by the source, valid until its next row
  size_t length;       // bytes of `text`
  const char* suffix;  // numbers: shown after the digits (" %", "/sqft"); null for none
};

// How a row is dressed.
enum ExportRowStyle : uint8_t {
  kExportRowPlain = 0,      // items and assemblies
  kExportRowHeading = 1,    // headings and heading totals: bold
  kExportRowTotal = 2,      // totals: bold, a rule above
  kExportRowSeparator = 3,  // an empty row
};

struct ExportColumn {
  const char* label;  // Windows-1252; a line feed separates header lines
  double width;       // in characters
};

struct ExportTable {
  const char* title;      // the estimate's name, Windows-1252
  const char* sheetName;  // the filter's or the view's name, Windows-1252
  int columnCount;        // at most kExportColumnsMax
  int frozenColumns;      // columns that do not scroll
  ExportColumn columns[kExportColumnsMax];
  int32_t rowCount;
  // Fills cells[0 .. columnCount) and *style for row `row` (0-based, in
  // order). kDone, or the failure that stops the export.
  Code (*row)(void* ctx, int32_t row, ExportCell* cells, uint8_t* style);
  void* ctx;
};

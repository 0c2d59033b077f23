// Exporting a view of an open estimate to a workbook or CSV file, as the
// File menu's Export and the companion's `export` do. Building the view's
// rows writes sort tables, which are derived data: the estimate's changed
// bit is left as it was.
#pragma once

#include <cstdint>

#include "platform/os/code.h"

struct EstFileHandle;
struct Filter;
struct Totals;

// Where the rows of a shown view come from (the program reads them through
// its item cache, so the gross-costs view is exported as shown).
struct ExportRowSource {
  int32_t count;
  Code (*read)(void* ctx, int32_t row, uint8_t* record);
  void* ctx;
};

// The view of filter `f` (the Estimate Sheet's filter, or filter 6 for the
// Item Takeoff view) to `path` in `format` (export_file.h), titled `title`.
// Without `rows` the rows are built from the filter's sort keys and view
// flags and read from the file. kDone, or the failure (the rows' build, a
// record read, the file's).
[[nodiscard]] Code ExportSheetView(EstFileHandle* h, const Filter* f, const ExportRowSource* rows, const char* title,
                                   const char* path, int format);

// The Totals Page: the rows of `totals` (computed here when null) to `path`.
[[nodiscard]] Code ExportTotalsView(EstFileHandle* h, const Totals* totals, const char* title, const char* path,
                                    int format);

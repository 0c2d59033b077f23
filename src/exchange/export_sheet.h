// The export table of a filter's view (the Estimate Sheet and the Item
// Takeoff view): the filter's columns with their labels and widths, and the
// view's rows in view order, each cell taken from CellText, the rule of the
// grid's cells, as a value:
//   numbers and currency    the value with the binding's decimals, grouped
//   unsigned, section codes the value, no decimals, not grouped
//   dates                   the time stamp
//   everything else shown   its text (trailing blanks dropped)
// A cell the sheet shows blank (near zero) is empty; a "!TooLarge!" cell
// carries its number. Headings and heading totals are heading rows, totals
// total rows, separators empty rows.
#pragma once

#include <cstdint>

#include "exchange/export_table.h"
#include "platform/os/code.h"
#include "sheet/cell_text.h"
#include "sheet/filter.h"

struct EstFileHandle;

struct ExportSheet {
  EstFileHandle* h = nullptr;  // for the names of list entries
  const Filter* filter = nullptr;
  int32_t rowCount = 0;
  // Reads the 400-byte record of `row` into `record`: kDone or the failure.
  Code (*read)(void* ctx, int32_t row, uint8_t* record) = nullptr;
  void* readCtx = nullptr;
  // The texts of the row being exported.
  uint8_t record[400] = {};
  char texts[kExportColumnsMax][kCellTextSize] = {};
};

// Fills `t` from `s` (which must outlive it) and `title`.
void ExportSheetTable(ExportSheet* s, const char* title, ExportTable* t);

// One cell of a record as its export value; text cells point into `text`.
void ExportSheetCell(const CellContext& ctx, const FilterBinding& b, const uint8_t* record, char* text,
                     ExportCell* cell);

// A reader over a table of `h` (RecordRead of the rows of (table, 16)).
struct ExportTableRows {
  EstFileHandle* h;
  int16_t table;
};
Code ExportTableRowRead(void* ctx, int32_t row, uint8_t* record);

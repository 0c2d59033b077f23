// The estimate view report: the sheet as it is shown, its columns in the
// grid's layout and its rows by the sheet's own cell texts (gross costs
// included when they are shown), within the print range with groups whole.
//
//   ReportSheetColumnsOfFilter(f, columns)   the columns of a filter not laid out on screen
//   ReportSheetDefine(columns, n, name, pc)  title, header and widths
//   ReportSheetPrint(c, n, pc, out)          the lines
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "reports/report.h"

struct Filter;
struct SheetContent;

inline constexpr char kReportSheetTitle[] = "Estimate Sheet";
// A line of the report holds at most this many characters.
inline constexpr int kReportSheetLineMax = 255;
// Without a window, a column sized as a share of the window takes its share
// of a line this many characters wide.
inline constexpr int kReportSheetNotionalChars = 100;

// One column as the grid lays it out.
struct ReportSheetColumn {
  int16_t widthSpec;  // >= 0 eighths of a character; < 0 thousandths of the window
  int16_t chars;      // for widthSpec < 0: the width shown, in characters
  uint16_t flags;     // bit 0 set: left-aligned
  const char* label;  // may hold line feeds; never null
};

// The columns of filter `f` (at most kPrintMaxColumns, the count returned),
// the shares of the window taken of kReportSheetNotionalChars. The labels
// point into `f`.
int ReportSheetColumnsOfFilter(const Filter* f, ReportSheetColumn* columns);

// Fills pc for the estimate view: the title `filterName`, or "Estimate Sheet"
// when it is empty; the header the labels with line feeds as spaces, each
// followed by a tab; each column's width spec / 8 characters (a share of
// the window: the characters it shows), right-aligned unless flag bit 0 is
// set; page numbers, text files, range kind 0. At most kPrintMaxColumns.
void ReportSheetDefine(const ReportSheetColumn* columns, int count, const char* filterName, PrintContext* pc);

// Prints every row of the sheet's view within pc's range: the texts of the
// first `count` cells joined by tabs, at most kReportSheetLineMax
// characters. kDone, also when the sink stopped; a row key that cannot be
// read gives its code. The changed rows must have been written back.
[[nodiscard]] Code ReportSheetPrint(SheetContent* c, int count, PrintContext* pc, const ReportSink& out);

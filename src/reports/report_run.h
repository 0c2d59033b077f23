// Running an estimate report from the main window: the print context, the
// sheet's changed rows written back, the subtitle, the print dialog, the
// lines and the end of the job; and the cover sheet the print pipeline calls.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

struct EstFileHandle;
struct SheetContent;

// Prints report `command` of the open estimate `h`. 128 without an estimate
// (for the estimate reports, below 850); 32 for a command that is no report
// here; 65280 without memory for the job. A cancelled dialog ends the report
// quietly (kDone); a view that cannot be built or read gives its code after
// the lines sent so far are ended. The owner is enabled again afterwards.
[[nodiscard]] Code ReportRun(HWND owner, EstFileHandle* h, int command);

// Prints the estimate view: the rows of `sheet` (the sheet shown for `h`)
// in the columns of `grid` as laid out there, or, without a grid showing
// them, the columns of the sheet's filter. 128 without an estimate; kDone
// with no dialog when the sheet has no rows; otherwise as ReportRun.
[[nodiscard]] Code ReportSheetRun(HWND owner, EstFileHandle* h, HWND grid, SheetContent* sheet);

// The columns of `grid` as laid out there (at most kPrintMaxColumns): a
// share of the window gets the characters its pixel width holds in the
// grid's font. Labels point into the grid's layout.
struct ReportSheetColumn;
int ReportSheetGridColumns(HWND grid, ReportSheetColumn* out);

// Points the print pipeline's cover sheet at the reports' own (the
// estimate information in pc->coverInfo, 1046 bytes, or nothing).
void ReportCoverHookInstall();

// The estimate reports: for each command the definition it prints with
// (title, column header, widths) and the lines it prints, made from a
// temporary view of the estimate. Logic only: the lines go to a ReportSink,
// which the window side points at the print pipeline and the text-file
// writer (report_text.h) at a file.
//
// Every report prints the rows whose code at record offset 16 lies within
// pc->rangeFrom..rangeTo, keeping groups whole (report_view.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "reports/print_job.h"

struct EstFileHandle;

// The Reports menu's commands. Command numbers are the menu's: do not renumber.
inline constexpr int kReportEstimateView = 801;
inline constexpr int kReportTotals = 802;
inline constexpr int kReportAuditTrail = 803;
inline constexpr int kReportMaterials = 810;  // "By &Location"
inline constexpr int kReportMaterialsDetails = 811;
inline constexpr int kReportQuoteSheets = 812;
inline constexpr int kReportWbsFirst = 820;  // list 40 + (command - 820)
inline constexpr int kReportWbsLast = 835;
inline constexpr int kReportEstimateLast = 849;  // estimate reports lie below 850
// The work-breakdown list 43 holds assemblies: no report of its own.
inline constexpr int kReportWbsAssemblies = kReportWbsFirst + 3;
// The location list of the bills of materials.
inline constexpr int16_t kReportLocationList = 48;
// The longest subtitle.
inline constexpr size_t kReportSubtitleMax = 130;

// Where a report's lines go: the print pipeline (PrintLine, PrintRule) or a
// text file. line answers 1 to go on and 0 when the job stopped (cancelled
// or failed); the report then ends quietly.
struct ReportSink {
  int (*line)(PrintContext* pc, const char* text);
  void (*rule)(PrintContext* pc, int first, int last);
};

// The subtitle of an estimate report: the project name, " -- " when it is not
// empty, then the owner's name, at most kReportSubtitleMax characters.
void ReportSubtitle(const uint8_t* info, char* out, size_t size);

// True for the estimate reports this program makes (820 + 3 is not one).
bool ReportKnown(int command);

// Fills the definition of `command` into `pc`: title, header, widths,
// column count, page numbers, text files allowed, range kind 0. 32 for a
// command that is no report; the failure of reading a list's name (a
// work-breakdown list that does not exist gives kNotFound).
[[nodiscard]] Code ReportDefine(EstFileHandle* h, int command, PrintContext* pc);

// Prints the lines of `command` (defined by ReportDefine) through `out`.
// kDone, also when the sink stopped the job; a view that cannot be built or
// a row that cannot be read gives its code (lines sent are kept).
[[nodiscard]] Code ReportLinesPrint(EstFileHandle* h, int command, PrintContext* pc, const ReportSink& out);

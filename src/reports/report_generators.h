// The line makers of the estimate reports, one file each; report.cpp picks
// one by command. Each prints within pc's range through `out` and answers
// as ReportLinesPrint does.
#pragma once

#include <cstddef>

#include "estimate/item.h"
#include "reports/report.h"

[[nodiscard]] Code ReportTotalsPrint(EstFileHandle* h, PrintContext* pc, const ReportSink& out);
[[nodiscard]] Code ReportAuditPrint(EstFileHandle* h, PrintContext* pc, const ReportSink& out);
[[nodiscard]] Code ReportWbsPrint(EstFileHandle* h, int16_t list, PrintContext* pc, const ReportSink& out);
[[nodiscard]] Code ReportMaterialsPrint(EstFileHandle* h, int command, PrintContext* pc, const ReportSink& out);

// The audit trail's line of one item (also the digitizer's audit page).
void ReportAuditLine(EstFileHandle* h, const EstItem& item, char* out, size_t size);

// Prints `text` as one line in a single column of `width` characters (a
// heading), the report's own columns restored after.
int ReportLineAlone(PrintContext* pc, const ReportSink& out, const char* text, int16_t width);

// The widths of the columns below the page header.
void ReportWidthsSet(PrintContext* pc, const int16_t* widths, int columns);

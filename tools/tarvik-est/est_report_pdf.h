// The PDF side of `tarvik-est report`: present when the window layer is
// built (est_report_pdf.cpp), otherwise a stand-in that refuses.
#pragma once

#include "reports/report.h"

// True when PDFs can be printed.
bool ReportPdfAvailable();
// The lines of a report into `sink`, as ReportLinesPrint gives them.
using ReportPdfLines = Code (*)(void* ctx, PrintContext* pc, const ReportSink& sink);

// Prints the report defined in `pc`, its lines from `lines`, to the PDF
// `out`. *started is false when the job could not be started (nothing
// written).
[[nodiscard]] Code ReportPdfPrint(PrintContext* pc, const char* out, ReportPdfLines lines, void* ctx, bool* started);

// The PDF side of `tarvik-est report`: present when the window layer is
// built (est_report_pdf.cpp), otherwise a stand-in that refuses.
#pragma once

#include "reports/report.h"

// True when PDFs can be printed.
bool ReportPdfAvailable();
// Prints report `command` (defined in `pc`) to the PDF `out`. *started is
// false when the job could not be started (nothing written).
[[nodiscard]] Code ReportPdfPrint(EstFileHandle* h, int command, PrintContext* pc, const char* out, bool* started);

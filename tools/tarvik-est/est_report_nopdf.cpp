// The stand-in for builds without the window layer: no PDFs.
#include "est_report_pdf.h"

bool ReportPdfAvailable() { return false; }

Code ReportPdfPrint(PrintContext*, const char*, ReportPdfLines, void*, bool* started) {
  *started = false;
  return kDone;
}

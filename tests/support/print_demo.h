// A fixed report for the printing tests, the demo program and the
// benchmark: item lines with right-aligned numbers, empty and over-long
// fields, a zero-width column, and rules.
#pragma once

#include <cstdio>
#include <cstring>

#include "reports/print_job.h"

// The columns: code (right), description, an unprinted key, quantity
// (right), unit, total (right).
inline void PrintDemoSetup(PrintContext* pc, const char* title) {
  memset(pc, 0, sizeof *pc);
  snprintf(pc->title, sizeof pc->title, "%s", title);
  snprintf(pc->subtitle, sizeof pc->subtitle, "%s", "Riverside Clinic - Owner: City of Alder");
  snprintf(pc->header, sizeof pc->header, "%s", "Code\tDescription\tKey\tQuantity\tUnit\tTotal");
  static const int16_t kWidths[] = {-6, 32, 0, -10, 5, -14};
  memcpy(pc->widths, kWidths, sizeof kWidths);
  pc->columns = 6;
  pc->pageNumbers = 1;
  pc->textAllowed = 1;
  pc->rangeKind = kPrintRangeEstimate;
}

// Line `i` of the report (0-based) into `out`.
inline void PrintDemoLine(int i, char* out, size_t size) {
  const char* descriptions[] = {"Concrete footing 24\" x 12\"", "",
                                "Reinforcing steel #5 bars, placed and tied in footings and walls", "Formwork"};
  snprintf(out, size, "%05d\t%s\tK%d\t%d.%02d\tCY\t%d,%03d.%02d", 3100 + i, descriptions[i % 4], i, i * 3, i % 100,
           i / 10, (i * 37) % 1000, i % 100);
}

// Prints `lines` lines with a rule across columns 4..6 after every 50.
// Returns the lines printed before the job stopped.
inline int PrintDemoReport(PrintContext* pc, int lines) {
  char line[256];
  for (int i = 0; i < lines; ++i) {
    PrintDemoLine(i, line, sizeof line);
    if (!PrintLine(pc, line)) return i;
    if ((i + 1) % 50 == 0) PrintRule(pc, 4, 6);
  }
  return lines;
}

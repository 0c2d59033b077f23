// The cover sheet of the estimate reports: "Estimate Information" and the
// estimate's information texts, each label right-aligned in the left half of
// the line and its value left-aligned in the right half.
#pragma once

#include <cstdint>

#include "reports/report.h"

// Prints the cover sheet of `info` (1046 bytes) through `out`. On paper the
// block is centred: `emptyLines` empty lines first, the title centred on a
// line of 2 x `halfChars` characters. In a text file (`paper` false) both
// halves are `halfChars` wide and nothing is centred. The report's columns
// are restored after. Answers 0 when the sink stopped the job.
int ReportCoverPrint(PrintContext* pc, const ReportSink& out, const uint8_t* info, int halfChars, int emptyLines,
                     bool paper);

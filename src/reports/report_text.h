// An estimate report written straight to a text file, with no print dialog:
// the same bytes the print pipeline writes for "Print to Fi&le" with "ASCII
// File Format" (the cover sheet when asked, the page header, the lines).
// Used by the command-line companion and the tests.
#pragma once

#include <cstdint>

#include "reports/report.h"

// The sink that writes lines to pc->textFile (rules write nothing).
extern const ReportSink kReportTextSink;

// Creates (or truncates) `path` as pc's text file, then writes the cover
// sheet of `info` when pc->coverSheet is set and the page header dated
// `date` unless the range kind is 1. kDone, or kNotDone when the file cannot be
// created or written.
[[nodiscard]] Code ReportTextStart(PrintContext* pc, const char* path, const char* date, const uint8_t* info);
// Closes the file: kDone, or kNotDone when a write failed on the way.
[[nodiscard]] Code ReportTextEnd(PrintContext* pc);

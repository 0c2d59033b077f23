// A table as CSV text: UTF-8 with a byte order mark, CR LF line ends, the
// labels as the first record (header lines joined by a blank), then one
// record per row. Numbers are plain digits in the cell's decimals (no
// thousands commas, no "$", no suffix), dates "YYYY-MM-DD HH:MM:SS" in local
// time, texts quoted when they hold a comma, a quote or a line end. A text
// that begins with "=", "+", "-" or "@" gets a leading apostrophe, so a
// spreadsheet reading the file takes it as text and never runs it.
#pragma once

#include <cstddef>

#include "exchange/export_table.h"
#include "platform/os/code.h"

// Where the bytes go: `write` takes the next `n` bytes; a failure code stops
// the export and is returned.
struct ExportOutput {
  Code (*write)(void* ctx, const char* bytes, size_t n);
  void* ctx;
};

// Writes the CSV of `t` through `out` in blocks of about 64 KB. kDone, the
// row callback's failure, the output's failure, or kOutOfMemory.
[[nodiscard]] Code ExportCsvWrite(const ExportTable& t, const ExportOutput& out);

// The text of one number cell as the CSV writes it ("1234.50", "-3"; a value
// not finite gives "!TooLarge!"). Returns the length.
size_t ExportCsvNumber(double value, int decimals, char* out, size_t size);

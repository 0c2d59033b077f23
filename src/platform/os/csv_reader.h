// CSV text as every importer reads it, one record at a time.
//
// The one rule for line ends, quotes, the byte order mark and encodings:
//   - the bytes are UTF-8 and are passed on unconverted (the callers convert
//     each cell to Windows-1252); a UTF-8 byte order mark at the very start
//     is skipped;
//   - cells are separated by commas; a cell that starts with a double quote
//     runs to the closing quote, a doubled quote inside it is one quote, and
//     it may hold commas and line ends (kept as they are in the file);
//   - a record ends with LF, CR LF or a lone CR, or at the end of the text;
//     each of them counts one line;
//   - a line with nothing at all on it holds no record and is skipped;
//   - refused, with the line the record starts on: a quoted cell not closed,
//     text after a closing quote, a quote inside a cell that does not start
//     with one, a NUL byte, a cell longer than `maxCell` bytes, a record of
//     more than `maxCells` cells, and input longer than `maxBytes` (so a file
//     that never ends, a link to a device, is refused rather than read until
//     memory runs out).
//
// The reader holds one record at a time: memory does not grow with the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/os/code.h"

// Far beyond the CSV of any full item table or item database; keeps a wrong
// file from filling memory.
inline constexpr uint64_t kCsvMaxFileBytes = 256ull * 1024 * 1024;
inline constexpr int kCsvMaxCellsLimit = 64;

struct CsvLimits {
  size_t maxCell = 4096;                 // bytes of one cell, after quotes are undone
  int maxCells = kCsvMaxCellsLimit;      // cells of one record, at most kCsvMaxCellsLimit
  uint64_t maxBytes = kCsvMaxFileBytes;  // of the whole input
};

// Fills `buf` with up to `size` bytes of the input: the count, 0 at its end,
// or -1 when it cannot be read.
using CsvReadFn = long (*)(void* ctx, char* buf, size_t size);

struct CsvError {
  long line;         // where the refused record starts (1 = the first line); 0 for the whole input
  char reason[160];  // in English, UTF-8, without the line
};

struct CsvReader;

// A reader over `n` bytes in memory (they must outlive it), or over what
// `read` delivers. 0, or kOutOfMemory (*out null).
[[nodiscard]] Code CsvReaderOpenBytes(const char* bytes, size_t n, const CsvLimits& limits, CsvReader** out);
[[nodiscard]] Code CsvReaderOpenSource(CsvReadFn read, void* ctx, const CsvLimits& limits, CsvReader** out);
void CsvReaderClose(CsvReader* r);

enum CsvResult : int {
  kCsvRecord,  // a record was read: its cells are below
  kCsvEnd,     // no more records
  kCsvBad,     // the input is refused: *error says where and why
};
[[nodiscard]] CsvResult CsvRecordRead(CsvReader* r, CsvError* error);

// The record last read: its cells (bytes as in the file, quotes undone,
// valid until the next read) and the line it starts on.
int CsvRecordCells(const CsvReader* r);
std::string_view CsvRecordCell(const CsvReader* r, int i);
long CsvRecordLine(const CsvReader* r);
// The line the reader stands on: after kCsvEnd, one past the last line.
long CsvReaderLine(const CsvReader* r);

#include "platform/os/csv_reader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/os/mem.h"

namespace {

constexpr size_t kWindowBytes = 64 * 1024;
constexpr int kNoByte = -1;

}  // namespace

struct CsvReader {
  CsvLimits limits;
  CsvReadFn read;  // null: the bytes are all in memory
  void* ctx;
  char* window;  // owned, for a source
  const char* p;
  const char* end;
  uint64_t delivered;  // bytes the input has given so far
  bool atEnd;          // the input has nothing more
  bool readFailed;
  bool tooLong;
  bool started;  // the byte order mark was looked for
  long line;
  // The record: cell i is cells[start[i]] .. cells[start[i + 1]), each ended
  // by a NUL of its own (not counted).
  long recordLine;
  int count;
  size_t start[kCsvMaxCellsLimit + 1];
  char* cells;
  size_t used;
  size_t capacity;
};

namespace {

bool Refill(CsvReader* r) {
  if (!r->read || r->atEnd || r->readFailed || r->tooLong) return false;
  long n = r->read(r->ctx, r->window, kWindowBytes);
  if (n < 0) {
    r->readFailed = true;
    return false;
  }
  if (n == 0) {
    r->atEnd = true;
    return false;
  }
  r->delivered += static_cast<uint64_t>(n);
  if (r->delivered > r->limits.maxBytes) {
    r->tooLong = true;
    return false;
  }
  r->p = r->window;
  r->end = r->window + n;
  return true;
}

inline int Peek(CsvReader* r) {
  if (r->p == r->end && !Refill(r)) return kNoByte;
  return static_cast<unsigned char>(*r->p);
}

inline void Skip(CsvReader* r) { ++r->p; }

CsvResult Refuse(CsvError* error, long line, const char* format, ...) __attribute__((format(printf, 3, 4)));
CsvResult Refuse(CsvError* error, long line, const char* format, ...) {
  error->line = line;
  va_list args;
  va_start(args, format);
  std::vsnprintf(error->reason, sizeof error->reason, format, args);
  va_end(args);
  return kCsvBad;
}

// Why the input gave out, when it was not its end.
bool InputFailed(const CsvReader* r, CsvError* error) {
  if (r->tooLong) {
    Refuse(error, 0, "the input is longer than %llu bytes", static_cast<unsigned long long>(r->limits.maxBytes));
    return true;
  }
  if (r->readFailed) {
    Refuse(error, 0, "the input cannot be read");
    return true;
  }
  return false;
}

// Skips the line end at the reader (LF, CR LF or CR) and counts its line.
void LineEndSkip(CsvReader* r, int c) {
  Skip(r);
  if (c == '\r' && Peek(r) == '\n') Skip(r);
  ++r->line;
}

bool Put(CsvReader* r, char c) {
  if (r->used - r->start[r->count] >= r->limits.maxCell) return false;
  r->cells[r->used++] = c;
  return true;
}

// Skips a byte order mark at the very start. A slow source may deliver
// fewer than three bytes at a time: the window is filled until it holds three.
void OrderMarkSkip(CsvReader* r) {
  r->started = true;
  if (r->read) {
    size_t have = 0;
    while (have < 3 && !r->atEnd && !r->readFailed && !r->tooLong) {
      long n = r->read(r->ctx, r->window + have, kWindowBytes - have);
      if (n < 0) {
        r->readFailed = true;
      } else if (n == 0) {
        r->atEnd = true;
      } else {
        have += static_cast<size_t>(n);
        r->delivered += static_cast<uint64_t>(n);
        if (r->delivered > r->limits.maxBytes) r->tooLong = true;
      }
    }
    r->p = r->window;
    r->end = r->window + (r->tooLong ? 0 : have);
  }
  if (r->end - r->p >= 3 && std::memcmp(r->p, "\xEF\xBB\xBF", 3) == 0) r->p += 3;
}

CsvResult TooLong(CsvReader* r, CsvError* error) {
  return Refuse(error, r->recordLine, "a cell longer than %zu bytes", r->limits.maxCell);
}

CsvResult NulByte(CsvReader* r, CsvError* error) {
  return Refuse(error, r->recordLine, "the text holds a control character (a NUL byte)");
}

// Reads a cell that starts with a quote, the quote not yet skipped.
CsvResult QuotedCellRead(CsvReader* r, CsvError* error) {
  const long opened = r->line;
  Skip(r);
  for (;;) {
    int c = Peek(r);
    if (c == kNoByte) {
      if (InputFailed(r, error)) return kCsvBad;
      return Refuse(error, r->recordLine, "the quoted cell opened on line %ld is not closed", opened);
    }
    Skip(r);
    if (c == '"') {
      if (Peek(r) != '"') break;
      Skip(r);  // a doubled quote is one
    } else if (c == '\0') {
      return NulByte(r, error);
    } else if (c == '\r' || c == '\n') {
      // Kept as in the file; one line however it ends.
      if (!Put(r, static_cast<char>(c))) return TooLong(r, error);
      if (c == '\r' && Peek(r) == '\n') {
        Skip(r);
        if (!Put(r, '\n')) return TooLong(r, error);
      }
      ++r->line;
      continue;
    }
    if (!Put(r, static_cast<char>(c))) return TooLong(r, error);
  }
  int c = Peek(r);
  if (c != kNoByte && c != ',' && c != '\r' && c != '\n')
    return Refuse(error, r->recordLine, "text after the closing quote of a cell");
  return kCsvRecord;
}

CsvResult PlainCellRead(CsvReader* r, CsvError* error) {
  for (;;) {
    int c = Peek(r);
    if (c == kNoByte || c == ',' || c == '\r' || c == '\n') return kCsvRecord;
    if (c == '"') return Refuse(error, r->recordLine, "a quote inside a cell that does not start with one");
    if (c == '\0') return NulByte(r, error);
    if (!Put(r, static_cast<char>(c))) return TooLong(r, error);
    Skip(r);
  }
}

}  // namespace

namespace {

[[nodiscard]] Code ReaderMake(const CsvLimits& limits, CsvReader** out) {
  *out = nullptr;
  auto* r = static_cast<CsvReader*>(MemAllocZero(sizeof(CsvReader)));
  if (!r) return kOutOfMemory;
  r->limits = limits;
  if (r->limits.maxCells <= 0 || r->limits.maxCells > kCsvMaxCellsLimit) r->limits.maxCells = kCsvMaxCellsLimit;
  // Every cell at its longest with its NUL.
  r->capacity = static_cast<size_t>(r->limits.maxCells) * (r->limits.maxCell + 1);
  r->cells = static_cast<char*>(MemAlloc(r->capacity));
  if (!r->cells) {
    MemFree(r);
    return kOutOfMemory;
  }
  r->line = 1;
  *out = r;
  return kDone;
}

}  // namespace

Code CsvReaderOpenBytes(const char* bytes, size_t n, const CsvLimits& limits, CsvReader** out) {
  if (Code c = ReaderMake(limits, out); c != kDone) return c;
  CsvReader* r = *out;
  r->p = bytes;
  r->end = bytes + (n > r->limits.maxBytes ? 0 : n);
  r->tooLong = n > r->limits.maxBytes;
  r->atEnd = true;
  return kDone;
}

Code CsvReaderOpenSource(CsvReadFn read, void* ctx, const CsvLimits& limits, CsvReader** out) {
  if (Code c = ReaderMake(limits, out); c != kDone) return c;
  CsvReader* r = *out;
  r->window = static_cast<char*>(MemAlloc(kWindowBytes));
  if (!r->window) {
    CsvReaderClose(r);
    *out = nullptr;
    return kOutOfMemory;
  }
  r->read = read;
  r->ctx = ctx;
  r->p = r->end = r->window;
  return kDone;
}

void CsvReaderClose(CsvReader* r) {
  if (!r) return;
  MemFree(r->window);
  MemFree(r->cells);
  MemFree(r);
}

CsvResult CsvRecordRead(CsvReader* r, CsvError* error) {
  error->line = 0;
  error->reason[0] = '\0';
  r->count = 0;
  r->used = 0;
  r->start[0] = 0;
  if (!r->started) OrderMarkSkip(r);
  // Lines with nothing on them hold no record.
  int c;
  while ((c = Peek(r)) == '\n' || c == '\r') LineEndSkip(r, c);
  if (c == kNoByte) return InputFailed(r, error) ? kCsvBad : kCsvEnd;
  r->recordLine = r->line;
  for (;;) {
    if (r->count == r->limits.maxCells)
      return Refuse(error, r->recordLine, "a record of more than %d cells", r->limits.maxCells);
    CsvResult got = Peek(r) == '"' ? QuotedCellRead(r, error) : PlainCellRead(r, error);
    if (got != kCsvRecord) return got;
    r->cells[r->used++] = '\0';
    r->start[++r->count] = r->used;
    c = Peek(r);
    if (c == ',') {
      Skip(r);
      continue;
    }
    if (c == kNoByte) {
      if (InputFailed(r, error)) return kCsvBad;
    } else {
      LineEndSkip(r, c);
    }
    return kCsvRecord;
  }
}

int CsvRecordCells(const CsvReader* r) { return r->count; }

std::string_view CsvRecordCell(const CsvReader* r, int i) {
  if (i < 0 || i >= r->count) return {};
  return std::string_view(r->cells + r->start[i], r->start[i + 1] - r->start[i] - 1);
}

long CsvRecordLine(const CsvReader* r) { return r->recordLine; }
long CsvReaderLine(const CsvReader* r) { return r->line; }

// The CSV reader over any bytes: it never crashes, reads within its limits,
// and gives the same records, lines and refusal whether the bytes are in
// memory or arrive in pieces of any size (the first byte chooses the piece
// size). Records written back in the canonical form read back the same.
// A reader that lost a byte at a refill boundary, or counted a CR LF split
// across two pieces as two lines, would differ between the two readings.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/csv_reader.h"

namespace {

struct Pieces {
  const char* p;
  size_t left;
  size_t step;
};

long PiecesRead(void* ctx, char* buf, size_t size) {
  auto* s = static_cast<Pieces*>(ctx);
  size_t n = s->left < s->step ? s->left : s->step;
  if (n > size) n = size;
  std::memcpy(buf, s->p, n);
  s->p += n;
  s->left -= n;
  return static_cast<long>(n);
}

struct Outcome {
  std::vector<std::vector<std::string>> records;
  std::vector<long> lines;
  int result = kCsvEnd;
  long errorLine = 0;
  std::string reason;
  bool operator==(const Outcome&) const = default;
};

Outcome ReadAll(CsvReader* r, const CsvLimits& limits) {
  Outcome out;
  CsvError error;
  CsvResult got;
  while ((got = CsvRecordRead(r, &error)) == kCsvRecord) {
    std::vector<std::string> cells;
    if (CsvRecordCells(r) < 1 || CsvRecordCells(r) > limits.maxCells) std::abort();
    for (int i = 0; i < CsvRecordCells(r); ++i) {
      std::string_view cell = CsvRecordCell(r, i);
      if (cell.size() > limits.maxCell || cell.find('\0') != std::string_view::npos) std::abort();
      cells.emplace_back(cell);
    }
    if (!out.lines.empty() && CsvRecordLine(r) <= out.lines.back()) std::abort();
    out.records.push_back(std::move(cells));
    out.lines.push_back(CsvRecordLine(r));
  }
  out.result = got;
  if (got == kCsvBad) {
    out.errorLine = error.line;
    out.reason = error.reason;
  }
  CsvReaderClose(r);
  return out;
}

std::string Written(const std::vector<std::vector<std::string>>& records) {
  std::string out;
  for (const auto& cells : records) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i) out += ',';
      out += '"';
      for (char c : cells[i]) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += '\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t step = 1 + data[0] % 16;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;
  CsvLimits limits;
  limits.maxCell = 64;
  limits.maxCells = 8;
  limits.maxBytes = 4096;

  CsvReader* r = nullptr;
  if (CsvReaderOpenBytes(text, n, limits, &r) != kDone) return 0;
  Outcome whole = ReadAll(r, limits);
  Pieces pieces{text, n, step};
  if (CsvReaderOpenSource(PiecesRead, &pieces, limits, &r) != kDone) return 0;
  Outcome pieced = ReadAll(r, limits);
  if (!(whole == pieced)) std::abort();

  if (whole.result == kCsvEnd) {
    std::string again = Written(whole.records);
    CsvLimits roomy = limits;
    roomy.maxBytes = again.size() + 1;
    if (CsvReaderOpenBytes(again.data(), again.size(), roomy, &r) != kDone) return 0;
    Outcome back = ReadAll(r, roomy);
    // Cells holding only line ends are records of their own when quoted.
    if (back.result != kCsvEnd || back.records != whole.records) std::abort();
  }
  return 0;
}

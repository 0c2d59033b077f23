// tarvik-est add FILE ITEMS.csv
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "est_commands.h"
#include "estimate/estimate_add_csv.h"
#include "platform/os/tick.h"
#include "store/est_file.h"
#include "store/est_format.h"

namespace {

// Far beyond any CSV of a full item table; keeps a wrong file from filling memory.
constexpr long kCsvMaxBytes = 256L * 1024 * 1024;

// On false the reason has already been printed and out may hold part of the file, so the caller
// only has to stop.
bool ReadWhole(const char* path, std::string* out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "tarvik-est: cannot read %s: %s\n", path, std::strerror(errno));
    return false;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    out->append(buf, n);
    // Checked after each chunk, so the text overshoots the limit by at most one 65536-byte buffer;
    // a file of exactly kCsvMaxBytes still passes.
    if (static_cast<long>(out->size()) > kCsvMaxBytes) {
      std::fprintf(stderr, "tarvik-est: %s is larger than %ld bytes\n", path, kCsvMaxBytes);
      std::fclose(f);
      return false;
    }
  }
  // fread gives 0 both at the end of the file and on an error; only the stream's error flag tells
  // them apart, and it must be read before fclose.
  bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) std::fprintf(stderr, "tarvik-est: cannot read %s\n", path);
  return !failed;
}

}  // namespace

int CommandAdd(int argc, char** argv) {
  if (argc != 2) return Usage();
  const char* name = argv[0];
  const char* csvPath = argv[1];
  std::string csv;
  if (!ReadWhole(csvPath, &csv)) return 1;

  EstFileHandle* h = nullptr;
  Code c = EstFileOpen(name, 0, OF_READWRITE, &h);
  if (c == kEstOldFile) {
    (void)EstFileClose(h, false);
    std::fprintf(stderr, "tarvik-est: %s is an estimate of the older format; open it in Tarvik first\n", name);
    return 1;
  }
  if (CodeIsFailure(c)) {
    PrintFailure(c, name);
    return 1;
  }
  long added = 0;
  ItemCsvError error;
  c = EstimateAddCsv(h, csv.data(), csv.size(), TimeStampToSlot(TimeNow()), &added, &error);
  // kNotDone is the case where error holds a CSV line and reason to show; the failures below have
  // only a code to print.
  if (c == kNotDone) {
    (void)EstFileClose(h, false);
    std::fprintf(stderr, "tarvik-est: %s:%ld: %s\n", csvPath, error.line, error.reason);
    return 1;
  }
  if (CodeIsFailure(c)) {
    PrintFailure(c, name);
    (void)EstFileClose(h, false);
    return 1;
  }
  // The count is printed only once this close has succeeded.
  if (c = EstFileClose(h, true); CodeIsFailure(c)) {
    PrintFailure(c, name);
    (void)EstFileClose(h, false);
    return 1;
  }
  std::printf("%ld item%s added\n", added, added == 1 ? "" : "s");
  return 0;
}

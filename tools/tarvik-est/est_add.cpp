// tarvik-est add FILE ITEMS.csv
#include <cstdio>
#include <string>

#include "est_commands.h"
#include "estimate/estimate_add_csv.h"
#include "estimate/estimate_file_create.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "platform/os/tick.h"
#include "store/est_file.h"
#include "store/est_format.h"

namespace {

// Far beyond any CSV of a full item table; keeps a wrong file from filling memory.
constexpr size_t kCsvMaxBytes = size_t{256} * 1024 * 1024;

bool ReadWhole(const char* path, std::string* out) {
  char* data = nullptr;
  size_t size = 0;
  if (FileStatus st = FileReadWhole(path, kCsvMaxBytes + 1, &data, &size); st != kFileOk) {
    std::fprintf(stderr, "tarvik-est: cannot read %s: %s\n", path, FileStatusText(st));
    return false;
  }
  bool fits = size <= kCsvMaxBytes;
  if (fits) out->assign(data, size);
  MemFree(data);
  if (!fits) std::fprintf(stderr, "tarvik-est: %s is larger than %zu bytes\n", path, kCsvMaxBytes);
  return fits;
}

// A failed append: the handle is closed without commit and the file cut back
// to what it held before, then the failure is told.
int AddFailed(EstFileHandle* h, Code c, const char* name, const EstFileMark& mark) {
  (void)EstFileClose(h, false);
  (void)EstFileMarkRestore(name, &mark);
  PrintFailure(c, name);
  return 1;
}

}  // namespace

int CommandAdd(int argc, char** argv) {
  if (argc != 2) return Usage();
  const char* name = argv[0];
  const char* csvPath = argv[1];
  std::string csv;
  if (!ReadWhole(csvPath, &csv)) return 1;

  EstFileMark mark;
  FileLastFailureClear();
  if (Code c = EstFileMarkTake(name, &mark); c != kDone) {
    PrintFailure(c, name);
    return 1;
  }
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
  if (c == kNotDone) {
    (void)EstFileClose(h, false);
    std::fprintf(stderr, "tarvik-est: %s:%ld: %s\n", csvPath, error.line, error.reason);
    return 1;
  }
  if (CodeIsFailure(c)) return AddFailed(h, c, name, mark);
  if (c = EstFileClose(h, true); CodeIsFailure(c)) return AddFailed(h, c, name, mark);
  std::printf("%ld item%s added\n", added, added == 1 ? "" : "s");
  return 0;
}

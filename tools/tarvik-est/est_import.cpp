// tarvik-est import-quantities FILE QTY.csv
//
// Sets the takeoff quantities of the estimate's items from a CSV keyed by
// item code (columns code, quantity, and optionally section and location;
// see src/exchange/quantity_import.h). Every row is checked first; a row
// that is refused prints "QTY.csv:LINE: reason", exits 1 and leaves FILE
// untouched.
#include <cstdio>

#include "est_commands.h"
#include "estimate/estimate_file_create.h"
#include "exchange/quantity_import.h"
#include "platform/os/csv_reader.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "store/est_file.h"
#include "store/est_format.h"

int CommandImportQuantities(int argc, char** argv) {
  if (argc != 2) return Usage();
  const char* name = argv[0];
  const char* csvPath = argv[1];
  char* data = nullptr;
  size_t size = 0;
  if (FileStatus st = FileReadWhole(csvPath, kCsvMaxFileBytes + 1, &data, &size); st != kFileOk) {
    std::fprintf(stderr, "tarvik-est: cannot read %s: %s\n", csvPath, FileStatusText(st));
    return 1;
  }
  if (size > kCsvMaxFileBytes) {
    MemFree(data);
    std::fprintf(stderr, "tarvik-est: %s is larger than %llu bytes\n", csvPath,
                 static_cast<unsigned long long>(kCsvMaxFileBytes));
    return 1;
  }
  EstFileMark mark;
  FileLastFailureClear();
  if (Code c = EstFileMarkTake(name, &mark); c != kDone) {
    MemFree(data);
    PrintFailure(c, name);
    return 1;
  }
  EstFileHandle* h = nullptr;
  Code c = EstFileOpen(name, 0, OF_READWRITE, &h);
  if (c == kEstOldFile) {
    (void)EstFileClose(h, false);
    MemFree(data);
    std::fprintf(stderr, "tarvik-est: %s is an estimate of the older format; open it in Tarvik first\n", name);
    return 1;
  }
  if (CodeIsFailure(c)) {
    MemFree(data);
    PrintFailure(c, name);
    return 1;
  }
  QuantityImportResult result;
  QuantityImportError error;
  c = QuantityImport(h, data, size, &result, &error);
  MemFree(data);
  if (c == kNotDone) {
    (void)EstFileClose(h, false);
    std::fprintf(stderr, "tarvik-est: %s:%ld: %s\n", csvPath, error.line, error.reason);
    return 1;
  }
  if (!CodeIsFailure(c))
    c = EstFileClose(h, true);
  else
    (void)EstFileClose(h, false);
  if (CodeIsFailure(c)) {
    (void)EstFileMarkRestore(name, &mark);
    PrintFailure(c, name);
    return 1;
  }
  std::printf("%ld of %ld item%s changed\n", result.changed, result.rows, result.rows == 1 ? "" : "s");
  return 0;
}

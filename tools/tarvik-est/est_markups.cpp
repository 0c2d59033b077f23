// tarvik-est markups FILE MARKUPS.csv: appends the markups, sales taxes and
// bonds of the CSV to the estimate, every row checked first, all or none.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "est_commands.h"
#include "estimate/markup_csv.h"
#include "estimate/totals.h"
#include "platform/os/csv_reader.h"
#include "platform/os/mem.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// Reports its own failure to stderr, so the caller only has to return 1. `out` may hold part of
// the file when the result is false.
bool ReadAll(const char* path, std::string* out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "tarvik-est: cannot read %s: %s\n", path, std::strerror(errno));
    return false;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    out->append(buf, n);
    // Checked after each chunk, so an oversized file stops at most 65536 bytes past the limit. A
    // file of exactly the limit is accepted.
    if (out->size() > kCsvMaxFileBytes) {
      std::fprintf(stderr, "tarvik-est: %s is too large for a markup file\n", path);
      std::fclose(f);
      return false;
    }
  }
  // fread gives 0 both at the end of the file and on an error; only ferror tells a complete read
  // from a cut one.
  bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) std::fprintf(stderr, "tarvik-est: cannot read %s: %s\n", path, std::strerror(errno));
  return !failed;
}

}  // namespace

int CommandMarkups(int argc, char** argv) {
  if (argc != 2) return Usage();
  std::string text;
  if (!ReadAll(argv[1], &text)) return 1;
  // Every return from here on has to free `parsed`.
  auto* parsed = static_cast<MarkupCsvResult*>(MemAlloc(sizeof(MarkupCsvResult)));
  if (!parsed) {
    PrintFailure(kOutOfMemory, argv[1]);
    return 1;
  }
  MarkupCsvError error{};
  // The whole CSV is parsed before the estimate is opened, so a refused row ends the command with
  // the estimate untouched.
  Code c = MarkupCsvRead(text.data(), text.size(), parsed, &error);
  if (c == kNotDone) {
    std::fprintf(stderr, "%s:%ld: %s\n", argv[1], error.line, error.reason);
    MemFree(parsed);
    return 1;
  }
  if (c != kDone) {
    PrintFailure(c, argv[1]);
    MemFree(parsed);
    return 1;
  }
  EstFileHandle* h = nullptr;
  if (c = EstFileOpen(argv[0], 0, OF_READWRITE, &h); c != kDone) {
    PrintFailure(c, argv[0]);
    MemFree(parsed);
    return 1;
  }
  int32_t haveMarkups = TableCount(h, kMarkupTable, kMarkupRecordType);
  int32_t haveBonds = TableCount(h, kMarkupTable, kBondRecordType);
  // Tested before the first append: reaching a maximum exactly is allowed, while one markup or
  // bond too many refuses the whole CSV.
  if (haveMarkups + parsed->markupCount > kMarkupsMax || haveBonds + parsed->bondCount > kBondsMax) {
    std::fprintf(stderr, "%s: an estimate has at most %d markups and %d bonds (it has %d and %d)\n", argv[1],
                 kMarkupsMax, kBondsMax, haveMarkups, haveBonds);
    (void)EstFileClose(h, false);
    MemFree(parsed);
    return 1;
  }
  int32_t first = 0;
  EstFileBulkBegin(h);
  if (parsed->markupCount)
    c = RecordsAppend(h, kMarkupTable, kMarkupRecordType, parsed->markupCount, parsed->markups, sizeof(MarkupRecord),
                      &first);
  if (c == kDone && parsed->bondCount)
    c = RecordsAppend(h, kMarkupTable, kBondRecordType, parsed->bondCount, parsed->bonds, sizeof(BondRecord), &first);
  // The bulk section is ended even after a failed append. Its own code counts only when the
  // appends succeeded, so the first failure is the one reported.
  Code end = EstFileBulkEnd(h);
  if (c == kDone) c = end;
  // Grouped by kind as the program keeps them.
  Totals t{};
  if (c == kDone) c = MarkupsLoad(h, &t);
  // Also runs when the load was skipped, which is why `t` starts zeroed.
  TotalsFree(&t);
  if (c != kDone) {
    PrintFailure(c, argv[0]);
    (void)EstFileClose(h, false);
    MemFree(parsed);
    return 1;
  }
  // Closing can still fail, so the success line waits for its result.
  if (c = EstFileClose(h, true); c != kDone) {
    PrintFailure(c, argv[0]);
    MemFree(parsed);
    return 1;
  }
  std::printf("%d markups and %d bonds added\n", parsed->markupCount, parsed->bondCount);
  MemFree(parsed);
  return 0;
}

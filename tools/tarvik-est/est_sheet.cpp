// tarvik-est sheet FILE --filter N [--db PATH]
//
// The estimate as the sheet shows it through filter N, as JSON: the filter's
// name and column labels, then every row with its kind and the text of each
// cell. User filters (21..99, and 1..20 saved over the built-ins) come from
// Tarvik.cfg in the settings directory when it exists; it is never created
// here. --db opens an item database read-only for the names the cells look
// up. The view is built on a temporary copy, so FILE is left byte for byte as
// it was.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "est_commands.h"
#include "estimate/sort_table.h"
#include "platform/os/file.h"
#include "platform/os/settings_dir.h"
#include "sheet/cell_text.h"
#include "sheet/filter.h"
#include "sheet/filter_cfg.h"
#include "sheet/sheet_filters.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

const char* KindName(int16_t type) {
  switch (type) {
    case kTypeItem:
      return "item";
    case kTypeScratch32:
      return "heading";
    case kTypeScratch33:
      return "total";
    case kTypeScratch34:
      return "heading-total";
    case kTypeFreePlaceholder:
      return "separator";
    case kTypeAssembly:
      return "assembly";
    default:
      return "other";
  }
}

Code LoadFilter(int number, Filter** f) {
  char path[1024];
  const bool cfg =
      number > 0 && number < kFilterSlots && SettingsDirPath(kCfgFileName, path, sizeof path) && FileExists(path);
  if (!cfg) return FilterLoadResource(number, f);
  Code c = FilterLoad(number, f);
  if (c != kDone) {
    FilterRelease(*f);
    *f = nullptr;
  }
  return c;
}

int Sheet(const char* copy, const char* name, Filter* f) {
  EstFileHandle* h = nullptr;
  Code c = EstFileOpen(copy, 1, OF_READWRITE, &h);  // temporary: deleted when closed
  if (c == kEstOldFile) {
    (void)EstFileClose(h, false);
    std::fprintf(stderr, "tarvik-est: %s is an estimate of the older format; open it in Tarvik first\n", name);
    return 1;
  }
  if (CodeIsFailure(c)) {
    PrintFailure(c, name);
    return 1;
  }
  SortHooksInstall();
  SheetFilters s;
  s.current = f;
  int16_t table = 0;
  c = SheetFilterRows(&s, h, &table);
  if (CodeIsFailure(c)) {
    PrintFailure(c, name);
    (void)EstFileClose(h, false);
    return 1;
  }
  const FilterHeader& hd = *f->header;
  std::printf("{\"filter\": %d, \"name\": ", hd.number);
  PrintJsonString(hd.name, sizeof hd.name);
  std::printf(", \"columns\": [");
  for (int i = 0; i < hd.columnCount; ++i) {
    std::printf("%s", i ? ", " : "");
    const char* label = FilterLabel(f, i);
    PrintJsonString(label, std::strlen(label));
  }
  std::printf("], \"rows\": [");
  const int32_t count = TableCount(h, table, kTypeItem);
  CellContext ctx{h, hd.sortKeyCount > 0 ? &f->sortKeys[0] : nullptr};
  int rc = 0;
  for (int32_t r = 0; r < count; ++r) {
    uint8_t record[400];
    if (Code rr = RecordRead(h, table, kTypeItem, r, record, sizeof record); rr != kDone) {
      std::printf("]}\n");
      PrintFailure(rr, name);
      rc = 1;
      break;
    }
    int16_t kind;
    std::memcpy(&kind, record + 8, sizeof kind);
    std::printf("%s\n    {\"kind\": \"%s\", \"cells\": [", r ? "," : "", KindName(kind));
    for (int i = 0; i < hd.columnCount; ++i) {
      char text[kCellTextSize];
      FilterBinding b;
      std::memcpy(&b, &f->bindings[i], sizeof b);
      size_t n = CellText(ctx, b, record, text, sizeof text);
      std::printf("%s", i ? ", " : "");
      PrintJsonString(text, n);
    }
    std::printf("]}");
  }
  if (rc == 0) std::printf("\n  ]}\n");
  (void)EstFileClose(h, false);
  return rc;
}

}  // namespace

int CommandSheet(int argc, char** argv) {
  if (argc < 1) return Usage();
  const char* name = argv[0];
  const char* filterText = nullptr;
  const char* db = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char** slot = std::strcmp(argv[i], "--filter") == 0 ? &filterText
                        : std::strcmp(argv[i], "--db") == 0   ? &db
                                                              : nullptr;
    if (!slot || i + 1 == argc) return Usage();
    *slot = argv[++i];
  }
  if (!filterText) return Usage();
  char* end = nullptr;
  long number = std::strtol(filterText, &end, 10);
  if (*filterText == '\0' || *end != '\0' || number < 0 || number > 65535) {
    std::fprintf(stderr, "tarvik-est: filter %s is not a number 0..65535\n", filterText);
    return 1;
  }
  Filter* f = nullptr;
  if (Code c = LoadFilter(static_cast<int>(number), &f); c != kDone) {
    PrintFailure(c, filterText);
    FilterCfgClose();
    return 1;
  }
  FilterCfgClose();
  // The rows are a sort table written into the file: they are built on a copy.
  int rc = RunOnCopy(name, db, "tsh", "sheet", [&](const char* copy) { return Sheet(copy, name, f); });
  FilterRelease(f);
  return rc;
}

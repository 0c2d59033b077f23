// tarvik-est export FILE [--filter N] (--xlsx OUT | --csv OUT) [--view sheet|totals|takeoff] [--db PATH]
//
// A view of the estimate as a workbook or CSV file: the Estimate Sheet
// through filter N (1 when not given; user filters from Tarvik.cfg in the
// settings directory when it exists), the Totals Page, or the Item Takeoff
// view. --db opens an item database read-only for the names the cells look
// up. The view is built on a temporary copy, so FILE is left byte for byte as
// it was; OUT is written under a side name and renamed into place.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "est_commands.h"
#include "estimate/sort_table.h"
#include "exchange/export_file.h"
#include "exchange/export_view.h"
#include "platform/os/file.h"
#include "platform/os/settings_dir.h"
#include "sheet/filter.h"
#include "sheet/filter_cfg.h"
#include "sheet/sheet_filters.h"
#include "store/est_file.h"

namespace {

constexpr int kViewSheet = 0, kViewTotals = 1, kViewTakeoff = 2;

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

// The estimate's name without its folders: the workbook's title.
const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

int Export(const char* copy, const char* name, int view, const Filter* f, const char* out, int format) {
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
  FileLastFailureClear();
  c = view == kViewTotals ? ExportTotalsView(h, nullptr, BaseName(name), out, format)
                          : ExportSheetView(h, f, nullptr, BaseName(name), out, format);
  (void)EstFileClose(h, false);
  if (CodeIsFailure(c)) {
    PrintFailure(c, c >= 9500 && c < 9550 ? out : name);
    return 1;
  }
  return 0;
}

}  // namespace

int CommandExport(int argc, char** argv) {
  if (argc < 1) return Usage();
  const char* name = argv[0];
  const char *filterText = nullptr, *db = nullptr, *xlsx = nullptr, *csv = nullptr, *viewText = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char** slot = std::strcmp(argv[i], "--filter") == 0 ? &filterText
                        : std::strcmp(argv[i], "--db") == 0   ? &db
                        : std::strcmp(argv[i], "--xlsx") == 0 ? &xlsx
                        : std::strcmp(argv[i], "--csv") == 0  ? &csv
                        : std::strcmp(argv[i], "--view") == 0 ? &viewText
                                                              : nullptr;
    if (!slot || *slot || i + 1 == argc) return Usage();
    *slot = argv[++i];
  }
  if (!xlsx == !csv) return Usage();
  int view = kViewSheet;
  if (viewText) {
    if (std::strcmp(viewText, "totals") == 0) {
      view = kViewTotals;
    } else if (std::strcmp(viewText, "takeoff") == 0) {
      view = kViewTakeoff;
    } else if (std::strcmp(viewText, "sheet") != 0) {
      std::fprintf(stderr, "tarvik-est: the view %s is not sheet, totals or takeoff\n", viewText);
      return 2;
    }
  }
  long number = 1;
  if (filterText) {
    char* end = nullptr;
    number = std::strtol(filterText, &end, 10);
    if (*filterText == '\0' || *end != '\0' || number < 0 || number > 65535) {
      std::fprintf(stderr, "tarvik-est: filter %s is not a number 0..65535\n", filterText);
      return 1;
    }
  }
  if (view == kViewTakeoff) number = SheetFilterForView(2, 0);
  Filter* f = nullptr;
  if (view != kViewTotals) {
    if (Code c = LoadFilter(static_cast<int>(number), &f); c != kDone) {
      PrintFailure(c, filterText ? filterText : "1");
      FilterCfgClose();
      return 1;
    }
    FilterCfgClose();
  }
  const char* out = xlsx ? xlsx : csv;
  const int format = xlsx ? kExportXlsx : kExportCsv;
  // The rows are a sort table written into the file: they are built on a copy.
  int rc =
      RunOnCopy(name, db, "tex", "export", [&](const char* copy) { return Export(copy, name, view, f, out, format); });
  if (f) FilterRelease(f);
  return rc;
}

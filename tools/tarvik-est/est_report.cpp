// tarvik-est report FILE NUMBER [--db PATH] [--filter N] [--from CODE --to CODE] (--text OUT | --pdf OUT)
//
// Prints report NUMBER of the estimate (801 the estimate view through
// filter N, 1 unless given; 802 Totals, 803 Takeoff Audit Trail,
// 810-812 the bills of materials by location, 820-835 totals by a
// work-breakdown list) without a window: to a tab-separated text file as the
// program's "Print to File" writes it, or to a PDF through the print
// pipeline on the offscreen platform (no display needed). The view is built on a temporary
// copy, so FILE is left byte for byte as it was. --from and --to limit the
// report to the codes between them (both included). The estimate view has
// no window: its columns sized as a share of the window take that share of
// a 100-character line. A view without rows prints nothing and writes no
// file.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "est_commands.h"
#include "est_report_pdf.h"
#include "estimate/sort_table.h"
#include "platform/os/file.h"
#include "platform/os/local_time.h"
#include "platform/os/settings_dir.h"
#include "platform/os/text.h"
#include "platform/os/tick.h"
#include "reports/report.h"
#include "reports/report_sheet.h"
#include "reports/report_text.h"
#include "sheet/filter.h"
#include "sheet/filter_cfg.h"
#include "sheet/sheet_content.h"
#include "sheet/sheet_filters.h"
#include "store/est_file.h"

namespace {

bool ParseCode(const char* text, int32_t* out) {
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (!*text || *end || v < 0 || v > INT32_MAX) {
    std::fprintf(stderr, "tarvik-est: %s is not a code 0..%d\n", text, INT32_MAX);
    return false;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

// A user filter comes from Tarvik.cfg only when that file exists: it is
// never created here.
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
  FilterCfgClose();
  return c;
}

// What a report prints its lines from.
struct Source {
  EstFileHandle* h;
  int command;
  SheetContent* sheet;  // the estimate view's rows
  int columns;
};

Code SourceLines(void* ctx, PrintContext* pc, const ReportSink& sink) {
  const Source* s = static_cast<const Source*>(ctx);
  if (s->sheet) return ReportSheetPrint(s->sheet, s->columns, pc, sink);
  return ReportLinesPrint(s->h, s->command, pc, sink);
}

int Report(const char* copy, const char* name, int command, Filter* filter, int32_t from, int32_t to,
           const char* textOut, const char* pdfOut) {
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
  PrintContext pc{};
  SheetFilters filters;
  SheetContent sheet;
  Source source{h, command, nullptr, 0};
  if (filter) {
    filters.current = filter;
    if (c = SheetFilterRows(&filters, h); CodeIsFailure(c)) {
      PrintFailure(c, name);
      (void)EstFileClose(h, false);
      return 1;
    }
    sheet.filters = &filters;
    sheet.h = h;
    if (SheetRowCount(&sheet) <= 0) {
      std::fprintf(stderr, "tarvik-est: %s shows no rows through filter %d: nothing printed\n", name,
                   filter->header->number);
      (void)EstFileClose(h, false);
      return 0;
    }
    ReportSheetColumn columns[kPrintMaxColumns];
    source.sheet = &sheet;
    source.columns = ReportSheetColumnsOfFilter(filter, columns);
    char title[sizeof filter->header->name + 1];
    TextCopyN(title, sizeof title, filter->header->name, sizeof filter->header->name);
    ReportSheetDefine(columns, source.columns, title, &pc);
  } else if (c = ReportDefine(h, command, &pc); c != kDone) {
    if (CodeIsFailure(c))
      PrintFailure(c, name);
    else
      std::fprintf(stderr, "tarvik-est: %s has no work-breakdown list %d\n", name, command - 780);
    (void)EstFileClose(h, false);
    return 1;
  }
  ReportSubtitle(EstimateInfoRead(h), pc.subtitle, sizeof pc.subtitle);
  pc.rangeFrom = from;
  pc.rangeTo = to;
  if (pdfOut) {
    bool started = false;
    c = ReportPdfPrint(&pc, pdfOut, &SourceLines, &source, &started);
    (void)EstFileClose(h, false);
    if (CodeIsFailure(c)) {
      PrintFailure(c, name);
      return 1;
    }
    if (!started) {
      std::fprintf(stderr, "tarvik-est: cannot print %s\n", pdfOut);
      return 1;
    }
    return 0;
  }
  LocalTime now{};
  LocalTimeBreak(TimeNow(), &now);
  char date[32];
  LocalTimeShortDate(now, date, sizeof date);
  if (ReportTextStart(&pc, textOut, date, EstimateInfoRead(h)) != kDone) {
    std::fprintf(stderr, "tarvik-est: cannot write %s\n", textOut);
    (void)ReportTextEnd(&pc);
    (void)EstFileClose(h, false);
    return 1;
  }
  c = SourceLines(&source, &pc, kReportTextSink);
  bool written = ReportTextEnd(&pc) == kDone;
  (void)EstFileClose(h, false);
  if (CodeIsFailure(c)) {
    PrintFailure(c, name);
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "tarvik-est: cannot write %s\n", textOut);
    return 1;
  }
  return 0;
}

}  // namespace

int CommandReport(int argc, char** argv) {
  if (argc < 2) return Usage();
  const char* name = argv[0];
  char* end = nullptr;
  long number = std::strtol(argv[1], &end, 10);
  if (!*argv[1] || *end) return Usage();
  const char *db = nullptr, *fromText = nullptr, *toText = nullptr, *textOut = nullptr, *pdfOut = nullptr,
             *filterText = nullptr;
  for (int i = 2; i < argc; ++i) {
    const char** slot = std::strcmp(argv[i], "--db") == 0       ? &db
                        : std::strcmp(argv[i], "--from") == 0   ? &fromText
                        : std::strcmp(argv[i], "--to") == 0     ? &toText
                        : std::strcmp(argv[i], "--text") == 0   ? &textOut
                        : std::strcmp(argv[i], "--pdf") == 0    ? &pdfOut
                        : std::strcmp(argv[i], "--filter") == 0 ? &filterText
                                                                : nullptr;
    if (!slot || i + 1 == argc) return Usage();
    *slot = argv[++i];
  }
  if (!textOut == !pdfOut || !fromText != !toText) return Usage();
  if (pdfOut && !ReportPdfAvailable()) {
    std::fprintf(stderr, "tarvik-est: --pdf is not available in this build; use --text\n");
    return 1;
  }
  int command = static_cast<int>(number);
  if (number < kReportEstimateView || number > kReportEstimateLast ||
      (command != kReportEstimateView && !ReportKnown(command))) {
    std::fprintf(stderr, "tarvik-est: %s is no report of this program (801-803, 810-812, 820-835 but 823)\n", argv[1]);
    return 1;
  }
  if (filterText && command != kReportEstimateView) return Usage();
  int32_t from = 0, to = INT32_MAX;
  if (fromText && (!ParseCode(fromText, &from) || !ParseCode(toText, &to))) return 1;
  Filter* filter = nullptr;
  if (command == kReportEstimateView) {
    int32_t n = 1;
    if (filterText && (!ParseCode(filterText, &n) || n > 65535)) return 1;
    if (Code c = LoadFilter(static_cast<int>(n), &filter); c != kDone) {
      PrintFailure(c, filterText ? filterText : "1");
      return 1;
    }
  }
  // The report's view writes a sort table into the file: it is built on a copy.
  int rc = RunOnCopy(name, db, "tvr", "report",
                     [&](const char* copy) { return Report(copy, name, command, filter, from, to, textOut, pdfOut); });
  FilterRelease(filter);
  return rc;
}

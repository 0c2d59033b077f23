// The totals-by-location report of 15,872 items, paired in one loop:
//   to a text file: the report (view, lines, file) against writing the same
//     bytes with stdio from memory (the floor);
//   to a PDF: the report through the print dialog (answered at once),
//     PrintLine, PrintRule and PrintEnd, against a QPrinter and a QPainter
//     drawing the same lines at the same places with the same font (the
//     floor of the printing benchmark).
// The estimate view through filter 1 at 1,000 and 15,872 items to a PDF,
// against the same floor: time paired in one loop, and the peak resident
// memory each side adds while it prints (the heap trimmed and the peak reset
// before each run).
// The ratio counters are per pair: product / peer.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "estimate/estimate_add_csv.h"
#include "estimate/estimate_init.h"
#include "estimate/sort_table.h"
#include "platform/os/core_init.h"
#include "platform/os/file.h"
#include "platform/os/local_time.h"
#include "platform/os/tick.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_queue.h"
#include "reports/print_job.h"
#include "reports/report.h"
#include "reports/report_floor.h"
#include "reports/report_sheet.h"
#include "reports/report_text.h"
#include "sheet/filter.h"
#include "sheet/sheet_content.h"
#include "sheet/sheet_filters.h"
#include "shell/settings.h"
#include "store/est_file.h"
#include "store/item_cache.h"

namespace {

const int g_env = (setenv("QT_QPA_PLATFORM", "offscreen", 0), 0);
constexpr int kItems = 15872;
constexpr int kReport = 828;  // totals by location

std::string OutPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

std::string g_pdf;
EstFileHandle* g_h = nullptr;

// An estimate of `items` items in 32 locations, sections spread over three
// divisions, in a temporary file.
EstFileHandle* EstimateMake(int items, const char* name) {
  std::string path = OutPath(name);
  (void)FileDelete(path.c_str());
  EstFileHandle* h = nullptr;
  if (EstFileOpen(path.c_str(), kEstOpenTemporary, OF_CREATE | OF_READWRITE, &h) != kDone) abort();
  if (EstimateInitialize(h) != kDone) abort();
  std::string csv = "CSI Minor Section Code,Item Description,Takeoff Quantity,Labor Rate,Labor Prod,Location\n";
  char row[160];
  for (int i = 0; i < items; ++i) {
    snprintf(row, sizeof row, "%d,Item %05d placed and finished,%d.%d,%d,0.%02d,Area %02d\n", 1000 + (i * 37) % 3000, i,
             1 + i % 400, i % 10, 20 + i % 30, 1 + i % 90, i % 32);
    csv += row;
  }
  long added = 0;
  ItemCsvError error{};
  if (EstimateAddCsv(h, csv.data(), csv.size(), 1798416000, &added, &error) != kDone || added != items) abort();
  return h;
}

void Ready() {
  static bool done = [] {
    (void)g_env;
    UiStart();
    CoreInit();
    SettingsDefaults(SettingsCurrent());
    SortHooksInstall();
    g_hookPrintDialogShown.Set([](void*, HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); });
    g_hookFileDialogRun.Set([](void*, QFileDialog* d) {
      d->selectFile(QString::fromLocal8Bit(g_pdf.c_str()));
      return true;
    });
    g_h = EstimateMake(kItems, "report_bench.est");
    return true;
  }();
  (void)done;
}

// A sink that keeps the lines (and rules as "\x01first,last") for the peers.
std::vector<std::string> g_lines;
std::vector<std::vector<int16_t>> g_widths;  // the columns each line was printed with
int KeepLine(PrintContext* pc, const char* text) {
  g_lines.emplace_back(text);
  g_widths.emplace_back(pc->widths, pc->widths + pc->columns);
  return 1;
}
void KeepRule(PrintContext* pc, int first, int last) {
  g_lines.push_back("\x01" + std::to_string(first) + "," + std::to_string(last));
  g_widths.emplace_back(pc->widths, pc->widths + pc->columns);
}

PrintContext Defined() {
  PrintContext pc{};
  if (ReportDefine(g_h, kReport, &pc) != kDone) abort();
  pc.rangeTo = INT32_MAX;
  return pc;
}

// ---- Text files ----

double ProductText() {
  auto t0 = std::chrono::steady_clock::now();
  PrintContext pc = Defined();
  std::string path = OutPath("report_bench_product.txt");
  if (ReportTextStart(&pc, path.c_str(), ReportFloorDate().c_str(), nullptr) != kDone) abort();
  if (ReportLinesPrint(g_h, kReport, &pc, kReportTextSink) != kDone) abort();
  if (ReportTextEnd(&pc) != kDone) abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double PeerText(const std::string& bytes) {
  auto t0 = std::chrono::steady_clock::now();
  FILE* f = fopen(OutPath("report_bench_peer.txt").c_str(), "wb");
  if (!f) abort();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fflush(f);
  fsync(fileno(f));
  fclose(f);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// ---- PDFs ----

ReportFloorGeometry g_geo{};

double ProductPdf() {
  g_pdf = OutPath("report_bench_product.pdf");
  auto t0 = std::chrono::steady_clock::now();
  PrintContext pc = Defined();
  if (!PrintStart(0, &pc)) abort();
  g_geo = ReportFloorGeometry{pc.pageWidth, pc.pageHeight, pc.leftMargin, pc.topMargin, pc.charWidth, pc.lineHeight};
  const ReportSink sink = {&PrintLine, &PrintRule};
  if (ReportLinesPrint(g_h, kReport, &pc, sink) != kDone) abort();
  PrintEnd(&pc);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double PeerPdf(const PrintContext& def) {
  return ReportFloorPdf(def, g_geo, g_lines, g_widths, OutPath("report_bench_peer.pdf"));
}

void Report(benchmark::State& state, std::vector<double>& ratios, double product, double peer) {
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_max"] = ratios.back();
  state.counters["product_ms"] = 1000 * product / static_cast<double>(ratios.size());
  state.counters["peer_ms"] = 1000 * peer / static_cast<double>(ratios.size());
  state.counters["lines"] = static_cast<double>(g_lines.size());
}

void BM_TotalsByLocationText_Paired(benchmark::State& state) {
  Ready();
  ProductText();
  std::string bytes;
  {
    FILE* f = fopen(OutPath("report_bench_product.txt").c_str(), "rb");
    char buf[65536];
    for (size_t n; f && (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    if (f) fclose(f);
  }
  g_lines.clear();
  g_widths.clear();
  PrintContext pc = Defined();
  (void)ReportLinesPrint(g_h, kReport, &pc, ReportSink{&KeepLine, &KeepRule});
  std::vector<double> ratios;
  double product = 0, peer = 0;
  for (auto _ : state) {
    double a = ProductText(), b = PeerText(bytes);
    product += a;
    peer += b;
    ratios.push_back(a / b);
    state.SetIterationTime(a + b);
  }
  Report(state, ratios, product, peer);
}
BENCHMARK(BM_TotalsByLocationText_Paired)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_TotalsByLocationPdf_Paired(benchmark::State& state) {
  Ready();
  g_lines.clear();
  g_widths.clear();
  PrintContext def = Defined();
  (void)ReportLinesPrint(g_h, kReport, &def, ReportSink{&KeepLine, &KeepRule});
  def = Defined();
  ProductPdf();  // the geometry
  std::vector<double> ratios;
  double product = 0, peer = 0;
  for (auto _ : state) {
    double a = ProductPdf(), b = PeerPdf(def);
    product += a;
    peer += b;
    ratios.push_back(a / b);
    state.SetIterationTime(a + b);
  }
  Report(state, ratios, product, peer);
}
BENCHMARK(BM_TotalsByLocationPdf_Paired)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- The estimate view through filter 1 ----

// An estimate shown through filter 1, as the sheet holds it.
struct SheetJob {
  EstFileHandle* h = nullptr;
  Filter* filter = nullptr;
  SheetFilters filters;
  SheetContent content;
  ReportSheetColumn columns[kPrintMaxColumns];
  int count = 0;
};

SheetJob* SheetReady(int items) {
  Ready();
  static std::map<int, std::unique_ptr<SheetJob>> jobs;
  std::unique_ptr<SheetJob>& job = jobs[items];
  if (job) return job.get();
  job = std::make_unique<SheetJob>();
  job->h = EstimateMake(items, ("report_bench_sheet_" + std::to_string(items) + ".est").c_str());
  if (FilterLoadResource(1, &job->filter) != kDone) abort();
  job->filters.current = job->filter;
  if (SheetFilterRows(&job->filters, job->h) != kDone) abort();
  job->content.filters = &job->filters;
  job->content.h = job->h;
  job->count = ReportSheetColumnsOfFilter(job->filter, job->columns);
  return job.get();
}

PrintContext SheetDefined(const SheetJob& job) {
  PrintContext pc{};
  ReportSheetDefine(job.columns, job.count, job.filter->header->name, &pc);
  pc.rangeTo = INT32_MAX;
  return pc;
}

// What File > Print does in the sheet once the dialog is answered.
double ProductSheetPdf(SheetJob* job) {
  g_pdf = OutPath("report_bench_sheet_product.pdf");
  auto t0 = std::chrono::steady_clock::now();
  PrintContext pc = SheetDefined(*job);
  if (ItemCacheFlush(job->h) != kDone) abort();
  if (!PrintStart(0, &pc)) abort();
  g_geo = ReportFloorGeometry{pc.pageWidth, pc.pageHeight, pc.leftMargin, pc.topMargin, pc.charWidth, pc.lineHeight};
  const ReportSink sink = {&PrintLine, &PrintRule};
  if (ReportSheetPrint(&job->content, job->count, &pc, sink) != kDone) abort();
  PrintEnd(&pc);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The lines the peer draws: what the report hands its sink.
void SheetLinesKeep(SheetJob* job) {
  g_lines.clear();
  g_widths.clear();
  PrintContext pc = SheetDefined(*job);
  if (ReportSheetPrint(&job->content, job->count, &pc, ReportSink{&KeepLine, &KeepRule}) != kDone) abort();
}

long StatusKb(const char* key) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  size_t n = strlen(key);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, n) == 0) kb = atol(line + n);
  fclose(f);
  return kb;
}

// The resident memory `fn` adds at its peak, in KiB: the heap is trimmed
// and the peak resident size reset first, so every run starts alike.
template <typename Fn>
long PeakAddedKb(Fn fn) {
  malloc_trim(0);
  FILE* reset = fopen("/proc/self/clear_refs", "w");
  if (!reset) return -1;
  bool ok = fputs("5", reset) >= 0;
  if (fclose(reset) != 0 || !ok) return -1;
  long before = StatusKb("VmRSS:");
  fn();
  return StatusKb("VmHWM:") - before;
}

void BM_EstimateViewPdf_Paired(benchmark::State& state) {
  SheetJob* job = SheetReady(static_cast<int>(state.range(0)));
  ProductSheetPdf(job);  // builds the sort table and measures the page
  SheetLinesKeep(job);
  PrintContext def = SheetDefined(*job);
  std::vector<double> ratios;
  double product = 0, peer = 0;
  for (auto _ : state) {
    double a = ProductSheetPdf(job), b = PeerPdf(def);
    product += a;
    peer += b;
    ratios.push_back(a / b);
    state.SetIterationTime(a + b);
  }
  Report(state, ratios, product, peer);
  // Peak memory: three runs a side, alternately; the largest counts.
  long productKb = 0, peerKb = 0;
  for (int i = 0; i < 3; ++i) {
    productKb = std::max(productKb, PeakAddedKb([&] { ProductSheetPdf(job); }));
    peerKb = std::max(peerKb, PeakAddedKb([&] { PeerPdf(def); }));
  }
  state.counters["product_peak_added_kb"] = static_cast<double>(productKb);
  state.counters["peer_peak_added_kb"] = static_cast<double>(peerKb);
  state.counters["rows"] = static_cast<double>(g_lines.size());
}
BENCHMARK(BM_EstimateViewPdf_Paired)
    ->Arg(1000)
    ->Arg(15872)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

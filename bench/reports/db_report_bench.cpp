// Report 854 (unit and productivity) of 100,000 items to a PDF, paired in
// one loop: the report through the print dialog (answered at once),
// PrintLine, PrintRule and PrintEnd, against a QPrinter and a QPainter
// drawing the same lines at the same places with the same font (the floor
// of the printing benchmark, as report_bench draws it).
// The ratio counters are per pair: product / peer.
// Run: build/bench/bench/reports/db_report_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "itemdb/db_import.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "platform/os/core_init.h"
#include "platform/os/local_time.h"
#include "platform/os/tick.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_queue.h"
#include "reports/print_job.h"
#include "reports/report_database.h"
#include "reports/report_floor.h"
#include "reports/report_generators.h"
#include "shell/settings.h"

namespace {

// Static initialization runs this before UiStart is called, so the platform choice is in place by
// then. The third argument 0 keeps a value already set in the environment.
const int g_env = (setenv("QT_QPA_PLATFORM", "offscreen", 0), 0);
constexpr int kItems = 100000;
constexpr int kMinors = 1000;
constexpr int kReport = kReportDbUnitProd;

std::string OutPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The file dialog hook reads this each time it runs, so ProductPdf sets it before PrintStart.
std::string g_pdf;
std::string g_dir;

// Runs at exit: the database is shut down before its directory is deleted, and the error_code
// overload keeps a failed removal from throwing.
void RemoveAll() {
  ItemDbShutdown();
  std::error_code e;
  std::filesystem::remove_all(g_dir, e);
}

// 100,000 items with every column the report prints, in 1,000 sections.
void DatabaseMake() {
  // The system's temporary directory (TMPDIR when set).
  std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik-dbreport-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so tmpl holds the real name only after this call. g_dir is
  // set before RemoveAll is registered, since RemoveAll deletes whatever it names.
  if (!mkdtemp(tmpl.data())) abort();
  g_dir = tmpl;
  std::atexit(RemoveAll);
  DbImportSource s;
  // Sets the flag and the text together, so a kind is not filled without being marked present.
  auto put = [&s](CsvFileKind k, std::string text) {
    s.present[k] = true;
    s.text[k] = std::move(text);
  };
  put(kCsvDivisions, "code,name\n1,Division\n");
  put(kCsvMajors, "code,division,name\n1,1,Major\n");
  std::string t = "code,major,name\n";
  // Codes run from 10000 to 10999, the same range the item rows compute, so each item finds its
  // section.
  for (int m = 0; m < kMinors; ++m) t += std::to_string(10000 + m) + ",1,Minor section " + std::to_string(m) + "\n";
  put(kCsvMinors, t);
  put(kCsvFormulas,
      "code,name,unit,text,var1,unit1,var2,unit2\n1,Wall Area,sqft,Length * Height,Length,ft,Height,ft\n");
  t = "minor,code,description,takeoff_unit,formula,labor_prod,labor_rate,mat_unit,mat_conv,mat_price,mat_waste,"
      "subcon_price,equip_rate,other_price,price_code\n";
  for (int i = 0; i < kItems; ++i) {
    char row[256];
    // Item 12345 gets section 10345 and code 0012, labor production 0.07, material price 12.75,
    // subcontract price 0.01, other price 1.25 and price code 10345/12. Section and code together
    // are unique. Keep a row below 256 bytes: a truncated one loses its newline and runs into the
    // next.
    std::snprintf(row, sizeof row,
                  "%d,%04d,Generated item %d placed and finished,sqft,1,0.0%d,52.5,sqft,1.1,%.2f,5,%.2f,"
                  "95,%.2f,%d/%d\n",
                  10000 + i % kMinors, i / kMinors, i, 1 + i % 9, 1.5 + (i % 300) * 0.25, (i % 4) * 0.01,
                  (i % 2) * 1.25, 10000 + i % kMinors, i / kMinors);
    t += row;
  }
  put(kCsvItems, t);
  std::string name = g_dir + "/DBASE";
  // The import works on an exclusive open; afterwards the database is opened as shared for the
  // reports.
  if (ItemDbCreate(name.c_str()) != kDone || ItemDbOpen(name.c_str(), kItemDbExclusive) != kDone) abort();
  DbImportResult r;
  if (DbImport(s, true, &r) != kDone) abort();
  if (ItemDbOpen(name.c_str(), kItemDbShared) != kDone) abort();
}

void Ready() {
  // A function-local static, so the lambda runs on the first call only and later benchmarks reuse
  // the same database and hooks.
  static bool done = [] {
    (void)g_env;
    UiStart();
    CoreInit();
    SettingsDefaults(SettingsCurrent());
    g_hookPrintDialogShown.Set([](void*, HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); });
    g_hookFileDialogRun.Set([](void*, QFileDialog* d) {
      d->selectFile(QString::fromLocal8Bit(g_pdf.c_str()));
      return true;
    });
    DatabaseMake();
    return true;
  }();
  (void)done;
}

// Parallel to g_widths: entry i of both describes one printed line, so they are filled and cleared
// together.
std::vector<std::string> g_lines;
std::vector<std::vector<int16_t>> g_widths;
int KeepLine(PrintContext* pc, const char* text) {
  g_lines.emplace_back(text);
  // The widths are copied with each line because the context's columns may differ from one line to
  // the next.
  g_widths.emplace_back(pc->widths, pc->widths + pc->columns);
  return 1;
}
void KeepRule(PrintContext* pc, int first, int last) {
  // A rule over columns 2 to 5 is kept as the byte 1 followed by "2,5"; ReportFloorPdf tells rules
  // from text by that first byte.
  g_lines.push_back("\x01" + std::to_string(first) + "," + std::to_string(last));
  g_widths.emplace_back(pc->widths, pc->widths + pc->columns);
}

PrintContext Defined() {
  PrintContext pc{};
  if (ReportDatabaseDefine(kReport, &pc) != kDone) abort();
  pc.rangeTo = INT32_MAX;
  return pc;
}

ReportFloorGeometry g_geo{};

double PeerPdf(const PrintContext& def) {
  return ReportFloorPdf(def, g_geo, g_lines, g_widths, OutPath("db_report_bench_peer.pdf"));
}

double ProductPdf() {
  g_pdf = OutPath("db_report_bench_product.pdf");
  // The clock starts before the report is defined, so the time also covers the definition, the
  // dialog and PrintEnd.
  auto t0 = std::chrono::steady_clock::now();
  PrintContext pc = Defined();
  if (!PrintStart(0, &pc)) abort();
  // Copied after PrintStart has succeeded; PeerPdf draws with these measures, so a product run
  // must come before any peer run.
  g_geo = ReportFloorGeometry{pc.pageWidth, pc.pageHeight, pc.leftMargin, pc.topMargin, pc.charWidth, pc.lineHeight};
  const ReportSink sink = {&PrintLine, &PrintRule};
  if (ReportDatabaseLinesPrint(kReport, &pc, sink) != kDone) abort();
  PrintEnd(&pc);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_UnitProductivityPdf_Paired(benchmark::State& state) {
  Ready();
  g_lines.clear();
  g_widths.clear();
  PrintContext def = Defined();
  (void)ReportDatabaseLinesPrint(kReport, &def, ReportSink{&KeepLine, &KeepRule});
  // The keeping pass has used def as its working context, so the peer gets a fresh one.
  def = Defined();
  // The first pair starts with the peer, when g_geo would otherwise still be all zeros.
  ProductPdf();  // the geometry
  std::vector<double> ratios;
  double product = 0, peer = 0;
  for (auto _ : state) {
    // Alternates the order by the pairs already done: the peer goes first in pairs 0, 2 and 4, the
    // product in 1 and 3, so neither side always runs second.
    bool productFirst = ratios.size() % 2 == 1;
    double a = 0, b = 0;
    if (productFirst) {
      a = ProductPdf();
      b = PeerPdf(def);
    } else {
      b = PeerPdf(def);
      a = ProductPdf();
    }
    product += a;
    peer += b;
    ratios.push_back(a / b);
    // Only the product's time is reported as the iteration time; the peer shows up in the
    // counters.
    state.SetIterationTime(a);
  }
  std::sort(ratios.begin(), ratios.end());
  // The median: with five sorted ratios this is index 2.
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_max"] = ratios.back();
  state.counters["product_ms"] = 1000 * product / static_cast<double>(ratios.size());
  state.counters["peer_ms"] = 1000 * peer / static_cast<double>(ratios.size());
  state.counters["lines"] = static_cast<double>(g_lines.size());
}
// Manual time makes the benchmark use the SetIterationTime values, and the odd count gives a true
// middle ratio.
BENCHMARK(BM_UnitProductivityPdf_Paired)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

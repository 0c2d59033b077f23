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
#include "reports/report_generators.h"
#include "shell/settings.h"

namespace {

const int g_env = (setenv("QT_QPA_PLATFORM", "offscreen", 0), 0);
constexpr int kItems = 100000;
constexpr int kMinors = 1000;
constexpr int kReport = kReportDbUnitProd;

std::string OutPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

std::string g_pdf;
std::string g_dir;

void RemoveAll() {
  ItemDbShutdown();
  std::error_code e;
  std::filesystem::remove_all(g_dir, e);
}

// 100,000 items with every column the report prints, in 1,000 sections.
void DatabaseMake() {
  // The system's temporary directory (TMPDIR when set).
  std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik-dbreport-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) abort();
  g_dir = tmpl;
  std::atexit(RemoveAll);
  DbImportSource s;
  auto put = [&s](CsvFileKind k, std::string text) {
    s.present[k] = true;
    s.text[k] = std::move(text);
  };
  put(kCsvDivisions, "code,name\n1,Division\n");
  put(kCsvMajors, "code,division,name\n1,1,Major\n");
  std::string t = "code,major,name\n";
  for (int m = 0; m < kMinors; ++m) t += std::to_string(10000 + m) + ",1,Minor section " + std::to_string(m) + "\n";
  put(kCsvMinors, t);
  put(kCsvFormulas,
      "code,name,unit,text,var1,unit1,var2,unit2\n1,Wall Area,sqft,Length * Height,Length,ft,Height,ft\n");
  t = "minor,code,description,takeoff_unit,formula,labor_prod,labor_rate,mat_unit,mat_conv,mat_price,mat_waste,"
      "subcon_price,equip_rate,other_price,price_code\n";
  for (int i = 0; i < kItems; ++i) {
    char row[256];
    std::snprintf(row, sizeof row,
                  "%d,%04d,Generated item %d placed and finished,sqft,1,0.0%d,52.5,sqft,1.1,%.2f,5,%.2f,"
                  "95,%.2f,%d/%d\n",
                  10000 + i % kMinors, i / kMinors, i, 1 + i % 9, 1.5 + (i % 300) * 0.25, (i % 4) * 0.01,
                  (i % 2) * 1.25, 10000 + i % kMinors, i / kMinors);
    t += row;
  }
  put(kCsvItems, t);
  std::string name = g_dir + "/DBASE";
  if (ItemDbCreate(name.c_str()) != kDone || ItemDbOpen(name.c_str(), kItemDbExclusive) != kDone) abort();
  DbImportResult r;
  if (DbImport(s, true, &r) != kDone) abort();
  if (ItemDbOpen(name.c_str(), kItemDbShared) != kDone) abort();
}

void Ready() {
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

std::vector<std::string> g_lines;
std::vector<std::vector<int16_t>> g_widths;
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
  if (ReportDatabaseDefine(kReport, &pc) != kDone) abort();
  pc.rangeTo = INT32_MAX;
  return pc;
}

std::string DateText() {
  LocalTime t{};
  LocalTimeBreak(TimeNow(), &t);
  char date[32];
  LocalTimeShortDate(t, date, sizeof date);
  return date;
}

struct Geometry {
  int pageWidth, pageHeight, left, top, charWidth, lineHeight;
} g_geo{};

// The kept lines drawn by hand: fields in their column boxes, clipped,
// aligned one pixel inside; rules; the header on every page.
double PeerPdf(const PrintContext& def) {
  auto t0 = std::chrono::steady_clock::now();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(600);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(false);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  printer.setOutputFileName(QString::fromLocal8Bit(OutPath("db_report_bench_peer.pdf").c_str()));
  QPainter p(&printer);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(83);
  font.setWeight(QFont::Bold);
  p.setFont(font);
  p.setPen(QPen(Qt::black, 2));
  int right = g_geo.pageWidth - g_geo.left, lh = g_geo.lineHeight, y = g_geo.top, page = 1;
  std::string date = DateText();
  auto fields = [&](const char* text, const std::vector<int16_t>& widths) {
    PrintBox boxes[kPrintMaxColumns];
    int columns = static_cast<int>(widths.size());
    PrintColumnBoxes(widths.data(), columns, g_geo.charWidth, g_geo.left, right, boxes);
    PrintField f[kPrintMaxColumns];
    int n = std::min(PrintFieldsSplit(text, f), columns);
    for (int k = 0; k < n; ++k) {
      if (widths[k] == 0 || f[k].length == 0) continue;
      QRect box(boxes[k].left, y, boxes[k].right - boxes[k].left, lh);
      p.setClipRect(box);
      QString s = QString::fromLatin1(f[k].text, f[k].length);
      if (boxes[k].rightAligned)
        p.drawText(box.adjusted(0, 0, -1, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, s);
      else
        p.drawText(box.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
    }
    p.setClipping(false);
  };
  std::vector<int16_t> defWidths(def.widths, def.widths + def.columns);
  auto header = [&] {
    QRect line(g_geo.left, y, right - g_geo.left, lh);
    p.drawText(line, Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(def.title));
    p.drawText(line, Qt::AlignRight | Qt::AlignTop, QString::fromLatin1(date.c_str()));
    y += lh;
    line.moveTop(y);
    p.drawText(line, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Page %1").arg(page));
    y += 2 * lh;
    p.drawLine(g_geo.left, y + lh / 2, right, y + lh / 2);
    y += lh;
    fields(def.header, defWidths);
    y += lh;
    int mid = y + lh / 2, tenth = lh / 10;
    for (int yy : {mid - tenth - 2, mid - tenth, mid - tenth + 2, mid + tenth}) p.drawLine(g_geo.left, yy, right, yy);
    y += lh;
  };
  header();
  for (size_t i = 0; i < g_lines.size(); ++i) {
    if (y + lh >= g_geo.pageHeight - g_geo.top) {
      printer.newPage();
      ++page;
      y = g_geo.top;
      header();
    }
    const std::string& line = g_lines[i];
    if (line[0] == '\x01') {
      int first = 0, last = 0;
      sscanf(line.c_str() + 1, "%d,%d", &first, &last);
      PrintBox boxes[kPrintMaxColumns];
      const std::vector<int16_t>& w = g_widths[i];
      PrintColumnBoxes(w.data(), static_cast<int>(w.size()), g_geo.charWidth, g_geo.left, right, boxes);
      int32_t x0 = 0, x1 = 0;
      if (PrintRuleSpan(boxes, static_cast<int>(w.size()), first, last, &x0, &x1))
        p.drawLine(x0, y + lh / 2, x1, y + lh / 2);
    } else {
      fields(line.c_str(), g_widths[i]);
    }
    y += lh;
  }
  p.end();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double ProductPdf() {
  g_pdf = OutPath("db_report_bench_product.pdf");
  auto t0 = std::chrono::steady_clock::now();
  PrintContext pc = Defined();
  if (!PrintStart(0, &pc)) abort();
  g_geo = Geometry{pc.pageWidth, pc.pageHeight, pc.leftMargin, pc.topMargin, pc.charWidth, pc.lineHeight};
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
  def = Defined();
  ProductPdf();  // the geometry
  std::vector<double> ratios;
  double product = 0, peer = 0;
  for (auto _ : state) {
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
    state.SetIterationTime(a);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_max"] = ratios.back();
  state.counters["product_ms"] = 1000 * product / static_cast<double>(ratios.size());
  state.counters["peer_ms"] = 1000 * peer / static_cast<double>(ratios.size());
  state.counters["lines"] = static_cast<double>(g_lines.size());
}
BENCHMARK(BM_UnitProductivityPdf_Paired)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

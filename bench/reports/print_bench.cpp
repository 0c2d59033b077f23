// The print pipeline against plain Qt printing, paired in one loop: 100
// pages of report lines to a PDF through the print dialog (answered at
// once), PrintLine and PrintEnd, against a QPrinter and a QPainter drawing
// the same fields at the same places with the same font, header and rules
// (the floor). The ratio counters are per pair: product / peer.
//
// Peak memory: run one side alone in its own process,
//   print_bench --benchmark_filter=ProductAlone   and   --benchmark_filter=PeerAlone
// and read the max_rss_kb counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/core_init.h"
#include "platform/os/local_time.h"
#include "platform/os/tick.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_queue.h"
#include "shell/settings.h"
#include "support/print_demo.h"

namespace {

const int g_env = (setenv("QT_QPA_PLATFORM", "offscreen", 0), 0);

std::string OutPath(const char* name) {
  const char* tmp = getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

std::string g_pdf;
// What the product's job measured, for the peer to draw at the same places.
struct Geometry {
  int pageWidth, pageHeight, left, top, charWidth, lineHeight, fontPx, linesPerPage;
} g_geo{};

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
    return true;
  }();
  (void)done;
}

// Lines for 100 pages: the first page's header takes five lines.
int LinesFor100Pages(int linesPerPage) { return 100 * (linesPerPage - 5); }

double Product(int lines) {
  g_pdf = OutPath("print_bench_product.pdf");
  auto t0 = std::chrono::steady_clock::now();
  PrintContext pc;
  PrintDemoSetup(&pc, "Current Estimate View");
  if (!PrintStart(0, &pc)) abort();
  g_geo = Geometry{pc.pageWidth,
                   pc.pageHeight,
                   pc.leftMargin,
                   pc.topMargin,
                   pc.charWidth,
                   pc.lineHeight,
                   83,
                   (pc.pageHeight - 2 * pc.topMargin) / pc.lineHeight};
  char line[256];
  for (int i = 0; i < lines; ++i) {
    PrintDemoLine(i, line, sizeof line);
    PrintLine(&pc, line);
  }
  PrintEnd(&pc);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The same page by hand: fields in their column boxes, clipped, right or
// left aligned one pixel inside; the header with its rules on every page.
double Peer(int lines) {
  auto t0 = std::chrono::steady_clock::now();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(600);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(false);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  printer.setOutputFileName(QString::fromLocal8Bit(OutPath("print_bench_peer.pdf").c_str()));
  QPainter p(&printer);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(g_geo.fontPx);
  font.setWeight(QFont::Bold);
  p.setFont(font);
  p.setPen(QPen(Qt::black, 2));
  PrintContext pc;
  PrintDemoSetup(&pc, "Current Estimate View");
  PrintBox boxes[kPrintMaxColumns];
  int right = g_geo.pageWidth - g_geo.left;
  PrintColumnBoxes(pc.widths, pc.columns, g_geo.charWidth, g_geo.left, right, boxes);
  int lh = g_geo.lineHeight, y = g_geo.top, page = 1;
  LocalTime t{};
  LocalTimeBreak(TimeNow(), &t);
  char date[32];
  LocalTimeShortDate(t, date, sizeof date);
  auto fields = [&](const char* text) {
    PrintField f[kPrintMaxColumns];
    int n = std::min(PrintFieldsSplit(text, f), pc.columns);
    for (int k = 0; k < n; ++k) {
      if (pc.widths[k] == 0 || f[k].length == 0) continue;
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
  auto header = [&] {
    QRect line(g_geo.left, y, right - g_geo.left, lh);
    p.drawText(line, Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(pc.title));
    p.drawText(line, Qt::AlignRight | Qt::AlignTop, QString::fromLatin1(date));
    y += lh;
    line.moveTop(y);
    p.drawText(line, Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(pc.subtitle));
    p.drawText(line, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Page %1").arg(page));
    y += 2 * lh;
    p.drawLine(g_geo.left, y + lh / 2, right, y + lh / 2);
    y += lh;
    fields(pc.header);
    y += lh;
    int mid = y + lh / 2, tenth = lh / 10;
    for (int yy : {mid - tenth - 2, mid - tenth, mid - tenth + 2, mid + tenth}) p.drawLine(g_geo.left, yy, right, yy);
    y += lh;
  };
  header();
  char text[256];
  for (int i = 0; i < lines; ++i) {
    if (y + lh >= g_geo.pageHeight - g_geo.top) {
      printer.newPage();
      ++page;
      y = g_geo.top;
      header();
    }
    PrintDemoLine(i, text, sizeof text);
    fields(text);
    y += lh;
  }
  p.end();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long MaxRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_Print100Pages_Paired(benchmark::State& state) {
  Ready();
  Product(10);  // measures the page for the line count
  int lines = LinesFor100Pages(g_geo.linesPerPage);
  std::vector<double> ratios;
  double product = 0, peer = 0;
  for (auto _ : state) {
    double a = Product(lines), b = Peer(lines);
    product += a;
    peer += b;
    ratios.push_back(a / b);
    state.SetIterationTime(a + b);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_max"] = ratios.back();
  state.counters["product_ms"] = 1000 * product / static_cast<double>(ratios.size());
  state.counters["peer_ms"] = 1000 * peer / static_cast<double>(ratios.size());
  state.counters["lines"] = lines;
}
BENCHMARK(BM_Print100Pages_Paired)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ProductAlone(benchmark::State& state) {
  Ready();
  Product(10);
  int lines = LinesFor100Pages(g_geo.linesPerPage);
  for (auto _ : state) state.SetIterationTime(Product(lines));
  state.counters["max_rss_kb"] = static_cast<double>(MaxRssKb());
}
BENCHMARK(BM_ProductAlone)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PeerAlone(benchmark::State& state) {
  Ready();
  Product(10);  // the geometry, a small job
  long before = MaxRssKb();
  int lines = LinesFor100Pages(g_geo.linesPerPage);
  for (auto _ : state) state.SetIterationTime(Peer(lines));
  state.counters["max_rss_kb"] = static_cast<double>(MaxRssKb());
  state.counters["rss_before_kb"] = static_cast<double>(before);
}
BENCHMARK(BM_PeerAlone)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

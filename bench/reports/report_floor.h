// The floor the report benchmarks pair with: report lines kept in memory
// (fields separated by tabs, rules as "\x01first,last") drawn by hand with a
// plain QPrinter and QPainter in the product's geometry, the header on every
// page.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/local_time.h"
#include "platform/os/tick.h"
#include "reports/print_job.h"
#include "reports/print_layout.h"

// The page and text measures the product printed with.
struct ReportFloorGeometry {
  // In the printer's device units. left and top also serve as the right and bottom margins.
  int pageWidth, pageHeight, left, top, charWidth, lineHeight;
};

// Today's date as the page header shows it.
inline std::string ReportFloorDate() {
  LocalTime t{};
  LocalTimeBreak(TimeNow(), &t);
  char date[32];
  LocalTimeShortDate(t, date, sizeof date);
  return date;
}

// The kept lines drawn by hand: fields in their column boxes, clipped,
// aligned one pixel inside; rules; the header on every page.
inline double ReportFloorPdf(const PrintContext& def, const ReportFloorGeometry& geo,
                             const std::vector<std::string>& kept, const std::vector<std::vector<int16_t>>& keptWidths,
                             const std::string& path) {
  auto t0 = std::chrono::steady_clock::now();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The geometry is in device units, so resolution, page size and margins must match the job it
  // was measured on, or the lines land elsewhere.
  printer.setResolution(600);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(false);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  printer.setOutputFileName(QString::fromLocal8Bit(path.c_str()));
  // Painting begins here, so the printer settings have to come before it.
  QPainter p(&printer);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(83);
  font.setWeight(QFont::Bold);
  p.setFont(font);
  p.setPen(QPen(Qt::black, 2));
  // The lambdas below capture y and page by reference: header moves y down itself, while fields
  // leaves that to its caller.
  int right = geo.pageWidth - geo.left, lh = geo.lineHeight, y = geo.top, page = 1;
  std::string date = ReportFloorDate();
  auto fields = [&](const char* text, const std::vector<int16_t>& widths) {
    PrintBox boxes[kPrintMaxColumns];
    int columns = static_cast<int>(widths.size());
    PrintColumnBoxes(widths.data(), columns, geo.charWidth, geo.left, right, boxes);
    PrintField f[kPrintMaxColumns];
    // Fields beyond the last column are dropped.
    int n = std::min(PrintFieldsSplit(text, f), columns);
    for (int k = 0; k < n; ++k) {
      // A column of width 0 takes up a field but draws nothing.
      if (widths[k] == 0 || f[k].length == 0) continue;
      QRect box(boxes[k].left, y, boxes[k].right - boxes[k].left, lh);
      p.setClipRect(box);
      QString s = QString::fromLatin1(f[k].text, f[k].length);
      if (boxes[k].rightAligned)
        p.drawText(box.adjusted(0, 0, -1, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, s);
      else
        p.drawText(box.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
    }
    // Without this the rules and headings drawn next would be cut to the last field's box.
    p.setClipping(false);
  };
  std::vector<int16_t> defWidths(def.widths, def.widths + def.columns);
  auto header = [&] {
    QRect line(geo.left, y, right - geo.left, lh);
    p.drawText(line, Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(def.title));
    p.drawText(line, Qt::AlignRight | Qt::AlignTop, QString::fromLatin1(date.c_str()));
    y += lh;
    line.moveTop(y);
    p.drawText(line, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Page %1").arg(page));
    // Leaves one blank line. The whole header takes six line heights.
    y += 2 * lh;
    p.drawLine(geo.left, y + lh / 2, right, y + lh / 2);
    y += lh;
    fields(def.header, defWidths);
    y += lh;
    // With a line height of 100 the strokes lie at 38, 40, 42 and 60 below y: the first three, 2
    // wide each, merge into a thick rule above a thin one.
    int mid = y + lh / 2, tenth = lh / 10;
    for (int yy : {mid - tenth - 2, mid - tenth, mid - tenth + 2, mid + tenth}) p.drawLine(geo.left, yy, right, yy);
    y += lh;
  };
  header();
  for (size_t i = 0; i < kept.size(); ++i) {
    // Breaks before a line whose bottom would reach the margin: with page height 7000, top 300 and
    // line height 100, a line at 6500 is drawn and one at 6600 moves to the next page.
    if (y + lh >= geo.pageHeight - geo.top) {
      printer.newPage();
      ++page;
      y = geo.top;
      header();
    }
    const std::string& line = kept[i];
    // An empty line reads as '\0' here and goes to fields, which draws nothing.
    if (line[0] == '\x01') {
      int first = 0, last = 0;
      sscanf(line.c_str() + 1, "%d,%d", &first, &last);
      PrintBox boxes[kPrintMaxColumns];
      // A rule spans the columns in force when it was kept, which may differ from the header's.
      const std::vector<int16_t>& w = keptWidths[i];
      PrintColumnBoxes(w.data(), static_cast<int>(w.size()), geo.charWidth, geo.left, right, boxes);
      int32_t x0 = 0, x1 = 0;
      if (PrintRuleSpan(boxes, static_cast<int>(w.size()), first, last, &x0, &x1))
        p.drawLine(x0, y + lh / 2, x1, y + lh / 2);
    } else {
      fields(line.c_str(), keptWidths[i]);
    }
    // Rules take a full line too, even when PrintRuleSpan yields nothing to draw.
    y += lh;
  }
  // Finishes the PDF, so that the measured time includes completing the document.
  p.end();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Report lines from anywhere: column widths (zero, negative, more than the
// 40 columns there can be) and tab-separated lines of any length, through
// the text-file form and onto a real page. Checks: the column boxes stay
// between the margins and never run backwards, a text line has exactly one
// field per printed column and ends with CR LF, rules span their columns'
// boxes, and drawing never reads out of bounds.
//
// Input: byte 0 the column count (0..63), then two bytes per column (a
// signed width), then the lines, separated by LF; a line starting with
// "\x01" is a rule over the columns its next two bytes name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/core_init.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/print.h"
#include "reports/print_job.h"
#include "reports/print_layout.h"

namespace {

struct Page {
  HDC dc = 0;
  HFONT font = 0;
  int inputs = 0;
  std::string path;
};

// A printer page to draw on, begun anew every few hundred inputs so the
// document does not grow without end.
Page* PageGet() {
  static Page page;
  if (page.dc && page.inputs++ < 300) return &page;
  if (page.dc) {
    EndDoc(page.dc);
    DeleteDC(page.dc);
    DeleteObject(page.font);
    page.dc = 0;
  }
  page.inputs = 0;
  const char* tmp = getenv("TMPDIR");
  page.path = std::string(tmp && *tmp ? tmp : "/tmp") + "/print_line_fuzz.pdf";
  page.dc = CreateDC(nullptr, kPdfPrinterName, nullptr, nullptr);
  DOCINFO doc{sizeof(DOCINFO), "fuzz", page.path.c_str()};
  if (!page.dc || StartDoc(page.dc, &doc) <= 0) abort();
  page.font = CreateFont(-83, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(page.dc, page.font);
  return &page;
}

void Check(bool ok) {
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CoreInit();
    UiStart();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  int columns = data[0] & 63;
  size_t at = 1;
  PrintContext pc;
  memset(&pc, 0, sizeof pc);
  int stored = columns < kPrintMaxColumns ? columns : kPrintMaxColumns;
  for (int k = 0; k < columns && at + 1 < size; ++k, at += 2) {
    int16_t w;
    memcpy(&w, data + at, 2);
    if (k < kPrintMaxColumns) pc.widths[k] = static_cast<int16_t>(w % 300);
  }
  pc.columns = columns;  // may exceed the limit: every reader clamps it

  Page* page = PageGet();
  pc.device = page->dc;
  pc.pageWidth = GetDeviceCaps(page->dc, HORZRES);
  pc.pageHeight = GetDeviceCaps(page->dc, VERTRES);
  pc.leftMargin = pc.topMargin = 300;
  TEXTMETRIC tm{};
  GetTextMetrics(page->dc, &tm);
  SIZE o{};
  GetTextExtentPoint(page->dc, "O", 1, &o);
  pc.charWidth = o.cx > 0 ? o.cx : 1;
  pc.lineHeight = tm.tmHeight + tm.tmExternalLeading;
  pc.linePos = pc.topMargin;
  pc.rangeKind = kPrintRangeNone;
  pc.font = page->font;

  PrintBox boxes[kPrintMaxColumns];
  int32_t rightEnd = pc.pageWidth - pc.leftMargin;
  PrintColumnBoxes(pc.widths, columns, pc.charWidth, pc.leftMargin, rightEnd, boxes);
  int printed = 0;
  for (int k = 0; k < stored; ++k) {
    Check(boxes[k].left >= pc.leftMargin && boxes[k].left <= boxes[k].right && boxes[k].right <= rightEnd);
    if (k > 0) Check(boxes[k].left >= boxes[k - 1].right);
    if (pc.widths[k] != 0) ++printed;
  }

  std::string rest(reinterpret_cast<const char*>(data + at), size - at);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    std::string line = rest.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line[0] == '\x01' && line.size() >= 3) {
      int first = static_cast<signed char>(line[1]), last = static_cast<signed char>(line[2]);
      int32_t x0 = 0, x1 = 0;
      if (PrintRuleSpan(boxes, columns, first, last, &x0, &x1)) Check(x0 >= pc.leftMargin && x1 <= rightEnd && x0 < x1);
      PrintRule(&pc, first, last);
      continue;
    }
    std::string text;
    PrintTextLine(pc.widths, columns, line.c_str(), &text);
    Check(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    int tabs = 0;
    for (char c : text.substr(0, text.size() - 2)) tabs += c == '\t';
    // One tab per printed column, plus the tabs of fields the line carries.
    int ownTabs = 0;
    PrintField fields[kPrintMaxColumns];
    int n = PrintFieldsSplit(line.c_str(), fields);
    for (int k = 0; k < stored && k < n; ++k)
      if (pc.widths[k] != 0)
        for (int i = 0; i < fields[k].length; ++i) ownTabs += fields[k].text[i] == '\t';
    Check(ownTabs == 0 && tabs == printed);
    PrintLine(&pc, line.c_str());
  }
  return 0;
}

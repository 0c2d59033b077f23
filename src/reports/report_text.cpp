/*
 * Sends report lines to a text file through a sink. ReportTextStart opens the file and writes what
 * precedes the rows, the caller then passes lines to kReportTextSink, and ReportTextEnd commits
 * and closes. The calls share pc: the first failed write sets pc->aborted, which stops later
 * writes at once and makes ReportTextEnd return kNotDone.
 */
#include "reports/report_text.h"

#include <string>

#include "platform/os/file.h"
#include "reports/print_layout.h"
#include "reports/report_cover.h"

namespace {

constexpr int kTextHalf = 30;

bool TextWrite(PrintContext* pc, const std::string& text) {
  if (pc->aborted || !pc->textFile) return false;
  if (FileWrite(pc->textFile, text.data(), text.size()) == kFileOk) return true;
  pc->aborted = 1;
  return false;
}

int TextLine(PrintContext* pc, const char* line) {
  std::string text;
  PrintTextLine(pc->widths, pc->columns, line ? line : "", &text);
  if (!TextWrite(pc, text)) return 0;
  ++pc->lineCount;
  return 1;
}

void TextRule(PrintContext*, int, int) {}

}  // namespace

const ReportSink kReportTextSink = {&TextLine, &TextRule};

Code ReportTextStart(PrintContext* pc, const char* path, const char* date, const uint8_t* info) {
  OsFile* f = nullptr;
  if (FileOpen(path, OF_CREATE | OF_READWRITE, &f) != kFileOk) return kNotDone;
  pc->textFile = f;
  pc->device = 0;
  pc->aborted = 0;
  if (pc->coverSheet && info) ReportCoverPrint(pc, kReportTextSink, info, kTextHalf, 0, false);
  if (pc->rangeKind != kPrintRangeNone) {
    std::string text;
    PrintTextHeader(pc->title, date, pc->subtitle, pc->pageNumbers != 0, pc->widths, pc->columns, pc->header, &text);
    TextWrite(pc, text);
  }
  // After a failed write the file is still open in pc, so ReportTextEnd must be called to close
  // it.
  return pc->aborted ? kNotDone : kDone;
}

Code ReportTextEnd(PrintContext* pc) {
  if (!pc->textFile) return kNotDone;
  if (FileCommit(pc->textFile) != kFileOk) pc->aborted = 1;
  FileClose(pc->textFile);
  pc->textFile = nullptr;
  return pc->aborted ? kNotDone : kDone;
}

/*
 * Runs the estimate reports and the printed sheet view as print jobs. Both entry points check
 * their input and hand two callables to the Run template: one fills the PrintContext, the other
 * sends the lines once the dialog is accepted. Run keeps the context and a copy of the estimate
 * information in one allocation, which the cover sheet hook reads through pc->coverInfo while the
 * job is printing.
 */
#include "reports/report_run.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "estimate/estimate_info.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "reports/print_job.h"
#include "reports/report.h"
#include "reports/report_cover.h"
#include "reports/report_sheet.h"
#include "sheet/sheet_content.h"
#include "sheet/spread.h"
#include "store/est_file.h"
#include "store/item_cache.h"

namespace {

constexpr int kTextHalf = 30;
constexpr int kCoverReservedLines = 30;

const ReportSink kPrintSink = {&PrintLine, &PrintRule};

void CoverSheet(void*, PrintContext* pc) {
  const auto* info = static_cast<const uint8_t*>(pc->coverInfo);
  if (!info) return;
  if (pc->textFile) {
    ReportCoverPrint(pc, kPrintSink, info, kTextHalf, 0, false);
    return;
  }
  // On paper the block is centred: half the lines left after 30 stay empty.
  int32_t width = std::max(1, pc->charWidth), height = std::max(1, pc->lineHeight);
  // A page with room for 100 characters and 66 lines gives halves of 50 characters and (66 - 30) /
  // 2 = 18 empty lines. The limits keep a very small page from giving a zero width or a negative
  // count.
  int chars = (pc->pageWidth - 2 * pc->leftMargin) / width;
  int lines = (pc->pageHeight - 2 * pc->topMargin) / height;
  ReportCoverPrint(pc, kPrintSink, info, std::max(1, chars / 2), std::max(0, (lines - kCoverReservedLines) / 2), true);
}

// The job and its copy of the estimate information, freed together.
struct Job {
  // pc.coverInfo points at `info` beside it, so the job may be freed only after PrintEnd.
  PrintContext pc;
  uint8_t info[kEstimateInfoSize];
};

// The steps every report takes around its own definition and lines: the
// changed rows written back, the job with its copy of the information, the
// subtitle, the print dialog, the lines under the hourglass, the end.
template <typename Define, typename Lines>
Code Run(HWND owner, EstFileHandle* h, const Define& define, const Lines& lines) {
  // Comes first so that the report reads the rows as last edited. Only a failure code stops the
  // job here.
  if (Code c = ItemCacheFlush(h); CodeIsFailure(c)) return c;
  Job* job = static_cast<Job*>(calloc(1, sizeof(Job)));
  if (!job) return kOutOfMemory;
  PrintContext* pc = &job->pc;
  Code c = define(pc);
  if (c == kDone) {
    // Without the information the report still prints, but with no cover sheet and no subtitle.
    if (const uint8_t* info = EstimateInfoRead(h)) {
      memcpy(job->info, info, sizeof job->info);
      pc->coverInfo = job->info;
      ReportSubtitle(job->info, pc->subtitle, sizeof pc->subtitle);
    }
    ReportCoverHookInstall();
    if (PrintStart(owner, pc)) {
      HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
      c = lines(pc);
      PrintEnd(pc);
      SetCursor(old);
    }
  }
  free(job);
  if (owner) EnableWindow(owner, TRUE);
  return c;
}

// The width of "0" in the grid's font: the character its width specs count.
int GridCharWidth(HWND grid) {
  HDC dc = GetDC(grid);
  if (!dc) return 8;
  HGDIOBJ font = static_cast<HGDIOBJ>(SendMessage(grid, WM_GETFONT, 0, 0));
  // A window that has no font set answers 0 and draws in the system font, so that one is measured
  // instead.
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  SIZE size{8, 16};
  GetTextExtentPoint(dc, "0", 1, &size);
  SelectObject(dc, old);
  ReleaseDC(grid, dc);
  return std::max<int>(1, size.cx);
}

}  // namespace

// Returns 0 when the grid has no layout, and ReportSheetRun then takes the filter's columns. Pixel
// widths are rounded down to whole characters: 85 pixels at 8 per character give 10.
int ReportSheetGridColumns(HWND grid, ReportSheetColumn* out) {
  SpreadLayout layout{};
  SendMessage(grid, SPM_GETLAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  if (!layout.columns) return 0;
  int width = GridCharWidth(grid);
  int count = std::min<int>(layout.count, kPrintMaxColumns);
  for (int i = 0; i < count; ++i) {
    SpreadColumn c;
    memcpy(&c, &layout.columns[i], sizeof c);
    const char* label = layout.labels ? layout.labels + c.labelOffset : "";
    out[i] = ReportSheetColumn{c.widthSpec, static_cast<int16_t>(c.pixelWidth / width), c.flags, label};
  }
  return count;
}

void ReportCoverHookInstall() { g_hookPrintCoverSheet.Set(&CoverSheet); }

Code ReportRun(HWND owner, EstFileHandle* h, int command) {
  // Commands above kReportEstimateLast pass this test without an open estimate.
  if (command <= kReportEstimateLast && !h) return kMsgNeedEstimate;
  if (!ReportKnown(command)) return kMsgInternalError;
  return Run(
      owner, h, [&](PrintContext* pc) { return ReportDefine(h, command, pc); },
      [&](PrintContext* pc) { return ReportLinesPrint(h, command, pc, kPrintSink); });
}

Code ReportSheetRun(HWND owner, EstFileHandle* h, HWND grid, SheetContent* sheet) {
  if (!h) return kMsgNeedEstimate;
  const Filter* f = sheet && sheet->filters ? sheet->filters->current : nullptr;
  if (!f || sheet->h != h || SheetRowCount(sheet) <= 0) return kDone;  // nothing to print, no dialog
  ReportSheetColumn columns[kPrintMaxColumns];
  int count = grid ? ReportSheetGridColumns(grid, columns) : 0;
  if (count == 0) count = ReportSheetColumnsOfFilter(f, columns);
  char name[sizeof f->header->name + 1];
  TextCopyN(name, sizeof name, f->header->name, sizeof f->header->name);
  // The lambdas capture locals by reference, which holds because Run calls them before it returns.
  return Run(
      owner, h,
      [&](PrintContext* pc) {
        ReportSheetDefine(columns, count, name, pc);
        return kDone;
      },
      [&](PrintContext* pc) { return ReportSheetPrint(sheet, count, pc, kPrintSink); });
}

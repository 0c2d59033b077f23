#include "reports/report_run.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "estimate/estimate_info.h"
#include "platform/os/message_ids.h"
#include "platform/ui/window.h"
#include "reports/print_job.h"
#include "reports/report.h"
#include "reports/report_cover.h"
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
  int chars = (pc->pageWidth - 2 * pc->leftMargin) / width;
  int lines = (pc->pageHeight - 2 * pc->topMargin) / height;
  ReportCoverPrint(pc, kPrintSink, info, std::max(1, chars / 2), std::max(0, (lines - kCoverReservedLines) / 2), true);
}

// The job and its copy of the estimate information, freed together.
struct Job {
  PrintContext pc;
  uint8_t info[kEstimateInfoSize];
};

}  // namespace

void ReportCoverHookInstall() { g_hookPrintCoverSheet.Set(&CoverSheet); }

Code ReportRun(HWND owner, EstFileHandle* h, int command) {
  if (command <= kReportEstimateLast && !h) return kMsgNeedEstimate;
  if (!ReportKnown(command)) return kMsgInternalError;
  if (Code c = ItemCacheFlush(h); CodeIsFailure(c)) return c;
  Job* job = static_cast<Job*>(calloc(1, sizeof(Job)));
  if (!job) return kOutOfMemory;
  PrintContext* pc = &job->pc;
  Code c = ReportDefine(h, command, pc);
  if (c == kDone) {
    if (const uint8_t* info = EstimateInfoRead(h)) {
      memcpy(job->info, info, sizeof job->info);
      pc->coverInfo = job->info;
      ReportSubtitle(job->info, pc->subtitle, sizeof pc->subtitle);
    }
    ReportCoverHookInstall();
    if (PrintStart(owner, pc)) {
      HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
      c = ReportLinesPrint(h, command, pc, kPrintSink);
      PrintEnd(pc);
      SetCursor(old);
    }
  }
  free(job);
  if (owner) EnableWindow(owner, TRUE);
  return c;
}

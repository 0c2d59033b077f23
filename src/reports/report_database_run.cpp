/*
 * Runs one database report as a print job, from the checks and a zeroed PrintContext through the
 * dialog to the lines. The definition must be in the context before PrintStart, and PrintEnd
 * follows only a successful start. The context is freed after that.
 */
#include "reports/report_database_run.h"

#include <cstdlib>

#include "itemdb/item_db_open.h"
#include "platform/os/message_ids.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "reports/print_job.h"
#include "reports/report_database.h"

Code ReportDatabaseRun(HWND owner, int command) {
  if (!ReportDatabaseKnown(command)) return kMsgInternalError;
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  auto* pc = static_cast<PrintContext*>(calloc(1, sizeof(PrintContext)));
  if (!pc) return kOutOfMemory;
  static const ReportSink kSink = {&PrintLine, &PrintRule};
  Code c = ReportDatabaseDefine(command, pc);
  g_hookPrintCoverSheet.Reset();  // nothing to cover: no estimate
  if (c == kDone && PrintStart(owner, pc)) {
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    c = ReportDatabaseLinesPrint(command, pc, kSink);
    PrintEnd(pc);
    SetCursor(old);
  }
  free(pc);
  if (owner) EnableWindow(owner, TRUE);
  return c;
}

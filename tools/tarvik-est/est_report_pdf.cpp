// The PDF of `tarvik-est report ... --pdf OUT`: the report through the print
// pipeline on the offscreen platform, its dialog answered with the default
// printer ("PDF file") and OUT as the file, with no display needed.
#include "est_report_pdf.h"

#include <QFileDialog>
#include <cstdlib>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_queue.h"
#include "reports/print_job.h"
#include "shell/settings.h"

namespace {

std::string g_out;

}  // namespace

bool ReportPdfAvailable() { return true; }

Code ReportPdfPrint(PrintContext* pc, const char* out, ReportPdfLines lines, void* ctx, bool* started) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  UiStart();
  SettingsDefaults(SettingsCurrent());
  g_out = out;
  g_hookPrintDialogShown.Set([](void*, HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); });
  g_hookFileDialogRun.Set([](void*, QFileDialog* d) {
    d->selectFile(QString::fromLocal8Bit(g_out.c_str()));
    return true;
  });
  *started = PrintStart(0, pc) != 0;
  if (!*started) return kDone;
  const ReportSink sink = {&PrintLine, &PrintRule};
  Code c = lines(ctx, pc, sink);
  PrintEnd(pc);
  return c;
}

/*
 * Runs the Update Prices dialog and carries its choices into the update. PriceUpdateCommand opens
 * it modally, PriceUpdateProc fills the controls from g_choices, and Update reads them back, calls
 * PriceUpdateRun and shows any failure. During that call Progress comes back through the request's
 * ctx to move the bar. g_choices outlives the dialog, so the next opening starts from the last
 * choices.
 */
#include "itemdb/price_update_dialog.h"

#include <cstdio>
#include <cstring>

#include "controls/percent_done.h"
#include "itemdb/item_db_open.h"
#include "itemdb/price_update.h"
#include "platform/os/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "shell/show_message.h"

namespace {

// Starts zeroed: no file, the first price column, no log.
PriceUpdateChoices g_choices{};

// UpdateWindow paints the text at once; otherwise it would wait for the next paint message while
// the price file is being read.
void Status(HWND dlg, const char* text) {
  SetDlgItemText(dlg, kPriceStatus, text);
  UpdateWindow(GetDlgItem(dlg, kPriceStatus));
}

// Lives on the stack of Update, which is enough because PriceUpdateRun calls Progress only before
// it returns.
struct Run {
  HWND dlg;
  bool updating;
};

void Progress(void* ctx, int percent) {
  auto* run = static_cast<Run*>(ctx);
  // The first call means that reading is over, so the text changes once and not for each item.
  if (!run->updating) {
    run->updating = true;
    Status(run->dlg, "updating...");
  }
  SendDlgItemMessage(run->dlg, kPriceProgress, PDM_SETVALUE, static_cast<WPARAM>(percent), 0);
  UiBusyPump();
}

void ChoicesRead(HWND dlg) {
  GetDlgItemText(dlg, kPriceFileBox, g_choices.file, sizeof g_choices.file);
  // Column 0 stands when no radio button is checked; button 333 gives column 2.
  g_choices.column = 0;
  for (int i = 0; i < kPriceColumnCount; ++i)
    if (IsDlgButtonChecked(dlg, kPriceFirstColumn + i) == BST_CHECKED) g_choices.column = i;
  g_choices.log = IsDlgButtonChecked(dlg, kPriceLogCheck) == BST_CHECKED;
}

// Runs the update; true when the dialog may close.
bool Update(HWND dlg) {
  ChoicesRead(dlg);
  // Stays empty when no log is wanted, which PriceUpdateRun takes as none.
  char logPath[1024] = "";
  if (g_choices.log && !ItemDbBesideFile(kPriceLogName, logPath, sizeof logPath)) {
    ShowMessage(dlg, MB_OK | MB_ICONEXCLAMATION, kMsgNoDefaultDatabase);
    return false;
  }
  ShowWindow(GetDlgItem(dlg, kPriceStatus), SW_SHOW);
  ShowWindow(GetDlgItem(dlg, kPriceProgress), SW_SHOW);
  // A second try after a failure would otherwise begin with the bar where the first one stopped.
  SendDlgItemMessage(dlg, kPriceProgress, PDM_SETVALUE, 0, 0);
  Status(dlg, "reading...");
  Run run{dlg, false};
  PriceUpdateRequest request;
  request.file = g_choices.file;
  request.column = g_choices.column;
  request.logPath = logPath;
  request.progress = &Progress;
  request.ctx = &run;
  PriceUpdateResult result;
  UiBusyBegin();
  Code c = PriceUpdateRun(request, &result);
  UiBusyEnd();
  if (c == kDone) return true;
  Status(dlg, "");
  ShowMessage(dlg, MB_OK | MB_ICONEXCLAMATION, c, result.logFailed ? logPath : g_choices.file);
  return false;
}

void Browse(HWND dlg) {
  char file[sizeof g_choices.file];
  GetDlgItemText(dlg, kPriceFileBox, file, sizeof file);
  // The filter list must end with two NULs: the one written here and the literal's own.
  static const char kFilter[] = "All Files (*.*)\0*.*\0";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dlg;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Price Update File";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // Only the box changes here; g_choices takes the new path when OK or Cancel reads the controls.
  if (GetOpenFileName(&ofn)) SetDlgItemText(dlg, kPriceFileBox, file);
}

LRESULT PriceUpdateProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemText(dlg, kPriceFileBox, g_choices.file);
      CheckRadioButton(dlg, kPriceFirstColumn, kPriceFirstColumn + kPriceColumnCount - 1,
                       kPriceFirstColumn + g_choices.column);
      CheckDlgButton(dlg, kPriceLogCheck, g_choices.log ? BST_CHECKED : BST_UNCHECKED);
      ShowWindow(GetDlgItem(dlg, kPriceStatus), SW_HIDE);
      ShowWindow(GetDlgItem(dlg, kPriceProgress), SW_HIDE);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wp)) {
        case kPriceBrowse:
          Browse(dlg);
          return TRUE;
        case IDOK:
          // After a failure the dialog stays open, so the choices can be changed and tried again.
          if (Update(dlg)) EndDialog(dlg, IDOK);
          return TRUE;
        case IDCANCEL:
          // Cancel keeps the choices as well, though nothing is run.
          ChoicesRead(dlg);
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

// Hands out the live choices, not a copy: what a caller changes is shown at the next opening.
PriceUpdateChoices* PriceUpdateChoicesKept() { return &g_choices; }

Code PriceUpdateCommand(HWND owner) {
  if (Code c = ItemDbEditCheck(); c != kDone) return c;
  auto r = DialogBoxParam(0, MAKEINTRESOURCE(kPriceUpdateDialog), owner, &PriceUpdateProc, 0);
  // Any result but IDOK counts as cancelled, including a dialog that could not be created.
  return r == IDOK ? kDone : kCancelled;
}

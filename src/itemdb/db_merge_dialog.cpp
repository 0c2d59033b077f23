/*
 * Lets the user name two databases, merges them and shows the progress. The merge runs inside the
 * handler of the OK button, so the window stays alive only because the Step hook handles waiting
 * messages between records. Those messages come back to DbMergeProc while the merge is still
 * running, and the busy, cancel and done flags tell it how to treat them. A refused or cancelled
 * run leaves the dialog ready for another try; otherwise OK becomes the button that closes it.
 */
#include "itemdb/db_merge_dialog.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "itemdb/db_merge.h"
#include "itemdb/item_db_open.h"
#include "itemdb/records.h"
#include "platform/os/tick.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "shell/command_dispatch.h"
#include "shell/show_message.h"

namespace {

// Lives on the stack of DbMergeCommand for as long as the dialog is open; the window keeps a
// pointer to it.
struct MergeDialog {
  HWND dlg = 0;
  bool busy = false;
  bool cancel = false;
  bool done = false;
  uint32_t painted = 0;
};

MergeDialog* Of(HWND dlg) { return reinterpret_cast<MergeDialog*>(GetWindowLongPtr(dlg, DWL_USER)); }

bool BothNamed(HWND dlg) {
  // Only whether there is text matters, so a few bytes are enough however long the name is.
  char a[8], b[8];
  return GetDlgItemText(dlg, kDbMergeSource, a, sizeof a) > 0 && GetDlgItemText(dlg, kDbMergeDest, b, sizeof b) > 0;
}

void ControlsEnable(HWND dlg, bool on) {
  for (int id : {kDbMergeSource, kDbMergeDest, kDbMergeBrowseSource, kDbMergeBrowseDest})
    EnableWindow(GetDlgItem(dlg, id), on);
  EnableWindow(GetDlgItem(dlg, IDOK), on && BothNamed(dlg));
}

void Browse(HWND dlg, int box) {
  char file[1024] = "";
  // The literal's own terminator supplies the second null that ends the filter list.
  static const char kFilter[] = "Tarvik Database (*.dbd)\0*.dbd\0";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dlg;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Open Database";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileName(&ofn)) return;
  ItemDbNameFromFile(file);
  SetDlgItemText(dlg, box, file);
}

void Shown(MergeDialog* m, const DbMergeShown& shown) {
  char code[64], name[96], number[16];
  if (shown.record != nullptr) {
    DbMergeShownText(shown.type, shown.record, code, sizeof code, name, sizeof name);
  } else {
    code[0] = name[0] = '\0';
  }
  SetDlgItemText(m->dlg, kDbMergeStatus, shown.record != nullptr ? shown.status : "");
  SetDlgItemText(m->dlg, kDbMergeCode, code);
  SetDlgItemText(m->dlg, kDbMergeName, name);
  std::snprintf(number, sizeof number, "%u", shown.read);
  SetDlgItemText(m->dlg, kDbMergeRead, number);
  std::snprintf(number, sizeof number, "%u", shown.written);
  SetDlgItemText(m->dlg, kDbMergeWritten, number);
}

// After each record: paints at most every kDbMergePaintMs and lets waiting
// messages (the Cancel button among them) be handled.
bool Step(void* ctx, const DbMergeShown& shown) {
  auto* m = static_cast<MergeDialog*>(ctx);
  uint32_t now = TickGet();
  // The closing call has no record and is painted regardless of the time. Between paints no
  // messages are handled, so a click on Cancel takes effect at the next paint.
  if (shown.record != nullptr && TickElapsed(m->painted, now) < kDbMergePaintMs) return m->cancel;
  m->painted = now;
  Shown(m, shown);
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Posted again so that the dialog's own message loop also sees the quit once the merge has
      // stopped.
      PostQuitMessage(static_cast<int>(msg.wParam));
      m->cancel = true;
      break;
    }
    if (!IsDialogMessage(m->dlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return m->cancel;
}

void MergeRun(MergeDialog* m) {
  HWND dlg = m->dlg;
  if (ShowMessage(dlg, MB_YESNO | MB_ICONQUESTION, kMsgMergeLengthy) != IDYES) return;
  char source[1024], dest[1024];
  GetDlgItemText(dlg, kDbMergeSource, source, sizeof source);
  GetDlgItemText(dlg, kDbMergeDest, dest, sizeof dest);
  ControlsEnable(dlg, false);
  m->busy = true;
  // Clears a cancel left from an earlier run in the same dialog.
  m->cancel = false;
  // Set back by one interval so that the first record is painted at once.
  m->painted = TickGet() - kDbMergePaintMs;
  DbMergeHooks hooks;
  hooks.step = &Step;
  hooks.ctx = m;
  DbMergeCounts counts;
  // May come back pointing into source or dest, so it is used only while those buffers exist.
  const char* who = "";
  Code c = DbMergeRun(source, dest, true, hooks, &counts, &who);
  m->busy = false;
  DbMergeShown last{"", 0, nullptr, counts.read, counts.written};
  Shown(m, last);
  ControlsEnable(dlg, true);
  if (c == kMsgNotOurDatabase) {
    // A refusal is shown and then treated as a cancel, so the user can correct the names and start
    // again.
    ShowMessage(dlg, MB_OK | MB_ICONEXCLAMATION, c, who);
    c = kCancelled;
  } else if (c == kMsgMergeOldDest) {
    ShowMessage(dlg, MB_OK | MB_ICONEXCLAMATION, c);
    c = kCancelled;
  } else if (CodeIsFailure(c)) {
    ShowMessage(dlg, MB_OK | MB_ICONEXCLAMATION, c, source, dest);
  }
  if (c == kCancelled) return;
  // A failure also ends here, after its message, with the button turned to Done.
  SetDlgItemText(dlg, kDbMergeStatus, c < kFirstMessage ? "Merge Completed Successfully" : "Merge Failed");
  SetDlgItemText(dlg, IDOK, "Do&ne");
  EnableWindow(GetDlgItem(dlg, IDOK), TRUE);
  ShowWindow(GetDlgItem(dlg, IDCANCEL), SW_HIDE);
  SetFocus(GetDlgItem(dlg, IDOK));  // the boxes that had the focus were disabled during the run
  m->done = true;
}

LRESULT DbMergeProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  MergeDialog* m = Of(dlg);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWL_USER, lp);
      // m was read before the pointer was stored, so it is fetched again here.
      Of(dlg)->dlg = dlg;
      EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wp)) {
        case kDbMergeSource:
        case kDbMergeDest:
          // Ignored during a run, when OK must stay disabled, and after it, when OK must stay
          // enabled to close the dialog.
          if (CommandCode(lp) == EN_CHANGE && !m->busy && !m->done) EnableWindow(GetDlgItem(dlg, IDOK), BothNamed(dlg));
          return TRUE;
        case kDbMergeBrowseSource:
          Browse(dlg, kDbMergeSource);
          return TRUE;
        case kDbMergeBrowseDest:
          Browse(dlg, kDbMergeDest);
          return TRUE;
        case IDOK:
          if (m->busy) return TRUE;
          if (m->done) {
            EndDialog(dlg, IDOK);
          } else if (BothNamed(dlg)) {
            MergeRun(m);
          }
          return TRUE;
        case IDCANCEL:
          if (m->busy) {
            // Only the flag is set, since the merge still uses the window; Step returns it and the
            // merge stops at that record.
            m->cancel = true;
          } else {
            EndDialog(dlg, IDCANCEL);
          }
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

Code DbMergeCommand(HWND owner) {
  MergeDialog m;
  auto r = DialogBoxParam(0, MAKEINTRESOURCE(kDbMergeDialog), owner, &DbMergeProc, reinterpret_cast<LPARAM>(&m));
  // A run closes the open database, and opening the default one again may have failed; the user is
  // then taken to the open command.
  if (!ItemDbIsOpen()) PostMessage(owner, WM_COMMAND, CommandWParam(kCmdDbOpen), 0);
  // IDOK comes only from the Done button, so kDone means a run reached its end or failed, not that
  // it succeeded.
  return r == IDOK ? kDone : kCancelled;
}

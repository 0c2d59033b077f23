/*
 * Runs the merge dialog over a MergeRequest that belongs to the caller and must outlive the call.
 * The request travels as the dialog's creation parameter and is kept in its user data, where later
 * messages find it. Only OK writes to it, and it does so even when no part is checked and the
 * dialog then ends as cancelled, so the request counts only after a true result.
 */
#include "shell/merge_dialog.h"

#include "estimate/choose_file.h"
#include "estimate/est_copy.h"
#include "estimate/estimate_file_hooks.h"
#include "platform/ui/dialog.h"

namespace {

void PartsEnable(HWND dlg) {
  bool only = IsDlgButtonChecked(dlg, kMergeOnly) == BST_CHECKED;
  for (int i = 0; i < kMergePartCount; ++i) EnableWindow(GetDlgItem(dlg, kMergeFirstPart + i), only);
}

LRESULT MergeProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Zero until WM_INITDIALOG has stored the pointer.
  auto* request = reinterpret_cast<MergeRequest*>(GetWindowLongPtr(dlg, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWL_USER, lp);
      request = reinterpret_cast<MergeRequest*>(lp);
      SetDlgItemText(dlg, kMergeName, request->name);
      CheckDlgButton(dlg, kMergeOnly, BST_UNCHECKED);
      for (int i = 0; i < kMergePartCount; ++i) CheckDlgButton(dlg, kMergeFirstPart + i, BST_CHECKED);
      PartsEnable(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wp)) {
        case kMergeOnly:
          PartsEnable(dlg);
          return TRUE;
        case kMergeBrowse: {
          // Browsing works on a copy of the field, so cancelling the file dialog leaves the field
          // and the request alone.
          char name[sizeof request->name];
          GetDlgItemText(dlg, kMergeName, name, sizeof name);
          if (ChooseFile(dlg, false, name, sizeof name, kFilterEstimates) != 0) SetDlgItemText(dlg, kMergeName, name);
          return TRUE;
        }
        case IDOK: {
          GetDlgItemText(dlg, kMergeName, request->name, sizeof request->name);
          FileNameWithDefaultExtension(request->name, sizeof request->name, ".est");
          int parts = kCopyAll;
          if (IsDlgButtonChecked(dlg, kMergeOnly) == BST_CHECKED) {
            // Each check box is one bit: the first and third checked give 1 + 4 = 5.
            parts = 0;
            for (int i = 0; i < kMergePartCount; ++i)
              if (IsDlgButtonChecked(dlg, kMergeFirstPart + i) == BST_CHECKED) parts |= 1 << i;
          }
          // Merging only nothing merges nothing (a mask of 0 would copy all).
          request->parts = parts;
          EndDialog(dlg, parts != 0 ? IDOK : IDCANCEL);
          return TRUE;
        }
        case IDCANCEL:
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

bool MergeDialogRun(HWND owner, MergeRequest* request) {
  return DialogBoxParam(0, MAKEINTRESOURCE(kMergeDialog), owner, &MergeProc, reinterpret_cast<LPARAM>(request)) == IDOK;
}

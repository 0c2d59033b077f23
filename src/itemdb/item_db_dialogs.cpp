/*
 * Asks for the database password, or for a new one, in modal dialogs and answers with one of the
 * kPassword... codes. ItemDbDialogsInstall puts both behind the password hooks, so the access
 * commands reach them without handling windows. On OK, each window procedure reads its boxes and
 * leaves the verdict to PasswordEntryCheck or PasswordChangeCheck: a refusal keeps the dialog
 * open, while another answer ends it and becomes the result. A new password travels separately,
 * through the caller's buffer.
 */
#include "itemdb/item_db_dialogs.h"

#include <cstring>
#include <initializer_list>

#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_password.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

namespace {

// Lives in ItemDbChangePasswordDialogRun for the length of the modal call and reaches ChangeProc
// through the dialog's user data.
struct ChangeState {
  char* newPassword;
  size_t size;
};

uintptr_t g_owner = 0;

// Selects the whole text of `box` (0 to -1), so that the next key typed replaces it.
void Refuse(HWND dlg, int box, const char* text) {
  MessageBox(dlg, text, "Tarvik", MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dlg, box));
  SendDlgItemMessage(dlg, box, EM_SETSEL, 0, -1);
}

void Limit(HWND dlg, int box) { SendDlgItemMessage(dlg, box, EM_LIMITTEXT, kPasswordMaxChars, 0); }

LRESULT PasswordProc(HWND dlg, UINT msg, WPARAM w, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Limit(dlg, kPasswordBoxId);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(w) == IDOK) {
        char typed[kPasswordMaxChars + 1];
        GetDlgItemText(dlg, kPasswordBoxId, typed, sizeof typed);
        const char* refusal = nullptr;
        int answer = PasswordEntryCheck(typed, &refusal);
        memset(typed, 0, sizeof typed);
        if (answer == kPasswordRefused)
          Refuse(dlg, kPasswordBoxId, refusal);
        else
          EndDialog(dlg, answer);
        return TRUE;
      }
      if (LOWORD(w) == IDCANCEL) {
        EndDialog(dlg, kPasswordCancelled);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

LRESULT ChangeProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWL_USER, l);
      for (int id : {kPasswordOldId, kPasswordNewId, kPasswordVerifyId}) Limit(dlg, id);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(w) == IDOK) {
        auto* st = reinterpret_cast<ChangeState*>(GetWindowLongPtr(dlg, DWL_USER));
        char oldText[kPasswordMaxChars + 1], newText[kPasswordMaxChars + 1], verify[kPasswordMaxChars + 1];
        GetDlgItemText(dlg, kPasswordOldId, oldText, sizeof oldText);
        GetDlgItemText(dlg, kPasswordNewId, newText, sizeof newText);
        GetDlgItemText(dlg, kPasswordVerifyId, verify, sizeof verify);
        const char* refusal = nullptr;
        int answer = PasswordChangeCheck(oldText, newText, verify, &refusal);
        if (answer == kPasswordRefused) {
          // The old password is wrong, or the new and verify boxes differ.
          const char* oldRefusal = nullptr;
          // The old password is checked again only to choose the box that gets the focus; the text
          // shown is still the one from PasswordChangeCheck.
          bool oldWrong = PasswordEntryCheck(oldText, &oldRefusal) == kPasswordRefused;
          Refuse(dlg, oldWrong ? kPasswordOldId : kPasswordNewId, refusal);
        } else {
          if (answer == kPasswordAccepted && st && st->newPassword && st->size) {
            // Leaves room for the NUL: a size of 10 takes at most 9 characters and ends them at
            // index 9. The test for a non-zero size keeps size - 1 from wrapping.
            size_t n = strnlen(newText, st->size - 1);
            memcpy(st->newPassword, newText, n);
            st->newPassword[n] = '\0';
          }
          EndDialog(dlg, answer);
        }
        memset(oldText, 0, sizeof oldText);
        memset(newText, 0, sizeof newText);
        memset(verify, 0, sizeof verify);
        return TRUE;
      }
      if (LOWORD(w) == IDCANCEL) {
        EndDialog(dlg, kPasswordCancelled);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int ItemDbPasswordDialogRun(uintptr_t owner) {
  LRESULT r = DialogBox(0, MAKEINTRESOURCE(39), static_cast<HWND>(owner), &PasswordProc);
  // DialogBox gives -1 when the dialog cannot be created, which counts as a cancel.
  return r < 0 ? kPasswordCancelled : static_cast<int>(r);
}

int ItemDbChangePasswordDialogRun(uintptr_t owner, char* newPassword, size_t size) {
  ChangeState st{newPassword, size};
  LRESULT r =
      DialogBoxParam(0, MAKEINTRESOURCE(40), static_cast<HWND>(owner), &ChangeProc, reinterpret_cast<LPARAM>(&st));
  return r < 0 ? kPasswordCancelled : static_cast<int>(r);
}

void ItemDbDialogsInstall(uintptr_t owner) {
  // The hook functions capture nothing and read the owner when they run, so a later install
  // changes it for both dialogs.
  g_owner = owner;
  g_hookItemDbPasswordDialog.Set([](void*) { return ItemDbPasswordDialogRun(g_owner); });
  g_hookItemDbChangePasswordDialog.Set(
      [](void*, char* newPassword, size_t size) { return ItemDbChangePasswordDialogRun(g_owner, newPassword, size); });
}

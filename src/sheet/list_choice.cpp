#include "sheet/list_choice.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

struct Run {
  const ListChoiceSpec* spec;
  int value;
};

int Selected(HWND dlg) {
  auto i = static_cast<int>(SendDlgItemMessage(dlg, kListChoiceList, LB_GETCURSEL, 0, 0));
  if (i < 0) return -1;
  return static_cast<int>(SendDlgItemMessage(dlg, kListChoiceList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

void End(HWND dlg, Run* r, int choice) {
  r->value = Selected(dlg);
  if ((choice == kChoiceOk || choice == kChoiceDelete) && r->value < 0) {
    if (choice == kChoiceDelete) return;
    choice = kChoiceCancel;
  }
  EndDialog(dlg, choice);
}

LRESULT ChoiceProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtr(dlg, DWL_USER, l);
    auto* r = reinterpret_cast<Run*>(l);
    const ListChoiceSpec& s = *r->spec;
    if (s.caption) SetWindowText(dlg, s.caption);
    if (s.okText) SetDlgItemText(dlg, IDOK, s.okText);
    HWND list = GetDlgItem(dlg, kListChoiceList);
    for (const ListChoiceEntry& e : s.entries) {
      auto i = static_cast<WPARAM>(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str())));
      SendMessage(list, LB_SETITEMDATA, i, e.value);
    }
    if (s.preselected >= 0) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(s.preselected), 0);
    for (int id : {kListChoiceNew, kListChoiceDelete})
      ShowWindow(GetDlgItem(dlg, id), s.newAndDelete ? SW_SHOW : SW_HIDE);
    SetFocus(list);
    return FALSE;
  }
  auto* r = reinterpret_cast<Run*>(GetWindowLongPtr(dlg, DWL_USER));
  if (!r || msg != WM_COMMAND) return FALSE;
  switch (LOWORD(w)) {
    case IDOK:
      End(dlg, r, kChoiceOk);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, kChoiceCancel);
      return TRUE;
    case kListChoiceNew:
      End(dlg, r, kChoiceNew);
      return TRUE;
    case kListChoiceDelete:
      End(dlg, r, kChoiceDelete);
      return TRUE;
    case kListChoiceList:
      if (HIWORD(static_cast<uintptr_t>(l)) == LBN_DBLCLK) End(dlg, r, kChoiceOk);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int ListChoiceRun(HWND owner, const ListChoiceSpec& spec, int* value) {
  Run r{&spec, -1};
  auto choice = static_cast<int>(
      DialogBoxParam(0, MAKEINTRESOURCE(kListChoiceDialog), owner, &ChoiceProc, reinterpret_cast<LPARAM>(&r)));
  if (choice < 0) choice = kChoiceCancel;
  if (value) *value = r.value;
  return choice;
}

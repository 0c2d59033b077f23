// The Manage Work Breakdown dialog.
#include "takeoff/wbs_dialog.h"

#include <cstring>
#include <initializer_list>

#include "estimate/est_list.h"
#include "estimate/estimate_init.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "store/est_format.h"
#include "store/table.h"

namespace {

// Lets the user name, rename and delete the seven work breakdown tables, 48 to 54, and edit their
// entries. WbsDialogRun hands the estimate to WbsProc, which stores it in the window for the
// helpers to fetch. The button handlers work out the table from the chosen line, change the
// estimate at once and then refill the lists. Line positions stand for table and entry numbers, so
// the lists must be refilled after a change.
constexpr int16_t kFirstTable = 48;
constexpr int kTypes = 7;
// Typed names are read to this length; the valid-name rule keeps 35.
constexpr int kTypedMax = 39;

EstFileHandle* Estimate(HWND dlg) { return reinterpret_cast<EstFileHandle*>(GetWindowLongPtr(dlg, DWL_USER)); }

// Callers pass every result through here; codes that are not failures return without a message.
void Failure(HWND dlg, Code c) {
  if (!CodeIsFailure(c)) return;
  char text[512];
  const char* fmt = StringFind(c);
  Format(text, sizeof text, fmt ? fmt : "Error %d", static_cast<int>(c));
  MessageBeep(0);
  MessageBox(dlg, text, "Tarvik", MB_OK | MB_ICONINFORMATION);
}

int TypeChosen(HWND dlg) { return static_cast<int>(SendDlgItemMessage(dlg, kWbsTypeList, LB_GETCURSEL, 0, 0)); }
int16_t TableChosen(HWND dlg) {
  int i = TypeChosen(dlg);
  return i >= 0 && i < kTypes ? static_cast<int16_t>(kFirstTable + i) : 0;
}
bool Exists(HWND dlg, int16_t table) {
  char name[64];
  return table && EstimateListName(Estimate(dlg), table, name, sizeof name) == kDone;
}

// `out` is meant for use only when this returns true.
bool BoxValid(HWND dlg, int box, char* out, size_t size) {
  char typed[kTypedMax + 1];
  GetDlgItemText(dlg, box, typed, sizeof typed);
  return EstimateListNameValid(typed, out, size);
}

// Resetting the list also drops its selection, so EntryChosen gives 0 until the user picks a line
// again.
void EntriesFill(HWND dlg) {
  int16_t table = TableChosen(dlg);
  SendDlgItemMessage(dlg, kWbsEntryList, LB_RESETCONTENT, 0, 0);
  bool on = Exists(dlg, table);
  if (on) {
    int32_t count = TableCount(Estimate(dlg), kTableLists, table);
    for (int32_t n = 1; n < count; ++n) {
      char entry[64];
      if (EstimateListEntryText(Estimate(dlg), table, static_cast<int16_t>(n), entry, sizeof entry) == kDone)
        SendDlgItemMessage(dlg, kWbsEntryList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
  }
  // Add and Delete depend on the table alone here; EntryButton itself checks for a valid name or a
  // chosen line.
  for (int id : {kWbsEntryBox, kWbsEntryList, kWbsEntryAdd, kWbsEntryDelete, kWbsTypeDelete})
    EnableWindow(GetDlgItem(dlg, id), on);
  char name[40];
  EnableWindow(GetDlgItem(dlg, kWbsEntryChange), on && BoxValid(dlg, kWbsEntryBox, name, sizeof name));
}

// The seven lines, and the line `chosen` chosen again.
void TypesFill(HWND dlg, int chosen) {
  SendDlgItemMessage(dlg, kWbsTypeList, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < kTypes; ++i) {
    char name[64];
    // A missing table still gets a line; without it, later lines would move up and TableChosen
    // would give the wrong table.
    if (EstimateListName(Estimate(dlg), static_cast<int16_t>(kFirstTable + i), name, sizeof name) != kDone)
      std::strcpy(name, kListUnused);
    SendDlgItemMessage(dlg, kWbsTypeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  if (chosen < 0) chosen = 0;
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the box, the title and the entries are set here
  // directly. For the same reason the LBN_SELCHANGE case can call this method without looping.
  SendDlgItemMessage(dlg, kWbsTypeList, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  char text[64] = "";
  SendDlgItemMessage(dlg, kWbsTypeList, LB_GETTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text));
  SetDlgItemText(dlg, kWbsTypeBox, text);
  SetDlgItemText(dlg, kWbsEntryTitle, text);
  EntriesFill(dlg);
}

void TypeChange(HWND dlg) {
  char name[40];
  int16_t table = TableChosen(dlg);
  if (!table || !BoxValid(dlg, kWbsTypeBox, name, sizeof name)) return;
  // One button serves both cases: an existing table is renamed, an unused line gets a new table.
  Code c = Exists(dlg, table) ? EstimateListRename(Estimate(dlg), table, name)
                              : EstimateListCreate(Estimate(dlg), table, name);
  Failure(dlg, c);
  // TypeChosen is evaluated before TypesFill empties the list, which is how the selection survives
  // the refill.
  TypesFill(dlg, TypeChosen(dlg));
}

void TypeDelete(HWND dlg) {
  int16_t table = TableChosen(dlg);
  if (!Exists(dlg, table)) return;
  Failure(dlg, EstimateListDelete(Estimate(dlg), table));
  TypesFill(dlg, TypeChosen(dlg));
}

int16_t EntryChosen(HWND dlg) {
  auto i = static_cast<int>(SendDlgItemMessage(dlg, kWbsEntryList, LB_GETCURSEL, 0, 0));
  return i >= 0 ? static_cast<int16_t>(i + 1) : 0;
}

void EntryButton(HWND dlg, int id) {
  int16_t table = TableChosen(dlg);
  if (!Exists(dlg, table)) return;
  EstFileHandle* h = Estimate(dlg);
  char name[40];
  bool valid = BoxValid(dlg, kWbsEntryBox, name, sizeof name);
  int16_t n = EntryChosen(dlg);
  if (id == kWbsEntryAdd && valid) {
    int16_t found = 0;
    // A name the table already holds is neither added again nor reported.
    if (EstimateListFind(h, table, name, &found) != kDone) Failure(dlg, EstimateListFindOrAdd(h, table, name, &found));
  } else if (id == kWbsEntryChange && valid && n > 0) {
    Failure(dlg, EstimateListEntryRewrite(h, table, n, name));
  } else if (id == kWbsEntryDelete && n > 0) {
    Failure(dlg, EstimateListEntryDelete(h, table, n));
  }
  EntriesFill(dlg);
}

LRESULT WbsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      // Must come before TypesFill, which reads the estimate through this slot.
      SetWindowLongPtr(dlg, DWL_USER, lp);
      // The same limit as BoxValid's buffer, so typed text is not cut when read.
      for (int box : {kWbsTypeBox, kWbsEntryBox}) SendDlgItemMessage(dlg, box, EM_LIMITTEXT, kTypedMax, 0);
      TypesFill(dlg, 0);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wp);
      // The notification code sits in the high word of lParam, as in the 16-bit message layout;
      // wParam carries just the control's number.
      UINT code = HIWORD(lp);
      char name[40];
      switch (id) {
        case kWbsTypeList:
          if (code == LBN_SELCHANGE) TypesFill(dlg, TypeChosen(dlg));
          return TRUE;
        case kWbsEntryList:
          if (code == LBN_SELCHANGE) {
            char text[64] = "";
            // Back from entry number to line index. If no line is chosen the index is -1, the call
            // fails and the empty text clears the box.
            SendDlgItemMessage(dlg, kWbsEntryList, LB_GETTEXT, static_cast<WPARAM>(EntryChosen(dlg) - 1),
                               reinterpret_cast<LPARAM>(text));
            // Setting the text raises EN_CHANGE, and that case updates the change button.
            SetDlgItemText(dlg, kWbsEntryBox, text);
          }
          return TRUE;
        case kWbsTypeBox:
          if (code == EN_CHANGE)
            EnableWindow(GetDlgItem(dlg, kWbsTypeChange),
                         TableChosen(dlg) && BoxValid(dlg, kWbsTypeBox, name, sizeof name));
          return TRUE;
        case kWbsEntryBox:
          if (code == EN_CHANGE)
            EnableWindow(GetDlgItem(dlg, kWbsEntryChange),
                         Exists(dlg, TableChosen(dlg)) && BoxValid(dlg, kWbsEntryBox, name, sizeof name));
          return TRUE;
        case kWbsTypeChange:
          TypeChange(dlg);
          return TRUE;
        case kWbsTypeDelete:
          TypeDelete(dlg);
          return TRUE;
        case kWbsEntryAdd:
        case kWbsEntryChange:
        case kWbsEntryDelete:
          EntryButton(dlg, id);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          // Both buttons close alike: changes were made as they were asked for, so Cancel undoes
          // nothing.
          EndDialog(dlg, IDOK);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

// Refuses a null estimate before showing the dialog. The dialog's own result is dropped, so kDone
// does not tell the caller whether anything changed.
Code WbsDialogRun(HWND owner, EstFileHandle* h) {
  if (!h) return kMsgNeedEstimate;
  DialogBoxParam(0, MAKEINTRESOURCE(kWbsDialog), owner, &WbsProc, reinterpret_cast<LPARAM>(h));
  return kDone;
}

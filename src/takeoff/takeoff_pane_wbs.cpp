// The takeoff pane's work breakdown combos: one per existing table 48, 49,
// ... with its label, the item's values shown, and the values read back with
// the question for a new name.
#include <cstdio>
#include <cstring>

#include "estimate/est_list.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "store/table.h"
#include "takeoff/takeoff_pane_internal.h"

namespace {

// Fills the seven work breakdown combos, shows a row's values in them and reads them back as entry
// numbers. A combo's index k ties it to table 48 + k. PaneWbsBuild must run first: it enables a
// combo only when its table exists, and PaneWbsShow and PaneWbsRead skip the disabled ones.
int16_t Table(int k) { return static_cast<int16_t>(kPaneWbsFirstTable + k); }

// Tests enabled, not visible: a child of a hidden pane never counts as visible, but keeps its
// enabled state.
bool Shown(HWND dlg, int k) { return IsWindowEnabled(GetDlgItem(dlg, kPaneWbsComboFirst + k)) != 0; }

}  // namespace

void PaneWbsBuild(HWND dlg) {
  TakeoffPaneState* s = PaneState(dlg);
  EstFileHandle* h = g_hookTakeoffEstimate();
  for (int k = 0; k < kPaneWbsCombos; ++k) {
    HWND combo = GetDlgItem(dlg, kPaneWbsComboFirst + k);
    char name[64] = "";
    bool exists = h && EstimateListName(h, Table(k), name, sizeof name) == kDone;
    // Written for missing tables too: size and table number set, name left empty.
    TakeoffWbsEntry e{};
    e.size = kPaneWbsEntrySize;
    e.table = e.table2 = Table(k);
    if (exists) std::snprintf(e.name, sizeof e.name, "%s", name);
    std::memcpy(&s->wbs[k], &e, sizeof e);
    SetDlgItemText(dlg, kPaneWbsLabelFirst + k, exists ? name : "");
    ShowWindow(combo, exists ? SW_SHOWNA : SW_HIDE);
    EnableWindow(combo, exists);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    if (!exists) continue;
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kListNone));
    int32_t count = TableCount(h, kTableLists, Table(k));
    // Entry numbers start at 1, so a count of 4 lists entries 1 to 3. Unreadable entries are
    // skipped, so positions can differ from numbers and the other methods go by text.
    for (int32_t n = 1; n < count; ++n) {
      char entry[64];
      if (EstimateListEntryText(h, Table(k), static_cast<int16_t>(n), entry, sizeof entry) == kDone)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
  }
}

void PaneWbsShow(HWND dlg, const EstItem* item) {
  EstFileHandle* h = g_hookTakeoffEstimate();
  for (int k = 0; k < kPaneWbsCombos; ++k) {
    if (!Shown(dlg, k)) continue;
    HWND combo = GetDlgItem(dlg, kPaneWbsComboFirst + k);
    // Table 48 is kept in wbs[8], table 54 in wbs[14].
    int16_t v = item ? item->wbs[kPaneWbsFirstTable - 40 + k] : 0;
    char text[64];
    if (h && v > 0 && EstimateListEntryText(h, Table(k), v, text, sizeof text) == kDone)
      SetWindowText(combo, text);
    else
      SendMessage(combo, CB_SETCURSEL, 0, 0);
  }
}

bool PaneWbsRead(HWND dlg, int16_t* values, bool* read) {
  EstFileHandle* h = g_hookTakeoffEstimate();
  for (int k = 0; k < kPaneWbsCombos; ++k) {
    read[k] = false;
    if (!h || !Shown(dlg, k)) continue;
    HWND combo = GetDlgItem(dlg, kPaneWbsComboFirst + k);
    char typed[64];
    GetWindowText(combo, typed, sizeof typed);
    char name[40];
    // Read as 0, which makes PaneAccept clear the rows' value; an unread combo leaves it alone.
    if (!typed[0] || std::strcmp(typed, kListNone) == 0 || !EstimateListNameValid(typed, name, sizeof name)) {
      values[k] = 0;
      read[k] = true;
      continue;
    }
    int16_t number = 0;
    if (EstimateListFind(h, Table(k), name, &number) != kDone) {
      char table[64] = "";
      (void)EstimateListName(h, Table(k), table, sizeof table);
      const FormatArg arg[1] = {FormatArg(static_cast<const char*>(table))};
      // Flags after k stay unset on this return, so the caller must clear `read` beforehand, as
      // PaneAccept does.
      if (g_hookTakeoffMessage(MB_YESNO | MB_ICONQUESTION, kMsgWbsNameNew, arg, 1) != IDYES) return false;
      if (Code c = EstimateListFindOrAdd(h, Table(k), name, &number); CodeIsFailure(c)) {
        g_hookTakeoffMessage(MB_OK | MB_ICONINFORMATION, c, nullptr, 0);
        return false;
      }
      SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    values[k] = number;
    read[k] = true;
  }
  return true;
}

// The Sorting dialog: three owner-drawn field lists over the catalogue
// (labels beginning with "(" left out, " (none)" last), each key's
// direction, the row options with their enabling rules and the cost
// categories, all on a SortEdit copy written back on OK.
#include "sheet/sort_dialog.h"

#include <cstring>

#include "estimate/sort_definition.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/filter_edit.h"

namespace {

// A modal dialog edits the sort keys and row flags of one filter. SortDialogRun builds a SortRun
// on its stack and passes its address to SortProc, which keeps it in the dialog's user data for
// later messages. The lists are filled first, since showing the keys means finding their entries
// in them. After that a field choice or a check box changes the SortEdit copy and the controls are
// shown again from it, so the copy and not the screen is what OK stores.
constexpr char kNone[] = " (none)";
constexpr int kItemChars = 40;

// The shown flags and their check boxes.
struct FlagBox {
  int32_t flag;
  int control;
};
// One table serves both directions of lookup and the showing of the boxes, so a new flag needs
// only a row here and its control in the dialog. No control may have the number 0, which the
// lookups return for "not found".
constexpr FlagBox kBoxes[] = {
    {kSortHideDetails, 264},
    {kSortHeadings, 265},
    {kSortTotals, 266},
    {kSortSeparators, 267},
    {kSortHeadingTotals, 268},
    {0x0100, 240},
    {0x0200, 241},
    {0x0800, 242},
    {0x0400, 243},
    {0x1000, 244},
};

// Lives in SortDialogRun's frame, which outlasts the modal dialog. The filter f is written only on
// OK, and filling is true while KeysShow sets the controls.
struct SortRun {
  Filter* f;
  const Filter* catalogue;
  SortEdit e;
  bool filling;
};

// Null until WM_INITDIALOG has stored the pointer, so callers have to test it.
SortRun* Of(HWND dlg) { return reinterpret_cast<SortRun*>(GetWindowLongPtr(dlg, DWL_USER)); }

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

FilterBinding KeyBinding(const SortKey& k) {
  return FilterBinding{k.fieldOffset, k.fieldWidth, k.fieldKind, k.kindArg};
}

// Selects in each list the field of its key, " (none)" for an empty one.
void KeysShow(HWND dlg, SortRun* r) {
  // Raised while the selections are set by code, so that OnCommand doesn't take a notification
  // from them for a choice by the user.
  r->filling = true;
  for (int k = 0; k < kSortDialogKeys; ++k) {
    HWND combo = GetDlgItem(dlg, kSortFieldFirst + k);
    auto count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    int want = -1;
    // A key is stored as a field binding, so it is first matched to a catalogue entry, and that
    // entry is then looked for in the item data. List positions can't stand in for entries,
    // because some labels are left out of the lists.
    if (k < r->e.keyCount && r->catalogue) want = FilterBindingMatch(r->catalogue, KeyBinding(r->e.keys[k]));
    // An unused key selects the last item, which relies on " (none)" being there. A key whose
    // field isn't found in the list keeps -1, which clears the selection and doesn't pass it off
    // as unused.
    int select = k < r->e.keyCount ? -1 : count - 1;
    for (int i = 0; i < count && want >= 0; ++i)
      if (SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == want) select = i;
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
    // The count is tested before the slot is read, so an unused key shows as ascending whatever
    // its slot holds.
    bool descending = k < r->e.keyCount && r->e.keys[k].descending;
    CheckDlgButton(dlg, kSortAscendingFirst + k, descending ? 0 : 1);
    CheckDlgButton(dlg, kSortDescendingFirst + k, descending ? 1 : 0);
    // A list is live while the one before it names a field.
    bool live = k == 0 || k <= r->e.keyCount;
    Enable(dlg, kSortFieldFirst + k, live);
    Enable(dlg, kSortAscendingFirst + k, k < r->e.keyCount);
    Enable(dlg, kSortDescendingFirst + k, k < r->e.keyCount);
  }
  r->filling = false;
}

// The check boxes from the flags, after the enabling rules.
void FlagsShow(HWND dlg, SortRun* r) {
  int32_t disabled = 0;
  // The corrected flags go back into the copy, so what OK stores agrees with the boxes shown.
  r->e.flags = SortFlagsRule(r->e.flags, &disabled);
  for (const FlagBox& b : kBoxes) {
    CheckDlgButton(dlg, b.control, (r->e.flags & b.flag) ? 1 : 0);
    Enable(dlg, b.control, !(disabled & b.flag));
  }
}

void FieldsFill(HWND dlg, SortRun* r) {
  int entries[kFilterColumnsMax];
  int n = SortFieldEntries(r->catalogue, entries, kFilterColumnsMax);
  for (int k = 0; k < kSortDialogKeys; ++k) {
    HWND combo = GetDlgItem(dlg, kSortFieldFirst + k);
    for (int i = 0; i < n; ++i) {
      auto at = static_cast<WPARAM>(
          SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FilterLabel(r->catalogue, entries[i]))));
      // Uses the position CB_ADDSTRING returned and not i, so the entry stays with its label
      // wherever the list put it.
      SendMessage(combo, CB_SETITEMDATA, at, entries[i]);
    }
    auto at = static_cast<WPARAM>(SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNone)));
    // The item data -1 is what OnCommand later passes to SortEditKeySet as "no field".
    SendMessage(combo, CB_SETITEMDATA, at, -1);
  }
}

// One line high, 40 characters wide, in the dialog's font.
void OnMeasure(HWND dlg, MEASUREITEMSTRUCT* m) {
  HDC dc = GetDC(dlg);
  HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0)));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The old font goes back in before the device context is released, as GDI expects.
  SelectObject(dc, old);
  ReleaseDC(dlg, dc);
  // The fixed sizes 13 and 6 stand in when the metrics are not positive, so an item never gets a
  // zero height or width.
  m->itemHeight = static_cast<UINT>(tm.tmHeight > 0 ? tm.tmHeight : 13);
  m->itemWidth = static_cast<UINT>(kItemChars * (tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 6));
}

void OnDraw(HWND dlg, const DRAWITEMSTRUCT* d) {
  bool selected = (d->itemState & ODS_SELECTED) != 0;
  bool disabled = (d->itemState & ODS_DISABLED) != 0;
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // Windows sends item -1 for a combo box with nothing to show; the background painted above is
  // all it needs.
  if (d->itemID == static_cast<UINT>(-1)) return;
  char text[64] = "";
  SendMessage(d->hwndItem, CB_GETLBTEXT, d->itemID, reinterpret_cast<LPARAM>(text));
  HGDIOBJ old = SelectObject(d->hDC, static_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0)));
  SetBkMode(d->hDC, TRANSPARENT);
  // Disabled wins over selected, so a greyed list keeps grey text even on the highlight colour.
  SetTextColor(d->hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = d->rcItem;
  r.left += 2;
  // DT_NOPREFIX shows an ampersand in a label as it is and doesn't underline the next character.
  DrawText(d->hDC, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(d->hDC, old);
  if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
}

void OnCommand(HWND dlg, SortRun* r, int id, UINT code) {
  if (id >= kSortFieldFirst && id < kSortFieldFirst + kSortDialogKeys) {
    if (code != CBN_SELCHANGE || r->filling) return;
    HWND combo = GetDlgItem(dlg, id);
    auto i = static_cast<WPARAM>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    auto entry = static_cast<int>(SendMessage(combo, CB_GETITEMDATA, i, 0));
    SortEditKeySet(&r->e, id - kSortFieldFirst, r->catalogue, entry);
    // One choice can change the number of keys, and with it which lists and buttons are live, so
    // all of them are shown again.
    KeysShow(dlg, r);
    return;
  }
  if (id >= kSortAscendingFirst && id < kSortAscendingFirst + kSortDialogKeys) {
    // Needs no check against the key count, since KeysShow disables the direction buttons of
    // unused keys.
    r->e.keys[id - kSortAscendingFirst].descending = 0;
    return;
  }
  if (id >= kSortDescendingFirst && id < kSortDescendingFirst + kSortDialogKeys) {
    r->e.keys[id - kSortDescendingFirst].descending = 1;
    return;
  }
  // Controls outside the table give 0 and fall through without effect.
  if (int32_t flag = SortControlFlag(id)) {
    if (IsDlgButtonChecked(dlg, id))
      r->e.flags |= flag;
    else
      r->e.flags &= ~flag;
    // Changing one flag may force or disable others by the rules, so every box is refreshed and
    // not just the one clicked.
    FlagsShow(dlg, r);
  }
}

LRESULT SortProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtr(dlg, DWL_USER, l);
    auto* r = reinterpret_cast<SortRun*>(l);
    // The order matters: KeysShow searches the items that FieldsFill adds.
    FieldsFill(dlg, r);
    KeysShow(dlg, r);
    FlagsShow(dlg, r);
    return TRUE;
  }
  SortRun* r = Of(dlg);
  if (!r) return FALSE;
  switch (msg) {
    case WM_MEASUREITEM:
      OnMeasure(dlg, reinterpret_cast<MEASUREITEMSTRUCT*>(l));
      return TRUE;
    case WM_DRAWITEM:
      OnDraw(dlg, reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(w);
      if (id == IDOK) {
        // Stored before the dialog ends; Cancel skips this and the filter stays as it was.
        SortEditStore(r->e, r->f);
        EndDialog(dlg, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
      } else {
        OnCommand(dlg, r, id, CommandCode(l));
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int SortFlagControl(int32_t flag) {
  // Compares whole values, so pass one flag at a time; a combined mask isn't split up.
  for (const FlagBox& b : kBoxes)
    if (b.flag == flag) return b.control;
  return 0;
}

int32_t SortControlFlag(int control) {
  for (const FlagBox& b : kBoxes)
    if (b.control == control) return b.flag;
  return 0;
}

Code SortDialogRun(HWND owner, Filter* f) {
  SortRun r{f, FilterCatalogueAcquire(), SortEditFrom(f), false};
  // Nothing was acquired in this case, so there is nothing to release, and the filter is
  // unchanged.
  if (!r.catalogue) return kOutOfMemory;
  LRESULT result = DialogBoxParam(0, MAKEINTRESOURCE(kSortDialog), owner, &SortProc, reinterpret_cast<LPARAM>(&r));
  // Released only after the dialog has closed, because its handlers use the catalogue throughout,
  // and on every result.
  FilterCatalogueRelease();
  // DialogBoxParam gives -1 when the dialog can't be created, which is reported as cancelled too.
  return result == IDOK ? kDone : kCancelled;
}

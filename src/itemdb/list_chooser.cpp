// The chooser dialogs (23 the list alone, 24 with a name box).
#include "itemdb/list_chooser.h"

#include <cstring>

#include "itemdb/db_list_draw.h"
#include "platform/os/format.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"

namespace {

// Runs a modal dialog that lets the user pick an entry from a loaded Database List or a plain
// array of names. ChooserRun puts a Chooser on its stack and passes it to the dialog, where Init
// stores it in the window for ChooserProc to fetch with each message. Count and EntryName hide
// which of the two sources is in use, so the rest works with positions alone. The result goes back
// through the caller's ChooserArgs, written before the dialog ends, and through the button id
// returned.
struct Chooser {
  ChooserArgs* args;
  bool filling;  // the box is being set from the list: its EN_CHANGE is ours
};

Chooser* ChooserOf(HWND dlg) { return reinterpret_cast<Chooser*>(GetWindowLongPtr(dlg, DWL_USER)); }

// A list takes precedence over the names; with neither, the chooser is empty.
int32_t Count(const ChooserArgs& a) { return a.list ? DbListShownCount(*a.list) : (a.names ? a.nameCount : 0); }

void EntryName(const ChooserArgs& a, int32_t pos, char* out, size_t size) {
  out[0] = '\0';
  // Position -1, meaning no selection, lands here and gives an empty name.
  if (pos < 0 || pos >= Count(a)) return;
  if (!a.list) {
    if (a.names[pos]) TextCopy(out, size, a.names[pos]);
    return;
  }
  char first[16];
  // The entry's first text is fetched only because the call delivers both; the name alone is used.
  DbListEntryTexts(*a.list, DbListEntry(*a.list, pos), first, sizeof first, out, size);
}

int32_t Selected(HWND dlg) {
  auto sel = static_cast<int32_t>(SendDlgItemMessage(dlg, kChooserList, LB_GETCURSEL, 0, 0));
  return sel < 0 ? -1 : sel;
}

// OK, Edit and Delete need a selection; New never does.
void ButtonsEnable(HWND dlg) {
  bool any = Selected(dlg) >= 0;
  for (int id : {static_cast<int>(IDOK), kChooserEdit, kChooserDelete})
    if (HWND b = GetDlgItem(dlg, id)) EnableWindow(b, any);
}

// The chosen entry's name into the name box (dialog 24).
void NameShow(HWND dlg, Chooser& c) {
  if (!GetDlgItem(dlg, kChooserName)) return;
  char name[80];
  EntryName(*c.args, Selected(dlg), name, sizeof name);
  // Setting the text raises EN_CHANGE before the call returns, so the flag must be up around it;
  // otherwise the dialog's own text would be handled as typing.
  c.filling = true;
  SetDlgItemText(dlg, kChooserName, name);
  c.filling = false;
}

// Typing in the name box selects the first entry of that name, without
// regard to case; a name no entry has leaves nothing selected.
void NameTyped(HWND dlg, Chooser& c) {
  char typed[80];
  GetDlgItemText(dlg, kChooserName, typed, sizeof typed);
  int32_t found = -1;
  // With "Concrete" and "Steel" listed, "steel" finds position 1, while "ste" finds nothing
  // because the whole name must match. An empty box skips the search.
  for (int32_t i = 0, n = Count(*c.args); i < n && found < 0 && typed[0]; ++i) {
    char name[80];
    EntryName(*c.args, i, name, sizeof name);
    if (TextCompareNoCase(name, typed) == 0) found = i;
  }
  // A value of -1 clears the selection. LB_SETCURSEL sends no LBN_SELCHANGE, so NameShow does not
  // overwrite the text being typed.
  SendDlgItemMessage(dlg, kChooserList, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
  ButtonsEnable(dlg);
}

void Message(HWND owner, Code id) {
  char text[512];
  const char* fmt = StringFind(id);
  // A code without a text in the string table is still reported, by its number.
  Format(text, sizeof text, fmt ? fmt : "Error %d", static_cast<int>(id));
  MessageBeep(0);
  MessageBox(owner, text, "Tarvik", MB_OK | MB_ICONINFORMATION);
}

// Centred on the owner's window (the screen's middle without one).
void Centre(HWND dlg) {
  RECT me, on;
  GetWindowRect(dlg, &me);
  HWND owner = GetParent(dlg);
  if (owner) {
    GetWindowRect(owner, &on);
  } else {
    on = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  int w = me.right - me.left, h = me.bottom - me.top;
  // An owner from 100 to 900 and a dialog 300 wide give x = 100 + (800 - 300) / 2 = 350. A dialog
  // larger than its owner can come out negative and is moved to 0, which keeps its title bar
  // reachable.
  int x = on.left + (on.right - on.left - w) / 2, y = on.top + (on.bottom - on.top - h) / 2;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(dlg, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// False when the list could not be loaded (its message shown).
bool Init(HWND dlg, Chooser* c) {
  // Stored before anything else, since ChooserOf gives null until then and the messages raised
  // below need it.
  SetWindowLongPtr(dlg, DWL_USER, reinterpret_cast<LPARAM>(c));
  ChooserArgs& a = *c->args;
  if ((a.flags & kChooserLoad) && a.loadInto) {
    Code code = DbListLoad(a.loadInto, a.loadKind, nullptr);
    if (CodeIsFailure(code)) {
      Message(dlg, code);
      return false;
    }
    DbListSort(a.loadInto, a.sortSetting);
    // From here on the loaded list is the source, also for the caller after the run. It is sorted
    // first because a.position counts in the sorted order.
    a.list = a.loadInto;
  }
  SetWindowText(dlg, a.title ? a.title : "");
  if (a.button) SetDlgItemText(dlg, IDOK, a.button);
  const struct {
    int id;
    uint16_t flag;
  } extra[] = {{kChooserNew, kChooserShowNew}, {kChooserEdit, kChooserShowEdit}, {kChooserDelete, kChooserShowDelete}};
  for (const auto& e : extra)
    if (HWND b = GetDlgItem(dlg, e.id)) {
      bool shown = (a.flags & e.flag) != 0;
      ShowWindow(b, shown ? SW_SHOW : SW_HIDE);
      EnableWindow(b, shown);
    }
  HWND box = GetDlgItem(dlg, kChooserList);
  SendMessage(box, WM_SETREDRAW, FALSE, 0);
  // Each row gets its position in place of a string, which needs an owner-drawn list box that
  // keeps no strings. Redrawing is off meanwhile, so the box is not painted for each row.
  for (int32_t i = 0, n = Count(a); i < n; ++i) SendMessage(box, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
  SendMessage(box, WM_SETREDRAW, TRUE, 0);
  // A position outside the list, such as -1, starts the dialog with nothing selected.
  if (a.position >= 0 && a.position < Count(a)) {
    SendMessage(box, LB_SETCURSEL, static_cast<WPARAM>(a.position), 0);
    SendMessage(box, LB_SETTOPINDEX, static_cast<WPARAM>(a.position), 0);
  }
  NameShow(dlg, *c);
  ButtonsEnable(dlg);
  Centre(dlg);
  return true;
}

void End(HWND dlg, Chooser& c, int id) {
  // The buttons that need a selection do nothing without one (a double
  // click or Enter on an empty list included).
  if ((id == IDOK || id == kChooserEdit || id == kChooserDelete) && Selected(dlg) < 0) return;
  ChooserArgs& a = *c.args;
  // For kChooserNew the position may be -1. The name is then what stands in the name box, or empty
  // in the dialog without one.
  a.position = Selected(dlg);
  if (GetDlgItem(dlg, kChooserName))
    GetDlgItemText(dlg, kChooserName, a.name, sizeof a.name);
  else
    EntryName(a, a.position, a.name, sizeof a.name);
  EndDialog(dlg, id);
}

LRESULT ChooserProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      if (!Init(dlg, reinterpret_cast<Chooser*>(lp))) EndDialog(dlg, IDCANCEL);
      return TRUE;
    case WM_MEASUREITEM:
      // The system asks for the height while it creates the list box, before WM_INITDIALOG, so
      // this case must not use the Chooser.
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = DbListItemHeight();
      return TRUE;
    case WM_DRAWITEM: {
      Chooser* c = ChooserOf(dlg);
      const auto& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (!c || d.CtlID != static_cast<UINT>(kChooserList)) return TRUE;
      const ChooserArgs& a = *c->args;
      const char* name = nullptr;
      // An empty list can be drawn with itemID -1, which as an unsigned number is beyond the count
      // and so never indexes the array.
      if (!a.list && a.names && d.itemID < static_cast<UINT>(Count(a))) name = a.names[d.itemID];
      DbListItemDraw(d, a.list, name ? name : "");
      return TRUE;
    }
    case WM_COMMAND: {
      Chooser* c = ChooserOf(dlg);
      if (!c) return FALSE;
      int id = LOWORD(wp);
      UINT code = HIWORD(lp);
      switch (id) {
        case kChooserList:
          if (code == LBN_SELCHANGE) {
            NameShow(dlg, *c);
            ButtonsEnable(dlg);
          } else if (code == LBN_DBLCLK) {
            End(dlg, *c, IDOK);
          }
          return TRUE;
        case kChooserName:
          if (code == EN_CHANGE && !c->filling) NameTyped(dlg, *c);
          return TRUE;
        case IDOK:
        case kChooserNew:
        case kChooserEdit:
        case kChooserDelete:
          End(dlg, *c, id);
          return TRUE;
        case IDCANCEL:
          // Cancel still reports the selected position but leaves a.name as the caller set it.
          c->args->position = Selected(dlg);
          EndDialog(dlg, IDCANCEL);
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

int ChooserRun(HWND owner, ChooserArgs* args) {
  // Living on the stack is enough, because DialogBoxParam returns only once the dialog is closed.
  Chooser c{args, false};
  int dialog = (args->flags & kChooserNameBox) ? kChooserNamedDialog : kChooserDialog;
  LRESULT r = DialogBoxParam(0, MAKEINTRESOURCE(dialog), owner, &ChooserProc, reinterpret_cast<LPARAM>(&c));
  switch (r) {
    case IDOK:
    case kChooserNew:
    case kChooserEdit:
    case kChooserDelete:
      return static_cast<int>(r);
    // Covers a dialog that could not be created as well, so callers see a plain cancel.
    default:
      return IDCANCEL;
  }
}

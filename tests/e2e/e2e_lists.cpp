// A small program for the end-to-end list test: a modal dialog with a
// drop-down list and an owner-drawn list box, and a Yes/No message box on
// OK. It prints where its controls are (screen pixels), what the dialog
// procedure hears, and the choices at the end; exits 0 when Yes accepts,
// 1 otherwise, 3 after 20 seconds.
#include <cstdio>
#include <cstring>

#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_block.h"
#include "platform/ui/gdi.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"

namespace {

// The template in main and the handlers in Proc share these ids.
constexpr int kCombo = 20, kList = 21;
const char* const kUnits[] = {"Each", "Lin Ft", "Sq Ft", "Cu Yd"};
const char* const kDivisions[] = {"Concrete", "Masonry", "Metals", "Wood", "Plastics"};

// Runs from the posted WM_USER + 7 message. READY comes last, so a reader that waits for it
// already has both positions.
void Report(HWND dlg) {
  RECT r;
  GetWindowRect(GetDlgItem(dlg, kCombo), &r);
  printf("COMBO %ld %ld %ld %ld\n", static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right),
         static_cast<long>(r.bottom));
  HWND list = GetDlgItem(dlg, kList);
  RECT item;
  // The rectangle is in the list's client coordinates, so its centre is converted before printing.
  // Item 2 is "Metals"; with 20-pixel items and an unscrolled list it spans y 40 to 60, which
  // gives 50 before the conversion.
  SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(list, &p);
  printf("ITEM2 %ld %ld\n", static_cast<long>(p.x), static_cast<long>(p.y));
  printf("READY\n");
  fflush(stdout);
}

// Paints one list item from back to front: background, mark, name, focus frame. Each call repaints
// the whole item, so a lost selection or focus leaves no trace.
void DrawItem(const DRAWITEMSTRUCT* d) {
  bool selected = d->itemState & ODS_SELECTED;
  HBRUSH back = CreateSolidBrush(selected ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
  FillRect(d->hDC, &d->rcItem, back);
  DeleteObject(back);
  // An empty list box asks for drawing with item -1 to show focus. There is no text to fetch then,
  // so only the background is painted.
  if (d->itemID == static_cast<UINT>(-1)) return;
  // A coloured mark, then the name.
  HBRUSH mark = CreateSolidBrush(RGB(40 * (d->itemID + 1), 120, 200 - 30 * d->itemID));
  // The mark is 12 pixels wide and ends at left + 14; the name starts at left + 18, which leaves a
  // gap of 4.
  RECT m{d->rcItem.left + 2, d->rcItem.top + 2, d->rcItem.left + 14, d->rcItem.bottom - 2};
  FillRect(d->hDC, &m, mark);
  DeleteObject(mark);
  // LB_GETTEXT takes no buffer size, so every name in kDivisions must fit in 31 characters plus
  // the terminator.
  char text[32] = {};
  SendMessage(d->hwndItem, LB_GETTEXT, d->itemID, reinterpret_cast<LPARAM>(text));
  // Without this the text would be drawn on a box of the current background colour, over the
  // highlight.
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
  RECT t = d->rcItem;
  t.left += 18;
  DrawText(d->hDC, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
}

LRESULT Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // A fixed-height owner-drawn list asks for this once, while it is being created and before
    // WM_INITDIALOG, so the answer cannot depend on anything set up there.
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 20;
      return TRUE;
    case WM_DRAWITEM:
      DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_INITDIALOG:
      for (const char* u : kUnits) SendDlgItemMessage(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u));
      // The combo starts on "Each", while the list starts with no selection. Setting the selection
      // by message sends no CBN_SELCHANGE, so nothing is printed for it.
      SendDlgItemMessage(dlg, kCombo, CB_SETCURSEL, 0, 0);
      for (const char* d : kDivisions) SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d));
      SetTimer(dlg, 1, 20000, nullptr);
      PostMessage(dlg, WM_USER + 7, 0, 0);  // reports once the dialog is shown
      return TRUE;
    case WM_USER + 7:
      Report(dlg);
      return TRUE;
    case WM_TIMER:
      EndDialog(dlg, 3);
      return TRUE;
    case WM_COMMAND: {
      UINT id = CommandId(wp), code = CommandCode(lp);
      if (id == kCombo && code == CBN_SELCHANGE)
        printf("CBN_SELCHANGE %ld\n", static_cast<long>(SendDlgItemMessage(dlg, kCombo, CB_GETCURSEL, 0, 0)));
      if (id == kList && code == LBN_SELCHANGE)
        printf("LBN_SELCHANGE %ld\n", static_cast<long>(SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0)));
      if (id == IDOK) {
        printf("SHOWING BOX\n");
        // The message box blocks this handler until it is answered, so the line must be flushed
        // first for a reader to know the box is coming.
        fflush(stdout);
        int answer = MessageBox(dlg, "Accept these choices?", "Tarvik", MB_YESNO | MB_ICONQUESTION);
        char unit[32] = {}, division[32] = {};
        GetDlgItemText(dlg, kCombo, unit, sizeof unit);
        // The result is negative when nothing was chosen; division then stays empty and the END
        // line still prints.
        LRESULT at = SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0);
        if (at >= 0)
          SendDlgItemMessage(dlg, kList, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(division));
        printf("END unit=%s division=%s box=%d\n", unit, division, answer);
        // No ends the dialog with 1, the same as Cancel, but only the OK path prints an END line.
        EndDialog(dlg, answer == IDYES ? 0 : 1);
      }
      if (id == IDCANCEL) EndDialog(dlg, 1);
      fflush(stdout);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int main(int argc, char** argv) {
  UiStart(&argc, argv);
  DlgBlock b(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 200, 110, "Tarvik lists", 8, "MS Sans Serif");
  b.Add("STATIC", "&Unit:", -1, WS_CHILD | WS_VISIBLE, 6, 8, 30, 10);
  // The height of 70 includes the dropped list, not just the closed field.
  b.Add("COMBOBOX", "", kCombo, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 40, 6, 80, 70);
  b.Add("STATIC", "&Division:", -1, WS_CHILD | WS_VISIBLE, 6, 26, 40, 10);
  // LBS_OWNERDRAWFIXED brings the measure and draw messages to Proc, LBS_HASSTRINGS keeps the
  // texts so LB_GETTEXT can return them, and LBS_NOTIFY is needed for LBN_SELCHANGE.
  b.Add("LISTBOX", "", kList,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
        50, 26, 100, 60);
  b.Add("BUTTON", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 92, 50, 14);
  b.Add("BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 144, 92, 50, 14);
  // The block must stay alive until the modal call below returns, since only a pointer to it is
  // passed.
  std::vector<uint8_t> block = b.Build();
  LRESULT r = DialogBoxIndirectParam(0, block.data(), block.size(), 0, &Proc, 0);
  printf("RESULT %ld\n", static_cast<long>(r));
  return static_cast<int>(r);
}

// The dialog manager: dialogs built from templates, the default dialog
// handling, the modal loop, and the dialog keyboard.
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/dialog_template.h"
#include "platform/os/text.h"
#include "platform/ui/control_common.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

namespace {

// A modal dialog's loop: ended by EndDialog, with its result.
struct ModalRun {
  bool ended = false;
  bool endDialog = false;  // ended by EndDialog, not by the window's going
  // The answer when the window is destroyed without EndDialog.
  LRESULT result = IDCANCEL;
};

// One entry for each dialog, from its WM_NCCREATE to its WM_NCDESTROY. Having an entry is what
// makes a window a dialog to the calls here.
struct DlgState {
  DLGPROC proc = nullptr;
  ModalRun* run = nullptr;  // null for a modeless dialog
  // Stays IDOK unless the template has a default push button or DM_SETDEFID changes it.
  int defId = IDOK;
  HFONT font = 0;  // made for the template, deleted with the dialog
  int baseX = 0, baseY = 0;
  HWND focus = 0;  // the control that had the focus last
};
// Made on first use and never destroyed, so windows that go away during static destruction can
// still look up their state.
std::unordered_map<HWND, DlgState>& States() {
  static auto& m = *new std::unordered_map<HWND, DlgState>();
  return m;
}
// The pointer survives the adding of other dialogs but not WM_NCDESTROY. Look it up again after
// any message that could destroy the dialog.
DlgState* State(HWND h) {
  auto it = States().find(h);
  return it == States().end() ? nullptr : &it->second;
}
// The state of the dialog being created, adopted at its WM_NCCREATE.
DlgState* g_creating = nullptr;

// Asks a control which keys it wants. With `m` it can answer for that very key; without, in
// general.
LRESULT Code(HWND h, const MSG* m = nullptr) {
  return SendMessage(h, WM_GETDLGCODE, m ? m->wParam : 0, reinterpret_cast<LPARAM>(m));
}
// Tests the control's own visible style, not whether it is on the screen, so it also works while
// the dialog is still hidden during creation.
bool Usable(HWND c) { return (GetWindowLong(c, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(c); }
// The direct children as a list taken beforehand, so messages sent to them during a walk cannot
// upset its order.
std::vector<HWND> Children(HWND dlg) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}
// The direct child of the dialog that holds `h` (a control's own child).
HWND DirectChild(HWND dlg, HWND h) {
  // Climbs from, say, the edit inside a combo box to the combo box. It stops with 0 at a window
  // that is not a child, since GetParent would go on to its owner; the dialog itself and a focus
  // in another window give 0 too.
  while (h && GetParent(h) != dlg) {
    if (!(GetWindowLong(h, GWL_STYLE) & WS_CHILD)) return 0;
    h = GetParent(h);
  }
  return h;
}
bool IsPushCode(LRESULT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

// Gives the default push button's look to the focus push button, or back to
// the button of the default id when the focus is elsewhere.
void DefButtonFollow(HWND dlg, HWND focus) {
  // Changes only the look; defId stays. With OK as default, moving to Cancel gives Cancel the
  // heavy frame, and moving on to an edit gives it back to OK.
  DlgState* s = State(dlg);
  if (!s) return;
  HWND target = focus && IsPushCode(Code(focus)) ? focus : GetDlgItem(dlg, s->defId);
  // The old button is cleared before the new one is set, so two never show as default together.
  for (HWND c : Children(dlg)) {
    LRESULT code = Code(c);
    if (c != target && (code & DLGC_DEFPUSHBUTTON)) SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  if (target && (Code(target) & DLGC_UNDEFPUSHBUTTON)) SendMessage(target, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Moves the focus as the dialog keyboard does: an edit's text is selected.
void DlgSetFocus(HWND dlg, HWND c, bool select) {
  if (!c) return;
  SetFocus(c);
  if (select && (Code(c) & DLGC_HASSETSEL)) SendMessage(c, EM_SETSEL, 0, -1);
  // Asks for the focus again instead of using `c`, as a focus handler may have moved it elsewhere.
  DefButtonFollow(dlg, GetFocus());
}

HBRUSH DefCtlColor(HDC dc, UINT type) {
  bool window = type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX || type == CTLCOLOR_MSGBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  return GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
}

// Runs when the dialog procedure returned FALSE or there is none. What has no case here goes on to
// DefWindowProc.
LRESULT DefDlgDefault(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  DlgState* s = State(dlg);
  switch (msg) {
    case WM_ERASEBKGND: {
      auto dc = static_cast<HDC>(wp);
      // The dialog asks itself for its background, which gives its procedure the chance to answer
      // with a brush of its own.
      auto brush = static_cast<HBRUSH>(SendMessage(dlg, WM_CTLCOLOR, dc, CtlColorLParam(dlg, CTLCOLOR_DLG)));
      RECT r;
      GetClientRect(dlg, &r);
      FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CTLCOLOR:
      return DefCtlColor(static_cast<HDC>(wp), CtlColorType(lp));
    case WM_CLOSE: {
      // Closing counts as pressing Cancel: the procedure gets the command and decides what
      // happens, and nothing is destroyed here. The command is sent even if the dialog has no such
      // button, but a disabled one blocks it with a beep.
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      SendMessage(dlg, WM_COMMAND, CommandWParam(IDCANCEL), CommandLParam(cancel, BN_CLICKED));
      return 0;
    }
    case WM_SETFOCUS: {
      // Goes back to the control that last had the focus, if it is still in this dialog and
      // usable, else to the first tab stop.
      HWND f = s && IsChild(dlg, s->focus) && Usable(s->focus) ? s->focus : GetNextDlgTabItem(dlg, 0, FALSE);
      if (f && f != dlg) SetFocus(f);
      return 0;
    }
    case WM_NEXTDLGCTL: {
      // With `lp` set, `wp` is the control itself and its text is not selected. Otherwise `wp` is
      // the direction, and the step selects an edit's text as Tab does.
      HWND target = lp ? static_cast<HWND>(wp) : GetNextDlgTabItem(dlg, DirectChild(dlg, GetFocus()), wp != 0);
      DlgSetFocus(dlg, target, !lp);
      return 0;
    }
    case DM_GETDEFID:
      return s && s->defId ? static_cast<LRESULT>(MAKELONG(static_cast<unsigned>(s->defId), DC_HASDEFID)) : 0;
    case DM_SETDEFID:
      if (s) {
        s->defId = static_cast<int>(wp);
        // A focus outside the dialog counts as none, so the new default button gets the look.
        DefButtonFollow(dlg, GetFocus() && IsChild(dlg, GetFocus()) ? GetFocus() : 0);
      }
      return TRUE;
    case WM_NCDESTROY: {
      // The font is read before the entry is erased, which leaves `s` dangling, and deleted only
      // after the window has finished with its last message.
      HFONT font = s ? s->font : 0;
      if (s && s->run) {
        s->run->ended = true;  // destroyed under the loop: it ends
      }
      States().erase(dlg);
      LRESULT r = DefWindowProc(dlg, msg, wp, lp);
      if (font) DeleteObject(font);
      return r;
    }
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      return 0;
    default:
      return DefWindowProc(dlg, msg, wp, lp);
  }
}

// Messages whose answer is the procedure's own return value, not DWL_MSGRESULT.
bool AnswersDirectly(UINT msg) {
  return msg == WM_CTLCOLOR || msg == WM_INITDIALOG || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM ||
         msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON;
}

// Base units of a font: the average width of the 52 letters and the height.
void BaseUnits(HFONT font, int* x, int* y) {
  // An unset font is measured as the system font.
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  GetTextExtentPoint(dc, kLetters, 52, &size);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  *x = std::max(1, static_cast<int>((size.cx / 26 + 1) / 2));
  *y = std::max(1, static_cast<int>(tm.tmHeight));
}

// Scales the edges rather than the size, so neighbours meet without a gap. With a base width of 7,
// x 3 and cx 5 give 5 to 14, and a control at x 8 starts at 14.
RECT MapRect(const DlgState& s, int x, int y, int cx, int cy) {
  return RECT{x * s.baseX / 4, y * s.baseY / 8, (x + cx) * s.baseX / 4, (y + cy) * s.baseY / 8};
}

// Builds the state and font, then the hidden window, then the controls, sends WM_INITDIALOG and
// last shows the dialog if the template says so. `run` is null for a modeless dialog. Program code
// runs during most of this and may destroy the dialog, hence the repeated lookups.
HWND DlgCreate(HINSTANCE instance, const DlgTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param, ModalRun* run) {
  UiControlsRegister();
  if (owner && !IsWindow(owner)) return 0;
  DlgState state;
  state.proc = proc;
  state.run = run;
  const DlgTplHeader& hd = tpl.header;
  if (hd.pointSize && tpl.fontFace) {
    // Points to pixels at 96 to the inch, rounded: 8 points give 804 / 72 = 11. The minus asks for
    // character height rather than cell height.
    int height = -(static_cast<int>(hd.pointSize) * 96 + 36) / 72;
    state.font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, tpl.fontFace);
  }
  BaseUnits(state.font, &state.baseX, &state.baseY);

  // Created hidden, so the controls are not seen arriving one by one.
  DWORD style = hd.style & ~WS_VISIBLE;
  bool child = (style & WS_CHILD) != 0;
  if (child && !owner) return 0;
  RECT client = MapRect(state, hd.x, hd.y, hd.cx, hd.cy);
  // The template measures the client area; the window is made larger by its frame and menu.
  RECT r{0, 0, client.right - client.left, client.bottom - client.top};
  bool menu = hd.menuId || tpl.menuName;
  AdjustWindowRect(&r, style, menu);
  POINT at{client.left, client.top};
  // Without DS_ABSALIGN the position counts from the owner's client area. A child dialog keeps
  // coordinates relative to its parent.
  if (!child && owner && !(style & DS_ABSALIGN)) ClientToScreen(owner, &at);
  int cx = r.right - r.left, cy = r.bottom - r.top;
  // `r.left` and `r.top` are zero or negative here, which puts the client area, not the frame, at
  // the wanted point. With a 3 pixel frame and 20 pixels of caption, a client area at (100, 100)
  // gives a window at (97, 77).
  int x = at.x + r.left, y = at.y + r.top;
  if (!child) {
    // Keep it on the screen; DS_CENTER centres it there.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (style & DS_CENTER) x = (sw - cx) / 2, y = (sh - cy) / 2;
    // The outer max wins for a dialog larger than the screen: its top left corner stays visible at
    // 0.
    x = std::max(0, std::min(x, sw - cx));
    y = std::max(0, std::min(y, sh - cy));
  }

  const char* cls = tpl.className ? tpl.className : kDialogClass;
  // DefDlgProc copies this state when WM_NCCREATE arrives inside CreateWindowEx, so it must be set
  // just before the call and cleared right after. From then on the copy in States() counts, not
  // `state`.
  g_creating = &state;
  HWND dlg = CreateWindowEx(hd.exStyle, cls, tpl.caption, style, x, y, cx, cy, owner, 0, instance, nullptr);
  g_creating = nullptr;
  if (!dlg) {
    if (state.font) DeleteObject(state.font);
    return 0;
  }
  DlgState* s = State(dlg);
  if (!s) {  // a class of its own that never passed WM_NCCREATE on
    States()[dlg] = state;
    s = State(dlg);
  }
  if (!child && menu) {
    HMENU m = LoadMenu(instance, tpl.menuName ? tpl.menuName : MAKEINTRESOURCE(hd.menuId));
    if (m) SetMenu(dlg, m);
  }
  if (s->font) SendMessage(dlg, WM_SETFONT, s->font, FALSE);

  bool hasDefault = false;
  for (size_t i = 0; i < hd.itemCount; ++i) {
    DlgTemplateItem item = DlgTemplateGetItem(tpl, i);
    std::string text = item.text ? item.text : "";
    // A text given as a number becomes "#" and its digits, so 12 is passed as "#12".
    if (!item.text && item.rec.textId) text.append("#").append(std::to_string(item.rec.textId));
    s = State(dlg);
    if (!s) return 0;
    RECT cr = MapRect(*s, item.rec.x, item.rec.y, item.rec.cx, item.rec.cy);
    // Whatever the template says, a control is made as a child and not as a popup.
    HWND c =
        CreateWindowEx(item.rec.exStyle, item.className, text.c_str(), (item.rec.style | WS_CHILD) & ~WS_POPUP, cr.left,
                       cr.top, cr.right - cr.left, cr.bottom - cr.top, dlg, item.rec.id, instance, nullptr);
    // One control that cannot be made fails the whole dialog. Destroying the window also clears
    // its state and font through WM_NCDESTROY.
    if (!c) {
      DestroyWindow(dlg);
      return 0;
    }
    if ((s = State(dlg)) && s->font) SendMessage(c, WM_SETFONT, s->font, FALSE);
    // The first default push button in the template sets the default id; later ones do not change
    // it.
    if (!hasDefault && TextCompareNoCase(item.className, "BUTTON") == 0 &&
        (item.rec.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      hasDefault = true;
      if ((s = State(dlg))) s->defId = item.rec.id;
    }
  }
  HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
  LRESULT focusIt = SendMessage(dlg, WM_INITDIALOG, first, param);
  // The procedure may have destroyed the dialog while handling WM_INITDIALOG.
  if (!IsWindow(dlg)) return 0;
  if (focusIt && first) DlgSetFocus(dlg, first, true);
  // Concerns modeless dialogs, as RunModal clears the bit in its copy and shows the dialog itself.
  if (hd.style & WS_VISIBLE) {
    bool ended = run && run->ended;
    if (!ended) ShowWindow(dlg, SW_SHOWNORMAL);
  }
  return IsWindow(dlg) ? dlg : 0;
}

bool DlgRead(const void* block, size_t size, DlgTemplate* tpl) {
  return block && DlgTemplateRead(static_cast<const unsigned char*>(block), size, tpl);
}

// A group of radio buttons is one tab stop: from a radio button the next
// stop lies outside its group, and a group is entered at its checked button.
HWND TabTarget(HWND dlg, HWND from, bool previous) {
  HWND start = from;
  HWND next = GetNextDlgTabItem(dlg, from, previous);
  if (from && (Code(from) & DLGC_RADIOBUTTON)) {
    // Steps over further stops in the group of `from`. The guard ends the walk if the stops form a
    // circle that does not include `from`, which happens when it is not a tab stop itself.
    for (int guard = 0; next && next != start && guard < 256; ++guard) {
      // A radio button with no other usable control in its group is a stop of its own.
      if (!(Code(next) & DLGC_RADIOBUTTON) || GetNextDlgGroupItem(dlg, next, FALSE) == next) break;
      // Same group as `from`?
      bool same = false;
      for (HWND g = GetNextDlgGroupItem(dlg, from, FALSE); g && g != from; g = GetNextDlgGroupItem(dlg, g, FALSE))
        if (g == next) same = true;
      if (!same) break;
      next = GetNextDlgTabItem(dlg, next, previous);
    }
  }
  // The stop found may be an unchecked button. If B is checked in a group entered at A, the focus
  // goes to B; with none checked it stays on A.
  if (next && (Code(next) & DLGC_RADIOBUTTON) && SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED) {
    for (HWND g = GetNextDlgGroupItem(dlg, next, FALSE); g && g != next; g = GetNextDlgGroupItem(dlg, g, FALSE))
      if ((Code(g) & DLGC_RADIOBUTTON) && SendMessage(g, BM_GETCHECK, 0, 0) == BST_CHECKED) return g;
  }
  return next;
}

// The mnemonic character of a text ('&' before it, "&&" is a plain '&'), or 0.
char Mnemonic(const char* text) {
  // "Save &As" gives 'A', "R&&D" gives 0, and so does an '&' at the very end.
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return p[1];
  }
  return 0;
}

// The control whose mnemonic is `ch`, searched from after the focus control
// around. Controls outside the visible part of the dialog count: only hidden
// and disabled ones are skipped.
bool DoMnemonic(HWND dlg, HWND focus, char ch) {
  std::vector<HWND> all = Children(dlg);
  if (all.empty()) return false;
  // With the focus at index 2 of 5, the order is 3, 4, 0, 1, 2, so pressing the letter again moves
  // on among controls that share it. Without a focus control the search begins at index 0.
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == focus) start = i + 1;
  char want = TextUpperChar(ch);
  for (size_t n = 0; n < all.size(); ++n) {
    size_t i = (start + n) % all.size();
    HWND c = all[i];
    if (!Usable(c)) continue;
    LRESULT code = Code(c);
    char cls[16];
    GetClassName(c, cls, sizeof cls);
    // SS_NOPREFIX has its meaning only for the STATIC class, where '&' is then plain text; in
    // other classes the same bit means something else.
    if ((code & DLGC_STATIC) && TextCompareNoCase(cls, "STATIC") == 0 && (GetWindowLong(c, GWL_STYLE) & SS_NOPREFIX))
      continue;
    char text[256];
    GetWindowText(c, text, sizeof text);
    char m = Mnemonic(text);
    if (!m || TextUpperChar(m) != want) continue;
    if (code & DLGC_STATIC) {
      // A label: the control after it.
      for (size_t k = 1; k < all.size(); ++k) {
        HWND next = all[(i + k) % all.size()];
        if (Usable(next) && !(Code(next) & DLGC_STATIC)) {
          DlgSetFocus(dlg, next, true);
          return true;
        }
      }
      // A label with no usable control to lead to still takes the key.
      return true;
    }
    // A push button is clicked without first being given the focus here. Check boxes and radio
    // buttons below get the focus and then the click, other controls just the focus.
    if (IsPushCode(code)) {
      SendMessage(c, BM_CLICK, 0, 0);
      return true;
    }
    DlgSetFocus(dlg, c, true);
    if (code & DLGC_BUTTON) SendMessage(c, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

// Acts as a click on the button. An id without a button still sends the command, so Esc works in a
// dialog that has no Cancel; a disabled button only beeps.
void Press(HWND dlg, int id) {
  HWND button = GetDlgItem(dlg, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dlg, WM_COMMAND, CommandWParam(static_cast<UINT>(id)), CommandLParam(button, BN_CLICKED));
}

// TRUE means that the key is used up; on FALSE IsDialogMessage translates and dispatches it as
// usual.
bool DialogKey(HWND dlg, MSG* m) {
  HWND focus = DirectChild(dlg, GetFocus());
  HWND target = m->hwnd;
  // The receiving window is asked about this very key, and it may be a child inside a control,
  // while `focus` is the dialog's direct child.
  LRESULT code = target == dlg ? 0 : Code(target, m);
  // A control that wants every key still leaves Alt+letter to the dialog.
  if ((code & DLGC_WANTMESSAGE) && m->message != WM_SYSCHAR) return false;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (m->message) {
    case WM_KEYDOWN:
      switch (m->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) return false;
          if (HWND next = TabTarget(dlg, focus, shift)) DlgSetFocus(dlg, next, true);
          return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) return false;
          bool previous = m->wParam == VK_LEFT || m->wParam == VK_UP;
          HWND next = focus ? GetNextDlgGroupItem(dlg, focus, previous) : 0;
          // An arrow with nowhere to go is still used up.
          if (!next || next == focus) return true;
          DlgSetFocus(dlg, next, true);
          LRESULT nextCode = Code(next);
          // An automatic radio button is checked as the arrow reaches it. Other types just get the
          // focus.
          if ((nextCode & DLGC_RADIOBUTTON) && (GetWindowLong(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(next, BM_CLICK, 0, 0);
          return true;
        }
        case VK_RETURN: {
          DlgState* s = State(dlg);
          if (focus && IsPushCode(Code(focus))) {
            Press(dlg, GetDlgCtrlID(focus));
          } else {
            // Asked by message so that the dialog's procedure can name a default of its own; the
            // stored id serves when the answer lacks the marker.
            LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
            Press(dlg, HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<uintptr_t>(def))
                       : s                                                ? s->defId
                                                                          : IDOK);
          }
          return true;
        }
        case VK_ESCAPE:
          Press(dlg, IDCANCEL);
          return true;
        default:
          return false;
      }
    case WM_CHAR:
      if (code & DLGC_WANTCHARS) return false;
      // Codes below 32 are control characters, not mnemonics.
      if (m->wParam < 32) return false;
      return DoMnemonic(dlg, focus, static_cast<char>(m->wParam));
    case WM_SYSCHAR:
      // A letter that no control claims is dispatched, and the default handling then offers it to
      // the menu bar.
      return DoMnemonic(dlg, focus, static_cast<char>(m->wParam));
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared with the controls

bool DlgIsDialog(HWND hwnd) { return State(hwnd) != nullptr; }

// Remembers the control for the next WM_SETFOCUS of the dialog and moves the default look. A
// window whose parent is not a dialog is ignored.
void DlgControlFocused(HWND control) {
  HWND dlg = GetParent(control);
  DlgState* s = State(dlg);
  if (!s || !(GetWindowLong(control, GWL_STYLE) & WS_CHILD)) return;
  s->focus = control;
  DefButtonFollow(dlg, control);
}

// ---------------------------------------------------------------------------
// The default handling

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Adopts the state being created at the first chance. WM_NCCREATE itself is not shown to the
  // procedure, and messages that come before it get the default handling.
  if (msg == WM_NCCREATE && g_creating && !State(dlg)) States()[dlg] = *g_creating;
  DlgState* s = State(dlg);
  if (s && s->proc && msg != WM_NCCREATE) {
    Wnd* w = WndGet(dlg);
    // Cleared before each call, so a procedure that sets no result does not return that of an
    // earlier message. A class of the program's own may have reserved no room for the slot.
    if (w && w->extra.size() >= DWL_MSGRESULT + sizeof(LONG_PTR)) SetWindowLongPtr(dlg, DWL_MSGRESULT, 0);
    LRESULT r = s->proc(dlg, msg, wp, lp);
    if (r) {
      if (AnswersDirectly(msg)) return r;
      // Looked up again, since the procedure may have destroyed the window; then its return value
      // is the answer.
      w = WndGet(dlg);
      return w && w->extra.size() >= DWL_MSGRESULT + sizeof(LONG_PTR) ? GetWindowLongPtr(dlg, DWL_MSGRESULT) : r;
    }
    // After the procedure has destroyed the dialog, no default handling may touch it.
    if (!IsWindow(dlg)) return 0;
  }
  return DefDlgDefault(dlg, msg, wp, lp);
}

namespace {
void RegisterDialogClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = &DefDlgProc;
  // Room for the three DWL_ slots of 8 bytes each, at 0, 8 and 16.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kDialogClass;
  RegisterClass(&wc);
}

LRESULT RunModal(HINSTANCE instance, const DlgTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param) {
  RegisterDialogClass();
  ModalRun run;
  // The owner's top-level window is used, so a control may be passed as owner and its whole window
  // is blocked.
  HWND top = owner ? WindowTopLevel(owner) : 0;
  DlgTemplate shown = tpl;
  shown.header.style &= ~WS_VISIBLE;  // shown below, after the owner is disabled
  HWND dlg = DlgCreate(instance, shown, top, proc, param, &run);
  // EndDialog inside WM_INITDIALOG leaves no dialog to run, with its result.
  if (!dlg) return run.endDialog ? run.result : -1;
  // Remembered so that the code below enables only an owner that was disabled here.
  bool disabled = top && IsWindowEnabled(top);
  if (disabled) EnableWindow(top, FALSE);
  // EndDialog may already have been called in WM_INITDIALOG. The dialog is then not shown, the
  // loop is skipped and its result returned.
  if (!run.ended) {
    // Has to come before the dialog is shown, as Qt does not apply a change of modality to a
    // visible window.
    if (Wnd* w = WndGet(dlg); w && w->widget) w->widget->setWindowModality(Qt::ApplicationModal);
    ShowWindow(dlg, SW_SHOWNORMAL);
  }
  while (!run.ended && IsWindow(dlg)) {
    MSG m;
    // WM_QUIT was meant for the program's main loop, so it is posted again for the loop outside
    // this one.
    if (!GetMessage(&m, 0, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));
      run.result = IDCANCEL;
      break;
    }
    // Messages for other windows, such as their painting, still have to be dispatched while the
    // dialog runs.
    if (!IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // The owner comes back before the dialog goes, so it is activated next.
  if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
  if (IsWindow(dlg)) {
    // Cut off before the window's last messages, so an EndDialog called during its destruction
    // cannot change the result.
    if (DlgState* s = State(dlg)) s->run = nullptr;
    ShowWindow(dlg, SW_HIDE);
    DestroyWindow(dlg);
  }
  return run.result;
}
}  // namespace

// ---------------------------------------------------------------------------
// The calls

LRESULT DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, name, owner, proc, 0);
}

LRESULT DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  DlgTemplate tpl;
  if (!DlgTemplateFind(name, &tpl)) return -1;
  return RunModal(instance, tpl, owner, proc, param);
}

LRESULT DialogBoxIndirectParam(HINSTANCE instance, const void* block, size_t size, HWND owner, DLGPROC proc,
                               LPARAM param) {
  DlgTemplate tpl;
  if (!DlgRead(block, size, &tpl)) return -1;
  return RunModal(instance, tpl, owner, proc, param);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  DlgTemplate tpl;
  if (!DlgTemplateFind(name, &tpl)) return 0;
  // Must come before DlgCreate, because a template that names no class uses this one.
  RegisterDialogClass();
  return DlgCreate(instance, tpl, owner, proc, param, nullptr);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* block, size_t size, HWND owner, DLGPROC proc,
                               LPARAM param) {
  DlgTemplate tpl;
  if (!DlgRead(block, size, &tpl)) return 0;
  RegisterDialogClass();
  return DlgCreate(instance, tpl, owner, proc, param, nullptr);
}

BOOL EndDialog(HWND dlg, LRESULT result) {
  DlgState* s = State(dlg);
  if (!s) return FALSE;
  if (s->run) {
    s->run->ended = s->run->endDialog = true;
    s->run->result = result;
    HWND owner = GetParent(dlg);
    // Enabled before the dialog is hidden, so the owner can take the activation. The window lives
    // on until RunModal destroys it.
    if (owner && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
  }
  ShowWindow(dlg, SW_HIDE);
  return TRUE;
}

BOOL IsDialogMessage(HWND dlg, MSG* msg) {
  if (!msg || !IsWindow(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  // Only these three are looked at. WM_SYSKEYDOWN, for instance Alt+F4, is dispatched to its
  // window like other messages.
  bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (key && DialogKey(dlg, msg)) return TRUE;
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) { return SetWindowText(GetDlgItem(dlg, id), text); }

UINT GetDlgItemText(HWND dlg, int id, LPSTR out, int size) {
  // Leaves an empty string even when there is no such item.
  if (out && size > 0) out[0] = '\0';
  return static_cast<UINT>(GetWindowText(GetDlgItem(dlg, id), out, size));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  // Enough for the longest value, "-2147483648", which takes 12 bytes with its end.
  char text[16];
  if (isSigned)
    snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else
    snprintf(text, sizeof text, "%u", value);
  return SetDlgItemText(dlg, id, text);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL isSigned) {
  if (ok) *ok = FALSE;
  char text[64];
  HWND c = GetDlgItem(dlg, id);
  // A text that fills the buffer may have been cut off, so 63 characters or more are refused.
  if (!c || GetWindowText(c, text, sizeof text) >= static_cast<int>(sizeof text) - 1) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  // For an unsigned value the minus stays in place and fails the digit test below.
  if (*p == '-' && isSigned) negative = true, ++p;
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + static_cast<unsigned>(*p++ - '0');
    // Tested after each digit, which keeps the value far below the 64-bit limit however long the
    // text is.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  if (isSigned) {
    // The negative side reaches one further: -2147483648 is accepted and 2147483648 is not.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    if (ok) *ok = TRUE;
    // A negative number comes back as its bit pattern, so -1 is 0xFFFFFFFF and the caller casts it
    // to int.
    return static_cast<UINT>(negative ? -static_cast<long long>(v) : static_cast<long long>(v));
  }
  if (ok) *ok = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  if (!IsWindow(dlg)) return FALSE;
  // Ids without a control are skipped. A `check` outside the range clears them all.
  for (int id = first; id <= last; ++id)
    if (HWND c = GetDlgItem(dlg, id)) SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessage(c, msg, wp, lp) : 0;
}

HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous) {
  std::vector<HWND> all = Children(dlg);
  if (all.empty()) return 0;
  auto n = static_cast<long>(all.size());
  long at = -1;
  for (long i = 0; i < n; ++i)
    if (all[static_cast<size_t>(i)] == control) at = i;
  // Chosen so that the first step lands on index 0 going forward and on the last control going
  // back.
  if (at < 0) at = previous ? 0 : n - 1;  // start at the beginning
  for (long k = 1; k <= n; ++k) {
    // The added n keeps the index positive: from 0 back one step of 5, -1 becomes 4. The last step
    // returns to the start, so a sole tab stop finds itself.
    long i = ((previous ? at - k : at + k) % n + n) % n;
    HWND c = all[static_cast<size_t>(i)];
    if ((GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && Usable(c)) return c;
  }
  // With no usable tab stop the caller gets back what it passed, which is 0 for a search from the
  // beginning.
  return control;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous) {
  std::vector<HWND> all = Children(dlg);
  auto it = std::find(all.begin(), all.end(), control);
  if (it == all.end()) return 0;
  size_t at = static_cast<size_t>(it - all.begin());
  // The group runs from the nearest control with WS_GROUP, at or before this one, up to the next
  // that has it. Without such a mark it runs to the end of the list on that side.
  size_t first = at;
  while (first > 0 && !(GetWindowLong(all[first], GWL_STYLE) & WS_GROUP)) --first;
  size_t last = at + 1;
  while (last < all.size() && !(GetWindowLong(all[last], GWL_STYLE) & WS_GROUP)) ++last;
  size_t n = last - first;
  for (size_t k = 1; k < n; ++k) {
    // Wraps inside the group. In a group of 3 starting at index 3, one step back from index 3
    // gives offset 2, which is index 5.
    size_t i = first + (previous ? (at - first + n - k) % n : (at - first + k) % n);
    if (Usable(all[i])) return all[i];
  }
  return control;
}

BOOL MapDialogRect(HWND dlg, RECT* r) {
  DlgState* s = State(dlg);
  if (!s || !r) return FALSE;
  *r = MapRect(*s, r->left, r->top, r->right - r->left, r->bottom - r->top);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  static int x = 0, y = 0;
  // BaseUnits gives at least 1, so 0 means not measured yet.
  if (!x) {
    UiStart();
    BaseUnits(0, &x, &y);
  }
  return static_cast<LONG>(MAKELONG(static_cast<unsigned>(x), static_cast<unsigned>(y)));
}

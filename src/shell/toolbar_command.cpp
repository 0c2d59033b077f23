/*
 * Creates and destroys the toolbar, keeps its view, filter and button states in step with the
 * shell, and shows hover texts on the status bar. The toolbar handle in Shell is read through
 * Toolbar(), so the Tell functions do nothing when no window exists. Hover texts come from the
 * main menu's own labels and are drawn by a small child window laid over the status bar, which
 * leaves the bar's pane texts untouched. That child is found by its id each time instead of being
 * remembered.
 */
#include "shell/toolbar_command.h"

#include "controls/tool.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/menu_state.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace {

HWND Toolbar() {
  HWND t = ShellGet()->toolbar;
  return t && IsWindow(t) ? t : 0;
}

// The hover text: a child of the status bar covering it whole, drawn like
// the bar's own error text but without its beep; never over an error.
constexpr char kHoverClass[] = "Tarvik:HoverText";
constexpr int kHoverId = 9604;

LRESULT HoverProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area itself, so erasing first would only add flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT c;
      GetClientRect(h, &c);
      FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
      RECT in{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
      FrameRect(dc, &in, GetSysColorBrush(COLOR_BTNSHADOW));
      char text[128];
      GetWindowText(h, text, sizeof text);
      // The parent is the status bar, whose font is borrowed; it is not deleted here, and the old
      // font goes back before EndPaint.
      HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessage(GetParent(h), WM_GETFONT, 0, 0)));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      RECT t{in.left + 4, in.top, in.right - 4, in.bottom};
      DrawText(dc, text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProc(h, msg, w, l);
  }
}

HWND HoverWindow(HWND bar, bool make) {
  // Being a child, the hover window goes when the bar is destroyed; looking it up by id avoids a
  // stale handle.
  HWND shown = GetDlgItem(bar, kHoverId);
  if (shown || !make) return shown;
  WNDCLASS wc{};
  // The class is registered on first use only, since registering the same name again would fail.
  if (!GetClassInfo(0, kHoverClass, &wc)) {
    wc.lpfnWndProc = &HoverProc;
    wc.lpszClassName = kHoverClass;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    if (!RegisterClass(&wc)) return 0;
  }
  RECT c;
  GetClientRect(bar, &c);
  // Made without WS_VISIBLE, so nothing appears until ToolbarHover has set the size and text.
  return CreateWindow(kHoverClass, "", WS_CHILD, 0, 0, c.right, c.bottom, bar, static_cast<HMENU>(kHoverId), 0,
                      nullptr);
}

}  // namespace

Code ToolbarToggle(HWND main) {
  Shell* s = ShellGet();
  Settings* set = SettingsCurrent();
  if (HWND t = Toolbar()) {
    DestroyWindow(t);
    s->toolbar = 0;
    set->viewFlags &= ~kViewToolbar;
  } else {
    HWND made = ToolRegister(s->instance) ? ToolCreate(main) : 0;
    if (!made) return kOutOfMemory;
    // The handle must be stored before the three calls below, because they find the toolbar
    // through Shell.
    s->toolbar = made;
    set->viewFlags |= kViewToolbar;
    ToolbarViewTell(s->view);
    ToolbarFilterTell(s->filter);
    ToolbarStateRefresh();
  }
  if (HMENU menu = GetMenu(main))
    CheckMenuItem(menu, kCmdToolbar, MF_BYCOMMAND | (s->toolbar ? MF_CHECKED : MF_UNCHECKED));
  MainLayout();
  return kDone;
}

void ToolbarViewTell(int view) {
  if (HWND t = Toolbar()) SendMessage(t, TOOL_SETVIEW, static_cast<WPARAM>(view), 0);
}

void ToolbarFilterTell(int number) {
  if (HWND t = Toolbar()) SendMessage(t, TOOL_SETFILTER, static_cast<WPARAM>(number), 0);
}

void ToolbarStateRefresh() {
  if (HWND t = Toolbar()) {
    int view = ShellGet()->view;
    // Bit i stands for button i of the current view, and a set bit disables it: with buttons 0 and
    // 2 disabled the mask is 1 + 4 = 5.
    uint32_t disabled = 0;
    for (int i = 0; i < ToolCommandCount(view); ++i)
      if (!MenuCommandEnabled(ToolCommandOf(view, i))) disabled |= 1u << i;
    SendMessage(t, TOOL_SETCOMMANDS, 0, static_cast<LPARAM>(disabled));
  }
}

void ToolbarHoverText(HWND main, UINT command, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  HMENU menu = command ? GetMenu(main) : 0;
  char text[128];
  if (!menu || GetMenuString(menu, command, text, sizeof text, MF_BYCOMMAND) <= 0) return;
  size_t n = 0;
  // The tab starts the shortcut part of a menu label, which is left out; `n + 1 < size` keeps room
  // for the terminator.
  for (const char* p = text; *p && *p != '\t' && n + 1 < size; ++p) {
    // "Cut && &Paste" followed by a tab and a shortcut becomes "Cut & Paste": the pair gives one
    // '&', and the single one before P is dropped.
    if (*p == '&' && p[1] != '&') continue;
    if (*p == '&') ++p;  // "&&" is one '&'
    out[n++] = *p;
  }
  out[n] = '\0';
}

void ToolbarHover(HWND main, UINT command) {
  HWND bar = ShellGet()->statusBar;
  if (!bar || !IsWindow(bar)) return;
  char text[128] = "";
  // During an error the text stays empty, so no hover window is made and an existing one is
  // removed below.
  if (command && !StatusBarInError(bar)) ToolbarHoverText(main, command, text, sizeof text);
  HWND hover = HoverWindow(bar, text[0] != '\0');
  if (!hover) return;
  if (!text[0]) {
    DestroyWindow(hover);
    return;
  }
  RECT c;
  GetClientRect(bar, &c);
  // The bar may have been resized since the hover window was made, so its size is set on each
  // call.
  MoveWindow(hover, 0, 0, c.right, c.bottom, FALSE);
  SetWindowText(hover, text);
  InvalidateRect(hover, nullptr, TRUE);
  ShowWindow(hover, SW_SHOWNA);
}

void ToolbarHoverShown(char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  HWND bar = ShellGet()->statusBar;
  HWND hover = bar && IsWindow(bar) ? HoverWindow(bar, false) : 0;
  if (hover && IsWindowVisible(hover)) GetWindowText(hover, out, static_cast<int>(size));
}

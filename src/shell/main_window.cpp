/*
 * Runs the program's main window around one shared record, g_shell, which holds the open estimate,
 * the child window handles and the sheet font. MainProc turns window messages into commands,
 * layout and settings changes that work on that record. MainClassesRegister has to come before
 * MainWindowCreate, and until the latter has set the window handle MainLayout and MainTitleRefresh
 * return at once. Moves and sizes go into the settings record in memory, and CloseAllowed writes
 * it out once the estimate has closed. MainShutdown is reached both from the window's destruction
 * and from the end of a Windows session.
 */
#include "shell/main_window.h"

#include <cstdio>
#include <cstring>

#include "controls/percent_done.h"
#include "controls/tool.h"
#include "itemdb/item_db_open.h"
#include "platform/os/settings_dir.h"
#include "platform/os/text.h"
#include "platform/ui/gdi.h"
#include "platform/ui/help.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/resource_image.h"
#include "platform/ui/window_raise.h"
#include "shell/add_items_command.h"
#include "shell/command_dispatch.h"
#include "shell/extension.h"
#include "shell/flash_note.h"
#include "shell/menu_state.h"
#include "shell/settings.h"
#include "shell/sheet_commands.h"
#include "shell/show_message.h"
#include "shell/status_bar.h"
#include "shell/status_bar_main.h"
#include "shell/toolbar_command.h"
#include "shell/view_providers.h"
#include "store/est_file.h"
#include "takeoff/takeoff_pane.h"

namespace {

Shell g_shell{};
bool g_shutDown = false;

// The three-pixel separator under the takeoff pane.
constexpr int kSeparator = 3;

// The callers leave out maximized and minimized windows, so the record keeps the rectangle to
// restore to. A plain move passes false and leaves the stored size alone.
void RememberPlacement(HWND hwnd, bool size) {
  RECT r;
  GetWindowRect(hwnd, &r);
  SettingsPlacement& p = SettingsCurrent()->window;
  p.left = r.left;
  p.top = r.top;
  if (size) {
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
  }
}

// Draws in the gap that MainLayout leaves under the pane. A rectangle's bottom is exclusive, so a
// pane ending at y 130 gets its lines at 130, 131 and 132, and the window below starts at 133.
void DrawSeparator(HWND hwnd, HDC dc) {
  Shell& s = g_shell;
  if (!s.above || !IsWindowVisible(s.above)) return;
  RECT pane;
  GetWindowRect(s.above, &pane);
  POINT bottom{0, pane.bottom};
  ScreenToClient(hwnd, &bottom);
  RECT client;
  GetClientRect(hwnd, &client);
  const COLORREF colors[kSeparator] = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(0, 0, 0)};
  for (int i = 0; i < kSeparator; ++i) {
    HPEN pen = CreatePen(PS_SOLID, 1, colors[i]);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, client.left, bottom.y + i, nullptr);
    LineTo(dc, client.right, bottom.y + i);
    // The old pen goes back first, because a pen still selected into a device context cannot be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

// Takes over the font: the handle is shared by the shell and the settings record, and the previous
// one is deleted last, after grid and pane have been given the new one. The same handle sent again
// is ignored, since going on would delete the font in use.
void FontChange(HFONT font) {
  Shell& s = g_shell;
  if (!font || font == s.sheetFont) return;
  HFONT old = s.sheetFont;
  s.sheetFont = font;
  if (s.grid) SendMessage(s.grid, WM_SETFONT, font, TRUE);
  if (s.pane) SendMessage(s.pane, WM_SETFONT, font, TRUE);
  // The settings keep what the font is, so that closing writes it.
  SettingsFont& f = SettingsCurrent()->sheetFont;
  LOGFONT lf{};
  if (GetObject(font, sizeof lf, &lf) > 0) {
    TextCopy(f.face, sizeof f.face, lf.lfFaceName);
    f.height = lf.lfHeight;
    f.width = lf.lfWidth;
    f.weight = lf.lfWeight;
    // With this flag off SettingsSave writes the face and numbers; with it on it writes an empty
    // value.
    f.system = 0;
  }
  f.handle = font;
  if (old) DeleteObject(old);
}

// WM_CLOSE and WM_QUERYENDSESSION: the estimate is closed first; the window
// stays when that is cancelled or fails.
bool CloseAllowed(HWND hwnd) {
  Code c = DispatchCommand(hwnd, kCmdFileClose, 0, 0);
  if (c == kCancelled || CodeIsFailure(c)) return false;
  // Reached only when the estimate has closed, so a cancelled close writes no settings.
  MainSettingsSave();
  return true;
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Shell& s = g_shell;
  switch (msg) {
    case WM_COMMAND:
      DispatchCommand(hwnd, CommandId(wp), CommandControl(lp), CommandCode(lp));
      return 0;
    case WM_INITMENUPOPUP:
      UpdateMenuPopup(static_cast<HMENU>(wp));
      return 0;
    case WM_MOVE:
      if (!IsZoomed(hwnd) && !IsIconic(hwnd)) RememberPlacement(hwnd, false);
      return 0;
    case WM_SIZE:
      // Maximizing sets only the flag, so the restored size stays in the record. Minimizing
      // changes neither the placement nor the layout.
      if (wp == SIZE_RESTORED) {
        RememberPlacement(hwnd, true);
        SettingsCurrent()->window.maximized = 0;
      } else if (wp == SIZE_MAXIMIZED) {
        SettingsCurrent()->window.maximized = 1;
      }
      if (wp != SIZE_MINIMIZED) MainLayout();
      return 0;
    case WM_SETFOCUS:
      if (s.fill && IsWindow(s.fill)) SetFocus(s.fill);
      return 0;
    case WM_PAINT:
      // Background and separator are drawn while erasing, so nothing is left to paint. Without
      // validating, Windows would keep sending WM_PAINT.
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND: {
      HDC dc = static_cast<HDC>(wp);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, static_cast<HBRUSH>(COLOR_WINDOW + 1));
      DrawSeparator(hwnd, dc);
      return 1;
    }
    case WM_SETFONT:
      FontChange(static_cast<HFONT>(wp));
      return 0;
    case WM_GETFONT:
      return s.sheetFont;
    case WM_CLOSE:
      if (!CloseAllowed(hwnd)) return 0;
      // The default handling destroys the window, which brings WM_DESTROY and the shutdown there.
      return DefWindowProc(hwnd, msg, wp, lp);
    case WM_QUERYENDSESSION:
      return CloseAllowed(hwnd) ? TRUE : FALSE;
    case WM_ENDSESSION:
      // wParam is zero when the end of the session was called off, and the program then keeps
      // running.
      if (wp) MainShutdown();
      return 0;
    case WM_DESTROY:
      // The fonts belong to the settings record, which deletes them.
      if (s.grid) SendMessage(s.grid, WM_SETFONT, 0, FALSE);
      // Runs after the grid has let go of the font. The shell's sheetFont is a copy of the handle
      // deleted here, so it is zeroed as well.
      SettingsFontsRelease(SettingsCurrent());
      s.sheetFont = 0;
      WinHelp(hwnd, "tarvik.hlp", HELP_QUIT, 0);
      ViewProvidersShutdown();
      MainShutdown();
      s.main = 0;
      PostQuitMessage(0);
      return 0;
    case kMainStatusRefresh:
      StatusBarMainRefresh(reinterpret_cast<const EstItem*>(wp));
      return 0;
    case kMainSubtotals:
      ViewSheetDeferredUpdate(s.grid);
      return 0;
    case kMainGrossRefused:
      SheetRefusalShow(hwnd, static_cast<int>(wp));
      return 0;
    case kMainTitleRefresh:
      MainTitleRefresh();
      return 0;
    case kMainShowView:
      DispatchCommand(hwnd, kCmdViewFirst + static_cast<UINT>(wp), 0, 0);
      return 0;
    case kMainShowFilter:
      DispatchCommand(hwnd, kCmdFilterFirst + static_cast<UINT>(wp), 0, 0);
      return 0;
    case kMainToolbarButton:
      return DispatchToolbarButton(hwnd, static_cast<int>(wp));
    case kToolHover:
      ToolbarHover(hwnd, static_cast<UINT>(wp));
      return 0;
    case kMainRaise:
      MainRaise();
      return 0;
    case kMainModuleWindow:
      return ExtensionWindowOf(static_cast<unsigned>(wp));
    case kMainModuleRequest:
      return ExtensionRequest(wp, lp);
    case kMainAddItems:
      AddItemsReceive(hwnd, lp);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

Shell* ShellGet() { return &g_shell; }

// View and filter get the same values as the default "View" setting "3,2,1": view 2 and filter 1.
// Clearing g_shutDown lets MainShutdown run again. Nothing the old state held is closed or
// destroyed here.
void ShellReset() {
  g_shell = Shell{};
  g_shell.filter = 1;
  g_shell.view = kViewTakeoff;
  g_shutDown = false;
}

bool MainClassesRegister(HINSTANCE instance) {
  WNDCLASS probe;
  // Registering a class name twice fails, so a class already present is passed over and a repeated
  // call goes on to the children's classes.
  if (!GetClassInfo(instance, kMainClass, &probe)) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &MainProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(1));
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // Windows takes a system colour index plus one in place of a brush, so that index 0 differs
    // from no brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCE(1);
    wc.lpszClassName = kMainClass;
    if (!RegisterClass(&wc)) return false;
  }
  return ViewGridRegister(instance) && FlashClassRegister(instance) && StatusBarRegister(instance) &&
         ToolRegister(instance) && PercentDoneRegister(instance);
}

// The shell borrows the sheet font's handle from the settings record, so the fonts have to be
// loaded before this call.
HWND MainWindowCreate(HINSTANCE instance) {
  const SettingsPlacement& p = SettingsCurrent()->window;
  g_shell.instance = instance;
  HWND hwnd = CreateWindow(kMainClass, kProgramCaption, WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW, p.left, p.top, p.width,
                           p.height, 0, 0, instance, nullptr);
  g_shell.main = hwnd;
  g_shell.doc.owner = hwnd;
  g_shell.sheetFont = static_cast<HFONT>(SettingsCurrent()->sheetFont.handle);
  return hwnd;
}

// Carries a change of estimate to the rest of the window, not just to the title. The pane and
// status bar refreshes are posted, so they run after the caller has returned to the message loop.
void MainTitleRefresh() {
  Shell& s = g_shell;
  if (!s.main) return;
  char title[300];
  if (!s.doc.handle) {
    TextCopy(title, sizeof title, kProgramCaption);
  } else {
    const char* name = EstimateDisplayName(&s.doc);
    // Only the part after the last slash is shown: "jobs/north.est" gives "north.est", and a name
    // without a slash is shown whole.
    const char* base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    std::snprintf(title, sizeof title, "%s - %s", kProgramCaption, base);
  }
  SetWindowText(s.main, title);
  // "File" keeps the last estimate that had a name, also after it closed.
  if (s.doc.handle && s.doc.name[0]) TextCopy(SettingsCurrent()->file, sizeof SettingsCurrent()->file, s.doc.name);
  if (s.grid) ViewGridRefill(s.grid, &s.doc, s.view);
  // Another estimate, or none: the pane's work breakdown combos are its lists.
  if (s.pane) PostMessage(s.pane, kPaneRefresh, 1, 0);
  ToolbarStateRefresh();
  if (s.started) PostMessage(s.main, kMainStatusRefresh, 0, 0);
}

// Works downward: each child placed moves `top`, and the fill window gets the remainder. With the
// toolbar ending at 30, a pane 100 high and the area ending at 580, it starts at 133 and is 447
// high.
void MainLayout() {
  Shell& s = g_shell;
  if (!s.main) return;
  RECT area;
  GetClientRect(s.main, &area);
  // The toolbar takes the top and the status bar the bottom.
  StatusBarMainPlace(s.statusBar, &area);
  int width = area.right - area.left;
  int top = area.top;
  if (s.toolbar && IsWindow(s.toolbar)) {
    MoveWindow(s.toolbar, area.left, top, width, kToolHeight, TRUE);
    ShowWindow(s.toolbar, SW_SHOWNA);
    top += kToolHeight;
  }
  // Pane and grid reach one pixel past each side, so their side borders fall
  // outside the client area.
  if (s.above && IsWindow(s.above)) {
    MoveWindow(s.above, area.left - 1, top, width + 2, s.paneHeight, TRUE);
    ShowWindow(s.above, SW_SHOWNA);
    top += s.paneHeight + kSeparator;
  }
  if (s.pane && s.pane != s.above && IsWindow(s.pane)) ShowWindow(s.pane, SW_HIDE);
  if (s.fill && IsWindow(s.fill)) {
    int height = area.bottom - top;
    MoveWindow(s.fill, area.left - 1, top, width + 2, height > 0 ? height : 0, TRUE);
    ShowWindow(s.fill, SW_SHOWNA);
  }
  // Erasing the whole client area redraws the separator at the pane's new bottom edge.
  InvalidateRect(s.main, nullptr, TRUE);
}

// Without a window of its own the shell looks for one by class name. When there is none either,
// the request is only noted, and the next raise that finds a window clears the note.
void MainRaise() {
  Shell& s = g_shell;
  HWND hwnd = s.main ? s.main : FindWindow(kMainClass, nullptr);
  if (!hwnd) {
    s.raisePending = true;
    return;
  }
  s.raisePending = false;
  UiWindowRaise(hwnd);
}

// View and filter are copied now because the shell holds the current ones. Placement, file name
// and sheet font went into the record as they changed. A failed write is ignored, so it does not
// stop the close.
void MainSettingsSave() {
  Shell& s = g_shell;
  Settings* set = SettingsCurrent();
  set->view = s.view;
  set->filter = s.filter;
  (void)SettingsSave(*set, nullptr, kSettingsAll);
}

void MainShutdown() {
  if (g_shutDown) return;
  // Set before the work starts, so a call that comes back in while modules unload or files close
  // returns at once.
  g_shutDown = true;
  Shell& s = g_shell;
  // Extension modules go before the estimate they may be holding.
  for (int i = 0; i < kExtensionSlots; ++i) ExtensionUnload(ExtensionSlotGet(i), 1);
  if (s.doc.handle) {
    (void)EstFileClose(s.doc.handle, false);
    // Cleared right after closing, so code that tests the handle sees no estimate.
    s.doc.handle = nullptr;
    s.doc.name[0] = '\0';
  }
  (void)ItemDbClose();
  // The filter configuration: also at the end of a session, which ends the
  // program without destroying its windows.
  ViewProvidersStore();
}

// The default handling of every message: one switch, one small handler each.
#include <cstring>

#include "platform/os/text.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/wnd.h"

namespace {

constexpr LPARAM kAltDown = 0x20000000;  // the key message's Alt bit (29)

// `r` comes in as the window's rectangle and is cut down in place to the client area. With its own
// border and a menu bar 20 high, 100x50 becomes 98x48 and then 98x28.
LRESULT DefOnNcCalcSize(HWND h, LPARAM lp) {
  Wnd* w = WndGet(h);
  auto* r = reinterpret_cast<RECT*>(lp);
  if (!w || !r) return 0;
  // A frame not drawn by the window itself takes nothing from the rectangle. WS_CAPTION includes
  // both WS_BORDER and WS_DLGFRAME, so the second test means a dialog frame without a border.
  bool framed = WndDrawsOwnFrame(w);
  if (framed && (w->style & WS_BORDER))
    InflateRect(r, -1, -1);
  else if (framed && (w->style & WS_CAPTION) == WS_DLGFRAME)
    InflateRect(r, -3, -3);
  r->top += w->menuBarHeight;
  if (w->style & WS_VSCROLL) r->right -= GetSystemMetrics(SM_CXVSCROLL);
  if (w->style & WS_HSCROLL) r->bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // A window smaller than its parts gets an empty client area, not an inverted one.
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
  return 0;
}

// Takes a screen point and tests the client area first, then the parts around it in window
// coordinates.
LRESULT DefOnNcHitTest(HWND h, LPARAM lp) {
  Wnd* w = WndGet(h);
  if (!w) return HTNOWHERE;
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  ScreenToClient(h, &p);
  if (p.x >= 0 && p.y >= 0 && p.x < w->client.width() && p.y < w->client.height()) return HTCLIENT;
  // Outside the client area, in our own non-client parts.
  int wx = p.x + w->client.x(), wy = p.y + w->client.y();
  if (wx < 0 || wy < 0 || wx >= w->rect.width() || wy >= w->rect.height()) return HTNOWHERE;
  if (wy < w->menuBarHeight) return HTMENU;
  // right() and bottom() are the last pixels inside. With both bars, no menu bar and a client area
  // of 100x80 at the window's origin, (105, 40) is the vertical bar, while (105, 85), the corner
  // between the bars, falls through to HTBORDER.
  if ((w->style & WS_VSCROLL) && wx >= w->client.right() + 1 && wy <= w->client.bottom()) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && wy >= w->client.bottom() + 1 && wx <= w->client.right()) return HTHSCROLL;
  return HTBORDER;
}

// TRUE means that a parent has settled the cursor. A parent that ends up in this handler returns
// FALSE, so the child then sets its own cursor over the parent's.
LRESULT DefOnSetCursor(HWND h, WPARAM wp, LPARAM lp) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  // A child asks its parent first; the parent may set a cursor for it.
  if ((w->style & WS_CHILD) && w->parent && SendMessage(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
  // The hit code must be read as signed, because HTERROR is negative. The high word is the mouse
  // message that led here.
  int hit = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)));
  if (hit == HTCLIENT) {
    // A class without a cursor leaves the current one in place.
    if (w->cls->cursor) SetCursor(w->cls->cursor);
    return FALSE;
  }
  if (hit == HTERROR && IsButtonDownMessage(HIWORD(static_cast<uintptr_t>(lp)))) MessageBeep(0);
  SetCursor(LoadCursor(0, IDC_ARROW));
  return FALSE;
}

// 0 tells the sender that nothing was erased, as for a class without a background. The fill covers
// just the clip box.
LRESULT DefOnEraseBkgnd(HWND h, WPARAM wp) {
  Wnd* w = WndGet(h);
  if (!w || !w->cls->background) return 0;
  RECT r;
  GetClipBox(static_cast<HDC>(wp), &r);
  FillRect(static_cast<HDC>(wp), &r, w->cls->background);
  return 1;
}

// Draws nothing, but the BeginPaint and EndPaint pair validates the update region; without it
// WM_PAINT would keep coming.
LRESULT DefOnPaint(HWND h) {
  PAINTSTRUCT ps;
  BeginPaint(h, &ps);
  EndPaint(h, &ps);
  return 0;
}

// `wp` is the size of the buffer. With no buffer or a size of 0 nothing is written.
LRESULT DefOnGetText(HWND h, WPARAM wp, LPARAM lp) {
  Wnd* w = WndGet(h);
  char* out = reinterpret_cast<char*>(lp);
  if (!w || !out || wp == 0) return 0;
  return static_cast<LRESULT>(TextCopy(out, wp, w->text.c_str()));
}

LRESULT DefOnSysCommand(HWND h, WPARAM wp, LPARAM lp) {
  // The low four bits are not part of the command: 0xF063 is still SC_CLOSE, 0xF060.
  switch (wp & 0xFFF0) {
    case SC_CLOSE:
      // Goes through WM_CLOSE, so the window's procedure can refuse to close.
      return SendMessage(h, WM_CLOSE, 0, 0);
    case SC_MINIMIZE:
      ShowWindow(h, SW_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      ShowWindow(h, SW_MAXIMIZE);
      return 0;
    case SC_RESTORE:
      ShowWindow(h, SW_RESTORE);
      return 0;
    case SC_KEYMENU: {
      // The letter (0 for F10) goes to the menu bar of the top-level window;
      // a letter with nothing to open beeps.
      HWND top = WindowTopLevel(h);
      // The menu hook may be unset, which counts as a key nobody used.
      bool used = g_wndMenuKey && g_wndMenuKey(top ? top : h, WM_SYSCOMMAND, wp, lp);
      if (!used && (lp & 0xFF) && (lp & 0xFF) != ' ') MessageBeep(0);
      return 0;
    }
    default:
      return 0;
  }
}

// System keys are never handed to a control's widget, which would take
// Alt+letter as typing and swallow Alt+F4. They act on the top-level window:
// Alt+F4 closes it (WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE), Alt+letter and
// F10 go to its menu bar (WM_SYSCOMMAND SC_KEYMENU). A system character
// without Alt (typed while no window has the focus) only beeps.
LRESULT DefOnSysKey(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  HWND top = WindowTopLevel(h);
  if (!top) top = h;
  bool alt = (lp & kAltDown) != 0;
  switch (msg) {
    case WM_SYSKEYDOWN:
      // Posted, not sent, so the key message is finished before the window may be destroyed.
      if (wp == VK_F4 && alt) PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      if (wp == VK_F10) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      if (!alt) {
        if (wp != VK_ESCAPE) MessageBeep(0);
      } else if (wp != ' ' && wp != VK_TAB && wp != VK_ESCAPE) {
        // Space, Tab and Esc with Alt belong to the window manager.
        SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, wp);
      }
      return 0;
    default:
      return 0;
  }
}

// Asks up the chain of parents. The first nonzero answer wins, and a window with no parent to ask
// answers MA_ACTIVATE.
LRESULT DefOnMouseActivate(HWND h, WPARAM wp, LPARAM lp) {
  Wnd* w = WndGet(h);
  if (w && (w->style & WS_CHILD) && w->parent) {
    LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wp, lp);
    if (r) return r;
  }
  return MA_ACTIVATE;
}

}  // namespace

// Double clicks do not count as presses here.
bool IsButtonDownMessage(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }

// Where messages end that a window procedure did not handle. A message without a case returns 0,
// as does a handle that is no window.
LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Wnd* w = WndGet(h);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      // The title may be null, and then no text is stored. TRUE lets the creation go on.
      if (auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp); cs && cs->lpszName) WndStoreText(w, cs->lpszName);
      return TRUE;
    case WM_NCCALCSIZE:
      return DefOnNcCalcSize(h, lp);
    case WM_NCHITTEST:
      return DefOnNcHitTest(h, lp);
    case WM_SETCURSOR:
      return DefOnSetCursor(h, wp, lp);
    case WM_MOUSEACTIVATE:
      return DefOnMouseActivate(h, wp, lp);
    case WM_ERASEBKGND:
      return DefOnEraseBkgnd(h, wp);
    case WM_PAINT:
      return DefOnPaint(h);
    case WM_SETTEXT:
      WndStoreText(w, reinterpret_cast<const char*>(lp));
      return TRUE;
    case WM_GETTEXT:
      return DefOnGetText(h, wp, lp);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = static_cast<HFONT>(wp);
      // The low word of `lp` is the redraw flag.
      if (LOWORD(static_cast<uintptr_t>(lp))) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return w->font;
    case WM_CLOSE:
      // `w` may be gone after this call and must not be used.
      DestroyWindow(h);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_QUERYOPEN:
      return TRUE;
    case WM_SYSCOMMAND:
      return DefOnSysCommand(h, wp, lp);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      return DefOnSysKey(h, msg, wp, lp);
    case WM_ACTIVATE:
      WndActivated(h, LOWORD(wp) != WA_INACTIVE);
      return 0;
    case WM_WINDOWPOSCHANGED:
      WndPosChanged(h, reinterpret_cast<const WINDOWPOS*>(lp));
      return 0;
    // TRUE lets the change of activation go ahead.
    case WM_NCACTIVATE:
      return TRUE;
    case WM_GETDLGCODE:
      return 0;
    // The colours are set in the control's context and the brush for its background is the return
    // value.
    case WM_CTLCOLOR: {
      HDC dc = static_cast<HDC>(wp);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return static_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
      // Key and mouse input that the procedures left alone is passed on from here. System keys
      // have their own case above and do not come this way.
      InputReplay(h, msg);
      return 0;
    default:
      return 0;
  }
}

// The STATIC class, drawn by us into the control's image: text with its
// alignment and the '&' prefix rule, rectangles and frames, icons.
#include <unordered_map>

#include "platform/ui/control_common.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/resource_image.h"
#include "platform/ui/ui_internal.h"

namespace {

// Paints static controls and keeps the icon each icon control shows. StaticProc receives the
// messages and hands WM_PAINT to PaintStatic, which picks a drawing by the style's type bits. The
// icons sit in one map keyed by window: creation or STM_SETICON fills an entry, WM_NCDESTROY drops
// it. The map is made on first use and never destroyed, so a window that goes late in process exit
// still finds it.
std::unordered_map<HWND, HICON>& Icons() {
  static auto& m = *new std::unordered_map<HWND, HICON>();
  return m;
}

// Masks off the flag bits, so a style that also carries SS_NOPREFIX still compares equal to its
// plain type.
DWORD Kind(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & SS_TYPEMASK; }

void PaintStatic(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  DWORD kind = style & SS_TYPEMASK;
  switch (kind) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
      FillRect(dc, &r,
               GetSysColorBrush(kind == SS_BLACKRECT  ? COLOR_WINDOWFRAME
                                : kind == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                      : COLOR_WINDOW));
      break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
      // FrameRect colours only the border, so the inside has to be filled first.
      FillRect(dc, &r, CtlColor(h, dc, CTLCOLOR_STATIC));
      FrameRect(dc, &r,
                GetSysColorBrush(kind == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                                 : kind == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                                        : COLOR_WINDOW));
      break;
    case SS_ICON:
      FillRect(dc, &r, CtlColor(h, dc, CTLCOLOR_STATIC));
      if (auto it = Icons().find(h); it != Icons().end() && it->second) DrawIcon(dc, 0, 0, it->second);
      break;
    default: {
      FillRect(dc, &r, CtlColor(h, dc, CTLCOLOR_STATIC));
      if (HFONT font = static_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0))) SelectObject(dc, font);
      UINT format = DT_EXPANDTABS;
      // The three aligned kinds wrap at spaces. A kind named in none of these tests keeps
      // DT_EXPANDTABS alone and breaks only at line breaks in the text.
      if (kind == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
      if (kind == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
      if (kind == SS_LEFT) format |= DT_WORDBREAK;
      if (kind == SS_SIMPLE) format |= DT_SINGLELINE;
      if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
      // Must come after CtlColor, which is given the same context: the grey then wins over a text
      // colour set there.
      if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      SetBkMode(dc, TRANSPARENT);
      int n = GetWindowTextLength(h);
      // One byte more than the text for the terminator: 5 characters need a buffer of 6.
      std::string text(static_cast<size_t>(n) + 1, '\0');
      GetWindowText(h, text.data(), n + 1);
      DrawText(dc, text.c_str(), n, &r, format);
      break;
    }
  }
  EndPaint(h, &ps);
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      LRESULT r = DefWindowProc(h, msg, wp, lp);
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
      // An icon control's text names its icon.
      if (Kind(h) == SS_ICON && cs && cs->lpszName && *cs->lpszName) {
        const char* name = cs->lpszName;
        // "#32" loads the icon with number 32; other text is taken as a resource name.
        Icons()[h] = LoadIcon(cs->hInstance, name[0] == '#' ? MAKEINTRESOURCE(atoi(name + 1)) : name);
      }
      return r;
    }
    case WM_NCDESTROY:
      // Only the map entry goes, the icon is not destroyed here. A stale entry would show up again
      // if the handle value were reused.
      Icons().erase(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_PAINT:
      PaintStatic(h);
      return 0;
    case WM_ERASEBKGND:
      // Each branch of PaintStatic fills the whole client area, so erasing first would only add
      // flicker.
      return 1;
    case WM_SETTEXT:
    case WM_ENABLE: {
      LRESULT r = msg == WM_SETTEXT ? DefWindowProc(h, msg, wp, lp) : 0;
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETICON: {
      // For a control without an icon this lookup inserts a zero entry, so the caller gets 0 back.
      HICON old = Icons()[h];
      Icons()[h] = static_cast<HICON>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case STM_GETICON:
      // Tests first, because indexing the map would add an entry just for asking.
      return Icons().count(h) ? Icons()[h] : 0;
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

}  // namespace

WNDPROC StaticClassProc() { return &StaticProc; }

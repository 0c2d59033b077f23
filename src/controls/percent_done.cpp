// The PercentDone control: its value in the window's extra bytes, the bar
// drawn in two halves so the centred text reads in either colour.
#include "controls/percent_done.h"

#include <cstdio>

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

int Value(HWND h) { return static_cast<int>(GetWindowLongPtr(h, 0)); }

// Clamps before storing, so painting can rely on 0 to 100 and the text needs at most five bytes
// ("100%" and its terminator). With PDS_NOTEXT the window text is left alone, so the repaint has
// to be requested here.
void ValueSet(HWND h, int v) {
  if (v > 100) v = 100;
  if (v < 0) v = 0;
  SetWindowLongPtr(h, 0, v);
  if (!(GetWindowLong(h, GWL_STYLE) & PDS_NOTEXT)) {
    char text[8];
    snprintf(text, sizeof text, "%d%%", v);
    SetWindowText(h, text);
  }
  InvalidateRect(h, nullptr, FALSE);
}

// The fill colour: the parent's brush when it gives one unlike the background.
COLORREF FillColor(HWND h, HDC dc) {
  COLORREF fill = GetSysColor(COLOR_ACTIVECAPTION);
  HWND parent = GetParent(h);
  if (!parent) return fill;
  // The parent's handler may change the paint DC, so OnPaint sets its background mode and text
  // colours after this call.
  auto brush = static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, dc, MAKELPARAM(h, CTLCOLOR_STATIC)));
  LOGBRUSH lb{};
  // Only a solid brush has one usable colour. The window colour is refused because the filled half
  // would look like the rest and hide its text.
  if (brush && GetObject(brush, sizeof lb, &lb) > 0 && lb.lbStyle == BS_SOLID &&
      lb.lbColor != GetSysColor(COLOR_WINDOW))
    fill = lb.lbColor;
  return fill;
}

LRESULT OnPaint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOWFRAME));
  RECT inner{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
  // Multiplying before dividing keeps the precision: 200 inner pixels at 25 put the split 50
  // pixels from the left. At 0 or 100 one half is empty and is skipped.
  int split = inner.left + (inner.right - inner.left) * Value(h) / 100;
  RECT done{inner.left, inner.top, split, inner.bottom}, rest{split, inner.top, inner.right, inner.bottom};
  COLORREF fill = FillColor(h, dc);
  char text[64] = "";
  GetWindowText(h, text, sizeof text);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  // Each half clipped to itself: the text in the background colour over the
  // fill, in the window text colour over the rest.
  for (int half = 0; half < 2; ++half) {
    const RECT& r = half == 0 ? done : rest;
    if (r.right <= r.left) continue;
    // Clip regions only shrink by intersection, so without the restore the second half would be
    // clipped away entirely.
    SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    HBRUSH b = CreateSolidBrush(half == 0 ? fill : GetSysColor(COLOR_WINDOW));
    FillRect(dc, &r, b);
    DeleteObject(b);
    SetTextColor(dc, GetSysColor(half == 0 ? COLOR_WINDOW : COLOR_WINDOWTEXT));
    // Both passes centre the text in the whole inner rectangle, so the glyphs line up across the
    // split.
    RECT t = inner;
    DrawText(dc, text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RestoreDC(dc, -1);
  }
  SelectObject(dc, oldFont);
  EndPaint(h, &ps);
  return 0;
}

void Notify(HWND h, WORD code) {
  if (HWND parent = GetParent(h))
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(h)), MAKELPARAM(h, code));
}

LRESULT PercentDoneProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE:
      ValueSet(h, 0);
      return 0;
    case WM_PAINT:
      return OnPaint(h);
    case WM_ERASEBKGND:
      // Claims the erase as done, since OnPaint covers the whole client area; this avoids flicker.
      return 1;
    case PDM_SETVALUE:
      ValueSet(h, static_cast<int16_t>(LOWORD(w)));
      return 0;
    case PDM_ADDVALUE:
      // The step is signed: 0xFFF6 is -10, taking 30 to 20.
      ValueSet(h, Value(h) + static_cast<int16_t>(LOWORD(w)));
      return 0;
    case PDM_GETVALUE:
      return Value(h);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(h, msg, w, l);
      InvalidateRect(h, nullptr, FALSE);
      return r;
    }
    case WM_LBUTTONDOWN:
      Notify(h, PDN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      Notify(h, PDN_DBLCLK);
      return 0;
    default:
      return DefWindowProc(h, msg, w, l);
  }
}

}  // namespace

BOOL PercentDoneRegister(HINSTANCE instance) {
  WNDCLASS existing{};
  if (GetClassInfo(instance, kPercentDoneClass, &existing)) return TRUE;
  WNDCLASS wc{};
  // Without this style Windows sends no WM_LBUTTONDBLCLK, and PDN_DBLCLK would never go out.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &PercentDoneProc;
  // Room for the value that Value and ValueSet keep at offset 0.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kPercentDoneClass;
  return RegisterClass(&wc) ? TRUE : FALSE;
}

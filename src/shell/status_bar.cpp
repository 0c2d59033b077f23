// The status bar: its state in a local block kept in the window's extra
// bytes, one handler per message, panes laid out left to right inside a
// two-pixel margin.
#include "shell/status_bar.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

constexpr int kTextMax = 256;
constexpr int kMargin = 2;  // around the panes and between them
constexpr int kInset = 4;   // text inside a pane's frame
constexpr UINT kNoteTimer = 1;

// A pane's buffer always has kTextMax bytes; textSize is the part in use, including the NUL, and
// OnSetPanes keeps it within 1 to 256.
struct Pane {
  int16_t width, textSize, popup;
  char text[kTextMax];
};

// Lives in a movable local block whose handle is in the window's extra bytes. A pointer to it is
// good only between State and the matching Release.
struct BarState {
  int32_t count;
  Pane panes[kStatusPanesMax];
  int32_t error;  // error mode
  char errorText[kTextMax];
  int32_t note;  // a note shows until its timer ends it
  char noteText[kTextMax];
  int32_t pressed;  // the pane held down, -1 none
  int32_t inside;   // the pointer is over the pressed pane
  int32_t doubled;  // the press was a double click
  // Belongs to whoever sent WM_SETFONT, so OnDestroy deletes `own` and leaves this one alone.
  HFONT font;       // given with WM_SETFONT, else `own`
  HFONT own;
};

// Locks the block and returns it, or null before WM_CREATE and after WM_DESTROY. Every non-null
// result needs one Release; locks nest, so a message sent to the bar from inside a handler may
// lock it again.
BarState* State(HWND h) {
  auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, 0));
  return mem ? static_cast<BarState*>(LocalLock(mem)) : nullptr;
}
void Release(HWND h) {
  if (auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, 0))) LocalUnlock(mem);
}

// The built-in face: 8-point sans serif at the screen's 96 dpi.
HFONT OwnFont() {
  LOGFONT lf{};
  // A negative height asks for the character height without internal leading: 8 points at 96 dpi
  // is 8 * 96 / 72 = 10.67, rounded to 11.
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  return CreateFontIndirect(&lf);
}

HFONT FontOf(const BarState* s) { return s->font ? s->font : s->own; }

// Pane i's rectangle in client coordinates; empty past the count. A pane of
// width -1 takes what is left; every pane ends at the bar's right margin.
RECT PaneRect(HWND h, const BarState* s, int i) {
  RECT c;
  GetClientRect(h, &c);
  RECT r{0, 0, 0, 0};
  if (i < 0 || i >= s->count) return r;
  int x = c.left + kMargin;
  int right = c.right - kMargin;
  // Walks from the left, since each start depends on the widths before it. In a bar 300 wide,
  // panes of 100, -1 and 50 get x 2 to 102, 104 to 298 and 298 to 298: nothing is left for the
  // last, which OnPaint skips.
  for (int k = 0; k <= i; ++k) {
    int w = s->panes[k].width;
    int end = w < 0 ? right : std::min(right, x + w);
    if (k == i) return RECT{x, c.top + kMargin, std::max(x, end), c.bottom - kMargin};
    x = std::min(right, end + kMargin);
  }
  return r;
}

// A point in a margin or in the gap between two panes belongs to none and gives -1.
int PaneAt(HWND h, const BarState* s, POINT p) {
  for (int i = 0; i < s->count; ++i) {
    RECT r = PaneRect(h, s, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

// A sunken frame (shadow above and left, highlight below and right); a
// pressed pane swaps nothing but gets a second, darker inner line.
void Frame(HDC dc, const RECT& r, bool pressed) {
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old = SelectObject(dc, dark);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 1, r.top);
  if (pressed) {
    MoveToEx(dc, r.left + 1, r.bottom - 2, nullptr);
    LineTo(dc, r.left + 1, r.top + 1);
    LineTo(dc, r.right - 2, r.top + 1);
  }
  SelectObject(dc, light);
  MoveToEx(dc, r.right - 1, r.top, nullptr);
  LineTo(dc, r.right - 1, r.bottom - 1);
  // LineTo leaves out its end point, so going to left - 1 draws the bottom edge up to and
  // including the left column.
  LineTo(dc, r.left - 1, r.bottom - 1);
  // The pens must be out of the device context before they are deleted.
  SelectObject(dc, old);
  DeleteObject(dark);
  DeleteObject(light);
}

// The rectangle is a copy, so the shift that makes a pressed text look pushed in does not reach
// the caller.
void Text(HDC dc, RECT r, const char* text, bool pressed) {
  r.left += kInset + (pressed ? 1 : 0);
  r.right -= kInset;
  if (pressed) r.top += 1;
  DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

LRESULT OnPaint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  if (BarState* s = State(h)) {
    HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // The error is tested first, so a note set during error mode appears when the error is
    // cleared, if its timer has not ended it by then.
    if (s->error || s->note) {
      RECT r{c.left + kMargin, c.top + kMargin, c.right - kMargin, c.bottom - kMargin};
      Frame(dc, r, false);
      Text(dc, r, s->error ? s->errorText : s->noteText, false);
    } else {
      for (int i = 0; i < s->count; ++i) {
        RECT r = PaneRect(h, s, i);
        if (r.right <= r.left) continue;
        bool pressed = s->pressed == i && s->inside;
        Frame(dc, r, pressed);
        Text(dc, r, s->panes[i].text, pressed);
      }
    }
    SelectObject(dc, oldFont);
    // Paint takes its own lock. It can arrive through UpdateWindow while OnSetText still holds
    // one, and each must be released once.
    Release(h);
  }
  EndPaint(h, &ps);
  return 0;
}

LRESULT OnCreate(HWND h) {
  // LHND gives zeroed memory, so the bar starts with no panes, no error, no note and no given
  // font. Only `pressed` needs a value, because 0 would mean the first pane.
  HLOCAL mem = LocalAlloc(LHND, sizeof(BarState));
  // Returning -1 from WM_CREATE makes the window creation fail, so StatusBarCreate returns 0.
  if (!mem) return -1;
  SetWindowLongPtr(h, 0, static_cast<LONG_PTR>(mem));
  if (BarState* s = State(h)) {
    s->pressed = -1;
    s->own = OwnFont();
    Release(h);
  }
  return 0;
}

LRESULT OnDestroy(HWND h) {
  KillTimer(h, kNoteTimer);
  if (BarState* s = State(h)) {
    if (s->own) DeleteObject(s->own);
    Release(h);
  }
  // Freed after the lock is released. Zeroing the extra bytes then sends later messages, such as
  // WM_NCDESTROY, to DefWindowProc instead of to freed memory.
  if (auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, 0))) LocalFree(mem);
  SetWindowLongPtr(h, 0, 0);
  return 0;
}

// Copies at most size - 1 characters and always ends with a NUL; null text gives an empty string.
// With a size of 4, "Total" becomes "Tot".
void Copy(char* out, size_t size, const char* text) {
  if (size == 0) return;
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
}

// Lays out the panes anew but keeps the texts of those that remain, so an owner can change widths
// without sending the texts again. Panes past the new count are emptied; a null spec removes them
// all.
LRESULT OnSetPanes(HWND h, BarState* s, WPARAM w, LPARAM l) {
  const auto* spec = reinterpret_cast<const StatusPaneSpec*>(l);
  int n = std::clamp(static_cast<int>(w), 0, kStatusPanesMax);
  if (!spec) n = 0;
  for (int i = 0; i < n; ++i) {
    Pane& p = s->panes[i];
    p.width = spec[i].width;
    // A size of 300 becomes 256, and 0 becomes 1, which has room for the NUL alone, so such a pane
    // stays empty.
    p.textSize = static_cast<int16_t>(std::clamp<int>(spec[i].textSize, 1, kTextMax));
    p.popup = spec[i].popup;
    // A text longer than the new buffer is cut to it.
    p.text[p.textSize - 1] = '\0';
  }
  for (int i = n; i < kStatusPanesMax; ++i) s->panes[i] = Pane{};
  s->count = n;
  s->pressed = -1;
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT OnSetText(HWND h, BarState* s, WPARAM w, LPARAM l) {
  // Read as signed, so a pane number of -1, sent as 0xFFFF, is refused rather than taken as 65535.
  int pane = static_cast<int16_t>(LOWORD(w));
  if (s->error || pane < 0 || pane >= s->count) return FALSE;
  Pane& p = s->panes[pane];
  Copy(p.text, static_cast<size_t>(p.textSize), reinterpret_cast<const char*>(l));
  RECT r = PaneRect(h, s, pane);
  InvalidateRect(h, &r, TRUE);
  // Paints at once instead of when the queue is next idle, for a caller that is busy and not
  // fetching messages.
  if (HIWORD(w)) UpdateWindow(h);
  return TRUE;
}

LRESULT OnGetText(const BarState* s, WPARAM w, LPARAM l) {
  int pane = static_cast<int16_t>(LOWORD(w));
  size_t size = HIWORD(w);
  char* out = reinterpret_cast<char*>(l);
  if (!out || size == 0) return 0;
  out[0] = '\0';
  if (pane < 0 || pane >= s->count) return 0;
  Copy(out, size, s->panes[pane].text);
  return static_cast<LRESULT>(std::strlen(out));
}

// The pane texts are left untouched, which is why they come back unchanged when the error ends.
LRESULT OnSetError(HWND h, BarState* s, LPARAM l) {
  const char* text = reinterpret_cast<const char*>(l);
  if (text && text[0]) {
    s->error = 1;
    Copy(s->errorText, sizeof s->errorText, text);
    MessageBeep(0);
  } else {
    s->error = 0;
    s->errorText[0] = '\0';
  }
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT OnSetNote(HWND h, BarState* s, WPARAM w, LPARAM l) {
  const char* text = reinterpret_cast<const char*>(l);
  // A note needs both a text and a time; with either missing, the call ends the current note.
  // WM_TIMER uses this by passing zeros. A new note replaces the old one and restarts the same
  // timer.
  s->note = text && text[0] && w ? 1 : 0;
  Copy(s->noteText, sizeof s->noteText, s->note ? text : "");
  if (s->note)
    SetTimer(h, kNoteTimer, static_cast<UINT>(w), nullptr);
  else
    KillTimer(h, kNoteTimer);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// A popup pane: the parent readies the popup, which opens above the pane.
void PopupOpen(HWND h, BarState* s, int pane) {
  HWND parent = GetParent(h);
  HMENU bar = parent ? GetMenu(parent) : 0;
  HMENU popup = bar ? GetSubMenu(bar, s->panes[pane].popup) : 0;
  // With no parent, no menu or no popup at that position, the press does nothing.
  if (!popup) return;
  SendMessage(parent, WM_INITMENUPOPUP, popup, MAKELPARAM(static_cast<unsigned>(s->panes[pane].popup), 0));
  RECT r = PaneRect(h, s, pane);
  POINT at{r.left, r.top};
  ClientToScreen(h, &at);
  // The menu runs its own message loop until it closes, and anything may happen to the bar
  // meanwhile, so the lock is not held across it.
  Release(h);
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, parent, nullptr);
  // Takes back the lock that StatusBarProc releases at the end. The result is dropped because the
  // block may have moved or gone; the caller must not use `s` after this.
  State(h);
}

// Starts a press or opens a popup. The report to the parent waits for OnButtonUp, so the user can
// still back out by moving off the pane.
LRESULT OnButtonDown(HWND h, BarState* s, LPARAM l, bool doubled) {
  if (s->error) return 0;
  int pane = PaneAt(h, s, MAKEPOINT(l));
  if (pane < 0) return 0;
  if (s->panes[pane].popup >= 0) {
    PopupOpen(h, s, pane);
    return 0;
  }
  s->pressed = pane;
  s->inside = 1;
  s->doubled = doubled ? 1 : 0;
  // With the capture, moves and the release reach the bar even when the pointer has left it.
  SetCapture(h);
  RECT r = PaneRect(h, s, pane);
  InvalidateRect(h, &r, TRUE);
  return 0;
}

LRESULT OnMouseMove(HWND h, BarState* s, LPARAM l) {
  if (s->pressed < 0) return 0;
  RECT r = PaneRect(h, s, s->pressed);
  int inside = PtInRect(&r, MAKEPOINT(l)) ? 1 : 0;
  // Repaints only when the pointer crosses the pane's edge, not on every move.
  if (inside != s->inside) {
    s->inside = inside;
    InvalidateRect(h, &r, TRUE);
  }
  return 0;
}

LRESULT OnButtonUp(HWND h, BarState* s, LPARAM l) {
  int pane = s->pressed;
  if (pane < 0) return 0;
  RECT r = PaneRect(h, s, pane);
  bool inside = PtInRect(&r, MAKEPOINT(l)) != 0;
  // Worked out before `pressed` is cleared. A double click on pane 3 reports 259; its first click
  // has already been reported as 3.
  int report = pane + (s->doubled ? kStatusDoubleClick : 0);
  s->pressed = -1;
  s->inside = 0;
  ReleaseCapture();
  InvalidateRect(h, &r, TRUE);
  if (inside) {
    HWND parent = GetParent(h);
    int id = GetDlgCtrlID(h);
    // The parent may do anything in answer, even destroy the bar, so the lock is given up for the
    // call and taken again for StatusBarProc; `s` is not used afterwards.
    Release(h);
    if (parent) SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(id), CommandLParam(h, static_cast<UINT>(report)));
    State(h);
  }
  return 0;
}

// The height the font needs: its cell, the frames and the margins.
LRESULT OnGetHeight(HWND h, const BarState* s) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, FontOf(s));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  // A font cell 13 pixels high gives 13 + 4 + 6 = 23.
  return tm.tmHeight + 2 * kMargin + 6;
}

// The first switch holds messages that lock the state themselves or need none; the second runs
// with one lock held, released at the end or, for unknown messages, before DefWindowProc.
LRESULT StatusBarProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate(h);
    case WM_DESTROY:
      return OnDestroy(h);
    case WM_PAINT:
      return OnPaint(h);
    case WM_ERASEBKGND:
      // OnPaint fills the whole background, so erasing it first would only add flicker.
      return 1;
    default:
      break;
  }
  BarState* s = State(h);
  if (!s) return DefWindowProc(h, msg, w, l);
  LRESULT r = 0;
  switch (msg) {
    case WM_SIZE:
      InvalidateRect(h, nullptr, TRUE);
      break;
    case WM_SETFONT:
      s->font = static_cast<HFONT>(w);
      if (l) InvalidateRect(h, nullptr, TRUE);
      break;
    case WM_GETFONT:
      r = FontOf(s);
      break;
    case SBM_SETPANES:
      r = OnSetPanes(h, s, w, l);
      break;
    case SBM_SETTEXT:
      r = OnSetText(h, s, w, l);
      break;
    case SBM_GETTEXT:
      r = OnGetText(s, w, l);
      break;
    case SBM_SETERROR:
      r = OnSetError(h, s, l);
      break;
    case SBM_GETERROR:
      // A caller may pass no buffer and just ask for the mode, as StatusBarInError does.
      if (char* out = reinterpret_cast<char*>(l); out && w) Copy(out, w, s->error ? s->errorText : "");
      r = s->error ? TRUE : FALSE;
      break;
    case SBM_GETPRESSED:
      r = s->pressed >= 0 && s->inside ? s->pressed : -1;
      break;
    case SBM_GETHEIGHT:
      r = OnGetHeight(h, s);
      break;
    case SBM_GETPANERECT:
      if (RECT* out = reinterpret_cast<RECT*>(l); out && static_cast<int>(w) < s->count) {
        *out = PaneRect(h, s, static_cast<int>(w));
        r = TRUE;
      }
      break;
    case SBM_SETNOTE:
      r = OnSetNote(h, s, w, l);
      break;
    case SBM_GETNOTE:
      if (char* out = reinterpret_cast<char*>(l); out && w) Copy(out, w, s->note ? s->noteText : "");
      r = s->note ? TRUE : FALSE;
      break;
    case WM_TIMER:
      if (w == kNoteTimer) r = OnSetNote(h, s, 0, 0);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      r = OnButtonDown(h, s, l, msg == WM_LBUTTONDBLCLK);
      break;
    case WM_MOUSEMOVE:
      r = OnMouseMove(h, s, l);
      break;
    case WM_LBUTTONUP:
      r = OnButtonUp(h, s, l);
      break;
    case WM_CANCELMODE:
      // The system is taking the mouse away, for a dialog for instance, so the press is dropped
      // without a report.
      if (s->pressed >= 0) {
        s->pressed = -1;
        ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
      }
      break;
    default:
      Release(h);
      return DefWindowProc(h, msg, w, l);
  }
  Release(h);
  return r;
}

}  // namespace

bool StatusBarRegister(HINSTANCE instance) {
  // Registering a class name twice fails, so an existing class counts as success.
  WNDCLASS existing{};
  if (GetClassInfo(instance, kStatusBarClass, &existing)) return true;
  WNDCLASS wc{};
  // Double clicks arrive only with CS_DBLCLKS. The redraw styles repaint the whole bar on a size
  // change, since pane ends depend on its width.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &StatusBarProc;
  // Room for the state block's handle, which OnCreate stores at offset 0.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kStatusBarClass;
  return RegisterClass(&wc) != 0;
}

// StatusBarRegister must have succeeded before. The bar has no size yet, so the owner must place
// and show it.
HWND StatusBarCreate(HWND parent, int id) {
  return CreateWindow(kStatusBarClass, "", WS_CHILD, 0, 0, 0, 0, parent, static_cast<HMENU>(id), 0, nullptr);
}

bool StatusBarPanesSet(HWND bar, int count, const StatusPaneSpec* panes) {
  return SendMessage(bar, SBM_SETPANES, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(panes)) != 0;
}

bool StatusBarTextSet(HWND bar, int pane, const char* text, bool paintNow) {
  return SendMessage(bar, SBM_SETTEXT, MAKELONG(static_cast<unsigned>(pane), paintNow ? 1u : 0u),
                     reinterpret_cast<LPARAM>(text)) != 0;
}

void StatusBarText(HWND bar, int pane, char* out, size_t size) {
  if (size == 0) return;
  // Emptied first, so the caller has a valid string even if the window does not answer.
  out[0] = '\0';
  // The size travels in the high 16 bits, so it is capped at 65535; a size of 65536 would
  // otherwise arrive as 0 and nothing would be copied.
  SendMessage(bar, SBM_GETTEXT,
              MAKELONG(static_cast<unsigned>(pane), static_cast<unsigned>(std::min<size_t>(size, 0xFFFF))),
              reinterpret_cast<LPARAM>(out));
}

void StatusBarErrorSet(HWND bar, const char* text) {
  SendMessage(bar, SBM_SETERROR, 0, reinterpret_cast<LPARAM>(text));
}

void StatusBarNoteSet(HWND bar, const char* text, unsigned ms) {
  SendMessage(bar, SBM_SETNOTE, ms, reinterpret_cast<LPARAM>(text));
}

bool StatusBarInError(HWND bar) { return SendMessage(bar, SBM_GETERROR, 0, 0) != 0; }

int StatusBarHeight(HWND bar) { return static_cast<int>(SendMessage(bar, SBM_GETHEIGHT, 0, 0)); }

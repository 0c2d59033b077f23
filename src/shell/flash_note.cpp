/*
 * Shows a short text in a small popup that does not take the focus. FlashNote measures the text,
 * places the window and has it painted at once; the two timed forms build on it, one ending the
 * note by a window timer, the other by waiting in a loop. The window procedure draws the note,
 * gives back the focus and handles the timer, which needs the program to dispatch messages.
 */
#include "shell/flash_note.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <thread>

#include "platform/os/tick.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/screen_flush.h"

namespace {

constexpr UINT kNoteFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;

int TextHeight(HDC dc) {
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The fallback keeps the margins and the minimum sizes built on this height above zero.
  return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
  // A raised frame: light edges top and left, shadow bottom and right.
  int inset = TextHeight(dc) / 2;
  RECT f = r;
  InflateRect(&f, -inset, -inset);
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  MoveToEx(dc, f.left, f.bottom - 1, nullptr);
  LineTo(dc, f.left, f.top);
  LineTo(dc, f.right - 1, f.top);
  // The pen changes but the current position stays at the top right corner, so the dark lines go
  // on from there.
  SelectObject(dc, dark);
  LineTo(dc, f.right - 1, f.bottom - 1);
  LineTo(dc, f.left, f.bottom - 1);
  // The old pen goes back first, because a pen still selected into a device context must not be
  // deleted.
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
  char text[256];
  GetWindowText(hwnd, text, sizeof text);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // A long text is broken into lines between the frame's sides, the lines
  // centred as a block.
  int h = TextHeight(dc);
  // The margins of 3 * h on both sides correspond to the 6 * h that FlashNote adds to the text
  // width.
  RECT t{r.left + 3 * h, r.top, r.right - 3 * h, r.bottom};
  RECT calc = t;
  DrawText(dc, text, -1, &calc, kNoteFormat | DT_CALCRECT);
  // Only calc was changed by the measuring. A text 32 high in a client area of 100 runs from 34 to
  // 66.
  t.top = r.top + (r.bottom - r.top - (calc.bottom - calc.top)) / 2;
  t.bottom = t.top + (calc.bottom - calc.top);
  DrawText(dc, text, -1, &t, kNoteFormat);
  EndPaint(hwnd, &ps);
}

LRESULT FlashProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing it before would only add flicker.
      return 1;
    case WM_CLOSE:
      return 0;  // only its maker ends a note
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_SETFOCUS:
      // A note never keeps the focus: back to where it was, else the owner.
      if (HWND from = static_cast<HWND>(wp); from && IsWindow(from))
        SetFocus(from);
      else if (HWND owner = GetWindow(hwnd, GW_OWNER))
        SetFocus(owner);
      return 0;
    case WM_TIMER:  // a note shown for a while (FlashNoteFor) has had its time
      KillTimer(hwnd, wp);
      DestroyWindow(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

bool NoteKey(UINT vk) { return vk == VK_ESCAPE || vk == VK_SPACE || vk == VK_RETURN; }

}  // namespace

bool FlashClassRegister(HINSTANCE instance) {
  WNDCLASS probe;
  if (GetClassInfo(instance, kFlashClass, &probe)) return true;
  WNDCLASS wc{};
  wc.lpfnWndProc = &FlashProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFlashClass;
  return RegisterClass(&wc) != 0;
}

HWND FlashNote(HWND owner, const char* text) {
  if (!FlashClassRegister(0)) return 0;
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  int h = TextHeight(dc);
  // At most three quarters of the screen wide; a longer text takes more lines.
  int screenX = GetSystemMetrics(SM_CXSCREEN), screenY = GetSystemMetrics(SM_CYSCREEN);
  // On a screen 1024 wide with h at 16, the text may take 768 - 96 = 672 pixels; the floor of 4 *
  // h keeps the width positive on a very narrow screen.
  RECT ext{0, 0, std::max(screenX * 3 / 4 - 6 * h, 4 * h), 0};
  DrawText(dc, text, -1, &ext, kNoteFormat | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  int cx = std::max(static_cast<int>(ext.right) + 6 * h, 10 * h);
  int cy = std::max(static_cast<int>(ext.bottom), h) + 4 * h;
  RECT around;
  if (owner && IsWindow(owner)) {
    GetWindowRect(owner, &around);
  } else {
    SetRect(&around, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  int x = around.left + (around.right - around.left - cx) / 2;
  int y = around.top + (around.bottom - around.top - cy) / 2;
  // Wholly on the screen, whatever the owner's place.
  x = std::max(0, std::min(x, screenX - cx));
  // The outer max decides last, so a note higher than the screen starts at 0 and keeps its top
  // visible.
  y = std::max(0, std::min(y, screenY - cy));
  // An owned window stays above its owner by itself; without an owner the note needs the topmost
  // style.
  DWORD ex = owner ? 0u : static_cast<DWORD>(WS_EX_TOPMOST);
  HWND note = CreateWindowEx(ex, kFlashClass, text, WS_POPUP | WS_BORDER, x, y, cx, cy, owner, 0, 0, nullptr);
  if (!note) return 0;
  ShowWindow(note, SW_SHOWNOACTIVATE);
  UiScreenFlush(note);
  return note;
}

HWND FlashNoteFor(HWND owner, uint32_t ms, const char* text) {
  HWND note = FlashNote(owner, text);
  // Without its timer nothing would end this note, so it is destroyed and reported as not made.
  if (note && !SetTimer(note, 1, ms, nullptr)) {
    DestroyWindow(note);
    return 0;
  }
  return note;
}

void FlashNoteTimed(HWND owner, uint32_t ms, const char* text) {
  // The note can be 0 here; the wait still runs its time, and only the destroying is skipped.
  HWND note = FlashNote(owner, text);
  UiBusyBegin();
  uint32_t start = TickGet();
  while (TickElapsed(start, TickGet()) < ms) {
    UiBusyPump();
    MSG m;
    // The key press is looked at before it is removed, so that other keys stay in the queue for
    // the program.
    if (PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && NoteKey(static_cast<UINT>(m.wParam))) {
      PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
      break;
    }
    // The look into the queue sees just the first waiting key press. A note key queued behind
    // another one is noticed here while it is held down; the high bit means down.
    if ((GetAsyncKeyState(VK_ESCAPE) | GetAsyncKeyState(VK_SPACE) | GetAsyncKeyState(VK_RETURN)) & 0x8000) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  UiBusyEnd();
  if (note) DestroyWindow(note);
}

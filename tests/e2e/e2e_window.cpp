// A small window program for the end-to-end test: it reports the input
// messages its window receives on standard output, one per line, and quits
// on the character 'q' (or after 20 seconds).
#include <cstdio>

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

// BeginPaint and EndPaint must both run: together they validate the update region, and without
// them WM_PAINT would keep coming.
LRESULT OnPaint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  RECT band{0, 0, r.right, 30};
  // A system colour index plus one, cast to HBRUSH, stands for that colour's brush, so there is no
  // brush to delete.
  FillRect(dc, &band, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  TextOut(dc, 8, 6, "Tarvik window layer", -1);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawText(dc, "Keys and clicks are reported on standard output.", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(h, &ps);
  return 0;
}

// WM_PAINT returns early; the other messages fall through to the flush and DefWindowProc after
// being reported.
LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT:
      return OnPaint(h);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Bit 24 of lParam is the extended-key flag: keypad Enter prints "KEYDOWN 13 1", the main
      // Enter key "KEYDOWN 13 0".
      printf("%s %u %u\n", m == WM_KEYDOWN ? "KEYDOWN" : "SYSKEYDOWN", static_cast<unsigned>(w),
             static_cast<unsigned>((l >> 24) & 1));
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      printf("%s %u\n", m == WM_CHAR ? "CHAR" : "SYSCHAR", static_cast<unsigned>(w));
      if (w == 'q') PostQuitMessage(0);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      printf("%s %d %d\n", m == WM_LBUTTONDOWN ? "LBUTTONDOWN" : "LBUTTONDBLCLK", GET_X_LPARAM(l), GET_Y_LPARAM(l));
      SetFocus(h);
      break;
    case WM_TIMER:
      PostQuitMessage(1);
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    default:
      break;
  }
  // Standard output on a pipe is fully buffered, so a waiting reader sees nothing until this
  // flush.
  fflush(stdout);
  return DefWindowProc(h, m, w, l);
}

}  // namespace

int main(int argc, char** argv) {
  UiStart(&argc, argv);
  WNDCLASS wc{};
  // Without CS_DBLCLKS the second press of a double click would arrive as another WM_LBUTTONDOWN.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &Proc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "E2EWindow";
  RegisterClass(&wc);
  HWND h = CreateWindow("E2EWindow", "Tarvik E2E", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 400, 240, 0, 0, 0, nullptr);
  if (!h) return 2;
  SetTimer(h, 1, 20000, nullptr);
  UpdateWindow(h);
  printf("READY\n");
  fflush(stdout);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // WM_QUIT carries the PostQuitMessage argument in wParam: 0 after 'q', 1 after the timer.
  return static_cast<int>(msg.wParam);
}

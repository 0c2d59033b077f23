// A small program that shows a PercentDone: a window with the bar running
// from 0 to 100 in steps of 5 and then, given 150, resting at 100%. With an
// argument it shows 150 (100%), writes a picture of the window there and ends.
#include <cstdio>

#include "controls/percent_done.h"
#include "platform/os/code.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_image.h"

namespace {

constexpr UINT kStepTimer = 1;
HWND g_bar = 0;

LRESULT DemoProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_TIMER:
      if (SendMessage(g_bar, PDM_GETVALUE, 0, 0) >= 100) {
        SendMessage(g_bar, PDM_SETVALUE, 150, 0);
        KillTimer(h, kStepTimer);
      } else {
        SendMessage(g_bar, PDM_ADDVALUE, 5, 0);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(h, msg, w, l);
  }
}

}  // namespace

int main(int argc, char** argv) {
  UiStart(&argc, argv);
  PercentDoneRegister(0);
  WNDCLASS wc{};
  wc.lpfnWndProc = &DemoProc;
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "PercentDemo";
  RegisterClass(&wc);
  HWND top =
      CreateWindow("PercentDemo", "PercentDone", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 320, 90, 0, 0, 0, nullptr);
  g_bar = CreateWindow(kPercentDoneClass, "", WS_CHILD | WS_VISIBLE, 20, 20, 260, 22, top, static_cast<HMENU>(1), 0,
                       nullptr);
  if (argc > 1) {
    SendMessage(g_bar, PDM_SETVALUE, 150, 0);
    UpdateWindow(top);
    Code c = WindowSaveImage(top, argv[1]);
    std::printf("%s\n", c == kDone ? "written" : "not written");
    return c == kDone ? 0 : 1;
  }
  SetTimer(top, kStepTimer, 150, nullptr);
  MSG m;
  while (GetMessage(&m, 0, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}

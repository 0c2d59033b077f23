// A test window class that records every message it receives, and helpers
// that feed toolkit events to windows the way the display would.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"
#include "support/key_events.h"

// Logs what reaches a test window and drives windows with synthetic input. SetUp registers two
// window classes that share the procedure Proc, which appends to the static log, lets hook answer,
// and otherwise falls through to DefWindowProc. Tests create windows with Top and Child, send
// input with Key and Mouse, empty the queue with Drain, and then query the log. The log and hook
// are static because a window procedure receives no fixture object.
struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class WindowTest : public testing::Test {
 public:
  static inline std::vector<Logged> log;
  // Called before the default handling; returning true skips it.
  static inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;

  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    log.push_back({h, m, w, l});
    LRESULT r = 0;
    // The message is already logged here, so one that the hook swallows still shows in the log;
    // the answer stays 0 unless the hook sets it.
    if (hook && hook(h, m, w, l, &r)) return r;
    return DefWindowProc(h, m, w, l);
  }

 protected:
  void SetUp() override {
    UiStart();
    log.clear();
    hook = nullptr;
    Register("TestWnd", CS_DBLCLKS);
    Register("TestPlain", 0);
  }
  void TearDown() override {
    // Cleared before the windows go, since DestroyWindow sends messages through Proc and a test's
    // hook may refer to locals that have ended.
    hook = nullptr;
    // Loops over a copy, so windows leaving the list while they are destroyed cannot disturb the
    // iteration.
    for (HWND h : std::vector<HWND>(WndAll())) DestroyWindow(h);
    Drain();
    log.clear();
  }
  static void Register(const char* name, UINT style) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = &WindowTest::Proc;
    wc.cbWndExtra = 16;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    RegisterClass(&wc);  // a second registration fails, which is fine here
  }
  static HWND Top(const char* cls = "TestWnd", DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    return CreateWindow(cls, "Test", style, 10, 10, 300, 200, 0, 0, 0, nullptr);
  }
  static HWND Child(HWND parent, int id, int x = 10, int y = 10, int cx = 100, int cy = 50, const char* cls = "TestWnd",
                    DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateWindow(cls, "", style, x, y, cx, cy, parent, static_cast<HMENU>(id), 0, nullptr);
  }
  // Runs the loop over everything waiting (posted, input, paint, due timers).
  static void Drain() {
    MSG m;
    // The cap ends the loop even when handling one message keeps producing another.
    for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static std::vector<UINT> Messages(HWND h) {
    std::vector<UINT> out;
    for (const Logged& l : log)
      if (l.hwnd == h) out.push_back(l.msg);
    return out;
  }
  static std::vector<Logged> Only(UINT msg) {
    std::vector<Logged> out;
    for (const Logged& l : log)
      if (l.msg == msg) out.push_back(l);
    return out;
  }
  static bool IsSubsequence(const std::vector<UINT>& want, const std::vector<UINT>& got) {
    size_t i = 0;
    // One greedy pass: {1, 3} is found in {1, 2, 3} but not in {3, 1}, and an empty list is found
    // in anything.
    for (UINT m : got)
      if (i < want.size() && m == want[i]) ++i;
    return i == want.size();
  }
  static QWidget* Widget(HWND h) { return WndGet(h)->widget; }
  static void Key(HWND h, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text,
                  bool repeat = false) {
    QKeyEvent e(type, key, mods, text, repeat);
    QApplication::sendEvent(Widget(h), &e);
  }
  // A mouse event at a client point of `h`, delivered to `h`'s widget.
  static void Mouse(HWND h, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
                    QWidget* receiver = nullptr) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    QWidget* w = receiver ? receiver : Widget(h);
    QPointF global(p.x, p.y);
    // The local position is relative to the receiving widget, while x and y remain client
    // coordinates of h even when another receiver is given.
    QPointF local = w->mapFromGlobal(global);
    QMouseEvent e(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
};

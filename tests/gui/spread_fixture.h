// A grid in a test window with the test provider installed, and helpers to
// send it messages, feed it input through the queue and read its pixels.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <vector>

#include "gui/spread_test_provider.h"
#include "gui/window_fixture.h"
#include "sheet/spread.h"
#include "sheet/spread_state.h"

class SpreadTest : public WindowTest {
 protected:
  static constexpr DWORD kSheetStyle = 0x517C;  // the main sheet's styles
  HWND top = 0, grid = 0;
  TestProvider prov;

  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(SpreadRegister(0));
  }
  void TearDown() override {
    ClipCursor(nullptr);
    if (GetCapture()) ReleaseCapture();
    WindowTest::TearDown();
  }
  void Make(DWORD style = kSheetStyle, int cx = 520, int cy = 300, bool provider = true) {
    top = CreateWindow("TestWnd", "Grid", WS_POPUP | WS_VISIBLE, 20, 20, cx, cy, 0, 0, 0, nullptr);
    grid = CreateWindow("Spread", "", WS_CHILD | WS_VISIBLE | style, 0, 0, cx, cy, top, static_cast<HMENU>(250), 0,
                        nullptr);
    ASSERT_NE(grid, 0);
    if (provider) {
      Send(SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&prov.block));
      Send(SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(prov.Layout()));
    }
    SetActiveWindow(top);
    SetFocus(grid);
    Drain();
    log.clear();
  }
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessage(grid, msg, wp, lp); }
  SpreadState* S() { return SpreadStateOf(grid); }

  // The notification codes the owner heard from the grid, in order.
  std::vector<UINT> Notes() {
    std::vector<UINT> out;
    for (const Logged& l : log)
      if (l.msg == WM_COMMAND && CommandControl(l.lParam) == grid) out.push_back(CommandCode(l.lParam));
    return out;
  }
  int Row() { return static_cast<int16_t>(LOWORD(Send(SPM_GETCURRENT))); }
  int Col() { return static_cast<int16_t>(HIWORD(Send(SPM_GETCURRENT))); }
  int SelRow() { return static_cast<int16_t>(LOWORD(Send(SPM_GETSELEND))); }

  // A key pressed and released, through the toolkit and our queue.
  void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const char* text = "") {
    if (mods & Qt::ShiftModifier) Key(top, QEvent::KeyPress, Qt::Key_Shift, mods, "");
    Key(top, QEvent::KeyPress, key, mods, QString::fromUtf8(text));
    Key(top, QEvent::KeyRelease, key, mods, QString::fromUtf8(text));
    if (mods & Qt::ShiftModifier) Key(top, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, "");
    Drain();
  }
  // A mouse event at a client point of the grid, with modifiers.
  void MouseAt(QEvent::Type type, int x, int y, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {}) {
    POINT p{x, y};
    ClientToScreen(grid, &p);
    QWidget* w = Widget(grid);
    QPointF global(p.x, p.y);
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, w->mapFromGlobal(global), global, button, buttons, mods);
    QApplication::sendEvent(w, &e);
  }
  void Click(int x, int y, Qt::KeyboardModifiers mods = {}) {
    MouseAt(QEvent::MouseButtonPress, x, y, Qt::LeftButton, mods);
    MouseAt(QEvent::MouseButtonRelease, x, y, Qt::NoButton, mods);
    Drain();
  }
  // The middle of a cell in client pixels.
  POINT Centre(int row, int col) {
    RECT r;
    EXPECT_TRUE(SpreadCellRect(S(), row, col, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  RECT Cell(int row, int col) {
    RECT r{};
    EXPECT_TRUE(SpreadCellRect(S(), row, col, &r));
    return r;
  }
  // The grid's retained image after every pending paint.
  QImage Image() {
    UpdateWindow(grid);
    Wnd* w = WndGet(grid);
    SurfaceFlush(w->surface.get());
    return w->surface->image.copy();
  }
  static QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; }
};

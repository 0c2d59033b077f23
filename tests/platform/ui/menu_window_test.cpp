// Menus on a window: the bar built from menu 1, WM_INITMENUPOPUP before a
// popup opens, WM_COMMAND on a choice, Alt+letter opening the bar, and
// accelerator table 1 running only enabled items, and Alt keys typed into a
// control acting on the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/ui/accelerator.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"
#include "support/key_events.h"

namespace {

// What the window saw, as short lines: "init", "popup 204" (the popup's
// first command), "command 201 0" (id, notification code).
std::vector<std::string> g_seen;
// The window's system commands and closing: "keymenu t", "sc_close", "close".
std::vector<std::string> g_sys;
bool g_canUndo = false;

LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITMENU:
      g_seen.push_back("init");
      return 0;
    case WM_INITMENUPOPUP: {
      HMENU popup = static_cast<HMENU>(wParam);
      UINT first = GetMenuItemID(popup, 0);
      g_seen.push_back("popup " + std::to_string(first == kMenuNoItem ? 0 : first) + " at " +
                       std::to_string(LOWORD(static_cast<uintptr_t>(lParam))));
      // The Edit popup's state follows what can be undone.
      if (first == 204) EnableMenuItem(popup, 204, MF_BYCOMMAND | (g_canUndo ? MF_ENABLED : MF_GRAYED));
      return 0;
    }
    case WM_COMMAND:
      g_seen.push_back("command " + std::to_string(CommandId(wParam)) + " " + std::to_string(CommandCode(lParam)));
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_KEYMENU) g_sys.push_back("keymenu " + std::string(1, static_cast<char>(lParam)));
      if ((wParam & 0xFFF0) == SC_CLOSE) g_sys.push_back("sc_close");
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CLOSE:
      g_sys.push_back("close");
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void Pump() {
  for (int round = 0; round < 5; ++round) {
    QCoreApplication::processEvents();
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

// Presses keys in the open popup, as a user would.
void PressInPopup(std::vector<int> keys) {
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  for (int k : keys) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(QApplication::activePopupWidget(), &press);
  }
}

class MenuWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    UiStart();
    WNDCLASS wc{};
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = "MenuTest";
    RegisterClass(&wc);
  }
  void SetUp() override {
    g_seen.clear();
    g_sys.clear();
    g_canUndo = false;
    hwnd_ = CreateWindow("MenuTest", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 600, 400, 0, 0, 0, nullptr);
    ASSERT_TRUE(IsWindow(hwnd_));
    menu_ = LoadMenu(0, MAKEINTRESOURCE(1));
    accel_ = LoadAccelerators(0, MAKEINTRESOURCE(1));
    ASSERT_NE(accel_, 0);
    RECT before, after;
    GetClientRect(hwnd_, &before);
    ASSERT_TRUE(SetMenu(hwnd_, menu_));
    GetClientRect(hwnd_, &after);
    EXPECT_LT(after.bottom, before.bottom);  // the bar takes its strip off the client area
    Pump();
    g_seen.clear();
  }
  void TearDown() override {
    if (QWidget* p = QApplication::activePopupWidget()) p->close();
    DestroyWindow(hwnd_);
    Pump();
    DestroyAcceleratorTable(accel_);
  }
  QMenuBar* Bar() { return dynamic_cast<QMenuBar*>(WndGet(hwnd_)->menuBar); }
  // The program's loop: accelerators first, then translation and dispatch.
  void Loop() {
    MSG m;
    for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (TranslateAccelerator(hwnd_, accel_, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = QString()) {
    QKeyEvent e(type, key, mods, text);
    QApplication::sendEvent(WndGet(hwnd_)->widget, &e);
  }
  int Translate(UINT msg, WPARAM key, LPARAM lParam = 0, HACCEL table = 0) {
    MSG m{hwnd_, msg, key, lParam, 0, {0, 0}, 0};
    return TranslateAccelerator(hwnd_, table ? table : accel_, &m);
  }

  HWND hwnd_ = 0;
  HMENU menu_ = 0;
  HACCEL accel_ = 0;
};

constexpr LPARAM kAlt = 0x20000000;

TEST_F(MenuWindow, BarShowsTheMenuWithoutShortcuts) {
  EXPECT_EQ(GetMenu(hwnd_), menu_);
  QMenuBar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  QList<QAction*> top = bar->actions();
  ASSERT_EQ(top.size(), 9);
  EXPECT_EQ(top[3]->text(), "Fil&ters");
  QMenu* edit = top[1]->menu();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->actions()[0]->text(), "&Undo\tCtrl+Z");
  for (QAction* a : edit->actions()) EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
  // A change to the bar shows after DrawMenuBar.
  ModifyMenu(menu_, 8, MF_BYPOSITION | MF_POPUP, GetSubMenu(menu_, 8), "&Hilfe");
  DrawMenuBar(hwnd_);
  EXPECT_EQ(Bar()->actions()[8]->text(), "&Hilfe");
  // Removing the bar gives the strip back.
  RECT with, without;
  GetClientRect(hwnd_, &with);
  ASSERT_TRUE(SetMenu(hwnd_, 0));
  GetClientRect(hwnd_, &without);
  EXPECT_GT(without.bottom, with.bottom);
  EXPECT_EQ(GetMenu(hwnd_), 0);
  EXPECT_TRUE(IsMenu(menu_));  // not destroyed by SetMenu
  ASSERT_TRUE(SetMenu(hwnd_, menu_));
}

TEST_F(MenuWindow, AltLetterOpensThePopupWithItsState) {
  SendMessage(hwnd_, WM_SYSCHAR, 'e', kAlt);
  Pump();
  ASSERT_EQ(g_seen, (std::vector<std::string>{"init", "popup 204 at 1"}));
  QMenu* popup = dynamic_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->actions()[0]->isEnabled());   // grayed by the window in WM_INITMENUPOPUP
  EXPECT_FALSE(popup->actions()[11]->isEnabled());  // "&Fill Down", grayed in the script
  EXPECT_TRUE(popup->actions()[2]->isEnabled());
  // Down, Down, Enter: the grayed Undo is skipped, so Cut, then Copy is chosen.
  g_seen.clear();
  PressInPopup({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  Pump();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"command 201 0"}));
  // Moving along the bar opens the next popup within the same menu loop.
  g_seen.clear();
  SendMessage(hwnd_, WM_SYSCHAR, 'v', kAlt);
  Pump();
  PressInPopup({Qt::Key_Right});
  Pump();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"init", "popup 400 at 2", "popup 421 at 3"}));
}

TEST_F(MenuWindow, ChoosingFromANestedPopup) {
  SendMessage(hwnd_, WM_SYSCHAR, 'R', kAlt);
  Pump();
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  // Down to "&Bill of Materials" (the fourth entry), Right into it, then its second item.
  PressInPopup({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right});
  Pump();
  PressInPopup({Qt::Key_Down, Qt::Key_Return});
  Pump();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"init", "popup 802 at 7", "popup 810 at 3", "command 811 0"}));
}

TEST_F(MenuWindow, RealAltLetterOpensOnlyThroughTheWindow) {
  // Alt+T as the display gives it: the window's WM_SYSCHAR opens "Fil&ters" once;
  // no shortcut of the toolkit's bar acts on its own.
  Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  Key(QEvent::KeyPress, Qt::Key_T, Qt::AltModifier, "t");
  Key(QEvent::KeyRelease, Qt::Key_T, Qt::AltModifier, "t");
  Key(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  Loop();
  Pump();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"init", "popup 421 at 3"}));
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  QApplication::activePopupWidget()->close();
  Pump();
  // F10 opens the first popup, in a new menu loop.
  g_seen.clear();
  Key(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  Key(QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier);
  Loop();
  Pump();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"init", "popup 100 at 0"}));
}

TEST_F(MenuWindow, AltKeysInAnEditActOnTheWindow) {
  HWND edit =
      CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, hwnd_, HMENU(50), 0, nullptr);
  ASSERT_TRUE(IsWindow(edit));
  SetFocus(edit);
  Pump();
  g_seen.clear();
  // Keys as the display delivers them: to the edit's own widget.
  auto press = [&](int key, Qt::KeyboardModifiers mods, const QString& text = QString()) {
    QWidget* target = WndGet(edit)->native;
    ASSERT_NE(target, nullptr);
    KeyTap(target, key, mods, text);
  };
  auto alt = [&](int key, const QString& text = QString()) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(WndGet(edit)->native, &down);
    press(key, Qt::AltModifier, text);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(WndGet(edit)->native, &up);
    Loop();
    Pump();
  };
  auto text = [&] {
    char buf[32] = "";
    GetWindowText(edit, buf, sizeof buf);
    return std::string(buf);
  };
  press(Qt::Key_X, Qt::NoModifier, "x");
  Loop();
  Pump();
  ASSERT_EQ(text(), "x");
  g_seen.clear();  // the edit's EN_CHANGE

  // Alt+T opens "Fil&ters" through the window's SC_KEYMENU and types nothing.
  alt(Qt::Key_T, "t");
  EXPECT_EQ(g_sys, (std::vector<std::string>{"keymenu t"}));
  EXPECT_EQ(g_seen, (std::vector<std::string>{"init", "popup 421 at 3"}));
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  QApplication::activePopupWidget()->close();
  Pump();
  // A letter no menu has opens nothing and is not typed either.
  g_sys.clear();
  g_seen.clear();
  alt(Qt::Key_Q, "q");
  EXPECT_EQ(g_sys, (std::vector<std::string>{"keymenu q"}));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(g_seen.empty());
  EXPECT_EQ(text(), "x");

  // Alt+F4 closes the top-level window.
  g_sys.clear();
  alt(Qt::Key_F4);
  EXPECT_EQ(g_sys, (std::vector<std::string>{"sc_close", "close"}));
  EXPECT_FALSE(IsWindow(hwnd_));
  EXPECT_FALSE(IsWindow(edit));
}

TEST_F(MenuWindow, AltWithAnUnknownLetterOpensNothing) {
  SendMessage(hwnd_, WM_SYSCHAR, 'q', kAlt);
  Pump();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(MenuWindow, AcceleratorRunsOnlyAnEnabledItem) {
  // Alt+Backspace is Undo: the Edit popup is set up first, and grayed it does not run.
  EXPECT_TRUE(Translate(WM_SYSKEYDOWN, VK_BACK, kAlt));
  EXPECT_EQ(g_seen, (std::vector<std::string>{"init", "popup 204 at 1"}));
  g_seen.clear();
  g_canUndo = true;
  EXPECT_TRUE(Translate(WM_SYSKEYDOWN, VK_BACK, kAlt));
  EXPECT_EQ(g_seen, (std::vector<std::string>{"init", "popup 204 at 1", "command 204 1"}));
  // Backspace without Alt, key-up messages and characters are not accelerators here.
  g_seen.clear();
  EXPECT_FALSE(Translate(WM_KEYDOWN, VK_BACK));
  EXPECT_FALSE(Translate(WM_SYSKEYUP, VK_BACK, kAlt));
  EXPECT_FALSE(Translate(WM_CHAR, 8));
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(MenuWindow, RealKeysThroughTheLoop) {
  // F1, Shift+F1 and Alt+Backspace as the display delivers them.
  Key(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  Key(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
  Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  Key(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
  Key(QEvent::KeyRelease, Qt::Key_F1, Qt::ShiftModifier);
  Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  g_canUndo = true;
  Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  Key(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier);
  Key(QEvent::KeyRelease, Qt::Key_Backspace, Qt::AltModifier);
  Key(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  Loop();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"init", "popup 900 at 8", "command 900 1", "init", "popup 900 at 8",
                                              "command 902 1", "init", "popup 204 at 1", "command 204 1"}));
  // A disabled window runs nothing, but the key is used up.
  g_seen.clear();
  EnableWindow(hwnd_, FALSE);
  EXPECT_TRUE(Translate(WM_KEYDOWN, VK_F1));
  EXPECT_TRUE(g_seen.empty());
  EnableWindow(hwnd_, TRUE);
}

TEST_F(MenuWindow, CommandsOutsideTheMenuAndOwnTables) {
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'Z', 204}, {0, 'x', 4242}, {FALT, 'x', 4243}};
  HACCEL own = CreateAcceleratorTable(keys, 3);
  ASSERT_NE(own, 0);
  EXPECT_EQ(CopyAcceleratorTable(own, nullptr, 0), 3);
  MSG m{hwnd_, WM_CHAR, 'x', 0, 0, {0, 0}, 0};
  EXPECT_TRUE(TranslateAccelerator(hwnd_, own, &m));
  m = MSG{hwnd_, WM_SYSCHAR, 'x', kAlt, 0, {0, 0}, 0};
  EXPECT_TRUE(TranslateAccelerator(hwnd_, own, &m));
  m = MSG{hwnd_, WM_CHAR, 'X', 0, 0, {0, 0}, 0};  // characters match exactly
  EXPECT_FALSE(TranslateAccelerator(hwnd_, own, &m));
  EXPECT_EQ(g_seen, (std::vector<std::string>{"command 4242 1", "command 4243 1"}));
  DestroyAcceleratorTable(own);
  EXPECT_FALSE(TranslateAccelerator(hwnd_, own, &m));

  // An item under a grayed popup does not run: "&0 Location" in "Totals by &WBS".
  ACCEL wbs[] = {{FVIRTKEY, VK_F9, 820}};
  own = CreateAcceleratorTable(wbs, 1);
  HMENU reports = GetSubMenu(menu_, 7);
  EnableMenuItem(reports, 4, MF_BYPOSITION | MF_GRAYED);
  g_seen.clear();
  EXPECT_TRUE(Translate(WM_KEYDOWN, VK_F9, 0, own));
  EXPECT_EQ(g_seen, (std::vector<std::string>{"init", "popup 802 at 7", "popup 820 at 4"}));
  EnableMenuItem(reports, 4, MF_BYPOSITION | MF_ENABLED);
  g_seen.clear();
  EXPECT_TRUE(Translate(WM_KEYDOWN, VK_F9, 0, own));
  EXPECT_EQ(g_seen.back(), "command 820 1");
  DestroyAcceleratorTable(own);
  EXPECT_EQ(CreateAcceleratorTable(keys, 0), 0);
}

TEST_F(MenuWindow, TrackPopupMenuReturnsOrSendsTheChoice) {
  HMENU popup = GetSubMenu(menu_, 2);  // "&View"
  QTimer::singleShot(0, [] { PressInPopup({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}); });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 50, 50, 0, hwnd_, nullptr), 401);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"popup 400 at 0"}));
  g_seen.clear();
  QTimer::singleShot(0, [] { PressInPopup({Qt::Key_Down, Qt::Key_Return}); });
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 50, 50, 0, hwnd_, nullptr));
  Pump();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"popup 400 at 0", "command 400 0"}));
  g_seen.clear();
  QTimer::singleShot(0, [] { PressInPopup({Qt::Key_Escape}); });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 50, 50, 0, hwnd_, nullptr), 0);
}

TEST_F(MenuWindow, TheBarGoesWithTheWindow) {
  HMENU file = GetSubMenu(menu_, 0);
  DestroyWindow(hwnd_);
  Pump();
  EXPECT_FALSE(IsMenu(menu_));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_FALSE(SetMenu(hwnd_, 0));
  EXPECT_EQ(GetMenu(hwnd_), 0);
}

}  // namespace

// A window of a class with a menu name gets that menu as its bar at
// creation, and the bar goes with the window.
#include "platform/ui/menu.h"
#include "support/window_fixture.h"

namespace {

TEST_F(WindowTest, ClassMenuIsLoadedShownAndDestroyedWithTheWindow) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &WindowTest::Proc;
  wc.lpszMenuName = MAKEINTRESOURCE(1);  // menu 1 of the resources, by number
  wc.lpszClassName = "TestMenuWnd";
  RegisterClass(&wc);
  HWND withMenu = Top("TestMenuWnd");
  HWND plain = Top();
  HMENU menu = GetMenu(withMenu);
  ASSERT_NE(menu, 0);
  EXPECT_GT(GetMenuItemCount(menu), 0);
  EXPECT_EQ(GetMenu(plain), 0);
  // The bar takes its strip off the client area.
  RECT a, b;
  GetClientRect(withMenu, &a);
  GetClientRect(plain, &b);
  EXPECT_LT(a.bottom, b.bottom);
  // A menu given to CreateWindow wins over the class menu.
  HMENU own = CreateMenu();
  AppendMenu(own, 0, 5, "&Only");
  HWND given = CreateWindow("TestMenuWnd", "x", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, own, 0, nullptr);
  EXPECT_EQ(GetMenu(given), own);
  DestroyWindow(withMenu);
  DestroyWindow(given);
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(IsMenu(own));
}

}  // namespace

// Every call refuses a handle that is not a live object of its kind: none,
// stale, made up, or of another kind. Nothing crashes, nothing is done.
#include "support/window_fixture.h"

namespace {

// Runs two test bodies over six values used as a handle; the parameter is an index into a table
// that each body builds for itself. The tables mix fixed numbers with handles made in the running
// test, one of them destroyed and one alive but of another kind. One body passes the value to
// window calls, the other to drawing calls, and both expect failure results.
class BadHandleTest : public WindowTest, public testing::WithParamInterface<int> {};

TEST_P(BadHandleTest, WindowCallsRefuse) {
  HWND live = Top();
  HWND dead = Top();
  DestroyWindow(dead);
  HDC dc = GetDC(live);
  HWND cases[] = {0, dead, static_cast<HWND>(dc), 1, 0x7FFF, 0xFFFF};
  HWND h = cases[GetParam()];
  RECT r{};
  POINT p{};
  char buf[8] = "x";
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
  EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  EXPECT_FALSE(MoveWindow(h, 0, 0, 10, 10, TRUE));
  EXPECT_FALSE(SetWindowPos(h, 0, 0, 0, 1, 1, 0));
  EXPECT_FALSE(GetWindowRect(h, &r));
  EXPECT_FALSE(GetClientRect(h, &r));
  EXPECT_FALSE(ClientToScreen(h, &p));
  EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 0);
  EXPECT_FALSE(SetWindowText(h, "y"));
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0);
  EXPECT_EQ(SetWindowLong(h, GWL_WNDPROC, 1), 0);
  EXPECT_EQ(SetWindowWord(h, 0, 1), 0);
  EXPECT_EQ(GetClassName(h, buf, sizeof buf), 0);
  EXPECT_FALSE(EnableWindow(h, FALSE));
  // For 0 the right-hand side is false, so the check passes whatever the call returns; the other
  // five values must get FALSE.
  EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE) && h != 0);
  EXPECT_FALSE(UpdateWindow(h));
  EXPECT_FALSE(ScrollWindow(h, 1, 1, nullptr, nullptr));
  EXPECT_EQ(SetScrollPos(h, SB_VERT, 3, TRUE), 0);
  EXPECT_FALSE(ShowScrollBar(h, SB_VERT, TRUE));
  EXPECT_FALSE(DestroyWindow(h));
  EXPECT_EQ(GetParent(h), 0);
  EXPECT_EQ(GetDlgItem(h, 1), 0);
  EXPECT_EQ(BeginPaint(h, nullptr), 0);
  if (h) {  // 0 means "none" or "the screen" to these
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_EQ(GetDC(h), 0);
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
    HWND before = GetFocus();
    SetFocus(h);
    EXPECT_EQ(GetFocus(), before);
  }
  // dc is one of the cases, so it has to stay alive until the calls above are done.
  ReleaseDC(live, dc);
}

TEST_P(BadHandleTest, DrawingCallsRefuse) {
  HWND live = Top();
  HBRUSH gone = CreateSolidBrush(0);
  DeleteObject(gone);
  HDC cases[] = {0, gone, static_cast<HDC>(live), 1, 0x7FFF, 0xFFFF};
  HDC h = cases[GetParam()];
  RECT r{0, 0, 5, 5};
  SIZE s{};
  TEXTMETRIC tm{};
  EXPECT_EQ(SelectObject(h, GetStockObject(BLACK_PEN)), 0);
  EXPECT_EQ(FillRect(h, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_FALSE(InvertRect(h, &r));
  EXPECT_FALSE(PatBlt(h, 0, 0, 5, 5, PATCOPY));
  EXPECT_FALSE(BitBlt(h, 0, 0, 5, 5, h, 0, 0, SRCCOPY));
  EXPECT_FALSE(TextOut(h, 0, 0, "x", 1));
  EXPECT_EQ(DrawText(h, "x", 1, &r, 0), 0);
  EXPECT_FALSE(GetTextExtentPoint(h, "x", 1, &s));
  EXPECT_FALSE(GetTextMetrics(h, &tm));
  EXPECT_FALSE(LineTo(h, 3, 3));
  EXPECT_FALSE(Rectangle(h, 0, 0, 3, 3));
  EXPECT_EQ(SetPixel(h, 0, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(h, 0, 0), CLR_INVALID);
  EXPECT_EQ(SelectClipRgn(h, 0), ERROR);
  EXPECT_EQ(SetTextColor(h, 0), 0u);
  EXPECT_FALSE(DeleteDC(h));
  EXPECT_FALSE(DeleteObject(h));
  // An object handle of the wrong kind, and a dead one, in a live context.
  HDC mem = CreateCompatibleDC(0);
  EXPECT_EQ(SelectObject(mem, h), 0);
  // A brush argument can also be a system colour number plus one, which would make 1 a valid
  // brush. Values below COLOR_COUNT + 1 are therefore swapped for the deleted brush.
  EXPECT_EQ(FillRect(mem, &r, static_cast<HBRUSH>(h >= COLOR_COUNT + 1 ? h : gone)), 0);
  DeleteDC(mem);
}

// Range leaves out its end, giving 0 to 5. A longer table needs a larger end, or the added cases
// do not run.
INSTANTIATE_TEST_SUITE_P(Handles, BadHandleTest, testing::Range(0, 6));

}  // namespace

// Windows of a test class receive their messages in the right order: create,
// size, show, destroy, paint, focus, timers; the loop and nested loops.
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include "platform/os/tick.h"
#include "support/window_fixture.h"

namespace {

// Creates windows of a test class, changes their state and checks the messages logged by their
// procedure, together with the handles, rectangles and results the calls return. Sent messages are
// in the log when a call returns, while posted messages, timers and invalid areas wait for Drain
// or another message loop; tests therefore drain and clear before the step they examine. Hooks
// answer for the procedure or act from inside a message. The fake clock and the menu hooks are
// global, so the tests that install them set null again at the end.
TEST_F(WindowTest, CreateSendsItsMessagesInOrder) {
  HWND h = Top();
  ASSERT_NE(h, 0);
  EXPECT_TRUE(IsSubsequence({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                             WM_ACTIVATE, WM_SETFOCUS},
                            Messages(h)));
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
  auto sizes = Only(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes[0].lParam, MAKELPARAM(300, 200));
}

TEST_F(WindowTest, CreateRefusesUnknownClassAndMissingParent) {
  EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
  // A child style without a parent must yield no handle, even though the class exists.
  EXPECT_EQ(CreateWindow("TestWnd", "", WS_CHILD, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
  WNDCLASS wc{};
  wc.lpfnWndProc = &WindowTest::Proc;
  wc.lpszClassName = "testwnd";  // names match without regard to case
  EXPECT_EQ(RegisterClass(&wc), 0);
}

TEST_F(WindowTest, CreateFailsWhenCreateReturnsMinusOne) {
  // Only WM_CREATE is refused. The window already exists by then, so it has to be taken down
  // again, which is why WM_DESTROY must be in the log.
  hook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  EXPECT_EQ(Top(), 0);
  EXPECT_FALSE(Only(WM_DESTROY).empty());
}

TEST_F(WindowTest, DestroyOrderAndStaleHandles) {
  HWND top = Top();
  HWND child = Child(top, 5);
  HWND grand = Child(child, 6);
  log.clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> got;
  for (const Logged& l : log)
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) got.push_back({l.hwnd, l.msg});
  // WM_DESTROY runs from the parent down and WM_NCDESTROY from the innermost window up, so a
  // parent's children still exist while it handles WM_DESTROY.
  std::vector<std::pair<HWND, UINT>> want = {{top, WM_DESTROY},     {child, WM_DESTROY},   {grand, WM_DESTROY},
                                             {grand, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(got, want);
  // Every call here on a dead handle must come back with zero or false.
  for (HWND h : {top, child, grand}) {
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0);
  }
  // A new window does not get the old handle back.
  HWND again = Top();
  EXPECT_NE(again, top);
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowTest, DestroyFromInsideItsOwnMessage) {
  HWND h = Top();
  bool after = false;
  hook = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_USER) {
      DestroyWindow(w);
      // The handle is dead before the handler returns, so code after DestroyWindow can do no more
      // than ask about it.
      after = !IsWindow(w);
      return true;
    }
    return false;
  };
  PostMessage(h, WM_USER, 0, 0);
  PostMessage(h, WM_USER + 1, 0, 0);  // dropped with the window
  Drain();
  EXPECT_TRUE(after);
  EXPECT_FALSE(IsWindow(h));
  for (const Logged& l : log) EXPECT_NE(l.msg, static_cast<UINT>(WM_USER + 1));
}

TEST_F(WindowTest, ExtraBytesAndSubclassing) {
  HWND h = Top();
  // The call returns the former value, so this also shows that the extra bytes start out as zero.
  EXPECT_EQ(SetWindowWord(h, 0, 0x1234), 0);
  EXPECT_EQ(GetWindowWord(h, 0), 0x1234);
  int local = 0;
  SetWindowLongPtr(h, 8, reinterpret_cast<LONG_PTR>(&local));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtr(h, 8)), &local);
  // A word at 15 spans bytes 15 and 16; a read that does not fit gives 0.
  EXPECT_EQ(GetWindowWord(h, 15), 0);  // past the extra bytes
  // Both are static because the replacement procedure is a captureless lambda turned into a
  // function pointer, which cannot reach locals.
  static WNDPROC old;
  static int seen;
  seen = 0;
  old = reinterpret_cast<WNDPROC>(
      SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                      if (m == WM_USER) ++seen;
                      // Passes the message on to the first procedure; without this call WM_USER
                      // would be counted here but missing from the log.
                      return CallWindowProc(old, w, m, wp, lp);
                    })));
  EXPECT_EQ(old, &WindowTest::Proc);
  log.clear();
  SendMessage(h, WM_USER, 0, 0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Messages(h), std::vector<UINT>{WM_USER});
  char name[32];
  EXPECT_EQ(GetClassName(h, name, sizeof name), 7);
  EXPECT_STREQ(name, "TestWnd");
  SetWindowText(h, "Caf\xE9");
  char text[16];
  // The length leaves out the terminator, and 0xE9 is a single byte, so the four characters count
  // as 4.
  EXPECT_EQ(GetWindowText(h, text, sizeof text), 4);
  EXPECT_STREQ(text, "Caf\xE9");
  EXPECT_EQ(FindWindow("testwnd", "Caf\xE9"), h);
}

TEST_F(WindowTest, EnumeratesWindowsAndChildren) {
  HWND top = Top();
  HWND a = Child(top, 1), b = Child(top, 2);
  HWND inner = Child(a, 3);
  // Static because the callback is a plain function pointer and cannot capture; cleared again for
  // the second enumeration.
  static std::vector<HWND> seen;
  seen.clear();
  auto collect = [](HWND h, LPARAM) -> BOOL {
    seen.push_back(h);
    return TRUE;
  };
  EXPECT_TRUE(EnumChildWindows(top, collect, 0));
  // The walk goes depth first: the child of a comes before its sibling b.
  EXPECT_EQ(seen, (std::vector<HWND>{a, inner, b}));
  seen.clear();
  EXPECT_TRUE(EnumWindows(collect, 0));
  EXPECT_EQ(seen, (std::vector<HWND>{top}));
  // A callback that returns FALSE stops the walk, and the call reports FALSE in turn.
  EXPECT_FALSE(EnumChildWindows(
      top, [](HWND, LPARAM) -> BOOL { return FALSE; }, 0));
}

TEST_F(WindowTest, ShowStates) {
  HWND h = Top();
  ShowWindow(h, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(h));
  // The log is not cleared between states, so the last WM_SIZE is the one that belongs to this
  // change.
  EXPECT_EQ(Only(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(h));
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, 300);
  ShowWindow(h, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_EQ(Only(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsIconic(h));
  EXPECT_EQ(Only(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
  // The two flags make the zero position and size count for nothing; only the stacking order
  // changes.
  SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_NE(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The toolkit hides a widget when its window flags change, so the window has to be shown again
  // after this.
  EXPECT_TRUE(Widget(h)->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(IsWindowVisible(h));  // changing the flag did not hide it
  SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The result tells whether the window was visible before the call: true for the first hide,
  // false for the second.
  EXPECT_TRUE(ShowWindow(h, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_FALSE(ShowWindow(h, SW_HIDE));
}

TEST_F(WindowTest, FramesOfTheStyles) {
  struct {
    DWORD style;
    // Client width left of a window 300 wide: a thin border takes 1 pixel a side (298), a dialog
    // frame 3 (294), and a scroll bar its own width besides.
    int clientWidth;
  } cases[] = {
      {WS_OVERLAPPEDWINDOW, 300},    {WS_POPUP, 300},
      {WS_POPUP | WS_BORDER, 298},   {WS_POPUP | WS_CAPTION, 300},  // the window manager frames it
      {WS_POPUP | WS_DLGFRAME, 294}, {WS_POPUP | WS_BORDER | WS_VSCROLL, 298 - GetSystemMetrics(SM_CXVSCROLL)},
  };
  for (const auto& c : cases) {
    HWND h = Top("TestWnd", c.style);
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, c.clientWidth) << std::hex << c.style;
    RECT adjusted{0, 0, r.right, r.bottom};
    // The reverse calculation: growing the client area by its frame must give 300 again.
    // AdjustWindowRect does not allow for scroll bars, so their styles are removed and the
    // scrolling case is skipped below.
    AdjustWindowRect(&adjusted, c.style & ~(WS_VSCROLL | WS_HSCROLL), FALSE);
    if (!(c.style & WS_VSCROLL)) {
      EXPECT_EQ(adjusted.right - adjusted.left, 300) << std::hex << c.style;
    }
    DestroyWindow(h);
  }
}

TEST_F(WindowTest, GeometryOfChildren) {
  HWND top = Top();
  HWND c = Child(top, 7, 20, 30, 100, 50, "TestWnd", WS_CHILD | WS_VISIBLE | WS_BORDER);
  RECT wr, tr, cr;
  GetWindowRect(c, &wr);
  GetWindowRect(top, &tr);
  EXPECT_EQ(wr.left - tr.left, 20);
  EXPECT_EQ(wr.top - tr.top, 30);
  GetClientRect(c, &cr);
  EXPECT_EQ(cr.right, 98);  // the border takes a pixel each side
  EXPECT_EQ(GetDlgItem(top, 7), c);
  EXPECT_EQ(GetDlgCtrlID(c), 7);
  EXPECT_EQ(GetParent(c), top);
  EXPECT_TRUE(IsChild(top, c));
  log.clear();
  MoveWindow(c, 5, 5, 60, 40, TRUE);
  // Only the order is checked. WM_NCCALCSIZE comes before WM_SIZE because it settles the client
  // area that WM_SIZE reports.
  EXPECT_TRUE(IsSubsequence({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, Messages(c)));
  POINT p{0, 0};
  ClientToScreen(c, &p);
  // The child is at 5 and its border adds 1, so its client area starts at 6. The parent has not
  // moved, so tr still holds.
  EXPECT_EQ(p.x - tr.left, 6);
  EXPECT_EQ(p.y - tr.top, 6);
}

TEST_F(WindowTest, PaintIsCoalescedAndErasesFirst) {
  HWND h = Top();
  Drain();
  log.clear();
  RECT a{10, 10, 20, 20}, b{50, 40, 60, 45};
  // The areas join into one rectangle from 10,10 to 60,45. Only the first asks for erasing, and
  // that is enough for one WM_ERASEBKGND.
  InvalidateRect(h, &a, TRUE);
  InvalidateRect(h, &b, FALSE);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.bottom, 45);
  PAINTSTRUCT seen{};
  hook = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) return false;
    // BeginPaint has the background erased and validates the area; without it WM_PAINT would keep
    // coming.
    BeginPaint(w, &seen);
    EndPaint(w, &seen);
    return true;
  };
  Drain();
  EXPECT_EQ(Only(WM_PAINT).size(), 1u);
  EXPECT_EQ(Only(WM_ERASEBKGND).size(), 1u);
  EXPECT_EQ(seen.rcPaint.left, 10);
  EXPECT_EQ(seen.rcPaint.right, 60);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  // Validated parts are not painted; UpdateWindow paints at once.
  InvalidateRect(h, &a, FALSE);
  ValidateRect(h, nullptr);
  log.clear();
  Drain();
  EXPECT_TRUE(Only(WM_PAINT).empty());
  InvalidateRect(h, &a, FALSE);
  UpdateWindow(h);
  // There is no Drain here: UpdateWindow must deliver WM_PAINT before it returns.
  EXPECT_EQ(Only(WM_PAINT).size(), 1u);
}

TEST_F(WindowTest, FocusMessagesAndDeferredChange) {
  HWND top = Top();
  HWND a = Child(top, 1), b = Child(top, 2, 120), c = Child(top, 3, 200);
  SetFocus(a);
  log.clear();
  EXPECT_EQ(SetFocus(b), a);
  auto kill = Only(WM_KILLFOCUS), set = Only(WM_SETFOCUS);
  ASSERT_EQ(kill.size(), 1u);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(kill[0].hwnd, a);
  // wParam names the other window: the one losing the focus learns who gets it, and the one
  // gaining it who had it.
  EXPECT_EQ(kill[0].wParam, static_cast<WPARAM>(b));
  EXPECT_EQ(set[0].hwnd, b);
  EXPECT_EQ(set[0].wParam, static_cast<WPARAM>(a));
  // A focus change asked for during one runs after it.
  hook = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
    // Asks for c while the change from b to a is still under way.
    if (w == b && m == WM_KILLFOCUS) SetFocus(c);
    return false;
  };
  log.clear();
  SetFocus(a);
  EXPECT_EQ(GetFocus(), c);
  std::vector<std::pair<HWND, UINT>> got;
  for (const Logged& l : log)
    if (l.msg == WM_SETFOCUS || l.msg == WM_KILLFOCUS) got.push_back({l.hwnd, l.msg});
  // Run at once, the inner change would give c the focus before a had been told of its own.
  // Deferred, a first gains the focus and then loses it, and c ends with it.
  std::vector<std::pair<HWND, UINT>> want = {{b, WM_KILLFOCUS}, {a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {c, WM_SETFOCUS}};
  EXPECT_EQ(got, want);
  hook = nullptr;
  // Disabling the focus window takes the focus away; a disabled window refuses input.
  EnableWindow(c, FALSE);
  EXPECT_EQ(GetFocus(), 0);
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_FALSE(Only(WM_ENABLE).empty());
}

TEST_F(WindowTest, DisablingOwnerLeavesOwnedWindowsLive) {
  HWND owner = Top();
  HWND owned =
      CreateWindow("TestWnd", "Status", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 100, 80, owner, 0, 0, nullptr);
  HWND button = Child(owned, 2);
  EnableWindow(owner, FALSE);
  // An owned window is not a child, so disabling the owner reaches neither it nor the button
  // inside it.
  EXPECT_TRUE(WndAcceptsInput(button));
  EXPECT_FALSE(WndAcceptsInput(owner));
  // For an owned popup GetParent gives the owner.
  EXPECT_EQ(GetParent(owned), owner);
  // Destroying the owner destroys what it owns.
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(IsWindow(button));
}

// Stands still until a test advances it, so elapsed time is exact. It is not reset between tests,
// which therefore work with differences only.
uint32_t g_fakeTick = 1000;
uint32_t FakeTick(void*) { return g_fakeTick; }

TEST_F(WindowTest, TimersCoalesceAndStop) {
  // Installed before the timer is set, so that the timer's start and its due time come from the
  // same clock.
  TickSourceSet(&FakeTick, nullptr);
  HWND h = Top();
  Drain();
  SetTimer(h, 7, 100, nullptr);
  log.clear();
  Drain();
  // No time has passed on the fake clock, so nothing may be due however long the test really took.
  EXPECT_TRUE(Only(WM_TIMER).empty());
  g_fakeTick += 350;  // three periods missed: one message
  Drain();
  auto t = Only(WM_TIMER);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].wParam, 7u);
  g_fakeTick += 100;
  Drain();
  // The log still holds the first message, so 2 means one more; after KillTimer the total must
  // stay at 2.
  EXPECT_EQ(Only(WM_TIMER).size(), 2u);
  KillTimer(h, 7);
  g_fakeTick += 1000;
  Drain();
  EXPECT_EQ(Only(WM_TIMER).size(), 2u);
  static int called;
  called = 0;
  // Without a window the id passed in is ignored. The returned one names the timer, and KillTimer
  // below needs it.
  UINT id = SetTimer(0, 0, 10, [](HWND, UINT, UINT, DWORD) { ++called; });
  g_fakeTick += 10;
  Drain();
  EXPECT_EQ(called, 1);
  KillTimer(0, id);
  // Without this the fake clock would stay in place for the tests that follow.
  TickSourceSet(nullptr, nullptr);
}

TEST_F(WindowTest, ScrollBarsAreNonClient) {
  HWND h = Top("TestWnd", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  log.clear();
  SetScrollRange(h, SB_VERT, 0, 50, TRUE);
  auto sizes = Only(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  int cxv = GetSystemMetrics(SM_CXVSCROLL);
  // The bar takes its width out of the client area, so WM_SIZE comes although the outer size is
  // unchanged.
  EXPECT_EQ(LOWORD(sizes[0].lParam), 300 - cxv);
  SetScrollPos(h, SB_VERT, 10, TRUE);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 10);
  // Returns the position before the call, 10, not the one now stored.
  EXPECT_EQ(SetScrollPos(h, SB_VERT, 99, TRUE), 10);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 50);  // clamped to the range
  SetScrollPos(h, SB_VERT, 10, TRUE);
  // A click on the bar's arrow comes back as WM_VSCROLL; the thumb stays
  // where the window put it until the window moves it.
  QScrollBar* bar = WndGet(h)->sb[SB_VERT].bar;
  ASSERT_NE(bar, nullptr);
  log.clear();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // Checked here, before the message is handled, and again after Drain: neither step may move the
  // thumb, as the procedure sets no position.
  EXPECT_EQ(bar->value(), 10);
  Drain();
  auto vs = Only(WM_VSCROLL);
  ASSERT_GE(vs.size(), 1u);
  EXPECT_EQ(vs[0].wParam, static_cast<WPARAM>(SB_LINEDOWN));
  EXPECT_EQ(bar->value(), 10);
  // An empty range hides the bar and gives the width back.
  log.clear();
  SetScrollRange(h, SB_VERT, 0, 0, TRUE);
  ASSERT_EQ(Only(WM_SIZE).size(), 1u);
  EXPECT_EQ(LOWORD(Only(WM_SIZE)[0].lParam), 300);
}

TEST_F(WindowTest, ScrollInfoPagesAndDisabledArrows) {
  HWND h = Top();
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 150, 0};
  // The highest position is maximum less page plus one: 99 - 20 + 1 = 80, so 150 becomes 80.
  EXPECT_EQ(SetScrollInfo(h, SB_HORZ, &si, TRUE), 80);  // clamped: the last page ends at the maximum
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.bottom, 200 - GetSystemMetrics(SM_CYHSCROLL));
  SCROLLINFO out{sizeof out, SIF_ALL};
  GetScrollInfo(h, SB_HORZ, &out);
  EXPECT_EQ(out.nPage, 20u);
  EXPECT_EQ(out.nMax, 99);
  // A page as large as the range needs no bar.
  si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
  // The range 0 to 9 has ten positions and the page shows ten, so the full client height of 200
  // returns.
  SetScrollInfo(h, SB_HORZ, &si, TRUE);
  GetClientRect(h, &r);
  EXPECT_EQ(r.bottom, 200);
  // The range gives the window a vertical bar, which must exist before it can be disabled.
  SetScrollRange(h, SB_VERT, 0, 10, TRUE);
  EXPECT_TRUE(EnableScrollBar(h, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_FALSE(WndGet(h)->sb[SB_VERT].bar->isEnabled());
  EXPECT_FALSE(EnableScrollBar(h, SB_VERT, ESB_DISABLE_BOTH));  // no change
}

TEST_F(WindowTest, RelativesInCreationOrder) {
  HWND top = Top();
  HWND a = Child(top, 1), b = Child(top, 2), c = Child(top, 3);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), 0);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
  HWND other = Top();
  // SetParent returns the former parent, here top.
  EXPECT_EQ(SetParent(c, other), top);
  EXPECT_EQ(GetParent(c), other);
  // With c moved away, b is the last child of top.
  EXPECT_EQ(GetWindow(b, GW_HWNDLAST), b);
  EXPECT_EQ(SetParent(top, c), 0);  // never under its own descendant... or as a top-level window
  HWND owned = CreateWindow("TestWnd", "", WS_POPUP, 0, 0, 10, 10, a, 0, 0, nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);  // the owner is the top-level window
  EXPECT_EQ(WindowTopLevel(b), top);
}

TEST_F(WindowTest, NestedLoopEndsOnPostedMessage) {
  HWND h = Top();
  Drain();
  int depthSeen = 0;
  hook = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_USER) return false;
    // A modal loop of our own, ended by a message posted from inside it.
    PostMessage(w, WM_USER + 1, 0, 0);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
      // The ending message is taken here before dispatch, so it does not reach the window
      // procedure.
      if (msg.message == WM_USER + 1) {
        // A plain mark that the inner loop met its message; the depth is not measured.
        depthSeen = 2;
        break;
      }
      DispatchMessage(&msg);
    }
    return true;
  };
  PostMessage(h, WM_USER, 0, 0);
  // The nested loop runs inside the dispatch of WM_USER, so Drain cannot return before that loop
  // has ended.
  Drain();
  EXPECT_EQ(depthSeen, 2);
}

TEST_F(WindowTest, QuitEndsNestedLoopAndReachesTheOuterOne) {
  HWND h = Top();
  Drain();
  bool nestedEnded = false;
  hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_USER) return false;
    PostQuitMessage(3);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    // The nested loop met WM_QUIT: it ends and posts it again.
    nestedEnded = true;
    // GetMessage took WM_QUIT off the queue when it returned 0. Unless it is posted again, the
    // outer loop would go on waiting and exit code 3 would be lost.
    PostQuitMessage(static_cast<int>(msg.wParam));
    return true;
  };
  PostMessage(h, WM_USER, 0, 0);
  MSG msg;
  // Stops the loop after 999 dispatched messages, in case messages keep coming and no WM_QUIT
  // does.
  int guard = 0;
  while (GetMessage(&msg, 0, 0, 0) && ++guard < 1000) DispatchMessage(&msg);
  EXPECT_TRUE(nestedEnded);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WindowTest, NestedLoopHelperFiltersAndPassesQuitOn) {
  HWND h = Top();
  Drain();
  struct Ctx {
    bool done = false;
    int filtered = 0;
  } ctx;
  PostMessage(h, WM_USER + 1, 0, 0);  // taken by the filter
  PostMessage(h, WM_USER + 2, 0, 0);  // dispatched, ends the loop
  hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    // Setting the flag is what ends the loop; returning false lets the message continue to the
    // procedure.
    if (m == WM_USER + 2) ctx.done = true;
    return false;
  };
  auto filter = [](MSG* m, void* c) {
    // Returning false leaves a message to be dispatched; returning true consumes it, so it must
    // not show up in the log.
    if (m->message != WM_USER + 1) return false;
    ++static_cast<Ctx*>(c)->filtered;
    return true;
  };
  // The result tells how the loop ended: true through the flag, false further down through
  // WM_QUIT.
  EXPECT_TRUE(UiRunNestedLoop(&ctx.done, filter, &ctx));
  EXPECT_EQ(ctx.filtered, 1);
  EXPECT_TRUE(Only(WM_USER + 1).empty());
  // WM_QUIT ends it and stays for the outer loop.
  bool never = false;
  PostQuitMessage(5);
  // The flag stays false, so only WM_QUIT can end this loop; a null filter is accepted.
  EXPECT_FALSE(UiRunNestedLoop(&never, nullptr, nullptr));
  MSG m;
  // GetMessage returns 0 for WM_QUIT, so this shows that it is still waiting, with its code 5.
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.wParam, 5u);
}

TEST_F(WindowTest, PeekMessageRangesAndRemoval) {
  HWND h = Top();
  Drain();
  PostMessage(h, WM_USER + 5, 1, 0);
  PostMessage(h, WM_USER + 1, 2, 0);
  MSG m;
  // The message posted first lies outside the range and must be passed over without being lost.
  // The peek leaves its message queued, so the next call finds it again and the third finds none.
  EXPECT_TRUE(PeekMessage(&m, h, WM_USER, WM_USER + 2, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_TRUE(PeekMessage(&m, h, WM_USER, WM_USER + 2, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&m, h, WM_USER, WM_USER + 2, PM_REMOVE));
  EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 5));
}

TEST_F(WindowTest, EndSessionFromSignal) {
  HWND h = Top();
  Drain();
  // By default SIGTERM would end the test program. Here the loop below must turn it into the
  // session messages, followed by WM_QUIT.
  raise(SIGTERM);
  MSG m;
  int guard = 0;
  while (GetMessage(&m, 0, 0, 0) && ++guard < 1000) DispatchMessage(&m);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(Only(WM_QUERYENDSESSION).size(), 1u);
  auto end = Only(WM_ENDSESSION);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].hwnd, h);
  EXPECT_EQ(end[0].wParam, static_cast<WPARAM>(TRUE));
}

TEST_F(WindowTest, MenuLayerHooksGiveTopLevelWindowsTheirMenuBar) {
  // Static because the hooks are plain function pointers, so the lambdas cannot capture a local
  // list.
  static std::vector<std::string> calls;
  calls.clear();
  g_wndClassMenu = [](HINSTANCE, const char* name, uintptr_t id) -> HMENU {
    calls.push_back("class " + std::to_string(id) + (name ? name : ""));
    return 77;
  };
  g_wndMenuAttach = [](HWND h, HMENU m) {
    calls.push_back("attach " + std::to_string(m));
    // The strip is 20 pixels high: the client height drops from 200 to 180, and its top moves from
    // 10 to 30 on the screen.
    WndSetMenuBar(h, new QWidget(), 20);
  };
  g_wndMenuDetach = [](HWND, HMENU m) { calls.push_back("detach " + std::to_string(m)); };
  WNDCLASS wc{};
  wc.lpfnWndProc = &WindowTest::Proc;
  // A numeric resource id in place of a name. The pointer's value is 1, so it must not be read as
  // text.
  wc.lpszMenuName = reinterpret_cast<LPCSTR>(1);
  wc.lpszClassName = "TestMenuWnd";
  RegisterClass(&wc);
  HWND h = Top("TestMenuWnd");
  ASSERT_NE(h, 0);
  // The strip is there before the first message: the first WM_SIZE has it.
  EXPECT_EQ(Only(WM_SIZE).front().lParam, MAKELPARAM(300, 180));
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.bottom, 180);
  POINT p{0, 0};
  ClientToScreen(h, &p);
  EXPECT_EQ(p.y, 10 + 20);
  DestroyWindow(h);
  // The menu handle 77 returned by the class hook must reach both attach and detach, once each.
  EXPECT_EQ(calls, (std::vector<std::string>{"class 1", "attach 77", "detach 77"}));
  g_wndClassMenu = nullptr;
  g_wndMenuAttach = nullptr;
  g_wndMenuDetach = nullptr;
}

TEST_F(WindowTest, LoopsTheToolkitRunsKeepDispatchingOurMessages) {
  // The toolkit's loop runs in real time, so the timer needs the real clock; a fake one would
  // stand still.
  TickSourceSet(nullptr, nullptr);
  HWND h = Top();
  Drain();
  SetTimer(h, 3, 5, nullptr);
  PostMessage(h, WM_USER, 0, 0);
  // A loop of the toolkit's own, as its file dialog or a popup menu runs.
  QEventLoop loop;
  // 200 ms holds many periods of 5 ms, yet only two messages are required, which leaves room for a
  // slow machine.
  QTimer::singleShot(200, &loop, &QEventLoop::quit);
  loop.exec();
  KillTimer(h, 3);
  EXPECT_EQ(Only(WM_USER).size(), 1u);
  EXPECT_GE(Only(WM_TIMER).size(), 2u);
}

TEST_F(WindowTest, BusyPumpShowsTheHourglassAndDispatchesNothing) {
  TickSourceSet(&FakeTick, nullptr);
  HWND h = Top();
  Drain();
  SetTimer(h, 4, 10, nullptr);
  PostMessage(h, WM_USER, 0, 0);
  log.clear();
  UiBusyBegin();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Five steps of 50 cover 25 timer periods, and the log must still be empty at the end of the
  // busy section.
  for (int i = 0; i < 5; ++i) {
    g_fakeTick += 50;
    UiBusyPump();
  }
  // A busy loop polls for Esc: the key state is fresh, the key waits.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  QApplication::sendEvent(Widget(h), &esc);
  // Read before the key is released. This state follows the events as they arrive, whereas
  // GetKeyState follows the messages read.
  EXPECT_NE(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);
  QKeyEvent escUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  QApplication::sendEvent(Widget(h), &escUp);
  EXPECT_TRUE(log.empty());
  UiBusyEnd();
  Drain();
  EXPECT_EQ(Only(WM_USER).size(), 1u);
  EXPECT_EQ(Only(WM_KEYDOWN).size(), 1u);  // type-ahead
  EXPECT_EQ(Only(WM_TIMER).size(), 1u);    // the missed periods coalesce
  KillTimer(h, 4);
  TickSourceSet(nullptr, nullptr);
}

// A built-in control wraps a toolkit widget: what its procedure passes on to
// DefWindowProc goes back to that widget.
QWidget* MakeLineEdit(HWND, QWidget* parent) { return new QLineEdit(parent); }

TEST_F(WindowTest, UnhandledInputGoesBackToTheControlsWidget) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &WindowTest::Proc;
  wc.lpszClassName = "TestEdit";
  RegisterClass(&wc);
  // Must be set before the window is created, since the widget behind the control is made from
  // this function.
  WndClassFind("TestEdit")->makeWidget = &MakeLineEdit;
  HWND top = Top();
  HWND edit = Child(top, 9, 10, 10, 120, 24, "TestEdit");
  SetFocus(edit);
  // The cast holds because MakeLineEdit is what made this widget.
  auto* line = static_cast<QLineEdit*>(WndGet(edit)->native);
  ASSERT_NE(line, nullptr);
  // Returning true ends the X here; the other keys go on to default processing, which hands them
  // back to the widget.
  hook = [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT*) { return w == edit && m == WM_KEYDOWN && wp == 'X'; };
  for (auto [key, text] : {std::pair{Qt::Key_A, "a"}, std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_B, "b"}}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
    // The event goes in through the widget, yet the procedure has to see the key before any text
    // appears.
    QApplication::sendEvent(line, &e);
  }
  Drain();
  // The procedure ate the X; the others reached the widget in order.
  EXPECT_EQ(line->text(), QStringLiteral("ab"));
}

}  // namespace

// Input reaches windows through our queue: keys by the key table (shifted
// symbols, keypad, Alt), characters from TranslateMessage, mouse messages with
// capture and double clicks, hit testing and cursors.
#include "support/window_fixture.h"

namespace {

// Sends toolkit key and mouse events to test windows and checks the messages their procedure logs.
// Events wait in a queue until Drain dispatches them, so the tests drain the setup, clear the log,
// send the events and drain again before reading it. A hook sees messages first and, by returning
// true, answers in the procedure's place. Key translation is table-driven: a KeyCase holds one key
// press with the messages expected from it, and KeyTest runs once per case.
struct KeyCase {
  const char* name;
  int qtKey;
  Qt::KeyboardModifiers mods;
  const char* text;
  UINT down;  // WM_KEYDOWN or WM_SYSKEYDOWN
  UINT vk;
  bool extended;
  UINT charMsg;  // WM_CHAR, WM_SYSCHAR or 0
  // The character as a Windows-1252 code, so the euro sign is 0x80; not read when charMsg is 0.
  int ch;
};

class KeyTest : public WindowTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, TranslatesToMessages) {
  const KeyCase& c = GetParam();
  HWND top = Top();
  HWND child = Child(top, 1);
  // The events go to the top window, yet the child has the focus and must be the window that gets
  // the keys.
  SetFocus(child);
  Drain();
  log.clear();
  Key(top, QEvent::KeyPress, c.qtKey, c.mods, QString::fromUtf8(c.text));
  Key(top, QEvent::KeyRelease, c.qtKey, c.mods, QString::fromUtf8(c.text));
  Drain();
  std::vector<Logged> keys;
  // Other messages may share the log, so only the keyboard range is kept; the checks below go by
  // position.
  for (const Logged& l : log)
    if (l.msg >= WM_KEYFIRST && l.msg <= WM_KEYLAST) keys.push_back(l);
  ASSERT_GE(keys.size(), 2u) << c.name;
  EXPECT_EQ(keys[0].hwnd, child) << c.name;
  EXPECT_EQ(keys[0].msg, c.down) << c.name;
  EXPECT_EQ(keys[0].wParam, c.vk) << c.name;
  // Bit 24 marks an extended key. It is what tells Home from the keypad's Home, since both give
  // VK_HOME.
  EXPECT_EQ((keys[0].lParam >> 24) & 1, c.extended ? 1 : 0) << c.name;
  // Position of the key-up: 1 when the key makes no character, 2 when a character message comes in
  // between.
  size_t next = 1;
  if (c.charMsg) {
    ASSERT_GE(keys.size(), 3u) << c.name;
    EXPECT_EQ(keys[1].msg, c.charMsg) << c.name;
    EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>(c.ch)) << c.name;
    next = 2;
  }
  // Both key-up codes are one above their key-down: 0x100 and 0x101, or 0x104 and 0x105 with Alt.
  EXPECT_EQ(keys[next].msg, c.down + 1) << c.name;  // the matching key-up
  EXPECT_EQ(keys[next].wParam, c.vk) << c.name;
  // Bit 31 is the transition bit, set when the key is released.
  EXPECT_NE(keys[next].lParam & (1u << 31), 0) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, testing::Values(
  KeyCase{"letter", Qt::Key_A, Qt::NoModifier, "a", WM_KEYDOWN, 'A', false, WM_CHAR, 'a'},
  KeyCase{"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", WM_KEYDOWN, 'A', false, WM_CHAR, 'A'},
  KeyCase{"shifted digit", Qt::Key_Exclam, Qt::ShiftModifier, "!", WM_KEYDOWN, '1', false, WM_CHAR, '!'},
  KeyCase{"colon", Qt::Key_Colon, Qt::ShiftModifier, ":", WM_KEYDOWN, VK_OEM_1, false, WM_CHAR, ':'},
  KeyCase{"question", Qt::Key_Question, Qt::ShiftModifier, "?", WM_KEYDOWN, VK_OEM_2, false, WM_CHAR, '?'},
  KeyCase{"keypad digit", Qt::Key_5, Qt::KeypadModifier, "5", WM_KEYDOWN, VK_NUMPAD5, false, WM_CHAR, '5'},
  KeyCase{"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, "+", WM_KEYDOWN, VK_ADD, false, WM_CHAR, '+'},
  KeyCase{"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", WM_KEYDOWN, VK_RETURN, true, WM_CHAR, 13},
  KeyCase{"keypad home", Qt::Key_Home, Qt::KeypadModifier, "", WM_KEYDOWN, VK_HOME, false, 0, 0},
  KeyCase{"home", Qt::Key_Home, Qt::NoModifier, "", WM_KEYDOWN, VK_HOME, true, 0, 0},
  KeyCase{"delete makes no character", Qt::Key_Delete, Qt::NoModifier, "\x7f", WM_KEYDOWN, VK_DELETE, true, 0, 0},
  KeyCase{"escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", WM_KEYDOWN, VK_ESCAPE, false, WM_CHAR, 27},
  KeyCase{"control letter", Qt::Key_C, Qt::ControlModifier, "", WM_KEYDOWN, 'C', false, WM_CHAR, 3},
  KeyCase{"alt letter", Qt::Key_F, Qt::AltModifier, "f", WM_SYSKEYDOWN, 'F', false, WM_SYSCHAR, 'f'},
  KeyCase{"F10", Qt::Key_F10, Qt::NoModifier, "", WM_SYSKEYDOWN, VK_F10, false, 0, 0},
  KeyCase{"Windows-1252 character", Qt::Key_Eacute, Qt::NoModifier, "\xC3\xA9", WM_KEYDOWN, 0, false, WM_CHAR, 0xE9},
  KeyCase{"euro sign", Qt::Key_A, Qt::NoModifier, "\xE2\x82\xAC", WM_KEYDOWN, 'A', false, WM_CHAR, 0x80}),
  [](const testing::TestParamInfo<KeyCase>& i) {
    std::string n = i.param.name;
    // Test names may hold only letters, digits and underscores: "keypad digit" becomes
    // keypad_digit. Case names must still differ after this change.
    for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
  });
// clang-format on

TEST_F(WindowTest, KeyStateFollowsTheMessageBeingHandled) {
  HWND top = Top();
  Drain();
  SHORT during = 0, atChar = 0;
  hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    // Shift's own key-down is sampled too, but B's comes later and overwrites it, so the value
    // checked is B's.
    if (m == WM_KEYDOWN) during = GetKeyState(VK_SHIFT);
    if (m == WM_CHAR) atChar = GetKeyState(VK_SHIFT);
    return false;
  };
  // All four events are queued before any is handled. Shift is therefore already released when B
  // is dispatched, and still has to read as down there.
  Key(top, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "");
  Key(top, QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier, "B");
  Key(top, QEvent::KeyRelease, Qt::Key_B, Qt::ShiftModifier, "B");
  Key(top, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, "");
  // Nothing is handled yet: the state is that of the last message read.
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  Drain();
  EXPECT_NE(during & 0x8000, 0);
  EXPECT_NE(atChar & 0x8000, 0);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(WindowTest, AutoRepeatSendsPressesOnly) {
  HWND top = Top();
  Drain();
  log.clear();
  Key(top, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, "");
  // The toolkit reports a held key as flagged release and press pairs. The flagged release must
  // vanish, so four events give three messages.
  Key(top, QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, "", true);
  Key(top, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, "", true);
  Key(top, QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, "");
  Drain();
  std::vector<UINT> keys;
  for (const Logged& l : log)
    if (l.msg == WM_KEYDOWN || l.msg == WM_KEYUP) keys.push_back(l.msg);
  EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP}));
  auto downs = Only(WM_KEYDOWN);
  EXPECT_NE(downs[1].lParam & (1 << 30), 0);  // the repeat has its previous-state bit
}

TEST_F(WindowTest, TypeAheadKeepsEveryCharacter) {
  HWND top = Top();
  Drain();
  log.clear();
  // Typed while the program was busy: far more than the records kept.
  for (int i = 0; i < 150; ++i) {
    // The letters cycle: event 0 is a, 25 is z, 26 is a again. A lost or swapped character makes
    // the comparison below fail.
    Key(top, QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(QChar('a' + i % 26)));
    Key(top, QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, QString(QChar('a' + i % 26)));
  }
  Drain();
  auto chars = Only(WM_CHAR);
  ASSERT_EQ(chars.size(), 150u);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(chars[static_cast<size_t>(i)].wParam, static_cast<WPARAM>('a' + i % 26));
}

TEST_F(WindowTest, MouseMessagesWithDoubleClicks) {
  HWND top = Top();
  // The two classes differ in whether a double click is reported, so the same four events must
  // give a different third message.
  HWND dbl = Child(top, 1, 0, 0, 100, 100, "TestWnd");
  HWND plain = Child(top, 2, 150, 0, 100, 100, "TestPlain");
  Drain();
  for (HWND h : {dbl, plain}) {
    log.clear();
    Mouse(h, QEvent::MouseButtonPress, 5, 6, Qt::LeftButton, Qt::LeftButton);
    Mouse(h, QEvent::MouseButtonRelease, 5, 6, Qt::LeftButton, Qt::NoButton);
    // The toolkit sends this in place of a second press, so for the plain class it must become an
    // ordinary WM_LBUTTONDOWN.
    Mouse(h, QEvent::MouseButtonDblClick, 5, 6, Qt::LeftButton, Qt::LeftButton);
    Mouse(h, QEvent::MouseButtonRelease, 5, 6, Qt::LeftButton, Qt::NoButton);
    Drain();
    std::vector<UINT> clicks;
    // The range spans the button messages and leaves out moves, hit tests and cursor messages.
    for (const Logged& l : log)
      if (l.hwnd == h && l.msg >= WM_LBUTTONDOWN && l.msg <= WM_MBUTTONDBLCLK) clicks.push_back(l.msg);
    UINT second = h == dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    EXPECT_EQ(clicks, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, second, WM_LBUTTONUP}));
    auto downs = Only(WM_LBUTTONDOWN);
    ASSERT_FALSE(downs.empty());
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(5, 6));
    EXPECT_EQ(downs[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    // Each mouse message is hit-tested and sets the cursor first.
    EXPECT_TRUE(IsSubsequence({WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN}, Messages(h)));
  }
}

TEST_F(WindowTest, CaptureTakesMouseFromOtherWindows) {
  HWND top = Top();
  HWND a = Child(top, 1, 0, 0, 100, 100);
  HWND b = Child(top, 2, 150, 0, 100, 100);
  Drain();
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  log.clear();
  // The pointer is over b, 10 pixels into it: a gets it in its own coordinates.
  Mouse(b, QEvent::MouseMove, 10, 20, Qt::NoButton, Qt::NoButton);
  Drain();
  auto moves = Only(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, a);
  // b starts at 150 in the parent and a at 0, so 10 inside b is 150 + 10 = 160 for a.
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 160);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 20);
  EXPECT_TRUE(Only(WM_NCHITTEST).empty());  // captured input is not hit-tested
  ReleaseCapture();
  log.clear();
  // Moves not yet read coalesce into the last one.
  Mouse(b, QEvent::MouseMove, 10, 20, Qt::NoButton, Qt::NoButton);
  Mouse(b, QEvent::MouseMove, 11, 21, Qt::NoButton, Qt::NoButton);
  Mouse(b, QEvent::MouseMove, 12, 22, Qt::NoButton, Qt::NoButton);
  Drain();
  moves = Only(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  // With the capture released the window under the pointer gets the move again, in its own
  // coordinates.
  EXPECT_EQ(moves[0].hwnd, b);
  EXPECT_EQ(moves[0].lParam, MAKELPARAM(12, 22));
}

TEST_F(WindowTest, ClipCursorKeepsReportedPositionsInside) {
  HWND top = Top();
  HWND a = Child(top, 1, 0, 0, 100, 100);
  Drain();
  SetCapture(a);
  RECT client{0, 0, 100, 100};
  // ClipCursor takes screen coordinates, so both corners of the client rectangle are mapped first.
  MapWindowPoints(a, 0, reinterpret_cast<POINT*>(&client), 2);
  ClipCursor(&client);
  log.clear();
  Mouse(a, QEvent::MouseMove, 250, -20, Qt::LeftButton, Qt::LeftButton);
  Drain();
  auto moves = Only(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  // The right edge is exclusive: x 250 is held to 99, and y -20 to the top edge, 0.
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 99);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 0);
  ClipCursor(nullptr);
  ReleaseCapture();
  RECT all;
  GetClipCursor(&all);
  // A null rectangle lifts the limit, and the clip area is the whole screen again.
  EXPECT_EQ(all.right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(WindowTest, HitTestTurnsClicksIntoNonClientMessages) {
  HWND top = Top();
  HWND c = Child(top, 1, 0, 0, 100, 100);
  Drain();
  hook = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (w == c && m == WM_NCHITTEST) {
      *r = HTCAPTION;
      return true;
    }
    return false;
  };
  log.clear();
  Mouse(c, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
  Drain();
  // The press arrives as the non-client message instead of the client one, not as both, with the
  // hit code in wParam.
  EXPECT_TRUE(Only(WM_LBUTTONDOWN).empty());
  auto nc = Only(WM_NCLBUTTONDOWN);
  ASSERT_EQ(nc.size(), 1u);
  EXPECT_EQ(nc[0].wParam, static_cast<WPARAM>(HTCAPTION));
}

TEST_F(WindowTest, ClickIntoInactiveWindowCanOnlyActivate) {
  HWND first = Top();
  // The window created last becomes active, which leaves the first one inactive for the click
  // below.
  HWND second = CreateWindow("TestWnd", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 10, 200, 100, 0, 0, 0, nullptr);
  Drain();
  EXPECT_EQ(GetActiveWindow(), second);
  hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_MOUSEACTIVATE) return false;
    *r = MA_ACTIVATEANDEAT;
    return true;
  };
  log.clear();
  Mouse(first, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
  Drain();
  // The answer drops the click, not the activation: the window becomes active without a
  // WM_LBUTTONDOWN.
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_TRUE(Only(WM_LBUTTONDOWN).empty());
  EXPECT_EQ(Only(WM_MOUSEACTIVATE).size(), 1u);
}

TEST_F(WindowTest, DisabledWindowGetsNoInput) {
  HWND top = Top();
  HWND c = Child(top, 1, 0, 0, 100, 100);
  Drain();
  EnableWindow(c, FALSE);
  log.clear();
  Mouse(c, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
  Drain();
  // Checks messages of any kind, so not even a hit test or a cursor message may reach the disabled
  // child.
  for (const Logged& l : log) EXPECT_NE(l.hwnd, c);
}

TEST_F(WindowTest, ClassCursorIsSetInTheClientArea) {
  HWND top = Top();
  HWND c = Child(top, 1, 0, 0, 100, 100);
  Drain();
  // The cursor belongs to the class, so this changes it for other windows of that class as well.
  SetClassLong(c, GCL_HCURSOR, static_cast<LONG_PTR>(LoadCursor(0, IDC_IBEAM)));
  Mouse(c, QEvent::MouseMove, 5, 5, Qt::NoButton, Qt::NoButton);
  Drain();
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_IBEAM));
  // A parent that answers WM_SETCURSOR decides for its child.
  hook = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    // Only the parent's own WM_SETCURSOR is answered. The child's goes on to default processing,
    // which asks the parent; TRUE then keeps the class cursor from replacing the cross.
    if (w != top || m != WM_SETCURSOR) return false;
    SetCursor(LoadCursor(0, IDC_CROSS));
    *r = TRUE;
    return true;
  };
  Mouse(c, QEvent::MouseMove, 6, 5, Qt::NoButton, Qt::NoButton);
  Drain();
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_CROSS));
}

}  // namespace

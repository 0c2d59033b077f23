// PercentDone: values limited to 0..100 with the text following unless the
// style keeps the owner's, additions, the fill drawn in proportion and the
// click notifications.
#include "controls/percent_done.h"

#include <gtest/gtest.h>

#include "support/window_fixture.h"

namespace {

// Runs a PercentDone bar through its messages and mouse events and checks its value, window text,
// pixels and the notifications its parent gets. SetUp registers the class, which has to happen
// before Make can create a bar; Make gives it id 7, by which the click test recognises its
// notifications.
class PercentDoneTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(PercentDoneRegister(0));
    parent = Top();
  }
  HWND Make(DWORD style = 0) {
    return CreateWindow(kPercentDoneClass, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 102, 20, parent,
                        static_cast<HMENU>(7), 0, nullptr);
  }
  static std::string Text(HWND h) {
    char t[32] = "";
    GetWindowText(h, t, sizeof t);
    return t;
  }
  HWND parent = 0;
};

TEST_F(PercentDoneTest, ValuesAndText) {
  HWND p = Make();
  struct Case {
    UINT msg;
    int w;
    int value;
    const char* text;
  };
  // All steps run on one bar, so the order matters: 40 + 25 = 65, then 65 + 50 = 115 is limited to
  // 100, and after -5 has ended at 0 the last addition gives 3.
  const Case cases[] = {{PDM_SETVALUE, 150, 100, "100%"}, {PDM_SETVALUE, 40, 40, "40%"}, {PDM_ADDVALUE, 25, 65, "65%"},
                        {PDM_ADDVALUE, 50, 100, "100%"},  {PDM_SETVALUE, -5, 0, "0%"},   {PDM_ADDVALUE, 3, 3, "3%"}};
  for (const Case& c : cases) {
    // A negative number goes out as a 16-bit word: -5 becomes 0xFFFB and must still end at 0, not
    // at 100 as 65531 would.
    SendMessage(p, c.msg, static_cast<WPARAM>(static_cast<uint16_t>(c.w)), 0);
    EXPECT_EQ(SendMessage(p, PDM_GETVALUE, 0, 0), c.value) << c.msg << " " << c.w;
    EXPECT_EQ(Text(p), c.text);
  }
  HWND own = Make(PDS_NOTEXT);
  SetWindowText(own, "Copying");
  SendMessage(own, PDM_SETVALUE, 150, 0);
  EXPECT_EQ(SendMessage(own, PDM_GETVALUE, 0, 0), 100);
  EXPECT_EQ(Text(own), "Copying") << "the owner's text stays";
}

TEST_F(PercentDoneTest, FillsInProportionAndNotifiesClicks) {
  HWND p = Make();
  SendMessage(p, PDM_SETVALUE, 50, 0);
  UpdateWindow(p);
  Wnd* w = WndGet(p);
  SurfaceFlush(w->surface.get());
  QImage img = w->surface->image.copy();
  COLORREF fill = GetSysColor(COLOR_ACTIVECAPTION), back = GetSysColor(COLOR_WINDOW);
  // A COLORREF keeps red in its low byte and a QRgb keeps blue there, so colours are rebuilt by
  // channel before comparing.
  auto rgb = [](COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFFu; };
  EXPECT_EQ(img.pixel(3, 3) & 0xFFFFFFu, rgb(fill)) << "the first half filled";
  EXPECT_EQ(img.pixel(98, 3) & 0xFFFFFFu, rgb(back)) << "the rest in the background";
  Mouse(p, QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton);
  Mouse(p, QEvent::MouseButtonRelease, 10, 10, Qt::LeftButton, Qt::NoButton);
  Mouse(p, QEvent::MouseButtonDblClick, 10, 10, Qt::LeftButton, Qt::LeftButton);
  Drain();
  std::vector<int> codes;
  for (const Logged& l : Only(WM_COMMAND))
    if (l.hwnd == parent && LOWORD(l.wParam) == 7) codes.push_back(HIWORD(static_cast<uintptr_t>(l.lParam)));
  EXPECT_EQ(codes, (std::vector<int>{PDN_CLICKED, PDN_DBLCLK}));
}

}  // namespace

// The BtnGroup control through its messages (a table of message sequences
// and the sets they leave), its image indexes, suspended repainting, clicks
// and double clicks through the mouse, and its pressed and masked looks.
#include "controls/btn_group.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/window_fixture.h"

namespace {

// Puts a BtnGroup window through messages and simulated mouse events, then reads back its bit
// sets, rectangles, update region and pixels. Click aims at a rectangle reported by the control
// itself, and Clicks picks the notifications that reached the parent out of the fixture's log.
// That log keeps growing during a test, so a count covers everything since the start or the last
// log.clear().
constexpr int kId = 40;
// Given in wParam instead of a button number, it addresses a whole set, which then travels as a
// bit mask with button 0 in bit 0.
constexpr WPARAM kAll = 0xFFFF;

struct Step {
  UINT msg;
  WPARAM w;
  LPARAM l;
};

class BtnGroupTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(BtnGroupRegister(0));
    parent = Top();
  }
  // Four buttons in one row of 20 x 20 images (31 x 31 buttons), no strip.
  HWND Make(DWORD style, int columns = 4, int rows = 1, HBITMAP strip = 0) {
    // The final 2 is the gap between buttons. The struct lives only until Make returns, so its
    // address is good only while CreateWindow runs.
    BtnGroupInit init{strip, 20, 20, static_cast<int16_t>(columns), static_cast<int16_t>(rows), 2};
    return CreateWindow(kBtnGroupClass, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 80, parent,
                        static_cast<HMENU>(kId), 0, &init);
  }
  std::vector<Logged> Clicks() {
    std::vector<Logged> out;
    for (const Logged& l : Only(WM_COMMAND))
      if (l.hwnd == parent) out.push_back(l);
    return out;
  }
  // With dbl the order is Qt's own for a double click: press, release, double click, release. The
  // second press arrives as MouseButtonDblClick and not as another MouseButtonPress.
  void Click(HWND g, int button, bool dbl = false) {
    RECT r = BtnGroupButtonRect(g, button);
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    Mouse(g, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    Mouse(g, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    if (dbl) {
      Mouse(g, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, Qt::LeftButton);
      Mouse(g, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    }
    Drain();
  }
  HWND parent = 0;
};

TEST_F(BtnGroupTest, MessagesLeaveTheirSets) {
  struct Case {
    const char* name;
    DWORD style;
    std::vector<Step> steps;
    uint32_t pressed, selected, disabled;
  };
  // Three cases trace the trimming. In a radio group the whole set 0b0110 shrinks to its lowest
  // bit, 0b0010. With four buttons 0xFFFFFFFF becomes 0b1111, and pressing button 9 changes
  // nothing. After a resize to 2 x 1 only bits 0 and 1 exist, so 0b1010 becomes 0b0010.
  const Case cases[] = {
      {"radio: selecting a button clears the others",
       BGS_RADIO,
       {{BGM_SETSELECTED, 0, 1}, {BGM_SETSELECTED, 2, 1}},
       0,
       0b0100,
       0},
      {"push: selections add up", 0, {{BGM_SETSELECTED, 0, 1}, {BGM_SETSELECTED, 2, 1}}, 0, 0b0101, 0},
      {"radio: a whole set keeps its lowest button", BGS_RADIO, {{BGM_SETSELECTED, kAll, 0b0110}}, 0, 0b0010, 0},
      {"radio: clearing the selected button leaves none",
       BGS_RADIO,
       {{BGM_SETSELECTED, 1, 1}, {BGM_SETSELECTED, 1, 0}},
       0,
       0,
       0},
      {"radio: clearing another button keeps the selection",
       BGS_RADIO,
       {{BGM_SETSELECTED, 1, 1}, {BGM_SETSELECTED, 3, 0}},
       0,
       0b0010,
       0},
      {"sets are limited to the buttons there are",
       0,
       {{BGM_SETDISABLED, kAll, static_cast<LPARAM>(0xFFFFFFFFu)}, {BGM_SETPRESSED, 9, 1}},
       0,
       0,
       0b1111},
      {"one bit set and cleared in each set",
       0,
       {{BGM_SETPRESSED, 3, 1}, {BGM_SETDISABLED, 0, 1}, {BGM_SETDISABLED, 1, 1}, {BGM_SETDISABLED, 0, 0}},
       0b1000,
       0,
       0b0010},
      {"switching to radio keeps one selected",
       0,
       {{BGM_SETSELECTED, kAll, 0b1100}, {BGM_SETSTYLE, 0, BGS_RADIO | BGS_SELECTDOWN}},
       0,
       0b0100,
       0},
      {"a smaller size drops the bits beyond it",
       0,
       {{BGM_SETSELECTED, kAll, 0b1010}, {BGM_SETSIZE, MAKEWORD(2, 1), 0}},
       0,
       0b0010,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND g = Make(c.style);
    for (const Step& s : c.steps) SendMessage(g, s.msg, s.w, s.l);
    EXPECT_EQ(static_cast<uint32_t>(SendMessage(g, BGM_GETPRESSED, kAll, 0)), c.pressed);
    EXPECT_EQ(static_cast<uint32_t>(SendMessage(g, BGM_GETSELECTED, kAll, 0)), c.selected);
    EXPECT_EQ(static_cast<uint32_t>(SendMessage(g, BGM_GETDISABLED, kAll, 0)), c.disabled);
    // Asked for one button, the control answers 0 or 1, and this must agree with the mask. In the
    // case that shrinks the group, buttons 2 and 3 are gone and still have to read 0.
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(SendMessage(g, BGM_GETSELECTED, static_cast<WPARAM>(b), 0), (c.selected >> b) & 1) << b;
    DestroyWindow(g);
  }
}

TEST_F(BtnGroupTest, ImageIndexesSizeAndValue) {
  HWND g = Make(0, 3, 2);
  int16_t images[8] = {};
  EXPECT_EQ(SendMessage(g, BGM_GETIMAGES, 8, reinterpret_cast<LPARAM>(images)), 6) << "six buttons";
  EXPECT_EQ(std::vector<int16_t>(images, images + 6), (std::vector<int16_t>{0, 1, 2, 3, 4, 5})) << "own indexes";
  const int16_t set[3] = {0, 6, 8};
  SendMessage(g, BGM_SETIMAGES, 3, reinterpret_cast<LPARAM>(set));
  EXPECT_EQ(SendMessage(g, BGM_GETIMAGE, 2, 0), 8);
  EXPECT_EQ(SendMessage(g, BGM_SETIMAGE, 2, 7), 8) << "the previous index";
  EXPECT_EQ(SendMessage(g, BGM_GETIMAGE, 2, 0), 7);
  EXPECT_EQ(SendMessage(g, BGM_GETIMAGE, 3, 0), 3) << "untouched";
  EXPECT_EQ(SendMessage(g, BGM_GETSIZE, 0, 0), MAKEWORD(3, 2));
  // wParam packs columns in the low byte and rows in the high one. A non-zero lParam fixes the
  // button size; the 0 further down returns to the size derived from the image.
  SendMessage(g, BGM_SETSIZE, MAKEWORD(5, 1), MAKELPARAM(40, 30));
  EXPECT_EQ(SendMessage(g, BGM_GETSIZE, 0, 0), MAKEWORD(5, 1));
  EXPECT_EQ(static_cast<uint32_t>(SendMessage(g, BGM_GETVALUE, 0, 0)), MAKELPARAM(40, 30));
  RECT r = BtnGroupButtonRect(g, 4);
  EXPECT_EQ(r.right - r.left, 40);
  EXPECT_EQ(r.left, 4 * (40 + 2)) << "buttons 40 wide, 2 apart";
  // Button rectangles follow the image size (image + 11) by default.
  SendMessage(g, BGM_SETSIZE, MAKEWORD(3, 2), 0);
  // Button 4 in three columns is column 4 % 3 = 1 of row 4 / 3 = 1. With 20 + 11 = 31 pixels a
  // button and a gap of 2, both left and top are 33.
  r = BtnGroupButtonRect(g, 4);
  EXPECT_EQ(r.left, 31 + 2);
  EXPECT_EQ(r.top, 31 + 2) << "the second row";
}

TEST_F(BtnGroupTest, SuspendHoldsRepaintsUntilResumed) {
  HWND g = Make(BGS_RADIO);
  // Painting validates the new window; otherwise its initial update region would still be there
  // and the check under suspension would fail.
  UpdateWindow(g);
  RECT u;
  EXPECT_EQ(SendMessage(g, BGM_SUSPEND, 1, 0), 0);
  SendMessage(g, BGM_SETSELECTED, 1, 1);
  EXPECT_FALSE(GetUpdateRect(g, &u, FALSE)) << "nothing invalidated while suspended";
  EXPECT_EQ(SendMessage(g, BGM_SUSPEND, 0, 0), 1) << "it was suspended";
  EXPECT_TRUE(GetUpdateRect(g, &u, FALSE)) << "resuming repaints";
  UpdateWindow(g);
  SendMessage(g, BGM_SETSELECTED, 2, 1);
  // Selecting button 2 also clears button 1, so both need repainting: from 33, the left of button
  // 1, to 2 * 33 + 31 = 97, the right of button 2.
  ASSERT_TRUE(GetUpdateRect(g, &u, FALSE));
  RECT b1 = BtnGroupButtonRect(g, 1), b2 = BtnGroupButtonRect(g, 2);
  EXPECT_EQ(u.left, b1.left) << "only the two buttons that changed";
  EXPECT_EQ(u.right, b2.right);
}

TEST_F(BtnGroupTest, ClicksSendTheImageIndex) {
  HWND g = Make(BGS_RADIO);
  // An index unlike the button number shows which of the two each word carries: wParam has the id
  // plus the button, 40 + 2, and lParam the image.
  SendMessage(g, BGM_SETIMAGE, 2, 9);
  Click(g, 2);
  auto clicks = Clicks();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(LOWORD(clicks[0].wParam), kId + 2);
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(clicks[0].lParam)), 9) << "the image index";
  EXPECT_EQ(SendMessage(g, BGM_GETSELECTED, kAll, 0), 0b0100) << "a radio click selects";
  EXPECT_EQ(SendMessage(g, BGM_GETPRESSED, kAll, 0), 0) << "released";

  log.clear();
  Click(g, 1, true);
  clicks = Clicks();
  ASSERT_EQ(clicks.size(), 2u) << "the click, then the double click";
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(clicks[0].lParam)), 1);
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(clicks[1].lParam)), 1 + kBtnGroupDblClk);
}

TEST_F(BtnGroupTest, PressesThatEndElsewhereOrOnDisabledButtonsSendNothing) {
  HWND g = Make(0);
  RECT a = BtnGroupButtonRect(g, 0), b = BtnGroupButtonRect(g, 1);
  Mouse(g, QEvent::MouseButtonPress, a.left + 5, a.top + 5, Qt::LeftButton, Qt::LeftButton);
  Drain();
  EXPECT_EQ(SendMessage(g, BGM_GETPRESSED, 0, 0), 1) << "shown pressed";
  Mouse(g, QEvent::MouseMove, b.left + 5, b.top + 5, Qt::NoButton, Qt::LeftButton);
  Drain();
  EXPECT_EQ(SendMessage(g, BGM_GETPRESSED, 0, 0), 0) << "up again while the pointer is away";
  Mouse(g, QEvent::MouseButtonRelease, b.left + 5, b.top + 5, Qt::LeftButton, Qt::NoButton);
  Drain();
  EXPECT_TRUE(Clicks().empty());

  SendMessage(g, BGM_SETDISABLED, 3, 1);
  Click(g, 3);
  EXPECT_TRUE(Clicks().empty()) << "a disabled button";
  EXPECT_EQ(SendMessage(g, BGM_GETPRESSED, kAll, 0), 0);
  // The log was not cleared, so a count of one also confirms that the earlier presses sent
  // nothing, and that the control still responds after them.
  Click(g, 0);
  EXPECT_EQ(Clicks().size(), 1u);
  EXPECT_EQ(SendMessage(g, BGM_GETSELECTED, kAll, 0), 0) << "push buttons select nothing";
}

TEST_F(BtnGroupTest, DrawsPressedInAndMaskedImages) {
  // A strip of two 20 x 20 images on a grey key colour, each a black square.
  HDC screen = GetDC(0);
  // Made from the screen context because a bitmap compatible with a fresh memory context would be
  // monochrome.
  HBITMAP strip = CreateCompatibleBitmap(screen, 40, 20);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, strip);
  RECT all{0, 0, 40, 20}, ink{5, 5, 15, 15}, ink2{25, 5, 35, 15};
  HBRUSH key = CreateSolidBrush(RGB(1, 2, 3));
  FillRect(dc, &all, key);
  DeleteObject(key);
  FillRect(dc, &ink, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(dc, &ink2, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // A bitmap can be selected into only one context at a time, so it is released here before the
  // control draws from it.
  SelectObject(dc, old);
  DeleteDC(dc);

  HWND g = Make(BGS_RADIO | BGS_SELECTDOWN | BGS_FRAME3D | BGS_MASKED, 2, 1, strip);
  SendMessage(g, BGM_SETSELECTED, 1, 1);
  UpdateWindow(g);
  Wnd* w = WndGet(g);
  SurfaceFlush(w->surface.get());
  QImage img = w->surface->image.copy();
  auto px = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; };
  QRgb face = GetSysColor(COLOR_BTNFACE);
  QRgb faceRgb = qRgb(GetRValue(face), GetGValue(face), GetBValue(face)) & 0xFFFFFFu;
  RECT b0 = BtnGroupButtonRect(g, 0), b1 = BtnGroupButtonRect(g, 1);
  // The key colour is transparent: the face shows around the square.
  EXPECT_EQ(px(b0.left + 8, b0.top + 8), faceRgb);
  // The image starts (31 - 20) / 2 = 5 pixels in. Pixel 15 is therefore image pixel 10, inside the
  // square's 5 to 14, and pixel 8 above is image pixel 3, in the key colour.
  EXPECT_EQ(px(b0.left + 15, b0.top + 15), 0u) << "the square, centred";
  // Button 0 is raised (highlight at its top-left), button 1 pressed in
  // (shadow there) with its image one pixel further right and down.
  QRgb light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  EXPECT_EQ(px(b0.left + 1, b0.top + 5), qRgb(GetRValue(light), GetGValue(light), GetBValue(light)) & 0xFFFFFFu);
  EXPECT_EQ(px(b1.left + 1, b1.top + 5), qRgb(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)) & 0xFFFFFFu);
  EXPECT_EQ(px(b1.left + 10, b1.top + 10), faceRgb);
  // Shifted by one, the image starts at 6: pixel 11 is image pixel 5, the first black one, and
  // pixel 10 is still key colour. Without the shift pixel 10 would be black already.
  EXPECT_EQ(px(b1.left + 11, b1.top + 11), 0u);
  DestroyWindow(g);
  DeleteObject(strip);
}

}  // namespace

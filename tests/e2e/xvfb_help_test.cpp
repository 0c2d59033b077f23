// Help in the real program: F1 opens the help window on the contents,
// Shift+F1 on the page of the view that shows; Help > About in the middle
// of the screen.
#include "e2e/xvfb_tarvik.h"

namespace {

class XvfbHelp : public TarvikE2E {};

TEST_F(XvfbHelp, F1ShowsTheContentsAndShiftF1ThePageOfTheView) {
  TARVIK_E2E_START(main);
  Key(main, "F1");
  std::string help = WaitWindow("Tarvik Help", 5000);
  ASSERT_FALSE(help.empty()) << "no help window";
  Sleep(300);
  Shot("e2e-help-contents.png");
  // The help window lies over the main window where the page's title is.
  x_->Run("xdotool windowmove --sync " + help + " 0 0");
  Sleep(200);
  const std::string contents = Signature(10, 60, 400, 60);

  // The Totals Page, then Shift+F1 from the main window.
  x_->Run("xdotool windowraise " + main);
  Key(main, "alt+f");
  x_->Run("xdotool key n");
  ASSERT_FALSE(WaitWindow("Tarvik - \\(untitled\\)", 5000).empty());
  Key(main, "alt+v");
  x_->Run("xdotool key t");
  Key(main, "shift+F1");
  std::string page;
  for (int i = 0; i < 60 && (page.empty() || page == contents); ++i, Sleep(50)) page = Signature(10, 60, 400, 60);
  Shot("e2e-help-context.png");
  EXPECT_NE(page, contents) << "Shift+F1 left the contents";
  EXPECT_EQ(WaitWindow("Tarvik Help", 1000), help) << "one help window";

  // Help > About: the box in the middle of the screen, not in a corner.
  x_->Run("xdotool windowraise " + main);
  Key(main, "alt+h");
  x_->Run("xdotool key a");
  std::string about = WaitWindow("About Tarvik", 5000);
  ASSERT_FALSE(about.empty());
  Shot("e2e-help-about.png");
  std::string at = Output("xdotool getwindowgeometry --shell " + about + " | grep '^X='");
  EXPECT_GT(atoi(at.c_str() + (at.size() > 2 ? 2 : 0)), 200) << at;
  Key(about, "Return");
  EXPECT_TRUE(WaitGone("About Tarvik"));
  EXPECT_EQ(ExitProgram(main), 0);
}

}  // namespace

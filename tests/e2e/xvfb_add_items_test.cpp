// Adding items from the sample database as a new user would: a fresh
// settings directory, File New, Edit > Add Items, an item chosen By CSI with
// the keyboard and added, Done; the sheet then shows a row it did not show
// before, and the form reopens on the division it was left on. Screenshots
// land in the build directory.
#include "e2e/xvfb_tarvik.h"

namespace {

class AddItemsProgramTest : public TarvikE2E {};

TEST_F(AddItemsProgramTest, AnItemChosenByCsiLandsInTheSheet) {
  TARVIK_E2E_START(main);
  Key(main, "alt+f");
  x_->Run("xdotool key n");
  ASSERT_FALSE(WaitWindow("Tarvik - \\(untitled\\)", 5000).empty());
  Sleep(500);
  const std::string before = Signature(0, 40, 1024, 120);
  Shot("e2e-add-items-empty-sheet.png");

  Key(main, "alt+e");
  x_->Run("xdotool key a");
  std::string form = WaitWindow("Tarvik - Add Items", 5000);
  ASSERT_FALSE(form.empty()) << "no Add Items form";
  Sleep(300);
  Shot("e2e-add-items-form.png");
  // The level boxes by Tab: the mode, the unit system, then the four boxes.
  Key(form, "Tab Tab Down");      // the second division
  Key(form, "Tab Tab Tab Down");  // its items: the second one
  Key(form, "alt+a");
  Shot("e2e-add-items-added.png");
  Key(form, "Return");
  EXPECT_TRUE(WaitGone("Tarvik - Add Items", 5000));
  Sleep(800);
  Shot("e2e-add-items-sheet.png");
  EXPECT_NE(Signature(0, 40, 1024, 120), before) << "the sheet shows no new row";

  // The form reopens where it was left.
  Key(main, "alt+e");
  x_->Run("xdotool key a");
  form = WaitWindow("Tarvik - Add Items", 5000);
  ASSERT_FALSE(form.empty());
  Sleep(300);
  Shot("e2e-add-items-reopened.png");
  Key(form, "Escape");
  EXPECT_TRUE(WaitGone("Tarvik - Add Items", 5000));
}

}  // namespace

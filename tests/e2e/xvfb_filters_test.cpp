// The toolbar and filter editing as a new user meets them: the view and
// filter buttons clicked, Filters > Edit Filters > New with three columns
// added, a two-line heading typed, a width dragged, decimals typed, one
// column frozen and two sort keys with Show Totals chosen; the sheet shows
// the filter, and after a restart More Filters lists it and it comes back
// the same. Screenshots land in the build directory.
#include <fstream>
#include <iterator>

#include "controls/tool.h"
#include "e2e/xvfb_tarvik.h"

namespace {

// The client area starts under the menu bar.
constexpr int kMenuHeight = 19;
// A toolbar button's centre: group left edge + button * pitch + half a button.
constexpr int kButtonY = kMenuHeight + 2 + 36;
int ViewButtonX(int i) { return 30 + 60 * i; }
int FilterButtonX(int i) { return 187 + 30 + 60 * i; }

class XvfbFilters : public TarvikE2E {
 protected:
  void ClickAt(const std::string& window, int x, int y) {
    x_->Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    Sleep(400);
  }
  // The program started again on the same settings directory.
  std::string Restart() {
    pid_ = x_->Launch(TARVIK_E2E_TARVIK, &out_, {"/nosplash"}, home_->path());
    if (pid_ <= 0) return "";
    std::string open = WaitWindow("Open");
    if (open.empty()) return "";
    Key(open, "Escape");
    if (!WaitGone("Open")) return "";
    return WaitWindow("Tarvik");
  }
  std::string Cfg() {
    std::ifstream in(home_->File("Tarvik.cfg"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(XvfbFilters, ToolbarButtonsAndAFilterMadeByTheUserThatLastsAcrossARestart) {
  TARVIK_E2E_START(main);
  Key(main, "alt+f");
  x_->Run("xdotool key n");
  ASSERT_FALSE(WaitWindow("Tarvik - \\(untitled\\)", 5000).empty());
  Sleep(500);
  Shot("e2e-toolbar-takeoff.png");
  ClickAt(main, ViewButtonX(1), kButtonY);
  Shot("e2e-toolbar-totals.png");
  ClickAt(main, ViewButtonX(0), kButtonY);
  const std::string sheet = Signature(0, kMenuHeight + kToolHeight, 1024, 60);
  Shot("e2e-toolbar-sheet.png");
  ClickAt(main, FilterButtonX(1), kButtonY);  // Labor Only
  Shot("e2e-toolbar-labor.png");
  EXPECT_NE(Signature(0, kMenuHeight + kToolHeight, 1024, 60), sheet) << "the Labor filter's columns";
  ClickAt(main, FilterButtonX(0), kButtonY);  // back to All Details
  Shot("e2e-toolbar-all.png");
  EXPECT_EQ(Signature(0, kMenuHeight + kToolHeight, 1024, 60), sheet);

  Key(main, "alt+t");
  x_->Run("xdotool key t");
  std::string choose = WaitWindow("Tarvik - Choose Filter to Edit", 5000);
  ASSERT_FALSE(choose.empty());
  Key(choose, "alt+w");
  std::string edit = WaitWindow("Tarvik - Edit Filter", 5000);
  ASSERT_FALSE(edit.empty());
  Sleep(300);
  Shot("e2e-edit-filter-new.png");
  // Three columns from the catalogue, each before the current row, each
  // with a heading typed.
  struct Added {
    int entry;
    const char* heading;
  };
  for (Added a : {Added{16, "Mat\\nTotal"}, Added{9, "Labor\\nTotal"}, Added{1, "Item"}}) {
    Key(edit, "alt+a");
    std::string add = WaitWindow("Tarvik - Add Column to Filter", 5000);
    ASSERT_FALSE(add.empty());
    Key(add, "Home");
    for (int i = 0; i < a.entry; ++i) x_->Run("xdotool key Down");
    Key(add, "Return");
    ASSERT_TRUE(WaitGone("Tarvik - Add Column to Filter"));
    Sleep(200);
    Type(a.heading);
    Key(edit, "Return");
  }
  Shot("e2e-edit-filter-columns.png");
  // The first column widened by its label's right edge in the Widths grid,
  // two decimals under Labor Total, one non-scrolling column.
  x_->Run("xdotool mousemove 396 466 mousedown 1 mousemove 410 466 mousemove 440 466 mouseup 1");
  Sleep(300);
  x_->Run("xdotool mousemove 462 490 click 1");
  Sleep(200);
  Type("2");
  Key(edit, "Return");
  for (int i = 0; i < 3; ++i) {
    x_->Run("xdotool mousemove 432 545 click 1");
    Sleep(150);
  }
  Shot("e2e-edit-filter-widths.png");
  // Two sort keys with Show Totals.
  x_->Run("xdotool mousemove 735 388 click 1");
  std::string sorting = WaitWindow("Tarvik - Sorting", 5000);
  ASSERT_FALSE(sorting.empty());
  Key(sorting, "alt+b");
  x_->Run("xdotool key Home");
  for (int i = 0; i < 9; ++i) x_->Run("xdotool key Down");
  Key(sorting, "alt+y");
  x_->Run("xdotool key Home Down");
  Key(sorting, "alt+t");
  Sleep(200);
  Shot("e2e-sorting.png");
  Key(sorting, "Return");
  ASSERT_TRUE(WaitGone("Tarvik - Sorting"));
  Key(edit, "alt+m");
  Type("My View");
  x_->Run("xdotool mousemove 735 229 click 1");  // OK
  ASSERT_TRUE(WaitGone("Tarvik - Edit Filter"));
  Sleep(500);
  Shot("e2e-filter-mine.png");
  const std::string mine = Signature(0, kMenuHeight + kToolHeight, 1024, 60);
  EXPECT_NE(mine, sheet) << "the sheet shows the new filter";
  EXPECT_NE(Cfg().find("My View"), std::string::npos) << "kept in Tarvik.cfg";

  // After a restart the sheet comes back with it, and More Filters lists it.
  ASSERT_EQ(ExitProgram(main), 0);
  main = Restart();
  ASSERT_FALSE(main.empty()) << "the program did not start again";
  Key(main, "alt+f");
  x_->Run("xdotool key n");
  ASSERT_FALSE(WaitWindow("Tarvik - \\(untitled\\)", 5000).empty());
  Sleep(500);
  Shot("e2e-filter-restart.png");
  EXPECT_EQ(Signature(0, kMenuHeight + kToolHeight, 1024, 60), mine);
  ClickAt(main, FilterButtonX(0), kButtonY);
  EXPECT_EQ(Signature(0, kMenuHeight + kToolHeight, 1024, 60), sheet);
  Key(main, "alt+t");
  x_->Run("xdotool key f");
  std::string more = WaitWindow("Tarvik - Choose Filter", 5000);
  ASSERT_FALSE(more.empty());
  Key(more, "End");
  Shot("e2e-more-filters.png");
  Key(more, "Return");
  ASSERT_TRUE(WaitGone("Tarvik - Choose Filter"));
  Sleep(500);
  EXPECT_EQ(Signature(0, kMenuHeight + kToolHeight, 1024, 60), mine) << "it comes back the same";
  Shot("e2e-filter-again.png");
}

}  // namespace

// Markups on the Totals Page of the real program: a net markup typed into
// its dialog shows on the page, a double-click on its row opens the dialog
// again, and Show Gross Costs tells the user the sheet cannot be edited.
#include "controls/tool.h"
#include "e2e/xvfb_tarvik.h"

namespace {

// The grid's rows: the first row's top (below the toolbar), the row height,
// and the Category column's left edge and width on the Totals Page.
constexpr int kRowTop = kToolHeight + 33, kRowHeight = 16, kCategoryLeft = 150, kCategoryWidth = 140;

class XvfbTotals : public TarvikE2E {
 protected:
  // How bright the Category cell of row `row` (from 1) is: 1 when empty.
  double CategoryCell(int row) {
    return Brightness(kCategoryLeft, kRowTop + (row - 1) * kRowHeight + 2, kCategoryWidth, kRowHeight - 4);
  }
};

TEST_F(XvfbTotals, NetMarkupTypedShowsOnThePageOpensAgainAndGrossCostsGiveTheirNote) {
  TARVIK_E2E_START(main);
  // The File Open dialog of the start, cancelled, leaves the keyboard to the main window.
  std::string focus;
  for (int i = 0; i < 40 && focus != main; ++i, Sleep(50)) focus = Output("xdotool getwindowfocus");
  EXPECT_EQ(focus, main);
  Key(main, "alt+f");
  x_->Run("xdotool key n");
  ASSERT_FALSE(WaitWindow("Tarvik - \\(untitled\\)", 5000).empty());
  Key(main, "alt+v");
  x_->Run("xdotool key t");
  Sleep(300);
  // An empty estimate: the five categories, a blank row, the net costs and the total.
  EXPECT_LT(CategoryCell(1), 0.99) << "Labor";
  EXPECT_GT(CategoryCell(6), 0.99) << "the blank row";
  EXPECT_LT(CategoryCell(8), 0.99) << "Total Estimate";
  EXPECT_GT(CategoryCell(9), 0.99) << "nothing below";
  Shot("e2e-totals-empty.png");

  // A name and a percentage, New (which keeps them), Done.
  Key(main, "alt+e");
  x_->Run("xdotool key m");
  std::string dialog = WaitWindow("Edit Net Markups", 5000);
  ASSERT_FALSE(dialog.empty());
  x_->Run("xdotool windowfocus --sync " + dialog);
  Sleep(150);
  Type("Overhead");
  Key(dialog, "Tab");
  Type("10");
  Sleep(200);
  Shot("e2e-totals-markup-dialog.png");
  Key(dialog, "alt+w");
  Key(dialog, "alt+n");
  ASSERT_TRUE(WaitGone("Edit Net Markups"));
  Sleep(300);
  Shot("e2e-totals-markup.png");
  // The markup's row and the subtotal after it push the total two rows down.
  EXPECT_LT(CategoryCell(8), 0.99) << "Overhead";
  EXPECT_LT(CategoryCell(9), 0.99) << "SubTotal";
  EXPECT_LT(CategoryCell(10), 0.99) << "Total Estimate";
  EXPECT_GT(CategoryCell(11), 0.99) << "nothing below";

  // A double-click on the markup's row opens its dialog.
  int y = kRowTop + 7 * kRowHeight + kRowHeight / 2;
  x_->Run("xdotool mousemove --window " + main + " 200 " + std::to_string(y) + " click --repeat 2 --delay 80 1");
  dialog = WaitWindow("Edit Net Markups", 5000);
  ASSERT_FALSE(dialog.empty()) << "no dialog on the double-click";
  Shot("e2e-totals-double-click.png");
  Key(dialog, "Escape");
  ASSERT_TRUE(WaitGone("Edit Net Markups"));

  // Show Gross Costs: the note, and the check mark in the View menu.
  Key(main, "alt+v");
  x_->Run("xdotool key g");
  std::string note = WaitWindow("Note: You cannot edit the spreadsheet while showing Gross Costs\\.", 3000);
  EXPECT_FALSE(note.empty()) << "no note";
  Shot("e2e-totals-gross-note.png");
  x_->Run("xdotool key Escape");
  EXPECT_TRUE(WaitGone("Note: .*", 5000));
  EXPECT_LT(CategoryCell(8), 0.99) << "the page stays";

  EXPECT_EQ(ExitProgram(main), 0);
}

}  // namespace

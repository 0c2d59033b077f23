// An assembly added and a location chosen as a new user would, on the sample
// database: File New, Edit > Add Items, By Assembly clicked, the second
// assembly (a door opening whose lockset is picked at takeoff) chosen, Done;
// the form for the lockset opens titled by the member, on its item, and OK
// takes it; the sheet then shows the assembly's rows. A new location typed
// in the form goes to every row; then a double-click on the current row's
// Location cell (found on the screen by its frame) opens "Tarvik - Choose
// Location", and "(unassigned)" is chosen. Screenshots land in the build
// directory.
#include "e2e/xvfb_tarvik.h"

namespace {

// The menu bar and the toolbar: the toolbar's pictures have dark frames too.
constexpr int kBelowToolbar = 20 + 77;

class AssemblyProgramTest : public TarvikE2E {
 protected:
  // The window's top left corner on the screen.
  bool Origin(const std::string& window, int* x, int* y) {
    std::string g = Output("xdotool getwindowgeometry --shell " + window + " | tr '\\n' ' '");
    return std::sscanf(g.c_str(), "WINDOW=%*d X=%d Y=%d", x, y) == 2;
  }
  void Click(int x, int y, int times = 1) {
    x_->Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " +
            std::to_string(times) + " --delay 80 1");
    Sleep(300);
  }
};

TEST_F(AssemblyProgramTest, ByAssemblyThenALocationByDoubleClick) {
  TARVIK_E2E_START(main);
  Key(main, "alt+f");
  x_->Run("xdotool key n");
  ASSERT_FALSE(WaitWindow("Tarvik - \\(untitled\\)", 5000).empty());
  Sleep(500);
  const std::string before = Signature(0, 40, 1024, 120);

  Key(main, "alt+e");
  x_->Run("xdotool key a");
  std::string form = WaitWindow("Tarvik - Add Items", 5000);
  ASSERT_FALSE(form.empty()) << "no Add Items form";
  int fx = 0, fy = 0;
  ASSERT_TRUE(Origin(form, &fx, &fy));
  Click(fx + 170, fy + 16);   // "By Assembly"
  Key(form, "Tab Tab Down");  // the assembly box: the second assembly
  x_->Run("xdotool key --delay 40 Tab Tab Tab Tab Tab Tab Tab Tab");
  Type("Lobby");
  Shot("e2e-assembly-form.png");
  Key(form, "Return");
  std::string question = WaitWindow("Tarvik", 3000);
  Shot("e2e-assembly-question.png");
  if (!question.empty() && question != main) Key(question, "alt+y");

  std::string pick = WaitWindow("Lockset, cylindrical, grade 2", 5000);
  ASSERT_FALSE(pick.empty()) << "no form for the member picked at takeoff";
  Sleep(300);
  Shot("e2e-assembly-pick.png");
  Key(pick, "Return");
  EXPECT_TRUE(WaitGone("Lockset, cylindrical, grade 2", 5000));
  EXPECT_TRUE(WaitGone("Tarvik - Add Items", 5000));
  Sleep(800);
  Shot("e2e-assembly-sheet.png");
  EXPECT_NE(Signature(0, 40, 1024, 120), before) << "the sheet shows no new rows";

  // To the first member's Location cell: the first column of the assembly's
  // row, down to the member, then right to the column of its location.
  // The takeoff pane above the grid may hold the focus: Alt+M gives it to
  // the grid.
  Key(main, "alt+m");
  Key(main, "Home Down");
  Key(main, "--repeat 33 --delay 30 Right");
  Sleep(500);
  Shot("e2e-assembly-location-cell.png");
  int mx = 0, my = 0;
  ASSERT_TRUE(Origin(main, &mx, &my));
  // The cell is where its frame is, wherever the toolbar and the takeoff
  // pane have put the grid.
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(CurrentCell(mx, my + kBelowToolbar, 1024 - mx, 768 - my - kBelowToolbar, &left, &top, &right, &bottom))
      << "no current cell on the screen";
  const int cellX = (left + right) / 2, cellY = (top + bottom) / 2;
  const std::string lobby = Signature(cellX - 30, cellY - 6, 60, 12);
  Click(cellX, cellY, 2);
  std::string chooser = WaitWindow("Tarvik - Choose Location", 5000);
  ASSERT_FALSE(chooser.empty()) << "no location chooser";
  Sleep(300);
  Shot("e2e-assembly-choose-location.png");
  Key(chooser, "Home Return");  // "(unassigned)"
  EXPECT_TRUE(WaitGone("Tarvik - Choose Location", 5000));
  Sleep(500);
  Shot("e2e-assembly-location-cleared.png");
  EXPECT_NE(Signature(cellX - 30, cellY - 6, 60, 12), lobby) << "the cell still shows the location";
}

}  // namespace

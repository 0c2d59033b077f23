// The estimate sheet as an estimator uses it: an estimate made with
// tarvik-est (items in two divisions, with locations), opened in the
// program; the Labor, Division and Item Details filters; a quantity typed
// into a cell; a whole row copied and pasted; a column edge dragged, the
// program quit and started again with the width back. The saved estimate is
// then read with tarvik-est. Screenshots land in the build directory.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "controls/tool.h"
#include "e2e/xvfb_tarvik.h"

namespace {

class SheetProgramTest : public TarvikE2E {
 protected:
  // Starts the program on `file` (no Open dialog then): the main window.
  std::string StartOn(const std::string& file) {
    pid_ = x_->Launch(TARVIK_E2E_TARVIK, &out_, {"/nosplash", file}, home_->path());
    if (pid_ <= 0) return "";
    return WaitWindow("Tarvik - JOB.est");
  }
  // Everything a tarvik-est command prints.
  std::string Est(const std::string& args) {
    std::string cmd = std::string(TARVIK_E2E_EST) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
  }
  std::string Ini() {
    std::ifstream in(home_->File("Tarvik.ini"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The x of every dark pixel along the screen row `y` from x 0 to `width`.
  std::vector<int> DarkAlong(int y, int width) {
    std::vector<int> xs;
    std::string cmd = "DISPLAY=" + x_->name() + " import -window root -crop " + std::to_string(width) + "x1+0+" +
                      std::to_string(y) + " -colorspace gray -depth 8 txt:- 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return xs;
    char line[256];
    while (fgets(line, sizeof line, p)) {
      int x = 0, yy = 0, v = 0;
      if (sscanf(line, "%d,%d: (%d", &x, &yy, &v) == 3 && v < 10) xs.push_back(x);
    }
    pclose(p);
    return xs;
  }
  // The column separators of the grid's header at screen row `y`: the black
  // vertical lines that run down to `y` + 8 (letters do not).
  std::vector<int> Separators(int y) {
    // The window is 768 pixels wide; the screen right of it is black.
    std::vector<int> top = DarkAlong(y, 760), low = DarkAlong(y + 8, 760), out;
    for (int x : top)
      if (std::find(low.begin(), low.end(), x) != low.end()) out.push_back(x);
    return out;
  }
};

TEST_F(SheetProgramTest, FiltersEditsRowsAndWidthsAsAnEstimatorMeetsThem) {
  if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import")) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick";
  x_ = std::make_unique<XvfbDisplay>("1024x768x24");
  if (x_->name().empty()) GTEST_SKIP() << "no display";
  home_ = std::make_unique<TempDir>();
  std::string runtime = home_->File("run");
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  const std::string est = home_->File("JOB.est"), csv = home_->File("items.csv");
  std::ofstream(csv) << "CSI Minor Section Code,Item Description,Location,Labor Rate,Labor Prod,Materials Price,"
                        "Takeoff Quantity\n"
                        "3310,Footing forms,North,20,0.5,2,10\n"
                        "3310,Slab on grade,North,30,0.2,4,50\n"
                        "6110,Stud wall framing,South,25,0.1,1,100\n";
  ASSERT_EQ(Est("create " + est), "");
  ASSERT_EQ(Est("add " + est + " " + csv), "3 items added\n");

  std::string main = StartOn(est);
  ASSERT_FALSE(main.empty()) << "the program did not start on the estimate";
  Sleep(800);
  Key(main, "Escape");  // the start's note
  // The Estimate Sheet view (the program starts in the Item Takeoff view).
  Key(main, "alt+v");
  x_->Run("xdotool key e");
  Sleep(500);
  Shot("e2e-sheet-details.png");
  const std::string details = Signature(0, 60, 1024, 200);
  Key(main, "alt+t");
  x_->Run("xdotool key l");
  Sleep(500);
  Shot("e2e-sheet-labor.png");
  EXPECT_NE(Signature(0, 60, 1024, 200), details) << "Labor shows other columns";
  Key(main, "alt+t");
  x_->Run("xdotool key d");
  Sleep(500);
  Shot("e2e-sheet-division.png");
  const std::string division = Signature(0, 60, 1024, 200);
  Key(main, "alt+t");
  x_->Run("xdotool key i");
  Sleep(500);
  EXPECT_EQ(Signature(0, 60, 1024, 200), details) << "Item Details as it was";

  // A new quantity for the first row (Footing forms), typed as a user does.
  Key(main, "Home Right Right");
  Type("25");
  Key(main, "Return");
  Sleep(500);
  Shot("e2e-sheet-typed.png");
  EXPECT_NE(Signature(0, 60, 1024, 200), details) << "the row shows its new costs";
  Key(main, "alt+t");
  x_->Run("xdotool key d");
  Sleep(500);
  Shot("e2e-sheet-division-after.png");
  EXPECT_NE(Signature(0, 60, 1024, 200), division) << "the division's total follows";

  // The whole first row (Left from column 0), copied and pasted: a new item.
  Key(main, "alt+t");
  x_->Run("xdotool key i");
  Sleep(400);
  Key(main, "Home Left");
  Key(main, "ctrl+c");
  Key(main, "ctrl+v");
  Sleep(500);
  Shot("e2e-sheet-pasted.png");

  // Edit > Modify on three quantities: the dialog, then Cancel.
  Key(main, "Home Right Right shift+Down shift+Down");
  Key(main, "alt+e");
  x_->Run("xdotool key o");
  std::string modify = WaitWindow("Tarvik - Modify Cells", 5000);
  EXPECT_FALSE(modify.empty()) << "no Modify Cells dialog";
  if (!modify.empty()) {
    Sleep(300);
    Shot("e2e-sheet-modify.png");
    Key(modify, "Escape");
    EXPECT_TRUE(WaitGone("Tarvik - Modify Cells", 5000));
  }

  // A column edge dragged 40 pixels to the right: the third separator of
  // the header (the right edge of the description column).
  Key(main, "Home");
  int header = -1;
  std::vector<int> before;
  for (int y = 20 + kToolHeight; y < 90 + kToolHeight && header < 0; ++y) {  // below the toolbar
    before = Separators(y);
    if (before.size() >= 10) header = y + 4;
  }
  ASSERT_GE(header, 0) << "no header found";
  const int edge = before[2];  // the first is the row labels' edge
  x_->Run("xdotool mousemove " + std::to_string(edge - 1) + " " + std::to_string(header));
  Sleep(200);
  x_->Run("xdotool mousedown 1");
  Sleep(200);
  x_->Run("xdotool mousemove " + std::to_string(edge + 20) + " " + std::to_string(header));
  Sleep(100);
  x_->Run("xdotool mousemove " + std::to_string(edge + 39) + " " + std::to_string(header) + " mouseup 1");
  Sleep(500);
  Shot("e2e-sheet-dragged.png");
  std::vector<int> dragged = Separators(header);
  ASSERT_GE(dragged.size(), 3u);
  EXPECT_NEAR(dragged[2], edge + 40, 3) << "the column is wider";

  // Saved, quit: the width memory is in Tarvik.ini.
  Key(main, "alt+f");
  x_->Run("xdotool key s");
  Sleep(800);
  ASSERT_EQ(ExitProgram(main), 0);
  const std::string ini = Ini();
  const size_t widths = ini.find("Widths1=4,");
  EXPECT_NE(widths, std::string::npos) << ini;

  // Started again: the width is back.
  main = StartOn(est);
  ASSERT_FALSE(main.empty()) << "the program did not start again";
  Sleep(800);
  Key(main, "Escape");
  Shot("e2e-sheet-restarted.png");
  std::vector<int> again = Separators(header);
  ASSERT_GE(again.size(), 3u);
  EXPECT_EQ(again[2], dragged[2]) << "the dragged width came back";
  ASSERT_EQ(ExitProgram(main), 0);

  // The saved estimate: the new quantity with its costs, the pasted copy,
  // and the division's new total.
  const std::string db = home_->File("DB/DBASE");
  const std::string sheet = Est("sheet " + est + " --filter 1 --db " + db);
  EXPECT_NE(sheet.find(R"(["3310", "Footing forms", " 25.0", "", "", " 0.5000", " 10.000", " 12.5", " 20.00", " 250")"),
            std::string::npos)
      << sheet;
  size_t copies = 0;
  for (size_t at = sheet.find("Footing forms"); at != std::string::npos; at = sheet.find("Footing forms", at + 1))
    ++copies;
  EXPECT_EQ(copies, 2u) << "the pasted row is an item of its own";
  const std::string totals = Est("sheet " + est + " --filter 9 --db " + db);
  EXPECT_NE(totals.find(R"(["3", "Concrete", " 800", " 300", "", "", "", " 1,100"])"), std::string::npos) << totals;
}

}  // namespace

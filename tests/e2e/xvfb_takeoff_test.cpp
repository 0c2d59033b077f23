// Taking quantities off as a new user would: an estimate with a wall, a
// painted area in square yards and an item whose formula is gone, opened
// from the command line into the Item Takeoff view; click the wall's row,
// type the length and height, Add; the painted row asks about its units;
// Next, Shift+Next, keypad Enter through the boxes; the lost formula's
// message in the status bar. Screenshots land in the build directory.
#include <algorithm>
#include <cstring>
#include <vector>

#include "e2e/xvfb_tarvik.h"
#include "estimate/estimate_file_create.h"
#include "estimate/item.h"
#include "platform/os/core_init.h"
#include "store/est_file.h"
#include "store/record.h"
#include "support/new_item.h"

namespace {

// The grid's row height; where the rows and the pane's boxes are is read
// from the screen.
constexpr int kRowHeight = 16;
// The menu bar and the toolbar: the toolbar's pictures have dark frames too.
constexpr int kBelowToolbar = 20 + 77;
constexpr int kNoticeMs = 8200;  // the first start's note on the master password

class TakeoffProgramTest : public TarvikE2E {
 protected:
  // The estimate the program opens: rows 2 to 5 under "(No Assembly)".
  std::string MakeEstimate() {
    CoreInit();
    std::string path = home_->File("takeoff.est");
    EXPECT_EQ(EstimateFileCreate(path.c_str()), kDone);
    EstFileHandle* h = nullptr;
    EXPECT_EQ(EstFileOpen(path.c_str(), 0, OF_READWRITE, &h), kDone);
    struct Row {
      const char* description;
      const char* unit;
      int32_t formula;
      double quantity;
    } rows[] = {{"Wall partition", "sqft", 4, 0},
                {"Painted wall", "sqyd", 4, 0},
                {"Measured earlier", "sqft", 4, 25},
                {"Lost formula", "each", 9999, 0},
                {"Floor", "sqft", 3, 0}};
    for (const Row& r : rows) {
      EstItem item = NewItem();
      item.minorSection = 9250;
      std::snprintf(item.description, sizeof item.description, "%s", r.description);
      UnitFieldSetFromName(&item.takeoffUnit, kUnitHowOwn, r.unit);
      item.formulaCode = r.formula;
      item.quantity = r.quantity;
      int32_t first = 0;
      EXPECT_EQ(RecordsAppend(h, 0, kItemRecordType, 1, &item, sizeof item, &first), kDone);
    }
    EXPECT_EQ(EstFileClose(h, true), kDone);
    return path;
  }
  std::string Start() {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import")) {
      skipped_ = true;
      return "";
    }
    x_ = std::make_unique<XvfbDisplay>("1024x768x24");
    if (x_->name().empty()) {
      skipped_ = true;
      return "";
    }
    home_ = std::make_unique<TempDir>();
    std::string runtime = home_->File("run");
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string estimate = MakeEstimate();
    pid_ = x_->Launch(TARVIK_E2E_TARVIK, &out_, {"/nosplash", estimate}, home_->path());
    if (pid_ <= 0) return "";
    return WaitWindow("Tarvik - takeoff.est");
  }
  void Click(int x, int y) {
    x_->Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    Sleep(400);
  }
  // The window's top left corner on the screen.
  bool Origin(const std::string& window, int* x, int* y) {
    std::string g = Output("xdotool getwindowgeometry --shell " + window + " | tr '\\n' ' '");
    return std::sscanf(g.c_str(), "WINDOW=%*d X=%d Y=%d", x, y) == 2;
  }
  // The centre of the leftmost white box `minWidth` to `maxWidth` pixels
  // wide and at least 10 high in a part of the screen: the face of an
  // enabled edit box. False when there is none.
  bool WhiteBox(int x, int y, int w, int h, int minWidth, int maxWidth, int* cx, int* cy) {
    std::vector<unsigned char> rgb = Pixels(x, y, w, h);
    if (rgb.empty()) return false;
    auto white = [&](int px, int py) {
      const unsigned char* c = &rgb[(static_cast<size_t>(py) * w + px) * 3];
      return c[0] == 0xFF && c[1] == 0xFF && c[2] == 0xFF;
    };
    int best = w;
    for (int py = 0; py + 10 <= h; ++py) {
      for (int px = 0; px < std::min(w, best); ++px) {
        if (!white(px, py) || (px > 0 && white(px - 1, py)) || (py > 0 && white(px, py - 1))) continue;
        int run = 0;
        while (px + run < w && white(px + run, py)) ++run;
        if (run < minWidth || run > maxWidth) continue;
        int rows = 0;
        while (py + rows < h && white(px, py + rows) && white(px + run - 1, py + rows)) ++rows;
        if (rows < 10) continue;
        best = px;
        *cx = x + px + run / 2;
        *cy = y + py + rows / 2;
      }
    }
    return best < w;
  }
};

TEST_F(TakeoffProgramTest, AWallIsTakenOffRowByRowAndALostFormulaShowsInTheStatusBar) {
  std::string main = Start();
  if (skipped_) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick not present";
  ASSERT_FALSE(main.empty()) << "the program did not open the estimate";
  x_->Run("xdotool windowsize --sync " + main + " 1000 700");
  // The first start's word on the master password goes by itself.
  Sleep(kNoticeMs);
  Shot("e2e-takeoff-opened.png");
  // The wall's row (the second of the grid): one row below the current
  // cell, wherever the toolbar and the pane have put the grid.
  const std::string status = Signature(0, 682, 1000, 16);
  int wx = 0, wy = 0, left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(Origin(main, &wx, &wy));
  ASSERT_TRUE(CurrentCell(wx, wy + kBelowToolbar, 1000, 700 - kBelowToolbar, &left, &top, &right, &bottom)) << "no current cell on the screen";
  // The frame's top edge may run into the column labels' line: the bottom
  // edge tells the row.
  const int firstRow = top, firstBottom = bottom;
  Click(wx + 120, (top + bottom) / 2 + kRowHeight);
  Shot("e2e-takeoff-wall-row.png");
  ASSERT_TRUE(CurrentCell(wx, wy + kBelowToolbar, 1000, 700 - kBelowToolbar, &left, &top, &right, &bottom));
  EXPECT_EQ(bottom, firstBottom + kRowHeight) << "the click did not reach the wall's row";
  // Its length: the first of the pane's value boxes, above the grid.
  int bx = 0, by = 0;
  ASSERT_TRUE(WhiteBox(wx, wy, 1000, firstRow - wy - 2 * kRowHeight, 50, 100, &bx, &by)) << "no value box";
  Click(bx, by);
  Type("12");
  Key(main, "Tab");
  Type("8");
  Key(main, "Tab");
  Sleep(300);
  Shot("e2e-takeoff-typed.png");
  Key(main, "alt+a");
  Sleep(300);
  Shot("e2e-takeoff-added.png");
  // Next: the painted wall in square yards; the same values, then Add asks.
  Key(main, "alt+x");
  Type("12");
  Key(main, "KP_Enter");
  Type("8");
  Key(main, "KP_Enter");
  Sleep(300);
  Shot("e2e-takeoff-keypad-enter.png");
  Key(main, "alt+a");
  std::string question = WaitWindow("Tarvik", 5000);
  Sleep(300);
  Shot("e2e-takeoff-unit-question.png");
  ASSERT_FALSE(question.empty());
  Key(question, "alt+y");
  Sleep(300);
  Shot("e2e-takeoff-converted.png");
  // Shift+Next: past the row measured earlier, onto the lost formula.
  Key(main, "alt+x");
  Key(main, "shift+alt+x");
  Sleep(400);
  Shot("e2e-takeoff-lost-formula.png");
  EXPECT_NE(Signature(0, 682, 1000, 16), status) << "the status bar did not change";
}

}  // namespace

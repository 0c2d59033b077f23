// Opening an estimate and closing it at once, as a user who only looks: in
// each of the three views Close closes without a question and the file keeps
// every byte it had. Once for an estimate made by the companion (markups, a
// bond, a tax), once for an assembly added from the sample database and
// saved. Screenshots land in the build directory (e2e-close-*).
#include <fstream>
#include <sstream>

#include "e2e/xvfb_tarvik.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

constexpr char kItems[] =
    "CSI Minor Section Code,Database Item Code,Item Description,Takeoff Quantity,Takeoff Unit,Materials Units,"
    "Materials Conv,Materials Price,Labor Rate,Labor Prod,Location\n"
    "2315,0080,Imported structural fill,120.4,cuyd,cuyd,1,26.5,40,0.1,Site\n"
    "2370,0010,Silt fence,400,lnft,lnft,1,0.95,40,0.02,Site\n"
    "3110,0010,Forms continuous footing,850,sfca,sfca,1,1.6,45,0.08,Building\n";
constexpr char kMarkups[] =
    "kind,name,percent,amount,steps\n"
    "tax,Sales Tax,6,,\n"
    "net,Overhead,10,,\n"
    "bond,Performance Bond,,,100000:1.5;500000:1\n";

class CloseProgramTest : public TarvikE2E {
 protected:
  // Items in two locations, markups, a bond and a tax, made by the companion.
  std::string MakePricedEstimate() {
    std::string est = dir_.File("LOOK.EST");
    std::ofstream(dir_.File("items.csv"), std::ios::binary) << kItems;
    std::ofstream(dir_.File("markups.csv"), std::ios::binary) << kMarkups;
    std::string tool = TARVIK_EST_BIN;
    for (const std::string& args : {"create " + est, "add " + est + " " + dir_.File("items.csv"),
                                    "markups " + est + " " + dir_.File("markups.csv")})
      if (system((tool + " " + args + " >/dev/null 2>&1").c_str()) != 0) return "";
    return est;
  }
  TempDir dir_;
};

TEST_F(CloseProgramTest, OpenedAndClosedAtOnceAsksNothingInEveryView) {
  std::string est = MakePricedEstimate();
  ASSERT_FALSE(est.empty()) << "the companion could not make the estimate";
  const std::string bytes = Slurp(est);
  TARVIK_E2E_START(main);
  // The View menu's letter of each view, the Item Takeoff (where the
  // program starts) first.
  const struct {
    const char* view;
    const char* key;
  } views[] = {{"takeoff", ""}, {"sheet", "e"}, {"totals", "t"}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    Key(main, "alt+f");
    x_->Run("xdotool key o");
    std::string dialog = WaitWindow("Open", 10000);
    ASSERT_FALSE(dialog.empty()) << "no Open dialog";
    Key(dialog, "ctrl+a");
    Type(est);
    Sleep(200);
    x_->Run("xdotool key Return");
    ASSERT_FALSE(WaitWindow("Tarvik - LOOK.EST", 10000).empty()) << "the estimate did not open";
    Sleep(500);
    if (v.key[0]) {
      Key(main, "alt+v");
      x_->Run(std::string("xdotool key ") + v.key);
      Sleep(800);
    }
    Shot((std::string("e2e-close-") + v.view + ".png").c_str());
    Key(main, "alt+f");
    x_->Run("xdotool key c");
    bool closed = WaitGone("Tarvik - LOOK.EST", 5000);
    if (!closed) {
      Shot((std::string("e2e-close-") + v.view + "-asked.png").c_str());
      std::string question = WaitWindow("Tarvik", 2000);
      if (!question.empty() && question != main) Key(question, "alt+n");
      ASSERT_TRUE(WaitGone("Tarvik - LOOK.EST", 5000));
    }
    EXPECT_TRUE(closed) << "Close asked a question";
    EXPECT_TRUE(Slurp(est) == bytes) << "the file changed";
  }
}

TEST_F(CloseProgramTest, AnAssemblySavedThenOpenedAgainAndClosedAsksNothing) {
  TARVIK_E2E_START(main);
  Key(main, "alt+f");
  x_->Run("xdotool key n");
  ASSERT_FALSE(WaitWindow("Tarvik - \\(untitled\\)", 5000).empty());
  Sleep(500);
  // Edit > Add Items, By Assembly: the door opening, with its lockset.
  Key(main, "alt+e");
  x_->Run("xdotool key a");
  std::string form = WaitWindow("Tarvik - Add Items", 5000);
  ASSERT_FALSE(form.empty());
  std::string g = Output("xdotool getwindowgeometry --shell " + form + " | tr '\\n' ' '");
  int fx = 0, fy = 0;
  ASSERT_EQ(std::sscanf(g.c_str(), "WINDOW=%*d X=%d Y=%d", &fx, &fy), 2);
  x_->Run("xdotool mousemove " + std::to_string(fx + 170) + " " + std::to_string(fy + 16) + " click 1");
  Sleep(300);
  Key(form, "Tab Tab Down");
  Key(form, "Return");
  std::string pick = WaitWindow("Lockset, cylindrical, grade 2", 5000);
  ASSERT_FALSE(pick.empty());
  Sleep(300);
  Key(pick, "Return");
  ASSERT_TRUE(WaitGone("Tarvik - Add Items", 5000));
  Sleep(800);
  // Save As, then closed: nothing to ask.
  std::string est = dir_.File("DOOR.EST");
  Key(main, "alt+f");
  x_->Run("xdotool key a");
  std::string save = WaitWindow("Save As", 10000);
  ASSERT_FALSE(save.empty()) << "no Save As dialog";
  Key(save, "ctrl+a");
  Type(est);
  Sleep(200);
  x_->Run("xdotool key Return");
  ASSERT_FALSE(WaitWindow("Tarvik - DOOR.EST", 10000).empty()) << "not saved";
  Sleep(500);
  const std::string bytes = Slurp(est);
  for (const char* view : {"", "e", "t"}) {
    SCOPED_TRACE(view);
    Key(main, "alt+f");
    x_->Run("xdotool key c");
    bool closed = WaitGone("Tarvik - DOOR.EST", 5000);
    if (!closed) {
      Shot((std::string("e2e-close-door-") + view + "-asked.png").c_str());
      std::string question = WaitWindow("Tarvik", 2000);
      if (!question.empty() && question != main) Key(question, "alt+n");
      ASSERT_TRUE(WaitGone("Tarvik - DOOR.EST", 5000));
    }
    EXPECT_TRUE(closed) << "Close asked a question";
    EXPECT_TRUE(Slurp(est) == bytes) << "the file changed";
    // Opened again, in the next view.
    Key(main, "alt+f");
    x_->Run("xdotool key o");
    std::string dialog = WaitWindow("Open", 10000);
    ASSERT_FALSE(dialog.empty());
    Key(dialog, "ctrl+a");
    Type(est);
    Sleep(200);
    x_->Run("xdotool key Return");
    ASSERT_FALSE(WaitWindow("Tarvik - DOOR.EST", 10000).empty());
    Sleep(500);
    if (view[0]) {
      Key(main, "alt+v");
      x_->Run(std::string("xdotool key ") + view);
      Sleep(800);
    }
  }
}

}  // namespace

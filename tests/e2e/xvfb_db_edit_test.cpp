// Editing the item database in the program as a new user would: a unique
// item that lands in the sheet with shared access, then Allow Writes, Edit
// Items with a new item typed and accepted, Edit Assemblies with a new
// assembly of two items and a member expression, and Edit Headings. Screenshots land in the build
// directory.
#include <cstdio>

#include "e2e/xvfb_tarvik.h"

namespace {

class DbEditProgramTest : public TarvikE2E {
 protected:
  // The window's top left corner on the screen.
  bool Origin(const std::string& window, int* x, int* y) {
    std::string g = Output("xdotool getwindowgeometry --shell " + window + " | tr '\\n' ' '");
    return std::sscanf(g.c_str(), "WINDOW=%*d X=%d Y=%d", x, y) == 2;
  }
  void Click(int x, int y) {
    x_->Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    Sleep(300);
  }
};

TEST_F(DbEditProgramTest, ItemsAssembliesHeadingsAndAUniqueItem) {
  TARVIK_E2E_START(main);
  Key(main, "alt+f");
  x_->Run("xdotool key n");
  ASSERT_FALSE(WaitWindow("Tarvik - \\(untitled\\)", 5000).empty());
  // Unique Item with shared access: typed, accepted, a new row in the sheet.
  Sleep(300);
  const std::string before = Signature(0, 40, 1024, 120);
  Key(main, "alt+e");
  x_->Run("xdotool key i");
  std::string unique = WaitWindow("Tarvik - Unique Item Takeoff", 5000);
  ASSERT_FALSE(unique.empty()) << "no unique item dialog";
  Type("77");
  Key(unique, "Tab Tab");
  Type("Crane rental");
  Sleep(200);
  Shot("e2e-dbedit-unique.png");
  Key(unique, "Return");
  EXPECT_TRUE(WaitGone("Tarvik - Unique Item Takeoff", 5000));
  Sleep(800);
  Shot("e2e-dbedit-unique-sheet.png");
  EXPECT_NE(Signature(0, 40, 1024, 120), before) << "the sheet shows no new row";
  Key(main, "alt+d");
  x_->Run("xdotool key w");
  ASSERT_FALSE(WaitWindow("Database Access changed to Exclusive/Write", 5000).empty());
  x_->Run("xdotool key Escape");
  ASSERT_TRUE(WaitGone("Database Access changed to .*", 8000));

  // Edit Items: New, a code, a description and a unit, then Accept.
  Key(main, "alt+d");
  x_->Run("xdotool key i");
  std::string items = WaitWindow("Tarvik - Database Item Record", 5000);
  ASSERT_FALSE(items.empty()) << "no item dialog";
  Sleep(300);
  Shot("e2e-dbedit-item.png");
  Key(items, "alt+w");
  Type("901");
  Key(items, "Tab Tab");
  Type("Test item typed by hand");
  Key(items, "Tab");
  Type("sqft");
  Key(items, "Return");  // Accept, the default button
  Sleep(500);
  Shot("e2e-dbedit-item-accepted.png");
  EXPECT_TRUE(WaitGone("Tarvik", 1000)) << "a message box came up";
  Key(items, "alt+n");  // Done
  EXPECT_TRUE(WaitGone("Tarvik - Database Item Record", 5000));

  // Edit Assemblies: New in the chooser, a code and name, two items added.
  Key(main, "alt+d");
  x_->Run("xdotool key a");
  std::string chooser = WaitWindow("Tarvik - Choose Assembly to Edit", 5000);
  ASSERT_FALSE(chooser.empty()) << "no assembly chooser";
  Shot("e2e-dbedit-assembly-chooser.png");
  Key(chooser, "alt+w");
  std::string assembly = WaitWindow("Tarvik - Edit Assemblies", 5000);
  ASSERT_FALSE(assembly.empty()) << "no assembly dialog";
  Type("AAA");  // first in code order
  Key(assembly, "Tab");
  Type("Two items");
  for (int i = 0; i < 2; ++i) {
    Key(assembly, "alt+a");
    std::string choose = WaitWindow("Tarvik - Choose Item", 5000);
    ASSERT_FALSE(choose.empty()) << "no choosing form";
    Key(choose, "Return");
    ASSERT_TRUE(WaitGone("Tarvik - Choose Item", 5000));
  }
  // The first member's expression: the grid, then its fourth column.
  Key(assembly, "alt+i");
  Key(assembly, "Home Right Right Right");
  Type("12");
  Key(assembly, "Return");
  Sleep(300);
  Shot("e2e-dbedit-assembly.png");
  Key(assembly, "alt+n");  // Done
  EXPECT_TRUE(WaitGone("Tarvik - Edit Assemblies", 5000));
  EXPECT_TRUE(WaitGone("Tarvik", 1000)) << "a message box came up";

  // The new assembly added By Assembly: its row and its members' rows.
  Sleep(300);
  const std::string beforeAssembly = Signature(0, 40, 1024, 120);
  Key(main, "alt+e");
  x_->Run("xdotool key a");
  std::string form = WaitWindow("Tarvik - Add Items", 5000);
  ASSERT_FALSE(form.empty()) << "no Add Items form";
  int fx = 0, fy = 0;
  ASSERT_TRUE(Origin(form, &fx, &fy));
  Click(fx + 170, fy + 16);  // "By Assembly"
  Key(form, "Tab Tab Home");
  Shot("e2e-dbedit-by-assembly.png");
  Key(form, "Return");
  std::string question = WaitWindow("Tarvik", 2000);
  if (!question.empty() && question != main) Key(question, "alt+y");
  EXPECT_TRUE(WaitGone("Tarvik - Add Items", 5000));
  Sleep(800);
  Shot("e2e-dbedit-by-assembly-sheet.png");
  EXPECT_NE(Signature(0, 40, 1024, 120), beforeAssembly) << "the sheet shows no assembly rows";

  // Edit Headings shows the CSI tree.
  Key(main, "alt+d");
  x_->Run("xdotool key h");
  std::string headings = WaitWindow("Tarvik - Manage Database Headings", 5000);
  ASSERT_FALSE(headings.empty()) << "no heading dialog";
  Sleep(300);
  Shot("e2e-dbedit-headings.png");
  Key(headings, "Escape");
  EXPECT_TRUE(WaitGone("Tarvik - Manage Database Headings", 5000));
}

}  // namespace

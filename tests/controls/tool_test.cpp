// The toolbar: its groups laid out per view with the view's command images,
// the view and filter selections told by the parent (filter 7 selects no
// button), clicks turned into the parent's messages, the hover report, and a
// picture of it in each view.
#include "controls/tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/btn_group.h"
#include "platform/ui/window_image.h"
#include "support/window_fixture.h"

namespace {

// Creates the toolbar under a logging parent window and checks its messages in both directions.
// The tests send it views, filters and disabled commands and read the result from its button
// groups, found by id through G. Clicks and pointer moves on those groups come back as messages to
// the parent, which Posted takes from the log. Some message numbers serve both directions, so
// Posted goes by the receiving window.
constexpr WPARAM kAll = 0xFFFF;

class ToolTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(ToolRegister(0));
    parent = CreateWindow("TestWnd", "Tool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 200, 0, 0, 0, nullptr);
    tool = ToolCreate(parent);
    ASSERT_TRUE(tool);
  }
  HWND G(int id) { return GetDlgItem(tool, id); }
  // GetWindowRect answers in screen coordinates; converting both corners makes the result
  // comparable with the toolbar's own layout, where 0 is its left edge.
  RECT Placed(int id) {
    RECT r;
    GetWindowRect(G(id), &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(tool, &tl);
    ScreenToClient(tool, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
  }
  std::vector<Logged> Posted(UINT msg) {
    std::vector<Logged> out;
    for (const Logged& l : Only(msg))
      if (l.hwnd == parent) out.push_back(l);
    return out;
  }
  void Click(int id, int button) {
    RECT r = BtnGroupButtonRect(G(id), button);
    Mouse(G(id), QEvent::MouseButtonPress, r.left + 20, r.top + 20, Qt::LeftButton, Qt::LeftButton);
    Mouse(G(id), QEvent::MouseButtonRelease, r.left + 20, r.top + 20, Qt::LeftButton, Qt::NoButton);
    Drain();
  }
  HWND parent = 0, tool = 0;
};

TEST_F(ToolTest, LaysTheGroupsOutPerView) {
  RECT t;
  GetClientRect(tool, &t);
  EXPECT_EQ(t.bottom, kToolHeight);
  EXPECT_EQ(GetDlgCtrlID(tool), kToolId);
  struct Case {
    int view;
    int commandsWidth;
    bool filters;
    std::vector<int16_t> images;
  };
  // A command button takes 64 pixels and the group one more: 1 * 64 + 1 = 65, 5 * 64 + 1 = 321, 6
  // * 64 + 1 = 385.
  const Case cases[] = {
      {0, 65, true, {0}},
      {1, 321, false, {0, 6, 8, 7, 9}},
      {2, 385, false, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    SendMessage(tool, TOOL_SETVIEW, static_cast<WPARAM>(c.view), 0);
    RECT views = Placed(kToolViewsId), commands = Placed(kToolCommandsId), filters = Placed(kToolFiltersId);
    EXPECT_EQ(views.left, 0);
    EXPECT_EQ(views.right - views.left, 181);
    EXPECT_EQ(views.bottom - views.top, 72);
    EXPECT_EQ(commands.right - commands.left, c.commandsWidth);
    EXPECT_EQ(filters.right - filters.left, 361);
    if (c.filters) {
      EXPECT_GT(filters.left, views.right - 1) << "the filters follow the views";
      EXPECT_GT(commands.left, filters.right - 1) << "then the commands";
    } else {
      // Outside view 0 the filter group keeps its width of 361 but lies wholly left of the
      // toolbar's edge.
      EXPECT_LT(filters.right, 0) << "out of sight";
      EXPECT_GT(commands.left, views.right - 1);
    }
    EXPECT_EQ(SendMessage(G(kToolViewsId), BGM_GETSELECTED, kAll, 0), 1 << c.view);
    EXPECT_EQ(LOBYTE(SendMessage(G(kToolCommandsId), BGM_GETSIZE, 0, 0)), c.images.size());
    int16_t images[6] = {};
    int n = static_cast<int>(SendMessage(G(kToolCommandsId), BGM_GETIMAGES, 6, reinterpret_cast<LPARAM>(images)));
    EXPECT_EQ(std::vector<int16_t>(images, images + n), c.images);
    Drain();
    WindowSaveImage(parent, (std::string(TARVIK_SHOTS) + "/toolbar-view" + std::to_string(c.view) + ".png").c_str());
  }
}

TEST_F(ToolTest, FilterNumbersSelectTheirButtonOrNone) {
  struct Case {
    int number;
    uint32_t selected;
  };
  // The order matters: 7 follows 9, so it must clear a selection and not merely leave none, and 25
  // does the same after 2. Filters 8 and 9 belong to the buttons with bits 4 and 5, so a filter
  // number is not simply a button position.
  const Case cases[] = {{1, 0b000001}, {4, 0b001000}, {8, 0b010000}, {9, 0b100000}, {7, 0},
                        {5, 0},        {0, 0},        {2, 0b000010}, {25, 0}};
  for (const Case& c : cases) {
    SendMessage(tool, TOOL_SETFILTER, static_cast<WPARAM>(c.number), 0);
    EXPECT_EQ(static_cast<uint32_t>(SendMessage(G(kToolFiltersId), BGM_GETSELECTED, kAll, 0)), c.selected)
        << "filter " << c.number;
  }
}

TEST_F(ToolTest, ClicksBecomeTheParentsMessages) {
  // In view 1 command button 3 has image 7, which keeps the button number expected later apart
  // from the image.
  SendMessage(tool, TOOL_SETVIEW, 1, 0);
  Click(kToolViewsId, 2);
  Click(kToolCommandsId, 3);
  // The filters lie within the toolbar only in view 0, so the view goes back before one is
  // clicked.
  SendMessage(tool, TOOL_SETVIEW, 0, 0);
  Click(kToolFiltersId, 4);
  auto views = Posted(TOOL_SETVIEW), commands = Posted(TOOL_SETCOMMANDS), filters = Posted(TOOL_SETFILTER);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].wParam, 2u) << "the view";
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, 3u) << "the button number, not its image";
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].wParam, 8u) << "the filter number of the fifth button";
  // Disabled command buttons send nothing.
  log.clear();
  // Sent to the toolbar, this message carries in lParam a mask of command buttons to disable; sent
  // by it, the number of the clicked button in wParam.
  SendMessage(tool, TOOL_SETCOMMANDS, 0, 0b1);
  Click(kToolCommandsId, 0);
  EXPECT_TRUE(Posted(TOOL_SETCOMMANDS).empty());
  EXPECT_EQ(SendMessage(G(kToolCommandsId), BGM_GETDISABLED, kAll, 0), 1);
}

TEST_F(ToolTest, RestingOnAButtonReportsItsCommand) {
  SendMessage(tool, TOOL_SETVIEW, 1, 0);
  RECT r = BtnGroupButtonRect(G(kToolCommandsId), 2);
  Mouse(G(kToolCommandsId), QEvent::MouseMove, r.left + 10, r.top + 10, Qt::NoButton, Qt::NoButton);
  Drain();
  r = BtnGroupButtonRect(G(kToolViewsId), 0);
  Mouse(G(kToolViewsId), QEvent::MouseMove, r.left + 10, r.top + 10, Qt::NoButton, Qt::NoButton);
  Drain();
  auto hovers = Posted(kToolHover);
  // Moves may report more than these two, so only the first and the last are compared.
  ASSERT_GE(hovers.size(), 2u);
  EXPECT_EQ(hovers[0].wParam, 603u) << "Gross Markups in the Totals Page view";
  EXPECT_EQ(hovers.back().wParam, 400u) << "the Estimate Sheet view";
  // Asked directly with group, button and view: command button 5 is the sixth, present in view 2
  // but beyond the last button, 4, of view 1, which gives 0.
  EXPECT_EQ(ToolButtonCommand(kToolFiltersId, 5, 0), 429u);
  EXPECT_EQ(ToolButtonCommand(kToolCommandsId, 5, 2), 700u);
  EXPECT_EQ(ToolButtonCommand(kToolCommandsId, 5, 1), 0u) << "the Totals Page has five";
}

}  // namespace

// The toolbar in the program's window: made at startup from the "View"
// flag, toggled by Tool&bar with its check mark and flag, laid out above the
// grid, following the view and the filter chosen from the menu (filter 7
// selects no button), its clicks switching views and filters, its command
// buttons' state and the text of the button under the pointer.
#include "shell/toolbar_command.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <cstdlib>
#include <memory>
#include <string>

#include "controls/btn_group.h"
#include "controls/tool.h"
#include "itemdb/item_db_open.h"
#include "platform/os/core_init.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/menu_state.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/status_bar_main.h"
#include "support/temp_dir.h"

namespace {

// As the wParam of a button group message it asks about the whole group: the answer is a bit mask
// with bit n for button n, so 0b10 means the second button alone.
constexpr WPARAM kAll = 0xFFFF;

// Every test runs the real startup against its own home directory, then drives the window by
// commands and messages. The hooks answer each dialog at once, since a modal one would wait for a
// user.
class ToolbarCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = std::make_unique<TempDir>();
    // The last argument 1 replaces the value left by the test before, whose TempDir object is
    // gone.
    setenv("TARVIK_HOME", home_->path(), 1);
    setenv("TARVIK_SAMPLE_DIR", TARVIK_TEST_SAMPLE_DIR, 1);
    CoreInit();
    ShellReset();
    SettingsDefaults(SettingsCurrent());
    UiStart();
    g_hookShellMessageBox.Set([](void*, HWND, const char*, const char*, UINT) { return static_cast<int>(IDCANCEL); });
    g_hookFileDialogRun.Set([](void*, QFileDialog*) { return false; });  // the startup's File Open is cancelled
    g_hookMessageBeep.Set([](void*, UINT) {});
    CommandLine cl{};
    cl.noSplash = true;
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(StartupRun(cl), -1);
    Drain();
  }
  void TearDown() override {
    Shell* s = ShellGet();
    // The window is missing when startup failed before making it.
    if (s->main) {
      MainShutdown();
      DestroyWindow(s->main);
    }
    // Messages left over from closing the window are dispatched before the shell state is reset
    // under them.
    Drain();
    ItemDbShutdown();
    ShellReset();
    CoreInit();
  }
  static void Drain() {
    MSG m;
    // The limit of 1000 keeps a window that goes on posting messages from hanging the test.
    for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // These helpers look the window up at each call, because the toggle removes the toolbar and
  // later makes another; a kept handle would go stale.
  static HWND Main() { return ShellGet()->main; }
  static HWND Tool() { return ShellGet()->toolbar; }
  static HWND Group(int id) { return GetDlgItem(Tool(), id); }
  static Code Run(UINT command) { return DispatchCommand(Main(), command, 0, 0); }
  static uint32_t Selected(int id) { return static_cast<uint32_t>(SendMessage(Group(id), BGM_GETSELECTED, kAll, 0)); }
  static uint32_t Disabled() {
    return static_cast<uint32_t>(SendMessage(Group(kToolCommandsId), BGM_GETDISABLED, kAll, 0));
  }
  static bool Checked(UINT command) { return (GetMenuState(GetMenu(Main()), command, MF_BYCOMMAND) & MF_CHECKED) != 0; }
  // Gives the top edge in the main window's client coordinates, so a window directly under the
  // toolbar is at kToolHeight.
  static int Top(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    POINT p{r.left, r.top};
    ScreenToClient(Main(), &p);
    return p.y;
  }
  // A click on a toolbar button as the mouse gives it.
  static void Click(int id, int button) {
    // The point lies 20 pixels inside the button's corner, and press and release share it so that
    // they count as one click.
    RECT r = BtnGroupButtonRect(Group(id), button);
    LPARAM at = MAKELPARAM(r.left + 20, r.top + 20);
    SendMessage(Group(id), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(Group(id), WM_LBUTTONUP, 0, at);
    Drain();
  }
  std::unique_ptr<TempDir> home_;
};

TEST_F(ToolbarCommandTest, ToolbarToggledWithItsCheckMarkFlagAndLayout) {
  ASSERT_TRUE(Tool()) << "the default \"View\" flags show it";
  EXPECT_EQ(GetDlgCtrlID(Tool()), kToolId);
  EXPECT_TRUE(Checked(kCmdToolbar));
  // The saved view is the Item Takeoff view: its pane sits between the
  // toolbar and the grid.
  const int withTool = Top(ShellGet()->grid);
  // Only a lower bound, as the Takeoff pane adds its own height; the Sheet view below allows the
  // exact value.
  EXPECT_GE(withTool, kToolHeight) << "the grid below the toolbar";
  EXPECT_EQ(Selected(kToolViewsId), 1u << kViewTakeoff) << "told the saved view";

  ASSERT_EQ(Run(kCmdToolbar), kDone);
  EXPECT_FALSE(Tool());
  EXPECT_FALSE(Checked(kCmdToolbar));
  EXPECT_EQ(SettingsCurrent()->viewFlags & kViewToolbar, 0u);
  // The view is the same in both measurements, so the pane's height cancels out and the toolbar's
  // remains.
  EXPECT_EQ(withTool - Top(ShellGet()->grid), kToolHeight) << "the toolbar's room given back";

  // View and filter change while no toolbar exists, so the new one can show them only if it is
  // told when made.
  ASSERT_EQ(Run(kCmdViewFirst + kViewSheet), kDone);
  ASSERT_EQ(Run(kCmdFilterFirst + 2), kDone);
  ASSERT_EQ(Run(kCmdToolbar), kDone);
  ASSERT_TRUE(Tool());
  EXPECT_TRUE(Checked(kCmdToolbar));
  EXPECT_EQ(SettingsCurrent()->viewFlags & kViewToolbar, kViewToolbar);
  EXPECT_EQ(Selected(kToolViewsId), 1u << kViewSheet) << "a new toolbar is told the view";
  // Filter 2 is the second button, bit 1.
  EXPECT_EQ(Selected(kToolFiltersId), 0b10u) << "and the filter";
  EXPECT_EQ(Top(ShellGet()->grid), kToolHeight);
}

TEST_F(ToolbarCommandTest, FilterButtonsFollowTheMenuAndApplyTheirFilter) {
  ASSERT_EQ(Run(kCmdViewFirst + kViewSheet), kDone);
  ASSERT_EQ(Run(kCmdFilterFirst + 4), kDone);
  EXPECT_EQ(Selected(kToolFiltersId), 0b1000u);
  ASSERT_EQ(Run(kCmdFilterFirst + 7), kDone);
  EXPECT_EQ(Selected(kToolFiltersId), 0u) << "filter 7 has no button";
  EXPECT_TRUE(Checked(kCmdFilterFirst + 7));

  // Buttons count from 0, so 5 is the sixth and its mask is 1 << 5, or 0b100000.
  Click(kToolFiltersId, 5);
  EXPECT_EQ(ShellGet()->filter, 9) << "the sixth button is filter 9";
  EXPECT_TRUE(Checked(kCmdFilterFirst + 9));
  EXPECT_FALSE(Checked(kCmdFilterFirst + 7));
  EXPECT_EQ(Selected(kToolFiltersId), 0b100000u);
}

TEST_F(ToolbarCommandTest, ViewButtonsSwitchTheViewAndCommandButtonsFollowTheMenuRules) {
  Click(kToolViewsId, kViewTotals);
  EXPECT_EQ(ShellGet()->view, kViewTotals);
  EXPECT_TRUE(Checked(kCmdViewFirst + kViewTotals));
  EXPECT_EQ(Selected(kToolViewsId), 1u << kViewTotals);
  // Startup's File Open was cancelled, so no estimate is open yet.
  EXPECT_EQ(Disabled(), 0b11111u) << "print and the markups need an estimate";
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  EXPECT_EQ(Disabled(), 0u) << "with an estimate every button of the Totals Page runs";

  Click(kToolViewsId, kViewTakeoff);
  EXPECT_EQ(ShellGet()->view, kViewTakeoff);
  // Print runs; Add Items runs; Unique Item, Digitizer, Calculator and Edit
  // Items have no operation yet.
  uint32_t disabled = 0;
  // The expected mask is built from the menu's own rules, bit i for button i, so it keeps up when
  // a command gains its operation.
  for (int i = 0; i < 6; ++i)
    if (!MenuCommandEnabled(ToolCommandOf(kViewTakeoff, i))) disabled |= 1u << i;
  EXPECT_EQ(Disabled(), disabled);
  // Pins Print and Add Items as enabled, which the comparison with the menu rules alone would not
  // prove.
  EXPECT_EQ(disabled & 0b11u, 0u);
}

TEST_F(ToolbarCommandTest, HoverTextIsTheMenuTextWithoutAmpersands) {
  struct Case {
    UINT command;
    const char* text;
  };
  const Case cases[] = {{400, "Estimate Sheet"}, {603, "Gross Markups..."}, {108, "Print..."}, {0, ""}, {9999, ""}};
  for (const Case& c : cases) {
    // Starts non-empty, so the two commands without a text pass only if the call really clears the
    // buffer.
    char text[64] = "x";
    ToolbarHoverText(Main(), c.command, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.command;
  }
}

TEST_F(ToolbarCommandTest, HoverTextShowsOverTheStatusBarButNeverOverAnError) {
  ASSERT_TRUE(ShellGet()->statusBar);
  char shown[64];
  // A known pane text, read back later to prove that hovering does not overwrite it.
  StatusBarTextSet(ShellGet()->statusBar, 2, "  Mine", false);
  SendMessage(Main(), kToolHover, 603, 0);
  ToolbarHoverShown(shown, sizeof shown);
  EXPECT_STREQ(shown, "Gross Markups...");
  // Command 0 stands for no button under the pointer.
  SendMessage(Main(), kToolHover, 0, 0);
  ToolbarHoverShown(shown, sizeof shown);
  EXPECT_STREQ(shown, "") << "gone when the pointer leaves";
  char pane[64];
  StatusBarText(ShellGet()->statusBar, 2, pane, sizeof pane);
  EXPECT_EQ(std::string(pane), "  Mine") << "the panes untouched";

  StatusBarMainError("Disk full");
  // Command 400 has a menu text, so an empty result here comes from the error and not from a
  // missing text.
  SendMessage(Main(), kToolHover, 400, 0);
  ToolbarHoverShown(shown, sizeof shown);
  EXPECT_STREQ(shown, "") << "an error stays visible";
  EXPECT_TRUE(StatusBarInError(ShellGet()->statusBar));
}

}  // namespace

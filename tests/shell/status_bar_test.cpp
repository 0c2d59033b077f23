// The status bar through its messages and clicks: pane texts kept within
// their buffers, error mode over the whole bar with its beep and the pane
// texts it drops, pressing and releasing a pane, and the pane texts the main
// window composes for an item under a filter.
#include "shell/status_bar.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "estimate/item.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/filter_format.h"
#include "shell/status_bar_main.h"

namespace {

std::vector<int> g_reports;  // pane codes the parent heard
int g_beeps = 0;

// 51 is the control id the bar is created with. The pane code arrives in the high word of lParam;
// other messages take the default handling.
LRESULT ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_COMMAND && LOWORD(w) == 51) {
    g_reports.push_back(static_cast<int>(HIWORD(static_cast<uintptr_t>(l))));
    return 0;
  }
  return DefWindowProc(h, msg, w, l);
}

class StatusBarTest : public testing::Test {
 protected:
  void SetUp() override {
    UiStart();
    ASSERT_TRUE(StatusBarRegister(0));
    WNDCLASS wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = "BarParent";
    RegisterClass(&wc);
    parent_ = CreateWindow("BarParent", "p", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, 0, 0, 0, nullptr);
    bar_ = StatusBarCreate(parent_, 51);
    ASSERT_TRUE(bar_);
    // The width of 400 fixes the x values used in the tests: pane 0 covers 2 to 102, pane 1 104 to
    // 154, and the last pane runs on to 398.
    MoveWindow(bar_, 0, 70, 400, 24, TRUE);
    ShowWindow(bar_, SW_SHOWNA);
    // Panes from x 2: 100 wide, 50 wide with a 4-character buffer, the rest.
    const StatusPaneSpec panes[3] = {{100, 64, -1}, {50, 5, -1}, {-1, 64, -1}};
    ASSERT_TRUE(StatusBarPanesSet(bar_, 3, panes));
    // These are globals and would carry over from the test before.
    g_reports.clear();
    g_beeps = 0;
    g_hookMessageBeep.Set([](void*, UINT) { ++g_beeps; });
  }
  void TearDown() override {
    // Destroying the parent destroys the bar with it, since the bar is its child.
    DestroyWindow(parent_);
    g_hookMessageBeep.Reset();
  }
  std::string Text(int pane) {
    // Larger than the 64 bytes of the biggest pane, so a cut text was cut by the bar and not here.
    char t[80];
    StatusBarText(bar_, pane, t, sizeof t);
    return t;
  }
  LPARAM At(int x) { return MAKELPARAM(static_cast<unsigned>(x), 10); }
  LRESULT Send(UINT msg, WPARAM w, LPARAM l) { return SendMessage(bar_, msg, w, l); }

  HWND parent_ = 0, bar_ = 0;
};

TEST_F(StatusBarTest, PaneTextsAreCutToTheirBuffersAndPanesPastTheCountRefuseText) {
  EXPECT_TRUE(StatusBarTextSet(bar_, 0, "04210 Brick Masonry", false));
  EXPECT_TRUE(StatusBarTextSet(bar_, 1, "Location: North", true));
  EXPECT_FALSE(StatusBarTextSet(bar_, 3, "beyond", false));
  EXPECT_FALSE(StatusBarTextSet(bar_, -1, "before", false));
  EXPECT_EQ(Text(0), "04210 Brick Masonry");
  EXPECT_EQ(Text(1), "Loca") << "a 5-byte buffer keeps 4 characters";
  EXPECT_EQ(Text(3), "");
  // Fewer panes: the dropped ones are gone, a smaller buffer cuts what stays.
  const StatusPaneSpec one[1] = {{-1, 6, -1}};
  StatusBarPanesSet(bar_, 1, one);
  // The text already stored is cut again to the new 6-byte buffer, which keeps five characters.
  EXPECT_EQ(Text(0), "04210");
  EXPECT_FALSE(StatusBarTextSet(bar_, 1, "x", false));
  RECT r;
  ASSERT_TRUE(Send(SBM_GETPANERECT, 0, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 398) << "the last pane reaches the right margin";
  EXPECT_GT(StatusBarHeight(bar_), 12);
}

TEST_F(StatusBarTest, ErrorModeBeepsAndDropsPaneTextsUntilItIsCleared) {
  StatusBarTextSet(bar_, 0, "before", false);
  StatusBarErrorSet(bar_, "Divide by zero");
  EXPECT_TRUE(StatusBarInError(bar_));
  EXPECT_EQ(g_beeps, 1);
  char err[64];
  // The buffer size travels in wParam and the buffer in lParam; SBM_GETNOTE below is used the same
  // way.
  Send(SBM_GETERROR, sizeof err, reinterpret_cast<LPARAM>(err));
  EXPECT_STREQ(err, "Divide by zero");
  EXPECT_FALSE(StatusBarTextSet(bar_, 0, "during", false));
  // A press does nothing while the error shows.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(20));
  Send(WM_LBUTTONUP, 0, At(20));
  EXPECT_TRUE(g_reports.empty());
  // An empty text is what ends error mode.
  StatusBarErrorSet(bar_, "");
  EXPECT_FALSE(StatusBarInError(bar_));
  EXPECT_EQ(g_beeps, 1) << "clearing is quiet";
  // The text refused during the error was not kept for later, so the earlier one shows again.
  EXPECT_EQ(Text(0), "before");
  EXPECT_TRUE(StatusBarTextSet(bar_, 0, "after", false));
  EXPECT_EQ(Text(0), "after");
}

TEST_F(StatusBarTest, ANoteCoversThePanesQuietlyAndGoesByItself) {
  StatusBarNoteSet(bar_, "Note: refused", 60);
  char note[64];
  EXPECT_TRUE(Send(SBM_GETNOTE, sizeof note, reinterpret_cast<LPARAM>(note)));
  EXPECT_STREQ(note, "Note: refused");
  EXPECT_EQ(g_beeps, 0);
  EXPECT_TRUE(StatusBarTextSet(bar_, 0, "kept meanwhile", false)) << "a note drops no pane text";
  EXPECT_FALSE(StatusBarInError(bar_));
  // The note goes away only while messages are dispatched, so the loop pumps them between short
  // sleeps. It stops after 100 rounds, about half a second, so a note that stays fails the test
  // instead of hanging it.
  for (int i = 0; i < 100 && Send(SBM_GETNOTE, 0, 0); ++i) {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    usleep(5000);
  }
  EXPECT_FALSE(Send(SBM_GETNOTE, 0, 0)) << "gone after its time";
  EXPECT_EQ(Text(0), "kept meanwhile");
}

TEST_F(StatusBarTest, AReleaseInsideThePressedPaneReportsItAndADoubleClickAdds256) {
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(120));  // pane 1 (104..154)
  EXPECT_EQ(Send(SBM_GETPRESSED, 0, 0), 1);
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(300));
  EXPECT_EQ(Send(SBM_GETPRESSED, 0, 0), -1) << "shown released while the pointer is outside";
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(130));
  // The press is remembered while the pointer is outside, so coming back shows the pane pressed
  // again without a new click.
  EXPECT_EQ(Send(SBM_GETPRESSED, 0, 0), 1);
  Send(WM_LBUTTONUP, 0, At(130));
  EXPECT_EQ(g_reports, (std::vector<int>{1}));
  // Released outside: nothing reported.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(20));
  Send(WM_LBUTTONUP, 0, At(300));
  EXPECT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(Send(SBM_GETPRESSED, 0, 0), -1);
  // The double-click acts as a press of its own. The report still waits for the release, and pane
  // 2 then comes as 2 + 256 = 258.
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, At(300));
  Send(WM_LBUTTONUP, 0, At(300));
  EXPECT_EQ(g_reports, (std::vector<int>{1, 2 + kStatusDoubleClick}));
  // The margin between panes belongs to none.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(103));
  EXPECT_EQ(Send(SBM_GETPRESSED, 0, 0), -1);
}

// ---- The main window's pane texts -----------------------------------------------------------------------------------

FilterHeader Header(const char* name, uint8_t origin, int16_t listed) {
  FilterHeader f{};
  // Copies at most one byte less than the field, and the zeroed header supplies the terminator.
  std::strncpy(f.name, name, sizeof f.name - 1);
  f.origin = origin;
  f.listedKind = listed;
  return f;
}

TEST(StatusPanesCompose, TheFilterPaneMarksBuiltInFiltersAndItemPanesNeedAnItemUnderAnItemFilter) {
  EstItem item{};
  item.recordType = kItemRecordType;
  item.minorSection = 4210;
  EstItem assembly = item;
  assembly.recordType = kAssemblyRecordType;
  FilterHeader builtin = Header("Item Takeoff", kFilterBuiltin, kFilterListsItems);
  FilterHeader user = Header("Mine", kFilterFromCfg, kFilterListsItems);
  FilterHeader summary = Header("Summary", kFilterBuiltin, kFilterListsSummary);
  struct Case {
    const char* name;
    const EstItem* item;
    const FilterHeader* filter;
    const char* pane2;
  } cases[] = {
      {"built-in filter, no item", nullptr, &builtin, "\xA7 Item Takeoff"},
      {"user filter", &assembly, &user, "  Mine"},
      {"assembly row", &assembly, &builtin, "\xA7 Item Takeoff"},
      {"item under a summary filter", &item, &summary, "\xA7 Summary"},
      {"no filter", &item, nullptr, ""},
      {"item without a database or an estimate", &item, &builtin, "\xA7 Item Takeoff"},
  };
  for (const Case& c : cases) {
    // The buffers start with "x" so that a pane the function left unwritten would fail; an empty
    // pane has to be cleared, not skipped.
    char p0[64] = "x", p1[64] = "x", p2[64] = "x";
    // The null first argument stands for having no estimate, so the item panes stay empty even for
    // an item under an item filter. The filter pane does not depend on it: a built-in filter gets
    // the mark and a blank, a user's filter two blanks, so the names line up.
    StatusPanesCompose(nullptr, c.item, c.filter, p0, p1, p2, sizeof p0);
    EXPECT_STREQ(p0, "") << c.name;
    EXPECT_STREQ(p1, "") << c.name;
    EXPECT_STREQ(p2, c.pane2) << c.name;
  }
}

}  // namespace

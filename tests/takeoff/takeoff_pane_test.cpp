// The takeoff pane in the Item Takeoff view of the real main window, on the
// sample database and a new estimate: setting up for each kind of row, typing
// values through the queue, Add and Subtract with the unit questions, Next
// and Previous with Shift, the keyboard filter, gross costs, and the state
// record as modules read it by offset.
#include "takeoff/takeoff_pane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "estimate/est_list.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "itemdb/item_db_open.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/win_keys.h"
#include "platform/ui/window_image.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"
#include "sheet/spread.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/status_bar_main.h"
#include "shell/view_providers.h"
#include "shell/view_show.h"
#include "store/est_format.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"
#include "support/new_item.h"
#include "support/temp_dir.h"
#include "takeoff/takeoff_formula.h"
#include "takeoff/takeoff_pane_state.h"

namespace {

// One shell message box as the hook saw it. Keeping the text and the style bits lets a test check
// the wording and the set of buttons without a box ever appearing.
struct Box {
  std::string text;
  UINT style;
};

// Runs the real startup for each test in a home directory of its own, then drives the windows with
// messages. The helpers look the windows up through ShellGet() on each call, so they follow a view
// or pane that is replaced during a test. A helper that sends or posts something drains the queue
// before it returns, so a test can check the outcome on its next line.
class TakeoffPaneTest : public testing::Test {
 public:
  // Static because the message box hook is a lambda without captures and can reach only static
  // data. They therefore outlive a test, and SetUp empties both.
  static inline std::vector<Box> boxes;
  static inline std::vector<int> answers;  // given in turn; IDCANCEL once they run out

 protected:
  void SetUp() override {
    home_ = std::make_unique<TempDir>();
    // The last argument makes setenv replace the value left by the test before, whose directory is
    // gone. Both variables are set ahead of CoreInit and StartupRun so that the whole start sees
    // them.
    setenv("TARVIK_HOME", home_->path(), 1);
    setenv("TARVIK_SAMPLE_DIR", TARVIK_TEST_SAMPLE_DIR, 1);
    CoreInit();
    ShellReset();
    SettingsDefaults(SettingsCurrent());
    UiStart();
    boxes.clear();
    answers.clear();
    // Stands in for the user at each shell message box: it records the box, then hands out the
    // next answer from the front. With answers {IDYES}, the first question gets Yes and a second
    // one gets Cancel. An unexpected question therefore does not block the test and still shows up
    // in `boxes`.
    g_hookShellMessageBox.Set([](void*, HWND, const char* text, const char*, UINT style) {
      boxes.push_back({text, style});
      if (answers.empty()) return static_cast<int>(IDCANCEL);
      int a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
    // Returns without running the dialog, since nobody is there to close it.
    g_hookFileDialogRun.Set([](void*, QFileDialog*) { return false; });
    g_hookMessageBeep.Set([](void*, UINT) {});
    CommandLine cl{};
    cl.noSplash = true;
    ASSERT_EQ(StartupRun(cl), -1);
    Drain();
    // The new estimate is what brings up the takeoff view and its pane, which nearly every helper
    // needs. A failed ASSERT here skips the test body, but TearDown still runs.
    ASSERT_EQ(DispatchCommand(Main(), kCmdFileNew, 0, 0), kDone);
    ASSERT_EQ(ShellGet()->view, kViewTakeoff);
    ASSERT_TRUE(Pane());
  }
  void TearDown() override {
    Shell* s = ShellGet();
    // There may be no main window if SetUp stopped at an assertion, so the shutdown is conditional
    // while the resets below run in either case.
    if (s->main) {
      MainShutdown();
      DestroyWindow(s->main);
    }
    // Empties the queue of messages left from closing, so that the next test does not start with
    // them.
    Drain();
    ItemDbShutdown();
    ShellReset();
    CoreInit();
  }

  // Runs the message loop until the queue is empty. The count of 2000 ends it even if handling a
  // message keeps posting another. The pane's keyboard filter gets each message first, and one it
  // takes is neither translated nor dispatched. View and pane are read again each time round
  // because the message just dispatched may have changed them.
  static void Drain() {
    MSG m;
    for (int i = 0; i < 2000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      if (ShellGet()->view == kViewTakeoff && ShellGet()->pane && TakeoffPaneKeyFilter(ShellGet()->pane, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static HWND Main() { return ShellGet()->main; }
  static HWND Pane() { return ShellGet()->pane; }
  static HWND Grid() { return ShellGet()->grid; }
  static HWND Item(int id) { return GetDlgItem(Pane(), id); }
  // Gives the live record, not a copy: what a test writes through this pointer is what the pane
  // works with next.
  static TakeoffPaneState* State() {
    // The pane's slot holds its data, whose first member is the state.
    return *reinterpret_cast<TakeoffPaneState**>(GetWindowLongPtr(Pane(), DWL_USER));
  }

  // An item belonging to an assembly. Its formula code holds the member number instead of a
  // formula's code, so Member("M2 board", "sqyd", part, 2) refers to member 2 of that assembly.
  // The assembly index is written as bytes at its record offset.
  static EstItem Member(const char* description, const char* unit, int16_t assembly, int32_t member) {
    EstItem item = MakeItem(description, unit, member);
    std::memcpy(reinterpret_cast<uint8_t*>(&item) + kOffAssemblyIndex, &assembly, sizeof assembly);
    return item;
  }
  // All items share one minor section and keep the assembly index NewItem gives them, which puts
  // them under "(No Assembly)" unless Member changes it. A formula of 0 means the item has none.
  static EstItem MakeItem(const char* description, const char* unit, int32_t formula, double quantity = 0) {
    EstItem item = NewItem();
    item.minorSection = 3300;
    std::snprintf(item.description, sizeof item.description, "%s", description);
    UnitFieldSetFromName(&item.takeoffUnit, kUnitHowOwn, unit);
    item.formulaCode = formula;
    item.quantity = quantity;
    return item;
  }
  // An assembly in the estimate's assembly list: its index.
  static int16_t Assembly(const char* name, const char* code = "") {
    EstItem a = MakeItem(name, "sqft", 0);
    std::snprintf(a.itemCode, sizeof a.itemCode, "%s", code);
    ItemClearSums(&a, kAssemblyRecordType);
    // Entry 0 is "(No Assembly)": the record's own index, as adding one writes it.
    int16_t own = static_cast<int16_t>(TableCount(ShellGet()->doc.handle, kTableLists, kAssemblyListType));
    // The count taken before the append is the index the new record will get: with only entry 0 in
    // the list the count is 1, and the record lands at 1. Nothing may be appended to this list
    // between the count and the append, or the stored index and the returned one would differ.
    std::memcpy(reinterpret_cast<uint8_t*>(&a) + kOffAssemblyIndex, &own, sizeof own);
    int32_t at = -1;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. If the append fails without setting `at`, the caller gets -1.
    EXPECT_EQ(RecordsAppend(ShellGet()->doc.handle, kTableLists, kAssemblyListType, 1, &a, sizeof a, &at), kDone);
    return static_cast<int16_t>(at);
  }
  // Appends the items and shows them.
  void Add(std::vector<EstItem> items) {
    // Each item goes to the table of its own record type. A failed ASSERT leaves only this helper,
    // and the test that called it goes on.
    for (EstItem& item : items) {
      int32_t first = 0;
      ASSERT_EQ(RecordsAppend(ShellGet()->doc.handle, 0, item.recordType, 1, &item, sizeof item, &first), kDone);
    }
    // The rows are rebuilt from the records first and the view is refilled after that. Row numbers
    // taken before a call to Add may no longer hold, which is why tests find rows by description.
    ASSERT_EQ(ViewSheetRowsRebuild(), kDone);
    ViewRefill();
    Drain();
  }
  // The row showing the item described so (-1 none).
  static int Row(const char* description) {
    // Searches from the top and returns the first match, so the descriptions within one test must
    // differ. Rows without data are passed over. The item is copied out before use, so the row's
    // bytes need not be aligned for an EstItem.
    int n = static_cast<int>(SendMessage(Grid(), SPM_GETROWCOUNT, 0, 0));
    for (int r = 0; r < n; ++r) {
      auto* row = reinterpret_cast<const SpreadRow*>(SendMessage(Grid(), SPM_GETROW, static_cast<WPARAM>(r), 0));
      if (!row || !row->data) continue;
      EstItem item;
      std::memcpy(&item, row->data, sizeof item);
      if (std::strcmp(item.description, description) == 0) return r;
    }
    return -1;
  }
  // Returns a copy, which does not follow later changes to the row. If the grid gives no row or no
  // data the item is all zeros, so Quantity then reads 0 just as for a row nothing was added to.
  static EstItem RowItem(int row) {
    EstItem item{};
    auto* r = reinterpret_cast<const SpreadRow*>(SendMessage(Grid(), SPM_GETROW, static_cast<WPARAM>(row), 0));
    if (r && r->data) std::memcpy(&item, r->data, sizeof item);
    return item;
  }
  static void Select(const char* description) {
    int row = Row(description);
    ASSERT_GE(row, 0) << description;
    SendMessage(Grid(), SPM_SETCURRENT, static_cast<WPARAM>(row), 0);
    Drain();
  }
  // Types `text` into variable box i (1-based) through the queue.
  static void Type(int i, const char* text) {
    HWND box = Item(kPaneVarFirst + i - 1);
    SetFocus(box);
    // Selects the whole text so that the first character typed replaces the old value. An empty
    // `text` posts nothing and leaves the box as it was; a test that wants an empty box sets its
    // text directly.
    SendMessage(box, EM_SETSEL, 0, -1);
    // The cast to unsigned char keeps a character above 127 from being sign-extended into the
    // message's WPARAM.
    for (const char* p = text; *p; ++p) PostMessage(box, WM_CHAR, static_cast<unsigned char>(*p), 1);
    Drain();
  }
  static void Click(int id) {
    // Sends the notification a button would send, without pressing it. The focus does not move to
    // the button and its enabled state is not consulted, so any focus change seen afterwards is
    // the pane's own doing.
    SendMessage(Pane(), WM_COMMAND, static_cast<WPARAM>(id), CommandLParam(Item(id), BN_CLICKED));
    Drain();
  }
  static std::string Text(int id) {
    char t[128];
    GetDlgItemText(Pane(), id, t, sizeof t);
    return t;
  }
  static bool Visible(int id) { return IsWindowVisible(Item(id)) != 0; }
  static bool Enabled(int id) { return IsWindowEnabled(Item(id)) != 0; }
  static std::string StatusError() {
    char t[300] = "";
    HWND bar = GetDlgItem(Main(), kStatusBarId);
    if (bar) SendMessage(bar, SBM_GETERROR, sizeof t, reinterpret_cast<LPARAM>(t));
    return t;
  }
  static double Quantity(const char* description) { return RowItem(Row(description)).quantity; }

  std::unique_ptr<TempDir> home_;
};

// ---- Setting up for a row ---------------------------------------------------------------------------------------

TEST_F(TakeoffPaneTest, EachKindOfRowSetsThePaneUp) {
  int16_t index = Assembly("Assembly row");
  EstItem member = MakeItem("Member row", "sqft", 1);
  std::memcpy(reinterpret_cast<uint8_t*>(&member) + kOffAssemblyIndex, &index, sizeof index);
  // Codes 4, 0 and 9999 stand for the three outcomes without an assembly: a formula that is found,
  // no formula at all, and one that is looked up in vain and reported.
  Add({MakeItem("Wall", "sqft", 4), MakeItem("No formula", "each", 0), MakeItem("Lost formula", "each", 9999), member});
  const std::string lostFormula = StringFind(kMsgItemFormulaNotFound);
  const std::string lostAssembly = StringFind(kMsgItemAssemblyNotFound);
  // The last case repeats "Wall": after rows that hide the boxes and disable the buttons,
  // everything must come back. The text checks after the loop also depend on the wall being the
  // row left selected.
  struct Case {
    const char* row;
    bool chooser, memberChooser, add;
    int boxes;  // variable boxes shown
    std::string error;
  } cases[] = {
      {"Wall", true, false, true, 3, ""},
      {"No formula", true, false, false, 0, ""},
      {"Lost formula", true, false, false, 0, lostFormula},
      {"(No Assembly)", false, false, false, 0, ""},
      {"Assembly row", false, true, false, 0, lostAssembly},
      {"Member row", false, true, false, 0, lostAssembly},
      {"Wall", true, false, true, 3, ""},
  };
  for (const Case& c : cases) {
    // Clears the message of the previous row, so that the text read below comes from this
    // selection alone.
    StatusBarMainError(nullptr);
    Select(c.row);
    EXPECT_EQ(Visible(kPaneFormulaChooser), c.chooser) << c.row;
    EXPECT_EQ(Visible(kPaneMemberChooser), c.memberChooser) << c.row;
    EXPECT_EQ(Enabled(kPaneAdd), c.add) << c.row;
    EXPECT_EQ(Enabled(kPaneSubtract), c.add) << c.row;
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(Visible(kPaneVarFirst + i - 1), i <= c.boxes) << c.row << " box " << i;
      EXPECT_EQ(Enabled(kPaneVarFirst + i - 1), i <= c.boxes) << c.row << " box " << i;
    }
    EXPECT_EQ(StatusError(), c.error) << c.row;
  }
  // The wall's formula: names, units and the name box.
  EXPECT_EQ(Text(kPaneVarNameFirst), "Length");
  EXPECT_EQ(Text(kPaneVarUnitFirst), "ft");
  EXPECT_EQ(Text(kPaneVarNameFirst + 2), "Openings");
  EXPECT_EQ(Text(kPaneVarUnitFirst + 2), "sqft");
  EXPECT_EQ(Text(kPaneResultUnit), "sqft");
  EXPECT_EQ(Text(kPaneNameBox), "Wall Area Less Openings");
  EXPECT_EQ(Text(kPaneResult), "0.0000");
  EXPECT_TRUE(Visible(kPaneResult));
}

TEST_F(TakeoffPaneTest, ARefreshWithAnAssemblyHeadingRowMakesTheRowBelowCurrent) {
  Add({MakeItem("Wall", "sqft", 4)});
  int row = Row("(No Assembly)");
  ASSERT_GE(row, 0);
  ASSERT_EQ(Row("Wall"), row + 1);
  // The refresh counts rows from 1 in its LPARAM, while the grid counts from 0. Here row + 1
  // therefore names the heading itself, and the same number in the checks below, read from 0, is
  // the wall beneath it.
  SendMessage(Pane(), kPaneRefresh, 0, row + 1);
  Drain();
  auto current = static_cast<uintptr_t>(SendMessage(Grid(), SPM_GETCURRENT, 0, 0));
  // The current row is in the low word of the reply; the rest is cut off before comparing.
  EXPECT_EQ(static_cast<int>(LOWORD(current)), row + 1);
  EXPECT_EQ(State()->row, row + 1);
  EXPECT_EQ(GetFocus(), Item(kPaneVarFirst)) << "the first box gets the focus";
  // The low word of the reply is the default button's id; the high word only says that there is
  // one.
  EXPECT_EQ(SendMessage(Pane(), DM_GETDEFID, 0, 0) & 0xFFFF, kPaneAdd);
}

// ---- Typing, evaluating, adding -----------------------------------------------------------------------------------

TEST_F(TakeoffPaneTest, TypedValuesEvaluateAndAddAccumulatesTheShownResult) {
  Add({MakeItem("Wall", "sqft", 4)});
  Select("Wall");
  Type(1, "1,2 ft");  // commas and spaces dropped: 12
  // 12 * 8.123456 is 97.481472, which the result box shows as 97.4815. The extra decimals make the
  // difference between adding the shown value and adding the exact one visible.
  Type(2, "8.123456");
  EXPECT_EQ(Text(kPaneResult), "97.4815");
  WindowSaveImage(Main(), TARVIK_SHOTS "/takeoff-pane.png");
  double value;
  // Slot 1 of `eval` belongs to the first box, so slots and the 1-based box numbers agree.
  std::memcpy(&value, &State()->eval[1], sizeof value);
  EXPECT_EQ(value, 12);
  Click(kPaneAdd);
  EXPECT_DOUBLE_EQ(Quantity("Wall"), 97.4815) << "the shown result, rounded to 4 decimals";
  // After an Add both the focus and the default button are on Next, so pressing Enter moves on
  // instead of adding the same quantity again.
  EXPECT_EQ(GetFocus(), Item(kPaneNext));
  EXPECT_EQ(SendMessage(Pane(), DM_GETDEFID, 0, 0) & 0xFFFF, kPaneNext);
  Click(kPaneAdd);
  EXPECT_DOUBLE_EQ(Quantity("Wall"), 2 * 97.4815) << "the second Add adds to the first";
  Click(kPaneSubtract);
  EXPECT_DOUBLE_EQ(Quantity("Wall"), 97.4815);
  EXPECT_DOUBLE_EQ(State()->baseQuantity, 97.4815);
  EXPECT_TRUE(boxes.empty()) << "equal units ask nothing";
  // Written back: the quantity is the file's, not only the cached copy's.
  ASSERT_EQ(ItemCacheFlush(ShellGet()->doc.handle), kDone);
  // Dropping the cached copies after the flush forces the next Quantity to read what was stored.
  ItemCacheInvalidate(ShellGet()->doc.handle);
  EXPECT_DOUBLE_EQ(Quantity("Wall"), 97.4815);
  // An empty box reads as 0: the result follows, and adding 0 changes nothing.
  SetDlgItemText(Pane(), kPaneVarFirst, "");
  Drain();
  EXPECT_EQ(Text(kPaneResult), "0.0000");
  Click(kPaneAdd);
  EXPECT_DOUBLE_EQ(Quantity("Wall"), 97.4815);
}

TEST_F(TakeoffPaneTest, EvaluationFailuresGoToTheStatusBarAndTheResultStays) {
  Add({MakeItem("Wall", "sqft", 4)});
  Select("Wall");
  Type(1, "10");
  Type(2, "2");
  EXPECT_EQ(Text(kPaneResult), "20.0000");
  EXPECT_EQ(StatusError(), "");
  // A stream the evaluator cannot read: its message in the status bar.
  auto buffer = static_cast<HGLOBAL>(State()->assemblyBuffer);
  // The pane evaluates from the formula record held in this global memory block, so changing it
  // there changes the next evaluation. The whole record is saved first, to be put back further
  // down.
  auto* image = static_cast<uint8_t*>(GlobalLock(buffer)) + kTakeoffImageAt;
  FormulaRecord saved;
  std::memcpy(&saved, image, sizeof saved);
  // Overwrites only the first byte of the stream; the variables and units of the record stay
  // valid, so the pane keeps its boxes.
  image[offsetof(FormulaRecord, stream)] = 0xEE;
  GlobalUnlock(buffer);
  Type(1, "11");
  EXPECT_NE(StatusError(), "");
  // 11 * 2 would be 22; the 20.0000 is still that of 10 * 2, the last evaluation that worked.
  EXPECT_EQ(Text(kPaneResult), "20.0000") << "the result box keeps its value";
  std::memcpy(static_cast<uint8_t*>(GlobalLock(buffer)) + kTakeoffImageAt, &saved, sizeof saved);
  GlobalUnlock(buffer);
  Type(1, "12");
  EXPECT_EQ(StatusError(), "") << "a success clears the error";
  EXPECT_EQ(Text(kPaneResult), "24.0000");
  // A typed value equal to the stored one (0) still evaluates when nothing was yet.
  Select("Wall");
  Type(1, "0");
  EXPECT_EQ(Text(kPaneResult), "0.0000");
}

// The item's unit against the formula's sqft result.
TEST_F(TakeoffPaneTest, UnitQuestionsConvertAddAsItIsOrCancel) {
  // Each case computes 9 * 10 = 90 sqft. A square yard is 9 sqft, so Yes adds 90 / 9 = 10, No or
  // OK adds 90 unconverted, and Cancel leaves the quantity at 0. `questions` and `message` say
  // whether a box appears and which one.
  struct Case {
    const char* name;
    const char* unit;
    std::vector<int> answers;
    size_t questions;
    Code message;
    double quantity;
  } cases[] = {
      {"equivalent", "sqft", {}, 0, 0, 90},
      {"convertible, Yes", "sqyd", {IDYES}, 1, kMsgUnitConvertItem, 10},
      {"convertible, No", "sqyd", {IDNO}, 1, kMsgUnitConvertItem, 90},
      {"convertible, Cancel", "sqyd", {IDCANCEL}, 1, kMsgUnitConvertItem, 0},
      {"not convertible, OK", "each", {IDOK}, 1, kMsgUnitNoConvertItem, 90},
      {"not convertible, Cancel", "each", {IDCANCEL}, 1, kMsgUnitNoConvertItem, 0},
  };
  std::vector<EstItem> items;
  for (const Case& c : cases) items.push_back(MakeItem(c.name, c.unit, 4));
  Add(items);
  for (const Case& c : cases) {
    Select(c.name);
    Type(1, "9");
    Type(2, "10");
    // Emptied after the typing, so that only questions raised by Add are counted.
    boxes.clear();
    answers = c.answers;
    Click(kPaneAdd);
    EXPECT_EQ(boxes.size(), c.questions) << c.name;
    // A failed EXPECT does not stop the loop, so boxes[0] is read only if there is one.
    if (c.questions && !boxes.empty()) {
      char want[300];
      MessageFormat(want, sizeof want, c.message, c.unit, "sqft");
      EXPECT_EQ(boxes[0].text, want) << c.name;
      // The mask keeps just the bits that choose the buttons; icon and default button are not
      // compared.
      EXPECT_EQ(boxes[0].style & MB_TYPEMASK,
                static_cast<UINT>(c.message == kMsgUnitConvertItem ? MB_YESNOCANCEL : MB_OKCANCEL))
          << c.name;
    }
    EXPECT_NEAR(Quantity(c.name), c.quantity, 1e-9) << c.name;
  }
}

// ---- Assemblies --------------------------------------------------------------------------------------------------

// "PART1" of the sample database: Length * Height - Openings, and members
// 1 (studs, the same), 2 (board, 2.2 times it) and 6 (base, 2 * Length).
TEST_F(TakeoffPaneTest, OneAddOnAnAssemblyRowAddsEveryMemberItsOwnExpression) {
  int16_t part = Assembly("Partition", "PART1");
  int16_t other = Assembly("Other");
  // The order matters. M4 belongs to the other assembly and comes between M3 and M5, so M5 shows
  // that Add stops at the first foreign row instead of picking out every row with the right index.
  Add({Member("M1 studs", "sqft", part, 1), Member("M2 board", "sqyd", part, 2), Member("M3 base", "lnft", part, 6),
       Member("M4 elsewhere", "sqft", other, 1), Member("M5 studs again", "sqft", part, 1)});
  ASSERT_EQ(Row("M1 studs"), Row("Partition") + 1) << "the members under their assembly's row";
  ASSERT_EQ(Row("M3 base"), Row("Partition") + 3);
  Select("Partition");
  EXPECT_TRUE(Visible(kPaneMemberChooser));
  EXPECT_FALSE(Visible(kPaneFormulaChooser));
  EXPECT_EQ(StatusError(), "");
  EXPECT_EQ(Text(kPaneVarNameFirst), "Length");
  ASSERT_TRUE(Enabled(kPaneAdd));
  Type(1, "10");
  Type(2, "8");
  EXPECT_EQ(Text(kPaneResult), "80.0000");
  // One answer is enough: only M2, kept in sqyd against a result in sqft, has a unit that differs.
  // A second question would get Cancel and fail the count below.
  answers = {IDYES};
  boxes.clear();
  Click(kPaneAdd);
  // The assembly's own row takes its result too, 10 * 8 = 80. Then M1 gets the same 80, M2 gets
  // 2.2 * 80 = 176 sqft turned into about 19.5556 sqyd, and M3 gets 2 * 10 = 20.
  EXPECT_DOUBLE_EQ(Quantity("Partition"), 80);
  EXPECT_DOUBLE_EQ(Quantity("M1 studs"), 80);
  EXPECT_NEAR(Quantity("M2 board"), 176.0 / 9, 1e-5) << "converted after the question (the table's factor)";
  EXPECT_DOUBLE_EQ(Quantity("M3 base"), 20);
  ASSERT_EQ(boxes.size(), 1u);
  char want[300];
  MessageFormat(want, sizeof want, kMsgUnitConvertMember, 2, "sqyd", "sqft");
  EXPECT_EQ(boxes[0].text, want) << "the member number the row carries";
  EXPECT_DOUBLE_EQ(Quantity("M4 elsewhere"), 0) << "another assembly's row ends the loop";
  EXPECT_DOUBLE_EQ(Quantity("M5 studs again"), 0) << "rows after it are not reached";
  // The assembly's own formula is current again, with the same values.
  EXPECT_EQ(Text(kPaneResult), "80.0000");
  // The base quantity is the assembly row's 80 again and not the 20 of M3, the last member
  // handled.
  EXPECT_DOUBLE_EQ(State()->baseQuantity, 80);
  // A member row shows its own expression.
  Select("M2 board");
  Type(1, "10");
  Type(2, "8");
  EXPECT_EQ(Text(kPaneResult), "176.0000");
}

// ---- Moving -------------------------------------------------------------------------------------------------------

TEST_F(TakeoffPaneTest, NextAndPreviousMoveAndShiftSkipsRowsWithQuantities) {
  // The quantities lie on both sides of what Shift treats as empty: 0.5 and -2 count as filled in,
  // so a negative quantity is skipped like a positive one, while 0.000001 still counts as none.
  Add({MakeItem("A", "sqft", 4, 0), MakeItem("B", "sqft", 4, 0.5), MakeItem("C", "sqft", 4, -2),
       MakeItem("D", "sqft", 4, 0.000001), MakeItem("E", "sqft", 4, 3)});
  int a = Row("A"), e = Row("E");
  ASSERT_GE(a, 0);
  ASSERT_EQ(Row("D"), a + 3) << "the rows in the order added";
  auto current = [] {
    return static_cast<int>(LOWORD(static_cast<uintptr_t>(SendMessage(Grid(), SPM_GETCURRENT, 0, 0))));
  };
  // The button's command while Shift is held: the key state is that of the
  // last key message read.
  auto shifted = [](int id) {
    // Click carries no key state, so Shift is pressed and released on the button's widget around
    // it. The Drain before the click makes the loop read the key press, and the one after the
    // release keeps later clicks from still counting as shifted.
    QWidget* w = WndGet(Item(id))->widget;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(w, &down);
    Drain();
    Click(id);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
    Drain();
  };
  Select("A");
  Click(kPaneNext);
  EXPECT_EQ(current(), a + 1);
  EXPECT_EQ(GetFocus(), Item(kPaneVarFirst));
  Click(kPanePrevious);
  EXPECT_EQ(current(), a);
  shifted(kPaneNext);
  EXPECT_EQ(current(), a + 3) << "past 0.5 and -2, onto 0.000001";
  Select("E");
  shifted(kPaneNext);
  EXPECT_EQ(current(), e) << "the last row stays";
  // D lies directly before E and counts as empty, so the move stops there at once.
  shifted(kPanePrevious);
  EXPECT_EQ(current(), a + 3);
}

// ---- The keyboard filter ------------------------------------------------------------------------------------------

TEST_F(TakeoffPaneTest, KeypadEnterTabsThroughTheBoxesAndKeypadPlusAdds) {
  Add({MakeItem("Wall", "sqft", 4)});
  Select("Wall");
  Type(1, "3");
  Type(2, "4");
  // Hands the filter a key message for the window that has the focus, without going through the
  // queue. Bit 24 of the LPARAM marks an extended key, which is how keypad Enter differs from the
  // main Enter key; the 1 is the repeat count. The return value says whether the filter took the
  // message.
  auto key = [](UINT message, WPARAM vk, bool extended) {
    MSG m{};
    m.hwnd = GetFocus();
    m.message = message;
    m.wParam = vk;
    m.lParam = 1 | (extended ? LPARAM{1} << 24 : 0);
    return TakeoffPaneKeyFilter(Pane(), &m);
  };
  SetFocus(Item(kPaneVarFirst));
  EXPECT_TRUE(key(WM_KEYDOWN, VK_RETURN, true));
  key(WM_KEYUP, VK_RETURN, true);
  EXPECT_EQ(GetFocus(), Item(kPaneVarFirst + 1)) << "keypad Enter moves on like Tab";
  SetFocus(Item(kPaneAdd));
  // With the focus on Add, the key press and its release are both taken, and the Add itself is
  // only posted. That is why the quantity is still 0 until the Drain, then 3 * 4 = 12; the same on
  // Subtract brings it back to 0.
  EXPECT_TRUE(key(WM_KEYDOWN, VK_ADD, false));
  EXPECT_TRUE(key(WM_KEYUP, VK_ADD, false));
  EXPECT_DOUBLE_EQ(Quantity("Wall"), 0) << "posted, not yet run";
  Drain();
  EXPECT_DOUBLE_EQ(Quantity("Wall"), 12);
  SetFocus(Item(kPaneSubtract));
  EXPECT_TRUE(key(WM_KEYDOWN, VK_SUBTRACT, false));
  Drain();
  EXPECT_DOUBLE_EQ(Quantity("Wall"), 0);
  // Keypad + elsewhere is an ordinary key.
  SetFocus(Item(kPaneVarFirst));
  MSG m{Item(kPaneVarFirst), WM_KEYDOWN, VK_ADD, 1, 0, {}};
  EXPECT_TRUE(TakeoffPaneKeyFilter(Pane(), &m)) << "taken by the dialog's keyboard handling";
  // The filter gets the message by address and could change it; here the key code must come back
  // as it went in.
  EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_ADD));
  // Alt+M: the hidden formula box passes the focus to the grid.
  SetFocus(Item(kPaneFormulaBox));
  Drain();
  EXPECT_EQ(GetFocus(), Grid());
}

// ---- Gross costs --------------------------------------------------------------------------------------------------

TEST_F(TakeoffPaneTest, WhileGrossCostsShowTheFormulaIsHiddenAndAddIsDisabled) {
  Add({MakeItem("Wall", "sqft", 4)});
  Select("Wall");
  SettingsCurrent()->quiet = 1;
  // The command is a toggle: this call turns gross costs on and the same call further down turns
  // them off. The pane is refreshed after each, with the wall's row counted from 1.
  ASSERT_EQ(DispatchCommand(Main(), kCmdGrossCosts, 0, 0), kDone);
  SendMessage(Pane(), kPaneRefresh, 0, Row("Wall") + 1);
  Drain();
  EXPECT_FALSE(Visible(kPaneFormulaChooser));
  EXPECT_FALSE(Visible(kPaneMemberChooser));
  EXPECT_FALSE(Visible(kPaneResult));
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(Visible(kPaneVarFirst + i));
  EXPECT_FALSE(Enabled(kPaneAdd));
  EXPECT_FALSE(Enabled(kPaneSubtract));
  ASSERT_EQ(DispatchCommand(Main(), kCmdGrossCosts, 0, 0), kDone);
  SendMessage(Pane(), kPaneRefresh, 0, Row("Wall") + 1);
  Drain();
  EXPECT_TRUE(Visible(kPaneVarFirst));
  EXPECT_TRUE(Enabled(kPaneAdd));
}

// ---- Work breakdown -----------------------------------------------------------------------------------------------

TEST_F(TakeoffPaneTest, AcceptSetsTheLocationOfTheSelectedRowsAfterAskingAboutANewName) {
  Add({MakeItem("A", "sqft", 4), MakeItem("B", "sqft", 4), MakeItem("C", "sqft", 4)});
  HWND combo = Item(kPaneWbsComboFirst);
  ASSERT_TRUE(IsWindowVisible(combo));
  EXPECT_EQ(Text(kPaneWbsLabelFirst), "Location");
  // An item's work breakdown values are indexed by list type less 40.
  constexpr int kLocation = kLocationListType - 40;
  // Rows A and B selected: A current, the selection ending on B.
  Select("A");
  // Moves only the end of the selection. A stays the current row, so the range is A to B and C
  // lies outside it.
  SendMessage(Grid(), SPM_SETSELEND, static_cast<WPARAM>(Row("B")), 0);
  SetWindowText(combo, "North wing");
  answers = {IDYES};
  Click(kPaneAccept);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Location"), std::string::npos) << boxes[0].text;
  int16_t north = RowItem(Row("A")).wbs[kLocation];
  // 0 means no location, as on C, so a new entry must get a higher index.
  EXPECT_GT(north, 0);
  EXPECT_EQ(RowItem(Row("B")).wbs[kLocation], north);
  EXPECT_EQ(RowItem(Row("C")).wbs[kLocation], 0) << "outside the selection";
  char entry[64];
  // Looks the index up in the estimate's list, which shows that the name itself was stored and not
  // just a number on the rows.
  ASSERT_EQ(EstimateListEntryText(ShellGet()->doc.handle, kLocationListType, north, entry, sizeof entry), kDone);
  EXPECT_STREQ(entry, "North wing");
  // Declining a new name changes nothing; Cancel shows the row's value again.
  Select("A");
  SetWindowText(combo, "South wing");
  answers = {IDNO};
  Click(kPaneAccept);
  EXPECT_EQ(RowItem(Row("A")).wbs[kLocation], north);
  Click(kPaneCancel);
  char shown[64];
  GetWindowText(combo, shown, sizeof shown);
  EXPECT_STREQ(shown, "North wing");
}

// ---- The state record -------------------------------------------------------------------------------------------

TEST_F(TakeoffPaneTest, TheStateRecordCarriesTheRowValuesAndNoAddressAtItsOffsets) {
  Add({MakeItem("Wall", "sqft", 4, 7)});
  Select("Wall");
  Type(1, "2");
  Type(2, "3");
  // Points into the live record, so the readers below see the values after the typing. They copy
  // the bytes out because a plain offset promises no alignment.
  const auto* bytes = reinterpret_cast<const uint8_t*>(State());
  auto word = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, bytes + at, 2);
    return v;
  };
  auto real = [&](size_t at) {
    double v;
    std::memcpy(&v, bytes + at, 8);
    return v;
  };
  // The record keeps the grid's handle in 16 bits, so the handle is cut to that size for the
  // comparison.
  EXPECT_EQ(word(0), static_cast<uint16_t>(Grid()));
  EXPECT_EQ(static_cast<int16_t>(word(4)), Row("Wall"));
  EXPECT_EQ(real(16), 7) << "base quantity";
  // 2 * 3 = 6, with the two typed values in the next two 8-byte slots. The base quantity above
  // stays at the item's 7 because nothing has been added.
  EXPECT_EQ(real(56), 6) << "the result";
  EXPECT_EQ(real(64), 2);
  EXPECT_EQ(real(72), 3);
  EXPECT_EQ(word(180), kPaneViewTakeoff);
  EXPECT_NE(word(238), 0) << "the buffer's 16-bit handle";
  EXPECT_EQ(word(242), 0) << "an English item";
  // A module that writes a wild tag or image offset into the record gets no
  // formula, not a wild read.
  TakeoffPaneState* s = State();
  TakeoffViewRecord saved = s->view;
  // With this offset the pane finds no formula. 5 * 3 would show 15.0000, but the box keeps
  // 6.0000. Once the saved view is back, typing 4 gives 4 * 3 = 12.
  s->view.imageAt = 0xFFF0;
  Type(1, "5");
  EXPECT_EQ(Text(kPaneResult), "6.0000") << "nothing evaluated";
  s->view = saved;
  Type(1, "4");
  EXPECT_EQ(Text(kPaneResult), "12.0000");
}

}  // namespace

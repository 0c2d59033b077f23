// The takeoff pane's module messages in the real main window, on the sample
// database and a new estimate: quantities pushed through Add and Subtract,
// measurements converted for the current formula, the formula shown and
// evaluated for the module, the row's item, work breakdown and raw data, and
// the pane state by offset.
#include "takeoff/takeoff_digitizer.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "estimate/item.h"
#include "itemdb/item_db_open.h"
#include "platform/os/core_init.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "sheet/spread.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/startup.h"
#include "shell/view_providers.h"
#include "shell/view_show.h"
#include "store/est_format.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "support/new_item.h"
#include "support/temp_dir.h"
#include "takeoff/takeoff_pane.h"

namespace {

// Plays the part of a takeoff module: it sends the pane's messages to a running main window and
// checks the replies, the pane's texts and the estimate. SetUp starts the shell with a fresh home
// directory, replaces the dialogs with hooks and opens a new estimate in the takeoff view. A test
// then appends records with Add, makes one current with Select, and talks to the pane through
// Send, StateGet, StateSet and Base. Select must come before messages that act on the current
// item.
class TakeoffDigitizerTest : public testing::Test {
 public:
  // The texts of the message boxes shown so far. Static, because the hook that fills it is a
  // lambda without captures.
  static inline std::vector<std::string> boxes;

 protected:
  void SetUp() override {
    home_ = std::make_unique<TempDir>();
    // Set before CoreInit and the shell's start, so that they run with this test's own directory.
    setenv("TARVIK_HOME", home_->path(), 1);
    setenv("TARVIK_SAMPLE_DIR", TARVIK_TEST_SAMPLE_DIR, 1);
    CoreInit();
    ShellReset();
    SettingsDefaults(SettingsCurrent());
    UiStart();
    boxes.clear();
    // Answers OK at once, so a question neither blocks the test nor needs a user; the text is kept
    // to show that it was asked.
    g_hookShellMessageBox.Set([](void*, HWND, const char* text, const char*, UINT) {
      boxes.push_back(text);
      return static_cast<int>(IDOK);
    });
    // File dialogs return false at once and do not wait for a user.
    g_hookFileDialogRun.Set([](void*, QFileDialog*) { return false; });
    g_hookMessageBeep.Set([](void*, UINT) {});
    CommandLine cl{};
    cl.noSplash = true;
    ASSERT_EQ(StartupRun(cl), -1);
    Drain();
    ASSERT_EQ(DispatchCommand(Main(), kCmdFileNew, 0, 0), kDone);
    ASSERT_EQ(ShellGet()->view, kViewTakeoff);
    ASSERT_TRUE(Pane());
  }
  void TearDown() override {
    Shell* s = ShellGet();
    // TearDown also runs when SetUp stopped at a failed assertion, and then there may be no main
    // window.
    if (s->main) {
      MainShutdown();
      DestroyWindow(s->main);
    }
    // Handles what destroying the window left in the queue while the shell and the item database
    // are still there.
    Drain();
    ItemDbShutdown();
    ShellReset();
    CoreInit();
  }
  static void Drain() {
    MSG m;
    for (int i = 0; i < 2000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static HWND Main() { return ShellGet()->main; }
  static HWND Pane() { return ShellGet()->pane; }
  static HWND Grid() { return ShellGet()->grid; }
  static LRESULT Send(UINT msg, WPARAM wp, const void* block) {
    LRESULT r = SendMessage(Pane(), msg, wp, reinterpret_cast<LPARAM>(block));
    // Lets any work that the handler posted finish before the caller looks at the result.
    Drain();
    return r;
  }

  static EstItem MakeItem(const char* description, const char* unit, int32_t formula, double quantity = 0) {
    EstItem item = NewItem();
    item.minorSection = 3300;
    std::snprintf(item.description, sizeof item.description, "%s", description);
    UnitFieldSetFromName(&item.takeoffUnit, kUnitHowOwn, unit);
    item.formulaCode = formula;
    item.quantity = quantity;
    return item;
  }
  void Add(std::vector<EstItem> items) {
    for (EstItem& item : items) {
      int32_t first = 0;
      ASSERT_EQ(RecordsAppend(ShellGet()->doc.handle, 0, item.recordType, 1, &item, sizeof item, &first), kDone);
    }
    // The records went straight to the store, so the sheet's rows have to be rebuilt and refilled
    // before Row can find them.
    ASSERT_EQ(ViewSheetRowsRebuild(), kDone);
    ViewRefill();
    Drain();
  }
  static int Row(const char* description) {
    int n = static_cast<int>(SendMessage(Grid(), SPM_GETROWCOUNT, 0, 0));
    for (int r = 0; r < n; ++r) {
      auto* row = reinterpret_cast<const SpreadRow*>(SendMessage(Grid(), SPM_GETROW, static_cast<WPARAM>(r), 0));
      // Rows without a record behind them are passed over; -1 means that no row has the
      // description.
      if (row && row->data && std::strcmp(static_cast<const EstItem*>(row->data)->description, description) == 0)
        return r;
    }
    return -1;
  }
  static EstItem RowItem(int row) {
    EstItem item{};
    auto* r = reinterpret_cast<const SpreadRow*>(SendMessage(Grid(), SPM_GETROW, static_cast<WPARAM>(row), 0));
    // Returns a copy, which stays valid when the sheet changes later. A row without data gives an
    // item of zeros and no failure.
    if (r && r->data) std::memcpy(&item, r->data, sizeof item);
    return item;
  }
  static void Select(const char* description) {
    int row = Row(description);
    ASSERT_GE(row, 0) << description;
    SendMessage(Grid(), SPM_SETCURRENT, static_cast<WPARAM>(row), 0);
    Drain();
  }
  static double Quantity(const char* description) { return RowItem(Row(description)).quantity; }
  static std::string Text(int id) {
    char t[128];
    GetDlgItemText(Pane(), id, t, sizeof t);
    return t;
  }
  // The pane state's bytes through 1136, and a write through 1137.
  static std::vector<uint8_t> StateGet(uint16_t offset, uint16_t length) {
    // The block holds the offset in bytes 0 and 1, the length in bytes 2 and 3, and the data from
    // TARVIK_STATE_DATA on. The 0xEE filling shows whether the pane wrote anything.
    std::vector<uint8_t> block(TARVIK_STATE_DATA + length, 0xEE);
    std::memcpy(&block[0], &offset, 2);
    std::memcpy(&block[2], &length, 2);
    Send(TARVIK_PANE_STATE_GET, 0, block.data());
    return std::vector<uint8_t>(block.begin() + TARVIK_STATE_DATA, block.end());
  }
  static void StateSet(uint16_t offset, const void* data, uint16_t length) {
    std::vector<uint8_t> block(TARVIK_STATE_DATA + length);
    std::memcpy(&block[0], &offset, 2);
    std::memcpy(&block[2], &length, 2);
    std::memcpy(&block[TARVIK_STATE_DATA], data, length);
    Send(TARVIK_PANE_STATE_SET, 0, block.data());
  }
  static double Base() {
    // Stays -1 if the pane does not answer, a value that no test expects.
    double b = -1;
    Send(TARVIK_PANE_GET_BASE, 0, &b);
    return b;
  }

  std::unique_ptr<TempDir> home_;
};

TEST_F(TakeoffDigitizerTest, PushAddsTheShownResultWithoutTheUnitQuestionUnlessAsked) {
  // Formula 2 gives lnft; the item is counted in each: not convertible.
  Add({MakeItem("Fence", "each", 2, 1)});
  Select("Fence");
  // Element 0 is the result and elements 1 to 6 are the formula's variables.
  TarvikPush push{{12.345678, 12.345678, 2, 3, 4, 5, 6}};
  // With wParam 1 the result is added and with 0 it is subtracted. What counts is the result as
  // shown, 12.3457, so 1 becomes 13.3457 and not 13.345678.
  Send(TARVIK_PANE_PUSH, 1, &push);
  EXPECT_EQ(Text(kPaneResult), "12.3457");
  EXPECT_DOUBLE_EQ(Quantity("Fence"), 13.3457) << "the shown result, added as it is";
  EXPECT_TRUE(boxes.empty());
  EXPECT_DOUBLE_EQ(Base(), 13.3457);
  // 56 bytes are the seven doubles of the push, which the pane keeps as its own values.
  std::vector<uint8_t> eval = StateGet(TARVIK_PANE_EVAL, 56);
  double values[7];
  std::memcpy(values, eval.data(), sizeof values);
  EXPECT_EQ(values[2], 2);
  EXPECT_EQ(values[6], 6);
  EXPECT_EQ(StateGet(TARVIK_PANE_FLAGS, 1)[0] & 1, 0) << "the pushed bit lasts only while adding";

  // Subtracting takes the same path: 13.3457 - 3.3457 = 10.
  push.values[0] = 3.3457;
  Send(TARVIK_PANE_PUSH, 0, &push);
  EXPECT_DOUBLE_EQ(Quantity("Fence"), 10);

  // Bit 1 asks the question anyway; OK adds as it is.
  uint8_t ask = 2;
  StateSet(TARVIK_PANE_FLAGS, &ask, 1);
  // The block still holds 3.3457, so the quantity returns from 10 to 13.3457. The units cannot be
  // converted, so OK adds the number unchanged.
  Send(TARVIK_PANE_PUSH, 1, &push);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_DOUBLE_EQ(Quantity("Fence"), 13.3457);
  // Written through to the estimate.
  ASSERT_EQ(ItemCacheFlush(ShellGet()->doc.handle), kDone);
  // Drops the cached records after the flush, so the next read has to come from the store.
  ItemCacheInvalidate(ShellGet()->doc.handle);
  EXPECT_DOUBLE_EQ(Quantity("Fence"), 13.3457);
}

// A 20 ft by 10 ft room. The module sends twelve times the length in feet
// (inches of travel) and, by the same number, twelve times the area in
// square feet: perimeter 60 ft is 720, area 200 sqft is 2400.
TEST_F(TakeoffDigitizerTest, MeasureConvertsARoomOfKnownSizeInBothSystems) {
  Add({MakeItem("Perimeter", "lnft", 6), MakeItem("Floor", "sqft", 3)});
  // The measurement is divided by 12 and then converted: 720 / 12 = 60 ft, or 60 * 0.3048 = 18.288
  // m; 2400 / 12 = 200 sqft, or 200 * 0.09290304 = 18.58061 m2. The first variable is treated as a
  // length even for an area formula, so the metric floor gives 200 * 0.3048 = 60.96 there.
  struct Case {
    const char* item;
    uint16_t system;
    double measurement;
    double result;
    int16_t resultMode;
    double var1;
    int16_t var1Mode;
  } cases[] = {
      {"Perimeter", 0, 720, 60, TARVIK_DIGI_LENGTH, 60, TARVIK_DIGI_LENGTH},
      {"Perimeter", 1, 720, 18.288, TARVIK_DIGI_LENGTH, 18.288, TARVIK_DIGI_LENGTH},
      {"Floor", 0, 2400, 200, TARVIK_DIGI_AREA, 200, TARVIK_DIGI_LENGTH},
      {"Floor", 1, 2400, 18.58061, TARVIK_DIGI_AREA, 60.96, TARVIK_DIGI_LENGTH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + (c.system ? " metric" : " english"));
    Select(c.item);
    StateSet(TARVIK_PANE_UNIT_SYSTEM, &c.system, 2);
    TarvikMeasure m{};
    m.measurement = c.measurement;
    Send(TARVIK_PANE_MEASURE, 0, &m);
    EXPECT_NEAR(m.result, c.result, 1e-4);
    EXPECT_EQ(int16_t{m.resultMode}, c.resultMode);
    EXPECT_NEAR(m.vars[0], c.var1, 1e-4);
    EXPECT_EQ(int16_t{m.varModes[0]}, c.var1Mode);
    EXPECT_EQ(int16_t{m.varModes[2]}, 0) << "a variable the formula lacks";
  }
}

TEST_F(TakeoffDigitizerTest, FormulaShownAndEvaluatedForTheModule) {
  Add({MakeItem("Floor", "sqft", 3)});
  Select("Floor");
  // Aimed at the pane itself, whose rows follow the same ids.
  double cells[7] = {9, 9, 9, 9, 9, 9, 9};
  TarvikFormulaDisplay d{static_cast<uint16_t>(Pane()), 6, cells, kPaneResult, kPaneResultUnit, kPaneNameBox};
  Send(TARVIK_PANE_SHOW_FORMULA, 0, &d);
  EXPECT_EQ(Text(kPaneVarNameFirst), "Length");
  EXPECT_EQ(Text(kPaneVarNameFirst + 1), "Width");
  EXPECT_EQ(Text(kPaneResultUnit), "sqft");
  EXPECT_EQ(Text(kPaneVarUnitFirst), "ft");
  for (double v : cells) EXPECT_EQ(v, 0);

  // Slot 0 receives the result; slots 1 and 2 are Length and Width, so 20 * 10 gives 200.
  double values[7] = {0, 20, 10, 0, 0, 0, 0};
  TarvikEvaluate e{values, "x", 7};
  Send(TARVIK_PANE_EVALUATE, 0, &e);
  EXPECT_EQ(values[0], 200);
  // The text went in as "x", so a null here shows that the evaluation replaced it.
  EXPECT_EQ(static_cast<const void*>(e.text), nullptr);
  EXPECT_EQ(uint16_t{e.message}, 0);
  // Skips the 8 bytes of the result to read the pane's own first variable, which must not have
  // taken the 20 given above.
  std::vector<uint8_t> eval = StateGet(TARVIK_PANE_EVAL + 8, 8);
  double own;
  std::memcpy(&own, eval.data(), 8);
  EXPECT_EQ(own, 0) << "the pane's own values stay";
}

TEST_F(TakeoffDigitizerTest, RowItemDescriptionWorkBreakdownAndRawData) {
  Add({MakeItem("A description that is longer than the buffer", "lnft", 2, 4)});
  Select("A description that is longer than the buffer");
  int row = Row("A description that is longer than the buffer");
  TarvikRowItem r;
  // Filled with 0xEE, so a zero in the spare part shows that the pane cleared the block.
  std::memset(&r, 0xEE, sizeof r);
  Send(TARVIK_PANE_ROW_ITEM, static_cast<WPARAM>(row), &r);
  ASSERT_NE(static_cast<void*>(r.item), nullptr);
  EXPECT_STREQ(static_cast<const EstItem*>(r.item)->description, "A description that is longer than the buffer");
  // The breakdown values start at byte 340 of the item. Sixteen of them at two bytes each end at
  // 340 + 32 = 372, where the raw data begins.
  EXPECT_EQ(static_cast<uint8_t*>(r.wbs), static_cast<uint8_t*>(r.item) + 340);
  EXPECT_EQ(static_cast<uint8_t*>(r.raw), static_cast<uint8_t*>(r.item) + 372);
  EXPECT_EQ(r.spare[0], 0) << "zeroed first";
  // There is no row 500. The block still holds the pointers of the last call, so the null proves
  // that they were reset.
  Send(TARVIK_PANE_ROW_ITEM, 500, &r);
  EXPECT_EQ(static_cast<void*>(r.item), nullptr);

  char small[6];
  // The size includes the terminator: six bytes hold five characters and the closing zero.
  Send(TARVIK_PANE_DESCRIPTION, sizeof small, small);
  EXPECT_STREQ(small, "A des");

  // Tables 48 and 55 lie within 40 to 55, while 56 and 39 are the first numbers outside at either
  // end. The value 0x10003 does not fit 16 bits, and only its low word, 3, is kept.
  struct Case {
    UINT msg;
    WPARAM table;
    LPARAM value;
  } sets[] = {{TARVIK_PANE_WBS_SET, 48, 0x10003}, {TARVIK_PANE_WBS_SET, 55, 7},      {TARVIK_PANE_WBS_SET, 56, 9},
              {TARVIK_PANE_WBS_SET, 39, 9},       {TARVIK_PANE_RAW_SET, 64, 123456}, {TARVIK_PANE_RAW_SET, 65, 9}};
  // Sent directly and not through Send, because lParam carries the value itself here and not the
  // address of a block.
  for (const Case& c : sets) SendMessage(Pane(), c.msg, c.table, c.value);
  Drain();
  uint16_t wbs = 0;
  Send(TARVIK_PANE_WBS_GET, 48, &wbs);
  EXPECT_EQ(wbs, 3) << "the low word";
  Send(TARVIK_PANE_WBS_GET, 55, &wbs);
  EXPECT_EQ(wbs, 7);
  // Preset so that a refused read, which leaves the caller's variable alone, can be told from one
  // that returns 0.
  wbs = 77;
  Send(TARVIK_PANE_WBS_GET, 56, &wbs);
  EXPECT_EQ(wbs, 77) << "outside 40..55 nothing";
  uint32_t raw = 0;
  Send(TARVIK_PANE_RAW_GET, 64, &raw);
  EXPECT_EQ(raw, 123456u);

  ASSERT_EQ(ItemCacheFlush(ShellGet()->doc.handle), kDone);
  ItemCacheInvalidate(ShellGet()->doc.handle);
  EstItem item = RowItem(row);
  EXPECT_EQ(item.wbs[8], 3);
  // Table t is stored at 340 + 2 * (t - 40), so table 55 is at byte 370; by the same rule table 48
  // is wbs[8].
  uint16_t at370;
  std::memcpy(&at370, reinterpret_cast<const uint8_t*>(&item) + 370, 2);
  EXPECT_EQ(at370, 7) << "table 55, past the lists the sheet knows";
  EXPECT_EQ(item.takeoffData[0], 123456);
}

TEST_F(TakeoffDigitizerTest, BaseQuantityAndStateRangesStayWithinTheState) {
  Add({MakeItem("Wall", "lnft", 2, 5)});
  Select("Wall");
  EXPECT_EQ(Base(), 5);
  double zero = 0;
  StateSet(TARVIK_PANE_BASE_QUANTITY, &zero, 8);
  EXPECT_EQ(Base(), 0);
  // Takes the base from the row again: the item still holds 5, although the base was just set to
  // 0.
  Send(TARVIK_PANE_RESET_BASE, 0, nullptr);
  EXPECT_EQ(Base(), 5);

  // A range is copied only when offset plus length stays within 692: 691 + 1 fits, 692 + 1 and 600
  // + 100 do not. For 65535 + 2 a sum kept in 16 bits would wrap to 1 and seem to fit.
  struct Case {
    uint16_t offset, length;
    bool copied;
  } cases[] = {{0, 692, true},    {691, 1, true},    {692, 1, false}, {600, 100, false},
               {65535, 2, false}, {0, 65535, false}, {244, 0, true}};
  for (const Case& c : cases) {
    std::vector<uint8_t> got = StateGet(c.offset, c.length);
    bool untouched = true;
    for (uint8_t b : got) untouched = untouched && b == 0xEE;
    // A length of 0 returns no bytes to judge by, so that case only has to run without harm.
    if (c.length) EXPECT_EQ(!untouched, c.copied) << c.offset << "+" << c.length;
  }
  // The assembly buffer's handle is not the module's to change.
  std::vector<uint8_t> handle = StateGet(TARVIK_PANE_ASSEMBLY_BUFFER, 2);
  uint16_t other = 0x1234;
  StateSet(TARVIK_PANE_ASSEMBLY_BUFFER, &other, 2);
  EXPECT_EQ(StateGet(TARVIK_PANE_ASSEMBLY_BUFFER, 2), handle);
  std::vector<uint8_t> wide(692, 0);
  StateSet(700, wide.data(), 10);  // outside: nothing
  EXPECT_EQ(Base(), 5);
}

TEST(TakeoffStateCopy, RangesTable) {
  TakeoffPaneState s{};
  s.assemblyBuffer = 0x4321;
  uint8_t data[800];
  std::memset(data, 0x5A, sizeof data);
  // With true as the last argument the data is written into the state. The copy succeeds as a
  // whole, yet the assembly buffer's handle inside the range keeps its value.
  EXPECT_TRUE(TakeoffStateCopy(&s, 0, static_cast<uint16_t>(kPaneModuleStateSize), data, true));
  EXPECT_EQ(s.assemblyBuffer, 0x4321);
  EXPECT_EQ(s.pane, 0) << "the pane's own fields are past the module's part";
  // The full length from offset 1 ends one byte past the module's part, and the call is refused.
  EXPECT_FALSE(TakeoffStateCopy(&s, 1, static_cast<uint16_t>(kPaneModuleStateSize), data, true));
  EXPECT_FALSE(TakeoffStateCopy(nullptr, 0, 1, data, false));
}

}  // namespace

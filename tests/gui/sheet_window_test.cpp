// The estimate sheet in the main window under the offscreen display: the
// Filters menu in each view, generated totals that follow an edit, whole-row
// copy and paste, Fill Down and Modify Cells through the Edit menu, the
// refusals while gross costs show, and the sheet font.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QFileDialog>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "estimate/est_list.h"
#include "estimate/item.h"
#include "estimate/sort_fixture.h"
#include "itemdb/item_db_open.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"
#include "platform/os/profile.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "sheet/modify_cells_dialog.h"
#include "sheet/spread.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/startup.h"
#include "shell/view_providers.h"
#include "shell/view_show.h"
#include "shell/view_window.h"
#include "store/est_file.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"
#include "support/temp_dir.h"

namespace {

class SheetWindowTest : public testing::Test {
 public:
  static inline std::vector<std::string> boxes;
  static inline std::function<void(HWND)> dialogStep;  // runs once the Modify Cells dialog shows

 protected:
  void SetUp() override {
    home_ = std::make_unique<TempDir>();
    setenv("TARVIK_HOME", home_->path(), 1);
    setenv("TARVIK_SAMPLE_DIR", TARVIK_TEST_SAMPLE_DIR, 1);
    CoreInit();
    ShellReset();
    SettingsDefaults(SettingsCurrent());
    UiStart();
    boxes.clear();
    dialogStep = nullptr;
    g_hookShellMessageBox.Set([](void*, HWND, const char* text, const char*, UINT) {
      boxes.push_back(text);
      return static_cast<int>(IDNO);
    });
    g_hookMessageBeep.Set([](void*, UINT) {});
    g_hookFileDialogRun.Set([](void*, QFileDialog*) { return false; });
    CommandLine cl{};
    cl.noSplash = true;
    ASSERT_EQ(StartupRun(cl), -1);
    Drain();
    SettingsCurrent()->quiet = 1;
    ASSERT_EQ(Run(kCmdFileNew), kDone);
    ASSERT_TRUE(ShowView(kViewSheet));
    grid_ = GetDlgItem(Main(), kGridId);
    SetFocus(grid_);
  }
  void TearDown() override {
    if (ShellGet()->main) {
      MainShutdown();
      DestroyWindow(ShellGet()->main);
    }
    Drain();
    ItemDbShutdown();
    ShellReset();
    CoreInit();
  }

  static void Drain() {
    MSG m;
    for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static HWND Main() { return ShellGet()->main; }
  static EstFileHandle* Handle() { return ShellGet()->doc.handle; }
  static Code Run(UINT command) { return DispatchCommand(Main(), command, 0, 0); }
  static HMENU Popup(UINT first) {
    HMENU bar = GetMenu(Main());
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      HMENU p = GetSubMenu(bar, i);
      if (p && GetMenuItemID(p, 0) == first) {
        SendMessage(Main(), WM_INITMENUPOPUP, p, i);
        return p;
      }
    }
    return 0;
  }
  static bool Enabled(UINT first, UINT command) {
    return (GetMenuState(Popup(first), command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
  }
  // False too for a command that has no menu item.
  static bool Checked(UINT command) {
    UINT state = GetMenuState(GetMenu(Main()), command, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
  }

  // Items listed in every table of items, the sheet's rows made again.
  void Add(std::vector<EstItem> items) {
    int32_t first = 0;
    ASSERT_EQ(RecordsAppend(Handle(), 0, kItemRecordType, static_cast<int32_t>(items.size()), items.data(),
                            sizeof(EstItem), &first),
              kDone);
    ItemCacheInvalidate(Handle());
    ASSERT_EQ(ViewSheetRowsRebuild(), kDone);
    ViewRefill();
  }
  static EstItem Item(const char* description, double quantity, int32_t minor, int16_t location = 0) {
    EstItem it = SortItem(description, quantity, location);
    it.minorSection = minor;
    return it;
  }
  int16_t Location(const char* name) {
    int16_t n = 0;
    EXPECT_EQ(EstimateListFindOrAdd(Handle(), kLocationListType, name, &n), kDone);
    return n;
  }

  int Rows() const { return static_cast<int>(SendMessage(grid_, SPM_GETROWCOUNT, 0, 0)); }
  int Columns() const {
    SpreadLayout l{};
    SendMessage(grid_, SPM_GETLAYOUT, 0, reinterpret_cast<LPARAM>(&l));
    return l.count;
  }
  // A cell's text without the padding of right-aligned numbers.
  std::string Cell(int row, int column) const {
    SpreadCellRequest r{};
    r.row = static_cast<uint16_t>(row);
    r.column = static_cast<uint16_t>(column);
    SendMessage(grid_, SPM_GETCELLINFO, 0, reinterpret_cast<LPARAM>(&r));
    std::string t(r.text ? r.text : "", r.length);
    t.erase(0, t.find_first_not_of(' '));
    return t;
  }
  // The first row whose `column` shows `text`; -1 when none.
  int Find(int column, const std::string& text) const {
    for (int r = 0; r < Rows(); ++r)
      if (Cell(r, column) == text) return r;
    return -1;
  }
  int Count(int column, const std::string& text) const {
    int n = 0;
    for (int r = 0; r < Rows(); ++r) n += Cell(r, column) == text;
    return n;
  }
  // Typed into a cell as the editor hands it over, then the posted update.
  void Type(int row, int column, const char* text) {
    SendMessage(grid_, SPM_SETCURRENT, static_cast<WPARAM>(row), column);
    SendMessage(grid_, SPM_SETCELLTEXT, 0, reinterpret_cast<LPARAM>(text));
    Drain();
  }
  // The whole row `row` current, as a click on its label makes it.
  void WholeRow(int row) {
    SpreadPosition p{};
    SendMessage(grid_, SPM_GETPOSITION, sizeof p, reinterpret_cast<LPARAM>(&p));
    p.row = p.selRow = static_cast<uint16_t>(row);
    p.column = p.selColumn = 0xFFFF;
    SendMessage(grid_, SPM_SETPOSITION, sizeof p, reinterpret_cast<LPARAM>(&p));
  }
  void Select(int row, int column, int endRow) {
    SendMessage(grid_, SPM_SETCURRENT, static_cast<WPARAM>(row), static_cast<uint16_t>(column));
    SendMessage(grid_, SPM_SETSELEND, static_cast<WPARAM>(endRow), static_cast<uint16_t>(column));
  }

  std::unique_ptr<TempDir> home_;
  HWND grid_ = 0;
};

// Filter 1's columns used below.
constexpr int kDescription = 1, kQuantity = 2, kUnit = 3, kLaborTotal = 9;

TEST_F(SheetWindowTest, FiltersMenuAppliesInTheSheetAndIsKeptInOtherViews) {
  Add({Item("Footing", 10, 3310), Item("Stud wall", 4, 6110)});
  // Every command 420..440: the filter of that number, or the system default
  // (number 0, 40 columns) after message 130 when there is none.
  const int columns[21] = {40, 40, 10, 12, 7, 10, 40, 11, 8, 8, 0, 0, 0, 0, 0, 0, 5, 9, 5, 11, 0};
  for (int n = 0; n <= 20; ++n) {
    boxes.clear();
    Run(kCmdFilterFirst + static_cast<UINT>(n));
    Drain();
    const bool exists = columns[n] != 0;
    EXPECT_EQ(Columns(), exists ? columns[n] : 40) << "filter " << n;
    EXPECT_EQ(boxes.size(), exists ? 0u : 1u) << "filter " << n;
    if (!exists && !boxes.empty()) EXPECT_EQ(boxes[0], "The filter cannot be found.");
    const int shown = exists ? n : 0;
    for (int other = 0; other < 20; ++other) {
      const UINT command = kCmdFilterFirst + static_cast<UINT>(other);
      const bool item = GetMenuState(GetMenu(Main()), command, MF_BYCOMMAND) != static_cast<UINT>(-1);
      EXPECT_EQ(Checked(command), item && other == shown) << n << " " << other;
    }
    // More Filters and Edit Filters are there once filter editing exists.
    EXPECT_EQ(Enabled(421, 480), CommandExists(480));
    EXPECT_EQ(Enabled(421, 481), CommandExists(481));
  }
  // Chosen on the Totals Page or in the Item Takeoff view: kept until the
  // Estimate Sheet shows again.
  Run(421);
  ASSERT_TRUE(ShowView(kViewTotals));
  Run(422);
  EXPECT_EQ(Columns(), 4);
  EXPECT_TRUE(Checked(422));
  ASSERT_TRUE(ShowView(kViewTakeoff));
  Run(425);
  EXPECT_EQ(Columns(), 40);
  ASSERT_TRUE(ShowView(kViewSheet));
  EXPECT_EQ(Columns(), 10);
  EXPECT_TRUE(Checked(425));
}

// A shown amount as a number: "$1,500", " 2,000.00".
double Amount(std::string text) {
  std::string digits;
  for (char ch : text)
    if (ch != '$' && ch != ',' && ch != ' ') digits += ch;
  return digits.empty() ? 0 : std::strtod(digits.c_str(), nullptr);
}

TEST_F(SheetWindowTest, GeneratedTotalsFollowAnEditInTheSheet) {
  const int16_t north = Location("North"), south = Location("South");
  Add({Item("Footing", 10, 3310, north), Item("Slab", 5, 3310, north), Item("Stud wall", 4, 6110, south)});
  // Totals by Division seen once before the edit: its rows exist already.
  Run(429);
  Drain();
  // Totals by Location: a heading, the items, a total and a separator per
  // location; column 4 is the labor total in dollars.
  Run(439);
  Drain();
  ASSERT_EQ(Columns(), 11);
  constexpr int kLabor = 4;
  auto totalOf = [&](int group) {
    int seen = 0;
    for (int r = 0; r < Rows(); ++r)
      if (Cell(r, kDescription).rfind("Total", 0) == 0 && seen++ == group) return Amount(Cell(r, kLabor));
    return -1.0;
  };
  const int footing = Find(kDescription, "Footing"), slab = Find(kDescription, "Slab");
  ASSERT_GE(footing, 0);
  ASSERT_GE(slab, 0);
  EXPECT_EQ(Cell(footing - 1, kDescription), "North") << "the heading names the location";
  const double slabLabor = Amount(Cell(slab, kLabor));
  EXPECT_DOUBLE_EQ(totalOf(0), Amount(Cell(footing, kLabor)) + slabLabor);
  const double southTotal = totalOf(1);

  Type(footing, kQuantity, "20");
  const double footingLabor = Amount(Cell(footing, kLabor));
  EXPECT_DOUBLE_EQ(footingLabor, 4 * slabLabor) << "the row recomputed";
  EXPECT_DOUBLE_EQ(totalOf(0), footingLabor + slabLabor) << "its group's total follows";
  EXPECT_DOUBLE_EQ(totalOf(1), southTotal) << "the other group's stays";
  EXPECT_TRUE(EstFileIsChanged(Handle()));

  // Totals by Division: one row per division with its heading total.
  Run(429);
  Drain();
  const int concrete = Find(1, "Concrete");
  ASSERT_GE(concrete, 0);
  EXPECT_EQ(Cell(concrete, 0), "3");
  EXPECT_DOUBLE_EQ(Amount(Cell(concrete, 2)), footingLabor + slabLabor);
  EXPECT_GE(Find(1, "Wood and Plastics"), 0);
}

TEST_F(SheetWindowTest, WholeRowsCopyPasteCutAndUndo) {
  Add({Item("Footing", 10, 3310), Item("Stud wall", 4, 6110)});
  Run(421);
  const int items = TableCount(Handle(), kTableLists, kTypeItem);
  const int footing = Find(kDescription, "Footing");
  ASSERT_GE(footing, 0);
  // A whole row (column -1) copies its record and its first cell's text.
  OpenClipboard(Main());
  EmptyClipboard();
  CloseClipboard();
  WholeRow(footing);
  SendMessage(grid_, WM_COPY, 0, 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormat("TarvikItem")));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(Enabled(204, kCmdEditPaste));
  // Pasted on a whole row: a new item, shown by the filter.
  Run(kCmdEditPaste);
  Drain();
  EXPECT_EQ(TableCount(Handle(), kTableLists, kTypeItem), items + 1);
  EXPECT_EQ(Count(kDescription, "Footing"), 2);
  // A cell takes only the text (the copied row's first cell), as if typed.
  const int stud = Find(kDescription, "Stud wall");
  SendMessage(grid_, SPM_SETCURRENT, static_cast<WPARAM>(stud), kDescription);
  SendMessage(grid_, WM_PASTE, 0, 0);
  Drain();
  EXPECT_EQ(TableCount(Handle(), kTableLists, kTypeItem), items + 1);
  EXPECT_EQ(Cell(stud, kDescription), "3310");

  // Undo before the row is written back gives the old quantity again.
  const int row = Find(kDescription, "Footing");
  const std::string before = Cell(row, kQuantity);
  SendMessage(grid_, SPM_SETCURRENT, static_cast<WPARAM>(row), kQuantity);
  SendMessage(grid_, SPM_SETCELLTEXT, 0, reinterpret_cast<LPARAM>("7"));
  EXPECT_EQ(Cell(row, kQuantity), "7.0");
  EXPECT_TRUE(Enabled(204, kCmdEditUndo));
  Run(kCmdEditUndo);
  EXPECT_EQ(Cell(row, kQuantity), before);

  // Cut of a whole item row: on the clipboard and out of the estimate.
  WholeRow(Find(kDescription, "Footing"));
  Run(kCmdEditCut);
  Drain();
  EXPECT_EQ(TableCount(Handle(), kTableLists, kTypeItem), items);
  EXPECT_EQ(Count(kDescription, "Footing"), 1);
  Run(kCmdEditPaste);
  Drain();
  EXPECT_EQ(Count(kDescription, "Footing"), 2) << "and back again";
}

TEST_F(SheetWindowTest, FillDownAndModifyCellsFromTheEditMenu) {
  Add({Item("A", 1, 3310), Item("B", 2, 3310), Item("C", 3, 3310), Item("D", 4, 3310)});
  Run(421);
  ASSERT_EQ(Cell(0, kDescription), "A");
  // One cell: Modify is offered, Fill Down needs more than one row.
  Select(1, kQuantity, 1);
  EXPECT_TRUE(Enabled(204, kCmdModify));
  EXPECT_FALSE(Enabled(204, kCmdFillDown));
  // Rows 1..3 of the quantity column, from row 1: rows 2 and 3 get its text.
  Select(1, kQuantity, 3);
  EXPECT_TRUE(Enabled(204, kCmdFillDown));
  const std::string labor = Cell(1, kLaborTotal);
  EXPECT_EQ(Run(kCmdFillDown), kDone);
  Drain();
  EXPECT_EQ(Cell(0, kQuantity), "1.0");
  for (int r : {1, 2, 3}) {
    EXPECT_EQ(Cell(r, kQuantity), "2.0") << r;
    EXPECT_EQ(Cell(r, kLaborTotal), labor) << r << " recomputed";
  }
  // Upwards from the current row: the end row 0 is filled, row 1 is the source.
  Select(1, kDescription, 0);
  EXPECT_EQ(Run(kCmdFillDown), kDone);
  EXPECT_EQ(Cell(0, kDescription), "B");
  EXPECT_EQ(Cell(1, kDescription), "B");
  SendMessage(grid_, SPM_SETCURRENT, 0, kQuantity);
  SendMessage(grid_, SPM_SETSELEND, 1, kUnit);
  EXPECT_FALSE(Enabled(204, kCmdFillDown)) << "two columns";
  EXPECT_FALSE(Enabled(204, kCmdModify)) << "two columns";

  // Modify Cells: Add Percentage 10 on every row of the selection.
  struct Step {
    int button;
    const char* text;
    bool skipEmpty;
  };
  static Step step;
  static bool convertEnabled;
  static std::string label, shown;
  SetTimer(Main(), 77, 5, [](HWND, UINT, UINT, DWORD) {
    HWND dlg = FindWindow(nullptr, "Tarvik - Modify Cells");
    if (!dlg || !IsWindowVisible(dlg)) return;
    char t[96];
    GetDlgItemText(dlg, kModifyText, t, sizeof t);
    shown = t;
    convertEnabled = IsWindowEnabled(GetDlgItem(dlg, kModifyMetric));
    SendMessage(dlg, WM_COMMAND, step.button, MAKELPARAM(GetDlgItem(dlg, step.button), BN_CLICKED));
    CheckRadioButton(dlg, kModifyPercent, kModifyMetric, step.button);
    SendMessage(dlg, WM_COMMAND, step.button, MAKELPARAM(GetDlgItem(dlg, step.button), BN_CLICKED));
    GetDlgItemText(dlg, kModifyLabel, t, sizeof t);
    label = t;
    if (step.text) SetDlgItemText(dlg, kModifyText, step.text);
    CheckDlgButton(dlg, kModifySkipEmpty, step.skipEmpty ? BST_CHECKED : BST_UNCHECKED);
    SendMessage(dlg, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(dlg, IDOK), BN_CLICKED));
  });
  Select(0, kQuantity, 3);
  step = {kModifyPercent, "10", false};
  EXPECT_EQ(Run(kCmdModify), kDone);
  EXPECT_EQ(shown, "1.0") << "the field starts with the current cell's text";
  EXPECT_EQ(label, "Percentage");
  EXPECT_TRUE(convertEnabled) << "a takeoff quantity column";
  EXPECT_EQ(Cell(0, kQuantity), "1.1");
  for (int r : {1, 2, 3}) EXPECT_EQ(Cell(r, kQuantity), "2.2") << r;

  // Add Amount skips empty cells when asked: a quantity of 0 shows blank.
  Type(2, kQuantity, "0");
  ASSERT_EQ(Cell(2, kQuantity), "");
  Select(0, kQuantity, 3);
  step = {kModifyAmount, "5", true};
  EXPECT_EQ(Run(kCmdModify), kDone);
  EXPECT_EQ(label, "Amount to Add");
  EXPECT_EQ(Cell(0, kQuantity), "6.1");
  EXPECT_EQ(Cell(2, kQuantity), "") << "left empty";
  EXPECT_EQ(Cell(3, kQuantity), "7.2");

  // Replace in a text column; the conversions do not apply there.
  Select(2, kDescription, 3);
  step = {kModifyReplaceButton, "Formwork", false};
  EXPECT_EQ(Run(kCmdModify), kDone);
  EXPECT_FALSE(convertEnabled);
  EXPECT_EQ(label, "Replace With");
  EXPECT_EQ(Cell(2, kDescription), "Formwork");
  EXPECT_EQ(Cell(3, kDescription), "Formwork");

  // Convert To Metric on the takeoff side: the unit and the quantity change.
  Type(0, kUnit, "lnft");
  ASSERT_EQ(Cell(0, kUnit), "lnft");
  Select(0, kQuantity, 0);
  step = {kModifyMetric, nullptr, false};
  EXPECT_EQ(Run(kCmdModify), kDone);
  EXPECT_NE(Cell(0, kUnit), "lnft");
  EXPECT_NE(Cell(0, kQuantity), "6.1");
  KillTimer(Main(), 77);
  Drain();
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SheetWindowTest, WhileGrossCostsShowEveryEditOfTheSheetIsRefused) {
  Add({Item("A", 1, 3310), Item("B", 2, 3310)});
  Run(421);
  ASSERT_EQ(Run(kCmdGrossCosts), kDone);
  Select(0, kQuantity, 1);
  EXPECT_FALSE(Enabled(204, kCmdFillDown));
  EXPECT_FALSE(Enabled(204, kCmdModify));
  const std::string refused = " while showing Gross Costs";
  struct Case {
    std::function<void()> act;
    const char* words;
  };
  const Case cases[] = {
      {[] { Run(kCmdFillDown); }, "fill down"},
      {[] { Run(kCmdModify); }, "modify cells"},
      {[] { Run(kCmdEditPaste); }, "paste"},
      {[] { Run(kCmdEditDelete); }, "delete"},
      {[&] { SendMessage(grid_, WM_KEYDOWN, '5', 0); }, "edit the spreadsheet"},
      {[&] { SendMessage(grid_, WM_KEYDOWN, VK_DELETE, 0); }, "delete"},
      {[&] { SendMessage(grid_, WM_KEYDOWN, VK_RETURN, 0); }, "edit the spreadsheet"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    SetFocus(grid_);
    c.act();
    Drain();
    ASSERT_EQ(boxes.size(), 1u) << c.words;
    EXPECT_EQ(boxes[0], std::string("Cannot ") + c.words + refused);
  }
  EXPECT_EQ(Cell(0, kQuantity), "1.0") << "nothing changed";
  EXPECT_EQ(Cell(1, kQuantity), "2.0");
}

TEST_F(SheetWindowTest, SheetFontLaysTheFilterOutAgainAndStaysAcrossFilters) {
  Run(421);
  auto width = [&](int column) {
    SpreadLayout l{};
    SendMessage(grid_, SPM_GETLAYOUT, 0, reinterpret_cast<LPARAM>(&l));
    return l.columns && column < l.count ? static_cast<int>(l.columns[column].pixelWidth) : -1;
  };
  const int before = width(kDescription);
  LOGFONT lf{};
  lf.lfHeight = -24;
  lf.lfWeight = 400;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  SendMessage(Main(), WM_SETFONT, CreateFontIndirect(&lf), TRUE);
  const int larger = width(kDescription);
  EXPECT_GT(larger, before);
  Run(422);
  Run(421);
  EXPECT_EQ(width(kDescription), larger) << "the next filter comes in the same font";
}

TEST_F(SheetWindowTest, AWidthDraggedJustBeforeTheSessionEndsIsKept) {
  Run(422);
  Run(421);
  int16_t widths[64] = {};
  const int count = static_cast<int>(SendMessage(grid_, SPM_GETWIDTHS, 0xFFFF, reinterpret_cast<LPARAM>(widths)));
  ASSERT_EQ(count, 40);
  widths[2] += 10;  // as a drag of the quantity column's edge leaves it
  SendMessage(grid_, SPM_SETWIDTHS, 0xFFFF, reinterpret_cast<LPARAM>(widths));
  // SIGTERM: the session ends and the program with it, its windows left as they are.
  SetTimer(0, 0, 10000, [](HWND, UINT, UINT, DWORD) { PostQuitMessage(99); });
  kill(getpid(), SIGTERM);
  EXPECT_EQ(MessageLoopRun(), 0);
  char value[64] = "?";
  GetPrivateProfileString("Tarvik2", "Widths1", "?", value, sizeof value, "Tarvik.ini");
  EXPECT_STREQ(value, "4,0,0,10");
}

}  // namespace

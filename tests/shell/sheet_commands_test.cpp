// Commands on the Estimate Sheet under the offscreen display, over the
// sample database with one item added. A double-click: a Location cell
// chooses among the list's entries (and "(unassigned)" clears it), a Formula
// cell chooses the item's takeoff formula, positioned on the one it has;
// Cancel and a cell without a chooser change nothing. An assembly handed
// over by Add Items: its row and members appear, the assembly's row current.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "estimate/est_list.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "itemdb/db_list.h"
#include "itemdb/item_db_open.h"
#include "itemdb/list_chooser.h"
#include "platform/os/core_init.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "sheet/sheet_content.h"
#include "sheet/spread.h"
#include "shell/add_items_command.h"
#include "shell/cell_chooser_command.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/startup.h"
#include "shell/view_providers.h"
#include "shell/view_show.h"
#include "shell/view_window.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"
#include "support/temp_dir.h"
#include "takeoff/add_items.h"

namespace {

std::string g_caption;  // the chooser to answer
// Used up by the first dialog it answers; a test sets it again before each double-click.
std::function<void(HWND)> g_answer;
int g_shown = 0;

// Runs as a timer procedure while a chooser is open, because DoubleClick does not return until the
// dialog has been answered. A dialog that is not yet visible is left for a later tick.
void Tick(HWND, UINT, UINT, DWORD) {
  HWND dlg = FindWindow(nullptr, g_caption.c_str());
  if (!dlg || !IsWindowVisible(dlg) || !g_answer) return;
  ++g_shown;
  // The answer is moved out before it runs, because it sends messages while the dialog is still up
  // and a further tick must not answer a second time.
  auto answer = g_answer;
  g_answer = nullptr;
  answer(dlg);
}

// LB_SETCURSEL does not notify the dialog, so the selection change is sent by hand as a user's
// click would cause it. The button comes last because it closes the dialog.
void Choose(HWND dlg, int position, int button = IDOK) {
  SendDlgItemMessage(dlg, kChooserList, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(kChooserList),
              MAKELPARAM(GetDlgItem(dlg, kChooserList), LBN_SELCHANGE));
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(button), MAKELPARAM(GetDlgItem(dlg, button), BN_CLICKED));
}

class SheetCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = std::make_unique<TempDir>();
    setenv("TARVIK_HOME", home_->path(), 1);
    setenv("TARVIK_SAMPLE_DIR", TARVIK_TEST_SAMPLE_DIR, 1);
    CoreInit();
    ShellReset();
    SettingsDefaults(SettingsCurrent());
    UiStart();
    // These hooks must be in place before StartupRun. A real file dialog or message box would wait
    // for a user; here the file dialog reports a cancel and the message box answers OK.
    g_hookStartupStep.Set([](void*, int) {});
    g_hookFileDialogRun.Set([](void*, QFileDialog*) { return false; });
    g_hookMessageBeep.Set([](void*, UINT) {});
    g_hookShellMessageBox.Set([](void*, HWND, const char*, const char*, UINT) { return static_cast<int>(IDOK); });
    CommandLine cl{};
    cl.noSplash = true;
    ASSERT_EQ(StartupRun(cl), -1);
    Drain();
    ASSERT_TRUE(ItemDbIsOpen());
    ASSERT_EQ(DispatchCommand(Main(), kCmdFileNew, 0, 0), kDone);
    ASSERT_TRUE(ShowView(kViewSheet));
    ViewRefill();
    // The batch is allocated with new, passed as a message parameter and not deleted here.
    auto* batch = new AddItemsBatch{};
    DbItem db{};
    std::snprintf(db.descrip, sizeof db.descrip, "Demolish curb");
    // Becomes the row's formula code, which the formula test expects to be 1.
    db.takeoffCode = 1;
    batch->items.push_back(db);
    AddItemsReceive(Main(), reinterpret_cast<LPARAM>(batch));
    grid_ = GetDlgItem(Main(), kGridId);
    // Adding the item made its row current, so this is the row the tests act on. The cast to 16
    // bits keeps a negative row negative.
    row_ = static_cast<int16_t>(LOWORD(SendMessage(grid_, SPM_GETCURRENT, 0, 0)));
    SetTimer(Main(), 9, 5, &Tick);
    g_shown = 0;
  }
  // The answer is dropped first because it may refer to locals of the test that has just ended.
  // The window is missing if the set-up failed early, hence the check. Messages left over are
  // handled before the item database closes.
  void TearDown() override {
    g_answer = nullptr;
    if (HWND main = Main()) {
      KillTimer(main, 9);
      MainShutdown();
      DestroyWindow(main);
    }
    Drain();
    ItemDbShutdown();
    ShellReset();
    CoreInit();
  }
  static void Drain() {
    MSG m;
    // The limit keeps a window that goes on posting messages from hanging the test.
    for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static HWND Main() { return ShellGet()->main; }
  static EstFileHandle* Estimate() { return ShellGet()->doc.handle; }

  // The column of the sheet's filter bound to `type` (and list `format`).
  static int Column(int16_t type, int16_t format) {
    const Filter* f = ViewSheetContent()->filters->current;
    for (int c = 0; c < f->header->columnCount; ++c) {
      FilterBinding b;
      // Copied out so that the fields can be read whatever the alignment of the binding in the
      // filter. The format matters only for list entries; for other types the first column of that
      // type is taken, and -1 means none.
      std::memcpy(&b, &f->bindings[c], sizeof b);
      if (b.type == type && (type != kBindListEntry || b.format == format)) return c;
    }
    return -1;
  }
  // A double-click on (row_, column), as the grid notifies it.
  void DoubleClick(int column) {
    // The notification carries no cell, so the cell has to be made current first.
    SendMessage(grid_, SPM_SETCURRENT, static_cast<WPARAM>(row_), MAKELONG(column, 0));
    (void)DispatchCommand(Main(), kCmdGrid, grid_, SPN_DBLCLKCELL);
  }
  EstItem Row() {
    EstItem it;
    // Gives a copy of the record as it is now, so call it again after each command.
    std::memcpy(&it, SheetRowRecord(ViewSheetContent(), row_), sizeof it);
    return it;
  }
  std::string CellText(int column) { return SheetCellText(ViewSheetContent(), row_, column); }

  std::unique_ptr<TempDir> home_;
  HWND grid_ = 0;
  int32_t row_ = 0;
};

TEST_F(SheetCommandsTest, LocationCellChoosesAnEntry) {
  int16_t attic = 0, basement = 0;
  ASSERT_EQ(EstimateListFindOrAdd(Estimate(), 48, "Attic", &attic), kDone);
  ASSERT_EQ(EstimateListFindOrAdd(Estimate(), 48, "Basement", &basement), kDone);
  // The entries added to list 48 are offered by the column with format 8, and the choice is stored
  // in wbs[8].
  int column = Column(kBindListEntry, 8);
  ASSERT_GE(column, 0);
  g_caption = "Tarvik - Choose Location";
  int count = 0, selected = 0;
  g_answer = [&](HWND dlg) {
    count = static_cast<int>(SendDlgItemMessage(dlg, kChooserList, LB_GETCOUNT, 0, 0));
    selected = static_cast<int>(SendDlgItemMessage(dlg, kChooserList, LB_GETCURSEL, 0, 0));
    // Position 0 is "(unassigned)", so an entry's number is also its position in the list.
    // Basement was added last, which makes the count basement + 1.
    Choose(dlg, basement);
  };
  DoubleClick(column);
  EXPECT_EQ(g_shown, 1);
  EXPECT_EQ(count, basement + 1) << "(unassigned) and the entries";
  EXPECT_EQ(selected, 0) << "the item has no location yet";
  EXPECT_EQ(Row().wbs[8], basement);
  EXPECT_EQ(Row().flags & kItemChanged, kItemChanged);
  EXPECT_EQ(CellText(column).find("Basement") != std::string::npos, true) << CellText(column);

  // Attic is selected before Cancel, so a chooser that stored the selection too early would be
  // caught.
  g_answer = [&](HWND dlg) { Choose(dlg, attic, IDCANCEL); };
  DoubleClick(column);
  EXPECT_EQ(Row().wbs[8], basement) << "Cancel keeps the value";

  g_answer = [&](HWND dlg) {
    selected = static_cast<int>(SendDlgItemMessage(dlg, kChooserList, LB_GETCURSEL, 0, 0));
    Choose(dlg, 0);
  };
  DoubleClick(column);
  EXPECT_EQ(selected, basement) << "positioned on the item's value";
  EXPECT_EQ(Row().wbs[8], 0) << "(unassigned) clears it";
}

TEST_F(SheetCommandsTest, FormulaCellChoosesTheTakeoffFormula) {
  int column = Column(kBindFormula, 0);
  ASSERT_GE(column, 0);
  ASSERT_EQ(Row().formulaCode, 1);
  const DbList* formulas = DbFormulaList();
  ASSERT_NE(formulas, nullptr);
  ASSERT_GT(DbListShownCount(*formulas), 2);
  // Takes a position other than the current one, so the choice must change the row: 1 if formula
  // code 1 is at position 0, otherwise 0.
  int32_t other = DbFormulaPosition(1) == 0 ? 1 : 0;
  g_caption = "Tarvik - Choose Formula";
  int selected = -1;
  g_answer = [&](HWND dlg) {
    selected = static_cast<int>(SendDlgItemMessage(dlg, kChooserList, LB_GETCURSEL, 0, 0));
    Choose(dlg, other);
  };
  DoubleClick(column);
  EXPECT_EQ(g_shown, 1);
  EXPECT_EQ(selected, DbFormulaPosition(1));
  // The list gives a position, while the row stores the code found there.
  EXPECT_EQ(Row().formulaCode, DbFormulaCodeAt(other));

  // A cell without a chooser opens none.
  g_answer = [&](HWND dlg) { Choose(dlg, 0, IDCANCEL); };
  // The answer stays armed, so a chooser that opened by mistake would be cancelled and counted;
  // the count staying at 1 shows that none did.
  DoubleClick(Column(kBindText, 0));
  EXPECT_EQ(g_shown, 1);
}

TEST_F(SheetCommandsTest, AnAssemblyBatchAddsItsRowAndMembers) {
  int32_t items = TableCount(Estimate(), kTableLists, kTypeItem);
  auto* batch = new AddItemsBatch{};
  batch->kind = kListAssembly;
  // Copies five letters without a terminator; the batch was zeroed when it was made.
  std::memcpy(batch->assembly, "ASPH3", 5);
  AddItemsReceive(Main(), reinterpret_cast<LPARAM>(batch));
  // The count was taken before the batch and includes the item from SetUp, so the assembly has to
  // bring five members.
  EXPECT_EQ(TableCount(Estimate(), kTableLists, kTypeItem), items + 5);
  ASSERT_EQ(TableCount(Estimate(), kTableLists, kAssemblyListType), 2);
  EstItem row;
  // Records are numbered from 0, so with two of them the new one is 1.
  ASSERT_EQ(RecordRead(Estimate(), kTableLists, kAssemblyListType, 1, &row, sizeof row), kDone);
  EXPECT_STREQ(row.itemCode, "ASPH3");
  // The current row is the assembly's first member, or the assembly's own row
  // where the view shows one.
  row_ = static_cast<int16_t>(LOWORD(SendMessage(grid_, SPM_GETCURRENT, 0, 0)));
  EstItem current = Row();
  // The same number under which ASPH3 was read above.
  EXPECT_EQ(current.wbs[3], 1);
  if (current.recordType == kTypeItem) EXPECT_EQ(current.formulaCode, 1);
}

}  // namespace

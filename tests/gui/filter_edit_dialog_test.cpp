// The Edit Filter and Sorting dialogs driven through their messages: columns
// added before the first, appended and removed, a two-line heading, decimals
// typed into the Widths grid, the non-scrolling count, a full filter refused,
// Sorting disabled for the takeoff filter; the sort keys chosen with their
// enabling chain and the check boxes' rules, on a copy that Cancel discards.
#include "sheet/filter_edit_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "estimate/sort_definition.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/listbox.h"
#include "sheet/filter_edit.h"
#include "sheet/list_choice.h"
#include "sheet/sort_dialog.h"
#include "sheet/spin.h"
#include "sheet/spread.h"
#include "support/dialog_steps.h"

namespace {

// A step pairs one of these captions with a function that is handed the dialog's window.
constexpr char kEdit[] = "Tarvik - Edit Filter";
constexpr char kAdd[] = "Tarvik - Add Column to Filter";
constexpr char kSorting[] = "Tarvik - Sorting";
// Catalogue entries.
constexpr int kDescription = 1, kLaborTotal = 9, kItemCode = 44;

using Steps = std::vector<DialogSteps::Step>;

// The steps and the open dialog share f_, so a step can check the filter's record right after each
// click, before the dialog closes.
class FilterEditDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    UiStart();
    SpreadRegister(0);
    SpinRegister(0);
    owner_ = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    catalogue_ = FilterCatalogueAcquire();
    // The hook's lambda captures nothing, so it stores the codes in a static vector. That vector
    // outlives a single test and is therefore cleared here.
    g_hookFilterEditMessage.Set([](void*, HWND, Code c) { messages.push_back(c); });
    messages.clear();
  }
  void TearDown() override {
    g_hookFilterEditMessage.Reset();
    FilterRelease(f_);
    FilterCatalogueRelease();
    DestroyWindow(owner_);
  }
  // Leaves the editable filter in f_, which stays in use after the loaded one is released. It
  // overwrites f_ without releasing it, so a test that already holds a filter must release that
  // one first.
  Filter* Prepared(int number) {
    Filter* loaded = nullptr;
    EXPECT_EQ(FilterLoadResource(number, &loaded), kDone);
    EXPECT_EQ(FilterPrepareEdit(loaded, &f_), kDone);
    FilterRelease(loaded);
    return f_;
  }
  // With no source filter the record starts without columns.
  Filter* Empty() {
    EXPECT_EQ(FilterPrepareEdit(nullptr, &f_), kDone);
    return f_;
  }
  // The steps are queued first because FilterEditDialogRun returns only once the dialog has
  // closed. A step left over means that a dialog it waited for did not open.
  Code Run(Steps steps) {
    DialogSteps::Start(owner_, std::move(steps));
    Code c = FilterEditDialogRun(owner_, f_);
    EXPECT_TRUE(DialogSteps::Done()) << "steps left: " << DialogSteps::steps.size();
    return c;
  }
  // Turns the columns back into catalogue indexes, so that a test can compare them with
  // kDescription and the others. Each binding is copied out with memcpy, which needs no alignment
  // of the record.
  std::vector<int> Fields() {
    std::vector<int> out;
    for (int i = 0; i < f_->header->columnCount; ++i) {
      FilterBinding b;
      memcpy(&b, &f_->bindings[i], sizeof b);
      out.push_back(FilterBindingMatch(catalogue_, b));
    }
    return out;
  }
  // Chooses catalogue entry `entry` in the Add Column list.
  static DialogSteps::Step Choose(int entry) {
    // The entry is captured by value, since the step runs after Choose has returned.
    return {kAdd, [entry](HWND dlg) {
              SendDlgItemMessage(dlg, kListChoiceList, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
              DialogSteps::Click(dlg, IDOK);
            }};
  }
  static void Current(HWND dlg, int grid, int row, int column) {
    SendDlgItemMessage(dlg, grid, SPM_SETCURRENT, static_cast<WPARAM>(row), MAKELPARAM(column, 0));
  }
  // SPM_SETCELLTEXT carries no row or column here and writes to the current cell, so the cell has
  // to be made current first.
  static void TypeCell(HWND dlg, int grid, int row, int column, const char* text) {
    Current(dlg, grid, row, column);
    SendDlgItemMessage(dlg, grid, SPM_SETCELLTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  static inline std::vector<Code> messages;
  HWND owner_ = 0;
  const Filter* catalogue_ = nullptr;
  Filter* f_ = nullptr;
};

TEST_F(FilterEditDialogTest, ColumnsHeadingsDecimalsAndTheNonScrollingCount) {
  Empty();
  std::string preselected;
  // The Add Column dialog runs inside the click that opens it. The first step is therefore still
  // at work while the three steps after it are used up, one for each click on Add: Labor Total,
  // Description, Item Code. A further click on Add would need a further step, in the same order.
  Code c = Run({
      {kEdit,
       [&](HWND dlg) {
         SetDlgItemText(dlg, kFilterEditName, "My Labor");
         DialogSteps::Click(dlg, kFilterEditAdd);  // an empty filter: the first column
         EXPECT_EQ(Fields(), (std::vector<int>{kLaborTotal}));
         // The low word is the row and the high word the column. Column 2 holds the heading that
         // can be edited.
         EXPECT_EQ(SendDlgItemMessage(dlg, kFilterEditLabels, SPM_GETCURRENT, 0, 0), MAKELRESULT(0, 2))
             << "the new row's heading is current";
         // Add takes its place from the current row of the Labels grid: row 0 puts Description
         // before Labor Total.
         Current(dlg, kFilterEditLabels, 0, 2);
         DialogSteps::Click(dlg, kFilterEditAdd);  // on the first row: before it
         // With two columns, rows 0 and 1 are in use. Row 2 is the one past them, so Item Code
         // goes to the end.
         Current(dlg, kFilterEditLabels, 2, 2);
         DialogSteps::Click(dlg, kFilterEditAdd);  // past the last row: appended
         EXPECT_EQ(Fields(), (std::vector<int>{kDescription, kLaborTotal, kItemCode}));
         EXPECT_EQ(SendDlgItemMessage(dlg, kFilterEditLabels, SPM_GETROWCOUNT, 0, 0), 3);
         // The text typed holds a backslash and an n. The record stores a real line break, and the
         // cell shows the two characters again.
         TypeCell(dlg, kFilterEditLabels, 1, 2, "Labor\\nTotal");
         EXPECT_STREQ(FilterLabel(f_, 1), "Labor\nTotal") << "a two-line heading";
         EXPECT_STREQ(FilterEditLabelsCell(f_, 1, 2), "Labor\\nTotal");
         // Column 1 goes on showing the field's own name after the heading has changed, and column
         // 0 shows the order counted from 0.
         EXPECT_STREQ(FilterEditLabelsCell(f_, 1, 1), "Labor Total");
         EXPECT_STREQ(FilterEditLabelsCell(f_, 1, 0), "1");
         EXPECT_EQ(FilterEditLabelsStore(f_, 1, 0, "1"), 0u);
         EXPECT_EQ(FilterEditLabelsStore(f_, 1, 0, "5"), 6u) << "another order repaints, stores nothing";
         // The Widths grid lies across: its column 1 is the filter's column 1, and its row 0 takes
         // the decimals.
         TypeCell(dlg, kFilterEditWidths, 0, 1, "2");
         FilterBinding b;
         memcpy(&b, &f_->bindings[1], sizeof b);
         EXPECT_EQ(b.format, 2) << "two decimals";
         TypeCell(dlg, kFilterEditWidths, 0, 0, "2");  // a text column takes no decimals
         memcpy(&b, &f_->bindings[0], sizeof b);
         EXPECT_EQ(b.format, 0);
         // The count reaches both the record and the grid's frozen columns. Its upper limit is the
         // number of columns, 3 at this point.
         SendDlgItemMessage(dlg, kFilterEditFixed, SPIN_SETVALUE, 1, 0);
         EXPECT_EQ(f_->header->fixedColumns, 1);
         EXPECT_EQ(SendDlgItemMessage(dlg, kFilterEditWidths, SPM_GETFROZEN, 0, 0), 1);
         EXPECT_EQ(SendDlgItemMessage(dlg, kFilterEditFixed, SPIN_GETRANGE, 0, 0), MAKELRESULT(0, 3));
         // A double click on a Widths column label adds a column there.
         Current(dlg, kFilterEditWidths, 0, 2);
         // The notice is sent by hand, because the dialog moves the Labels row in answer to it.
         DialogSteps::Notify(dlg, kFilterEditWidths, SPN_CURRENTCHANGED);
         EXPECT_EQ(LOWORD(SendDlgItemMessage(dlg, kFilterEditLabels, SPM_GETCURRENT, 0, 0)), 2)
             << "the Labels row follows the Widths column";
         Current(dlg, kFilterEditLabels, 0, 2);
         DialogSteps::Click(dlg, kFilterEditRemove);
         EXPECT_EQ(Fields(), (std::vector<int>{kLaborTotal, kItemCode}));
         EXPECT_STREQ(FilterLabel(f_, 0), "Labor\nTotal") << "the heading moved with its column";
         DialogSteps::Click(dlg, kFilterEditDone);
       }},
      Choose(kLaborTotal),
      Choose(kDescription),
      {kAdd,
       [&](HWND dlg) {
         // A list without a selection returns a negative index, which is kept as an empty string
         // and not looked up in the catalogue.
         auto i = SendDlgItemMessage(dlg, kListChoiceList, LB_GETCURSEL, 0, 0);
         preselected = i < 0 ? "" : FilterLabel(catalogue_, static_cast<int>(i));
         SendDlgItemMessage(dlg, kListChoiceList, LB_SETCURSEL, kItemCode, 0);
         DialogSteps::Click(dlg, IDOK);
       }},
  });
  EXPECT_EQ(c, kDone);
  EXPECT_STREQ(f_->header->name, "My Labor");
  EXPECT_EQ(preselected, "") << "appending: no current field";
  // Labels lie 36 bytes apart in column order. After the inserts and the removal the two columns
  // left must be at 0 and 36, with no gap where Description was.
  for (int i = 0; i < f_->header->columnCount; ++i) {
    FilterColumn col;
    memcpy(&col, &f_->columns[i], sizeof col);
    EXPECT_EQ(col.labelOffset, 36 * i);
  }
}

TEST_F(FilterEditDialogTest, AFullFilterIsRefusedAndTheTakeoffFilterHasNoSorting) {
  Empty();
  // The columns are inserted straight into the record, as the limit is what matters here and not
  // the way to it.
  for (int i = 0; i < kFilterColumnsMax; ++i) ASSERT_EQ(FilterColumnInsert(f_, i, catalogue_, kDescription), kDone);
  Code c = Run({{kEdit, [&](HWND dlg) {
                   EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, kFilterEditSorting)));
                   // No step for the Add Column dialog is queued: the refusal has to come as
                   // message 135 before that dialog opens.
                   DialogSteps::Click(dlg, kFilterEditAdd);
                   EXPECT_EQ(messages, (std::vector<Code>{135}));
                   EXPECT_EQ(f_->header->columnCount, kFilterColumnsMax);
                   DialogSteps::Click(dlg, IDCANCEL);
                 }}});
  EXPECT_EQ(c, kCancelled);
  // Prepared overwrites f_, so the full filter is released before the second half of the test.
  FilterRelease(f_);
  f_ = nullptr;
  Prepared(kFilterTakeoff);
  // The number is set on the copy itself, so that the check does not depend on what the
  // preparation carries over.
  f_->header->number = kFilterTakeoff;
  Run({{kEdit, [&](HWND dlg) {
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kFilterEditSorting)));
          DialogSteps::Click(dlg, IDOK);
        }}});
}

// CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the notice follows by hand; without it the
// dialog would not update the other controls. The label must match in full, including the leading
// space of " (none)".
int Pick(HWND dlg, int combo, const char* label) {
  auto i = SendDlgItemMessage(dlg, combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(label));
  SendDlgItemMessage(dlg, combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  DialogSteps::Notify(dlg, combo, CBN_SELCHANGE);
  return static_cast<int>(i);
}
// Gives an empty string when nothing is selected. CB_GETLBTEXT is not told the buffer's size, so a
// label may have at most 63 characters.
std::string Shown(HWND dlg, int combo) {
  auto i = SendDlgItemMessage(dlg, combo, CB_GETCURSEL, 0, 0);
  char t[64] = "";
  if (i >= 0) SendDlgItemMessage(dlg, combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
  return t;
}
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }
// The state is set before the click, because the dialog's rules read the box when the click
// arrives.
void Check(HWND dlg, int id, bool on) {
  CheckDlgButton(dlg, id, on ? 1 : 0);
  DialogSteps::Click(dlg, id);
}

TEST_F(FilterEditDialogTest, SortingKeysAndRowOptions) {
  Prepared(2);  // CSI Minor Section Code, Database Item Code; labor items
  // Set beforehand to show at the end that the Sorting dialog keeps a flag it was not asked to
  // change.
  f_->header->viewFlags |= kSortAssemblies;
  // Sorting opens from within the first step. Once it is accepted, the Edit Filter dialog needs a
  // step of its own to close it.
  Run({{kEdit, [&](HWND dlg) { DialogSteps::Click(dlg, kFilterEditSorting); }},
       {kSorting,
        [&](HWND dlg) {
          // Controls 520, 521 and 522 are the lists for the first, second and third key.
          EXPECT_EQ(Shown(dlg, 520), "CSI Minor Section Code");
          EXPECT_EQ(Shown(dlg, 521), "Database Item Code");
          EXPECT_EQ(Shown(dlg, 522), " (none)");
          int count = static_cast<int>(SendDlgItemMessage(dlg, 520, CB_GETCOUNT, 0, 0));
          EXPECT_EQ(count, 57) << "56 fields and (none)";
          EXPECT_EQ(SendDlgItemMessage(dlg, 520, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>("(separator)")),
                    CB_ERR);
          EXPECT_TRUE(IsDlgButtonChecked(dlg, 240)) << "labor items";
          EXPECT_FALSE(Enabled(dlg, 264)) << "Hide Details needs a row option";
          // Each key needs the one before it. Clearing the first clears and disables the rest, and
          // choosing a field opens just the next list.
          Pick(dlg, 520, " (none)");
          EXPECT_EQ(Shown(dlg, 521), " (none)") << "all three cleared";
          EXPECT_FALSE(Enabled(dlg, 521));
          EXPECT_FALSE(Enabled(dlg, 522));
          Pick(dlg, 520, "Labor Total");
          EXPECT_TRUE(Enabled(dlg, 521));
          EXPECT_FALSE(Enabled(dlg, 522));
          Pick(dlg, 521, "Item Description");
          EXPECT_TRUE(Enabled(dlg, 522));
          CheckRadioButton(dlg, 254, 258, 258);
          DialogSteps::Click(dlg, 258);  // the first key descending
          Check(dlg, 266, true);         // Show Totals
          EXPECT_FALSE(Enabled(dlg, 268)) << "no heading totals beside totals";
          EXPECT_TRUE(Enabled(dlg, 264));
          Check(dlg, 264, true);
          // Show Totals was the last row option on, so turning it off must take Hide Details with
          // it.
          Check(dlg, 266, false);
          EXPECT_FALSE(IsDlgButtonChecked(dlg, 264)) << "Hide Details cleared with the last row option";
          Check(dlg, 268, true);  // Show Heading Totals
          EXPECT_FALSE(Enabled(dlg, 265));
          EXPECT_FALSE(Enabled(dlg, 266));
          EXPECT_FALSE(IsDlgButtonChecked(dlg, 266));
          DialogSteps::Click(dlg, IDOK);
        }},
       {kEdit, [&](HWND dlg) { DialogSteps::Click(dlg, IDOK); }}});
  // The third list stayed at " (none)", so two keys are stored. The second keeps ascending order,
  // since the radio buttons used belong to the first key.
  EXPECT_EQ(f_->header->sortKeyCount, 2);
  EXPECT_EQ(f_->sortKeys[0].fieldOffset, 168) << "Labor Total";
  EXPECT_EQ(f_->sortKeys[0].descending, 1);
  EXPECT_EQ(f_->sortKeys[1].fieldOffset, 26) << "Item Description";
  EXPECT_EQ(f_->sortKeys[1].descending, 0);
  EXPECT_EQ(f_->header->viewFlags, 0x0100 | kSortHeadingTotals | kSortAssemblies) << "0x0010 kept";

  // Cancel leaves the record as it was.
  std::vector<uint8_t> before(f_->record, f_->record + kFilterEditSize);
  // The Sorting dialog is run directly here, without Edit Filter around it, so the steps are
  // started without Run.
  DialogSteps::Start(owner_, {{kSorting, [&](HWND dlg) {
                                 Pick(dlg, 520, " (none)");
                                 Check(dlg, 267, true);
                                 DialogSteps::Click(dlg, IDCANCEL);
                               }}});
  EXPECT_EQ(SortDialogRun(owner_, f_), kCancelled);
  EXPECT_TRUE(DialogSteps::Done());
  EXPECT_EQ(std::vector<uint8_t>(f_->record, f_->record + kFilterEditSize), before);
}

}  // namespace

// More Filters and Edit Filters in the program's window, Tarvik.cfg and
// Tarvik.ini looked at after each: a new filter saved as Anon(21) and listed,
// a built-in filter edited into Tarvik.cfg under its own number with its
// width memory gone (and none written when the sheet leaves it), the sheet's
// own filter refused for deletion, another deleted, a chosen filter shown.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "itemdb/item_db_open.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"
#include "platform/os/profile.h"
#include "platform/os/program_ini.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "sheet/filter_cfg.h"
#include "sheet/filter_edit_dialog.h"
#include "sheet/list_choice.h"
#include "sheet/spread.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/startup.h"
#include "shell/view_providers.h"
#include "support/dialog_steps.h"
#include "support/temp_dir.h"

namespace {

// The captions tell the steps of RunWith which dialog they belong to. The two choosers share their
// control ids and differ here by caption.
constexpr char kChooseToEdit[] = "Tarvik - Choose Filter to Edit";
constexpr char kChoose[] = "Tarvik - Choose Filter";
constexpr char kEdit[] = "Tarvik - Edit Filter";
constexpr char kAdd[] = "Tarvik - Add Column to Filter";

// Runs the real startup without a splash and leaves a new estimate open in the sheet view, so a
// test can begin with a filter command. The statics serve the hook, which cannot capture the
// fixture.
class FilterCommandsTest : public testing::Test {
 public:
  static inline std::vector<std::string> boxes;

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
    g_hookShellMessageBox.Set([](void*, HWND, const char* text, const char*, UINT) {
      boxes.push_back(text);
      // A box that a test did not expect is cancelled, so no question is agreed to by accident.
      return static_cast<int>(IDCANCEL);
    });
    // Stands for a cancelled file dialog. The startup offers one when no estimate is named, and
    // without the hook it would wait for a user.
    g_hookFileDialogRun.Set([](void*, QFileDialog*) { return false; });
    g_hookMessageBeep.Set([](void*, UINT) {});
    CommandLine cl{};
    cl.noSplash = true;
    ASSERT_EQ(StartupRun(cl), -1);
    // The startup posts commands to the window. They have to run before File New, or they would
    // arrive in the middle of a test.
    Drain();
    ASSERT_EQ(Run(kCmdFileNew), kDone);
    ASSERT_EQ(Run(kCmdViewFirst + kViewSheet), kDone);
  }
  void TearDown() override {
    // This runs even if an ASSERT in SetUp failed, so there may be no window yet. The window and
    // the messages left in the queue go before the database and the shell's state that they may
    // still use.
    Shell* s = ShellGet();
    if (s->main) {
      MainShutdown();
      DestroyWindow(s->main);
    }
    Drain();
    ItemDbShutdown();
    ShellReset();
    CoreInit();
  }
  static void Drain() {
    MSG m;
    // The limit of 1000 ends the loop even if handling a message keeps posting new ones.
    for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static HWND Main() { return ShellGet()->main; }
  // The control is 0, which is how a command from the menu arrives.
  static Code Run(UINT command) { return DispatchCommand(Main(), command, 0, 0); }
  // The steps have to be queued before the command runs, because the command returns after its
  // dialogs have closed. A step that found no dialog is left over and fails the test, even when
  // the command's result is the expected one.
  static Code RunWith(UINT command, std::vector<DialogSteps::Step> steps) {
    DialogSteps::Start(Main(), std::move(steps));
    Code c = Run(command);
    EXPECT_TRUE(DialogSteps::Done()) << "steps left: " << DialogSteps::steps.size();
    return c;
  }
  // The filters the choosers list, in their order: number and name.
  static std::vector<std::pair<int, std::string>> Listed() {
    std::vector<std::pair<int, std::string>> out;
    FilterList(
        [](void* ctx, int n, const char* name) {
          static_cast<decltype(out)*>(ctx)->push_back({n, name});
        },
        &out);
    return out;
  }
  // Selects the entry of filter `number` in a list choice, then presses `button`.
  static DialogSteps::Step Pick(const char* caption, int number, int button) {
    return {caption, [number, button](HWND dlg) {
              auto listed = Listed();
              for (size_t i = 0; i < listed.size(); ++i)
                if (listed[i].first == number) SendDlgItemMessage(dlg, kListChoiceList, LB_SETCURSEL, i, 0);
              DialogSteps::Click(dlg, button);
            }};
  }
  // Asks FilterCfgIsStored first, because FilterLoad also succeeds for a built-in filter that was
  // never stored. "" thus means that Tarvik.cfg has no such filter, and "error" that a stored one
  // could not be loaded.
  static std::string Stored(int number) {
    if (!FilterCfgIsStored(number)) return "";
    Filter* f = nullptr;
    Code c = FilterLoad(number, &f);
    std::string name = c == kDone ? f->header->name : "error";
    FilterRelease(f);
    return name;
  }
  // The default "(none)" tells a missing key from one with an empty value.
  static std::string Ini(const char* key) {
    char v[256] = "?";
    GetPrivateProfileString(kIniSectionProgram, key, "(none)", v, sizeof v, kProgramIni);
    return v;
  }
  std::unique_ptr<TempDir> home_;
};

// Follows one filter from New to the sheet. The name is left empty in the edit dialog, so the
// stored name is made from the number it was given: 21 becomes "Anon(21)".
TEST_F(FilterCommandsTest, ANewFilterIsSavedListedAndChosen) {
  std::vector<std::string> listed;
  ASSERT_EQ(RunWith(kCmdEditFilters, {{kChooseToEdit,
                                       [&](HWND dlg) {
                                         char ok[32] = "";
                                         GetDlgItemText(dlg, IDOK, ok, sizeof ok);
                                         EXPECT_STREQ(ok, "&Edit");
                                         EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, kListChoiceNew)));
                                         // Takes the selection away, so New has to work without a
                                         // chosen filter.
                                         SendDlgItemMessage(dlg, kListChoiceList, LB_SETCURSEL, static_cast<WPARAM>(-1),
                                                            0);
                                         DialogSteps::Click(dlg, kListChoiceNew);
                                       }},
                                      {kEdit,
                                       [&](HWND dlg) {
                                         char name[40] = "?";
                                         GetDlgItemText(dlg, kFilterEditName, name, sizeof name);
                                         EXPECT_STREQ(name, "") << "a new filter has no name";
                                         DialogSteps::Click(dlg, kFilterEditAdd);
                                       }},
                                      {kAdd,
                                       [&](HWND dlg) {
                                         // Adds one column, the second in the list. The last check
                                         // of the test finds it again as a columnCount of 1.
                                         SendDlgItemMessage(dlg, kListChoiceList, LB_SETCURSEL, 1, 0);
                                         DialogSteps::Click(dlg, IDOK);
                                       }},
                                      {kEdit, [&](HWND dlg) { DialogSteps::Click(dlg, IDOK); }}}),
            kDone);
  EXPECT_EQ(Stored(21), "Anon(21)");
  EXPECT_EQ(ShellGet()->filter, 21) << "the sheet shows what was made";
  // Goes back to filter 1, so that choosing 21 below is a real change and the chooser has filter 1
  // to select when it opens.
  ASSERT_EQ(Run(kCmdFilterFirst + 1), kDone);
  // More Filters lists it and shows it.
  ASSERT_EQ(RunWith(kCmdMoreFilters, {{kChoose,
                                       [&](HWND dlg) {
                                         HWND list = GetDlgItem(dlg, kListChoiceList);
                                         auto n = static_cast<size_t>(SendMessage(list, LB_GETCOUNT, 0, 0));
                                         // This step presses no button, so the chooser stays open
                                         // and the Pick step with the same caption works on the
                                         // same dialog. The names are gathered here to compare
                                         // their number with the entries of the list box.
                                         for (const auto& [number, name] : Listed()) listed.push_back(name);
                                         EXPECT_EQ(n, listed.size()) << "every filter listed";
                                         EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0) << "the sheet's filter 1";
                                       }},
                                      Pick(kChoose, 21, IDOK)}),
            kDone);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.back(), "Anon(21)");
  EXPECT_EQ(listed.size(), 14u) << "1-9, 16-19 and 21";
  EXPECT_EQ(ShellGet()->filter, 21);
  EXPECT_EQ(ViewSheetFilters()->number, 21);
  EXPECT_EQ(SendMessage(ShellGet()->grid, SPM_GETLAYOUT, 0, 0) != 0, true);
  EXPECT_EQ(ViewSheetFilters()->current->header->columnCount, 1);
}

TEST_F(FilterCommandsTest, ABuiltInFilterEditedIsStoredUnderItsNumberWithoutWidthMemory) {
  ASSERT_EQ(Run(kCmdFilterFirst + 2), kDone);
  // Written by hand while the sheet shows filter 2, so there is certainly a width memory that the
  // edit has to remove.
  WritePrivateProfileString(kIniSectionProgram, "Widths2", "4,0,8", kProgramIni);
  ASSERT_EQ(RunWith(kCmdEditFilters, {Pick(kChooseToEdit, 2, IDOK),
                                      {kEdit,
                                       [&](HWND dlg) {
                                         char name[40] = "";
                                         GetDlgItemText(dlg, kFilterEditName, name, sizeof name);
                                         EXPECT_STREQ(name, "Labor Items Only");
                                         SetDlgItemText(dlg, kFilterEditName, "My Labor");
                                         DialogSteps::Click(dlg, kFilterEditDone);
                                       }}}),
            kDone);
  EXPECT_EQ(Stored(2), "My Labor");
  EXPECT_EQ(Ini("Widths2"), "(none)") << "its width memory is gone";
  EXPECT_STREQ(ViewSheetFilters()->current->header->name, "My Labor") << "the sheet shows it at once";
  // Changing to filter 3 is the moment when the widths of filter 2 could be written. The key is
  // read again afterwards, since widths kept for the old columns would not fit the edited filter.
  ASSERT_EQ(Run(kCmdFilterFirst + 3), kDone);
  EXPECT_EQ(Ini("Widths2"), "(none)") << "leaving it writes none";
  EXPECT_EQ(Stored(2), "My Labor");
}

// Covers the two outcomes of Delete: filter 1, which the sheet shows after SetUp, is refused with
// a message, and filter 3, which it does not show, is removed.
TEST_F(FilterCommandsTest, DeletingTheSheetsFilterIsRefusedAnotherIsDeleted) {
  Filter* f = nullptr;
  ASSERT_EQ(FilterLoad(3, &f), kDone);
  int16_t n = 3;
  // Stores the built-in filter unchanged under its own number. Without this there would be nothing
  // in Tarvik.cfg for the deletion of filter 3 to remove.
  ASSERT_EQ(FilterSave(&n, f), kDone);
  FilterRelease(f);
  ASSERT_EQ(Stored(3), "Material Items Only");
  EXPECT_EQ(RunWith(kCmdEditFilters, {Pick(kChooseToEdit, 1, kListChoiceDelete)}), kMsgFilterInUse);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Cannot delete the filter that is currently being used.");
  EXPECT_EQ(RunWith(kCmdEditFilters, {Pick(kChooseToEdit, 3, kListChoiceDelete)}), kDone);
  EXPECT_EQ(Stored(3), "") << "the built-in one shows again";
  EXPECT_EQ(RunWith(kCmdEditFilters, {{kChooseToEdit, [](HWND dlg) { DialogSteps::Click(dlg, IDCANCEL); }}}),
            kCancelled);
}

}  // namespace

// Manage Work Breakdown driven through messages: the seven type lines, a type
// created from an unused line with its name trimmed, names the rule refuses,
// entries added once, rewritten and deleted, and the type deleted again.
#include "takeoff/wbs_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "estimate/est_list.h"
#include "estimate/estimate_init.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/table.h"
#include "support/temp_dir.h"

namespace {

// Works a dialog from inside the call that runs it: a 5 ms timer on the owner window calls Tick,
// which finds the dialog by its title once it is visible and hands it to the stored step. The step
// fills controls, sends their notifications by hand and finally clicks OK so that the call can
// return. It captures the test's locals by reference, so they must outlive the dialog.
std::function<void(HWND)> g_step;
bool g_ran = false;

void Tick(HWND, UINT, UINT, DWORD) {
  if (HWND dlg = FindWindow(nullptr, "Tarvik - Manage Work Breakdown"); dlg && IsWindowVisible(dlg) && !g_ran) {
    // Set before the step runs, because a timer message dispatched during the step would otherwise
    // start it again.
    g_ran = true;
    g_step(dlg);
  }
}

void Notify(HWND dlg, int id, UINT code) {
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), code));
}
void Click(HWND dlg, int id) { Notify(dlg, id, BN_CLICKED); }
void Pick(HWND dlg, int list, int i) {
  // LB_SETCURSEL does not notify the parent, so the selection change a user would cause is sent
  // separately.
  SendDlgItemMessage(dlg, list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  Notify(dlg, list, LBN_SELCHANGE);
}
void Type(HWND dlg, int box, const char* text) {
  SetDlgItemText(dlg, box, text);
  Notify(dlg, box, EN_CHANGE);
}
std::string Line(HWND dlg, int list, int i) {
  char t[64] = "";
  SendDlgItemMessage(dlg, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
  return t;
}
int Count(HWND dlg, int list) { return static_cast<int>(SendDlgItemMessage(dlg, list, LB_GETCOUNT, 0, 0)); }
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }

TEST(WbsDialogTest, TypesAndEntriesAreEditedInPlace) {
  UiStart();
  TempDir dir;
  std::string path = dir.File("job.est");
  EstFileHandle* h = nullptr;
  ASSERT_EQ(EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h), kDone);
  ASSERT_EQ(EstimateInitialize(h), kDone);
  HWND owner = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  SetTimer(owner, 9, 5, &Tick);
  g_step = [&](HWND dlg) {
    ASSERT_EQ(Count(dlg, kWbsTypeList), 7);
    EXPECT_EQ(Line(dlg, kWbsTypeList, 0), "Location");
    EXPECT_EQ(Line(dlg, kWbsTypeList, 1), "(unused)");
    Pick(dlg, kWbsTypeList, 1);
    EXPECT_FALSE(Enabled(dlg, kWbsEntryAdd)) << "an unused type has no entries to edit";
    // "(unused)" is the text the list shows for a free line, and three blanks leave nothing once
    // trimmed.
    for (const char* refused : {"(none)", "(unused)", "   "}) {
      Type(dlg, kWbsTypeBox, refused);
      EXPECT_FALSE(Enabled(dlg, kWbsTypeChange)) << refused;
    }
    Type(dlg, kWbsTypeBox, "  Phase\t");
    EXPECT_TRUE(Enabled(dlg, kWbsTypeChange));
    Click(dlg, kWbsTypeChange);
    EXPECT_EQ(Line(dlg, kWbsTypeList, 1), "Phase");
    EXPECT_EQ(SendDlgItemMessage(dlg, kWbsTypeList, LB_GETCURSEL, 0, 0), 1) << "the line is chosen again";
    EXPECT_TRUE(Enabled(dlg, kWbsEntryAdd));
    // Attic comes twice, so three clicks must leave two lines.
    for (const char* name : {"Attic", "Basement", "Attic"}) {
      Type(dlg, kWbsEntryBox, name);
      Click(dlg, kWbsEntryAdd);
    }
    ASSERT_EQ(Count(dlg, kWbsEntryList), 2) << "a name is added once";
    Pick(dlg, kWbsEntryList, 0);
    char box[64];
    GetDlgItemText(dlg, kWbsEntryBox, box, sizeof box);
    EXPECT_STREQ(box, "Attic");
    Type(dlg, kWbsEntryBox, "Cellar");
    Click(dlg, kWbsEntryChange);
    EXPECT_EQ(Line(dlg, kWbsEntryList, 0), "Cellar");
    Pick(dlg, kWbsEntryList, 0);
    Click(dlg, kWbsEntryDelete);
    ASSERT_EQ(Count(dlg, kWbsEntryList), 1);
    EXPECT_EQ(Line(dlg, kWbsEntryList, 0), "Basement");
    int16_t n = 0;
    // Reads the estimate itself while the dialog is still open: with Cellar deleted, Basement must
    // be number 1 in the list.
    EXPECT_EQ(EstimateListFind(h, 49, "Basement", &n), kDone);
    EXPECT_EQ(n, 1);
    Click(dlg, kWbsTypeDelete);
    EXPECT_EQ(Line(dlg, kWbsTypeList, 1), "(unused)");
    Click(dlg, IDOK);
  };
  EXPECT_EQ(WbsDialogRun(owner, h), kDone);
  // Without this check, a dialog that did not appear would let the test pass with none of the
  // step's checks made.
  EXPECT_TRUE(g_ran);
  char name[64];
  // The list that held Basement a moment ago must have lost its name when the type was deleted.
  EXPECT_EQ(EstimateListName(h, 49, name, sizeof name), kNotFound);
  // A null estimate must be answered with 128; g_ran is still true, so Tick would not run the step
  // again.
  EXPECT_EQ(WbsDialogRun(owner, nullptr), 128);
  KillTimer(owner, 9);
  DestroyWindow(owner);
  EXPECT_EQ(EstFileClose(h, false), kDone);
}

}  // namespace

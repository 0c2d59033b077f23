// The Estimate Information dialog driven through its messages, offscreen:
// a new estimate's empty boxes, typed texts taken by OK and written by
// command 600, "Pr&int..." then Cancel printing the typed texts and leaving
// the estimate as it was.
#include "estimate/estimate_info_dialog.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "estimate/estimate_file_hooks.h"
#include "estimate/estimate_info.h"
#include "estimate/estimate_init.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/print.h"
#include "platform/ui/window.h"
#include "reports/print_job.h"
#include "shell/settings.h"
#include "store/est_file.h"
#include "support/temp_dir.h"

namespace {

// The dialog's script. EstimateInfoCommand does not return while the dialog is open, so a test
// queues its actions here first and Tick plays them from inside the dialog's own message loop.
// These are globals because a timer procedure has no parameter for the fixture.
std::vector<std::function<void(HWND)>> g_steps;
size_t g_step = 0;
std::string g_textPath;

// Runs at most one step per tick, and only while the dialog is visible and enabled. A modal dialog
// opened from it disables it, so a queued Cancel waits until printing is over. The index moves on
// before the step runs, because a step may pump messages and let Tick in again.
void Tick(HWND, UINT, UINT, DWORD) {
  HWND dlg = FindWindow(nullptr, "Tarvik - Estimate Information");
  if (!dlg || !IsWindowVisible(dlg) || !IsWindowEnabled(dlg) || g_step >= g_steps.size()) return;
  g_steps[g_step++](dlg);
}

// Sent, not posted, so the dialog has handled the click by the time this returns.
void Click(HWND dlg, int id) {
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), BN_CLICKED));
}

std::string ItemText(HWND dlg, int id) {
  char text[1024];
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}

// Binary mode keeps "\r\n" intact for the comparisons. A file that cannot be opened gives an empty
// string.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The position in the array is the offset from kInfoFirstEditId: "North Builders" is box 7 and the
// job size "12,500" is box 11. Reordering the texts breaks the checks that read those boxes back.
void TypeAll(HWND dlg) {
  const char* texts[] = {"Riverside Clinic",
                         "City of Alder",
                         "12 Mill Road",
                         "",
                         "Alder",
                         "OR",
                         "97001",
                         "North Builders",
                         "",
                         "",
                         "May",
                         "12,500"};
  for (int n = 0; n < 12; ++n) SetDlgItemText(dlg, kInfoFirstEditId + n, texts[n]);
  SetDlgItemText(dlg, kInfoUnitId, "sqft");
}

class EstimateInfoDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    UiStart();
    SettingsDefaults(SettingsCurrent());
    path_ = dir_.File("job.est");
    g_textPath = dir_.File("cover.txt");
    ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_CREATE | OF_READWRITE, &h_), kDone);
    ASSERT_EQ(EstimateInitialize(h_), kDone);
    // Committed here so that the bytes on disk are a settled baseline for the tests that compare
    // the file before and after.
    ASSERT_EQ(EstFileCommit(h_), kDone);
    owner_ = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    g_steps.clear();
    g_step = 0;
    SetTimer(owner_, 9, 5, &Tick);
    g_hookPrintDialogShown.Set([](void*, HWND pd) {
      for (int id : {static_cast<int>(kPrintToFileId), kPrintAsciiId}) {
        // CheckDlgButton only sets the mark and notifies nobody, so the click message follows to
        // let the dialog react to it.
        CheckDlgButton(pd, id, BST_CHECKED);
        SendMessage(pd, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(GetDlgItem(pd, id), BN_CLICKED));
      }
      // Posted, so OK is handled after this hook has returned.
      PostMessage(pd, WM_COMMAND, IDOK, 0);
    });
    g_hookFileDialog.Set([](void*, uintptr_t, bool, char* name, size_t size, int, const char*) {
      snprintf(name, size, "%s", g_textPath.c_str());
      return true;
    });
  }
  void TearDown() override {
    KillTimer(owner_, 9);
    DestroyWindow(owner_);
    g_hookPrintDialogShown.Reset();
    g_hookFileDialog.Reset();
    g_hookPrintCoverSheet.Reset();
    // TearDown also runs when an ASSERT in SetUp failed, in which case there may be no handle to
    // close.
    if (h_) EXPECT_EQ(EstFileClose(h_, false), kDone);
  }

  TempDir dir_;
  std::string path_;
  EstFileHandle* h_ = nullptr;
  HWND owner_ = 0;
};

TEST_F(EstimateInfoDialogTest, NewEstimateOpensEmptyAndOkWritesTheTypedTexts) {
  g_steps = {[](HWND dlg) {
    for (int n = 0; n < 12; ++n) EXPECT_EQ(ItemText(dlg, kInfoFirstEditId + n), "") << n;
    EXPECT_EQ(ItemText(dlg, kInfoUnitId), "");
    EXPECT_GT(SendDlgItemMessage(dlg, kInfoUnitId, CB_GETCOUNT, 0, 0), 50) << "the unit chooser's names";
    TypeAll(dlg);
    Click(dlg, IDOK);
  }};
  std::string file = FileBytes(path_);
  ASSERT_EQ(EstimateInfoCommand(owner_, h_), kDone);
  EXPECT_TRUE(EstFileIsChanged(h_));
  // The test commits nothing after the dialog, so the new bytes on disk come from the command
  // itself, while the handle still counts as changed.
  EXPECT_NE(FileBytes(path_), file) << "written in place";
  const uint8_t* info = EstimateInfoRead(h_);
  char text[64];
  EstimateInfoText(info, 0, text, sizeof text);
  EXPECT_STREQ(text, "Riverside Clinic");
  char unit[16];
  EXPECT_DOUBLE_EQ(EstimateInfoBuildingSize(info, unit, sizeof unit), 12500);
  EXPECT_STREQ(unit, "sqft");
  // Opened again: the stored texts in their boxes.
  g_steps.push_back([](HWND dlg) {
    // The first step has been used up and g_step is 1, so this one lands at index 1 and runs when
    // the dialog opens again.
    EXPECT_EQ(ItemText(dlg, kInfoFirstEditId + 7), "North Builders");
    EXPECT_EQ(ItemText(dlg, kInfoUnitId), "sqft");
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(EstimateInfoCommand(owner_, h_), kDone);
}

TEST_F(EstimateInfoDialogTest, PrintThenCancelPrintsTheTypedTextsAndChangesNothing) {
  // Copied out, so that the old bytes are still there to compare with after the dialog has closed.
  std::vector<uint8_t> before(EstimateInfoRead(h_), EstimateInfoRead(h_) + kEstimateInfoSize);
  std::string file = FileBytes(path_);
  g_steps = {[](HWND dlg) {
               TypeAll(dlg);
               Click(dlg, kInfoPrintId);
             },
             [](HWND dlg) { Click(dlg, IDCANCEL); }};
  ASSERT_EQ(EstimateInfoCommand(owner_, h_), kDone);
  // Both steps ran, so the dialog was still open after printing and it was Cancel that closed it.
  EXPECT_EQ(g_step, 2u);
  EXPECT_EQ(FileBytes(path_), file);
  EXPECT_EQ(std::vector<uint8_t>(EstimateInfoRead(h_), EstimateInfoRead(h_) + kEstimateInfoSize), before);
  // The cover sheet alone: no page header.
  std::string cover = FileBytes(g_textPath);
  // rfind with position 0 can match only at the start, so nothing may come before the title line.
  EXPECT_EQ(cover.rfind("\tEstimate Information\t\r\n", 0), 0u) << cover;
  EXPECT_NE(cover.find("Project Name:\tRiverside Clinic\t\r\n"), std::string::npos) << cover;
  EXPECT_NE(cover.find("Job Size:\t12,500 sqft\t\r\n"), std::string::npos) << cover;
  EXPECT_EQ(cover.find("Page 1"), std::string::npos) << cover;
}

TEST_F(EstimateInfoDialogTest, PrintOnPaperIsTheCoverSheetPage) {
  if (system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
    GTEST_SKIP() << "poppler tools missing";
  // Static, so that the hook below can use it without a capture.
  static std::string pdf;
  pdf = dir_.File("cover.pdf");
  // Replaces the hook from SetUp: neither print to file nor ASCII gets ticked, just OK.
  g_hookPrintDialogShown.Set([](void*, HWND pd) { PostMessage(pd, WM_COMMAND, IDOK, 0); });
  g_hookFileDialogRun.Set([](void*, QFileDialog* d) {
    d->selectFile(QString::fromLocal8Bit(pdf.c_str()));
    return true;
  });
  g_steps = {[](HWND dlg) {
               TypeAll(dlg);
               Click(dlg, kInfoPrintId);
             },
             [](HWND dlg) { Click(dlg, IDCANCEL); }};
  ASSERT_EQ(EstimateInfoCommand(owner_, h_), kDone);
  // TearDown does not reset this hook, so the test does it.
  g_hookFileDialogRun.Reset();
  std::string text;
  // One pipe carries both outputs, the page count from pdfinfo first and then the page text.
  FILE* p = popen(("pdfinfo '" + pdf + "'; pdftotext -layout '" + pdf + "' -").c_str(), "r");
  ASSERT_TRUE(p);
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  pclose(p);
  EXPECT_NE(text.find("Estimate Information"), std::string::npos) << text;
  EXPECT_NE(text.find("Riverside Clinic"), std::string::npos) << text;
  // The newline after the 1 keeps counts such as 10 from matching.
  EXPECT_NE(text.find("Pages:           1\n"), std::string::npos) << text;
}

// No steps are queued, so nothing would close a dialog here: both calls have to return their codes
// without opening one.
TEST_F(EstimateInfoDialogTest, WithoutABlockOrAnEstimate) {
  EXPECT_EQ(EstimateInfoEdit(owner_, nullptr), 32);
  EXPECT_EQ(EstimateInfoCommand(owner_, nullptr), 128);
}

}  // namespace

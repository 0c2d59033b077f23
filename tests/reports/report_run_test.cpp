// Running reports through the print dialog, offscreen: the refusals, a text
// file with its cover sheet, a PDF, and an estimate left unchanged.
#include "reports/report_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QFileDialog>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "estimate/estimate_file_hooks.h"
#include "estimate/sort_table.h"
#include "itemdb/db_tool_open.h"
#include "platform/os/file.h"
#include "platform/os/local_time.h"
#include "platform/os/tick.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/print.h"
#include "reports/print_job.h"
#include "reports/report.h"
#include "reports/report_sheet.h"
#include "reports/report_text.h"
#include "sheet/filter.h"
#include "sheet/sheet_content.h"
#include "sheet/sheet_filters.h"
#include "sheet/spread.h"
#include "shell/settings.h"
#include "store/est_file.h"
#include "support/temp_dir.h"

namespace {

// Plays the user in the print dialog. It is global because the hook lambda captures nothing.
std::function<void(HWND)> g_onDialog;
std::string g_pdfPath, g_textPath;

int64_t FixedTime(void*) { return 1798416000; }

// Runs the command-line tool and returns its exit code, or -1 if it did not end normally, for
// instance by a signal. The arguments go to the shell unquoted, so paths in them must not contain
// blanks.
int RunTool(const std::string& args) {
  std::string cmd = std::string(TARVIK_EST_BIN) + " " + args + " >/dev/null 2>&1";
  int status = system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A missing file gives an empty string, the same as an empty one; the refusal test relies on this
// to show that nothing was written.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collects the standard output of a command. The exit status is not returned, so a tool that fails
// shows up as missing text in the expectations.
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// Leaves the box checked whatever its state was, then sends the notice a click would send, so the
// dialog's handler can enable the boxes that depend on it.
void Check(HWND dlg, int id) {
  CheckDlgButton(dlg, id, BST_CHECKED);
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(GetDlgItem(dlg, id), BN_CLICKED));
}

class ReportRunTest : public testing::Test {
 protected:
  void SetUp() override {
    UiStart();
    SettingsDefaults(SettingsCurrent());
    TimeSourceSet(&FixedTime, nullptr);
    // Set before the tool is first run, because child processes inherit the environment as it is
    // when they start.
    setenv("TARVIK_HOME", dir_.File("").c_str(), 1);
    g_pdfPath = dir_.File("report.pdf");
    g_textPath = dir_.File("report.txt");
    g_onDialog = [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); };
    g_hookPrintDialogShown.Set([](void*, HWND dlg) {
      if (g_onDialog) g_onDialog(dlg);
    });
    g_hookFileDialogRun.Set([](void*, QFileDialog* d) {
      d->selectFile(QString::fromLocal8Bit(g_pdfPath.c_str()));
      return true;
    });
    // Reads g_textPath when the dialog is asked for and cuts the name to the caller's buffer if
    // need be.
    g_hookFileDialog.Set([](void*, uintptr_t, bool, char* name, size_t size, int, const char*) {
      snprintf(name, size, "%s", g_textPath.c_str());
      return true;
    });
    est_ = dir_.File("job.est");
    ASSERT_EQ(RunTool("create " + est_), 0);
    // The stream is a temporary and closes at the end of the statement, so the tool below reads a
    // complete file.
    std::ofstream(dir_.File("items.csv"), std::ios::binary)
        << "CSI Minor Section Code,Item Description,Takeoff Quantity,Labor Rate,Labor Prod,Location\n"
           "3110,Forms continuous footing,850,45,0.08,Building\n"
           "2370,Silt fence,400,40,0.02,Site\n";
    ASSERT_EQ(RunTool("add " + est_ + " " + dir_.File("items.csv")), 0);
    SortHooksInstall();
    // The tool has finished with the estimate by now, so the test's handle sees the two items
    // added above.
    ASSERT_EQ(EstFileOpen(est_.c_str(), 0, OF_READWRITE, &h_), kDone);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when no estimate may have been opened,
    // hence the check.
    if (h_) (void)EstFileClose(h_, false);
    g_hookPrintDialogShown.Reset();
    g_hookFileDialogRun.Reset();
    g_hookFileDialog.Reset();
    // SetUp does not set this hook. It is reset here so that whatever a report run left in it
    // cannot reach the next test.
    g_hookPrintCoverSheet.Reset();
    TimeSourceSet(nullptr, nullptr);
  }

  TempDir dir_;
  std::string est_;
  EstFileHandle* h_ = nullptr;
};

TEST_F(ReportRunTest, RefusalsBeforeAnyDialog) {
  bool shown = false;
  // Cancels as well as taking note, so that a dialog shown by mistake would not start a job.
  g_onDialog = [&](HWND dlg) {
    shown = true;
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  };
  // Without an estimate both commands give 128. With one, the two commands below give 32. All four
  // are turned down before the dialog opens.
  EXPECT_EQ(ReportRun(0, nullptr, 802), 128);
  EXPECT_EQ(ReportRun(0, nullptr, 849), 128);
  EXPECT_EQ(ReportRun(0, h_, 823), 32);
  EXPECT_EQ(ReportRun(0, h_, 900), 32);
  EXPECT_FALSE(shown);
  // Cancel ends the report quietly.
  EXPECT_EQ(ReportRun(0, h_, 803), kDone);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(FileBytes(g_textPath).empty());
}

TEST_F(ReportRunTest, TextFileWithCoverSheetMatchesTheWriterAndLeavesTheEstimateUnchanged) {
  g_onDialog = [](HWND dlg) {
    // Print to File has to come before the text format, whose box is disabled until then.
    Check(dlg, kPrintToFileId);
    Check(dlg, kPrintAsciiId);
    Check(dlg, kPrintCoverId);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(ReportRun(0, h_, 828), kDone);
  std::string printed = FileBytes(g_textPath);
  EXPECT_FALSE(EstFileIsChanged(h_)) << "a report's view is derived data";
  // The same bytes as the writer without a dialog.
  PrintContext pc{};
  // Defining comes first because it fills the context; the lines after it put in by hand what the
  // dialog would have set, namely the whole range and the cover sheet.
  ASSERT_EQ(ReportDefine(h_, 828, &pc), kDone);
  pc.rangeTo = INT32_MAX;
  pc.coverSheet = 1;
  // The date comes from the same fixed time as in the printed file, otherwise the two headers
  // could differ.
  LocalTime t{};
  LocalTimeBreak(FixedTime(nullptr), &t);
  char date[32];
  LocalTimeShortDate(t, date, sizeof date);
  std::string direct = dir_.File("direct.txt");
  ASSERT_EQ(ReportTextStart(&pc, direct.c_str(), date, EstimateInfoRead(h_)), kDone);
  ASSERT_EQ(ReportLinesPrint(h_, 828, &pc, kReportTextSink), kDone);
  // The file is ended before it is compared, so that all its bytes are written.
  ASSERT_EQ(ReportTextEnd(&pc), kDone);
  EXPECT_EQ(printed, FileBytes(direct));
  // Searching backwards from position 0 can match just there, so this checks that the file begins
  // with the cover sheet.
  EXPECT_EQ(printed.rfind("\tEstimate Information\t\r\n", 0), 0u) << printed;
  EXPECT_NE(printed.find("Silt fence"), std::string::npos);
}

TEST_F(ReportRunTest, PdfHoldsTheLinesAndTheCoverSheetPage) {
  if (system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
    GTEST_SKIP() << "poppler tools missing";
  // Fit to Page: the eight columns of the trail fit the paper's width.
  g_onDialog = [](HWND dlg) {
    Check(dlg, kPrintCoverId);
    Check(dlg, kPrintFitId);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(ReportRun(0, h_, 803), kDone);
  std::string info = Shell("pdfinfo '" + g_pdfPath + "'");
  // One page for the cover sheet and one for the report, whose two items fit on a single page.
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  // The -f and -l options limit the text to one page, so this finds the cover sheet's words on
  // page 1 and not somewhere in the report.
  std::string cover = Shell("pdftotext -layout -f 1 -l 1 '" + g_pdfPath + "' -");
  EXPECT_NE(cover.find("Estimate Information"), std::string::npos) << cover;
  EXPECT_NE(cover.find("Project Name:"), std::string::npos) << cover;
  std::string text = Shell("pdftotext -layout -f 2 -l 2 '" + g_pdfPath + "' -");
  EXPECT_NE(text.find("Takeoff Audit Trail"), std::string::npos) << text;
  EXPECT_NE(text.find("Forms continuous footing"), std::string::npos) << text;
  EXPECT_NE(text.find("Building"), std::string::npos) << text;
}

TEST_F(ReportRunTest, EstimateViewTakesTheGridsColumnsAndIsDerivedData) {
  ASSERT_TRUE(SpreadRegister(0));
  HWND grid = CreateWindow("Spread", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 300, 0, 0, 0, nullptr);
  ASSERT_TRUE(grid);
  SpreadColumn cols[3] = {{80, 0, 0, 0}, {-500, 0, 1, 2}, {-100, 0, 0, 6}};
  // Three labels in one buffer, each ended by a zero byte. The last number of each column above is
  // its label's offset: A at 0, the two-line label at 2 and C at 6.
  char labels[] = "A\0B\nb\0C";
  SpreadLayout layout{3, 3, 0, cols, labels};
  SendMessage(grid, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  ReportSheetColumn got[kPrintMaxColumns];
  ASSERT_EQ(ReportSheetGridColumns(grid, got), 3);
  // Ten characters of the grid's font in the first column: a share of the
  // window prints as many characters as its pixels hold.
  SpreadLayout shown{};
  // Read back because the grid turns the negative widths, which are shares of the window, into
  // pixels.
  SendMessage(grid, SPM_GETLAYOUT, 0, reinterpret_cast<LPARAM>(&shown));
  int charWidth = shown.columns[0].pixelWidth / 10;
  ASSERT_GT(charWidth, 0);
  EXPECT_EQ(got[1].chars, shown.columns[1].pixelWidth / charWidth);
  // A share of 500 must give more characters than a share of 100.
  EXPECT_GT(got[1].chars, got[2].chars);
  EXPECT_STREQ(got[1].label, "B\nb");
  PrintContext pc{};
  ReportSheetDefine(got, 3, "", &pc);
  // Ten characters, negative because the column is right-aligned. The second column is
  // left-aligned and stays positive.
  EXPECT_EQ(pc.widths[0], -10);
  EXPECT_EQ(pc.widths[1], got[1].chars);
  // The line break inside a label becomes a blank, since the header is a single line with a tab
  // after each heading.
  EXPECT_STREQ(pc.header, "A\tB b\tC\t");

  // The sheet of filter 7 on the estimate, printed to a text file.
  Filter* f = nullptr;
  ASSERT_EQ(FilterLoadResource(7, &f), kDone);
  SheetFilters filters;
  filters.current = f;
  ASSERT_EQ(SheetFilterRows(&filters, h_), kDone);
  SheetContent sheet;
  sheet.filters = &filters;
  sheet.h = h_;
  // Committed before printing, so that the check for changes further down tells what the print run
  // itself did.
  ASSERT_EQ(EstFileCommit(h_), kDone);
  int dialogs = 0;
  g_onDialog = [&](HWND dlg) {
    ++dialogs;
    Check(dlg, kPrintToFileId);
    Check(dlg, kPrintAsciiId);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  // Refused for want of an estimate before a dialog opens, which is why the count below is 1 after
  // two calls.
  EXPECT_EQ(ReportSheetRun(0, nullptr, grid, &sheet), 128);
  // Here the grid window is 0, and the report still prints from the sheet alone.
  ASSERT_EQ(ReportSheetRun(0, h_, 0, &sheet), kDone);
  EXPECT_EQ(dialogs, 1);
  std::string text = FileBytes(g_textPath);
  EXPECT_EQ(text.rfind("Unit Prices\t", 0), 0u) << text;
  EXPECT_NE(text.find("2370\tSilt fence\t 400\t"), std::string::npos) << text;
  EXPECT_FALSE(EstFileIsChanged(h_)) << "the view printed is derived data";
  // The test releases the filter it loaded. After this filters.current must not be used until it
  // is set again below.
  FilterRelease(f);

  // An estimate without items prints nothing and shows no dialog.
  std::string empty = dir_.File("empty.est");
  ASSERT_EQ(RunTool("create " + empty), 0);
  EstFileHandle* e = nullptr;
  ASSERT_EQ(EstFileOpen(empty.c_str(), 0, OF_READWRITE, &e), kDone);
  ASSERT_EQ(FilterLoadResource(7, &f), kDone);
  filters.current = f;
  ASSERT_EQ(SheetFilterRows(&filters, e), kDone);
  // The rows and the sheet must refer to the same estimate, so the handle is changed along with
  // the rows just made from it.
  sheet.h = e;
  EXPECT_EQ(ReportSheetRun(0, e, grid, &sheet), kDone);
  // Still 1 from the run before, so the empty estimate ended the report without asking.
  EXPECT_EQ(dialogs, 1);
  FilterRelease(f);
  (void)EstFileClose(e, false);
  DestroyWindow(grid);
}

}  // namespace

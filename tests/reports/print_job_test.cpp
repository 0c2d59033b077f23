// The print pipeline end to end, offscreen: the print dialog's rules, PDFs
// read back with the poppler tools, text files byte for byte, Cancel, Fit to
// Page and clipping.
#include "reports/print_job.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "estimate/estimate_file_hooks.h"
#include "platform/os/hook.h"
#include "platform/os/local_time.h"
#include "platform/os/tick.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/print.h"
#include "shell/settings.h"
#include "support/print_demo.h"
#include "support/temp_dir.h"

namespace {

// Scripts the user's part in the print dialog. The hook lambdas capture nothing, so what a test
// wants from them goes through these globals, which SetUp sets afresh.
std::function<void(HWND)> g_onDialog;
std::function<void(HWND)> g_onStatus;
std::string g_pdfPath;
std::string g_textPath;
// The reply to the overwrite question. It starts as No, so a job that asks unexpectedly is refused
// and its test fails.
int g_answer = kAnswerNo;
int g_asked = 0;

// Returns all the command writes to standard output, read in blocks until the pipe ends. The exit
// status is dropped and a failed popen gives an empty string, so callers notice a tool that failed
// by the text they miss.
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Binary mode keeps each \r\n as it is, which the byte-for-byte comparison needs. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool HaveTools() { return system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") == 0; }

int64_t FixedTime(void*) { return 1798416000; }  // 2026-12-28, mid-morning in most zones

class PrintJobTest : public testing::Test {
 protected:
  // Runs before each test, so settings changed by one job do not reach the next, and the printed
  // date does not depend on the day of the run.
  void SetUp() override {
    UiStart();
    SettingsDefaults(SettingsCurrent());
    TimeSourceSet(&FixedTime, nullptr);
    g_pdfPath = dir_.File("report.pdf");
    g_textPath = dir_.File("report.txt");
    g_answer = kAnswerNo;
    g_asked = 0;
    // Unless a test says otherwise, the dialog is accepted as it stands. OK is posted, not sent,
    // so the hook returns before the dialog handles it.
    g_onDialog = [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); };
    g_onStatus = nullptr;
    g_hookPrintDialogShown.Set([](void*, HWND dlg) {
      if (g_onDialog) g_onDialog(dlg);
    });
    g_hookPrintStatusShown.Set([](void*, HWND dlg) {
      if (g_onStatus) g_onStatus(dlg);
    });
    g_hookFileDialogRun.Set([](void*, QFileDialog* d) {
      d->selectFile(QString::fromLocal8Bit(g_pdfPath.c_str()));
      return true;
    });
    // The path is read when the dialog is asked for, so a test may change g_textPath between two
    // jobs. snprintf keeps the name within the caller's buffer.
    g_hookFileDialog.Set([](void*, uintptr_t, bool, char* name, size_t size, int, const char*) {
      snprintf(name, size, "%s", g_textPath.c_str());
      return true;
    });
    // Counts the questions as well as answering them, and fails the test if a job asks anything
    // but message 20.
    g_hookEstimateAsk.Set([](void*, uintptr_t, Code message, const char*, unsigned) {
      ++g_asked;
      EXPECT_EQ(message, 20);
      return g_answer;
    });
  }
  // The hooks are global and outlive the fixture. A test's g_onDialog or g_onStatus may refer to
  // its local variables, so no hook may still call them once the test has ended.
  void TearDown() override {
    g_hookPrintDialogShown.Reset();
    g_hookPrintStatusShown.Reset();
    g_hookFileDialogRun.Reset();
    g_hookFileDialog.Reset();
    g_hookEstimateAsk.Reset();
    TimeSourceSet(nullptr, nullptr);
  }

  // Formats the fixed time with the local-time functions instead of naming a date, so the expected
  // text holds in whatever time zone the test runs.
  std::string DateText() const {
    LocalTime t{};
    LocalTimeBreak(FixedTime(nullptr), &t);
    char date[32];
    LocalTimeShortDate(t, date, sizeof date);
    return date;
  }

  TempDir dir_;
};

// Imitates a click on a check box: the state flips first and the BN_CLICKED notice follows, so the
// dialog's handler finds the new state. A second call undoes the first.
void Click(HWND dlg, int id) {
  HWND ctl = GetDlgItem(dlg, id);
  CheckDlgButton(dlg, id, IsDlgButtonChecked(dlg, id) ? BST_UNCHECKED : BST_CHECKED);
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(ctl, BN_CLICKED));
}

TEST_F(PrintJobTest, DialogFollowsTheRangeKindAndTheReport) {
  struct Case {
    int32_t kind;
    int32_t textAllowed;
    const char* rangeLabel;
    bool coverEnabled;
    bool asciiAfterPrintToFile;
  };
  // The text format box needs two things: a report that allows text and Print to File being
  // checked. The formula listing has textAllowed 0, so its box stays disabled even after the
  // click.
  const Case cases[] = {
      {kPrintRangeEstimate, 1, "&Minor Sections", true, true},
      {kPrintRangeNone, 1, "&Minor Sections", false, true},
      {kPrintRangeFormulas, 0, "For&mula Codes", true, false},
      {kPrintRangeAssemblies, 1, "Asse&mbly Codes", true, true},
  };
  for (const Case& c : cases) {
    PrintContext pc;
    PrintDemoSetup(&pc, "Formula Listing");
    pc.rangeKind = c.kind;
    pc.textAllowed = c.textAllowed;
    // Asked for in each case, so the kPrintRangeNone row shows that a report's own wish does not
    // enable the cover sheet box.
    pc.coverSheet = 1;
    bool seen = false;
    g_onDialog = [&](HWND dlg) {
      // The expectations below run inside the hook. Without this flag a dialog that never came up
      // would let the test pass unchecked.
      seen = true;
      char text[64];
      GetWindowText(dlg, text, sizeof text);
      EXPECT_STREQ(text, "Formula Listing");
      GetDlgItemText(dlg, kPrintRangeId, text, sizeof text);
      EXPECT_STREQ(text, c.rangeLabel);
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, kPrintCoverId)) != 0, c.coverEnabled) << c.kind;
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kPrintAsciiId))) << "not before Print to File";
      Click(dlg, kPrintToFileId);
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, kPrintAsciiId)) != 0, c.asciiAfterPrintToFile) << c.kind;
      Click(dlg, kPrintToFileId);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kPrintAsciiId)));
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    };
    // A cancelled dialog gives job 0, so there is nothing for PrintEnd to finish.
    EXPECT_EQ(PrintStart(0, &pc), 0u);
    EXPECT_TRUE(seen);
  }
}

TEST_F(PrintJobTest, RangeFromTheDialogWithNegativesAsZeroAndFieldsCleared) {
  struct Case {
    bool all;
    const char* from;
    const char* to;
    int32_t wantFrom, wantTo;
  };
  // All runs from 0 to kPrintRangeAllTo. A negative start becomes 0, so -5 to 3100 gives 0 to
  // 3100, while 120 to 7 is passed on as typed, neither swapped nor refused.
  const Case cases[] = {
      {true, "", "", 0, kPrintRangeAllTo}, {false, "-5", "3100", 0, 3100}, {false, "120", "7", 120, 7}};
  for (const Case& c : cases) {
    PrintContext pc;
    PrintDemoSetup(&pc, "Current Estimate View");
    HWND dialog = 0;
    g_onDialog = [&](HWND dlg) {
      dialog = dlg;
      if (!c.all) {
        // Checks the range button and clears the others in its group, so that the two fields apply
        // instead of All.
        CheckRadioButton(dlg, kPrintAllId, kPrintRangeId, kPrintRangeId);
        SetDlgItemText(dlg, kPrintFromId, c.from);
        SetDlgItemText(dlg, kPrintToId, c.to);
      }
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    };
    uintptr_t job = PrintStart(0, &pc);
    ASSERT_NE(job, 0u);
    EXPECT_EQ(pc.rangeFrom, c.wantFrom);
    EXPECT_EQ(pc.rangeTo, c.wantTo);
    PrintEnd(&pc);
  }
}

TEST_F(PrintJobTest, PdfHasHeadersPagesAndColumns) {
  if (!HaveTools()) GTEST_SKIP() << "poppler tools missing";
  PrintContext pc;
  PrintDemoSetup(&pc, "Current Estimate View");
  ASSERT_NE(PrintStart(0, &pc), 0u);
  EXPECT_EQ(GetDeviceCaps(pc.device, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(pc.device, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(pc.leftMargin, 300);  // 0.5 inch
  EXPECT_EQ(PrintDemoReport(&pc, 300), 300);
  // pageCount is one short of the pages pdfinfo finds in the file, hence the added one. It is
  // taken while the job is still open.
  int pages = pc.pageCount + 1;
  PrintEnd(&pc);
  EXPECT_EQ(pc.device, 0);
  // The file is read after PrintEnd, when the PDF is complete. The quotes keep a path with blanks
  // in one piece.
  std::string info = Shell("pdfinfo '" + g_pdfPath + "'");
  EXPECT_NE(info.find("Current Estimate View"), std::string::npos) << info;
  size_t at = info.find("Pages:");
  // This must stop the test: with npos the pointer arithmetic below would leave the string. The 6
  // is the length of "Pages:", and atoi skips the blanks before the number.
  ASSERT_NE(at, std::string::npos) << info;
  EXPECT_EQ(atoi(info.c_str() + at + 6), pages) << info;
  EXPECT_GE(pages, 3);
  std::string text = Shell("pdftotext -layout '" + g_pdfPath + "' -");
  for (const std::string& want : {std::string("Current Estimate View"), DateText(), std::string("Page 1"),
                                  std::string("Page 2"), std::string("Riverside Clinic"), std::string("Quantity"),
                                  std::string("03100"), std::string("Concrete footing")})
    EXPECT_NE(text.find(want), std::string::npos) << want;
  EXPECT_EQ(text.find("K1 "), std::string::npos) << "a zero-width column is not printed";
  EXPECT_EQ(text.find("walls"), std::string::npos) << "an over-long field is clipped, in the text too";
  // Every page repeats the header.
  size_t headers = 0;
  // The count works because the word stands in the column headings and in no demo line, so one hit
  // means one page header.
  for (size_t at = text.find("Description"); at != std::string::npos; at = text.find("Description", at + 1)) ++headers;
  EXPECT_EQ(headers, static_cast<size_t>(pages));
}

TEST_F(PrintJobTest, TextFileByteForByte) {
  PrintContext pc;
  PrintDemoSetup(&pc, "Current Estimate View");
  g_onDialog = [](HWND dlg) {
    // Print to File comes first, because the text format box is disabled until it is checked.
    Click(dlg, kPrintToFileId);
    Click(dlg, kPrintAsciiId);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  ASSERT_NE(PrintStart(0, &pc), 0u);
  ASSERT_NE(pc.textFile, nullptr);
  // The third field belongs to the demo's zero-width column, so "key" is missing from the expected
  // line and six fields become five.
  EXPECT_EQ(PrintLine(&pc, "1\tConcrete\tkey\t12.50\tCY\t1,250.00"), 1);
  EXPECT_EQ(PrintLine(&pc, "2\t\tkey\t\t\t"), 1);
  PrintRule(&pc, 1, 6);  // nothing in a text file
  // One field is given, yet five tabs are written: the missing fields keep their places as empty
  // ones.
  EXPECT_EQ(PrintLine(&pc, "3"), 1);
  PrintEnd(&pc);
  // Headings and fields each end in a tab, the last one included, while the title line has a tab
  // just between title and date.
  std::string expected = "Current Estimate View\t" + DateText() +
                         "\r\nRiverside Clinic - Owner: City of Alder\tPage 1\r\n\r\n"
                         "Code\tDescription\tQuantity\tUnit\tTotal\t\r\n"
                         "1\tConcrete\t12.50\tCY\t1,250.00\t\r\n"
                         "2\t\t\t\t\t\r\n"
                         "3\t\t\t\t\t\r\n";
  EXPECT_EQ(ReadFile(g_textPath), expected);
  // The file did not exist before, so there was nothing to ask.
  EXPECT_EQ(g_asked, 0);
}

TEST_F(PrintJobTest, TextFileThatExistsOrCannotBeMadeWritesNothing) {
  {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // PrintStart looks for the file.
    std::ofstream(g_textPath) << "keep me";
    PrintContext pc;
    PrintDemoSetup(&pc, "Totals");
    pc.printToFile = pc.textFormat = 1;  // the report's own choice, kept by the dialog
    g_answer = kAnswerNo;
    EXPECT_EQ(PrintStart(0, &pc), 0u);
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(ReadFile(g_textPath), "keep me");
  }
  {
    // The directory is missing, so the file cannot be created. PrintStart reports that with 0, the
    // same value as for a refusal or Cancel.
    g_textPath = dir_.File("no-such-dir/report.txt");
    PrintContext pc;
    PrintDemoSetup(&pc, "Totals");
    pc.printToFile = pc.textFormat = 1;
    EXPECT_EQ(PrintStart(0, &pc), 0u);
    // A new job can start afterwards.
    g_textPath = dir_.File("report.txt");
    // The file with "keep me" is still there from the first block, so the question comes up again,
    // and this time Yes lets the job go on.
    g_answer = kAnswerYes;
    PrintContext next;
    PrintDemoSetup(&next, "Totals");
    next.printToFile = next.textFormat = 1;
    ASSERT_NE(PrintStart(0, &next), 0u);
    PrintEnd(&next);
    EXPECT_NE(ReadFile(g_textPath).find("Totals\t"), std::string::npos);
  }
}

TEST_F(PrintJobTest, CancelKeepsThePagesBegun) {
  if (!HaveTools()) GTEST_SKIP() << "poppler tools missing";
  PrintContext pc;
  PrintDemoSetup(&pc, "Current Estimate View");
  HWND status = 0;
  // The status window is kept for later: the hook fires during PrintStart, and the test then reads
  // the window's text and posts Cancel to it.
  g_onStatus = [&](HWND dlg) { status = dlg; };
  ASSERT_NE(PrintStart(0, &pc), 0u);
  ASSERT_NE(status, 0);
  char text[64];
  GetDlgItemText(status, kPrintStatusLineId, text, sizeof text);
  EXPECT_STREQ(text, "Now Printing");
  char line[256];
  for (int i = 0; i < 10; ++i) {
    PrintDemoLine(i, line, sizeof line);
    ASSERT_EQ(PrintLine(&pc, line), 1);
  }
  GetDlgItemText(status, kPrintStatusLineId, text, sizeof text);
  EXPECT_STREQ(text, "Sending Line 10");
  // The message waits in the queue. This test runs no message loop of its own, so the printing
  // calls below have to take it up.
  PostMessage(status, WM_COMMAND, IDCANCEL, 0);
  int printed = 10;
  // The limit ends the test if Cancel is never noticed. At 5 ms a line, the 1990 lines left give
  // it about ten seconds.
  for (; printed < 2000; ++printed) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    PrintDemoLine(printed, line, sizeof line);
    if (!PrintLine(&pc, line)) break;
  }
  EXPECT_LT(printed, 2000) << "Cancel stopped the job";
  EXPECT_FALSE(IsWindow(status));
  // A cancelled job goes on refusing lines, and PrintEnd is still called before the file is read.
  EXPECT_EQ(PrintLine(&pc, "more"), 0);
  PrintEnd(&pc);
  std::string text2 = Shell("pdftotext -layout '" + g_pdfPath + "' -");
  EXPECT_NE(text2.find("03100"), std::string::npos) << "the pages begun are kept";
}

TEST_F(PrintJobTest, FitToPageSharesTheWidthBetweenTheMargins) {
  PrintContext pc;
  PrintDemoSetup(&pc, "Wide");
  const int16_t widths[] = {-40, 50, -30};  // 120 characters
  memcpy(pc.widths, widths, sizeof widths);
  pc.columns = 3;
  pc.fitToPage = 1;
  ASSERT_NE(PrintStart(0, &pc), 0u);
  // The characters share what is left between two equal margins. A page 5100 wide with margins of
  // 300 would give 4500 / 120 = 37, and widths from 33 to 37 would pass. Anything above the target
  // would run over the right margin.
  int32_t target = (pc.pageWidth - 2 * pc.leftMargin) / 120;
  EXPECT_LE(pc.charWidth, target);
  EXPECT_GE(pc.charWidth, target * 9 / 10);
  PrintEnd(&pc);
}

// The darkest pixels of a page rendered at 100 dpi in grey: the rightmost
// column with ink on rows [y0, y1).
int RightmostInk(const std::string& pgm, int y0, int y1) {
  std::istringstream in(pgm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // A single whitespace byte parts the header from the pixels. It is taken with get, since >>
  // could also swallow pixels whose values happen to be blanks.
  in.get();
  std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (magic != "P5" || pixels.size() < static_cast<size_t>(w) * h) {
    ADD_FAILURE() << "not a grey image: " << magic << " " << w << "x" << h << " " << pixels.size();
    return -2;
  }
  int right = -1;
  // The rows are cut to the image, so a range that reaches past the page is allowed. Values below
  // 128 count as ink, which leaves out faint smoothing at the edges of letters.
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = 0; x < w; ++x)
      if (static_cast<unsigned char>(pixels[static_cast<size_t>(y) * w + x]) < 128) right = std::max(right, x);
  return right;
}

TEST_F(PrintJobTest, OverLongFieldsAreClippedOnThePage) {
  if (!HaveTools() || system("command -v pdftoppm >/dev/null") != 0) GTEST_SKIP() << "poppler tools missing";
  PrintContext pc;
  PrintDemoSetup(&pc, "Clip");
  pc.rangeKind = kPrintRangeNone;  // no header: the line is the only ink
  const int16_t widths[] = {5};
  memcpy(pc.widths, widths, sizeof widths);
  pc.columns = 1;
  ASSERT_NE(PrintStart(0, &pc), 0u);
  int32_t boxRight = pc.leftMargin + 5 * pc.charWidth;  // 600 dpi
  // Read before PrintLine, while linePos still marks the line about to be printed.
  int32_t top = pc.linePos, bottom = pc.linePos + pc.lineHeight;
  ASSERT_EQ(PrintLine(&pc, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), 1);
  PrintEnd(&pc);
  std::string prefix = dir_.File("page");
  // With -singlefile the tool adds no page number to the name, so the result is the prefix plus
  // .pgm.
  Shell("pdftoppm -gray -r 100 -f 1 -l 1 -singlefile '" + g_pdfPath + "' '" + prefix + "'");
  std::string pgm = ReadFile(prefix + ".pgm");
  // The job works at 600 dpi and the image at 100, so positions are divided by 6: a left margin of
  // 300 lies at pixel 50. The added one covers rounding.
  int right = RightmostInk(pgm, top / 6, bottom / 6 + 1);
  // Needed before the upper limit below, which the -1 of an empty page would also satisfy.
  ASSERT_GT(right, pc.leftMargin / 6) << "the field is printed";
  EXPECT_LE(right, boxRight / 6 + 1) << "and cut at its column's edge";
}

}  // namespace

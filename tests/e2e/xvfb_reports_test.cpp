// Printing reports from the program as a user would, on an estimate made
// with the companion (items in two locations, markups, a bond and a tax):
// File > Print in the Estimate Sheet to a PDF and to a text file, the bill
// of materials by location from the Reports menu with its cover sheet, and
// Close that does not ask afterwards (printing changes nothing). The
// outputs are read back and kept beside the screenshots in the build
// directory (e2e-reports-*).
#include <fstream>
#include <sstream>

#include "e2e/xvfb_tarvik.h"

namespace {

constexpr char kItems[] =
    "CSI Minor Section Code,Database Item Code,Item Description,Takeoff Quantity,Takeoff Unit,Materials Units,"
    "Materials Conv,Materials Price,Labor Rate,Labor Prod,Location\n"
    "2315,0080,Imported structural fill,120.4,cuyd,cuyd,1,26.5,40,0.1,Site\n"
    "2370,0010,Silt fence,400,lnft,lnft,1,0.95,40,0.02,Site\n"
    "3110,0010,Forms continuous footing,850,sfca,sfca,1,1.6,45,0.08,Building\n"
    "3210,0010,Reinforcing bar #3,2400,lb,lb,1,0.78,50,0.01,Building\n";
constexpr char kMarkups[] =
    "kind,name,percent,amount,steps\n"
    "net,Overhead,10,,\n"
    "bond,Performance Bond,,,100000:1.5;500000:1\n"
    "tax,Sales Tax,6,,\n";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Out(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class ReportsProgramTest : public TarvikE2E {
 protected:
  // The estimate, made before the program starts.
  std::string MakeEstimate() {
    std::string est = dir_.File("JOB.EST");
    std::ofstream(dir_.File("items.csv"), std::ios::binary) << kItems;
    std::ofstream(dir_.File("markups.csv"), std::ios::binary) << kMarkups;
    std::string tool = TARVIK_EST_BIN;
    for (const std::string& args : {"create " + est, "add " + est + " " + dir_.File("items.csv"),
                                    "markups " + est + " " + dir_.File("markups.csv")})
      if (system((tool + " " + args + " >/dev/null 2>&1").c_str()) != 0) return "";
    return est;
  }
  // Types `path` into the file dialog titled `title` and accepts it.
  void FileDialog(const std::string& title, const std::string& path) {
    std::string dialog = WaitWindow(title, 10000);
    ASSERT_FALSE(dialog.empty()) << "no " << title << " dialog";
    Key(dialog, "ctrl+a");
    Type(path);
    Sleep(200);
    x_->Run("xdotool key Return");
  }
  // Waits until `path` exists and has stopped growing.
  bool WaitFile(const std::string& path, int ms = 20000) {
    long last = -1;
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end; Sleep(200)) {
      std::error_code e;
      long size = static_cast<long>(std::filesystem::file_size(path, e));
      if (!e && size > 0 && size == last && WaitGone("Tarvik - Printing Status", 100)) return true;
      last = e ? -1 : size;
    }
    return false;
  }

  // File > Open of `est` in the main window.
  void OpenEstimate(const std::string& main, const std::string& est) {
    Key(main, "alt+f");
    x_->Run("xdotool key o");
    FileDialog("Open", est);
    ASSERT_FALSE(WaitWindow("Tarvik - JOB.EST", 10000).empty()) << "the estimate did not open";
    Sleep(500);
  }
  // Options > Estimate Info.
  bool InfoOpen(const std::string& main) {
    Key(main, "alt+o");
    x_->Run("xdotool key e");
    return !WaitWindow("Tarvik - Estimate Information", 10000).empty();
  }
  // "Print..." in the information dialog to the PDF `name`: its text.
  std::string InfoPrint(const char* name) {
    Key(WaitWindow("Tarvik - Estimate Information"), "alt+i");
    std::string print = WaitWindow("Print", 10000);
    if (print.empty()) return "no print dialog";
    Key(print, "Return");
    std::string pdf = dir_.File(name);
    FileDialog("Print to File", pdf);
    if (!WaitFile(pdf)) return "no PDF";
    return Out("pdftotext -layout '" + pdf + "' -");
  }

  // A copy of an output beside the screenshots, for people to look at.
  void Keep(const std::string& path, const char* name) {
    std::error_code e;
    std::filesystem::copy_file(path, std::string(TARVIK_E2E_SHOTS) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, e);
  }

  TempDir dir_;
};

TEST_F(ReportsProgramTest, FilePrintInTheSheetAndABillWithItsCoverSheet) {
  std::string est = MakeEstimate();
  ASSERT_FALSE(est.empty()) << "the companion could not make the estimate";
  TARVIK_E2E_START(main);
  OpenEstimate(main, est);
  // View > Estimate Sheet (a fresh start shows the Item Takeoff).
  Key(main, "alt+v");
  x_->Run("xdotool key e");
  Sleep(800);
  Shot("e2e-reports-sheet.png");

  // File > Print in the Estimate Sheet: the print dialog carries the filter's
  // name; Fit to Page so every column is on the paper.
  Key(main, "alt+f");
  x_->Run("xdotool key p");
  std::string print = WaitWindow("All Item Details", 10000);
  if (print.empty()) Shot("e2e-reports-no-dialog.png");
  ASSERT_FALSE(print.empty()) << "no print dialog for the estimate view";
  Key(print, "alt+p");
  Shot("e2e-reports-print-dialog.png");
  Key(print, "Return");
  std::string pdf = dir_.File("sheet.pdf");
  FileDialog("Print to File", pdf);
  ASSERT_TRUE(WaitFile(pdf)) << "no PDF";
  Keep(pdf, "e2e-reports-sheet.pdf");
  std::string layout = Out("pdftotext -layout '" + pdf + "' -");
  for (const char* want : {"All Item Details", "Imported structural fill", "Reinforcing bar #3", "2,400"})
    EXPECT_NE(layout.find(want), std::string::npos) << want << "\n" << layout;

  // The same view as a text file.
  Key(main, "alt+f");
  x_->Run("xdotool key p");
  print = WaitWindow("All Item Details", 10000);
  ASSERT_FALSE(print.empty());
  Key(print, "alt+l");
  x_->Run("xdotool key Tab space");  // ASCII File Format
  Sleep(200);
  Key(print, "Return");
  std::string txt = dir_.File("sheet.txt");
  FileDialog("Print to File", txt);
  ASSERT_TRUE(WaitFile(txt)) << "no text file";
  Keep(txt, "e2e-reports-sheet.txt");
  std::string text = Slurp(txt);
  EXPECT_EQ(text.rfind("All Item Details\t", 0), 0u) << text.substr(0, 300);
  EXPECT_NE(text.find("\r\n2370\tSilt fence\t 400.0\tlnft\t"), std::string::npos) << text;

  // Reports > Bill of Materials > By Location with the cover sheet, to a text file.
  Key(main, "alt+r");
  x_->Run("xdotool key b");
  Sleep(300);
  x_->Run("xdotool key l");
  print = WaitWindow("Bill of Materials by Location", 10000);
  ASSERT_FALSE(print.empty()) << "no print dialog for the bill";
  Key(print, "alt+v");
  Key(print, "alt+l");
  x_->Run("xdotool key Tab space");
  Sleep(200);
  Shot("e2e-reports-bill-dialog.png");
  Key(print, "Return");
  std::string bill = dir_.File("bill.txt");
  FileDialog("Print to File", bill);
  ASSERT_TRUE(WaitFile(bill)) << "no bill";
  Keep(bill, "e2e-reports-bill.txt");
  text = Slurp(bill);
  EXPECT_EQ(text.rfind("\tEstimate Information\t\r\n", 0), 0u) << text.substr(0, 300);
  EXPECT_NE(text.find("Bill of Materials by Location\t"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nSite\t\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tSilt fence\t 400.00\tlnft\t$ 0.95\t$ 380\t"), std::string::npos) << text;
  Sleep(500);
  Shot("e2e-reports-after.png");

  // Printing left the estimate as it was: Close asks nothing.
  Key(main, "alt+f");
  x_->Run("xdotool key c");
  bool closed = WaitGone("Tarvik - JOB.EST", 5000);
  Shot("e2e-reports-closed.png");
  EXPECT_TRUE(closed) << "Close asked a question or did not close";
}

TEST_F(ReportsProgramTest, EstimateInfoPrintsItsCoverSheetAndWritesOnlyOnOk) {
  std::string est = MakeEstimate();
  ASSERT_FALSE(est.empty()) << "the companion could not make the estimate";
  TARVIK_E2E_START(main);
  OpenEstimate(main, est);

  // Typed, printed to a PDF, then cancelled.
  ASSERT_TRUE(InfoOpen(main));
  Type("Riverside Clinic");
  x_->Run("xdotool key Tab");
  Type("City of Alder");
  Sleep(200);
  Shot("e2e-reports-info-typed.png");
  std::string cover = InfoPrint("cover.pdf");
  for (const char* want : {"Estimate Information", "Project Name:", "Riverside Clinic", "City of Alder", "Job Size:"})
    EXPECT_NE(cover.find(want), std::string::npos) << want << "\n" << cover;
  Keep(dir_.File("cover.pdf"), "e2e-reports-cover.pdf");
  EXPECT_NE(Out("pdfinfo '" + dir_.File("cover.pdf") + "'").find("Pages:           1\n"), std::string::npos);
  std::string info = WaitWindow("Tarvik - Estimate Information", 5000);
  ASSERT_FALSE(info.empty()) << "the dialog did not stay open";
  Key(info, "Escape");
  ASSERT_TRUE(WaitGone("Tarvik - Estimate Information"));

  // Opened again it shows what is stored: the cancelled texts are not.
  ASSERT_TRUE(InfoOpen(main));
  cover = InfoPrint("again.pdf");
  EXPECT_NE(cover.find("Project Name:"), std::string::npos) << cover;
  EXPECT_EQ(cover.find("Riverside Clinic"), std::string::npos) << "Cancel kept the typed texts\n" << cover;

  // Typed and accepted: Close asks, and the saved file holds the texts.
  Type("Riverside Clinic");
  Key(WaitWindow("Tarvik - Estimate Information"), "Return");
  ASSERT_TRUE(WaitGone("Tarvik - Estimate Information"));
  Key(main, "alt+f");
  x_->Run("xdotool key c");
  std::string question = WaitWindow("Tarvik", 3000);
  ASSERT_FALSE(question.empty()) << "OK did not change the estimate";
  Key(question, "alt+y");
  ASSERT_TRUE(WaitGone("Tarvik - JOB.EST"));
  EXPECT_NE(Out(std::string(TARVIK_EST_BIN) + " dump '" + est + "' 2>&1").find("Riverside Clinic"), std::string::npos);
}

}  // namespace

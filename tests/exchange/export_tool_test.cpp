// tarvik-est export and import-quantities, run as the program, on an
// estimate of 15,872 items made with `tarvik-est add` once for the suite:
// the workbook and the CSV are read back with openpyxl and Python's csv
// module (check_export.py) and compared with `tarvik-est sheet` of the same
// view.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace {

constexpr int kItems = 15872;
// Items pick their location with `i % 6`, so that divisor must change along with the number of
// names here.
const char* const kLocations[] = {"Roof", "Attic", "Basement", "Garage", "Kitchen", "Bath"};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exit code is 0 only if Python runs and the import succeeds. The tests that need the checker
// skip otherwise.
bool PythonReady() { return ToolRunWith(TARVIK_PYTHON3, "-c 'import openpyxl'").exit == 0; }

// The tests share one estimate because building it is slow work. They may only read it, and must
// give their output files different names in the shared directory.
class ExportTool : public testing::Test {
 protected:
  // Runs once before the first test of the suite, which is why what it makes is held in static
  // members.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    est_ = new std::string(dir_->File("big.est"));
    ASSERT_EQ(RunTool("create " + *est_).exit, 0);
    // Windows-1252 letters, texts a spreadsheet would take for formulas,
    // and costs in every total column that filter 19 sums.
    std::string csv = dir_->File("items.csv");
    std::ofstream out(csv, std::ios::binary);
    out << "Item Description,CSI Minor Section Code,Database Item Code,Location,Labor Rate,Labor Prod,"
           "Materials Price,Equipment Rate,Equipment Prod,Other Unit Price,Takeoff Quantity\n";
    for (int i = 0; i < kItems; ++i) {
      // The doubled quotes are CSV escapes inside the quoted field written below, so the item's
      // name contains "typed" in single pairs of quotes.
      const char* name = i % 1000 == 1 ? "=SUM(A1:A9)" : i % 1000 == 2 ? "-1 see note, \"\"typed\"\"" : "Item";
      // The moduli differ so that the columns vary independently. Item 7 becomes "Item 7", section
      // 3800, code 7, Attic, labor rate 10 and productivity 1.5, materials 9.25, equipment 6 and
      // 0.3, other 2, quantity 8.
      out << "\"" << name << " " << i << (i % 3 == 0 ? " caf\xC3\xA9 \xC2\xBD \xE2\x82\xAC" : "") << "\","
          << 3100 + (i % 40) * 100 << "," << (i % 500) << "," << kLocations[i % 6] << "," << 10 + i % 7 << ","
          << 0.5 + i % 3 << "," << 2.25 + i % 11 << "," << 5 + i % 3 << "," << 0.1 * (i % 4) << "," << i % 5 << ","
          << 1 + i % 97 << "\n";
    }
    // Flushes the rows to disk. The tool runs as another process and could otherwise read a file
    // with its end missing.
    out.close();
    ToolRun added = RunTool("add " + *est_ + " " + csv);
    ASSERT_EQ(added.exit, 0) << added.out;
  }
  static void TearDownTestSuite() {
    delete est_;
    delete dir_;
  }

  // Exports view `args` both ways and checks them against the sheet's JSON.
  void CheckView(const std::string& name, const std::string& sheetArgs, const std::string& exportArgs) {
    // The three files take their stem from `name`, which keeps the views of different tests apart.
    const std::string json = dir_->File(name + ".json"), xlsx = dir_->File(name + ".xlsx"),
                      csv = dir_->File(name + ".csv");
    // The redirection is part of the command, so the JSON goes to the file and not into
    // `sheet.out`.
    ToolRun sheet = RunTool("sheet " + *est_ + " " + sheetArgs + " > " + json);
    ASSERT_EQ(sheet.exit, 0) << sheet.out;
    // Read after the sheet command and before both exports, so the comparison below covers the two
    // exports together.
    const std::string before = Bytes(*est_);
    ToolRun x = RunTool("export " + *est_ + " " + exportArgs + " --xlsx " + xlsx);
    ASSERT_EQ(x.exit, 0) << x.out;
    ToolRun c = RunTool("export " + *est_ + " " + exportArgs + " --csv " + csv);
    ASSERT_EQ(c.exit, 0) << c.out;
    // Compared inside EXPECT_TRUE so that a failure does not print two whole estimate files.
    EXPECT_TRUE(Bytes(*est_) == before) << "the estimate stays byte for byte";
    // The single quotes keep the shell from splitting the first text at its blanks and from
    // reading the parentheses of the second.
    ToolRun check = ToolRunWith(TARVIK_PYTHON3, std::string(TARVIK_CHECK_EXPORT) + " " + json + " " + xlsx + " " + csv +
                                                    " 'caf\xC3\xA9 \xC2\xBD \xE2\x82\xAC' '=SUM(A1:A9)'");
    EXPECT_EQ(check.exit, 0) << check.out;
  }

  static TempDir* dir_;
  static std::string* est_;
};

TempDir* ExportTool::dir_ = nullptr;
std::string* ExportTool::est_ = nullptr;

TEST_F(ExportTool, AllItemDetailsMatchTheSheet) {
  if (!PythonReady()) GTEST_SKIP() << "python3-openpyxl is not installed";
  CheckView("details", "--filter 1", "--filter 1");
}

// Filter 19 puts heading, total and separator rows between the items, which the plain list of
// filter 1 does not test.
TEST_F(ExportTool, TotalsByLocationKeepHeadingsSubtotalsAndSeparators) {
  if (!PythonReady()) GTEST_SKIP() << "python3-openpyxl is not installed";
  CheckView("locations", "--filter 19", "--filter 19");
}

// The sheet is asked for by filter number and the export by view name, so the two agree only if
// the name leads to filter 6.
TEST_F(ExportTool, TheItemTakeoffViewIsFilterSix) {
  if (!PythonReady()) GTEST_SKIP() << "python3-openpyxl is not installed";
  CheckView("takeoff", "--filter 6", "--view takeoff");
}

// Needs no Python, because it looks for a few lines in the CSV text directly.
TEST_F(ExportTool, TheTotalsPage) {
  const std::string csv = dir_->File("totals.csv");
  ToolRun r = RunTool("export " + *est_ + " --view totals --csv " + csv);
  ASSERT_EQ(r.exit, 0) << r.out;
  const std::string text = Bytes(csv);
  // Searching backwards from position 0 matches only at the start, so the byte order mark and the
  // header must come first.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBFPercent,Dollar Amount,Category,Hours\r\n", 0), 0u) << text;
  EXPECT_NE(text.find(",  Labor,"), std::string::npos) << text;
  // The category keeps its two leading blanks, and the comma right before the line end shows that
  // a subtotal has no hours.
  EXPECT_NE(text.find(",  Net Costs Subtotal,\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(",  Total Estimate,\r\n"), std::string::npos) << text;
}

// Exit code 2 stands for a command line that makes no sense, and 1 for a well-formed command that
// fails when carried out.
TEST_F(ExportTool, BadCommandLinesAndUnwritableFiles) {
  EXPECT_EQ(RunTool("export " + *est_).exit, 2) << "neither --xlsx nor --csv";
  EXPECT_EQ(RunTool("export " + *est_ + " --xlsx a.xlsx --csv a.csv").exit, 2);
  EXPECT_EQ(RunTool("export " + *est_ + " --view pivot --csv a.csv").exit, 2);
  // The number is well formed, so this gets past the reading of the command line and fails later,
  // with 1.
  EXPECT_EQ(RunTool("export " + *est_ + " --filter 50 --csv " + dir_->File("x.csv")).exit, 1);
  ToolRun r = RunTool("export " + *est_ + " --csv " + dir_->File("missing/x.csv"));
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.out.find("9510 Cannot write the file"), std::string::npos) << r.out;
}

TEST(ImportTool, ARefusedFileLeavesTheEstimateByteForByte) {
  TempDir dir;
  const std::string est = dir.File("job.est"), items = dir.File("items.csv");
  ASSERT_EQ(RunTool("create " + est).exit, 0);
  // Roof deck and Attic floor share section 6100 and code 100, so only a location tells them
  // apart. Footing is alone with code 200 and has no location.
  std::ofstream(items, std::ios::binary) << "Item Description,CSI Minor Section Code,Database Item Code,Location,"
                                            "Labor Rate,Labor Prod,Takeoff Quantity\n"
                                            "Roof deck,6100,100,Roof,10,1,1\n"
                                            "Attic floor,6100,100,Attic,10,1,1\n"
                                            "Footing,3300,200,,10,1,1\n";
  ASSERT_EQ(RunTool("add " + est + " " + items).exit, 0);
  const std::string before = Bytes(est);
  const std::string bad = dir.File("bad.csv");
  std::ofstream(bad, std::ios::binary) << "code,quantity\n200,5\n100,7\n";
  ToolRun r = RunTool("import-quantities " + est + " " + bad);
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.out.find("bad.csv:3: 2 items have code \"100\""), std::string::npos) << r.out;
  EXPECT_TRUE(Bytes(est) == before);

  const std::string good = dir.File("good.csv");
  // The empty location fits Footing, which has none. Attic floor already has quantity 1, so its
  // row counts as read but not as changed, giving 2 of 3.
  std::ofstream(good, std::ios::binary) << "code,location,quantity\n200,,5\n100,Roof,7\n100,Attic,1\n";
  r = RunTool("import-quantities " + est + " " + good);
  ASSERT_EQ(r.exit, 0) << r.out;
  EXPECT_EQ(r.out, "2 of 3 items changed\n");
  r = RunTool("export " + est + " --filter 19 --csv " + dir.File("after.csv"));
  ASSERT_EQ(r.exit, 0) << r.out;
  const std::string after = Bytes(dir.File("after.csv"));
  // The cost follows the new quantity: 7 times productivity 1 gives 7 hours, and at rate 10 that
  // makes 70.
  EXPECT_NE(after.find("6100,Roof deck,7,,70,"), std::string::npos) << after;
  EXPECT_NE(after.find("3300,Footing,5,"), std::string::npos) << after;
}

}  // namespace

// The estimate reports as text files, byte for byte, on a small estimate:
// two locations, two classes in each, three divisions, markups, a bond and a
// tax; the print range keeping groups whole; the cover sheet; the subtitle;
// the audit trail's rules.
#include "reports/report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "estimate/estimate_info.h"
#include "estimate/item.h"
#include "estimate/sort_table.h"
#include "itemdb/db_tool_open.h"
#include "platform/os/file.h"
#include "reports/report_cover.h"
#include "reports/report_generators.h"
#include "reports/report_sheet.h"
#include "reports/report_text.h"
#include "reports/report_view.h"
#include "sheet/filter.h"
#include "sheet/sheet_content.h"
#include "sheet/sheet_filters.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"
#include "support/temp_dir.h"

namespace {

// Builds a small estimate with the command line tool, prints it in process through the report code
// and compares the text files with the strings below. The fixture keeps two estimates apart: the
// tool edits est_, while the reports read h_, a temporary copy taken when a test first needs it,
// so edits made through the tool have to come before that. A PrintContext is then defined, given
// its subtitle and range and handed to the text sink, and the finished file is read back. Two
// tests need no estimate and call the column layout and the range rule directly.
constexpr char kItems[] =
    "CSI Minor Section Code,Database Item Code,Item Description,Takeoff Quantity,Takeoff Unit,Materials Units,"
    "Materials Conv,Materials Price,Labor Rate,Labor Prod,Location\n"
    "2315,0080,Imported structural fill,120.4,cuyd,cuyd,1,26.5,40,0.1,Site\n"
    "2370,0010,Silt fence,400,lnft,lnft,1,0.95,40,0.02,Site\n"
    "3110,0010,Forms continuous footing,850,sfca,sfca,1,1.6,45,0.08,Building\n"
    "3210,0010,Reinforcing bar #3,2400,lb,lb,1,0.78,50,0.01,Building\n"
    "1310,0010,Project manager,12.6,week,,,,3400,1,\n"
    "3150,0010,Anchor bolt,0.000001,each,each,1,6.8,45,0.2,Site\n";
// The net costs are 54,704.20. Overhead adds 10% (5,470.42) to reach 60,174.62, and profit takes
// 5% of that subtotal (3,008.73) to reach 63,183.35. The expected bond of 903 equals 1.5% of
// 60,174.62, the subtotal before profit, and the expected tax of 3,791 equals 6% of 63,183.35, the
// subtotal before the bond. Sums are carried unrounded, so printed figures need not add up: 60,175
// and 3,009 are followed by 63,183.
constexpr char kMarkups[] =
    "kind,name,percent,amount,steps\n"
    "net,Overhead,10,,\n"
    "gross,Profit,5,,\n"
    "bond,Performance Bond,,,100000:1.5;500000:1\n"
    "tax,Sales Tax,6,,\n";
// Passed in as the print date so that the first line of a report does not depend on the day the
// test runs.
constexpr char kDate[] = "Sat Jan 2";

// The reports of the estimate above, with the markups.
constexpr char kWant802[] =
    "Totals|Sat Jan 2\n"
    "|Page 1\n"
    "\n"
    "CSI|Division|Labor|Mat|Subs|Equip|Other|Totals|\n"
    "1|General Requirements| 42,840||||| 42,840|\n"
    "||||||||\n"
    "2|Site Construction| 802| 3,571|||| 4,372|\n"
    "||||||||\n"
    "3|Concrete| 4,260| 3,232|||| 7,492|\n"
    "||||||||\n"
    "||||||||\n"
    "|Totals| 47,902| 6,803|||| 54,704|\n"
    "||||||||\n"
    "||||||||\n"
    "||||||||\n"
    "|  Net Costs Subtotal| 54,704|\n"
    "|Overhead| 5,470|\n"
    "|  SubTotal| 60,175|\n"
    "|Profit| 3,009|\n"
    "|  SubTotal| 63,183|\n"
    "|Performance Bond| 903|\n"
    "|  Total Estimate| 64,086|\n"
    "|Sales Tax| 3,791|\n"
    "|  Total Estimate with Taxes| 67,877|\n";

// The rows keep the order of kItems instead of being sorted by code, and the dates are the ones
// Open() writes. Quantities are rounded to whole numbers (12.6 prints as 13), and the anchor
// bolt's 0.000001 prints as a blank.
constexpr char kWant803[] =
    "Takeoff Audit Trail|Sat Jan 2\n"
    "|Page 1\n"
    "\n"
    "Sect|Code|Description|Qty|unit|Date|Time|Location|\n"
    "2315|0080|Imported structural fill| 120|cuyd|12/28/2026|10:00:00|Site|\n"
    "2370|0010|Silt fence| 400|lnft|12/28/2026|11:00:00|Site|\n"
    "3110|0010|Forms continuous footing| 850|sfca|12/28/2026|12:00:00|Building|\n"
    "3210|0010|Reinforcing bar #3| 2,400|lb|12/28/2026|13:00:00|Building|\n"
    "1310|0010|Project manager| 13|week|12/28/2026|14:00:00| |\n"
    "3150|0010|Anchor bolt| |each|2/24/2100|8:30:05|Site|\n";

// Grouped by location and, within it, by class. The class names are not in kItems; they need the
// sample database that SetUp opens. The project manager has no materials unit or price and does
// not appear, so there is no group for items without a location either.
constexpr char kWant810[] =
    "Bill of Materials by Location|Sat Jan 2\n"
    "|Page 1\n"
    "\n"
    "Location|Description|Order Qty|Order Unit|Mat Price|Total|\n"
    "||||||\n"
    "Building|\n"
    "Formwork|\n"
    "||Order Qty|Order Unit|Mat Price|Total|\n"
    "|Forms continuous footing| 850.00|sfca|$ 1.60|$ 1,360|\n"
    "||||||\n"
    "Reinforcing Steel|\n"
    "||Order Qty|Order Unit|Mat Price|Total|\n"
    "|Reinforcing bar #3| 2,400.00|lb|$ 0.78|$ 1,872|\n"
    "||||||\n"
    "Site|\n"
    "Aggregates|\n"
    "||Order Qty|Order Unit|Mat Price|Total|\n"
    "|Imported structural fill| 120.40|cuyd|$ 26.50|$ 3,191|\n"
    "||||||\n"
    "Concrete Accessories|\n"
    "||Order Qty|Order Unit|Mat Price|Total|\n"
    "|Anchor bolt||each|$ 6.80||\n"
    "||||||\n"
    "Site Materials|\n"
    "||Order Qty|Order Unit|Mat Price|Total|\n"
    "|Silt fence| 400.00|lnft|$ 0.95|$ 380|\n";

// Items without a location come last, under "(unassigned)". Subtotals add the unrounded amounts:
// Site has 801.60 labor and 3,570.60 materials, which print as 802 and 3,571, while their sum of
// 4,372.20 prints as 4,372. The anchor bolt's unit price is 45 x 0.2 + 6.8 = 15.80, and its tiny
// quantity leaves a grand total of $ 0.
constexpr char kWant828[] =
    "Totals by Location|Sat Jan 2\n"
    "|Page 1\n"
    "\n"
    "CSI|Description|Takeoff Qty|Unit|Labor Total|Mat Total|Subs Total|Equip Total|Other Total|Total Unit|Grand "
    "Total|\n"
    "|||||||||||\n"
    "Building|\n"
    "3110|Forms continuous footing| 850|sfca|$ 3,060|$ 1,360||||$ 5.20|$ 4,420|\n"
    "3210|Reinforcing bar #3| 2,400|lb|$ 1,200|$ 1,872||||$ 1.28|$ 3,072|\n"
    "|Total  |||$ 4,260|$ 3,232|||||$ 7,492|\n"
    "|||||||||||\n"
    "Site|\n"
    "2315|Imported structural fill| 120|cuyd|$ 482|$ 3,191||||$ 30.50|$ 3,672|\n"
    "2370|Silt fence| 400|lnft|$ 320|$ 380||||$ 1.75|$ 700|\n"
    "3150|Anchor bolt||each||||||$ 15.80|$ 0|\n"
    "|Total  |||$ 802|$ 3,571|||||$ 4,372|\n"
    "|||||||||||\n"
    "(unassigned)|\n"
    "1310|Project manager| 13|week|$ 42,840|||||$ 3,400.00|$ 42,840|\n"
    "|Total  |||$ 42,840||||||$ 42,840|\n";

// Returns the tool's exit code, or -1 when it did not exit normally, for example when a signal
// ended it. The arguments go through the shell unquoted, so paths with spaces would be split.
int RunTool(const std::string& args) {
  std::string cmd = std::string(TARVIK_EST_BIN) + " " + args + " >/dev/null 2>&1";
  int status = system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binary mode keeps the CR LF pairs for the byte comparison. A file that cannot be opened gives an
// empty string, which then shows up as a mismatch.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Expected texts are written with "|" for a tab and "\n" for CR LF.
std::string Lines(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    // Each bar is replaced, so an expected text cannot contain a literal "|". For example
    // "2|Site\n" becomes 2, tab, Site, CR, LF.
    if (*p == '|')
      out += '\t';
    else if (*p == '\n')
      out += "\r\n";
    else
      out += *p;
  }
  return out;
}

// Gives each test its own directory, estimate file and open sample database. The in-process copy
// is opened lazily, which leaves a test room to extend est_ through the tool first.
class ReportTest : public testing::Test {
 protected:
  void SetUp() override {
    // Creation times are printed in local time, so the zone is pinned, and tzset makes the C
    // library pick it up. The tool inherits it through the environment.
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("TARVIK_HOME", dir_.File("").c_str(), 1);
    est_ = dir_.File("job.est");
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on est_
    // holding the six items.
    ASSERT_EQ(RunTool("create " + est_), 0);
    std::ofstream(dir_.File("items.csv"), std::ios::binary) << kItems;
    ASSERT_EQ(RunTool("add " + est_ + " " + dir_.File("items.csv")), 0);
    std::string why;
    ASSERT_EQ(ItemDbToolOpen(TARVIK_SAMPLE_DB, false, &why), kDone) << why;
    SortHooksInstall();
  }
  void TearDown() override {
    // h_ stays null in a test that opened nothing. The estimate is closed before the database.
    if (h_) (void)EstFileClose(h_, false);
    ItemDbToolClose();
  }

  // Changes est_ and not an already open copy, so it has to run before Open() or the first
  // Report() or SheetReport(), otherwise the reports show no markups.
  void AddMarkups() {
    std::ofstream(dir_.File("markups.csv"), std::ios::binary) << kMarkups;
    ASSERT_EQ(RunTool("markups " + est_ + " " + dir_.File("markups.csv")), 0);
  }

  // Opens a temporary copy with fixed creation times: an hour apart from
  // 2026-12-28 10:00, the last item on 2100-03-01 08:30:05.
  void Open() {
    // Working on a copy leaves est_ free for further runs of the tool and keeps the rewritten
    // creation times out of it.
    std::string copy = dir_.File("copy.est");
    ASSERT_EQ(FileCopy(est_.c_str(), copy.c_str()), kFileOk);
    ASSERT_EQ(EstFileOpen(copy.c_str(), kEstOpenTemporary, OF_READWRITE, &h_), kDone);
    int32_t n = TableCount(h_, kTableLists, kItemRecordType);
    for (int32_t i = 0; i < n; ++i) {
      EstItem item;
      ASSERT_EQ(RecordRead(h_, kTableLists, kItemRecordType, i, &item, sizeof item), kDone);
      // With six items, indexes 0 to 4 get 10:00 to 14:00 and index 5 gets the late date.
      // 4107141005 is above INT32_MAX, so it is stored as a negative int32_t, and the report has
      // to read the field as unsigned to print a date in 2100. It lies 54 days, 8 hours, 30
      // minutes and 5 seconds after the start of 2100, which is the 2/24/2100 8:30:05 in kWant803.
      uint32_t when = i == n - 1 ? 4107141005u : 1798452000u + static_cast<uint32_t>(i) * 3600u;
      item.created = static_cast<int32_t>(when);
      ASSERT_EQ(RecordWrite(h_, kTableLists, kItemRecordType, i, &item, sizeof item), kDone);
    }
  }

  // The report as its text file.
  std::string Report(int command, int32_t from = 0, int32_t to = INT32_MAX, bool cover = false) {
    // The first report of a test opens the copy and later ones reuse it, so several reports in one
    // test see the same data.
    if (!h_) Open();
    PrintContext pc{};
    // ReportDefine sets up the context for the command. Subtitle, range and cover sheet are filled
    // in afterwards, before ReportTextStart receives the context.
    EXPECT_EQ(ReportDefine(h_, command, &pc), kDone);
    ReportSubtitle(EstimateInfoRead(h_), pc.subtitle, sizeof pc.subtitle);
    pc.rangeFrom = from;
    pc.rangeTo = to;
    pc.coverSheet = cover;
    std::string out = dir_.File("report.txt");
    EXPECT_EQ(ReportTextStart(&pc, out.c_str(), kDate, EstimateInfoRead(h_)), kDone);
    EXPECT_EQ(ReportLinesPrint(h_, command, &pc, kReportTextSink), kDone);
    EXPECT_EQ(ReportTextEnd(&pc), kDone);
    // Read back after ReportTextEnd has finished the output.
    return FileBytes(out);
  }

  // The estimate view through built-in filter `number`: its text file, and
  // the lines as handed to the sink in *lines with the full joined cells in
  // *joined.
  std::string SheetReport(int number, int32_t from = 0, int32_t to = INT32_MAX, const char* name = nullptr,
                          std::vector<std::string>* lines = nullptr, std::vector<std::string>* joined = nullptr) {
    if (!h_) Open();
    Filter* f = nullptr;
    EXPECT_EQ(FilterLoadResource(number, &f), kDone);
    // EXPECT does not stop the function, so a filter that failed to load has to be caught here
    // before it is dereferenced below.
    if (!f) return "";
    SheetFilters filters;
    // The filters and the sheet just point at objects owned here, so f is released at the end,
    // after the last use of the sheet.
    filters.current = f;
    EXPECT_EQ(SheetFilterRows(&filters, h_), kDone);
    SheetContent sheet;
    sheet.filters = &filters;
    sheet.h = h_;
    ReportSheetColumn columns[kPrintMaxColumns];
    int count = ReportSheetColumnsOfFilter(f, columns);
    PrintContext pc{};
    // A null name means the filter's own name. An empty string is passed through, which lets a
    // test reach the default title.
    ReportSheetDefine(columns, count, name ? name : f->header->name, &pc);
    ReportSubtitle(EstimateInfoRead(h_), pc.subtitle, sizeof pc.subtitle);
    pc.rangeFrom = from;
    pc.rangeTo = to;
    std::string out = dir_.File("sheet.txt");
    EXPECT_EQ(ReportTextStart(&pc, out.c_str(), kDate, nullptr), kDone);
    EXPECT_EQ(ReportSheetPrint(&sheet, count, &pc, kReportTextSink), kDone);
    EXPECT_EQ(ReportTextEnd(&pc), kDone);
    if (lines) {
      // The sink's functions cannot capture locals, so the destination goes through a static
      // pointer. It is set again on each call because the static outlives the vector it points to.
      static std::vector<std::string>* kept;
      kept = lines;
      ReportSink keep{[](PrintContext*, const char* text) {
                        kept->push_back(text);
                        return 1;
                      },
                      [](PrintContext*, int, int) {}};
      EXPECT_EQ(ReportSheetPrint(&sheet, count, &pc, keep), kDone);
      // Collects every row of the sheet regardless of the range, so *lines and *joined match index
      // by index only when the full range is printed. *joined must be given whenever *lines is.
      for (int32_t r = 0; r < SheetRowCount(&sheet); ++r) {
        std::string all;
        // A tab follows each cell, the last one included, as in the printed lines.
        for (int c = 0; c < count; ++c) all += std::string(SheetCellText(&sheet, r, c)) + "\t";
        joined->push_back(all);
      }
    }
    FilterRelease(f);
    return FileBytes(out);
  }

  TempDir dir_;
  // The file the tool edits; the reports do not read it directly.
  std::string est_;
  // Null until Open() succeeds; closed by TearDown.
  EstFileHandle* h_ = nullptr;
};

TEST_F(ReportTest, EachReportByteForByte) {
  AddMarkups();
  const struct {
    int command;
    const char* want;
  } cases[] = {{802, kWant802}, {803, kWant803}, {810, kWant810}, {828, kWant828}};
  // Both sides go through the same byte form, and the command number in the message tells which
  // report differs.
  for (const auto& c : cases) EXPECT_EQ(Report(c.command), Lines(c.want)) << c.command;
  // The details and the quote sheets share the bill's groups.
  std::string details = Report(811), quotes = Report(812);
  EXPECT_NE(details.find(Lines("||Takeoff Qty|Takeoff Unit|Conversion|Waste|Order Qty|Order Unit|Mat Price|Total|\n")),
            std::string::npos);
  EXPECT_NE(details.find(Lines("|Forms continuous footing| 850|sfca| 1.000|| 850.00|sfca|$ 1.60|$ 1,360|\n")),
            std::string::npos);
  EXPECT_NE(quotes.find(Lines("|Silt fence| 400.00|lnft|________|________|\n")), std::string::npos);
  // A quote sheet leaves rules to write prices on, so none of the estimate's own prices may appear
  // in it.
  EXPECT_EQ(quotes.find("$"), std::string::npos);
}

TEST_F(ReportTest, EstimateViewPrintsTheSheetsColumnsAndCells) {
  AddMarkups();
  // The rows come out by section code, unlike the input order. Markups do not enter the unit
  // prices: structural fill is 40 x 0.1 = 4.000 labor plus 26.500 materials, giving 30.50.
  EXPECT_EQ(SheetReport(7),
            Lines("Unit Prices|Sat Jan 2\n"
                  "|Page 1\n"
                  "\n"
                  "CSI|Item Description|Quan|Unit|Lab Unit$|Mat Unit$|Subs Unit$|Eq Unit$|Other Unit$|Tot Unit$|Grand "
                  "Tot|\n"
                  "1310|Project manager| 13|week| 3,400.000||||| 3,400.00| 42,840|\n"
                  "2315|Imported structural fill| 120|cuyd| 4.000| 26.500|||| 30.50| 3,672|\n"
                  "2370|Silt fence| 400|lnft| 0.800| 0.950|||| 1.75| 700|\n"
                  "3110|Forms continuous footing| 850|sfca| 3.600| 1.600|||| 5.20| 4,420|\n"
                  "3150|Anchor bolt||each| 9.000| 6.800|||| 15.80| 0|\n"
                  "3210|Reinforcing bar #3| 2,400|lb| 0.500| 0.780|||| 1.28| 3,072|\n"));
  // A view without details: the range keeps the heading totals by their own codes.
  EXPECT_EQ(SheetReport(9, 3000, 3999), Lines("Totals by Division|Sat Jan 2\n"
                                              "|Page 1\n"
                                              "\n"
                                              "CSI|Division|Labor|Materials|Subs|Equipment|Other|Total|\n"
                                              "3|Concrete| 4,260| 3,232|||| 7,492|\n"));
  // A filter without a name prints under "Estimate Sheet".
  std::string unnamed = SheetReport(7, 0, INT32_MAX, "");
  EXPECT_EQ(unnamed.substr(0, unnamed.find('\r')), "Estimate Sheet\tSat Jan 2");
}

TEST_F(ReportTest, EstimateViewLinesAreCutAt255Characters) {
  // The field catalogue shows every field: with a long description and a
  // location its rows are longer than a line.
  std::ofstream(dir_.File("long.csv"), std::ios::binary)
      << "CSI Minor Section Code,Item Description,Takeoff Quantity,Labor Rate,Labor Prod,Location,Labor Mix,"
         "Equipment Mix,Equipment Rate,Equipment Prod,Subcontractor Unit Price,Other Unit Price,Materials Conv,"
         "Materials Price\n"
         "3310,"
      << std::string(69, 'D')
      << ",1234567.5,45.25,0.125,Building,CARPENTERS,CRANE CREW,1234.5,0.5,99999.99,8888.88,1,77777.77\n";
  // Added before SheetReport opens the copy, otherwise the long row would not be in it.
  ASSERT_EQ(RunTool("add " + est_ + " " + dir_.File("long.csv")), 0);
  std::vector<std::string> lines, joined;
  SheetReport(10099, 0, INT32_MAX, nullptr, &lines, &joined);
  // Fatal, because the loop below indexes both vectors with the same i.
  ASSERT_EQ(lines.size(), joined.size());
  bool cut = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // substr leaves a shorter row as it is, so this checks both that long rows are cut at 255 and
    // that short ones are untouched.
    EXPECT_EQ(lines[i], joined[i].substr(0, 255)) << i;
    // Without this flag the test would still pass if the catalogue's rows all fitted into a line
    // and nothing was cut.
    cut |= joined[i].size() > 255;
  }
  EXPECT_TRUE(cut) << "no row was long enough to be cut";
}

TEST(ReportSheet, ColumnsFromTheLayout) {
  struct Case {
    const char* name;
    // In order: the width in eighths of a character, or a negative share of the window; the
    // characters that share shows; the flags; and the header, which may hold line breaks.
    ReportSheetColumn column;
    // The sign carries the alignment: negative is right-aligned, positive is left-aligned and 0
    // prints nothing. A width of 41 with bit 0 clear gives 41 / 8 = 5 and so -5; a width of 160
    // with the bit set gives 20. For a share the second number is used instead, so {-250, 37}
    // gives -37.
    int16_t width;
    const char* header;
  };
  const Case cases[] = {
      {"eighths of a character, right-aligned", {41, 0, 0x0000, "Minor\nSect."}, -5, "Minor Sect.\t"},
      {"flag bit 0 aligns left", {160, 0, 0x5001, "Item"}, 20, "Item\t"},
      {"centred has bit 0 too", {32, 0, 0x5003, "\nUnit"}, 4, " Unit\t"},
      {"a share of the window: the characters it shows", {-250, 37, 0x0000, "Share"}, -37, "Share\t"},
      {"a share shown left-aligned", {-100, 12, 0x1001, ""}, 12, "\t"},
      {"a hidden share prints nothing", {-100, 0, 0x0000, "Gone"}, 0, "Gone\t"},
  };
  for (const Case& c : cases) {
    PrintContext pc{};
    ReportSheetDefine(&c.column, 1, "View", &pc);
    EXPECT_EQ(pc.widths[0], c.width) << c.name;
    // A line break in a header becomes a space, since a real one would split the heading line of
    // the text file, and a tab closes each column.
    EXPECT_STREQ(pc.header, c.header) << c.name;
    EXPECT_EQ(pc.columns, 1) << c.name;
  }
  PrintContext pc{};
  ReportSheetColumn two[] = {{8, 0, 1, "A"}, {16, 0, 0, "B"}};
  // A null name takes the same default title as an empty one.
  ReportSheetDefine(two, 2, nullptr, &pc);
  EXPECT_STREQ(pc.title, "Estimate Sheet");
  EXPECT_STREQ(pc.header, "A\tB\t");
  EXPECT_EQ(pc.pageNumbers, 1);
  EXPECT_EQ(pc.textAllowed, 1);
  EXPECT_EQ(pc.rangeKind, kPrintRangeEstimate);
}

// Items are picked by their codes, while headings, subtotals and separators follow the group they
// belong to. The cases here run that rule through complete reports.
TEST_F(ReportTest, TheRangeKeepsWholeGroups) {
  // Divisions without details: each heading by its own code, the separator
  // after it with it.
  std::string totals = Report(802, 3000, 3999);
  EXPECT_NE(totals.find(Lines("3|Concrete| 4,260| 3,232|||| 7,492|\n||||||||\n||||||||\n|Totals|")), std::string::npos)
      << totals;
  EXPECT_EQ(totals.find("Site Construction"), std::string::npos);
  // The grand total covers the divisions that were kept, so it equals the Concrete line and not
  // the 54,704 of the whole estimate.
  EXPECT_NE(totals.find(Lines("|Totals| 4,260| 3,232|||| 7,492|\n")), std::string::npos);
  // By location: the Site group keeps its subtotal of all its items, the
  // other groups go with their headings and rules.
  std::string wbs = Report(828, 2300, 2399);
  // Codes 2315 and 2370 are in the range. Anchor bolt 3150 is left out although it belongs to
  // Site, and the Building and unassigned groups have no item in the range, so they vanish
  // completely.
  EXPECT_EQ(wbs, Lines("Totals by Location|Sat Jan 2\n"
                       "|Page 1\n"
                       "\n"
                       "CSI|Description|Takeoff Qty|Unit|Labor Total|Mat Total|Subs Total|Equip Total|Other Total|"
                       "Total Unit|Grand Total|\n"
                       "|||||||||||\n"
                       "Site|\n"
                       "2315|Imported structural fill| 120|cuyd|$ 482|$ 3,191||||$ 30.50|$ 3,672|\n"
                       "2370|Silt fence| 400|lnft|$ 320|$ 380||||$ 1.75|$ 700|\n"
                       "|Total  |||$ 802|$ 3,571|||||$ 4,372|\n"));
  // A class of its own within the range still gets its location heading.
  std::string bill = Report(810, 3150, 3150);
  EXPECT_NE(bill.find(Lines("Site|\nConcrete Accessories|\n")), std::string::npos) << bill;
  EXPECT_EQ(bill.find("Building"), std::string::npos);
}

TEST_F(ReportTest, ALocationStartingWithThePreviousLocationsLastClassGetsItsHeading) {
  std::ofstream(dir_.File("more.csv"), std::ios::binary)
      << "CSI Minor Section Code,Database Item Code,Item Description,Takeoff Quantity,Location\n"
         "2315,0080,Building fill,10,Building\n";
  ASSERT_EQ(RunTool("add " + est_ + " " + dir_.File("more.csv")), 0);
  // The range leaves one item in each location, both of class Aggregates. Those groups now follow
  // each other directly, so a heading decided by a change of class alone would be left out for the
  // second location.
  std::string bill = Report(810, 2315, 2315);
  std::string heading = Lines("Aggregates|\n||Order Qty|Order Unit|Mat Price|Total|\n");
  size_t first = bill.find(heading);
  ASSERT_NE(first, std::string::npos) << bill;
  // Searching from first + 1 requires a second occurrence of the same class heading.
  EXPECT_NE(bill.find(heading, first + 1), std::string::npos) << bill;
  EXPECT_LT(bill.find("Building fill"), bill.find("Site|")) << bill;
}

TEST_F(ReportTest, WithoutTaxesTotalsEndWithTheTotalEstimate) {
  // AddMarkups is not called, so the total estimate equals the net costs.
  std::string totals = Report(802);
  std::string last = Lines("|  Total Estimate| 54,704|\n");
  // Keeps the unsigned subtraction below from wrapping when the report is shorter than the
  // expected line.
  ASSERT_GE(totals.size(), last.size());
  EXPECT_EQ(totals.substr(totals.size() - last.size()), last);
}

TEST_F(ReportTest, CoverSheetAndSubtitleFromTheInformation) {
  Open();
  uint8_t info[kEstimateInfoSize] = {};
  // Starts from the estimate's current block, so bytes the test does not set keep their values.
  memcpy(info, EstimateInfoRead(h_), sizeof info);
  // Project, owner, address 1, no address 2, city ... size and its unit.
  const char* texts[] = {
      "Riverside Clinic", "City of Alder", "12 Mill Road", "", "Alder", "OR", "97001", "North Builders", "",
      "Hale & Co",        "May",           "12,500"};
  uint16_t at = 0;
  for (int n = 0; n < kEstimateInfoFields; ++n) {
    // The block holds a table of 16-bit offsets from byte 18 and the NUL-terminated texts from
    // byte 64, with offsets counted from there. "Riverside Clinic" takes 17 bytes at offset 0, so
    // the owner starts at 17 and the address at 31.
    memcpy(info + 18 + 2 * n, &at, 2);
    size_t len = strlen(texts[n]) + 1;
    memcpy(info + 64 + at, texts[n], len);
    at = static_cast<uint16_t>(at + len);
  }
  // The unit of the job size follows the last text directly and gets no offset of its own. The
  // five bytes include its NUL.
  memcpy(info + 64 + at, "sqft", 5);
  ASSERT_EQ(EstimateInfoWrite(h_, info), kDone);
  // No item has a code of 1 or 2, so below the cover sheet the audit trail consists of its
  // headings. On the cover an empty second address line is dropped, while an empty architect still
  // prints its label.
  std::string text = Report(803, 1, 2, true);
  EXPECT_EQ(text, Lines("|Estimate Information|\n||\n||\n||\n||\n"
                        "Project Name:|Riverside Clinic|\n"
                        "Owner's Name:|City of Alder|\n"
                        "Address:|12 Mill Road|\n"
                        "City:|Alder|\n"
                        "State:|OR|\n"
                        "Zip Code:|97001|\n"
                        "||\n||\n"
                        "Contractor:|North Builders|\n"
                        "Architect:||\n"
                        "Engineer:|Hale & Co|\n"
                        "Starting Date:|May|\n"
                        "Job Size:|12,500 sqft|\n"
                        "Takeoff Audit Trail|Sat Jan 2\n"
                        "Riverside Clinic -- City of Alder|Page 1\n"
                        "\n"
                        "Sect|Code|Description|Qty|unit|Date|Time|Location|\n"));
  // The subtitle: " -- " only after a project name, at most 130 characters.
  struct Case {
    const char* project;
    const char* owner;
    std::string want;
  };
  std::string longName(200, 'x');
  const Case cases[] = {{"", "City of Alder", "City of Alder"},
                        {"Clinic", "", "Clinic -- "},
                        {longName.c_str(), "Owner", std::string(130, 'x')}};
  for (const Case& c : cases) {
    uint8_t block[kEstimateInfoSize] = {};
    uint16_t owner = static_cast<uint16_t>(strlen(c.project) + 1);
    // Byte 20 is the second slot of the offset table, the owner's. The project's slot stays 0 from
    // the cleared block, which is where its text is placed.
    memcpy(block + 20, &owner, 2);
    memcpy(block + 64, c.project, owner);
    memcpy(block + 64 + owner, c.owner, strlen(c.owner) + 1);
    char subtitle[132];
    ReportSubtitle(block, subtitle, sizeof subtitle);
    EXPECT_EQ(subtitle, c.want);
  }
}

TEST_F(ReportTest, TheCompanionWritesTheSameLinesAndAPdf) {
  std::string text = dir_.File("tool.txt"), pdf = dir_.File("tool.pdf");
  std::string db = std::string(" --db ") + TARVIK_SAMPLE_DB;
  ASSERT_EQ(RunTool("report " + est_ + " 803 --from 3000 --to 3999 --text " + text + db), 0);
  std::string direct = Report(803, 3000, 3999);
  // The same bytes after the first line (the date is today's).
  std::string got = FileBytes(text);
  ASSERT_NE(got.find("\r\n"), std::string::npos);
  // Both start at the first CR LF, which leaves out the title line with its differing dates.
  std::string tail = got.substr(got.find("\r\n")), want = direct.substr(direct.find("\r\n"));
  // The header alike; the item lines alike up to their creation times.
  size_t header = want.find("Location\t\r\n");
  ASSERT_NE(header, std::string::npos);
  EXPECT_EQ(tail.substr(0, header), want.substr(0, header));
  // The tool reads est_, whose creation times were not rewritten, so each item is compared up to
  // the tab before its date.
  for (const char* item :
       {"3110\t0010\tForms continuous footing\t 850\tsfca\t", "3150\t0010\tAnchor bolt\t \teach\t"}) {
    EXPECT_NE(tail.find(item), std::string::npos) << item;
    EXPECT_NE(want.find(item), std::string::npos) << item;
  }
  EXPECT_EQ(tail.find("2315"), std::string::npos) << tail;
  // The PDF check depends on pdftotext being installed and is skipped without it. It looks for two
  // texts and not for the layout.
  if (system("command -v pdftotext >/dev/null") == 0) {
    ASSERT_EQ(RunTool("report " + est_ + " 802 --pdf " + pdf + db), 0);
    std::string cmd = "pdftotext -layout " + pdf + " -";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    EXPECT_NE(out.find("General Requirements"), std::string::npos) << out;
    EXPECT_NE(out.find("Total Estimate"), std::string::npos) << out;
  }
  // The estimate view through a filter: the same lines as in the program.
  ASSERT_EQ(RunTool("report " + est_ + " 801 --filter 7 --text " + text + db), 0);
  got = FileBytes(text);
  direct = SheetReport(7);
  ASSERT_NE(got.find("\r\n"), std::string::npos);
  EXPECT_EQ(got.substr(got.find("\r\n")), direct.substr(direct.find("\r\n")));
  // Refusals: no report, both outputs, a missing list, a filter for another report.
  EXPECT_EQ(RunTool("report " + est_ + " 800 --text " + text), 1);
  EXPECT_EQ(RunTool("report " + est_ + " 802 --filter 7 --text " + text), 2);
  EXPECT_EQ(RunTool("report " + est_ + " 802 --text " + text + " --pdf " + pdf), 2);
  EXPECT_EQ(RunTool("report " + est_ + " 820 --text " + text), 1);
}

// Calls the range rule on bare row keys, without an estimate, so that each kind of row can be
// placed freely.
TEST(ReportRows, TheRangeKeepsGroupsWhole) {
  const int16_t I = kTypeItem, H = kTypeScratch32, S = kTypeScratch33, T = kTypeScratch34, P = kTypeFreePlaceholder,
                A = kTypeAssembly;
  struct Case {
    const char* name;
    std::vector<ReportRowKey> rows;
    int32_t from, to;
    std::vector<uint8_t> want;
  };
  // In the first case item 300 is the one within 250 to 400. It brings in its heading, subtotal
  // and separator although the heading and subtotal carry code 100, while item 100 of the same
  // group is dropped. Item 200 is outside, so its whole group goes. In the third case there are no
  // items: heading 3100 counts by itself, and the separator of code 0 follows the heading before
  // it.
  const Case cases[] = {
      {"a subtotal goes with any item of its group, not its first",
       {{H, 100}, {I, 100}, {I, 300}, {S, 100}, {P, 0}, {H, 200}, {I, 200}, {S, 200}, {P, 0}},
       250,
       400,
       {1, 0, 1, 1, 1, 0, 0, 0, 0}},
      {"separators and assembly rows of code 0 stay with their items",
       {{A, 0}, {I, 500}, {I, 510}, {S, 0}, {P, 0}},
       505,
       600,
       {1, 0, 1, 1, 1}},
      {"without details the heading's own code, the separator with it",
       {{T, 1100}, {P, 0}, {T, 3100}, {P, 0}},
       3000,
       3999,
       {0, 0, 1, 1}},
      {"everything", {{H, 0}, {I, 5}, {S, 0}}, 0, INT32_MAX, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> keep;
    ReportRowsKeep(c.rows.data(), static_cast<int32_t>(c.rows.size()), c.from, c.to, &keep);
    EXPECT_EQ(keep, c.want) << c.name;
  }
}

TEST_F(ReportTest, UnknownCommandsAndMissingLists) {
  Open();
  PrintContext pc{};
  // An unknown command gives 32, while 820 is a command whose list this estimate lacks, which
  // gives kNotFound. Callers can tell the two apart.
  EXPECT_EQ(ReportDefine(h_, 823, &pc), 32);
  EXPECT_EQ(ReportDefine(h_, 851, &pc), 32);
  EXPECT_EQ(ReportDefine(h_, 820, &pc), kNotFound);
  EXPECT_FALSE(ReportKnown(801)) << "the estimate view is defined from the sheet";
  EXPECT_TRUE(ReportKnown(835));
}

}  // namespace

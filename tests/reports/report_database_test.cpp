/*
 * Checks the lines the database reports produce, with no dialog, printer or file involved. The
 * fixture imports a small item database plus one subcontracted item, then closes it and opens it
 * again for reading by the reports. Its helper defines a report, sets the code range and prints
 * into a sink that gathers the lines in a global list, which the tests compare with the expected
 * text. That list and the stop limit are shared by the tests and reset before each one. A report
 * needs an open database to print, though not to be defined.
 */
#include "reports/report_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itemdb/db_import.h"
#include "itemdb/db_small_set.h"
#include "itemdb/item_db_fixture.h"
#include "platform/os/message_ids.h"
#include "reports/print_job.h"

namespace {

std::vector<std::string> g_lines;
// A negative value means no limit. Otherwise the sink asks the report to stop once this many lines
// are in.
int g_stopAfter = -1;

// Returns 0 to stop the report, as PrintLine does for a cancelled job. The line is stored before
// the check, so a limit of 2 keeps two lines.
int Collect(PrintContext*, const char* text) {
  g_lines.push_back(text);
  return g_stopAfter < 0 || static_cast<int>(g_lines.size()) < g_stopAfter;
}
// Rules leave no trace in the list, so the tests compare text alone.
void NoRule(PrintContext*, int, int) {}
const ReportSink kCollect = {&Collect, &NoRule};

class ReportDatabaseTest : public ItemDbTest {
 protected:
  void SetUp() override {
    ItemDbTest::SetUp();
    ASSERT_EQ(Open('x'), kDone);
    DbImportSource set = SmallSet();
    // A subcontracted item without labor or material in a section of its own.
    set.text[kCsvMinors] += "6190,6100,Carpentry Subcontracts\n";
    // The labor and material fields are empty, so the item appears in the item report but leaves
    // its section with a bare heading in the other two.
    set.text[kCsvItems] += "6190,0010,Finish carpentry sub,lsum,,,,,,,,,,,Lumber,\n";
    DbImportResult r;
    ASSERT_EQ(DbImport(set, true, &r), kDone) << r.reason;
    ASSERT_EQ(ItemDbClose(), kDone);
    ASSERT_EQ(Open('s'), kDone);
    g_lines.clear();
    g_stopAfter = -1;
  }
  // The range is set after ReportDatabaseDefine has filled the context. The report must return
  // kDone even when the sink stops it early, and the default range takes in every code.
  std::vector<std::string> Lines(int command, int32_t from = 0, int32_t to = kPrintRangeAllTo) {
    PrintContext pc{};
    EXPECT_EQ(ReportDatabaseDefine(command, &pc), kDone);
    pc.rangeFrom = from;
    pc.rangeTo = to;
    g_lines.clear();
    EXPECT_EQ(ReportDatabaseLinesPrint(command, &pc, kCollect), kDone);
    return g_lines;
  }
};

TEST_F(ReportDatabaseTest, ItemReportsLineByLine) {
  using Lines_ = std::vector<std::string>;
  struct Case {
    int command;
    Lines_ lines;
  };
  // A section line starts with its code, while an item line has a blank first field. The bytes
  // \xE9 and \x80 must come through as they are, one byte each.
  const Case cases[] = {
      {kReportDbItems,
       {" 3310\tStructural Concrete\t", " \tConcrete 3000 psi, slab\t", " \tConcrete 3000 psi: caf\xE9 \x80\t",
        " 6110\tWood Framing\t", " \tStud 2 x 4, \"precut\"\t", " \tBlocking\t", " 6190\tCarpentry Subcontracts\t",
        " \tFinish carpentry sub\t"}},
      // A section whose items have no labor rate keeps its heading.
      {kReportDbLabor,
       {" 3310\tStructural Concrete\t", " \tConcrete 3000 psi, slab \tcuyd \t 0.280\t$ 38.50\t",
        " \tConcrete 3000 psi: caf\xE9 \x80 \tcuyd \t 0.300\t$ 38.50\t", " 6110\tWood Framing\t",
        " \tStud 2 x 4, \"precut\" \teach \t 0.200\t$ 52.00\t", " \tBlocking \tlnft \t 0.040\t$ 52.00\t",
        " 6190\tCarpentry Subcontracts\t"}},
      {kReportDbMaterial,
       {" 3310\tStructural Concrete\t", " \tConcrete 3000 psi, slab \tcuyd \tcuyd \t 1.000\t$ 164.00\t",
        " \tConcrete 3000 psi: caf\xE9 \x80 \tcuyd \tcuyd \t 1.000\t$ 164.00\t", " 6110\tWood Framing\t",
        " \tStud 2 x 4, \"precut\" \teach \teach \t 1.000\t$ 4.65\t", " \tBlocking \tlnft \tbdft \t 1.333\t$ 0.94\t",
        " 6190\tCarpentry Subcontracts\t"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.command), c.lines) << c.command;
}

TEST_F(ReportDatabaseTest, UnitAndProductivityNamesListedFormulasOnly) {
  // Both ends of the range count, so 3310 to 3310 gives that section's heading and its two items.
  std::vector<std::string> lines = Lines(kReportDbUnitProd, 3310, 3310);
  // Stops the test before the indexing below if lines are missing.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " 3310\tStructural Concrete\t");
  EXPECT_EQ(lines[1],
            " \tConcrete 3000 psi, slab \t0010 \tcuyd \tSlab Volume \t 0.280 \t$ 38.50 \t 1.000 \tcuyd \t$ 164.00 \t 5 "
            "\t \t \t \t3310-10 \t\t");
  // Formula 9 is Hidden: not in the takeoff formula list, so no name.
  EXPECT_EQ(lines[2],
            " \tConcrete 3000 psi: caf\xE9 \x80 \t0020 \tcuyd \t \t 0.300 \t$ 38.50 \t 1.000 \tcuyd \t$ 164.00 \t 5 "
            "\t \t \t \t0-0 \t\t");
}

TEST_F(ReportDatabaseTest, RangeCancelAndNoDatabase) {
  EXPECT_EQ(Lines(kReportDbItems, 6000, 6150).size(), 3u);  // 6110 and its two items
  // A range that matches nothing is no error: the report returns kDone without a line, not even a
  // heading.
  EXPECT_EQ(Lines(kReportDbItems, 7000).size(), 0u);
  // The sink refuses after the second line, and the report must not send a third.
  g_stopAfter = 2;
  EXPECT_EQ(Lines(kReportDbItems).size(), 2u);
  g_stopAfter = -1;
  // From here on there is no open database. Defining the report still works, while printing it
  // returns kMsgNoDatabase.
  ASSERT_EQ(ItemDbClose(), kDone);
  PrintContext pc{};
  ASSERT_EQ(ReportDatabaseDefine(kReportDbItems, &pc), kDone);
  EXPECT_STREQ(pc.title, "Database Item Dump");
  EXPECT_EQ(pc.rangeKind, kPrintRangeEstimate);
  EXPECT_EQ(ReportDatabaseLinesPrint(kReportDbItems, &pc, kCollect), kMsgNoDatabase);
  // A command without a database report is refused with kFirstMessage.
  EXPECT_EQ(ReportDatabaseDefine(850, &pc), kFirstMessage);
}

}  // namespace

namespace {

// A block is the formula's own line, its parameters between two rows of empty fields, the
// expression and an empty line. Formula 9 has two parameters because its expression passes a fixed
// 4 as the third argument.
TEST_F(ReportDatabaseTest, FormulaBlocksInCodeOrderHiddenIncluded) {
  // Formula 9 is Hidden and still listed; 12 and 17 lie above the range.
  const std::vector<std::string> expected = {
      "7\tSlab Volume\tcuyd\tNone\t \t",
      "\t\t\t\t\t\t\t",
      "Length \t \tft \tLength \t \t",
      "Width \t \tft \tLength \t \t",
      "Thickness \t \tin \tLength \t \t",
      "\t\t\t\t\t\t\t",
      "Length * Width * Thickness / 12 / 27",
      "",
      "9\tTwice a Slab\tcuyd\tNone\t \t",
      "\t\t\t\t\t\t\t",
      "Length \t \tft \tLength \t \t",
      "Width \t \tft \tLength \t \t",
      "\t\t\t\t\t\t\t",
      "2 * Slab Volume(Length, Width, 4) + Extra(Length * Width / 100)",
      "",
  };
  EXPECT_EQ(Lines(kReportDbFormulas, 7, 9), expected);
  // Smart Units are marked.
  std::vector<std::string> extra = Lines(kReportDbFormulas, 12, 12);
  // Guards the access to extra[0], since an empty result would make it invalid.
  ASSERT_FALSE(extra.empty());
  EXPECT_EQ(extra[0], "12\tExtra\tcuyd\tNone\tX\t");
}

}  // namespace

namespace {

// An assembly without members still prints its own line, and an empty line closes each block.
TEST_F(ReportDatabaseTest, AssemblyBlocksWithTheirMembers) {
  // Codes that are no numbers print whatever the range; members follow
  // their assembly in order, a picked one as "Pick".
  const std::vector<std::string> expected = {
      "EMPTY \tNo members yet \t \teach \tCount \t \t1\t",
      "",
      "SLAB \tSlab, 4 in \t \tsqft \tArea \t \tLength * Width\t",
      "3310 \t0010 \tConcrete \tcuyd \tNone \t \tSlab Volume(Length, Width, 4)\t",
      "6110 \tPick \tEdge blocking \tlnft \tLength \t \t2 * (Length + Width)\t",
      "0 \t \tA note without an item \t \tNone \t \t\t",
      "",
  };
  // The members' codes 3310 and 6110 lie outside 100 to 200 and are printed all the same: a member
  // goes with its assembly and is not tested against the range.
  EXPECT_EQ(Lines(kReportDbAssemblies, 100, 200), expected);
}

}  // namespace

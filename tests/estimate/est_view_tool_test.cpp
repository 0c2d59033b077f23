// tarvik-est add with work-breakdown columns, and tarvik-est view, run as the program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace {

// A file that cannot be opened reads as an empty string, so comparing two reads says something
// only when the file exists.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The search resumes one character after a match, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class EstViewTool : public testing::Test {
 protected:
  // Four items fall into three location groups: Roof with two items, Attic with one, and one item
  // with no location. The counts of 3 in the tests below come from these groups.
  void SetUp() override {
    est_ = dir_.File("job.est");
    ASSERT_EQ(RunTool("create " + est_).exit, 0);
    std::string csv = dir_.File("items.csv");
    std::ofstream(csv, std::ios::binary) << "Item Description,Location,Labor Rate,Labor Prod,Takeoff Quantity\n"
                                            "Roof deck,Roof,10,1,1\n"
                                            "Attic floor,Attic,10,1,2\n"
                                            "Roof flashing,Roof,10,1,3\n"
                                            "Footing,,10,1,4\n";
    ToolRun added = RunTool("add " + est_ + " " + csv);
    ASSERT_EQ(added.exit, 0) << added.out;
  }

  TempDir dir_;
  std::string est_;
};

TEST_F(EstViewTool, ByLocationWithTotalsAndSeparatorsLeavesTheFileAlone) {
  std::string before = FileBytes(est_);
  // The inner quotes keep the key with a blank in its name within one argument, and ":desc" turns
  // round the order for that key alone.
  ToolRun v = RunTool("view " + est_ + " --keys Location,\"Item Description:desc\" --options totals,separators");
  ASSERT_EQ(v.exit, 0) << v.out;
  EXPECT_EQ(FileBytes(est_), before);
  EXPECT_NE(v.out.find("\"table\": 96"), std::string::npos) << v.out;
  EXPECT_EQ(Count(v.out, "\"kind\": \"subtotal\""), 3) << v.out;
  EXPECT_EQ(Count(v.out, "\"kind\": \"separator\""), 3) << v.out;
  // Attic, then Roof (flashing before deck: descending), then no location.
  size_t attic = v.out.find("Attic floor"), flashing = v.out.find("Roof flashing"), deck = v.out.find("Roof deck"),
         footing = v.out.find("Footing");
  EXPECT_LT(attic, flashing);
  EXPECT_LT(flashing, deck);
  EXPECT_LT(deck, footing);
  EXPECT_NE(v.out.find("\"grandTotal\": 40}"), std::string::npos) << "the Roof subtotal: " << v.out;
}

TEST_F(EstViewTool, OptionsAsANumberAndBadArguments) {
  // Both the key and the options are given as numbers here. Key 33 groups by location, and these
  // options leave the three subtotals while dropping the item rows.
  ToolRun v = RunTool("view " + est_ + " --keys 33 --options 0x0005");
  ASSERT_EQ(v.exit, 0) << v.out;
  EXPECT_EQ(Count(v.out, "\"kind\": \"item\""), 0);
  EXPECT_EQ(Count(v.out, "\"kind\": \"subtotal\""), 3);
  // A value the tool cannot use ends with 1, as does a missing file; leaving out --keys altogether
  // ends with 2.
  EXPECT_EQ(RunTool("view " + est_ + " --keys Nonsense").exit, 1);
  EXPECT_EQ(RunTool("view " + est_ + " --keys 1 --options shiny").exit, 1);
  EXPECT_EQ(RunTool("view " + est_).exit, 2);
  EXPECT_EQ(RunTool("view " + dir_.File("missing.est") + " --keys 1").exit, 1);
}

TEST_F(EstViewTool, AddRefusesAWholeCsvWithoutAddingEntries) {
  std::string csv = dir_.File("bad.csv");
  std::ofstream(csv, std::ios::binary) << "Item Description,Location,Takeoff Quantity\n"
                                          "New,Cellar,1\n"
                                          "Bad,Cellar,x\n";
  // The first row is good and names a new location, the second has a bad quantity. Equal bytes
  // afterwards show that neither the good item nor the entry "Cellar" was written before the
  // refusal.
  std::string before = FileBytes(est_);
  EXPECT_EQ(RunTool("add " + est_ + " " + csv).exit, 1);
  EXPECT_EQ(FileBytes(est_), before);
}

}  // namespace

// tarvik-est sheet, run as the program: the cell texts of a filter, the file
// left as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace {

// What one run left behind. An exit of -1 means there was no exit code, because the pipe could not
// be opened or a signal ended the program, so it matches none of the codes 0, 1 and 2 expected
// below.
struct ToolRun {
  int exit;
  std::string out;
};

ToolRun RunTool(const std::string& args) {
  // Error output is joined to normal output, so a test can look for messages in the same text and
  // print it when it fails.
  std::string cmd = std::string(TARVIK_EST_BIN) + " " + args + " 2>&1";
  ToolRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int status = pclose(p);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EstSheetTool : public testing::Test {
 protected:
  void SetUp() override {
    est_ = dir_.File("job.est");
    ASSERT_EQ(RunTool("create " + est_).exit, 0);
    std::string csv = dir_.File("items.csv");
    std::ofstream(csv, std::ios::binary) << "Item Description,Location,Labor Rate,Labor Prod,Takeoff Quantity\n"
                                            "Roof deck,Roof,10,1,1000\n"
                                            "Attic floor,Attic,10,1,2\n"
                                            "Footing,,10,1,4\n";
    // A fatal failure here keeps the test bodies from running on an estimate without its items.
    ToolRun added = RunTool("add " + est_ + " " + csv);
    ASSERT_EQ(added.exit, 0) << added.out;
  }

  TempDir dir_;
  std::string est_;
};

TEST_F(EstSheetTool, TotalsByLocationLeavesTheFileAlone) {
  std::string before = FileBytes(est_);
  ToolRun v = RunTool("sheet " + est_ + " --filter 19");
  ASSERT_EQ(v.exit, 0) << v.out;
  EXPECT_EQ(FileBytes(est_), before) << "byte for byte";
  EXPECT_NE(v.out.find("\"name\": \"Totals by Location\""), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("\"Grand Total\"]"), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("{\"kind\": \"heading\", \"cells\": [\"\", \"Attic\""), std::string::npos) << v.out;
  // 1000 at rate 10 and prod 1 comes to 10,000. Quantity and total are compared as formatted
  // texts, with the comma and the leading blank.
  EXPECT_NE(v.out.find("\"Roof deck\", \" 1,000\", \"\", \"$ 10,000\""), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("{\"kind\": \"total\", \"cells\": [\"\", \"Total  \""), std::string::npos) << v.out;
}

TEST_F(EstSheetTool, TheDefaultAndBadFilters) {
  ToolRun v = RunTool("sheet " + est_ + " --filter 0");
  ASSERT_EQ(v.exit, 0) << v.out;
  EXPECT_NE(v.out.find("\"name\": \"System Default\""), std::string::npos) << v.out;
  v = RunTool("sheet " + est_ + " --filter 50");
  EXPECT_EQ(v.exit, 1);
  EXPECT_NE(v.out.find("The filter cannot be found."), std::string::npos) << v.out;
  // Exit 1 stands for a run that failed: an unknown filter, a filter that is no number, a missing
  // estimate. Leaving out --filter altogether gives 2.
  EXPECT_EQ(RunTool("sheet " + est_ + " --filter x").exit, 1);
  EXPECT_EQ(RunTool("sheet " + est_).exit, 2);
  EXPECT_EQ(RunTool("sheet " + dir_.File("none.est") + " --filter 1").exit, 1);
}

}  // namespace

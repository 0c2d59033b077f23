// tarvik-est create and add, run as the program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "estimate/item.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"
#include "support/temp_dir.h"

namespace {

struct ToolRun {
  int exit;
  std::string out;
};

// Runs the tool through the shell with standard error merged into `out`. The shell splits the
// arguments at spaces. An exit of -1 means the tool could not be started or did not end normally.
ToolRun RunTool(const std::string& args) {
  std::string cmd = std::string(TARVIK_EST_BIN) + " " + args + " 2>&1";
  ToolRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // Reading to the end before pclose keeps a tool with much output from blocking on a full pipe.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int status = pclose(p);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, so the text is on disk before the
// tool runs.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(EstItemsTool, CreateThenAdd) {
  TempDir dir;
  std::string est = dir.File("job.est");
  ToolRun created = RunTool("create " + est);
  ASSERT_EQ(created.exit, 0) << created.out;

  // An existing file is never truncated.
  std::string fresh = FileBytes(est);
  ToolRun again = RunTool("create " + est);
  EXPECT_EQ(again.exit, 1);
  EXPECT_NE(again.out.find("already exists"), std::string::npos) << again.out;
  EXPECT_EQ(FileBytes(est), fresh);

  std::string csv = dir.File("items.csv");
  // The second row tests a quoted comma and an empty price.
  WriteFile(csv,
            "Item Description,Labor Rate,Labor Prod,Materials Price,Takeoff Quantity\n"
            "Footing,20,0.5,2,10\n"
            "\"Wall, block\",30,0.1,,100\n");
  ToolRun added = RunTool("add " + est + " " + csv);
  ASSERT_EQ(added.exit, 0) << added.out;
  EXPECT_EQ(added.out, "2 items added\n");

  // A bad row: its line and reason, and the file as it was.
  std::string bad = dir.File("bad.csv");
  WriteFile(bad, "Item Description,Takeoff Quantity\nRoof,10\nEaves,ten\n");
  std::string before = FileBytes(est);
  ToolRun refused = RunTool("add " + est + " " + bad);
  EXPECT_EQ(refused.exit, 1);
  EXPECT_EQ(refused.out, "tarvik-est: " + bad + ":3: Takeoff Quantity: not a number\n");
  EXPECT_EQ(FileBytes(est), before);

  // dump names the fields that are set.
  ToolRun dump = RunTool("dump " + est);
  ASSERT_EQ(dump.exit, 0) << dump.out;
  // Footing: 10 units at 0.5 hours are 5 hours, times 20 is 100 labor; 10 times 2 adds 20 of
  // materials, giving 120. The wall's 100 times 0.1 gives its 10 hours.
  for (const char* want : {"\"fields\": {\"Item Description\": \"Footing\", \"Takeoff Quantity\": 10, ",
                           "\"Labor Rate\": 20, \"Labor Total\": 100,", "\"Grand Total\": 120,",
                           "\"Item Description\": \"Wall, block\"", "\"Labor Hours\": 10,"}) {
    EXPECT_NE(dump.out.find(want), std::string::npos) << want << "\n" << dump.out;
  }

  EstFileHandle* h = nullptr;
  ASSERT_EQ(EstFileOpen(est.c_str(), 0, OF_READ, &h), kDone);
  ASSERT_EQ(TableCount(h, kTableLists, kTypeItem), 2);
  EstItem item;
  ASSERT_EQ(RecordRead(h, kTableLists, kTypeItem, 0, &item, sizeof item), kDone);
  EXPECT_STREQ(item.description, "Footing");
  EXPECT_EQ(+item.grandTotal, 120);
  EXPECT_NE(+item.created, 0);
  ASSERT_EQ(RecordRead(h, kTableLists, kTypeItem, 1, &item, sizeof item), kDone);
  EXPECT_STREQ(item.description, "Wall, block");
  // The wall's 10 hours at a rate of 30.
  EXPECT_EQ(+item.laborTotal, 300);
  EXPECT_EQ(TableCount(h, kTableLists, 48), 1);
  EXPECT_EQ(EstFileClose(h, false), kDone);
}

TEST(EstItemsTool, Failures) {
  TempDir dir;
  std::string csv = dir.File("items.csv");
  WriteFile(csv, "Takeoff Quantity\n1\n");
  // Exit code 2 means wrong usage, 1 a file that can't be used. With both files missing, the
  // second case expects the complaint about the CSV, so that is the one reported first.
  struct {
    std::string args;
    int exit;
    const char* text;
  } cases[] = {
      {"add " + dir.File("none.est") + " " + csv, 1, "Cannot open Estimate file"},
      {"add " + dir.File("none.est") + " " + dir.File("none.csv"), 1, "cannot read"},
      {"add " + dir.File("x.est"), 2, "usage"},
      {"create", 2, "usage"},
      {"create " + dir.File("no/such/dir.est"), 1, "Cannot open Estimate file"},
  };
  for (const auto& c : cases) {
    ToolRun r = RunTool(c.args);
    EXPECT_EQ(r.exit, c.exit) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << "\n" << r.out;
  }
  // A failed add must not leave a new estimate file behind.
  EXPECT_FALSE(std::ifstream(dir.File("none.est")).good());
}

}  // namespace

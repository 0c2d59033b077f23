// tarvik-est create and add, run as the program.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "estimate/item.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace {

// A file that cannot be opened reads as an empty string, not as a failure.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the file is written out and closed by the end of this statement,
// before a tool run reads it.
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
  // The quotes keep the comma inside the name, and the empty field leaves the wall without a
  // materials price.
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
  // Footing takes 10 x 0.5 = 5 labor hours, at 20 a labor total of 100, and with materials of 10 x
  // 2 = 20 a grand total of 120. The wall takes 100 x 0.1 = 10 hours, at 30 the 300 checked below.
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
  EXPECT_EQ(+item.laborTotal, 300);
  EXPECT_EQ(TableCount(h, kTableLists, 48), 1);
  EXPECT_EQ(EstFileClose(h, false), kDone);
}

TEST(EstItemsTool, Failures) {
  TempDir dir;
  std::string csv = dir.File("items.csv");
  WriteFile(csv, "Takeoff Quantity\n1\n");
  // Exit code 1 stands for a file that could not be used, 2 for a command line that lacks an
  // argument. Where both files are missing, the message is about the CSV.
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
  // The failed adds must not have created the estimate they were given.
  EXPECT_FALSE(std::ifstream(dir.File("none.est")).good());
}

// Why a file could not be used is told beside the message, and names are
// printed as the file system's bytes.
TEST(EstItemsTool, TheSystemsReasonAndTheNameAsItIs) {
  TempDir dir;
  std::string held = dir.File("held.est");
  ASSERT_EQ(RunTool("create " + held).exit, 0);
  EstFileHandle* h = nullptr;
  // The handle stays open through the loop, because the "in use" answer depends on this process
  // holding the file while the tool runs.
  ASSERT_EQ(EstFileOpen(held.c_str(), 0, OF_READWRITE, &h), kDone);
  std::string csv = dir.File("items.csv");
  WriteFile(csv, "Takeoff Quantity\n1\n");
  std::string accented = dir.File("caf\xC3\xA9 \xE2\x82\xAC.est");  // UTF-8 bytes of "café €"
  // The accented name also holds a space, hence the single quotes around it in the commands.
  const struct {
    std::string args;
    std::string text;
  } cases[] = {
      {"check " + dir.File("none.est"), "(no such file or directory)"},
      {"add " + held + " " + csv, "(in use by another program)"},
      {"check '" + accented + "'", "Cannot open Estimate file \"" + accented + "\""},
      {"check " + dir.File(std::string(300, 'n')), "is longer than 255 bytes"},
  };
  for (const auto& c : cases) {
    ToolRun r = RunTool(c.args);
    EXPECT_EQ(r.exit, 1) << c.args;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << "\n" << r.out;
  }
  ASSERT_EQ(EstFileClose(h, false), kDone);
  // With the file created, the same name that could not be opened above has to pass the check.
  ASSERT_EQ(RunTool("create '" + accented + "'").exit, 0);
  EXPECT_EQ(RunTool("check '" + accented + "'").out, "sound\n");
}

// A full disk (a small file system of its own, where one can be mounted): a
// create leaves nothing and says so; an add leaves the file as it was.
TEST(EstItemsTool, AFullDiskLeavesNoHalfFile) {
  TempDir dir;
  std::string disk = dir.File("disk");
  ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
  // Mounting can be refused, for example for lack of privilege; the skip then returns before there
  // is anything to unmount.
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=24k") != 0) GTEST_SKIP() << "no small file system to fill";
  // Declared after dir, so it is destroyed first: the file system is unmounted before the
  // directory object goes, also when an ASSERT returns early.
  struct Unmount {
    std::string at;
    ~Unmount() { umount(at.c_str()); }
  } unmount{disk};
  std::string est = disk + "/job.est";
  ToolRun made = RunTool("create " + est);
  EXPECT_EQ(made.exit, 0) << made.out;
  std::string before = FileBytes(est);
  std::string csv = dir.File("items.csv");
  std::string rows = "Item Description,Takeoff Quantity\n";
  // An item record is 400 bytes, so 200 of them need 80,000 bytes, well over the 24,576 the file
  // system holds.
  for (int i = 0; i < 200; ++i) rows += "beam " + std::to_string(i) + "," + std::to_string(i) + "\n";
  WriteFile(csv, rows);
  ToolRun added = RunTool("add " + est + " " + csv);
  EXPECT_EQ(added.exit, 1);
  EXPECT_EQ(added.out, "tarvik-est: " + est + ": disk full\n");
  EXPECT_EQ(FileBytes(est), before);
  EXPECT_EQ(RunTool("check " + est).out, "sound\n");
  // Fill the rest: a new estimate no longer fits, and nothing of it is left.
  std::string filler = disk + "/filler";
  // 64 KiB cannot fit. The stream does not throw on the failed write, so the call just takes up
  // what space remains.
  WriteFile(filler, std::string(64 * 1024, 'f'));
  ToolRun full = RunTool("create " + disk + "/second.est");
  EXPECT_EQ(full.exit, 1);
  EXPECT_EQ(full.out, "tarvik-est: " + disk + "/second.est: disk full\n");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(disk)) left.push_back(e.path().filename());
  // The directory is listed in no fixed order, so the names are sorted before the comparison,
  // which would also show a leftover file under another name.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"filler", "job.est"}));
}

}  // namespace

/*
 * Creates estimate files and appends items to them while file operations are made to fail at one
 * call after another. The loops move the failing call forward until the operation succeeds, and
 * check after each failure what is left on disk. A failed create must leave no file, and a failed
 * append must leave a sound file that either went back to its old items or holds the new ones in
 * full.
 */
#include "estimate/estimate_file_create.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "estimate/estimate_add_csv.h"
#include "estimate_files_fixture.h"
#include "platform/os/file_fault.h"
#include "support/temp_dir.h"

namespace {

// Sorted, because a directory gives its entries in no set order.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// A create failing at any write, commit or rename (a full disk) leaves no
// file at all, and a retry then succeeds.
TEST(EstimateFileCreate, FailingAtAnyStepLeavesNothingAndARetrySucceeds) {
  TempDir dir;
  std::string name = dir.File("new.est");
  for (long FileFaultPlan::*op : {&FileFaultPlan::failWriteAt, &FileFaultPlan::failCommitAt,
                                  &FileFaultPlan::failRenameAt, &FileFaultPlan::failOpenAt}) {
    for (long n = 0;; ++n) {
      SCOPED_TRACE(n);
      FileFaultPlan plan;
      plan.*op = n;
      plan.sticky = true;
      plan.status = kFileNoSpace;
      FileFaultInstall(plan);
      // The last failure outlives the call that caused it, so it is cleared to make the check
      // below speak for this create.
      FileLastFailureClear();
      Code c = EstimateFileCreate(name.c_str());
      FileFaultRemove();
      if (c == kDone) break;
      EXPECT_TRUE(CodeIsFailure(c)) << c;
      EXPECT_EQ(FileLastFailure(), kFileNoSpace);
      EXPECT_EQ(Names(dir), std::vector<std::string>{});
      ASSERT_LT(n, 200);
    }
    ExpectFileSound(name);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"new.est"});
    // An existing name is refused with kAlreadyDone, so the file has to go before the next kind of
    // failure is tried.
    std::remove(name.c_str());
  }
}

TEST(EstimateFileCreate, AnExistingNameOrLinkIsLeftAlone) {
  TempDir dir;
  std::string there = dir.File("there.est");
  ASSERT_EQ(FileWriteWhole(there.c_str(), "mine", 4), kFileOk);
  EXPECT_EQ(EstimateFileCreate(there.c_str()), kAlreadyDone);
  EXPECT_EQ(FileBytes(there), "mine");
  std::string dangling = dir.File("dangling.est");
  ASSERT_EQ(symlink("target.est", dangling.c_str()), 0);
  // The link's name is taken even though its target does not exist, so the create must stop there
  // and not make target.est.
  EXPECT_EQ(EstimateFileCreate(dangling.c_str()), kAlreadyDone);
  EXPECT_FALSE(FileThere(dir.File("target.est")));
  // A name of 256 characters is one over the usual limit of 255 for a file name.
  EXPECT_EQ(EstimateFileCreate(std::string(256, 'x').c_str()), kEstOpenFailed);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"dangling.est", "there.est"}));
}

// An append of items failing at any write (a full disk): once the handle is
// closed without commit, the mark cuts the file back to its old length, and
// it holds its old items.
TEST(EstimateFileCreate, AFailedAppendIsCutBackToTheOldLength) {
  TempDir dir;
  std::string name = dir.File("job.est");
  ASSERT_EQ(EstimateFileCreate(name.c_str()), kDone);
  {
    EstFileHandle* h = EstimateOpenPlain(name);
    for (int i = 0; i < 3; ++i) ItemAppend(h, ItemMake("wall", 10 + i, 20));
    ASSERT_EQ(EstFileClose(h, true), kDone);
  }
  std::string before = FileBytes(name);
  std::string csv = "Item Description,Takeoff Quantity\n";
  for (int i = 0; i < 600; ++i) csv += "beam " + std::to_string(i) + "," + std::to_string(i) + "\n";
  bool added = false;
  long failures = 0;
  for (long n = 0; !added; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 400);
    EstFileMark mark;
    // The mark is taken before the file is opened for the append, as it has to describe the state
    // to go back to.
    ASSERT_EQ(EstFileMarkTake(name.c_str(), &mark), kDone);
    FileFaultPlan plan;
    plan.failWriteAt = n;
    plan.sticky = true;
    plan.status = kFileNoSpace;
    FileFaultInstall(plan);
    EstFileHandle* h = EstimateOpenPlain(name);
    ASSERT_NE(h, nullptr);
    FileLastFailureClear();
    long count = 0;
    ItemCsvError error{};
    Code c = EstimateAddCsv(h, csv.data(), csv.size(), 0, &count, &error);
    // The commit runs while the fault is still in place, so that writes made there can fail too.
    // The fault is lifted before the close and the restore.
    if (c == kDone) c = EstFileCommit(h);
    FileFaultRemove();
    added = c == kDone;
    ASSERT_EQ(EstFileClose(h, added), kDone);
    if (added) break;
    ++failures;
    EXPECT_EQ(FileLastFailure(), kFileNoSpace);
    Code restored = EstFileMarkRestore(name.c_str(), &mark);
    ExpectFileSound(name);
    EstFileHandle* r = EstimateOpenPlain(name);
    size_t items = ItemsRead(r).size();
    ASSERT_EQ(EstFileClose(r, false), kDone);
    // The header decides. If it does not yet count the new items, the file is cut back to its old
    // length and 3 items; if it does, the restore answers kNotDone and 3 + 600 = 603 items remain.
    if (restored == kDone) {
      EXPECT_EQ(FileBytes(name).size(), before.size());
      EXPECT_EQ(items, 3u);
    } else {
      EXPECT_EQ(restored, kNotDone);
      EXPECT_EQ(items, 603u) << "the header counted the new items";
    }
    if (items != 3u) {
      // The append counted: start over from the three items.
      ASSERT_EQ(FileWriteWhole(name.c_str(), before.data(), before.size()), kFileOk);
    }
  }
  EXPECT_TRUE(added);
  EXPECT_GE(failures, 3) << "the records, a new chunk and the header each failed once";
}

}  // namespace

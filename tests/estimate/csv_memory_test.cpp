// Out of memory while reading the estimate's CSV inputs: every allocation
// failing in turn, `new` included, answers 65280, adds nothing and leaks
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "estimate/estimate_add_csv.h"
#include "estimate/markup_csv.h"
#include "estimate_files_fixture.h"
#include "platform/os/mem.h"
#include "support/alloc_hook.h"
#include "support/temp_dir.h"

namespace {

// Each round moves the failure point on by one until a read gets through with kDone; the limit of
// 5000 ends the loop if none does.
TEST(CsvMemory, MarkupsEveryAllocationFailingInTurn) {
  const std::string csv =
      "Kind,Name,percent,amount,apply,from,to,bonds,steps\n"
      "net,Overhead,10,,labor material,1000,2000,,\n"
      "tax,Sales tax,6.5,,material,,,yes,\n"
      "bond,Performance bond,,,,,,,100000:2; 500000:1\n";
  long failures = 0;
  for (long n = 0; n < 5000; ++n) {
    SCOPED_TRACE(n);
    MarkupCsvResult r;
    MarkupCsvError e;
    long blocks = AllLiveBlocks();
    // The failure is armed for the one call alone, so the test's own allocations are not hit. The
    // live blocks are compared while r is still in scope, so a successful result may not hold
    // memory of its own.
    MemFailAfter(n);
    Code c = MarkupCsvRead(csv.data(), csv.size(), &r, &e);
    MemFailOff();
    EXPECT_EQ(AllLiveBlocks(), blocks);
    if (c == kDone) {
      EXPECT_EQ(r.markupCount, 2);
      break;
    }
    ASSERT_EQ(c, kOutOfMemory) << e.reason;
    ++failures;
  }
  // A run with no failure at all would mean that the hook never took effect.
  EXPECT_GT(failures, 0);
}

TEST(CsvMemory, ItemsWithNewListEntriesEveryAllocationFailingInTurn) {
  TempDir dir;
  const std::string path = dir.File("job.est");
  {
    EstFileHandle* h = EstimateCreate(path);
    ASSERT_TRUE(h);
    ASSERT_EQ(EstFileClose(h, true), kDone);
  }
  // North stands in two rows, so the three items need two new locations.
  const std::string csv =
      "Item Description,Location,Labor Rate\n"
      "Footing,North,20\n"
      "Slab,South,30\n"
      "Wall,North,25\n";
  long failures = 0;
  for (long n = 0; n < 5000; ++n) {
    SCOPED_TRACE(n);
    long added = -1;
    ItemCsvError error;
    long blocks = AllLiveBlocks();
    EstFileHandle* h = EstimateOpenPlain(path);
    ASSERT_TRUE(h);
    MemFailAfter(n);
    Code c = EstimateAddCsv(h, csv.data(), csv.size(), 1, &added, &error);
    MemFailOff();
    if (c == kDone) {
      EXPECT_EQ(added, 3);
      EXPECT_EQ(TableCount(h, kTableLists, kTypeItem), 3);
      ASSERT_EQ(EstFileClose(h, true), kDone);
      break;
    }
    EXPECT_EQ(c, kOutOfMemory) << error.reason;
    EXPECT_EQ(TableCount(h, kTableLists, kTypeItem), 0);
    ASSERT_EQ(EstFileClose(h, false), kDone);
    EXPECT_EQ(AllLiveBlocks(), blocks);
    // The code check above is an EXPECT and goes on, so any other error ends the loop here, once
    // the handle is closed.
    if (c != kOutOfMemory) break;
    ++failures;
  }
  EXPECT_GT(failures, 0);
  ExpectFileSound(path);
}

}  // namespace

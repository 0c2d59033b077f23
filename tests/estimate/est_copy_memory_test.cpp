// Out of memory in the estimate copy.
#include <gtest/gtest.h>

#include <string>

#include "estimate/est_copy.h"
#include "estimate_files_fixture.h"
#include "platform/os/mem.h"
#include "support/alloc_hook.h"
#include "support/temp_dir.h"

namespace {

// Every allocation of a copy failing in turn, `new` included: the copy gives
// 65280 (or succeeds), leaks nothing and leaves a destination that passes the
// check.
TEST(EstCopyFailures, EveryAllocationFailingInTurn) {
  TempDir dir;
  StoreOpenSlotsSet(0);
  {
    EstFileHandle* src = EstimateCreate(dir.File("src.est"));
    EstimateFillRandom(src, 7);
    ASSERT_EQ(EstFileClose(src, true), kDone);
  }
  bool done = false;
  for (long n = 0; n < 5000 && !done; ++n) {
    SCOPED_TRACE(n);
    std::string path = dir.File("dst" + std::to_string(n) + ".est");
    long blocks = AllLiveBlocks();
    EstFileHandle* src = EstimateOpenPlain(dir.File("src.est"));
    EstFileHandle* dst = EstimateCreate(path);
    ASSERT_TRUE(src && dst);
    MemFailAfter(n);
    Code c = EstFileCopy(dst, src, kCopyAll);
    MemFailOff();
    done = c == kDone;
    if (c != kDone) EXPECT_EQ(c, kOutOfMemory);
    ASSERT_EQ(EstFileClose(dst, true), kDone);
    ASSERT_EQ(EstFileClose(src, false), kDone);
    EXPECT_EQ(AllLiveBlocks(), blocks);
    ExpectFileSound(path);
  }
  EXPECT_TRUE(done);
  StoreOpenSlotsSet(-1);
}

}  // namespace

/*
 * Checks the allocator's live counts and its two ways of forcing failure, a budget of calls and a
 * limit on bytes. Both are shared state, so TearDown resets them.
 */
#include "platform/os/mem.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/core_init.h"

namespace {

class Mem : public testing::Test {
 protected:
  void TearDown() override { CoreInit(); }
};

TEST_F(Mem, CountsLiveBlocks) {
  long blocks = MemLiveBlocks();
  size_t bytes = MemLiveBytes();
  void* a = MemAlloc(100);
  auto* b = static_cast<char*>(MemAllocZero(50));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b[49], 0);
  EXPECT_EQ(MemLiveBlocks(), blocks + 2);
  EXPECT_EQ(MemLiveBytes(), bytes + 150);
  std::memset(a, 7, 100);
  a = MemRealloc(a, 1000);
  ASSERT_TRUE(a);
  EXPECT_EQ(static_cast<char*>(a)[99], 7);
  // The grown block counts 1000 instead of 100, and the other 50 remain.
  EXPECT_EQ(MemLiveBytes(), bytes + 1050);
  MemFree(a);
  MemFree(b);
  MemFree(nullptr);
  EXPECT_EQ(MemLiveBlocks(), blocks);
  EXPECT_EQ(MemLiveBytes(), bytes);
}

TEST_F(Mem, FailAfterBudget) {
  MemFailAfter(2);
  void* a = MemAlloc(8);
  void* b = MemAlloc(8);
  EXPECT_TRUE(a && b);
  EXPECT_EQ(MemAlloc(8), nullptr);
  // A failed grow leaves the old block intact.
  EXPECT_EQ(MemRealloc(a, 64), nullptr);
  MemFailOff();
  EXPECT_NE(a = MemRealloc(a, 64), nullptr);
  MemFree(a);
  MemFree(b);
}

TEST_F(Mem, ByteLimit) {
  // The limit is set relative to what is already live. After 60 another 60 would exceed it, while
  // 40 fits exactly, so the refused request was not charged.
  MemLimitBytes(MemLiveBytes() + 100);
  void* a = MemAlloc(60);
  ASSERT_TRUE(a);
  EXPECT_EQ(MemAlloc(60), nullptr);
  void* b = MemAlloc(40);
  EXPECT_TRUE(b);
  MemFree(a);
  MemFree(b);
  EXPECT_EQ(MemAlloc(SIZE_MAX), nullptr);
}

}  // namespace

/*
 * Checks the tick counter, the clock and 32-bit time stamps, using injected sources so that
 * results do not depend on real time.
 */
#include "platform/os/tick.h"

#include <gtest/gtest.h>

namespace {

TEST(Tick, ElapsedAcrossTheWrap) {
  // Unsigned subtraction wraps: 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32.
  EXPECT_EQ(TickElapsed(0xFFFFFFF0u, 0x10u), 0x20u);
  EXPECT_EQ(TickElapsed(100u, 2600u), 2500u);
}

TEST(Tick, SourcesCanBeInjected) {
  uint32_t now = 0xFFFFFFFFu;
  TickSourceSet([](void* ctx) { return *static_cast<uint32_t*>(ctx); }, &now);
  EXPECT_EQ(TickGet(), 0xFFFFFFFFu);
  TickSourceSet(nullptr, nullptr);
  int64_t t = 4102444800;  // 2100-01-01
  TimeSourceSet([](void* ctx) { return *static_cast<int64_t*>(ctx); }, &t);
  EXPECT_EQ(TimeNow(), 4102444800);
  TimeSourceSet(nullptr, nullptr);
  EXPECT_GT(TimeNow(), 1700000000);
}

TEST(Tick, TimeStampsAfter2038) {
  // 2208988800 - 2^32 = -2085978496, so a plain signed comparison would sort 2040 before 2030.
  // Values outside the unsigned range are clamped to 0 or 0xFFFFFFFF.
  int32_t y2040 = TimeStampToSlot(2208988800);  // 2040-01-01, beyond the signed range
  int32_t y2030 = TimeStampToSlot(1893456000);
  EXPECT_LT(y2040, 0);  // stored as the old signed slot
  EXPECT_EQ(TimeStampFromSlot(y2040), 2208988800u);
  EXPECT_EQ(TimeStampCompare(y2030, y2040), -1);
  EXPECT_EQ(TimeStampCompare(y2040, y2030), 1);
  EXPECT_EQ(TimeStampCompare(y2040, y2040), 0);
  EXPECT_EQ(TimeStampCompare(0, y2030), -1);  // never updated sorts first
  EXPECT_EQ(TimeStampToSlot(-5), 0);
  EXPECT_EQ(TimeStampFromSlot(TimeStampToSlot(int64_t{1} << 40)), 0xFFFFFFFFu);
}

}  // namespace

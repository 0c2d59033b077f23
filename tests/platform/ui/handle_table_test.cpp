#include "platform/ui/handle_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(HandleTable, StaleHandlesAreRefused) {
  HandleTable<int, 4> t;  // 14 slots, 4096 generations
  int a = 1, b = 2;
  uint16_t ha = t.Add(&a);
  ASSERT_NE(ha, 0);
  EXPECT_EQ(t.Get(ha), &a);
  t.Remove(ha);
  EXPECT_EQ(t.Get(ha), nullptr);
  t.Remove(ha);  // twice is harmless
  // The slot comes back last, and with a new generation.
  std::set<uint16_t> seen;
  uint16_t hb = 0;
  for (int i = 0; i < 14; ++i) {
    hb = t.Add(&b);
    ASSERT_NE(hb, 0);
    EXPECT_NE(hb, ha);
    seen.insert(hb);
  }
  EXPECT_EQ(seen.size(), 14u);
  EXPECT_EQ(t.Get(ha), nullptr);
  EXPECT_EQ(t.Add(&a), 0);  // full
  EXPECT_EQ(t.Live(), 14u);
}

TEST(HandleTable, HandlesAvoidTheReservedValues) {
  HandleTable<int, 11> t;
  int x = 0;
  for (int round = 0; round < 40; ++round) {
    uint16_t h = t.Add(&x);
    // Never 0, never a small value (system colour brushes, stock indices),
    // never the special window values.
    EXPECT_GE(h, 1u << 11);
    EXPECT_NE(h, 0xFFFF);
    EXPECT_NE(h, 0xFFFE);
    t.Remove(h);
  }
  EXPECT_EQ(t.Get(0), nullptr);
  EXPECT_EQ(t.Get(0xFFFF), nullptr);
}

TEST(HandleTable, GenerationsWrapWithoutZero) {
  HandleTable<int, 14> t;  // 16382 slots, generations 1 to 3
  int x = 0;
  std::set<uint16_t> values;
  for (int i = 0; i < 16382 * 4; ++i) {
    uint16_t h = t.Add(&x);
    ASSERT_NE(h, 0);
    EXPECT_GE(h >> 14, 1);
    values.insert(h);
    t.Remove(h);
  }
  EXPECT_EQ(values.size(), 16382u * 3);  // every slot in each of its generations
}

}  // namespace

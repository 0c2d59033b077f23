#include "platform/ui/handle_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(HandleTable, StaleHandlesAreRefused) {
  HandleTable<int, 4, 0> t;  // 14 slots, 1023 generations
  int a = 1, b = 2;
  uint16_t ha = t.Add(&a);
  ASSERT_NE(ha, 0);
  EXPECT_EQ(t.Get(ha), &a);
  t.Remove(ha);
  EXPECT_EQ(t.Get(ha), nullptr);
  t.Remove(ha);  // twice is harmless
  // The slot comes back last, and with a new generation.
  std::set<uint16_t> seen;
  for (int i = 0; i < 14; ++i) {
    uint16_t hb = t.Add(&b);
    ASSERT_NE(hb, 0);
    EXPECT_NE(hb, ha);
    seen.insert(hb);
  }
  EXPECT_EQ(seen.size(), 14u);
  EXPECT_EQ(t.Get(ha), nullptr);
  EXPECT_EQ(t.Add(&a), 0);  // full
  EXPECT_EQ(t.Live(), 14u);
}

TEST(HandleTable, TagsKeepTablesApart) {
  HandleTable<int, 10, 0> windows;
  HandleTable<int, 11, 2> objects;
  int x = 0;
  std::vector<uint16_t> w, o;
  for (int i = 0; i < 3000; ++i) {
    // Churn so that every generation shows up.
    uint16_t hw = windows.Add(&x), ho = objects.Add(&x);
    w.push_back(hw);
    o.push_back(ho);
    if (i % 2) {
      windows.Remove(hw);
      objects.Remove(ho);
    }
  }
  for (uint16_t h : w) {
    if (!h) continue;
    EXPECT_EQ(objects.Get(h), nullptr);
    // Never 0, a small value (system colour brushes) or a special window value.
    EXPECT_GE(h, 1u << 10);
    EXPECT_LT(h, 0x4000u);
  }
  for (uint16_t h : o)
    if (h) {
      EXPECT_EQ(windows.Get(h), nullptr);
      EXPECT_GE(h, 0x8000u);
      EXPECT_LT(h, 0xC000u);
    }
  EXPECT_EQ(windows.Get(0), nullptr);
  EXPECT_EQ(windows.Get(0xFFFF), nullptr);
}

TEST(HandleTable, GenerationsWrapWithoutZero) {
  HandleTable<int, 12, 3> t;  // 4094 slots, generations 1 to 3
  int x = 0;
  std::set<uint16_t> values;
  for (int i = 0; i < 4094 * 4; ++i) {
    uint16_t h = t.Add(&x);
    ASSERT_NE(h, 0);
    EXPECT_NE((h >> 12) & 3, 0);
    values.insert(h);
    t.Remove(h);
  }
  EXPECT_EQ(values.size(), 4094u * 3);  // every slot in each of its generations
}

}  // namespace

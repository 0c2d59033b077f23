// Appending database items to an estimate: chunks of 163, the record header,
// creation time and work breakdown values of each new item, items in order.
#include "takeoff/add_items.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "../estimate/sort_fixture.h"

namespace {

// Feeds made-up database items to AddItemsAppend and reads the resulting estimate rows back. Batch
// builds n items whose code and description are derived from their position, so a row read by Row
// can be matched to its source.
class AddItemsTest : public SortEstimate {
 protected:
  static AddItemsBatch Batch(int n) {
    AddItemsBatch b{};
    b.kind = 3;
    b.wbs[0] = 2;  // Location
    b.wbs[6] = 5;  // Wbs6
    for (int i = 0; i < n; ++i) {
      DbItem it{};
      it.minSec = 3310;
      char code[16];
      // The remainder keeps the code at four digits; the five bytes copied next include its
      // terminator.
      std::snprintf(code, sizeof code, "%04d", i % 10000);
      std::memcpy(it.itemCode, code, 5);
      std::snprintf(it.descrip, sizeof it.descrip, "Item %d", i);
      it.laborProd = 0.5;
      it.matPrice = 12.25;
      b.items.push_back(it);
    }
    return b;
  }
  EstItem Row(int32_t i) {
    EstItem it;
    EXPECT_EQ(RecordRead(h_, kTableLists, kTypeItem, i, &it, sizeof it), kDone);
    return it;
  }
};

TEST_F(AddItemsTest, ChunksOf163) {
  struct Case {
    int items;
    int appends;
  };
  // The cases add to the same estimate one after another, hence the count taken before each. 163
  // items fit one append, while 164 need a second for the last item.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{163, 1}, Case{164, 2}, Case{200, 2}}) {
    int32_t before = TableCount(h_, kTableLists, kTypeItem);
    AddItemsResult r;
    ASSERT_EQ(AddItemsAppend(h_, Batch(c.items), 1700000000, &r), kDone);
    EXPECT_EQ(r.added, c.items);
    EXPECT_EQ(r.appends, c.appends) << c.items;
    EXPECT_EQ(TableCount(h_, kTableLists, kTypeItem), before + c.items);
    // An empty batch has no first item, so the index is checked only when something was added.
    if (c.items) EXPECT_EQ(r.firstIndex, before);
  }
}

TEST_F(AddItemsTest, NewItemsCarryHeaderDateAndBreakdownValues) {
  AddItemsResult r;
  ASSERT_EQ(AddItemsAppend(h_, Batch(200), 1700000000, &r), kDone);
  // Both sides of the append boundary, 162 and 163, besides the first and last rows.
  for (int32_t i : {0, 162, 163, 199}) {
    EstItem it = Row(i);
    char want[16];
    std::snprintf(want, sizeof want, "Item %d", i);
    EXPECT_STREQ(it.description, want);
    EXPECT_EQ(it.size, 400);
    EXPECT_EQ(it.recordType, 16);
    EXPECT_EQ(it.recordClass, 16);
    EXPECT_EQ(it.created, 1700000000);
    EXPECT_EQ(it.minorSection, 3310);
    // Batch slot n lands in item slot n + 8: 0 goes to 8 and 6 to 14. Slot 9 stays 0 because batch
    // slot 1 was not set.
    EXPECT_EQ(it.wbs[8], 2);
    EXPECT_EQ(it.wbs[14], 5);
    EXPECT_EQ(it.wbs[9], 0);
    EXPECT_EQ(it.quantity, 0.0);
    EXPECT_EQ(it.laborProd, 0.5);
    EXPECT_EQ(it.matPrice, 12.25);
  }
}

}  // namespace

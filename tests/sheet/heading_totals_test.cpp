// A heading-totals view (Show Heading Totals with Hide Details, as the
// Sorting dialog now lets a user choose) rebuilt many times after edits: the
// estimate file stops growing once its space is reused, and it checks clean.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "estimate/sort_fixture.h"
#include "store/est_check.h"

namespace {

class HeadingTotals : public SortEstimate {
 protected:
  off_t Size() {
    Reopen();
    struct stat st {};
    EXPECT_EQ(stat(path_.c_str(), &st), 0);
    return st.st_size;
  }
};

TEST_F(HeadingTotals, RebuildsAfterEditsDoNotGrowTheFile) {
  std::vector<EstItem> items;
  const char* places[] = {"Attic", "Basement", "Garage", "Kitchen"};
  for (int i = 0; i < 40; ++i) items.push_back(SortItem("Item", 1.0 + i, Location(places[i % 4])));
  Add(items);
  const std::vector<SortKey> keys = {Key(33)};
  const int32_t options = kSortHideDetails | kSortHeadingTotals;
  ASSERT_EQ(Kinds(Table(keys, options)), "TTTT");
  off_t settled = 0;
  for (int round = 1; round <= 60; ++round) {
    EstItem it;
    ASSERT_EQ(RecordRead(h_, kTableLists, kTypeItem, round % 40, &it, sizeof it), kDone);
    ItemSetField(&it, kOffQuantity, 100.0 + round);
    ASSERT_EQ(RecordWrite(h_, kTableLists, kTypeItem, round % 40, &it, sizeof it), kDone);
    ASSERT_EQ(SortTablesDropStale(h_, kTypeItem), kDone);
    ASSERT_EQ(Kinds(Table(keys, options)), "TTTT") << "round " << round;
    if (round == 10) settled = Size();
  }
  EXPECT_LE(Size(), settled) << "fifty more rebuilds took no more room";
  ASSERT_EQ(EstFileClose(h_, true), kDone);
  h_ = nullptr;
  char detail[256] = "";
  EXPECT_EQ(EstFileCheck(path_.c_str(), detail, sizeof detail), kDone) << detail;
}

}  // namespace

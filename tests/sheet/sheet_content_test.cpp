// The sheet's rows and cells through a filter on an open estimate: typing a
// quantity recomputes the row and, after the deferred update, its subtotal;
// another filter shows the new total; whole rows copied, pasted, removed.
#include "sheet/sheet_content.h"

#include <gtest/gtest.h>

#include <string>

#include "sheet/sheet_clip.h"
#include "sheet/sheet_edit.h"
#include "sheet_fixture.h"

namespace {

// Gives each test two items in one location. content_ points at filters_ and borrows the estimate
// handle, so a test calls Show first to have a current filter and rows to read.
class SheetContentTest : public SheetEstimate {
 protected:
  // The base runs first because Location, Add and h_ need its open estimate. The items have
  // quantities 2 and 3, and both carry the Garage code in wbs[8], so a view by location puts them
  // under one heading.
  void SetUp() override {
    SheetEstimate::SetUp();
    int16_t garage = Location("Garage");
    EstItem a = Keyed(3310, "0010", "Slab", 2), b = Keyed(6110, "0010", "Stud", 3);
    a.wbs[8] = garage;
    b.wbs[8] = garage;
    Add({a, b});
    content_.filters = &filters_;
    content_.h = h_;
  }
  // Filters are shut down before the base tears down the estimate they were applied to, the
  // reverse of SetUp.
  void TearDown() override {
    EXPECT_EQ(SheetFiltersShutdown(&filters_), kDone);
    SheetEstimate::TearDown();
  }
  // A failed ASSERT here leaves only Show, and the calling test runs on.
  void Show(int n) {
    SheetLayoutSink sink{nullptr, nullptr};
    ASSERT_EQ(SheetFilterApply(&filters_, n, nullptr, h_, &sink), kDone);
  }
  // Each cell ends with a bar, even an empty one, so a value in the wrong column changes the
  // string. The column count comes from the current filter.
  std::string Line(int32_t row) {
    std::string s;
    for (int c = 0; c < filters_.current->header->columnCount; ++c)
      s += std::string(SheetCellText(&content_, row, c)) + "|";
    return s;
  }

  SheetFilters filters_;
  SheetContent content_;
};

TEST_F(SheetContentTest, TypingAQuantityRecomputesTheRowAndItsSubtotal) {
  Show(19);  // Totals by Location: heading, items, subtotal, separator
  ASSERT_EQ(SheetRowCount(&content_), 5);
  EXPECT_EQ(Line(0), "|Garage||||||||||");
  EXPECT_EQ(Line(3), "|Total  |||$ 50||||||$ 50|");
  EXPECT_EQ(SheetCellCanEdit(&content_, 0, 2), 0) << "a heading";
  EXPECT_EQ(SheetCellCanEdit(&content_, 1, 2), 1);
  bool post = false;
  // The subtotal of $ 50 is 2 and 3 units at $ 10 each, so a quantity of 10 makes this row $ 100.
  EXPECT_EQ(SheetCellStore(&content_, 1, 2, "10", &post), kRepaintRow);
  EXPECT_TRUE(post) << "the first change posts the update";
  EXPECT_EQ(std::string(SheetCellText(&content_, 1, 4)), "$ 100");
  // post still holds true from the call before, so the false below shows that the store writes it
  // every time, here because an update is already waiting.
  EXPECT_EQ(SheetCellStore(&content_, 2, 2, "1", &post), kRepaintRow);
  EXPECT_FALSE(post) << "one update for the range";
  EXPECT_EQ(std::string(SheetCellText(&content_, 3, 4)), "$ 50") << "the subtotal waits for the update";
  // Only this call brings the subtotal up to date: 10 and 1 units at $ 10 make $ 110.
  ASSERT_EQ(SheetDeferredUpdate(&content_), kDone);
  EXPECT_EQ(std::string(SheetCellText(&content_, 3, 4)), "$ 110");
  EXPECT_EQ(SheetCellStore(&content_, 3, 2, "7", &post), 0u) << "a subtotal takes no typing";

  // The new filter totals the edited quantities, 10 units of Slab at $ 10 giving 100, with one row
  // per division and no item rows.
  Show(9);  // Totals by Division
  ASSERT_EQ(SheetRowCount(&content_), 2);
  EXPECT_EQ(Line(0), "3|Concrete| 100||||| 100|");
  EXPECT_EQ(std::string(SheetCellText(&content_, 0, 99)), "") << "a column past the filter";
  EXPECT_EQ(std::string(SheetCellText(&content_, 9, 0)), "") << "a row past the view";
}

TEST_F(SheetContentTest, WholeRowsCopiedPastedRemovedAndUndone) {
  Show(1);
  ASSERT_EQ(SheetRowCount(&content_), 2);
  uint8_t clip[kClipItemSize];
  ASSERT_TRUE(SheetRowCopy(&content_, 0, clip));
  // Paste takes no target row. The sort keys place the copy of Slab next to its original, which
  // moves Stud down to row 2.
  ASSERT_EQ(SheetRowPaste(&content_, clip, sizeof clip), kDone);
  ASSERT_EQ(SheetRowCount(&content_), 3);
  EXPECT_EQ(std::string(SheetCellText(&content_, 1, 1)), "Slab") << "sorted in by the filter's keys";
  bool post = false;
  ASSERT_EQ(SheetRowRemove(&content_, 0, &post), kDone);
  EXPECT_TRUE(post);
  EXPECT_EQ(SheetRowCount(&content_), 2);

  // Row 0 is now the remaining Slab, still with quantity 2, and that is the value the undo must
  // bring back.
  EXPECT_EQ(SheetCellStore(&content_, 0, 2, "40", &post), kRepaintRow);
  EXPECT_EQ(std::string(SheetCellText(&content_, 0, 2)), " 40.0");
  EXPECT_EQ(SheetRowUndo(&content_, 0), 2u);
  EXPECT_EQ(std::string(SheetCellText(&content_, 0, 2)), " 2.0") << "the old quantity";

  // Setting the flag directly skips the write-back that SheetGrossSet does, so this part tests
  // only the refusals: no editing, no typing, no paste.
  content_.grossShown = true;
  EXPECT_EQ(SheetCellCanEdit(&content_, 0, 2), 0);
  EXPECT_EQ(SheetCellStore(&content_, 0, 2, "5", &post), 0u);
  EXPECT_EQ(SheetRowPaste(&content_, clip, sizeof clip), kMsgGrossCostsRefused);
}

TEST_F(SheetContentTest, ShowingGrossCostsWritesChangedRowsBackFirst) {
  Show(1);
  bool post = false;
  ASSERT_EQ(SheetCellStore(&content_, 0, 2, "12", &post), kRepaintRow);
  // The typed quantity is still only in the item cache. Without this check, the clean cache
  // expected after the switch would prove nothing.
  ASSERT_TRUE(ItemCacheIsDirty(h_));
  ASSERT_EQ(SheetGrossSet(&content_, true), kDone);
  EXPECT_FALSE(ItemCacheIsDirty(h_)) << "written back";
  EXPECT_EQ(SheetCellCanEdit(&content_, 0, 2), 0);
  // Reads the stored record, not the sheet's cell, to show that the switch wrote the 12 back.
  EXPECT_EQ(Row(kTableLists, 0).quantity, 12) << "the edit reached the file";
  ASSERT_EQ(SheetGrossSet(&content_, false), kDone);
  Show(9);  // hides details: its rows are rebuilt
  // Division rows are totals built from the items, so the switch has to rebuild them and still end
  // with two.
  ASSERT_EQ(SheetGrossSet(&content_, true), kDone);
  EXPECT_EQ(SheetRowCount(&content_), 2);
  ASSERT_EQ(SheetGrossSet(&content_, false), kDone);
}

}  // namespace

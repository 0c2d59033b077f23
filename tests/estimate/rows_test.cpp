/*
 * Tests the rows generated among sorted items (headings, subtotals, separators, assembly rows) and
 * the sums they carry. Four items are added to an estimate, a table is built from sort keys and
 * option bits, and its rows are compared as a string with one letter per row. The recalculation
 * and gross view tests first attach the table to the item cache, then change or read cached
 * records and check the sums again. The rest check that scratch rows are given back when a table
 * is dropped and that a failed generation leaves the index as it was.
 */
#include <gtest/gtest.h>

#include "estimate/rows_generate.h"
#include "sort_fixture.h"
#include "store/store_hooks.h"

namespace {

class RowsTest : public SortEstimate {
 protected:
  // Attic: b (2); Basement: a (1), c (3); no location: d (4). Items a and b
  // belong to assembly Slab, c and d to none.
  void SetUp() override {
    SortEstimate::SetUp();
    // Basement is created before Attic, so sorting by name and sorting by list index give
    // different orders.
    int16_t basement = Location("Basement");
    int16_t attic = Location("Attic");
    slab_ = Assembly("Slab");
    // The second argument is the quantity, and each item costs ten times as much: a 10, b 20, c
    // 30, d 40. The sums expected below build on this. Sorted by location the items come out as b,
    // a, c, d.
    Add({SortItem("a", 1, basement, slab_), SortItem("b", 2, attic, slab_), SortItem("c", 3, basement),
         SortItem("d", 4, 0)});
  }

  // Every subtotal sums the items above it, every heading total and assembly
  // row the items below it, each up to the next row that is no item.
  void ExpectSumsRight(int16_t t) {
    int32_t n = TableCount(h_, t, kTypeItem);
    for (int32_t i = 0; i < n; ++i) {
      EstItem r = Row(t, i);
      // Scratch type 33 is a subtotal, which closes its group, and 34 a heading total, which opens
      // it; this decides the direction of the walk. The (No Assembly) row is left out of the
      // check.
      bool above = r.recordType == kTypeScratch33;
      bool below = r.recordType == kTypeScratch34 ||
                   (r.recordType == kTypeAssembly && std::string(r.description) != kNoAssemblyName);
      if (!above && !below) continue;
      double total = 0, hours = 0;
      // Walks away from the generated row one step at a time and ends at the first row that is no
      // item. The group is thus found from the rows alone, without the sort keys.
      for (int32_t j = above ? i - 1 : i + 1; j >= 0 && j < n; j += above ? -1 : 1) {
        EstItem x = Row(t, j);
        if (x.recordType != kTypeItem) break;
        total += x.grandTotal;
        hours += x.laborHours;
      }
      EXPECT_DOUBLE_EQ(r.grandTotal, total) << "row " << i;
      EXPECT_DOUBLE_EQ(r.laborHours, hours) << "row " << i;
      // Labor is the only cost of these items, so the labor total has to equal the grand total.
      EXPECT_DOUBLE_EQ(r.laborTotal, total) << "row " << i;
    }
  }

  int16_t slab_ = 0;
};

struct RowsCase {
  const char* story;
  int32_t options;
  const char* kinds;
};

const RowsCase kRowCases[] = {
    {"totals and separators, the last group too", kSortTotals | kSortSeparators, "IS_IIS_IS_"},
    {"hide details: only the subtotals", kSortHideDetails | kSortTotals, "SSS"},
    {"headings", kSortHeadings, "HIHIIHI"},
    {"headings and totals", kSortHeadings | kSortTotals, "HISHIISHIS"},
    {"separators alone", kSortSeparators, "I_II_I_"},
    {"hide details with separators alone generates nothing", kSortHideDetails | kSortSeparators, "IIII"},
    {"heading totals switch headings and totals off", kSortHeadingTotals | kSortHeadings | kSortTotals, "TITIITI"},
    {"everything hidden but heading totals", kSortHideDetails | kSortHeadingTotals | kSortSeparators, "T_T_T_"},
};

TEST_F(RowsTest, EachOptionGivesItsRowsWithRightSums) {
  for (const RowsCase& c : kRowCases) {
    int16_t t = Table({Key(33)}, c.options);
    EXPECT_EQ(Kinds(t), c.kinds) << c.story;
    // Hidden details leave no items in the table, except in the "IIII" case, where nothing is
    // generated and the items stay.
    EXPECT_EQ(Items(t), std::string(c.options & kSortHideDetails && std::string(c.kinds) != "IIII" ? "" : "b,a,c,d"))
        << c.story;
    // Without item rows there is nothing to add up here; the next test checks those subtotals by
    // value.
    if (!(c.options & kSortHideDetails)) ExpectSumsRight(t);
    ASSERT_EQ(SortTableDrop(h_, t, kTypeItem), kDone);
  }
}

// The items are not in this table, so the sums must have been taken from the group itself: a and c
// give 10 + 30 = 40.
TEST_F(RowsTest, SubtotalsCoverTheirGroupEvenWhenDetailsAreHidden) {
  int16_t t = Table({Key(33)}, kSortHideDetails | kSortTotals);
  EXPECT_DOUBLE_EQ(Row(t, 0).grandTotal, 20.0);  // Attic: b
  EXPECT_DOUBLE_EQ(Row(t, 1).grandTotal, 40.0);  // Basement: a + c
  EXPECT_DOUBLE_EQ(Row(t, 2).grandTotal, 40.0);  // none: d
}

TEST_F(RowsTest, AssemblyRowsLeadTheirMembers) {
  // The assembly key forms the groups and the description orders the members inside them.
  int16_t t = Table({SortAssemblyKey(), Key(kFieldNoDescription)}, kSortAssemblies | kSortSeparators);
  EXPECT_EQ(Kinds(t), "AII_AII_");
  EXPECT_EQ(Items(t), "a,b,c,d");
  EXPECT_STREQ(Row(t, 0).description, "Slab");
  EXPECT_STREQ(Row(t, 4).description, kNoAssemblyName);
  EXPECT_DOUBLE_EQ(Row(t, 0).grandTotal, 30.0);
  // A unit price is not a sum of unit prices: it is derived from the summed total, 30 over
  // quantity 1.
  EXPECT_DOUBLE_EQ(Row(t, 0).laborUnitPrice, 30.0) << "unit prices re-derived (quantity 1)";
  EXPECT_DOUBLE_EQ(Row(t, 4).grandTotal, 70.0) << "(No Assembly) is generated like any other";
  // Without keys the main order is grouped as it stands.
  int16_t plain = Table({}, kSortAssemblies);
  EXPECT_EQ(Kinds(plain), "AIIAII");
}

TEST_F(RowsTest, ARecalculationTouchesOnlyItsGroup) {
  int16_t t = Table({Key(33)}, kSortTotals);
  // Rows by number: 0 b, 1 subtotal, 2 a, 3 c, 4 subtotal, 5 d, 6 subtotal.
  ASSERT_EQ(Kinds(t), "ISIISIS");
  // The cache is addressed by row, so it has to be set to this table before ItemCacheGet can mean
  // these rows.
  ASSERT_EQ(ItemCacheTableSet(h_, t), kDone);
  std::vector<int32_t> redrawn;
  // The lambda captures nothing and reaches the vector through the hook's context, so redrawn must
  // outlive the hook, which is reset at the end.
  g_hookRowRedraw.Set(
      [](void* ctx, EstFileHandle*, int32_t row) { static_cast<std::vector<int32_t>*>(ctx)->push_back(row); },
      &redrawn);
  // Edit c (row 3, Basement) and d (row 5) in the cache; recalculate only row 3.
  for (int32_t row : {3, 5}) {
    EstItem* it = reinterpret_cast<EstItem*>(ItemCacheGet(h_, row));
    ASSERT_NE(it, nullptr);
    // Sets the quantity and brings the item's totals along: c goes from 30 to 100, so its group
    // becomes 10 + 100 = 110.
    ItemSetField(it, kOffQuantity, 10.0);
  }
  RowRange range{3, 3};
  ASSERT_EQ(RowsRecalcRange(h_, t, kTypeItem, &range), kDone);
  // A first of -1 marks the range as used up.
  EXPECT_EQ(range.first, -1);
  EXPECT_EQ(redrawn, std::vector<int32_t>{4});
  EXPECT_DOUBLE_EQ(Row(t, 4).grandTotal, 110.0);
  EXPECT_DOUBLE_EQ(Row(t, 6).grandTotal, 40.0) << "the group of d was not in the range";
  EXPECT_DOUBLE_EQ(Row(t, 1).grandTotal, 20.0);
  // A range from the first to past the last row recomputes every group once.
  redrawn.clear();
  range = RowRange{0, 100};
  // The end may lie past the last row. Each subtotal is redrawn once, in row order, although the
  // Basement group has two items in the range.
  ASSERT_EQ(RowsRecalcRange(h_, t, kTypeItem, &range), kDone);
  EXPECT_EQ(redrawn, std::vector<int32_t>({1, 4, 6}));
  EXPECT_DOUBLE_EQ(Row(t, 6).grandTotal, 100.0);
  g_hookRowRedraw.Reset();
}

TEST_F(RowsTest, TheNoAssemblyRowKeepsItsValuesInARecalculation) {
  int16_t t = Table({SortAssemblyKey()}, kSortAssemblies);
  ASSERT_EQ(Kinds(t), "AIIAII");
  double before = Row(t, 3).grandTotal;
  ASSERT_EQ(ItemCacheTableSet(h_, t), kDone);
  EstItem* it = reinterpret_cast<EstItem*>(ItemCacheGet(h_, 4));
  ASSERT_NE(it, nullptr);
  ItemSetField(it, kOffQuantity, 10.0);
  EstItem* member = reinterpret_cast<EstItem*>(ItemCacheGet(h_, 1));
  // Both groups are changed, so the test tells them apart: Slab becomes 50 + 20 = 70, while the
  // (No Assembly) row stays as generated although c has changed too.
  ItemSetField(member, kOffQuantity, 5.0);
  RowRange range{0, 5};
  ASSERT_EQ(RowsRecalcRange(h_, t, kTypeItem, &range), kDone);
  EXPECT_DOUBLE_EQ(Row(t, 3).grandTotal, before);
  EXPECT_DOUBLE_EQ(Row(t, 0).grandTotal, 70.0);
}

TEST_F(RowsTest, DroppedTablesGiveEveryScratchRowBack) {
  for (int32_t options : {kSortHeadingTotals, kSortHeadings | kSortTotals}) {
    int16_t t = Table({Key(33)}, options);
    // Counted before the drop, so that the difference is exactly the generated rows of this table.
    int32_t free = TableCount(h_, kTableFree, kTypeFreePlaceholder);
    int32_t scratch = 0;
    // Headings, subtotals and heading totals each take a scratch record; these options make no
    // other generated rows.
    for (char k : Kinds(t)) scratch += k == 'T' || k == 'H' || k == 'S';
    ASSERT_EQ(SortTableDrop(h_, t, kTypeItem), kDone);
    EXPECT_EQ(TableCount(h_, kTableFree, kTypeFreePlaceholder), free + scratch) << options;
    // The next build reuses them: the file does not grow.
    int64_t length = EstFileLength(h_);
    Table({Key(33)}, options);
    EXPECT_EQ(EstFileLength(h_), length) << options;
  }
}

TEST_F(RowsTest, AFailedGenerationKeepsTheOldIndex) {
  int16_t t = Table({Key(33)}, kSortTotals);
  std::vector<int32_t> before = Offsets(t);
  // Moves the simulated allocation failure to three different points. It is switched off before
  // the checks, so that reading the index is not disturbed by it.
  for (long n = 0; n < 3; ++n) {
    MemFailAfter(n);
    Code c = RowsGenerate(h_, t, false);
    MemFailOff();
    EXPECT_EQ(c, kOutOfMemory);
    EXPECT_EQ(Offsets(t), before);
  }
  // The table is still usable after the failures, and a normal run generates it in full.
  ASSERT_EQ(RowsGenerate(h_, t, false), kDone);
  EXPECT_EQ(Kinds(t), "ISIISIS");
}

TEST_F(RowsTest, GrossViewOfGeneratedRowsSumsTheGrossItems) {
  int16_t t = Table({Key(33)}, kSortTotals | kSortHeadingTotals * 0);
  ASSERT_EQ(ItemCacheTableSet(h_, t), kDone);
  // Static, so that the hook can read it without a capture and the test can switch the view while
  // the hook stays set.
  static bool gross = false;
  g_hookGrossCostsShown.Set([](void*) { return gross; });
  // Items double in the gross view; generated rows are summed from them.
  g_hookGrossView.Set([](void*, EstFileHandle* h, int32_t row, uint8_t* rec) {
    EstItem it;
    std::memcpy(&it, rec, sizeof it);
    if (it.recordType == kTypeItem) {
      ItemSetField(&it, kOffLaborRate, it.laborRate * 2);
      std::memcpy(rec, &it, sizeof it);
    } else {
      // Generated rows are summed again from the items in their gross form; doubling their rate
      // here as well would not be that sum.
      RowGrossView(h, row, rec);
    }
  });
  gross = true;
  const EstItem* sub = reinterpret_cast<const EstItem*>(ItemCacheGet(h_, 4));
  ASSERT_NE(sub, nullptr);
  // Row 4 is the Basement subtotal, 40 net and twice that gross.
  EXPECT_DOUBLE_EQ(sub->grandTotal, 80.0);
  EXPECT_TRUE(sub->flags & kItemGrossCopy);
  RowRecalcGross(h_, 4);
  // The recalculation starts from the items again, so a second pass stays at 80 and does not reach
  // 160. It works in place, which is why the same pointer is read.
  EXPECT_DOUBLE_EQ(sub->grandTotal, 80.0);
  gross = false;
  // Switching the flag is enough for the next read to give the net sum again.
  EXPECT_DOUBLE_EQ(reinterpret_cast<const EstItem*>(ItemCacheGet(h_, 4))->grandTotal, 40.0);
  EXPECT_DOUBLE_EQ(Row(t, 4).grandTotal, 40.0) << "no gross copy reaches the file";
}

}  // namespace

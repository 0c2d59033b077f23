/*
 * Checks that a sort table lists items in one order whether they arrive by insertion or by a fresh
 * build, and which writes mark a table out of date. Tests append items through the fixture,
 * request a table by keys and options, then read it back as descriptions, row kinds or file
 * offsets. Offsets identify the record itself, so comparing them also exposes equal-looking items
 * that changed places. A table is found again by its definition, so a fresh build needs the old
 * table dropped first.
 */
#include "estimate/sort_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "sort_fixture.h"
#include "store/store_hooks.h"

namespace {

class SortTableTest : public SortEstimate {};

TEST_F(SortTableTest, EqualKeysKeepTheMainOrderAtABuildAndForLaterItems) {
  Add({SortItem("b", 1), SortItem("a", 1), SortItem("b", 2), SortItem("a", 2)});
  int16_t t = Table({Key(kFieldNoDescription)}, 0);
  EXPECT_EQ(Items(t), "a,a,b,b");
  std::vector<EstItem> later;
  for (int i = 0; i < 30; ++i) later.push_back(SortItem(i % 2 ? "a" : "b", 10.0 + i));
  Add(later);  // more than 20 at once: read through the offset-keyed cache
  Add({SortItem("a", 99)});
  std::vector<int32_t> inserted = Offsets(t);
  // The quantities of the a's, in listing order, rise: main-table order.
  double last = -1;
  // Rows 0 to 16 hold the a's of quantity 1, 2, then 11, 13 and so on to 39: 2 + 15 = 17. The a of
  // quantity 99 is row 17, checked only through the offsets below.
  for (int32_t i = 0; i < 17; ++i) {
    EstItem r = Row(t, i);
    ASSERT_STREQ(r.description, "a");
    EXPECT_GT(r.quantity, last);
    last = r.quantity;
  }
  // A fresh build lists exactly what the insertions made.
  ASSERT_EQ(SortTableDrop(h_, t, kTypeItem), kDone);
  int16_t again = Table({Key(kFieldNoDescription)}, 0);
  EXPECT_EQ(Offsets(again), inserted);
}

TEST_F(SortTableTest, InsertionByWorkBreakdownNameAtTheFewestSlots) {
  // Four slots: the comparison reads list entries while the table being
  // filled, the main table and the free list compete for them.
  Reopen();
  ASSERT_EQ(EstFileOpenSlots(h_), 4);
  // Zulu is added first, so a listing by order of entry would begin with z; a's in front show that
  // names are compared.
  int16_t z = Location("Zulu"), a = Location("Alpha"), m = Location("Mike");
  Add({SortItem("z0", 1, z)});
  int16_t t = Table({Key(33)}, 0);
  std::vector<EstItem> more;
  for (int i = 0; i < 40; ++i)
    more.push_back(SortItem(i % 3 == 0 ? "a" : i % 3 == 1 ? "m" : "z", 1, i % 3 == 0 ? a : i % 3 == 1 ? m : z));
  Add(more);
  std::string items = Items(t);
  // i % 3 gives 14 a's, 13 m's and 13 z's, and 14 times "a," is 28 characters. z0 makes 41 rows;
  // it precedes its equals as the oldest, so the last row is a plain z.
  EXPECT_EQ(items.substr(0, 28), "a,a,a,a,a,a,a,a,a,a,a,a,a,a,");
  EXPECT_EQ(items.substr(items.size() - 2), ",z");
  EXPECT_EQ(TableCount(h_, t, kTypeItem), 41);
  std::vector<int32_t> inserted = Offsets(t);
  ASSERT_EQ(SortTableDrop(h_, t, kTypeItem), kDone);
  EXPECT_EQ(Offsets(Table({Key(33)}, 0)), inserted);
}

TEST_F(SortTableTest, ABuildListsExactlyWhatInsertionsMake) {
  // Four keys of different kinds with many ties and blanks; items inserted
  // one by one into the table, then the same table built afresh.
  int16_t loc[3] = {0, Location("north"), Location("North")};
  int16_t slab = Assembly("Slab");
  std::vector<SortKey> keys = {Key(33, true, kBlanksFirst), Key(4), Key(kFieldNoQuantity, true),
                               Key(kFieldNoAssemblyName, false, kBlanksLast)};
  // Made while there are no items, so that all 60 arrive by insertion.
  int16_t t = Table(keys, 0);
  uint32_t seed = 12345;
  // Unsigned arithmetic wraps at 32 bits by definition; the shift drops the low bits, which repeat
  // with short periods in such a generator.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 60; ++i) {
    EstItem it = SortItem("x", static_cast<double>(next() % 3), loc[next() % 3], next() % 2 ? slab : 0);
    const char* mixes[] = {"", "Carpenter", "carpenter", "Laborer"};
    std::strcpy(it.laborMix, mixes[next() % 4]);
    std::snprintf(it.description, sizeof it.description, "%d", i);
    Add({it});
  }
  std::vector<int32_t> inserted = Offsets(t);
  ASSERT_EQ(inserted.size(), 60u);
  ASSERT_EQ(SortTableDrop(h_, t, kTypeItem), kDone);
  EXPECT_EQ(Offsets(Table(keys, 0)), inserted);
}

TEST_F(SortTableTest, TheCategoryByteLimitsTheItems) {
  EstItem noLabor = SortItem("none", 1);
  ItemSetField(&noLabor, kOffLaborProd, 0.0);
  noLabor.flags = 0;
  Add({SortItem("labor", 1), noLabor});
  int16_t t = Table({Key(kFieldNoDescription)}, kCategoryLabor);
  EXPECT_EQ(Items(t), "labor");
  // Appending to a table limited to some categories only marks it out of date.
  Add({SortItem("more", 1)});
  uint16_t flags = 0;
  ASSERT_EQ(TableFlagsGet(h_, t, kTypeItem, &flags), kDone);
  EXPECT_TRUE(flags & kTableFlagOutOfDate);
  // Once the marked table is dropped, the next request builds anew: it takes in "more" and still
  // omits "none", which has no labor.
  ASSERT_EQ(SortTablesDropStale(h_, kTypeItem), kDone);
  EXPECT_EQ(Items(Table({Key(kFieldNoDescription)}, kCategoryLabor)), "labor,more");
}

TEST_F(SortTableTest, TablesAreFoundByTheirWholeDefinition) {
  Add({SortItem("x"), SortItem("")});
  int16_t t1 = Table({Key(kFieldNoDescription)}, 0);
  EXPECT_EQ(t1, kTableSortFirst);
  EXPECT_EQ(Table({Key(kFieldNoDescription)}, 0), t1) << "the same definition: the same table";
  int16_t t2 = Table({Key(kFieldNoDescription, false, kBlanksFirst)}, 0);
  EXPECT_NE(t2, t1) << "blank placement makes another order";
  // A blank description shows only through its comma: "x," is x then the blank, ",x" the reverse.
  EXPECT_EQ(Items(t1), "x,");
  EXPECT_EQ(Items(t2), ",x");
  Reopen();
  EXPECT_EQ(Table({Key(kFieldNoDescription)}, 0), t1) << "definitions survive closing the file";
}

TEST_F(SortTableTest, ASixthDefinitionReusesTheLeastRecentlyUsedTable) {
  Add({SortItem("x", 1)});
  // Five distinct definitions fill 96..100.
  int16_t first = Table({Key(kFieldNoDescription)}, 0);
  int16_t a = Table({Key(kFieldNoQuantity)}, 0);
  int16_t b = Table({Key(kFieldNoQuantity, true)}, 0);
  int16_t c = Table({Key(30)}, 0);
  int16_t d = Table({Key(7)}, 0);
  EXPECT_EQ(std::vector<int16_t>({first, a, b, c, d}), std::vector<int16_t>({96, 97, 98, 99, 100}));
  Table({Key(kFieldNoQuantity)}, 0);  // 97 used again: 96 is now the oldest
  // After this, from oldest use to newest, the tables stand 98, 99, 100, 97, 96.
  EXPECT_EQ(Table({Key(9)}, 0), 96);
  EXPECT_EQ(Table({Key(kFieldNoDescription)}, 0), 98) << "the description table was dropped: 98 is the oldest";
  // With one more id allowed, a new definition gets 101 instead of displacing a table. SetUp
  // resets this to 0.
  SortTableIdsExtraSet(1);
  EXPECT_EQ(Table({Key(19)}, 0), 101);
}

// One edit of an item, and whether writing it back must mark a table with this key and these
// options.
struct MarkCase {
  const char* story;
  int32_t options;
  SortKey key;
  void (*edit)(EstItem*);
  bool stale;
};

// The items start with labor cost only. Productivity 0 would take one out of a labor view, but a
// material view did not list it before either. A new quantity alters sums, which matter only to a
// table with total rows.
const MarkCase kMarks[] = {
    {"a key field changed", 0, Key(kFieldNoDescription), [](EstItem* it) { std::strcpy(it->description, "zz"); }, true},
    {"another field changed", 0, Key(kFieldNoDescription), [](EstItem* it) { it->laborRate = 99; }, false},
    {"sums changed with totals", kSortTotals, Key(kFieldNoDescription),
     [](EstItem* it) { ItemSetField(it, kOffQuantity, 7.0); }, true},
    {"sums changed without totals", kSortSeparators, Key(kFieldNoDescription),
     [](EstItem* it) { ItemSetField(it, kOffQuantity, 7.0); }, false},
    {"labor appears in a labor view", kCategoryLabor, Key(kFieldNoDescription),
     [](EstItem* it) { ItemSetField(it, kOffLaborProd, 0.0); }, true},
    {"material unchanged in a material view", kCategoryMaterial, Key(kFieldNoDescription),
     [](EstItem* it) { ItemSetField(it, kOffLaborProd, 0.0); }, false},
};

TEST_F(SortTableTest, EditsMarkTheTablesTheyCouldReorder) {
  for (const MarkCase& c : kMarks) {
    // The item goes in before the table is made, because an append by itself marks a table limited
    // to categories.
    Add({SortItem("m", 1)});
    int16_t t = Table({c.key}, c.options);
    int32_t main = TableCount(h_, kTableLists, kTypeItem) - 1;
    EstItem it;
    ASSERT_EQ(RecordRead(h_, kTableLists, kTypeItem, main, &it, sizeof it), kDone);
    c.edit(&it);
    ASSERT_EQ(RecordWrite(h_, kTableLists, kTypeItem, main, &it, sizeof it), kDone);
    uint16_t flags = 0;
    ASSERT_EQ(TableFlagsGet(h_, t, kTypeItem, &flags), kDone);
    EXPECT_EQ((flags & kTableFlagOutOfDate) != 0, c.stale) << c.story;
    // Cases can share a definition, as the first two do; dropping the table keeps one case's mark
    // out of the next.
    ASSERT_EQ(SortTableDrop(h_, t, kTypeItem), kDone);
  }
}

TEST_F(SortTableTest, DeletesMarkTablesWithRowsOrItemsOfNoAssembly) {
  int16_t slab = Assembly("Slab");
  Add({SortItem("free"), SortItem("in slab", 1, 0, slab), SortItem("keep")});
  int16_t plain = Table({Key(kFieldNoDescription)}, 0);
  // An item in an assembly simply leaves the sorted table; deleting one without an assembly also
  // marks the table. "free" is still row 0 after this delete.
  ASSERT_EQ(RecordDelete(h_, kTableLists, kTypeItem, 1), kDone);  // "in slab"
  uint16_t flags = 0;
  ASSERT_EQ(TableFlagsGet(h_, plain, kTypeItem, &flags), kDone);
  EXPECT_FALSE(flags & kTableFlagOutOfDate);
  EXPECT_EQ(Items(plain), "free,keep");
  ASSERT_EQ(RecordDelete(h_, kTableLists, kTypeItem, 0), kDone);  // "free": no assembly
  ASSERT_EQ(TableFlagsGet(h_, plain, kTypeItem, &flags), kDone);
  EXPECT_TRUE(flags & kTableFlagOutOfDate);
}

// Binary mode keeps the bytes exact; a file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SortTableTest, ShowingAViewIsNoChange) {
  Location("Attic");
  Add({SortItem("a", 1, 1), SortItem("b", 2, 0)});
  // The close saves, so a change reported later can only come from showing views or dropping their
  // tables.
  Reopen();
  int16_t shown = 0;
  SortKey key = Key(33);
  ASSERT_EQ(SortTableShow(h_, 1, &key, kSortTotals | kSortSeparators | kSortHeadings, &shown), kDone);
  EXPECT_TRUE(EstIsSortTable(shown));
  EXPECT_EQ(ItemCacheTable(h_), shown);
  ASSERT_NE(ItemCacheGet(h_, 0), nullptr);
  ASSERT_EQ(SortTablesDropGross(h_, kTypeItem), kDone);
  ASSERT_EQ(SortTableDrop(h_, shown, kTypeItem), kDone);
  ASSERT_EQ(SortTableShow(h_, 1, &key, kSortTotals, &shown), kDone);
  EXPECT_FALSE(EstFileIsChanged(h_)) << "closing would ask to save";
  ASSERT_EQ(SortTableShow(h_, 0, nullptr, 0, &shown), kDone);
  EXPECT_EQ(shown, kTableLists);
  EXPECT_FALSE(EstFileIsChanged(h_));
}

TEST_F(SortTableTest, ABackedUpFileIsUnchangedAfterAView) {
  Add({SortItem("a", 1), SortItem("b", 2)});
  ASSERT_EQ(EstFileClose(h_, true), kDone);
  h_ = nullptr;
  std::string before = FileBytes(path_);
  ASSERT_EQ(EstFileOpen(path_.c_str(), 2, OF_READWRITE, &h_), kDone);  // keep a backup
  SortKey key = Key(kFieldNoDescription, true);
  ASSERT_EQ(SortTableShow(h_, 1, &key, kSortTotals), kDone);
  ASSERT_FALSE(EstFileIsChanged(h_));
  ASSERT_EQ(EstFileClose(h_, false), kDone);  // no question: closed without saving
  h_ = nullptr;
  EXPECT_EQ(FileBytes(path_), before);
  ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_READWRITE, &h_), kDone);
}

TEST_F(SortTableTest, BuildFailuresLeaveNoTable) {
  Add({SortItem("a", 1)});
  // An offset 0 in the main table, then one beyond the end of the file.
  int32_t zero = 0;
  // The main table now holds the item, then 0. Later the item is deleted and the other bad offset
  // put in front, so the build meets that one before the 0 and reports a failed read.
  ASSERT_EQ(TableOffsetsInsertAt(h_, kTableLists, kTypeItem, 1, &zero, 1), kDone);
  int16_t t = 0;
  SortKey key = Key(kFieldNoDescription);
  EXPECT_EQ(SortTableFor(h_, kTypeItem, 1, &key, 0, &t), kEstCorrupt);
  EXPECT_FALSE(TableExists(h_, kTableSortFirst, kTypeItem));
  int32_t beyond = static_cast<int32_t>(EstFileLength(h_) + 4096);
  ASSERT_EQ(RecordDelete(h_, kTableLists, kTypeItem, 0), kDone);
  int32_t offsets[1] = {beyond};
  ASSERT_EQ(TableOffsetsInsertAt(h_, kTableLists, kTypeItem, 0, offsets, 1), kDone);
  EXPECT_EQ(SortTableFor(h_, kTypeItem, 1, &key, 0, &t), kEstReadFailed);
  EXPECT_FALSE(TableExists(h_, kTableSortFirst, kTypeItem));
}

TEST_F(SortTableTest, OutOfMemoryAnywhereInABuild) {
  std::vector<EstItem> items;
  for (int i = 0; i < 30; ++i) items.push_back(SortItem(i % 2 ? "a" : "b", i, static_cast<int16_t>(i % 2)));
  Location("Attic");
  Add(items);
  SortKey key = Key(33);
  // Each round lets n allocations through, moving the failure further into the build until it
  // succeeds. Blocks lost in a failed round would show in TearDown's leak check.
  for (long n = 0;; ++n) {
    int16_t t = 0;
    MemFailAfter(n);
    Code c = SortTableFor(h_, kTypeItem, 1, &key, kSortTotals | kSortHeadings | kSortSeparators, &t);
    MemFailOff();
    if (c == kDone) {
      // 15 items have no location and 15 have one: two groups, each a heading, its items, a
      // subtotal and a separator.
      EXPECT_EQ(Kinds(t), "H" + std::string(15, 'I') + "S_H" + std::string(15, 'I') + "S_");
      break;
    }
    ASSERT_TRUE(c == kOutOfMemory) << "at " << n << ": " << c;
    ASSERT_EQ(SortTablesDropStale(h_, kTypeItem), kDone);
    ASSERT_LT(n, 500);
  }
}

}  // namespace

// The item database's lists over the sample database: loading each level,
// empty and missing parents, the shown order, the formula list without its
// Hidden formulas, texts and cost marks.
#include "itemdb/db_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formula/formula_format.h"
#include "itemdb/records.h"
#include "sample_db_fixture.h"

namespace {

// The sample database is made once for the suite and opened anew for each test. The tests share
// its files, so a test that changed a record would change what the others see.
class DbListTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    name_ = new std::string(SampleDbMake(*dir_));
  }
  static void TearDownTestSuite() {
    delete name_;
    delete dir_;
  }
  void SetUp() override { ASSERT_EQ(ItemDbOpen(name_->c_str(), kItemDbShared), kDone); }
  void TearDown() override { ItemDbShutdown(); }

  // Joins an entry's two shown texts, as in "1|General Requirements". An entry with no code text
  // starts with the bar.
  static std::string Name(const DbList& list, int32_t pos) {
    char first[16], name[80];
    DbListEntryTexts(list, DbListEntry(list, pos), first, sizeof first, name, sizeof name);
    return std::string(first) + "|" + name;
  }
  // Reads the number at the start of an entry. The entry is raw bytes, so memcpy is used and no
  // alignment is assumed. Only lists whose entries begin with an int32_t can use it, not
  // assemblies.
  static int32_t Code0(const DbList& list, int32_t pos) {
    int32_t v;
    std::memcpy(&v, DbListEntry(list, pos), sizeof v);
    return v;
  }

  static TempDir* dir_;
  static std::string* name_;
};
TempDir* DbListTest::dir_ = nullptr;
std::string* DbListTest::name_ = nullptr;

TEST_F(DbListTest, LevelsLoadDownToTheItems) {
  DbList div, major, minor, items;
  ASSERT_EQ(DbListLoad(&div, kListDivision, nullptr), kDone);
  EXPECT_EQ(DbListCount(div), 17);
  EXPECT_EQ(Name(div, 0), "1|General Requirements");
  // Five more than the 17 entries; an empty list likewise has room for 5.
  EXPECT_EQ(div.capacity, 22);
  int32_t three = 3;
  ASSERT_EQ(DbListLoad(&major, kListMajor, &three), kDone);
  ASSERT_GT(DbListCount(major), 0);
  // A major section's code carries its division in the thousands: 3300 / 1000 is 3.
  for (int32_t i = 0; i < DbListCount(major); ++i) EXPECT_EQ(Code0(major, i) / 1000, 3) << Name(major, i);
  int32_t maj = Code0(major, 0);
  ASSERT_EQ(DbListLoad(&minor, kListMinor, &maj), kDone);
  ASSERT_GT(DbListCount(minor), 0);
  int32_t min = Code0(minor, 0);
  ASSERT_EQ(DbListLoad(&items, kListItemCsi, &min), kDone);
  ASSERT_GT(DbListCount(items), 0);
  // An item's entry begins with its minor section, so this compares the parent's code, not the
  // item's own.
  for (int32_t i = 0; i < DbListCount(items); ++i) EXPECT_EQ(Code0(items, i), min);
  EXPECT_EQ(Name(items, 0).substr(0, 1), "|");  // items show no code, only the mark
}

TEST_F(DbListTest, EmptyAndMissingParentsGiveEmptyLists) {
  DbList list;
  int32_t empty = 99, missing = 12345;
  // A parent without children and a code that no parent has are treated alike: the load succeeds
  // with no entries. Position 0 is then out of range and gives nullptr, so check the count before
  // using an entry.
  EXPECT_EQ(DbListLoad(&list, kListMajor, &empty), kDone);
  EXPECT_EQ(DbListCount(list), 0);
  EXPECT_EQ(DbListShownCount(list), 0);
  EXPECT_EQ(list.capacity, 5);
  EXPECT_EQ(DbListLoad(&list, kListMinor, &missing), kDone);
  EXPECT_EQ(DbListCount(list), 0);
  EXPECT_EQ(DbListEntry(list, 0), nullptr);
}

TEST_F(DbListTest, ByNameTreeAndAssemblies) {
  DbList spec1, spec2, assy, members;
  ASSERT_EQ(DbListLoad(&spec1, kListSpec1, nullptr), kDone);
  EXPECT_EQ(Name(spec1, 0), "1|General Conditions");
  int32_t one = 1;
  ASSERT_EQ(DbListLoad(&spec2, kListSpec2, &one), kDone);
  EXPECT_EQ(Name(spec2, 0), "101|Staff");
  ASSERT_EQ(DbListLoad(&assy, kListAssembly, nullptr), kDone);
  ASSERT_GE(DbListCount(assy), 4);
  EXPECT_EQ(Name(assy, 0).substr(0, 6), "ASPH3|");
  // The type behind the parent pointer depends on the list: an int32_t code for headings, but text
  // for an assembly's members. The array has room for five characters and the NUL.
  char code[6] = "ASPH3";
  ASSERT_EQ(DbListLoad(&members, kListAssyMember, code), kDone);
  EXPECT_EQ(DbListCount(members), 5);
  EXPECT_EQ(Name(members, 0), "|Rough grading, dozer");
}

TEST_F(DbListTest, SortOrdersByNameThenCode) {
  DbList div;
  ASSERT_EQ(DbListLoad(&div, kListDivision, nullptr), kDone);
  DbListSort(&div, kListSortByName);
  // Compares neighbours without regard to case; equal names may stand side by side.
  for (int32_t i = 1; i < DbListShownCount(div); ++i) {
    char a[80], b[80], f[16];
    DbListEntryTexts(div, DbListEntry(div, i - 1), f, sizeof f, a, sizeof a);
    DbListEntryTexts(div, DbListEntry(div, i), f, sizeof f, b, sizeof b);
    EXPECT_LE(strcasecmp(a, b), 0) << a << " / " << b;
  }
  // Without the name flag the list goes back to code order.
  DbListSort(&div, 0);
  EXPECT_EQ(Name(div, 0), "1|General Requirements");
}

TEST_F(DbListTest, TakeoffFormulaListLeavesHiddenOut) {
  DbList all;
  ASSERT_EQ(DbListLoad(&all, kListFormula, nullptr), kDone);
  DbListSort(&all, kListSortByName);
  bool hiddenShown = false;
  // Formula 2 is the Hidden one in the sample. It must appear in the full list, or its absence
  // from the takeoff list below would prove nothing.
  for (int32_t i = 0; i < DbListShownCount(all); ++i) hiddenShown |= Code0(all, i) == 2;
  EXPECT_TRUE(hiddenShown);
  const DbList* takeoff = DbFormulaList();
  ASSERT_NE(takeoff, nullptr);
  EXPECT_EQ(DbListShownCount(*takeoff), DbListShownCount(all) - 1);
  EXPECT_EQ(DbFormulaPosition(2), -1);
  int32_t pos = DbFormulaPosition(1);
  ASSERT_GE(pos, 0);
  EXPECT_EQ(DbFormulaCodeAt(pos), 1);
  // A position outside the list gives code 0, which can't be mistaken for a formula because the
  // import refuses 0 as a code.
  EXPECT_EQ(DbFormulaCodeAt(-1), 0);
  ItemDbShutdown();
  EXPECT_EQ(DbFormulaList(), nullptr);
  // Opened again so that the test ends in the state SetUp left, which TearDown expects to shut
  // down.
  ASSERT_EQ(ItemDbOpen(name_->c_str(), kItemDbShared), kDone);
}

TEST_F(DbListTest, CostMarkBitsFollowTheItemsCosts) {
  struct Case {
    const char* name;
    double labor, mat, equip, sub, other;
    uint8_t mark;
  };
  // Each cost sets one bit, in the order of the struct: labor 1, material 2, equipment 4,
  // subcontract 8, other 16. Material and other give 2 + 16 = 18, and all five give 31.
  const Case cases[] = {
      {"nothing", 0, 0, 0, 0, 0, 0},
      {"labor", 1.5, 0, 0, 0, 0, 1},
      {"material and other", 0, 2, 0, 0, 3, 18},
      {"equipment and subcontract", 0, 0, 1, 4, 0, 12},
      {"all five", 1, 1, 1, 1, 1, 31},
  };
  DbList list;
  for (const Case& c : cases) {
    DbItem item{};
    item.laborProd = c.labor;
    item.matPrice = c.mat;
    item.equipProd = c.equip;
    item.subconPrice = c.sub;
    item.otherPrice = c.other;
    // Builds a list of one entry straight from a record's bytes, so the costs don't depend on the
    // sample.
    DbListFromBytes(&list, kListItemCsi, &item, sizeof item);
    EXPECT_EQ(DbListCostMark(list, DbListEntry(list, 0)), c.mark) << c.name;
  }
  DbHeading h{};
  DbListFromBytes(&list, kListDivision, &h, sizeof h);
  EXPECT_EQ(DbListCostMark(list, DbListEntry(list, 0)), 0);
}

// Doesn't use the fixture, so no database is open. The load returns 562 and the list can still be
// asked for its count.
TEST(DbListClosed, NoDatabaseGives562) {
  DbList list;
  EXPECT_EQ(DbListLoad(&list, kListDivision, nullptr), 562);
  EXPECT_EQ(DbListCount(list), 0);
}

}  // namespace

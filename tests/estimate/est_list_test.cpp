/*
 * Drives an estimate's lists of named entries through a handle that comes from the base fixture.
 * Items refer to an entry by number in their wbs array, with 0 for unassigned, so the tests look
 * at both sides: Values gathers the numbers stored in the items and Text turns a number back into
 * a name. Adding and deleting entries must keep the two in step. The rule for valid names is
 * tested apart, without a file.
 */
#include "estimate/est_list.h"

#include <gtest/gtest.h>

#include "sort_fixture.h"

namespace {

class EstListTest : public SortEstimate {
 protected:
  // The slot in wbs is the list's type less kFirstListType. The index is not checked, so pass a
  // list type that items have a slot for.
  std::vector<int16_t> Values(int16_t list) {
    std::vector<int16_t> v;
    for (int32_t i = 0; i < TableCount(h_, kTableLists, kTypeItem); ++i) {
      EstItem it;
      EXPECT_EQ(RecordRead(h_, kTableLists, kTypeItem, i, &it, sizeof it), kDone);
      v.push_back(it.wbs[list - kFirstListType]);
    }
    return v;
  }
  std::string Text(int16_t list, int16_t n) {
    char t[80];
    EXPECT_EQ(EstimateListEntryText(h_, list, n, t, sizeof t), kDone);
    return t;
  }
};

TEST_F(EstListTest, FindOrAddNumbersEntriesFromOne) {
  int16_t a = 0, b = 0, again = 0;
  ASSERT_EQ(EstimateListFindOrAdd(h_, kLocationListType, "Attic", &a), kDone);
  ASSERT_EQ(EstimateListFindOrAdd(h_, kLocationListType, "Basement", &b), kDone);
  ASSERT_EQ(EstimateListFindOrAdd(h_, kLocationListType, "Attic", &again), kDone);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(again, 1);
  int16_t n = 0;
  EXPECT_EQ(EstimateListFind(h_, kLocationListType, "attic", &n), kNotFound) << "names compare with case";
  EXPECT_EQ(Text(kLocationListType, 0), "(unassigned)");
  EXPECT_EQ(Text(kLocationListType, 2), "Basement");
  // A list that does not exist yet is created with its default name.
  ASSERT_EQ(EstimateListFindOrAdd(h_, 50, "Phase 1", &n), kDone);
  EXPECT_EQ(n, 1);
  char name[40];
  ASSERT_EQ(EstimateListName(h_, 50, name, sizeof name), kDone);
  EXPECT_STREQ(name, "Wbs2");
  EXPECT_EQ(EstimateListFindOrAdd(h_, kAssemblyListType, "x", &n), kNotDone);
  // Asking for a name does not create the list, unlike adding an entry to it.
  EXPECT_EQ(EstimateListName(h_, 51, name, sizeof name), kNotFound);
  ASSERT_EQ(EstimateListRename(h_, 50, "Phase"), kDone);
  ASSERT_EQ(EstimateListName(h_, 50, name, sizeof name), kDone);
  EXPECT_STREQ(name, "Phase");
}

TEST_F(EstListTest, DeletingAnEntryRenumbersTheItems) {
  int16_t n = 0;
  for (const char* name : {"one", "two", "three"}) ASSERT_EQ(EstimateListFindOrAdd(h_, 49, name, &n), kDone);
  std::vector<EstItem> items;
  // Deleting entry 2 clears the item that used it and moves higher numbers down by one: 1, 2, 3, 0
  // becomes 1, 0, 2, 0.
  for (int16_t v : {1, 2, 3, 0}) {
    EstItem it = SortItem("x");
    it.wbs[49 - kFirstListType] = v;
    items.push_back(it);
  }
  Add(items);
  ASSERT_EQ(EstimateListEntryDelete(h_, 49, 2), kDone);
  EXPECT_EQ(Values(49), std::vector<int16_t>({1, 0, 2, 0}));
  EXPECT_EQ(Text(49, 2), "three");
  ASSERT_EQ(EstimateListEntryRewrite(h_, 49, 2, "drei"), kDone);
  EXPECT_EQ(Text(49, 2), "drei");
  EXPECT_EQ(EstimateListEntryDelete(h_, 49, 7), kEstNotFound);
  EXPECT_EQ(EstimateListEntryDelete(h_, 49, 0), kEstNotFound) << "the placeholder stays";
  ASSERT_EQ(EstimateListDelete(h_, 49), kDone);
  EXPECT_EQ(Values(49), std::vector<int16_t>({0, 0, 0, 0}));
  EXPECT_FALSE(TableExists(h_, kTableLists, 49));
}

TEST_F(EstListTest, ItemEditsNameEntriesThroughTheAccess) {
  EstItem it = SortItem("x");
  ItemListAccess lists = EstimateListAccess(h_);
  // Field 33 is the location: its text is trimmed, added to the list as entry 1, and that number
  // lands in slot 8.
  ASSERT_EQ(ItemFieldEdit(&it, 33, "  Roof", &lists), kDone);
  EXPECT_EQ(it.wbs[8], 1);
  EXPECT_EQ(Text(kLocationListType, 1), "Roof");
}

struct NameCase {
  const char* text;
  bool valid;
  const char* stored;
};

TEST(EstListNames, TheValidNameRule) {
  const NameCase cases[] = {
      {"  Phase 1\t", true, "Phase 1"},
      {"(none)", false, ""},
      {" (unused) ", false, ""},
      {"   ", false, ""},
      {"0123456789012345678901234567890123456789", true, "01234567890123456789012345678901234"},
      {"(None)", true, "(None)"},
  };
  for (const NameCase& c : cases) {
    // The buffer is larger than the longest stored name, so the cut from 40 digits to 35 comes
    // from the name rule and not from the buffer size.
    char out[64];
    EXPECT_EQ(EstimateListNameValid(c.text, out, sizeof out), c.valid) << c.text;
    EXPECT_STREQ(out, c.stored) << c.text;
  }
}

}  // namespace

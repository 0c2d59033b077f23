// The double-click choices: which cells offer one on which rows, the formula
// stored into the cached record, and a list's entries as the chooser lists them.
#include "takeoff/cell_choice.h"

#include <gtest/gtest.h>

#include "../estimate/sort_fixture.h"

namespace {

// Checks the three steps behind a double-click in the sheet: CellChoiceOf decides from the
// column's binding, the row's record and the gross setting what is offered, CellFormulaStore
// writes a chosen formula into the record, and CellListNames supplies the entries of a list. The
// first two work on records built in memory with SortItem; the last reads lists from the estimate
// that SortEstimate opens.
class CellChoiceTest : public SortEstimate {};

TEST_F(CellChoiceTest, WhichCellsOfferAChoice) {
  struct Case {
    const char* name;
    int16_t type, format;  // the binding
    int16_t kind, assembly;
    bool gross;
    int choice;
    int16_t list;
  };
  // A list binding of format f opens list 40 + f for f from 0 to 15, so 8 gives 48 and 15 gives
  // 55; format 3, the assembly list, is excluded. Where no list is offered, the expected list
  // number is 0.
  const Case cases[] = {
      {"formula of an item", kBindFormula, 0, kTypeItem, 0, false, kCellChoiceFormula, 0},
      {"formula of an assembly member", kBindFormula, 0, kTypeItem, 2, false, kCellChoiceNone, 0},
      {"formula of an assembly row", kBindFormula, 0, kTypeAssembly, 2, false, kCellChoiceNone, 0},
      {"location of an item", kBindListEntry, 8, kTypeItem, 0, false, kCellChoiceList, 48},
      {"location of a member", kBindListEntry, 8, kTypeItem, 2, false, kCellChoiceList, 48},
      {"location of an assembly row", kBindListEntry, 8, kTypeAssembly, 2, false, kCellChoiceList, 48},
      {"first and last lists", kBindListEntry, 0, kTypeItem, 0, false, kCellChoiceList, 40},
      {"the last list", kBindListEntry, 15, kTypeItem, 0, false, kCellChoiceList, 55},
      {"the assembly list", kBindListEntry, 3, kTypeItem, 2, false, kCellChoiceNone, 0},
      {"past the lists", kBindListEntry, 16, kTypeItem, 0, false, kCellChoiceNone, 0},
      {"before the lists", kBindListEntry, -1, kTypeItem, 0, false, kCellChoiceNone, 0},
      {"a text cell", kBindText, 0, kTypeItem, 0, false, kCellChoiceNone, 0},
      {"while gross costs show", kBindFormula, 0, kTypeItem, 0, true, kCellChoiceNone, 0},
      {"a heading row", kBindListEntry, 8, kTypeScratch32, 0, false, kCellChoiceNone, 0},
      {"(No Assembly)", kBindListEntry, 8, kTypeAssembly, 0, false, kCellChoiceNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EstItem it = SortItem("Wall", 1, 0, c.assembly);
    // Overwrites the type after SortItem has built the record, so one builder serves items,
    // assembly rows and headings.
    it.recordType = c.kind;
    FilterBinding b{0, 0, c.type, c.format};
    // Starts at a value that no case expects, so a call that leaves the list number unset fails
    // the comparison.
    int16_t list = -1;
    EXPECT_EQ(CellChoiceOf(b, reinterpret_cast<const uint8_t*>(&it), c.gross, &list), c.choice);
    EXPECT_EQ(list, c.list);
  }
  int16_t list = -1;
  EXPECT_EQ(CellChoiceOf(FilterBinding{0, 0, kBindFormula, 0}, nullptr, false, &list), kCellChoiceNone)
      << "a row that cannot be read";
}

TEST_F(CellChoiceTest, FormulaStoredAndMarkedChanged) {
  EstItem it = SortItem("Wall");
  it.formulaCode = 4;
  auto* bytes = reinterpret_cast<uint8_t*>(&it);
  // The unchanged formula is tried first, while the changed flag is still clear; after a real
  // change the flag would be set and prove nothing.
  EXPECT_EQ(CellFormulaStore(bytes, 4), kNotDone);
  EXPECT_EQ(it.flags & kItemChanged, 0) << "the same formula changes nothing";
  EXPECT_EQ(CellFormulaStore(bytes, 7), kTrue);
  EXPECT_EQ(it.formulaCode, 7);
  EXPECT_EQ(it.flags & kItemChanged, kItemChanged);
  EXPECT_EQ(it.quantity, 1.0) << "nothing else moves";
}

TEST_F(CellChoiceTest, ListEntriesInNumberOrderAfterUnassigned) {
  int16_t n = 0;
  // Added against alphabetical order, so the result can tell number order from sorting by name.
  // After the second call n is the number of "Attic", and "Basement" sits one before it.
  ASSERT_EQ(EstimateListFindOrAdd(h_, 48, "Basement", &n), kDone);
  ASSERT_EQ(EstimateListFindOrAdd(h_, 48, "Attic", &n), kDone);
  std::vector<std::string> names;
  ASSERT_EQ(CellListNames(h_, 48, &names), kDone);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "(unassigned)");
  EXPECT_EQ(names[static_cast<size_t>(n)], "Attic");
  EXPECT_EQ(names[static_cast<size_t>(n) - 1], "Basement");
  // The vector still holds the entries of list 48 here, so finding it empty afterwards shows that
  // a failed call clears it.
  EXPECT_EQ(CellListNames(h_, 50, &names), kNotFound) << "Wbs10 was never made";
  EXPECT_TRUE(names.empty());
}

}  // namespace

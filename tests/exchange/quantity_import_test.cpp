// Importing quantities: each CSV either sets the quantities it names (costs
// derived, units converted) or is refused with its line and reason, with
// every item as it was and the estimate unchanged.
#include "exchange/quantity_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "estimate/sort_fixture.h"

namespace {

// Holds a small estimate whose codes are partly shared, so a row can match one item, several or
// none, depending on the columns it gives.
class QuantityImportTest : public SortEstimate {
 protected:
  void SetUp() override {
    // The base must run first, since Location, Add and Reopen work on the estimate it sets up.
    SortEstimate::SetUp();
    const int16_t roof = Location("Roof"), attic = Location("Attic");
    // Code 0100 belongs to three items: two in section 6100, told apart by location, and Footing
    // in 3300. The other codes are unique. Cleanup has no unit, and location 0 means none.
    Add({Item("Roof deck", 6100, "0100", "sqft", roof), Item("Attic floor", 6100, "0100", "sqft", attic),
         Item("Footing", 3300, "0100", "ft", 0), Item("Anchor", 3300, "0200", "each", 0),
         Item("Grout", 3300, "0300", "bag", 0), Item("Cleanup", 6100, "0400", "", 0)});
    // Adding items sets the changed bit. The tests need it clear to see what an import does to it.
    Reopen();
    ASSERT_FALSE(EstFileIsChanged(h_));
  }

  // The quantity starts at 1, which is the value the test of an unchanged quantity relies on.
  static EstItem Item(const char* description, int32_t section, const char* code, const char* unit, int16_t location) {
    EstItem it = SortItem(description, 1.0, location);
    it.minorSection = section;
    // Copies at most one byte less than the field holds, leaving the last byte as SortItem set it.
    std::strncpy(it.itemCode, code, sizeof it.itemCode - 1);
    (void)UnitFieldSetFromName(&it.takeoffUnit, kUnitHowOwn, unit);
    return it;
  }

  // Keyed by description, so the fixture's descriptions must differ or a later item would replace
  // an earlier one. The read is checked with EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  std::map<std::string, EstItem> Items() {
    std::map<std::string, EstItem> m;
    for (int32_t i = 0; i < TableCount(h_, kTableLists, kTypeItem); ++i) {
      EstItem it;
      EXPECT_EQ(RecordRead(h_, kTableLists, kTypeItem, i, &it, sizeof it), kDone);
      m[it.description] = it;
    }
    return m;
  }

  // Each call reports into the same two members, so look at them before importing again.
  Code Import(const std::string& csv) { return QuantityImport(h_, csv.data(), csv.size(), &result_, &error_); }

  QuantityImportResult result_{};
  QuantityImportError error_{};
};

struct Applied {
  const char* name;
  const char* csv;
  std::map<std::string, double> quantities;  // the items whose quantity changes
};

// Conversions divide by the size of the item's unit: 3 m for Footing is 3 / 0.3048, about 9.84 ft,
// and 10 m2 for Roof deck is 10 / 0.09290304, about 107.64 sqft.
TEST_F(QuantityImportTest, RowsSetTheQuantitiesTheyName) {
  const Applied cases[] = {
      {"by code", "code,quantity\n0200,12\n", {{"Anchor", 12}}},
      {"by section and code", "section,code,quantity\n3300,0100,5\n", {{"Footing", 5}}},
      {"by location", "code,location,quantity\n0100,Roof,7\n0100,Attic,8\n", {{"Roof deck", 7}, {"Attic floor", 8}}},
      {"metres to feet", "section,code,quantity\n3300,0100,3[m]\n", {{"Footing", 3 / 0.3048}}},
      {"square metres to square feet", "code,location,quantity\n0100,Roof,10 m2\n", {{"Roof deck", 10 / 0.09290304}}},
      {"the item's own unit", "code,quantity\n0200,4 each\n0300,2bag\n", {{"Anchor", 4}, {"Grout", 2}}},
      {"header case, blanks, commas and other columns",
       " Code ,QUANTITY,Notes\n0200,\"1,250\",x\n,,\n",
       {{"Anchor", 1250}}},
      {"a quantity of zero", "code,quantity\n0400,0\n", {{"Cleanup", 0}}},
  };
  for (const Applied& c : cases) {
    SCOPED_TRACE(c.name);
    // Read anew for each case, because the cases run on one estimate and earlier ones have already
    // set quantities. A new case must name a value different from the current one, or the count of
    // changes falls short.
    const std::map<std::string, EstItem> before = Items();
    ASSERT_EQ(Import(c.csv), kDone) << error_.line << ": " << error_.reason;
    EXPECT_EQ(result_.changed, static_cast<long>(c.quantities.size()));
    std::map<std::string, EstItem> after = Items();
    for (const auto& [name, it] : after) {
      auto q = c.quantities.find(name);
      if (q == c.quantities.end()) {
        // Compared exactly, since an item that no row names must not be recalculated or rounded.
        EXPECT_EQ(it.quantity, before.at(name).quantity) << name << " is not named";
        continue;
      }
      // The tolerance is relative but does not go below 1e-9, so the quantity of zero can be
      // compared too.
      EXPECT_NEAR(it.quantity, q->second, 1e-9 * std::max(1.0, q->second)) << name;
      // The costs follow as typing derives them: hours = quantity * 1, total = hours * 10.
      EXPECT_NEAR(it.laborTotal, 10 * q->second, 1e-6 * std::max(1.0, q->second)) << name;
      // These items have labor costs only, so the grand total must equal the labor total.
      EXPECT_NEAR(it.grandTotal, it.laborTotal, 1e-9) << name;
    }
    EXPECT_TRUE(EstFileIsChanged(h_)) << "an import changes what the user entered";
    // Clears the changed bit, so that the check above speaks for the next case alone.
    Reopen();
  }
}

struct Refused {
  const char* name;
  const char* csv;
  long line;
  const char* reason;  // a part of it
};

// Several files have a valid row ahead of the bad one, such as 0200,5 before 9999,1, to show that
// the good row is not kept. The quantity 1e308 is itself a valid number, but its cost at rate 10
// exceeds what a double can hold.
TEST_F(QuantityImportTest, ARefusedFileChangesNothing) {
  const Refused cases[] = {
      {"unknown code", "code,quantity\n0200,5\n9999,1\n", 3, "no item has code \"9999\""},
      {"ambiguous code", "code,quantity\n0100,1\n", 2, "3 items have code \"0100\"; a section or location"},
      {"ambiguous within a section", "section,code,quantity\n6100,0100,1\n", 2, "2 items have code \"0100\", section"},
      {"unknown location", "code,location,quantity\n0100,Cellar,1\n", 2, "no location is named \"Cellar\""},
      {"unit of another kind", "code,quantity\n0200,3 m\n", 2, "\"m\" does not convert to the item's unit \"each\""},
      {"a unit for an item without one", "code,quantity\n0400,3 ft\n", 2, "does not convert to the item's unit (none)"},
      {"not a table unit", "code,quantity\n0300,2 sack\n", 2, "\"sack\" is not a unit"},
      {"not a number", "code,quantity\n0200,abc\n", 2, "\"abc\" is not a number"},
      {"number then junk", "code,quantity\n0200,5 [ft\n", 2, "is not a number with an optional unit"},
      {"empty quantity", "code,quantity\n0200,\n", 2, "the quantity is empty"},
      {"empty code", "code,quantity\n,5\n", 2, "the item code is empty"},
      {"section not a number", "section,code,quantity\n33x,0100,1\n", 2, "\"33x\" is not a whole number"},
      {"an item named twice", "code,quantity\n0200,1\n0300,1\n0200,2\n", 4, "the item of line 2 is named again"},
      {"costs too large", "code,quantity\n0200,1e308\n", 2, "are too large"},
      {"no quantity column", "code,amount\n0200,1\n", 1, "no column is named quantity"},
      {"no code column", "quantity\n1\n", 1, "no column is named code"},
      {"a column twice", "code,quantity,Code\n0200,1,0200\n", 1, "the column code is named twice"},
      {"an unclosed quote", "code,quantity\n0200,\"5\n", 2, "quote"},
      {"empty file", "", 0, "the file is empty"},
  };
  // Read once for all cases: since none may change anything, each is compared with the same
  // starting state.
  const std::map<std::string, EstItem> before = Items();
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    // The return value only says that nothing was imported. The line and the reason are in
    // `error_`.
    ASSERT_EQ(Import(c.csv), kNotDone);
    EXPECT_EQ(error_.line, c.line);
    EXPECT_NE(std::string(error_.reason).find(c.reason), std::string::npos) << error_.reason;
    EXPECT_EQ(result_.changed, 0);
    EXPECT_FALSE(EstFileIsChanged(h_));
    std::map<std::string, EstItem> after = Items();
    // Compares whole records, so a change to a unit or a derived cost would be noticed as well as
    // one to the quantity.
    for (const auto& [name, it] : after) EXPECT_EQ(std::memcmp(&it, &before.at(name), sizeof it), 0) << name;
  }
}

// Anchor already has quantity 1, so the row is counted in `rows` but not in `changed`, and the
// changed bit stays clear.
TEST_F(QuantityImportTest, TheSameQuantityWritesNothing) {
  ASSERT_EQ(Import("code,quantity\n0200,1\n"), kDone);
  EXPECT_EQ(result_.rows, 1);
  EXPECT_EQ(result_.changed, 0);
  EXPECT_FALSE(EstFileIsChanged(h_));
}

// An "e" belongs to the number only when digits follow: "1e3" is 1000, while "2e" is 2 with the
// unit "e". Text such as "inf" and "1e999" is refused, although strtod would return an infinity
// for both.
TEST(QuantityText, SplitsTheNumberFromItsUnit) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    const char* unit;
  } cases[] = {
      {"120 sqft", true, 120, "sqft"}, {"36[m]", true, 36, "m"},      {" 36 [ m ] ", true, 36, "m"},
      {"12ft", true, 12, "ft"},        {"5each", true, 5, "each"},    {"1e3", true, 1000, ""},
      {"-2.5", true, -2.5, ""},        {"1,250.5", true, 1250.5, ""}, {"2e", true, 2, "e"},
      {"abc", false, 0, ""},           {"5 sq ft", false, 0, ""},     {"5 []", false, 0, ""},
      {"5 [m", false, 0, ""},          {"inf", false, 0, ""},         {"1e999", false, 0, ""},
      {"5 centimetre", false, 0, ""},
  };
  for (const Case& c : cases) {
    double v = 0;
    // Room for seven characters and the NUL. "centimetre" does not fit, and must be refused, not
    // cut short to some other unit.
    char unit[8];
    EXPECT_EQ(QuantityTextSplit(c.text, std::strlen(c.text), &v, unit, sizeof unit), c.ok) << c.text;
    // For a refused text only the return value counts; the number and the unit are not looked at.
    if (!c.ok) continue;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_STREQ(unit, c.unit) << c.text;
  }
}

}  // namespace

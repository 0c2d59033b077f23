// Converting estimate items between unit systems keeps what they mean.
#include "estimate/item_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "estimate/item_edit.h"
#include "formula/unit_convert.h"
#include "itemdb/records.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"

namespace {

// Leaves the selector at zero, which the tests below read as the English side: NameOf gives "sqft"
// for Pair("sqft", "m2") until a conversion turns it into "m2".
UnitField Pair(const char* english, const char* metric) {
  UnitField f{};
  f.english = UnitCodeFromName(english);
  f.metric = UnitCodeFromName(metric);
  return f;
}

UnitField Named(const char* name) {
  UnitField f{};
  UnitFieldSetFromName(&f, kUnitHowOwn, name);
  return f;
}

std::string NameOf(const UnitField& f) {
  char out[kUnitNameSize];
  UnitFieldCurrentName(f, kUnitWhichOwn, out);
  return out;
}

// Holds the inputs of costing; hours, totals and the remaining unit prices follow from them in
// MakeItem. The tests fill it by position, so reordering the members would silently change the
// cases: {100, 0, 0, 0, 0, 0, 0, 0, 2, 1.5} means quantity 100, conversion 2 and material price
// 1.5.
struct Figures {
  double quantity, laborProd, laborRate, equipProd, equipRate, subUnitPrice, otherUnitPrice;
  double waste, conv, matPrice;
};

// An item with every figure derived from `f`, as costing leaves it.
EstItem MakeItem(const UnitField& takeoff, const UnitField& material, const Figures& f) {
  EstItem item{};
  item.size = kItemRecordSize;
  item.recordType = kItemRecordType;
  item.recordClass = kItemRecordClass;
  item.takeoffUnit = takeoff;
  item.matUnit = material;
  item.laborProd = f.laborProd;
  item.laborRate = f.laborRate;
  item.equipProd = f.equipProd;
  item.equipRate = f.equipRate;
  item.subUnitPrice = f.subUnitPrice;
  item.otherUnitPrice = f.otherUnitPrice;
  item.matWaste = f.waste;
  item.matConv = f.conv;
  item.matPrice = f.matPrice;
  // The quantity has to come last: setting it derives hours, totals and unit prices from the raw
  // figures stored above. Set earlier, it would work from zeros, and a price stored directly
  // afterwards would not reach the totals.
  ItemSetField(&item, kOffQuantity, f.quantity);
  // Setting the quantity marks the item as changed. Clearing the mark lets a test see whether the
  // conversion or edit sets it by itself.
  item.flags = 0;
  return item;
}

// A stored 0 and a stored 1 both mean one order unit per takeoff unit. Converting there and back
// may leave one where the other was, so they have to compare equal.
double Conv(double c) { return c == 0 ? 1 : c; }

// The tolerance is relative above 1 and absolute below it: 5000 may be off by 5e-6, 0.2 by 1e-9. A
// purely relative one would demand exact equality for an expected 0.
void ExpectNear(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// The eight cost sums do not depend on the units.
void ExpectSameCosts(const EstItem& a, const EstItem& b) {
  // Hours belong here because productivity is hours per takeoff unit. 100 ft at 0.5 is 50 hours,
  // and so is 30.48 m at 0.5 / 0.3048.
  ExpectNear(a.laborHours, b.laborHours, "labor hours");
  ExpectNear(a.laborTotal, b.laborTotal, "labor total");
  ExpectNear(a.matTotal, b.matTotal, "material total");
  ExpectNear(a.subTotal, b.subTotal, "subcontractor total");
  ExpectNear(a.equipHours, b.equipHours, "equipment hours");
  ExpectNear(a.equipTotal, b.equipTotal, "equipment total");
  ExpectNear(a.otherTotal, b.otherTotal, "other total");
  ExpectNear(a.grandTotal, b.grandTotal, "grand total");
}

// Used after a conversion there and back. The figures may carry rounding, while the units must
// match byte for byte, which includes the selector and so the side each unit is on.
void ExpectSameItem(const EstItem& a, const EstItem& b) {
  ExpectSameCosts(a, b);
  ExpectNear(a.quantity, b.quantity, "quantity");
  ExpectNear(a.laborProd, b.laborProd, "labor prod");
  ExpectNear(a.equipProd, b.equipProd, "equipment prod");
  ExpectNear(a.subUnitPrice, b.subUnitPrice, "subcontractor unit price");
  ExpectNear(a.otherUnitPrice, b.otherUnitPrice, "other unit price");
  ExpectNear(a.totalUnitPrice, b.totalUnitPrice, "total unit price");
  ExpectNear(Conv(a.matConv), Conv(b.matConv), "material conversion");
  ExpectNear(a.matQuantity, b.matQuantity, "material quantity");
  ExpectNear(a.matPrice, b.matPrice, "material price");
  EXPECT_EQ(std::memcmp(&a.takeoffUnit, &b.takeoffUnit, sizeof(UnitField)), 0);
  EXPECT_EQ(std::memcmp(&a.matUnit, &b.matUnit, sizeof(UnitField)), 0);
}

// Every English unit with every Metric unit of its dimension.
std::vector<UnitField> ConvertiblePairs() {
  std::vector<UnitField> pairs;
  for (unsigned e = 1; e < kUnitTableSize; ++e) {
    if (UnitCodeName(e)[0] == '\0' || UnitCodeSystem(e) != kUnitEnglish) continue;
    for (unsigned m = 1; m < kUnitTableSize; ++m) {
      if (UnitCodeName(m)[0] == '\0' || UnitCodeSystem(m) != kUnitMetric) continue;
      // Factors can only be divided by each other within one dimension; feet and square metres
      // have no ratio.
      if (UnitCodeDimension(e) != UnitCodeDimension(m)) continue;
      UnitField f{};
      f.english = static_cast<uint16_t>(e);
      f.metric = static_cast<uint16_t>(m);
      pairs.push_back(f);
    }
  }
  return pairs;
}

class ItemConvertTest : public testing::Test {
 protected:
  void SetUp() override {
    UnitSystemSet(kUnitEnglish);
    char path[4096];
    ASSERT_TRUE(SettingsDirPath("Tarvik.ini", path, sizeof path));
    // Truncating drops units an earlier test may have left in the file. 10 "bndl" at a price of 4
    // become 5 "bund" at 8, while "rl" is listed as not convertible. The stream is a temporary, so
    // the file is closed before the next statement runs.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "[Convertable Units]\nbndl=bund, 2\n[Non-convertable Units]\nrl=rl, 0\n";
    // Settings may still be cached from an earlier read, and the lookups could then miss the text
    // just written.
    ProfileCacheDrop();
  }
  // The hook is global and may hold a pointer to a test's local counter, so it must not stay set
  // for the next test.
  void TearDown() override { g_hookUnitConvertAsk.Reset(); }

  static Code Convert(EstItem* item, int target, int which, bool* abort = nullptr) {
    bool ignored = false;
    return ItemConvertUnit(item, target, which, abort ? abort : &ignored);
  }
};

TEST_F(ItemConvertTest, SwitchingKeepsWhatTheItemMeans) {
  const std::vector<UnitField> pairs = ConvertiblePairs();
  ASSERT_GT(pairs.size(), 100u);
  std::mt19937 random(20261222);
  std::uniform_real_distribution<double> value(0.01, 500);
  std::uniform_int_distribution<size_t> pick(0, pairs.size() - 1);
  const UnitField each = Named("each");

  for (const UnitField& takeoff : pairs) {
    for (int materialKind = 0; materialKind < 4; ++materialKind) {
      // No material unit, a unit of both systems, another pair, or the takeoff unit itself.
      UnitField material = materialKind == 0   ? UnitField{}
                           : materialKind == 1 ? each
                           : materialKind == 2 ? pairs[pick(random)]
                                               : takeoff;
      // A braced list is evaluated left to right, so the draws keep their order. About a third of
      // the items get a conversion of 0 and a fifth a price of 0, which reaches the special
      // meaning of those zeros.
      Figures f = {value(random),
                   value(random) / 100,
                   value(random),
                   value(random) / 100,
                   value(random),
                   value(random),
                   value(random),
                   value(random) / 10,
                   random() % 3 ? value(random) / 50 : 0,
                   random() % 5 ? value(random) : 0};
      EstItem before = MakeItem(takeoff, material, f);
      SCOPED_TRACE(NameOf(takeoff) + "/" + UnitCodeName(takeoff.metric) + " with " + NameOf(material));

      EstItem item = before;
      // New units per old unit: 0.3048 for ft to m. Quantities are multiplied by it and unit
      // prices divided, so the product of the two stays the same.
      double r = UnitCodeFactor(takeoff.english) / UnitCodeFactor(takeoff.metric);
      ASSERT_EQ(Convert(&item, kUnitMetric, kItemConvertTakeoff), kTrue);
      EXPECT_EQ(item.takeoffUnit.selector, kUnitMetric);
      ExpectSameCosts(item, before);
      ExpectNear(item.quantity, before.quantity * r, "quantity in the new unit");
      ExpectNear(item.laborUnitPrice, before.laborUnitPrice / r, "labor unit price per the new unit");
      ExpectNear(item.totalUnitPrice, before.totalUnitPrice / r, "total unit price per the new unit");
      if (materialKind == 0)  // counted in the takeoff unit
        ExpectNear(item.matQuantity, before.matQuantity * r, "material quantity in the new takeoff unit");
      else
        ExpectNear(item.matQuantity, before.matQuantity, "material quantity in its order unit");

      // Then the material unit, where it has another system.
      EstItem half = item;
      // The material step is measured against half, the state after the takeoff step, because that
      // step may already have changed the material quantity and price.
      Code materialCode = Convert(&item, kUnitMetric, kItemConvertMaterial);
      if (materialKind >= 2) {
        ASSERT_EQ(materialCode, kTrue);
        double rm = UnitCodeFactor(material.english) / UnitCodeFactor(material.metric);
        ExpectNear(item.matQuantity, half.matQuantity * rm, "material quantity in the new order unit");
        ExpectNear(item.matPrice, half.matPrice / rm, "material price per the new order unit");
        ExpectSameCosts(item, before);
      } else {
        EXPECT_EQ(materialCode, kNotDone);
      }

      // And back: the original values return.
      ASSERT_EQ(Convert(&item, kUnitEnglish, kItemConvertTakeoff), kTrue);
      Convert(&item, kUnitEnglish, kItemConvertMaterial);
      ExpectSameItem(item, before);
    }
  }
}

TEST_F(ItemConvertTest, RescalingCases) {
  // which picks the unit to switch, and the last four figures are what the item must hold
  // afterwards. With 10 percent waste, 100 ft need 110 ft of material, hence 33.528 m. A
  // conversion of 0.3048 m per ft divided by 0.3048 is 1, stored as 0 because both units are now
  // the same; 5 m per ft is no such ratio and becomes 5 / 0.3048.
  struct Case {
    const char* label;
    UnitField takeoff, material;
    Figures figures;
    int which;
    double quantity, conv, matQuantity, matPrice;  // afterwards
  } cases[] = {
      // 2 lnft of trim per sqft is 2 / 0.09290304 lnft per m2.
      {"a non-zero conversion is divided",
       Pair("sqft", "m2"),
       Pair("lnft", "lnm"),
       {100, 0, 0, 0, 0, 0, 0, 0, 2, 1.5},
       kItemConvertTakeoff,
       9.290304,
       2 / 0.09290304,
       200,
       1.5},
      {"no material unit and no material",
       Pair("ft", "m"),
       UnitField{},
       {100, 0.5, 20, 0, 0, 0, 0, 0, 0, 0},
       kItemConvertTakeoff,
       30.48,
       0,
       0,
       0},
      {"no material unit: the material follows the takeoff unit",
       Pair("ft", "m"),
       UnitField{},
       {100, 0, 0, 0, 0, 0, 0, 10, 0, 2},
       kItemConvertTakeoff,
       30.48,
       0,
       33.528,
       2 / 0.3048},
      {"the same unit on both sides gives no conversion",
       Pair("ft", "m"),
       Named("m"),
       {100, 0, 0, 0, 0, 0, 0, 0, 0.3048, 4},
       kItemConvertTakeoff,
       30.48,
       0,
       30.48,
       4},
      {"a conversion that is not the units' ratio stays",
       Pair("ft", "m"),
       Named("m"),
       {100, 0, 0, 0, 0, 0, 0, 0, 5, 4},
       kItemConvertTakeoff,
       30.48,
       5 / 0.3048,
       500,
       4},
      {"a conversion of 0 means one order unit per takeoff unit",
       Pair("sqft", "m2"),
       Named("each"),
       {10, 0, 0, 0, 0, 0, 0, 0, 0, 3},
       kItemConvertTakeoff,
       0.9290304,
       1 / 0.09290304,
       10,
       3},
      // 2 lb per each is 2 * 0.45359 kilo per each.
      {"material unit: the conversion is multiplied",
       Named("each"),
       Pair("lb", "kilo"),
       {10, 0, 0, 0, 0, 0, 0, 0, 2, 3},
       kItemConvertMaterial,
       10,
       2 * 0.45359,
       20 * 0.45359,
       3 / 0.45359},
      {"material unit becoming the takeoff unit",
       Named("m"),
       Pair("ft", "m"),
       {10, 0, 0, 0, 0, 0, 0, 0, 1 / 0.3048, 3},
       kItemConvertMaterial,
       10,
       0,
       10,
       3 / 0.3048},
      {"a remembered custom unit",
       Named("bndl"),
       UnitField{},
       {10, 1, 30, 0, 0, 0, 0, 0, 0, 4},
       kItemConvertTakeoff,
       5,
       0,
       5,
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EstItem before = MakeItem(c.takeoff, c.material, c.figures);
    EstItem item = before;
    ASSERT_EQ(Convert(&item, kUnitMetric, c.which), kTrue);
    ExpectNear(item.quantity, c.quantity, "quantity");
    // Compared as stored and not through Conv, because whether a 1 is written as 0 is part of what
    // these cases check.
    ExpectNear(item.matConv, c.conv, "conversion");
    ExpectNear(item.matQuantity, c.matQuantity, "material quantity");
    ExpectNear(item.matPrice, c.matPrice, "material price");
    ExpectSameCosts(item, before);
    EXPECT_NE(item.flags & kItemChanged, 0);
  }
}

// Counts the questions in the caller's counter behind ctx and answers each one with a cancel.
int AskCount(void* ctx, const char*, int, UnitConvertAnswer*) {
  ++*static_cast<int*>(ctx);
  return kUnitAnswerCancel;
}

TEST_F(ItemConvertTest, UnitsLeftAloneAndCancelling) {
  int asked = 0;
  g_hookUnitConvertAsk.Set(AskCount, &asked);
  Figures f = {10, 0.5, 20, 0, 0, 3, 0, 0, 0, 2};

  // abort tells a cancel apart from a unit that needs no switch. Of the custom names "rl" and
  // "crt" only the second is missing from the settings file, so it alone leads to a question.
  struct Case {
    const char* label;
    UnitField takeoff;
    int target;
    Code code;
    bool abort;
  } cases[] = {
      {"already English", Pair("ft", "m"), kUnitEnglish, kNotDone, false},
      {"a unit of both systems", Named("each"), kUnitMetric, kNotDone, false},
      {"remembered as not convertible, no question", Named("rl"), kUnitMetric, kNotDone, false},
      {"unknown custom unit, cancelled", Named("crt"), kUnitMetric, kCancelled, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    asked = 0;
    EstItem before = MakeItem(c.takeoff, Named("lb"), f);
    EstItem item = before;
    bool abort = false;
    EXPECT_EQ(Convert(&item, c.target, kItemConvertTakeoff, &abort), c.code);
    EXPECT_EQ(abort, c.abort);
    EXPECT_EQ(asked, c.abort ? 1 : 0);
    // The whole record is compared, so a conversion that does not happen may not even set the
    // changed flag.
    EXPECT_EQ(std::memcmp(&item, &before, sizeof item), 0);
  }
}

TEST_F(ItemConvertTest, ToSystemConvertsBothUnits) {
  // With a quantity of 0 the totals say nothing, yet the prices and the conversion still have to
  // be switched.
  Figures f = {0, 0.5, 20, 0, 0, 3, 0, 5, 2, 4};
  EstItem item = MakeItem(Pair("sqft", "m2"), Pair("lb", "kilo"), f);
  EXPECT_EQ(ItemConvertUnitsToSystem(&item, kUnitMetric), kDone);
  EXPECT_EQ(NameOf(item.takeoffUnit), "m2");
  EXPECT_EQ(NameOf(item.matUnit), "kilo");
  // Both steps act on the conversion: 2 lb per sqft becomes about 21.53 lb per m2, then about 9.76
  // kilo per m2.
  ExpectNear(item.matConv, 2 / 0.09290304 * 0.45359, "kilo per m2");
  ExpectNear(item.matPrice, 4 / 0.45359, "price per kilo");
  ExpectNear(item.subUnitPrice, 3 / 0.09290304, "subcontract price per m2");

  // The system already: nothing happens.
  EstItem again = item;
  EXPECT_EQ(ItemConvertUnitsToSystem(&again, kUnitMetric), kDone);
  EXPECT_EQ(std::memcmp(&again, &item, sizeof item), 0);

  // A custom takeoff unit is left alone, material and all.
  EstItem custom = MakeItem(Named("bndl"), Pair("lb", "kilo"), f);
  // The settings file lists "bndl" as convertible and ItemConvertUnit does switch it, but this
  // call passes over it. The material unit stays "lb" too, although it has a metric side.
  EstItem copy = custom;
  EXPECT_EQ(ItemConvertUnitsToSystem(&custom, kUnitMetric), kDone);
  EXPECT_EQ(std::memcmp(&custom, &copy, sizeof custom), 0);

  // A database item takes the system it is added in.
  DbItem db{};
  db.takeoffUnit = Pair("sqft", "m2");
  db.matUnit = Pair("lb", "kilo");
  db.matConv = 2;
  db.matPrice = 4;
  db.subconPrice = 3;
  EstItem added;
  ItemFromDatabase(&added, db, kUnitMetric);
  EXPECT_EQ(NameOf(added.takeoffUnit), "m2");
  EXPECT_EQ(NameOf(added.matUnit), "kilo");
  ExpectNear(added.subUnitPrice, 3 / 0.09290304, "subcontract price per m2");
  ItemFromDatabase(&added, db, kUnitEnglish);
  EXPECT_EQ(NameOf(added.takeoffUnit), "sqft");
  EXPECT_EQ(+added.matPrice, 4.0);

  // A cancelled material unit stops the conversion with the takeoff unit done.
  EstItem mixed = MakeItem(Pair("ft", "m"), Named("crt"), f);
  // No hook is set here, and the question about "crt" ends as a cancel. A caller that wants both
  // units switched or neither has to keep a copy of the item.
  EXPECT_EQ(ItemConvertUnitsToSystem(&mixed, kUnitMetric), kCancelled);
  EXPECT_EQ(NameOf(mixed.takeoffUnit), "m");
  EXPECT_EQ(NameOf(mixed.matUnit), "crt");
}

}  // namespace

namespace {

TEST_F(ItemConvertTest, TypedUnitNames) {
  Figures f = {100, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // A rejected text leaves the old "ft" in place. For a custom name the selector reads as its
  // first letter, 'b' for "bndl", and an empty text clears the unit.
  struct Case {
    int field;
    const char* text;
    Code code;
    const char* name;
    uint8_t selector;
  } cases[] = {
      {kFieldNoTakeoffUnit, "sqft", kDone, "sqft", kUnitEnglish},
      {kFieldNoTakeoffUnit, "m2", kDone, "m2", kUnitMetric},
      {kFieldNoTakeoffUnit, "each", kDone, "each", kUnitBoth},
      {kFieldNoTakeoffUnit, "bndl", kDone, "bndl", 'b'},
      {kFieldNoTakeoffUnit, "", kDone, "", 0},
      {kFieldNoTakeoffUnit, "\x01x", kNotDone, "ft", kUnitEnglish},
      {kFieldNoMatUnits, "lb", kDone, "lb", kUnitEnglish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EstItem item = MakeItem(Pair("ft", "m"), Pair("ft", "m"), f);
    EXPECT_EQ(ItemFieldEdit(&item, c.field, c.text, nullptr), c.code);
    const UnitField& unit = c.field == kFieldNoTakeoffUnit ? item.takeoffUnit : item.matUnit;
    EXPECT_EQ(NameOf(unit), c.name);
    EXPECT_EQ(unit.selector, c.selector);
    EXPECT_EQ(item.flags & kItemChanged, c.code == kDone ? kItemChanged : 0);
  }

  // A material unit typed onto an item without one lets the material rule
  // count the takeoff quantity even with no price.
  EstItem item = MakeItem(Pair("ft", "m"), UnitField{}, {100, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // No unit, no waste and no price mean no material. Once "lnft" is typed in, the 100 takeoff
  // units count, with the conversion of 0 acting as 1.
  EXPECT_EQ(+item.matQuantity, 0.0);
  EXPECT_EQ(ItemFieldEdit(&item, kFieldNoMatUnits, "lnft", nullptr), kDone);
  EXPECT_EQ(+item.matQuantity, 100.0);
}

}  // namespace

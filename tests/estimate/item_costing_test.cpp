/*
 * Checks how an estimate item keeps its costs consistent when a field is set, and how sums,
 * categories, editability and database copies are worked out. Most tests address fields by byte
 * offset, as ItemSetField does: Put plants a raw starting value, ItemSetField applies the costing
 * rules, and Get reads the result. A table of cases pins the single rules, and random sequences
 * check the relations that must hold after every call. Order matters throughout, because a call
 * derives from the values present at that moment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "estimate/item.h"
#include "itemdb/records.h"
#include "support/new_item.h"

namespace {

// One field given by its byte offset in EstItem, with the value to store there or to expect there.
struct Set {
  int offset;
  double value;
};

// Copying the eight bytes works at whatever alignment the field has in the record. The offset must
// be that of a double.
double Get(const EstItem& item, int offset) {
  double v;
  std::memcpy(&v, reinterpret_cast<const char*>(&item) + offset, sizeof v);
  return v;
}

// Writes raw field values without any rule, to build a starting state.
void Put(EstItem* item, int offset, double value) {
  std::memcpy(reinterpret_cast<char*>(item) + offset, &value, sizeof value);
}

// Makes a unit given by two codes, one for each system. UnitField{} zeroes the other members, so
// two units built from the same codes hold the same values.
UnitField Coded(uint16_t english, uint16_t metric) {
  UnitField u{};
  u.english = english;
  u.metric = metric;
  return u;
}

// Each case: raw starting fields, then a sequence of ItemSetField calls, then
// the fields expected afterwards (exact unless noted by the tolerance).
struct Case {
  const char* name;
  // Stored with Put, so nothing is derived from these values until the first ItemSetField call.
  // This allows states that the rules would not leave behind, such as a unit price with no total.
  std::vector<Set> initial;
  // Applied in the order given, and the order is part of the case: a price set before the quantity
  // gives a material total, while one set after it may not.
  std::vector<Set> sets;
  // Names just the fields the case is about; a field left out is not compared.
  std::vector<Set> expected;
  // Left empty by default. An empty unit together with no waste and no price means that the item
  // has no material, so its material quantity stays 0.
  UnitField matUnit = {};
};

// The table is built on the first call and shared afterwards, so callers get a reference to
// constant data.
const std::vector<Case>& Cases() {
  // Example for labor: with rate 20 and quantity 10, a total of 150 gives 150 / 20 = 7.5 hours,
  // 7.5 / 10 = 0.75 productivity and 150 / 10 = 15 unit price. Example for material: quantity 100,
  // conversion 0.5 and waste 10 give 100 * 0.5 * 1.10 = 55. Setting 60 instead turns the waste
  // into 60 / 50 - 1, or 20 percent, and at price 3 the total is 180 and the unit price 1.8.
  static const std::vector<Case> cases = {
      {"labor from quantity, productivity and rate",
       {},
       {{kOffLaborProd, 0.5}, {kOffLaborRate, 20}, {kOffQuantity, 10}},
       {{kOffLaborHours, 5},
        {kOffLaborTotal, 100},
        {kOffLaborUnitPrice, 10},
        {kOffGrandTotal, 100},
        {kOffTotalUnitPrice, 10}}},
      {"labor total gives hours and productivity",
       {},
       {{kOffLaborProd, 0.5}, {kOffLaborRate, 20}, {kOffQuantity, 10}, {kOffLaborTotal, 150}},
       {{kOffLaborHours, 7.5}, {kOffLaborProd, 0.75}, {kOffLaborUnitPrice, 15}, {kOffGrandTotal, 150}}},
      {"labor total without a rate keeps the hours",
       {{kOffLaborHours, 4}},
       {{kOffQuantity, 0}, {kOffLaborHours, 4}, {kOffLaborTotal, 80}},
       {{kOffLaborHours, 4}, {kOffLaborProd, 0}, {kOffLaborTotal, 80}, {kOffLaborUnitPrice, 0}}},
      {"labor unit price acts as a total of price times quantity",
       {},
       {{kOffLaborRate, 40}, {kOffQuantity, 4}, {kOffLaborUnitPrice, 10}},
       {{kOffLaborTotal, 40}, {kOffLaborHours, 1}, {kOffLaborProd, 0.25}, {kOffLaborUnitPrice, 10}}},
      {"labor hours without a quantity clear the productivity",
       {{kOffLaborProd, 0.5}, {kOffLaborRate, 20}},
       {{kOffLaborHours, 6}},
       {{kOffLaborHours, 6},
        {kOffLaborProd, 0},
        {kOffLaborTotal, 120},
        {kOffLaborUnitPrice, 0},
        {kOffGrandTotal, 120}}},
      {"labor hours with a quantity give the productivity",
       {},
       {{kOffQuantity, 8}, {kOffLaborRate, 10}, {kOffLaborHours, 2}},
       {{kOffLaborProd, 0.25}, {kOffLaborTotal, 20}, {kOffLaborUnitPrice, 2.5}}},
      {"equipment mirrors labor",
       {},
       {{kOffEquipProd, 0.5}, {kOffEquipRate, 20}, {kOffQuantity, 10}, {kOffEquipTotal, 150}},
       {{kOffEquipHours, 7.5}, {kOffEquipProd, 0.75}, {kOffEquipUnitPrice, 15}, {kOffGrandTotal, 150}}},
      {"equipment hours without a quantity clear the productivity",
       {{kOffEquipProd, 2}},
       {{kOffEquipRate, 5}, {kOffEquipHours, 3}},
       {{kOffEquipProd, 0}, {kOffEquipTotal, 15}, {kOffEquipUnitPrice, 0}}},
      {"equipment unit price",
       {},
       {{kOffEquipRate, 50}, {kOffQuantity, 2}, {kOffEquipUnitPrice, 25}},
       {{kOffEquipTotal, 50}, {kOffEquipHours, 1}, {kOffEquipProd, 0.5}}},
      {"empty material unit with no waste and no price has no material",
       {},
       {{kOffQuantity, 100}},
       {{kOffMatQuantity, 0}, {kOffMatTotal, 0}}},
      {"a price alone does not bring the material quantity back",
       {},
       {{kOffQuantity, 100}, {kOffMatPrice, 2}},
       {{kOffMatQuantity, 0}, {kOffMatTotal, 0}, {kOffGrandTotal, 0}}},
      {"setting the quantity again once there is a price",
       {},
       {{kOffQuantity, 100}, {kOffMatPrice, 2}, {kOffQuantity, 100}},
       {{kOffMatQuantity, 100}, {kOffMatTotal, 200}, {kOffMatUnitPrice, 2}, {kOffGrandTotal, 200}}},
      {"a coded material unit is not empty",
       {},
       {{kOffQuantity, 100}},
       {{kOffMatQuantity, 100}, {kOffMatTotal, 0}},
       Coded(65, 70)},
      {"conversion and waste",
       {},
       {{kOffMatConv, 0.5}, {kOffMatWaste, 10}, {kOffQuantity, 100}},
       {{kOffMatQuantity, 55}}},
      {"material quantity gives the waste and keeps the price",
       {},
       {{kOffMatConv, 0.5}, {kOffMatWaste, 10}, {kOffMatPrice, 3}, {kOffQuantity, 100}, {kOffMatQuantity, 60}},
       {{kOffMatWaste, 20}, {kOffMatPrice, 3}, {kOffMatTotal, 180}, {kOffMatUnitPrice, 1.8}}},
      {"material quantity without a conversion",
       {},
       {{kOffMatPrice, 1}, {kOffQuantity, 50}, {kOffMatQuantity, 75}},
       {{kOffMatWaste, 50}, {kOffMatTotal, 75}}},
      {"material quantity without a takeoff quantity keeps the waste",
       {{kOffMatWaste, 5}},
       {{kOffMatPrice, 4}, {kOffMatQuantity, 10}},
       {{kOffMatWaste, 5}, {kOffMatTotal, 40}, {kOffMatUnitPrice, 0}, {kOffGrandTotal, 40}}},
      {"material total gives the price",
       {},
       {{kOffMatPrice, 2}, {kOffQuantity, 10}, {kOffMatTotal, 50}},
       {{kOffMatPrice, 5}, {kOffMatQuantity, 10}, {kOffMatUnitPrice, 5}}},
      {"material total without a material quantity keeps the price",
       {},
       {{kOffMatPrice, 2}, {kOffMatTotal, 50}},
       {{kOffMatPrice, 2}, {kOffMatTotal, 50}, {kOffGrandTotal, 50}}},
      {"materials units re-runs the material rule",
       {{kOffQuantity, 10}, {kOffMatWaste, 0}},
       {{kOffMatUnit, 0}},
       {{kOffMatQuantity, 10}},
       Coded(65, 70)},
      {"subcontractor total without a quantity makes the quantity 1",
       {{kOffLaborTotal, 30}},
       {{kOffSubTotal, 500}},
       {{kOffQuantity, 1},
        {kOffSubUnitPrice, 500},
        {kOffSubTotal, 500},
        {kOffGrandTotal, 530},
        {kOffTotalUnitPrice, 530},
        {kOffLaborTotal, 30},
        {kOffLaborUnitPrice, 30}}},
      {"subcontractor total with a quantity gives the unit price",
       {},
       {{kOffQuantity, 4}, {kOffSubTotal, 100}},
       {{kOffQuantity, 4}, {kOffSubUnitPrice, 25}}},
      {"subcontractor unit price",
       {},
       {{kOffQuantity, 3}, {kOffSubUnitPrice, 7}},
       {{kOffSubTotal, 21}, {kOffGrandTotal, 21}, {kOffTotalUnitPrice, 7}}},
      {"other total without a quantity makes the quantity 1",
       {},
       {{kOffOtherTotal, 80}},
       {{kOffQuantity, 1}, {kOffOtherUnitPrice, 80}, {kOffGrandTotal, 80}}},
      {"other total at quantity 0 brings the subcontractor unit price into line",
       {{kOffSubUnitPrice, 5}},
       {{kOffOtherTotal, 80}},
       {{kOffQuantity, 1}, {kOffSubUnitPrice, 0}, {kOffSubTotal, 0}, {kOffGrandTotal, 80}}},
      {"other unit price keeps its value without a quantity",
       {},
       {{kOffOtherUnitPrice, 12}, {kOffLaborUnitPrice, 3}},
       {{kOffOtherUnitPrice, 12},
        {kOffOtherTotal, 0},
        {kOffLaborUnitPrice, 0},
        {kOffMatUnitPrice, 0},
        {kOffTotalUnitPrice, 0}}},
      {"grand total and total unit price only recompute",
       {{kOffQuantity, 2},
        {kOffLaborTotal, 10},
        {kOffMatTotal, 20},
        {kOffSubTotal, 30},
        {kOffEquipTotal, 40},
        {kOffOtherTotal, 50}},
       {{kOffGrandTotal, 999}, {kOffTotalUnitPrice, 999}},
       {{kOffGrandTotal, 150},
        {kOffTotalUnitPrice, 75},
        {kOffLaborUnitPrice, 5},
        {kOffOtherUnitPrice, 25},
        {kOffSubUnitPrice, 0}}},
      {"an offset that is no field stores nothing",
       {{kOffQuantity, 2}, {kOffLaborTotal, 10}},
       {{0, 5}, {96, 5}, {396, 5}},
       {{kOffQuantity, 2}, {kOffLaborTotal, 10}, {kOffGrandTotal, 10}, {kOffLaborUnitPrice, 5}}},
      {"quantity derives every category",
       {{kOffLaborProd, 0.5},
        {kOffLaborRate, 20},
        {kOffEquipProd, 0.1},
        {kOffEquipRate, 100},
        {kOffSubUnitPrice, 3},
        {kOffOtherUnitPrice, 1},
        {kOffMatPrice, 2},
        {kOffMatConv, 2}},
       {{kOffQuantity, 10}},
       {{kOffLaborTotal, 100},
        {kOffEquipHours, 1},
        {kOffEquipTotal, 100},
        {kOffSubTotal, 30},
        {kOffOtherTotal, 10},
        {kOffMatQuantity, 20},
        {kOffMatTotal, 40},
        {kOffGrandTotal, 280},
        {kOffTotalUnitPrice, 28},
        {kOffMatUnitPrice, 4},
        {kOffSubUnitPrice, 3}}},
  };
  // Divisions by zero are avoided in different ways in these cases. Without a quantity, labor and
  // equipment hours clear the productivity and unit price, and a material quantity keeps the waste
  // it had. A subcontractor or other total instead makes the quantity 1, so that 500 becomes a
  // unit price of 500. A conversion of 0 counts as 1: quantity 50 with 75 of material gives 50
  // percent waste.
  return cases;
}

TEST(ItemSetField, Cases) {
  for (const Case& c : Cases()) {
    EstItem item = NewItem();
    // Must be in place before the calls, since the material rule looks at the unit when it decides
    // whether there is any material.
    item.matUnit = c.matUnit;
    for (const Set& s : c.initial) Put(&item, s.offset, s.value);
    for (const Set& s : c.sets) ItemSetField(&item, s.offset, s.value);
    for (const Set& e : c.expected) {
      // Compares within a few units in the last place, because values such as 1.8 have no exact
      // binary form.
      EXPECT_DOUBLE_EQ(Get(item, e.offset), e.value) << c.name << ", offset " << e.offset;
    }
    // The flag is expected in all cases, also in the one whose offsets are no fields and whose
    // calls store nothing.
    EXPECT_EQ(+item.flags & kItemChanged, kItemChanged) << c.name;
  }
}

TEST(ItemSetField, NonRealOffsetsLeaveOtherBytesAlone) {
  EstItem item = NewItem();
  std::strcpy(item.description, "Wall");
  item.wbs[5] = 3;
  // A huge value makes a stray eight-byte write easy to see in the text, the code or the size read
  // back below.
  ItemSetField(&item, 26, 1e300);
  ItemSetField(&item, 340, 7);
  EXPECT_STREQ(item.description, "Wall");
  EXPECT_EQ(+item.wbs[5], 3);
  EXPECT_EQ(+item.size, kItemRecordSize);
}

// Properties over random sequences of sets: the grand total is the sum of the
// five category totals and, with a quantity, each unit price is its total over
// the quantity.
TEST(ItemSetField, RandomSequencesStayConsistent) {
  // Includes totals and unit prices that are derived, so the sequences also try to set fields that
  // a call merely recomputes.
  const int offsets[] = {
      kOffQuantity,     kOffLaborProd,      kOffLaborUnitPrice, kOffLaborHours,     kOffLaborRate,  kOffLaborTotal,
      kOffMatWaste,     kOffMatUnit,        kOffMatConv,        kOffMatQuantity,    kOffMatPrice,   kOffMatTotal,
      kOffSubUnitPrice, kOffSubTotal,       kOffEquipProd,      kOffEquipUnitPrice, kOffEquipHours, kOffEquipRate,
      kOffEquipTotal,   kOffOtherUnitPrice, kOffOtherTotal,     kOffTotalUnitPrice, kOffGrandTotal, kOffMatUnitPrice};
  // Zero is listed twice to come up more often, as it leads to the branches without a quantity,
  // rate or price.
  const double values[] = {0, 0, 1, 2.5, 10, 0.125, 100, 3, 1e-3, 47.25};
  // The fixed seed gives the same sequences on each run, so a failure can be repeated.
  std::mt19937 rng(20240601);
  // The tolerance is relative for large amounts and 1e-9 flat below 1, so a target of 0 can still
  // be matched after rounding.
  auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); };
  for (int run = 0; run < 2000; ++run) {
    EstItem item = NewItem();
    // About half of the items get a coded unit, so that both sides of the rule for empty material
    // units are run.
    if (rng() % 2) item.matUnit = Coded(65, 70);
    std::string trail;
    for (int step = 0; step < 12; ++step) {
      int offset = offsets[rng() % std::size(offsets)];
      // About one value in four is negated. A negated 0 is -0.0, which still compares equal to 0
      // in the quantity test below.
      double value = values[rng() % std::size(values)] * ((rng() % 4 == 0) ? -1.0 : 1.0);
      ItemSetField(&item, offset, value);
      // The trail lists the calls so far as offset=value, so a failure message shows how to reach
      // the state.
      trail += " " + std::to_string(offset) + "=" + std::to_string(value);
      double sum = item.laborTotal + item.matTotal + item.subTotal + item.equipTotal + item.otherTotal;
      // An exact comparison, so the five totals must be added in an order that rounds the same way
      // as this sum.
      ASSERT_EQ(+item.grandTotal, sum) << trail;
      double q = item.quantity;
      if (q != 0.0) {
        // Checked by multiplying back, which needs no division. It holds for all categories here
        // because the items are built by ItemSetField alone; raw totals, as in the case "grand
        // total and total unit price only recompute", can leave a subcontractor unit price of 0
        // beside a total of 30.
        ASSERT_TRUE(near(item.laborUnitPrice * q, item.laborTotal)) << trail;
        ASSERT_TRUE(near(item.matUnitPrice * q, item.matTotal)) << trail;
        ASSERT_TRUE(near(item.subUnitPrice * q, item.subTotal)) << trail;
        ASSERT_TRUE(near(item.equipUnitPrice * q, item.equipTotal)) << trail;
        ASSERT_TRUE(near(item.otherUnitPrice * q, item.otherTotal)) << trail;
        ASSERT_TRUE(near(item.totalUnitPrice * q, item.grandTotal)) << trail;
      } else {
        // Without a quantity there is nothing to divide by, so these unit prices must be exactly 0
        // and not a value kept from earlier.
        ASSERT_EQ(+item.laborUnitPrice, 0.0) << trail;
        ASSERT_EQ(+item.totalUnitPrice, 0.0) << trail;
      }
    }
  }
}

TEST(ItemSums, ClearAddCopyDiffer) {
  EstItem a = NewItem();
  // Quantity 2 is there before the totals are set, so setting the subcontractor total does not
  // change it to 1.
  Put(&a, kOffQuantity, 2);
  ItemSetField(&a, kOffLaborRate, 10);
  ItemSetField(&a, kOffLaborHours, 3);
  ItemSetField(&a, kOffEquipRate, 5);
  ItemSetField(&a, kOffEquipHours, 2);
  ItemSetField(&a, kOffSubTotal, 7);
  ItemSetField(&a, kOffOtherTotal, 11);
  // Written straight into the field, past the costing rules, to give the material a total without
  // a quantity or price.
  a.matTotal = 13;
  a.grandTotal = -1;  // stale on purpose: adding uses the category totals

  EstItem total;
  // The fill makes fields that ItemClearSums does not write recognizable afterwards.
  std::memset(&total, 0xAB, sizeof total);
  ItemClearSums(&total, 33);
  EXPECT_EQ(+total.size, kItemRecordSize);
  EXPECT_EQ(+total.recordType, 33);
  EXPECT_EQ(+total.recordClass, kItemRecordClass);
  EXPECT_EQ(+total.flags, 0);
  EXPECT_EQ(+total.grandTotal, 0.0);
  EXPECT_EQ(+total.laborHours, 0.0);
  ItemAddSums(&total, a);
  // Added twice to show that the sums accumulate: labor is 3 hours at 10, so 30 once and 60 after
  // both.
  ItemAddSums(&total, a);
  EXPECT_EQ(+total.laborTotal, 60);
  EXPECT_EQ(+total.laborHours, 6);
  EXPECT_EQ(+total.equipTotal, 20);
  EXPECT_EQ(+total.equipHours, 4);
  EXPECT_EQ(+total.subTotal, 14);
  EXPECT_EQ(+total.otherTotal, 22);
  EXPECT_EQ(+total.matTotal, 26);
  // The category totals make 71 for one item and 142 for two; using the stale grand total would
  // have given -2.
  EXPECT_EQ(+total.grandTotal, 2 * (30 + 13 + 7 + 10 + 11));
  // Fields outside the eight sums are neither cleared nor added.
  double untouched;
  std::memset(&untouched, 0xAB, sizeof untouched);
  // The bytes are compared, not the numbers, because the point is that the fill pattern is still
  // there.
  EXPECT_EQ(std::memcmp(&total.quantity, &untouched, sizeof untouched), 0);

  EstItem b = NewItem();
  EXPECT_TRUE(ItemSumsDiffer(a, b));
  ItemCopySums(&b, a);
  EXPECT_FALSE(ItemSumsDiffer(a, b));
  // The source has quantity 2, so a 0 here shows that copying the sums leaves the quantity out.
  EXPECT_EQ(+b.quantity, 0.0);
  // The offsets of the eight sums. Each is changed alone by 0.5, so leaving one out of the
  // comparison would show up under its offset.
  for (int off : {168, 152, 224, 240, 292, 276, 316, 332}) {
    EstItem c = b;
    Put(&c, off, Get(c, off) + 0.5);
    EXPECT_TRUE(ItemSumsDiffer(b, c)) << off;
  }
  // Fields outside the sums, such as quantity and rate, may differ without the items counting as
  // different.
  EstItem d = b;
  d.quantity = 99;
  d.laborRate = 1;
  EXPECT_FALSE(ItemSumsDiffer(b, d));

  // A type of 0 selects the ordinary item type, whereas 33 above was stored as given.
  ItemClearSums(&b, 0);
  EXPECT_EQ(+b.recordType, kItemRecordType);
  EXPECT_EQ(+b.grandTotal, 0.0);
}

TEST(ItemCategories, ExactTestsAgainstZero) {
  EstItem item = NewItem();
  EXPECT_EQ(ItemCategories(item), 0);
  // There is no tolerance: the smallest nonzero value counts, and so does a negative price.
  item.laborProd = 1e-300;
  item.matPrice = -1;
  EXPECT_EQ(ItemCategories(item), kCategoryLabor | kCategoryMaterial);
  item.equipProd = 2;
  item.subUnitPrice = 3;
  item.otherUnitPrice = 4;
  item.laborTotal = 0;  // totals do not count
  // All five categories together, one bit each from bit 8 to bit 12.
  EXPECT_EQ(ItemCategories(item), 0x1F00);
  // Negative zero equals zero, so it removes labor from the result.
  item.laborProd = -0.0;
  EXPECT_EQ(ItemCategories(item) & kCategoryLabor, 0);
}

TEST(ItemIsEditable, ByRecordType) {
  // For type 43 the assembly number decides: 0 is refused and 2 is accepted. Type 16 is editable
  // with or without one, and type 32 stays refused even with number 1.
  struct {
    int16_t type;
    int16_t assembly;
    bool editable;
  } cases[] = {{16, 0, true},  {16, 4, true},  {43, 0, false}, {43, 2, true}, {31, 0, false},
               {32, 1, false}, {33, 0, false}, {34, 0, false}, {30, 0, false}};
  for (const auto& c : cases) {
    EstItem item = NewItem();
    item.recordType = c.type;
    item.wbs[3] = c.assembly;
    EXPECT_EQ(ItemIsEditable(item), c.editable) << c.type << "/" << c.assembly;
  }
}

TEST(ItemFromDatabase, CopiesTheListedFieldsAndZeroesTheRest) {
  DbItem db;
  // 0x5A is the letter Z, so the texts come out as runs of Z and their lengths show where they
  // were ended.
  std::memset(&db, 0x5A, sizeof db);  // every byte set, texts without a NUL
  db.minSec = 3300;
  db.takeoffUnit = Coded(81, 91);
  db.takeoffCode = 77;
  db.laborProd = 0.5;
  db.laborRate = 20;
  db.matUnit = Coded(102, 105);
  db.matConv = 0.25;
  db.matPrice = 4;
  db.matWaste = 10;
  db.subconPrice = 6;
  db.equipProd = 0.1;
  db.equipRate = 80;
  db.unusedUnit = Coded(1, 1);
  db.otherPrice = 2;

  EstItem item;
  // A different fill from the source's, so that a field neither copied nor zeroed can be told
  // apart.
  std::memset(&item, 0xEE, sizeof item);
  ItemFromDatabase(&item, db, kUnitEnglish);

  EXPECT_EQ(+item.flags, kItemChanged);
  // The copy leaves size and record type at 0; a caller that wants to store the item has to fill
  // them in.
  EXPECT_EQ(+item.size, 0);
  EXPECT_EQ(+item.recordType, 0);
  EXPECT_EQ(+item.minorSection, 3300);
  EXPECT_EQ(std::string(item.itemCode), "ZZZZZ");
  // The source text has no NUL, so the copy must stop at the room in the item and end the text
  // itself.
  EXPECT_EQ(std::strlen(item.description), 69u);
  EXPECT_EQ(std::strlen(item.laborMix), 11u);
  EXPECT_EQ(std::strlen(item.equipMix), 11u);
  EXPECT_EQ(+item.formulaCode, 77);
  EXPECT_EQ(std::memcmp(&item.takeoffUnit, &db.takeoffUnit, sizeof(UnitField)), 0);
  EXPECT_EQ(std::memcmp(&item.matUnit, &db.matUnit, sizeof(UnitField)), 0);
  EXPECT_EQ(std::memcmp(&item.spareUnit, &db.unusedUnit, sizeof(UnitField)), 0);
  EXPECT_EQ(+item.laborProd, 0.5);
  EXPECT_EQ(+item.laborRate, 20);
  EXPECT_EQ(+item.matWaste, 10);
  EXPECT_EQ(+item.matConv, 0.25);
  EXPECT_EQ(+item.matPrice, 4);
  EXPECT_EQ(+item.subUnitPrice, 6);
  EXPECT_EQ(+item.equipProd, 0.1);
  EXPECT_EQ(+item.equipRate, 80);
  EXPECT_EQ(+item.otherUnitPrice, 2);
  // Totals, hours, quantities and the unit prices that are derived. They must start at 0, because
  // no quantity has been applied yet.
  for (int off : {104, 144, 152, 168, 176, 208, 224, 232 + 8, 268, 276, 292, 316, 324, 332}) {
    EXPECT_EQ(Get(item, off), 0.0) << off;
  }
  EXPECT_EQ(+item.created, 0);
  for (int k = 0; k < kWbsCodes; ++k) EXPECT_EQ(+item.wbs[k], 0) << k;

  // Setting the quantity then derives every cost.
  ItemSetField(&item, kOffQuantity, 100);
  // Labor is 100 * 0.5 = 50 hours at 20, or 1000. Material is 100 * 0.25 * 1.10 = 27.5 at 4, or
  // 110. Subcontractor is 600, equipment 10 hours at 80, or 800, and other 200. Together they make
  // 2710, or 27.1 per unit.
  EXPECT_DOUBLE_EQ(+item.laborTotal, 1000);
  EXPECT_DOUBLE_EQ(+item.matQuantity, 27.5);
  EXPECT_DOUBLE_EQ(+item.matTotal, 110);
  EXPECT_DOUBLE_EQ(+item.subTotal, 600);
  EXPECT_DOUBLE_EQ(+item.equipTotal, 800);
  EXPECT_DOUBLE_EQ(+item.otherTotal, 200);
  EXPECT_DOUBLE_EQ(+item.grandTotal, 2710);
  EXPECT_DOUBLE_EQ(+item.totalUnitPrice, 27.1);
}

}  // namespace

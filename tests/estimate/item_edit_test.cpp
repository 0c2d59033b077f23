/*
 * Covers item fields addressed by number: finding them by name, reading numbers out of typed text,
 * writing a field with ItemFieldEdit and reading it back as text with ItemFieldValue. The tests
 * start from a NewItem() record in memory, without an estimate file. Work breakdown edits go
 * through ItemListAccess, a callback with its context, which the FakeLists stub stands behind.
 * Edits are judged by the returned code and by what is left in the record, because a refused or
 * failed edit has to leave the old value in place. Default list names and the byte layout of a
 * list entry are pinned here too.
 */
#include "estimate/item_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "estimate/item_field_value.h"
#include "estimate/item_fields.h"
#include "estimate/list_entry.h"
#include "support/new_item.h"

namespace {

TEST(ItemFields, TableAndLookup) {
  std::set<std::string> names;
  // A field number is also the row's position in the table, and names are unique, so number to
  // name to number is a round trip. A duplicate name would make ItemFieldFind ambiguous, which is
  // why the insert result is checked as well.
  for (int n = 0; n < kItemFieldCount; ++n) {
    const ItemField* f = ItemFieldGet(n);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->number, n);
    EXPECT_TRUE(names.insert(f->name).second) << f->name;
    EXPECT_EQ(ItemFieldFind(f->name), n);
  }
  // One step past either end gives null, not a neighbouring row.
  EXPECT_EQ(ItemFieldGet(-1), nullptr);
  EXPECT_EQ(ItemFieldGet(kItemFieldCount), nullptr);
  // Lookup ignores case but not a trailing blank. A miss, an empty name and null all give -1, a
  // number that ItemFieldGet answers with null.
  EXPECT_EQ(ItemFieldFind("takeoff QUANTITY"), kFieldNoQuantity);
  EXPECT_EQ(ItemFieldFind("Takeoff Quantity "), -1);
  EXPECT_EQ(ItemFieldFind(""), -1);
  EXPECT_EQ(ItemFieldFind(nullptr), -1);
  // A few rows against the item layout.
  EXPECT_EQ(ItemFieldGet(19)->offset, kOffSubTotal);
  EXPECT_EQ(ItemFieldGet(33)->offset, 356);
  // The argument is the list type counted from 40, which is also the slot in wbs. The edit test
  // below sees list 48 and wbs[8] for this field.
  EXPECT_EQ(ItemFieldGet(33)->argument, kLocationListType - 40);
  EXPECT_EQ(ItemFieldGet(44)->offset, offsetof(EstItem, itemCode));
  EXPECT_EQ(ItemFieldGet(57)->kind, kFieldJobCost);
}

TEST(ItemFields, Editable) {
  // Comparing the whole set catches a field that turns editable by mistake as well as one that
  // stops being so. Editable describes the field alone: 17 and 33 are in the set, yet
  // ItemFieldEdit on 17 still returns kNotDone when it is given no lists.
  std::set<int> editable;
  for (int n = 0; n < kItemFieldCount; ++n) {
    if (ItemFieldIsEditable(n)) editable.insert(n);
  }
  const std::set<int> expected = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                  21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33, 34, 35, 36, 37, 38, 39, 44, 45};
  EXPECT_EQ(editable, expected);
  EXPECT_FALSE(ItemFieldIsEditable(-1));
  EXPECT_FALSE(ItemFieldIsEditable(58));
}

TEST(ItemNumber, FromText) {
  // This conversion has no way to report an error, so "abc", an empty text and an out-of-range
  // number all come back as 0, just like a typed 0. ItemNumberScan is the one that tells them
  // apart. Commas are dropped wherever they stand, and they do not count toward the limit of 20
  // characters: in the last case 21 digits with 20 commas still give the first 20 digits.
  struct {
    const char* text;
    double value;
  } cases[] = {
      {"12.5", 12.5},
      {"1,234.5", 1234.5},
      {"  -7", -7},
      {"+3", 3},
      {"2e3", 2000},
      {"12abc", 12},  // the number at the start counts
      {"abc", 0},     // no number
      {"", 0},
      {"+-1", 0},
      {"1e999", 0},  // out of range
      {",,,5,,", 5},
      // At most 20 characters once commas are gone: the 21st digit is dropped.
      {"123456789012345678901", 12345678901234567890.0},
      {"1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1", 12345678901234567890.0},
  };
  for (const auto& c : cases) EXPECT_EQ(ItemNumberFromText(c.text), c.value) << '"' << c.text << '"';
}

TEST(ItemNumber, Scan) {
  // Blanks around the number are accepted, but anything else after it is trailing, including a
  // second number as in "1 2". Overflow (1e400) and underflow (1e-400) share one status, and "inf"
  // passes as a number.
  struct {
    const char* text;
    ItemNumberStatus status;
  } cases[] = {
      {"1.5", kNumberOk}, {" 1.5 ", kNumberOk}, {"1.5x", kNumberTrailing}, {"x", kNumberNone},
      {"", kNumberNone},  {"-", kNumberNone},   {"1e400", kNumberRange},   {"1e-400", kNumberRange},
      {"inf", kNumberOk}, {".5", kNumberOk},    {"5.", kNumberOk},         {"1 2", kNumberTrailing},
  };
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(ItemNumberScan(c.text, std::strlen(c.text), &v), c.status) << '"' << c.text << '"';
  }
  double v = 0;
  EXPECT_EQ(ItemNumberScan("12", 1, &v), kNumberOk);  // bounded by n, not by the NUL
  EXPECT_EQ(v, 1.0);
}

TEST(ItemFieldEdit, TextAndRealFields) {
  EstItem item = NewItem();
  // Filling the field first shows that an edit clears the rest of it and does not merely end the
  // text. "Footing" takes bytes 0 to 6 and its NUL byte 7, so the loop starts at 8.
  std::memset(item.description, 'x', sizeof item.description);
  EXPECT_EQ(ItemFieldEdit(&item, kFieldNoDescription, "Footing", nullptr), kDone);
  EXPECT_STREQ(item.description, "Footing");
  for (size_t i = 8; i < sizeof item.description; ++i) EXPECT_EQ(item.description[i], 0) << i;
  EXPECT_EQ(item.flags & kItemChanged, kItemChanged);

  // Cut to the field width: 11 characters and the NUL for a crew mix, 5 for the item code.
  EXPECT_EQ(ItemFieldEdit(&item, 4, "CREW-ABCDEFGHIJ", nullptr), kDone);
  EXPECT_STREQ(item.laborMix, "CREW-ABCDEF");
  EXPECT_EQ(ItemFieldEdit(&item, kFieldNoItemCode, "A1234567", nullptr), kDone);
  EXPECT_STREQ(item.itemCode, "A1234");

  // Reals go through the cost rules.
  EXPECT_EQ(ItemFieldEdit(&item, 8, "20", nullptr), kDone);   // Labor Rate
  EXPECT_EQ(ItemFieldEdit(&item, 5, "0.5", nullptr), kDone);  // Labor Prod
  EXPECT_EQ(ItemFieldEdit(&item, kFieldNoQuantity, "1,000", nullptr), kDone);
  // The unary plus makes a temporary, so the reference gtest takes does not bind to the record's
  // own field.
  EXPECT_EQ(+item.quantity, 1000);
  EXPECT_EQ(+item.laborTotal, 10000);
  EXPECT_EQ(+item.grandTotal, 10000);
  // Text without a number is not refused: it is stored as 0, the edit reports kDone, and the
  // totals follow down to 0.
  EXPECT_EQ(ItemFieldEdit(&item, kFieldNoQuantity, "lots", nullptr), kDone);
  EXPECT_EQ(+item.quantity, 0.0);
  EXPECT_EQ(+item.laborTotal, 0.0);
}

TEST(ItemFieldEdit, NotEditableFieldsChangeNothing) {
  EstItem item = NewItem();
  // A value other than 0 makes an unwanted write to this slot visible in the comparison below.
  item.wbs[3] = 2;
  EstItem before = item;
  for (int n : {0, 31, 32, 40, 41, 42, 43, 46, 47, 50, 57, -1, 58}) {
    // "12" is good input for a number or a text, so the refusal comes from the field number and
    // not from what was typed.
    EXPECT_EQ(ItemFieldEdit(&item, n, "12", nullptr), kNotDone) << n;
  }
  // Comparing the whole record also catches a refused edit that sets the changed flag.
  EXPECT_EQ(std::memcmp(&item, &before, sizeof item), 0);
}

// Stands in for the estimate's lists: it counts the calls, keeps the last request and returns the
// code the test puts in result.
struct FakeLists {
  int calls = 0;
  int16_t table = 0;
  std::string name;
  Code result = kDone;
};

// On failure *index stays unwritten, so a caller that used it anyway would show up. The 7 on
// success differs from 0, which means no entry.
Code FindOrAdd(void* ctx, int16_t table, const char* name, int16_t* index) {
  auto* f = static_cast<FakeLists*>(ctx);
  ++f->calls;
  f->table = table;
  f->name = name;
  if (CodeIsFailure(f->result)) return f->result;
  *index = 7;
  return kDone;
}

TEST(ItemFieldEdit, WorkBreakdownFieldsUseTheLists) {
  FakeLists fake;
  // The access holds a pointer to fake, so changing fake.result later affects the edits that
  // follow.
  ItemListAccess lists{FindOrAdd, &fake};
  EstItem item = NewItem();

  // Field 33 leads to list 48 and slot 8, field 17 below to list 45 and slot 5: the list type is
  // 40 plus the slot. Leading blanks are gone before the list sees the name.
  EXPECT_EQ(ItemFieldEdit(&item, 33, "  North wing", &lists), kDone);  // Location
  EXPECT_EQ(fake.table, 48);
  EXPECT_EQ(fake.name, "North wing");
  EXPECT_EQ(item.wbs[8], 7);

  // Blanks only store 0 without asking the list.
  EXPECT_EQ(ItemFieldEdit(&item, 33, "   ", &lists), kDone);
  // The count is still 1 from the first edit.
  EXPECT_EQ(fake.calls, 1);
  EXPECT_EQ(item.wbs[8], 0);

  EXPECT_EQ(ItemFieldEdit(&item, 17, "Acme", &lists), kDone);  // Materials Supplier
  EXPECT_EQ(fake.table, 45);
  EXPECT_EQ(item.wbs[5], 7);

  // A failing list keeps the old value and gives its code; no lists: not editable here.
  fake.result = 53;
  EXPECT_EQ(ItemFieldEdit(&item, 17, "Other", &lists), 53);
  EXPECT_EQ(item.wbs[5], 7);
  EXPECT_EQ(ItemFieldEdit(&item, 17, "Other", nullptr), kNotDone);
  // The assembly name is refused even with lists at hand.
  EXPECT_EQ(ItemFieldEdit(&item, kFieldNoAssemblyName, "Wall", &lists), kNotDone);
}

TEST(ListEntry, LayoutAndDefaultNames) {
  // The name is longer than its field and must be cut to 35 characters, still ended by a NUL. The
  // raw byte checks pin the positions in the record, which the member names alone would not show:
  // type 48 stands at byte 8 and again at byte 52, and the tail from 54 on is zero.
  ListEntry e = ListEntryMake(48, "A name that is longer than thirty-five characters");
  EXPECT_EQ(+e.size, 64);
  EXPECT_EQ(+e.recordType, 48);
  EXPECT_EQ(+e.listType, 48);
  EXPECT_EQ(+e.flags, 0);
  EXPECT_EQ(std::strlen(e.name), 35u);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&e);
  for (int i = 54; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[8], 48);
  EXPECT_EQ(bytes[52], 48);

  struct {
    int list;
    const char* name;
  } cases[] = {{40, "Reserved0"}, {43, "Assembly"}, {45, "Supplier"}, {46, "Subcontractor"},
               {47, "Drawing"},   {48, "Location"}, {49, "Wbs1"},     {55, "Wbs7"},
               {39, "Type39"},    {64, "Type64"},   {56, "Type56"}};
  // Lists 49 to 55 are numbered from 48, so 49 gives Wbs1 and 55 gives Wbs7. Types outside 40 to
  // 55 fall back to "Type" and their number.
  for (const auto& c : cases) {
    char name[kListNameSize];
    ListDefaultName(c.list, name, sizeof name);
    EXPECT_STREQ(name, c.name) << c.list;
  }
}

}  // namespace

namespace {

TEST(ItemFieldValue, PlainText) {
  EstItem item = NewItem();
  ASSERT_EQ(ItemFieldEdit(&item, kFieldNoDescription, "Caf\xE9", nullptr), kDone);
  ASSERT_EQ(ItemFieldEdit(&item, 8, "32.5", nullptr), kDone);
  ASSERT_EQ(ItemFieldEdit(&item, kFieldNoQuantity, "0.1", nullptr), kDone);
  item.minorSection = 3300;
  // All 32 bits set must print as 4294967295 and not as -1.
  item.created = -1;  // an unsigned stamp after 2038
  // ItemFieldValue gets the record and no lists, so field 33 prints the stored index 4 and not a
  // location name. The formula likewise prints as its code, while the takeoff unit does become a
  // name.
  item.wbs[8] = 4;
  item.formulaCode = 12;
  item.takeoffUnit.english = 81;  // "sqft"
  struct {
    int field;
    bool has;
    const char* text;
  } cases[] = {{1, true, "Caf\xE9"}, {8, true, "32.5"}, {2, true, "0.1"},         {9, true, "0"},
               {0, true, "3300"},    {47, false, ""},   {42, true, "4294967295"}, {33, true, "4"},
               {32, true, "12"},     {3, true, "sqft"}, {12, true, ""},           {31, false, ""},
               {40, false, ""},      {57, false, ""},   {58, false, ""},          {44, true, ""}};
  for (const auto& c : cases) {
    char out[80];
    EXPECT_EQ(ItemFieldValue(item, c.field, out, sizeof out), c.has) << c.field;
    // The text is compared for fields without a value too, so out must be ended properly even when
    // the result is false.
    EXPECT_STREQ(out, c.text) << c.field;
  }
  // Room for three characters and the NUL. Cutting the text does not turn the result to false.
  char small[4];
  EXPECT_TRUE(ItemFieldValue(item, 1, small, sizeof small));
  EXPECT_STREQ(small, "Caf");
}

}  // namespace

/*
 * Feeds CSV text to ItemCsvRead and checks the items, or the error line and reason, that come
 * back. The header names the item fields, and the cells of a row are applied from left to right
 * through the costing rules, so the order of the columns can change the totals. The Read helper
 * runs the reader once and owns the resulting array until the end of the test. Failed reads must
 * return no items, a count of 0 and no leaked memory.
 */
#include "estimate/item_csv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/os/mem.h"

namespace {

// Holds the outcome of one read. The items stay valid as long as this object lives.
struct Read {
  Code code;
  EstItem* items = nullptr;
  long count = 0;
  ItemCsvError error{};

  explicit Read(const std::string& csv, long maxItems = 15872) {
    // Data and size are passed separately, so input with a NUL byte inside reaches the reader
    // whole.
    code = ItemCsvRead(csv.data(), csv.size(), 1700000000, maxItems, &items, &count, &error);
  }
  // Also runs after a refused read, when items is null.
  ~Read() { MemFree(items); }
  // Copies are forbidden because two objects would free the same array.
  Read(const Read&) = delete;
  Read& operator=(const Read&) = delete;
};

TEST(ItemCsvRead, ColumnsApplyLeftToRight) {
  Read r(
      "Item Description,Database Item Code,Labor Rate,Labor Prod,Materials Price,Takeoff Quantity\r\n"
      "Footing,F100,20,0.5,2,100\r\n"
      "\"Wall, 8\"\" block\",W2,,,,10\r\n"
      "\n"
      "Slab,,30,0.1,\"1,250\",4");
  // Fatal on failure, since the lines below read from the array.
  ASSERT_EQ(r.code, kDone) << r.error.reason;
  ASSERT_EQ(r.count, 3);
  const EstItem& a = r.items[0];
  EXPECT_STREQ(a.description, "Footing");
  EXPECT_STREQ(a.itemCode, "F100");
  EXPECT_EQ(+a.size, kItemRecordSize);
  EXPECT_EQ(+a.recordType, kItemRecordType);
  EXPECT_EQ(+a.recordClass, kItemRecordClass);
  EXPECT_EQ(+a.flags, 0);
  EXPECT_EQ(+a.created, 1700000000);
  // 100 * 0.5 = 50 hours at rate 20 give 1000. With 100 of material at 2 the grand total is 1200,
  // or 12 per unit.
  EXPECT_EQ(+a.laborTotal, 1000);
  EXPECT_EQ(+a.matQuantity, 100);
  EXPECT_EQ(+a.matTotal, 200);
  EXPECT_EQ(+a.grandTotal, 1200);
  EXPECT_EQ(+a.totalUnitPrice, 12);
  EXPECT_STREQ(r.items[1].description, "Wall, 8\" block");
  EXPECT_EQ(+r.items[1].quantity, 10);
  // The row's rate, productivity and price cells are empty, and nothing carries over from the row
  // above, so its quantity of 10 costs 0.
  EXPECT_EQ(+r.items[1].grandTotal, 0);
  // The quoted "1,250" is one number, and 4 * 1250 = 5000. This last row has no line end and is
  // still read.
  EXPECT_EQ(+r.items[2].matTotal, 5000);
  EXPECT_EQ(+r.items[2].laborHours, 0.4);
}

TEST(ItemCsvRead, OrderOfColumnsMatters) {
  // The quantity first: the material is derived while there is no price yet,
  // and the price alone does not bring it back.
  Read late("Takeoff Quantity,Materials Price\n100,2\n");
  ASSERT_EQ(late.code, kDone);
  EXPECT_EQ(+late.items[0].matTotal, 0);
  // With the price there first, the quantity finds a reason to derive material: 100 * 2 = 200.
  Read early("Materials Price,Takeoff Quantity\n2,100\n");
  ASSERT_EQ(early.code, kDone);
  EXPECT_EQ(+early.items[0].matTotal, 200);
}

TEST(ItemCsvRead, HeaderAndTextForms) {
  // The header starts with a byte order mark and has blanks and lower case in its first name; none
  // of that may keep the names from matching.
  Read r(
      "\xEF\xBB\xBF"
      " item description ,CSI Minor Section Code,Labor Mix\n"
      "Caf\xC3\xA9 counter,3300,C-4\n"
      "\"\"\"quoted\"\"\",  -12 ,\n");
  ASSERT_EQ(r.code, kDone) << r.error.reason;
  ASSERT_EQ(r.count, 2);
  EXPECT_STREQ(r.items[0].description, "Caf\xE9 counter");  // Windows-1252
  EXPECT_EQ(+r.items[0].minorSection, 3300);
  EXPECT_STREQ(r.items[0].laborMix, "C-4");
  EXPECT_EQ(+r.items[1].minorSection, -12);
  // The outer quotes enclose the cell, and each doubled quote inside stands for one.
  EXPECT_STREQ(r.items[1].description, "\"quoted\"");
}

TEST(ItemCsvRead, UnitColumnsTakeUnitNames) {
  Read r("Takeoff Unit,Materials Units,Takeoff Quantity\nsqft,bndl,10\n");
  ASSERT_EQ(r.code, kDone) << r.error.reason;
  char name[kUnitNameSize];
  UnitFieldCurrentName(r.items[0].takeoffUnit, kUnitWhichOwn, name);
  EXPECT_STREQ(name, "sqft");
  UnitFieldCurrentName(r.items[0].matUnit, kUnitWhichOwn, name);
  EXPECT_STREQ(name, "bndl");
  // There is no waste and no price, but the named unit is enough for the item to have material, so
  // its quantity follows the takeoff quantity.
  EXPECT_EQ(+r.items[0].matQuantity, 10);
}

TEST(ItemCsvRead, HeaderOnlyGivesNoItems) {
  Read r("Takeoff Quantity\r\n\r\n");
  EXPECT_EQ(r.code, kDone);
  EXPECT_EQ(r.count, 0);
  // With no rows there is no array, so a caller must go by the count and not expect a pointer on
  // success.
  EXPECT_EQ(r.items, nullptr);
}

TEST(ItemCsvRead, BadInputNamesLineAndReason) {
  struct {
    const char* name;
    // A std::string and not a plain pointer, because one input holds a NUL byte and others are
    // built at run time.
    std::string csv;
    long line;
    const char* reason;  // a part of the reason
  } cases[] = {
      {"empty input", "", 1, "no header"},
      {"blank lines only", "\n\r\n", 1, "no header"},
      {"unknown field", "Takeoff Quantity,Colour\n1,red\n", 1, "column 2: \"Colour\" is not an item field name"},
      {"empty field name", "Takeoff Quantity,,Labor Rate\n", 1, "column 2 has no field name"},
      {"field twice", "Labor Rate,labor rate\n", 1, "Labor Rate is named twice"},
      {"display-only field", "(separator)\n", 1, "(separator) cannot be set"},
      {"derived lookup field", "CSI Division Name\n", 1, "CSI Division Name cannot be set"},
      {"assembly name", "Assembly Name\n", 1, "Assembly Name cannot be set"},
      {"work-breakdown list", "Location\nNorth\n", 1, "Location cannot be set"},
      {"date", "Creation Date\n", 1, "Creation Date cannot be set"},
      {"not a number", "Item Description,Takeoff Quantity\nA,1\nB,1O\n", 3, "Takeoff Quantity: not a number"},
      {"trailing text", "Labor Rate\n12 per hour\n", 2, "Labor Rate: not a number"},
      {"infinite", "Labor Rate\ninf\n", 2, "out of range"},
      {"nan", "Labor Rate\nnan\n", 2, "out of range"},
      {"too large", "Labor Rate\n1e999\n", 2, "out of range"},
      {"number too long", "Labor Rate\n123456789012345678901\n", 2, "longer than 20 characters"},
      {"minor section fraction", "CSI Minor Section Code\n12.5\n", 2, "not a whole number"},
      {"minor section range", "CSI Minor Section Code\n3000000000\n", 2, "not a whole number"},
      {"text too long", "Item Description\n" + std::string(70, 'x') + "\n", 2, "longer than 69 characters"},
      {"item code too long", "Database Item Code\nABCDEF\n", 2, "longer than 5 characters"},
      {"too few cells", "Labor Rate,Labor Prod\n1,2\n3\n", 3, "1 cells where the header names 2"},
      {"too many cells", "Labor Rate\n1,2\n", 2, "more cells than the header names (1)"},
      {"quote inside a cell", "Item Description\nsay \"hi\"\n", 2, "a quote inside a cell"},
      {"text after a closing quote", "Item Description\n\"a\"b\n", 2, "text after the closing quote"},
      {"unclosed quote", "Item Description\nA\n\n\"open\n\nmore\n", 4, "opened on line 4 is not closed"},
      {"line end in a text", "Item Description,Labor Rate\n\"a\nb\",1\nX,2\n", 2, "control character"},
      {"NUL byte", std::string("Item Description\na\0b\n", 20), 2, "control character"},
      {"bad UTF-8", "Item Description\n\xC3(\n", 2, "malformed UTF-8"},
      {"no Windows-1252 form", "Item Description\n\xE2\x88\x9E\n", 2, "no Windows-1252 form"},
      {"huge cell", "Item Description\n" + std::string(5000, 'y') + "\n", 2, "longer than 1024 bytes"},
      {"line after multi-line cell", "Item Description,Labor Rate\n\"a\"\"\",1\nb,x\n", 3, "not a number"},
      {"misgrouped commas", "Labor Rate\n\"1,0,0\"\n", 2, "commas that do not group thousands"},
      {"short group", "Labor Rate\n\"1,25\"\n", 2, "commas that do not group"},
      {"comma after the point", "Labor Rate\n\"1.250,5\"\n", 2, "commas that do not group"},
      {"leading comma", "Labor Rate\n\",100\"\n", 2, "commas that do not group"},
      {"products overflow", "Labor Rate,Labor Prod,Takeoff Quantity\n1,2,3\n1e300,1e300,1e300\n", 3, "out of range"},
      {"TAB in a text", "Item Description\nleft\tright\n", 2, "Item Description: a control character"},
      {"CR alone in a quoted text", "Item Description\r\"a\rb\"\r", 2, "control character"},
  };
  for (const auto& c : cases) {
    Read r(c.csv);
    EXPECT_EQ(r.code, kNotDone) << c.name;
    EXPECT_EQ(r.items, nullptr) << c.name;
    EXPECT_EQ(r.count, 0) << c.name;
    EXPECT_EQ(r.error.line, c.line) << c.name << ": " << r.error.reason;
    // Compares a part of the message, so the cases don't depend on its full wording.
    EXPECT_NE(std::string(r.error.reason).find(c.reason), std::string::npos) << c.name << ": " << r.error.reason;
  }
}

// Thousands commas that group, and blanks (TABs too) around numbers, read.
TEST(ItemCsvRead, GroupedNumbersAndBlanks) {
  // The lines end in a bare CR here. The numbers have a TAB, blanks and signs around them, and
  // quotes where commas group thousands.
  Read r("Labor Rate,Labor Prod,Takeoff Quantity\r\"1,250\",\t0.5 ,\" -12,345,678.25\"\r\"100\",1e2,\"+999\"\r");
  ASSERT_EQ(r.code, kDone) << r.error.reason;
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(+r.items[0].laborRate, 1250);
  EXPECT_EQ(+r.items[0].laborProd, 0.5);
  EXPECT_EQ(+r.items[0].quantity, -12345678.25);
  EXPECT_EQ(+r.items[1].quantity, 999);
}

TEST(ItemCsvRead, ItemLimit) {
  std::string csv = "Takeoff Quantity\n";
  for (int i = 0; i < 5; ++i) csv += std::to_string(i) + "\n";
  Read ok(csv, 5);
  EXPECT_EQ(ok.code, kDone);
  EXPECT_EQ(ok.count, 5);
  Read over(csv, 4);
  EXPECT_EQ(over.code, kNotDone);
  EXPECT_EQ(over.error.line, 6);
  EXPECT_STREQ(over.error.reason, "more items than the estimate has room for (4)");
}

TEST(ItemCsvRead, OutOfMemoryLeaksNothing) {
  std::string csv = "Item Description,Takeoff Quantity\n";
  for (int i = 0; i < 300; ++i) csv += "Item " + std::to_string(i) + ",1\n";
  // The baseline for the leak check; the count must return to it after each round, whether the
  // read worked or not.
  long before = MemLiveBlocks();
  // Each round moves the failure to a later allocation, so different amounts of memory are already
  // held when it strikes.
  for (long n = 0; n < 4; ++n) {
    MemFailAfter(n);
    EstItem* items = nullptr;
    long count = 0;
    ItemCsvError error{};
    Code c = ItemCsvRead(csv.data(), csv.size(), 0, 15872, &items, &count, &error);
    // Switched off at once, so that the checks and the next round's setup are not hit by the
    // failure.
    MemFailOff();
    // If the read needs fewer allocations than the round allows, it succeeds, and then all 300
    // items must be there and be freed here.
    if (c == kDone) {
      EXPECT_EQ(count, 300);
      MemFree(items);
    } else {
      EXPECT_EQ(c, kOutOfMemory) << n;
      EXPECT_EQ(items, nullptr);
    }
    EXPECT_EQ(MemLiveBlocks(), before) << n;
  }
}

}  // namespace

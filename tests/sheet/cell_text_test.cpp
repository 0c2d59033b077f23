// Cell text per binding type and row kind, on a small estimate and database.
#include "sheet/cell_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "estimate/rows_generate.h"
#include "sheet/sheet_filters.h"
#include "sheet_fixture.h"

namespace {

// Checks the text, kind and alignment of single cells, which are described by a binding of offset,
// size, type and format into an item record. The first test runs one filled item through a table
// of bindings; the next ones generate sorted rows from built-in filters and check what headings,
// subtotals, separators and assembly rows show. The date formatter is tested by itself. The
// fixture's items have a labor cost of 10 per unit, so the expected totals are ten times the
// quantity.
FilterBinding B(int16_t offset, int16_t size, int16_t type, int16_t format) { return {offset, size, type, format}; }

// One binding with the text and value kind it must produce; story names the case in a failure
// message.
struct TypeCase {
  const char* story;
  FilterBinding binding;
  std::string text;
  uint8_t kind;
};

class CellTextTest : public SheetEstimate {};

TEST_F(CellTextTest, AnItemRowByBindingType) {
  setenv("TZ", "UTC", 1);
  tzset();
  int16_t garage = Location("Garage");
  int16_t slabs = Assembly("Slabs");
  EstItem it = Keyed(3310, "0010", "Slab on grade", 1234.5);
  it.formulaCode = 7;
  // Fills the whole field, so reading it as a C string would run on into the next field; the size
  // in the binding has to end it.
  std::memcpy(it.laborMix, "CREW-A-12345", 12);  // a full mix has no NUL
  UnitFieldSetFromName(&it.takeoffUnit, kUnitHowOwn, "cuyd");
  it.created = 1700000000;  // 2023-11-14 22:13:20 UTC
  it.wbs[8] = garage;
  it.wbs[3] = slabs;
  it.takeoffData[0] = 77;
  // Blank results cover two groups: values that are zero or unset, and bindings that cannot be
  // read, such as offset 396 with size 8, a negative offset or an unknown type. Those give an
  // empty cell and no error.
  const TypeCase cases[] = {
      {"description", B(26, 70, 1, 0), "Slab on grade", kCellText},
      {"item code", B(20, 6, 1, 0), "0010", kCellText},
      {"quantity, format 3", B(104, 8, 2, 3), " 1,234.5", kCellNumber},
      {"labor total", B(168, 8, 2, 5), " 12,345", kCellNumber},
      {"labor total as currency", B(168, 8, 9, 5), "$ 12,345", kCellCurrency},
      {"labor rate", B(160, 8, 2, 2), " 10.00", kCellNumber},
      {"a zero waste is blank", B(184, 8, 2, 5), "", kCellEmpty},
      {"a zero price as currency is blank", B(216, 8, 9, 2), "", kCellEmpty},
      {"unsigned", B(372, 4, 3, 0), "77", kCellUnsigned},
      {"takeoff unit", B(112, 6, 4, 0), "cuyd", kCellUnit},
      {"an empty materials unit", B(192, 6, 4, 0), "", kCellEmpty},
      {"underscores", B(28, 68, 6, 0), std::string(68, '_'), kCellText},
      {"separator", B(27, 69, 7, 0), std::string(69, ' '), kCellText},
      {"creation date in local time", B(96, 4, 11, 0), "14-Nov-2023 10:13:20p", kCellDate},
      {"no modification date", B(100, 4, 11, 0), "", kCellEmpty},
      {"price update code", B(16, 10, 13, 1), "3310-10", kCellName},
      {"formula name", B(120, 4, 32, 0), "Slab Volume", kCellName},
      {"crew mix of twelve characters", B(124, 12, 33, 1), "CREW-A-12345", kCellText},
      {"location", B(356, 2, 36, 8), "Garage", kCellName},
      {"assembly name", B(346, 2, 36, 3), "Slabs", kCellName},
      {"no supplier: empty, not (unassigned)", B(350, 2, 36, 5), "", kCellEmpty},
      {"digitizer raw data", B(372, 4, 37, 0), "", kCellEmpty},
      {"minor section code", B(16, 4, 38, 0), "3310", kCellName},
      {"minor section name", B(16, 4, 38, 1), "Structural Concrete", kCellName},
      {"major section code", B(16, 4, 39, 0), "3300", kCellName},
      {"major section name", B(16, 4, 39, 1), "Cast-in-Place Concrete", kCellName},
      {"division code", B(16, 4, 40, 0), "3", kCellName},
      {"division name", B(16, 4, 40, 1), "Concrete", kCellName},
      {"spec 1", B(16, 10, 41, 1), "Concrete", kCellName},
      {"spec 2", B(16, 10, 42, 1), "Ready-Mix", kCellName},
      {"spec 3", B(16, 10, 43, 1), "3000 psi", kCellName},
      {"class", B(16, 10, 44, 1), "Ready-Mix Concrete", kCellName},
      {"job cost phase", B(16, 10, 45, 1), "300 Concrete", kCellName},
      {"a field past the record", B(396, 8, 2, 2), "", kCellEmpty},
      {"a negative offset", B(-4, 8, 1, 0), "", kCellEmpty},
      {"an unknown type", B(26, 70, 99, 0), "", kCellEmpty},
      {"a list selector outside the lists", B(356, 2, 36, 30), "", kCellEmpty},
      {"no binding", B(0, 0, 0, 0), "", kCellEmpty},
  };
  for (const TypeCase& c : cases) {
    CellValue v{};
    // The item is an assembly member here: its formula field is a member
    // number and names no formula; outside the assembly it names one.
    EstItem row = it;
    // Clearing the assembly on a copy lets the formula case find "Slab Volume" while the other
    // rows, such as the assembly name, still see the assembly.
    if (c.binding.type == 32) row.wbs[3] = 0;
    EXPECT_EQ(Cell(c.binding, row, nullptr, &v), c.text) << c.story;
    EXPECT_EQ(v.kind, c.kind) << c.story;
  }
  EXPECT_EQ(Cell(B(120, 4, 32, 0), it), "") << "an assembly member's formula field is its member number";
  CellValue v{};
  Cell(B(104, 8, 2, 3), it, nullptr, &v);
  EXPECT_EQ(v.number, 1234.5);
  // The value carries the decimals to show along with the unrounded number: one for 1,234.5.
  EXPECT_EQ(v.decimals, 1);

  EstItem unknown = Keyed(9999, "9", "Nothing", 1);
  unknown.wbs[8] = 40;  // names no entry
  unknown.formulaCode = 12345;
  for (FilterBinding b : {B(16, 4, 38, 1), B(16, 10, 44, 1), B(16, 10, 13, 1), B(120, 4, 32, 0), B(356, 2, 36, 8)})
    EXPECT_EQ(Cell(b, unknown), "") << "lookups that fail give an empty cell, type " << b.type;
  // The section code comes from the item itself, so it is shown even though no section of that
  // number is found.
  EXPECT_EQ(Cell(B(16, 4, 38, 0), unknown), "9999");
}

TEST_F(CellTextTest, GeneratedRowsShowWhatTheirKindShows) {
  int16_t garage = Location("Garage");
  int16_t shed = Location("Shed");
  // These two items have no location. Together with the shed's 4 and the garage's 5 units, each
  // division has 7 units: 2 + 5 under Concrete and 3 + 4 under Wood and Plastics, so both totals
  // are 70.
  Add({Keyed(3310, "0010", "Slab", 2), Keyed(6110, "0010", "Stud", 3)});
  EstItem shedItem = Keyed(6110, "0010", "Stud", 4);
  shedItem.wbs[8] = shed;
  EstItem garageItem = Keyed(3310, "0010", "Slab", 5);
  garageItem.wbs[8] = garage;
  Add({shedItem, garageItem});

  // Totals by Division: heading totals with details hidden.
  Filter* f = nullptr;
  ASSERT_EQ(FilterLoad(9, &f), kDone);
  int16_t t = Table({f->sortKeys[0], f->sortKeys[1]}, f->header->viewFlags);
  ASSERT_EQ(Kinds(t), "TT");
  std::vector<std::string> rows;
  for (int r = 0; r < 2; ++r) {
    EstItem row = Row(t, r);
    std::string line;
    // The first sort key is passed along because a heading's text depends on the field the rows
    // are grouped by.
    for (int c = 0; c < f->header->columnCount; ++c) line += Cell(f->bindings[c], row, &f->sortKeys[0]) + "|";
    rows.push_back(line);
  }
  EXPECT_EQ(rows[0], "3|Concrete| 70||||| 70|") << "division code, its name, the sums";
  EXPECT_EQ(rows[1], "6|Wood and Plastics| 70||||| 70|");
  FilterRelease(f);

  // Totals by Location: headings, subtotals and separators.
  ASSERT_EQ(FilterLoad(19, &f), kDone);
  t = Table({f->sortKeys[0], f->sortKeys[1]}, f->header->viewFlags);
  std::string kinds = Kinds(t);
  // Garage takes rows 0 to 3, Shed rows 4 to 7 and the two items without a location rows 8 to 12.
  // The row numbers used below rest on this order.
  ASSERT_EQ(kinds, "HIS_HIS_HIIS_") << "blank locations last";
  auto line = [&](int r) {
    EstItem row = Row(t, r);
    std::string s;
    for (int c = 0; c < f->header->columnCount; ++c) s += Cell(f->bindings[c], row, &f->sortKeys[0]) + "|";
    return s;
  };
  EXPECT_EQ(line(0), "|Garage||||||||||") << "the description column shows the first key's field";
  EXPECT_EQ(line(8), "|||||||||||") << "no location: an empty heading";
  CellValue v{};
  EstItem total = Row(t, 2);
  EXPECT_EQ(Cell(f->bindings[1], total, &f->sortKeys[0], &v), "Total  ");
  // A total's label sets its own alignment, which takes the place of the column's.
  EXPECT_EQ(v.aligned, 1);
  EXPECT_EQ(v.align, 0) << "right-aligned";
  // The garage group holds one item of 5 units, so its labor is 50.
  EXPECT_EQ(Cell(f->bindings[4], total, &f->sortKeys[0]), "$ 50") << "labor total of the group";
  EXPECT_EQ(Cell(f->bindings[2], total, &f->sortKeys[0]), "") << "no quantity on a total";
  EXPECT_EQ(line(3), "|||||||||||") << "a separator is empty";
  EXPECT_EQ(line(4), "|Shed||||||||||");
  FilterRelease(f);
}

TEST_F(CellTextTest, AssemblyRowsShowTheirColumns) {
  EstItem a = SortItem("Footing assembly", 3);
  // Done before the total and quantity are set, since clearing the sums afterwards would be
  // expected to wipe them.
  ItemClearSums(&a, kAssemblyRecordType);
  a.laborTotal = 40;
  a.quantity = 3;
  std::strcpy(a.itemCode, "A1");
  EXPECT_EQ(Cell(B(26, 70, 1, 0), a), "Footing assembly");
  EXPECT_EQ(Cell(B(168, 8, 2, 5), a), " 40");
  EXPECT_EQ(Cell(B(104, 8, 2, 2), a), " 3.00");
  EXPECT_EQ(Cell(B(160, 8, 2, 2), a), "") << "the rate is not an assembly column";
  // Without the code the amounts disappear from the display although laborTotal still holds 40.
  a.itemCode[0] = '\0';
  EXPECT_EQ(Cell(B(168, 8, 2, 5), a), "") << "without an item code only the description";
  EXPECT_EQ(Cell(B(26, 70, 1, 0), a), "Footing assembly");
  EstItem sep = SortItem("x");
  sep.recordType = kTypeFreePlaceholder;
  EXPECT_EQ(Cell(B(26, 70, 1, 0), sep), "");
}

// Changes the process-wide time zone, and each setenv needs its tzset before the next conversion.
// Zero means no date. Midnight and noon both show hour 12, told apart by the a or p, and one-digit
// days and hours are padded with a space.
TEST(CellDate, TwelveHourClockAndFourDigitYears) {
  setenv("TZ", "UTC", 1);
  tzset();
  char out[64];
  CellDateText(0, out, sizeof out);
  EXPECT_STREQ(out, "");
  CellDateText(946684800u, out, sizeof out);  // 2000-01-01 00:00:00
  EXPECT_STREQ(out, " 1-Jan-2000 12:00:00a");
  CellDateText(946728000u, out, sizeof out);  // noon
  EXPECT_STREQ(out, " 1-Jan-2000 12:00:00p");
  CellDateText(4102444800u, out, sizeof out);  // 2100: past the signed 32-bit range
  EXPECT_STREQ(out, " 1-Jan-2100 12:00:00a");
  // EST5 is five hours behind UTC, so midnight on 1 January becomes 7 in the evening of the day
  // before, which changes the year too.
  setenv("TZ", "EST5", 1);
  tzset();
  CellDateText(946684800u, out, sizeof out);
  EXPECT_STREQ(out, "31-Dec-1999  7:00:00p") << "local time";
  // Puts UTC back for tests that run later in the same process.
  setenv("TZ", "UTC", 1);
  tzset();
}

}  // namespace

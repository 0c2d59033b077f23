// The number text of cells and reports.
#include "sheet/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The text is compared whole, sign place included: a value of zero or more starts with one space,
// a negative one with a minus and a space, so -3 gives "- 3".
struct NumberCase {
  const char* story;
  double value;
  int format;
  const char* text;
};

// Goes through NumberCellText, not NumberText, so the blank band around zero applies here. The
// money argument is left at its default, and the returned string copies the text before the local
// buffer goes away.
std::string Cell(double v, int format) {
  char out[kNumberTextMax];
  NumberCellText(v, format, out, sizeof out);
  return out;
}

TEST(NumberFormat, Table) {
  // Rounding runs in two steps, first to five decimals and then half up to the format's places:
  // 0.123449 becomes 0.12345 and then 0.1235, where a single step would give 0.1234. The size
  // limit is judged after rounding, so 999999999999.6 has twelve integer digits but carries to
  // thirteen and is refused. Blank means closer to zero than 0.00001; that edge itself still
  // shows.
  const NumberCase cases[] = {
      {"a total rounds to whole units", 1234.5, 5, " 1,235"},
      {"a price keeps two decimals", 1234.5, 2, " 1,234.50"},
      {"a productivity keeps four", 0.0125, 0, " 0.0125"},
      {"a negative number", -3, 5, "- 3"},
      {"below one shows a zero", 0.5, 2, " 0.50"},
      {"format 4 keeps the point alone", 12.5, 4, " 13."},
      {"format 1 keeps three", 2.71828, 1, " 2.718"},
      {"the carry adds its comma", 999.96, 3, " 1,000.0"},
      {"a carry into a new group", 1999.5, 5, " 2,000"},
      {"a carry through nine groups", 999999999.996, 2, " 1,000,000,000.00"},
      {"twelve integer digits fit", 999999999999.0, 5, " 999,999,999,999"},
      {"a carry to thirteen digits is too large", 999999999999.6, 5, "!TooLarge!"},
      {"thirteen digits are too large", 10000000000000.0, 5, "!TooLarge!"},
      {"thirteen digits, 10^12", 1000000000000.0, 2, "!TooLarge!"},
      {"half up on the cut digit", 0.125, 2, " 0.13"},
      {"rounded to five decimals first, then half up", 0.000049, 0, " 0.0001"},
      {"a negative that rounds to zero loses its sign", -0.004, 2, " 0.00"},
      {"a negative total", -1234567.891, 5, "- 1,234,568"},
      {"the edge of the blank band shows", 0.00001, 0, " 0.0000"},
      {"just inside the band is blank", 0.000009, 0, ""},
      {"minus the edge shows", -0.00001, 0, " 0.0000"},
      {"zero is blank", 0.0, 2, ""},
      {"a format past 5 is 5", 7.7, 9, " 8"},
      {"a negative format is 0", 7.7, -1, " 7.7000"},
      {"infinity", INFINITY, 2, "!TooLarge!"},
      {"not a number", NAN, 2, "!TooLarge!"},
      {"huge values", 1e300, 2, "!TooLarge!"},
      {"format 4 rounds below one up", 0.5, 4, " 1."},
      {"format 4 keeps the point of a whole number", 12.4, 4, " 12."},
      {"format 3 keeps one decimal", 12.46, 3, " 12.5"},
      {"negative with commas", -1234567.891, 2, "- 1,234,567.89"},
      {"carry through nines and a comma", 1999.96, 3, " 2,000.0"},
      {"a carry out of the first digit adds its comma", 999999.6, 5, " 1,000,000"},
      {"a carry out keeps the sign apart", -99.5, 5, "- 100"},
      {"carry over the point", 9.99995, 0, " 10.0000"},
      {"five decimals first: 0.123449 is 0.12345", 0.123449, 0, " 0.1235"},
      {"half up at the point", 2.5, 5, " 3"},
      {"below half at the point", 2.49, 5, " 2"},
      {"the exact value decides, not a product: 1/64 at five decimals", 0.015625, 0, " 0.0156"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the story tells which row failed.
  for (const NumberCase& c : cases) EXPECT_EQ(Cell(c.value, c.format), c.text) << c.story;
}

TEST(NumberFormat, ReportsGetZeroAndASmallBuffer) {
  char out[kNumberTextMax];
  // NumberText has no blank band, so zero is written out. The count of 5 covers the leading space
  // and "0.00" but not the terminator.
  EXPECT_EQ(NumberText(0.0, 2, out, sizeof out), 5u);
  EXPECT_STREQ(out, " 0.00");
  char small[4];
  // Four bytes hold three characters and the terminator, so " 1,235" is cut after the comma. The
  // result is the count stored, not the six characters the full text needs.
  EXPECT_EQ(NumberText(1234.5, 5, small, sizeof small), 3u);
  EXPECT_STREQ(small, " 1,");
}

TEST(NumberFormat, MoneyCellsGetTheirSignAndStayBlankNearZero) {
  struct Case {
    double value;
    bool money;
    const char* want;
  };
  // The dollar sign goes before the sign place. A money value inside the blank band gives an empty
  // text, not a lone dollar sign.
  const Case cases[] = {
      {0.000001, false, ""}, {-0.000009, true, ""},   {0.00001, false, " 0"},
      {-3, true, "$- 3"},    {1500, true, "$ 1,500"}, {-123456789012.4, true, "$- 123,456,789,012"},
  };
  for (const Case& c : cases) {
    char out[kNumberTextMax];
    NumberCellText(c.value, 5, out, sizeof out, c.money);
    EXPECT_STREQ(out, c.want) << c.value;
  }
  char small[3];
  // The dollar sign counts toward both the room and the result: three bytes take "$", the space
  // and the terminator.
  EXPECT_EQ(NumberCellText(1500, 5, small, sizeof small, true), 2u);
  EXPECT_STREQ(small, "$ ");
  // A size of zero leaves no room even for a terminator, and the count is 0.
  EXPECT_EQ(NumberText(1, 5, small, 0), 0u);
}

}  // namespace

// The number format: decimals by format, commas, half-up rounding with its
// carry, the too-large text and the blank cells near zero.
#include "estimate/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(NumberFormat, Cases) {
  struct Case {
    const char* name;
    double value;
    int format;
    const char* want;
  };
  // The first place is a blank or a minus, and a negative has a blank after its minus. A carry out
  // of the first digit takes that blank and adds no comma: 999999.6 gives "1000,000" and -99.5
  // gives "-100". Rounding goes in two steps: 0.123449 first becomes 0.12345 and then 0.1235,
  // where a single step would give 0.1234.
  const Case cases[] = {
      {"format 5 rounds into the thousands", 1234.5, 5, " 1,235"},
      {"format 2 pads the decimals", 1234.5, 2, " 1,234.50"},
      {"format 0 keeps four decimals", 0.0125, 0, " 0.0125"},
      {"below one writes a zero", 0.5, 4, " 1."},
      {"format 4 keeps the point alone", 12.4, 4, " 12."},
      {"format 3 keeps one decimal", 12.46, 3, " 12.5"},
      {"negative keeps its sign apart", -3, 5, "- 3"},
      {"negative with commas", -1234567.891, 2, "- 1,234,567.89"},
      {"carry through nines and a comma", 1999.96, 3, " 2,000.0"},
      {"carry out of the first digit", 999999.6, 5, "1000,000"},
      {"carry out with a sign", -99.5, 5, "-100"},
      {"carry over the point", 9.99995, 0, "10.0000"},
      {"rounded to five decimals first, then half up", 0.123449, 0, " 0.1235"},
      {"half up at the point", 2.5, 5, " 3"},
      {"below half at the point", 2.49, 5, " 2"},
      {"twelve digits fit", 999999999999.0, 5, " 999,999,999,999"},
      {"thirteen digits are too large", 1e12, 5, "!TooLarge!"},
      {"huge values", 1e300, 2, "!TooLarge!"},
      {"not a number", std::nan(""), 2, "!TooLarge!"},
      {"format above 5 is 5", 7.7, 9, " 8"},
      {"format below 0 is 0", 1, -2, " 1.0000"},
      {"zero", 0, 2, " 0.00"},
  };
  for (const Case& c : cases) {
    char out[64];
    size_t n = NumberFormat(c.value, c.format, out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.name;
    // The returned count leaves out the NUL.
    EXPECT_EQ(n, std::string(c.want).size()) << c.name;
  }
}

TEST(NumberFormat, CellsAreBlankNearZeroAndCurrencyHasItsSign) {
  struct Case {
    double value;
    bool currency;
    const char* want;
  };
  // Blank means smaller than 0.00001 in size, so 0.00001 itself still prints as 0. The test is on
  // the value and not on the rounded text, and a blank cell drops the currency sign as well.
  const Case cases[] = {
      {0.000001, false, ""}, {-0.000009, true, ""}, {0.00001, false, " 0"}, {-3, true, "$- 3"}, {1500, true, "$ 1,500"},
  };
  for (const Case& c : cases) {
    char out[64];
    NumberCellText(c.value, 5, c.currency, out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.value;
  }
}

TEST(NumberFormat, CutsToTheBuffer) {
  char out[4];
  // Three characters and the NUL fit, and the result is the length after cutting, not the length
  // the full text needs.
  EXPECT_EQ(NumberFormat(1234.5, 5, out, sizeof out), 3u);
  EXPECT_STREQ(out, " 1,");
  // With a size of 0 there is not even room for a NUL, and the count is 0.
  EXPECT_EQ(NumberFormat(1, 5, out, 0), 0u);
}

}  // namespace

// The Totals Page's cells say their numbers as the sheet and the printed
// totals do: the one number text with its leading space, rounding half up,
// "- " before a negative amount and "!TooLarge!" past 12 integer digits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "estimate/totals.h"
#include "sheet/number_format.h"
#include "shell/view_providers.h"

namespace {

std::string Cell(int row, int column) {
  char out[64];
  TotalsCellText(row, column, out, sizeof out);
  return out;
}

std::string Number(double v, int format) {
  char out[kNumberTextMax];
  NumberText(v, format, out, sizeof out);
  return out;
}

TEST(TotalsPageText, AmountsPercentsAndHoursAreTheNumberTextOfTheirDecimals) {
  Totals* t = TotalsCurrent();
  ASSERT_NE(t, nullptr);
  struct Case {
    double amount, share, hours;
    const char *dollars, *percent, *hoursText;
  } cases[] = {
      {1234.5, 0.12345, 2.45, " 1,235", " 12.3 %", " 2.5"},
      {-3, 0, 0, "- 3", " 0.0 %", " 0.0"},
      {999999.5, 1, 1e6, " 1,000,000", " 100.0 %", " 1,000,000.0"},
      {1e13, 0, 0, "!TooLarge!", " 0.0 %", " 0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dollars);
    std::memset(t, 0, sizeof *t);
    t->category[0] = c.amount;
    t->share[0] = c.share;
    t->hours[0] = c.hours;
    t->total = c.amount;
    t->rows[0] = TotalsRow{kTotalsRowCategory, 0};
    t->rows[1] = TotalsRow{kTotalsRowTotal, 0};
    t->rowCount = 2;
    EXPECT_EQ(Cell(0, 1), c.dollars);
    EXPECT_EQ(Cell(0, 0), c.percent);
    EXPECT_EQ(Cell(0, 3), c.hoursText);
    EXPECT_EQ(Cell(1, 1), Number(c.amount, 5)) << "the total as the printed totals give it";
    EXPECT_EQ(Cell(1, 2), "  Total Estimate");
  }
  std::memset(t, 0, sizeof *t);
}

}  // namespace

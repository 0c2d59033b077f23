#include "calc_expr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(CalcExpr, EvaluatesWithPrecedence) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12 * 3.5", 42},      {"2 + 3 * 4", 14}, {"(2 + 3) * 4", 20}, {"10 - 4 - 3", 3},
      {"100 / 8 / 5", 2.5},  {"-3 * -2", 6},    {"--3", 3},          {"+4", 4},
      {"1,250.5 * 2", 2501}, {"200 % 15", 30},  {".5 + 1.", 1.5},    {"1.5e3 + 1E-1", 1500.1},
      {"3 - -3", 6},         {"-(2 + 3)", -5},  {"0 * -1", 0},
  };
  for (const Case& c : cases) {
    double v = -999;
    ASSERT_TRUE(CalcEvaluate(c.text, &v)) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  double z = 1;
  ASSERT_TRUE(CalcEvaluate("0 * -1", &z));
  EXPECT_FALSE(std::signbit(z)) << "never shown as -0";
}

TEST(CalcExpr, RefusesWhatIsNotAnExpression) {
  const char* bad[] = {"",   "   ",  "2 +", "* 3", "(2 + 3", "2 + 3)",     "1 / 0", "1 / (2 - 2)",
                       "2e", "1..2", "2(3)", ".",   "abc",    "1e999 * 10", nullptr};
  for (const char* text : bad) {
    double v = 7;
    EXPECT_FALSE(CalcEvaluate(text, &v)) << (text ? text : "null");
    EXPECT_EQ(v, 7) << "untouched";
  }
  std::string deep(200, '(');
  deep += "1" + std::string(200, ')');
  double v;
  EXPECT_FALSE(CalcEvaluate(deep.c_str(), &v)) << "nesting is bounded";
  std::string fine(30, '(');
  fine += "1" + std::string(30, ')');
  EXPECT_TRUE(CalcEvaluate(fine.c_str(), &v));
}

TEST(CalcExpr, FormatsTwelveDigitsWithoutTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {42, "42"},      {2.5, "2.5"},          {1.0 / 3, "0.333333333333"}, {123456789012345.0, "123456789012345"},
      {1e20, "1e+20"}, {-0.0000001, "-1e-07"}};
  for (const Case& c : cases) {
    char out[64];
    CalcFormat(c.value, out, sizeof out);
    EXPECT_STREQ(out, c.text);
  }
}

}  // namespace

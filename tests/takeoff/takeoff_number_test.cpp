// How a typed variable value reads: the table of what users type.
#include "takeoff/takeoff_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(TakeoffNumberRead, LeadingDecimalNumberOfTheTextWithoutCommasAndSpaces) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},
      {"12", 12},
      {"1,250.5", 1250.5},
      {" 1 250 ", 1250},
      {"-3.25", -3.25},
      {"+7", 7},
      {".5", 0.5},
      {"5.", 5},
      {"12 ft", 12},
      {"12ft6", 12},
      {"2.5e2", 250},
      {"2e", 2},  // an exponent without digits is not read
      {"2e+x", 2},
      {"abc", 0},
      {"-", 0},
      {"-.", 0},
      {"1.2.3", 1.2},
      {"0x10", 0},  // no hexadecimal
      {"inf", 0},   // nor words
      {"1e999", HUGE_VAL},
      {"-1e999", -HUGE_VAL},
      {"1e-999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TakeoffNumberRead(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(TakeoffNumberRead(nullptr), 0);
}

TEST(TakeoffNumberRead, OnlyThe39CharactersReadAndThe32KeptCount) {
  // 38 spaces then "12": the "2" is the 40th character, not read.
  EXPECT_EQ(TakeoffNumberRead((std::string(37, ' ') + "12").c_str()), 12);
  EXPECT_EQ(TakeoffNumberRead((std::string(38, ' ') + "12").c_str()), 1);
  // 33 digits after dropping commas: the 33rd is not kept.
  std::string digits = "1," + std::string(32, '0');
  EXPECT_EQ(TakeoffNumberRead(digits.c_str()), 1e31);
}

}  // namespace

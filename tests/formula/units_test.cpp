/*
 * Checks the table of unit codes and the six-byte fields that store a choice of unit. The table
 * tests go by code: name, system, dimension, factor to the base unit and counterpart, first for
 * chosen entries and then over the whole table. The field tests build a UnitField with Coded or
 * Custom and read back its name, system and digi mode. Some of those answers depend on the
 * program-wide system, which is shared state, so a test sets it before it reads a name that
 * follows it.
 */
#include "formula/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Selector 0 means English, 1 metric and 2 whatever the program uses. A first byte of 3 or more
// turns the field into a custom name, so such a selector does not give a coded field.
UnitField Coded(uint8_t selector, uint16_t english, uint16_t metric, uint8_t flags = 0) {
  UnitField f;
  f.selector = selector;
  f.flags = flags;
  f.english = english;
  f.metric = metric;
  return f;
}

// A custom field from up to six bytes of text, zero-padded.
UnitField Custom(const char* text) {
  char bytes[sizeof(UnitField)] = {};
  // The copy stops at the size of the field, so six characters fill it and leave no terminating
  // zero.
  std::memcpy(bytes, text, std::min(std::strlen(text), sizeof bytes));
  UnitField f;
  std::memcpy(&f, bytes, sizeof f);
  return f;
}

// The buffer must have room for six characters and a terminator, because a custom name can use
// every byte of the field.
std::string CurrentName(const UnitField& f, int which) {
  char out[kUnitNameSize];
  UnitFieldCurrentName(f, which, out);
  return out;
}

// The program-wide system is global: every test starts and ends in English.
class UnitsTest : public testing::Test {
 protected:
  void SetUp() override { UnitSystemSet(kUnitEnglish); }
  void TearDown() override { UnitSystemSet(kUnitEnglish); }
};

// The match is exact in case and blanks: "m" is 70 but "M" is 7, and "ft " with a trailing blank
// is nothing. Unknown names, the empty one and a null pointer give no unit.
TEST_F(UnitsTest, CodeFromName) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"m", 70},    {"M", 7},     {"ft", 65},   {"ft ", 0},   {" ft", 0},   {"FT", 0},
      {"", 0},      {"sqft", 81}, {"acres", 0}, {"acre", 84}, {"box", 1},   {"lsum", 16},
      {"year", 38}, {"sq", 95},   {"lnyd", 74}, {"gal", 102}, {"fact", 10}, {"kilo", 52},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitCodeFromName(c.name), c.code) << '"' << c.name << '"';
  EXPECT_EQ(UnitCodeFromName(nullptr), kNoUnit);
}

// Factors lead to one base per dimension: kilograms, hours, metres, square metres and cubic
// metres. So gm is 0.001, sec is 1/3600, and sq, a hundred square feet, is 9.290304. An unnamed
// code inside the table, such as 200, is its own counterpart, while 256 and above fall back to 0.
TEST_F(UnitsTest, EntryFields) {
  struct Case {
    unsigned code;
    const char* name;
    int system;
    int dimension;
    double factor;
    int digiMode;
    int counterpart;
  } cases[] = {
      {48, "oz", kUnitEnglish, kDimWeight, 0.028349375, kDigiNone, 51},
      {51, "gm", kUnitMetric, kDimWeight, 0.001, kDigiNone, 48},
      {1, "box", kUnitBoth, kDimCount, 1, kDigiCount, 1},
      {10, "fact", kUnitBoth, kDimNone, 1, kDigiNone, 10},
      {16, "lsum", kUnitBoth, kDimLumpSum, 1, kDigiNone, 16},
      {32, "sec", kUnitBoth, kDimTime, 1.0 / 3600, kDigiNone, 32},
      {66, "yd", kUnitEnglish, kDimLength, 0.9144, kDigiLength, 70},
      {73, "lnm", kUnitMetric, kDimLength, 1, kDigiLength, 74},
      {95, "sq", kUnitEnglish, kDimArea, 9.290304, kDigiArea, 87},
      {102, "gal", kUnitEnglish, kDimVolume, 0.0037853, kDigiNone, 100},
      // No unit, an unused entry, the empty block and values no byte can hold.
      {0, "", kUnitBoth, kDimNone, 1, kDigiNone, 0},
      {11, "", kUnitBoth, kDimNone, 1, kDigiNone, 11},
      {200, "", kUnitBoth, kDimNone, 1, kDigiNone, 200},
      {256, "", kUnitBoth, kDimNone, 1, kDigiNone, 0},
      {0xFFFF, "", kUnitBoth, kDimNone, 1, kDigiNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(UnitCodeName(c.code), c.name);
    EXPECT_EQ(UnitCodeSystem(c.code), c.system);
    EXPECT_EQ(UnitCodeDimension(c.code), c.dimension);
    EXPECT_DOUBLE_EQ(UnitCodeFactor(c.code), c.factor);
    EXPECT_EQ(UnitCodeDigiMode(c.code), c.digiMode);
    EXPECT_EQ(UnitCodeCounterpart(c.code), c.counterpart);
  }
}

// Walks the whole table: named entries resolve back to themselves, and every
// counterpart measures the same dimension in the other system.
TEST_F(UnitsTest, TableIsConsistent) {
  int named = 0;
  int last = 0;
  for (unsigned code = 0; code < kUnitTableSize; ++code) {
    const char* name = UnitCodeName(code);
    if (name[0] == '\0') continue;
    SCOPED_TRACE(name);
    ++named;
    // Codes only rise in this loop, so this check bites at code 0, which must stay nameless
    // because 0 means no unit.
    EXPECT_GT(static_cast<int>(code), last);
    last = code;
    // This also keeps names unique: if two codes shared a name, the lookup could return only one
    // of them and the other would fail here.
    EXPECT_EQ(UnitCodeFromName(name), code);
    EXPECT_LE(std::strlen(name), 4u);

    UnitCode other = UnitCodeCounterpart(code);
    EXPECT_STRNE(UnitCodeName(other), "");
    EXPECT_EQ(UnitCodeDimension(other), UnitCodeDimension(code));
    // A unit of both systems has nothing to convert to and is its own counterpart. Any other must
    // lead to a named unit of the opposite system, never to one that belongs to both.
    if (UnitCodeSystem(code) == kUnitBoth) {
      EXPECT_EQ(other, code);
    } else {
      EXPECT_STRNE(UnitTableEntry(code).counterpart, "");
      EXPECT_NE(UnitCodeSystem(other), UnitCodeSystem(code));
      EXPECT_NE(UnitCodeSystem(other), kUnitBoth);
    }
  }
  EXPECT_EQ(named, 60);  // a unit chooser lists these after its empty entry
  EXPECT_EQ(UnitCodeBlock(static_cast<UnitCode>(last)), 0);
}

// Conversion runs through the base unit, multiplying on the way in and dividing on the way out: 10
// ft times 0.3048 is 3.048 m, and 2 weeks of 168 hours are 336.
TEST_F(UnitsTest, ToAndFromBase) {
  EXPECT_DOUBLE_EQ(UnitCodeToBase(UnitCodeFromName("acre"), 1), 4046.8564224);
  EXPECT_DOUBLE_EQ(UnitCodeFromBase(UnitCodeFromName("km2"), UnitCodeToBase(UnitCodeFromName("acre"), 1)),
                   0.0040468564224);
  EXPECT_DOUBLE_EQ(UnitCodeFromBase(UnitCodeFromName("m"), UnitCodeToBase(UnitCodeFromName("ft"), 10)), 3.048);
  EXPECT_DOUBLE_EQ(UnitCodeToBase(UnitCodeFromName("week"), 2), 336);

  // Class 0 and codes that name nothing leave the value alone.
  for (unsigned code : {0u, 1u, 7u, 9u, 10u, 15u, 128u, 300u, 0xFFFFu}) {
    // The comparison is exact on purpose, since the value must come back untouched and not merely
    // close.
    EXPECT_EQ(UnitCodeToBase(code, 12.5), 12.5) << code;
    EXPECT_EQ(UnitCodeFromBase(code, 12.5), 12.5) << code;
  }

  for (unsigned code = 0; code < kUnitTableSize; ++code) {
    if (UnitCodeName(code)[0] == '\0') continue;
    EXPECT_NEAR(UnitCodeFromBase(code, UnitCodeToBase(code, 7.25)), 7.25, 1e-12) << UnitCodeName(code);
  }
}

// Modes 1 to 4 have names of their own; 0 and the values from 5 up read "None".
TEST_F(UnitsTest, DigiModeNames) {
  const char* expected[] = {"None", "Count", "Length", "Perim", "Area", "None", "None", "None", "None"};
  for (unsigned mode = 0; mode < 9; ++mode) EXPECT_STREQ(DigiModeName(mode), expected[mode]) << mode;
}

// kUnitWhichOwn follows the field's selector and looks at the program's system only for selector
// 2. The other choices override the selector, so a metric field can still be asked for its English
// name.
TEST_F(UnitsTest, CurrentNameOfCodedField) {
  const uint16_t ft = UnitCodeFromName("ft");
  const uint16_t m = UnitCodeFromName("m");
  struct Case {
    uint8_t selector;
    uint16_t programSystem;
    int which;
    const char* name;
  } cases[] = {
      {0, kUnitEnglish, kUnitWhichEnglish, "ft"}, {0, kUnitEnglish, kUnitWhichMetric, "m"},
      {0, kUnitMetric, kUnitWhichProgram, "m"},   {0, kUnitEnglish, kUnitWhichProgram, "ft"},
      {0, kUnitMetric, kUnitWhichOwn, "ft"},      {1, kUnitEnglish, kUnitWhichOwn, "m"},
      {2, kUnitEnglish, kUnitWhichOwn, "ft"},     {2, kUnitMetric, kUnitWhichOwn, "m"},
      {2, kUnitMetric, kUnitWhichEnglish, "ft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selector " << int(c.selector) << " system " << c.programSystem << " which "
                                    << c.which);
    UnitSystemSet(c.programSystem);
    EXPECT_EQ(CurrentName(Coded(c.selector, ft, m), c.which), c.name);
  }

  // Codes that name nothing give an empty name, never a read outside the table.
  EXPECT_EQ(CurrentName(Coded(0, 0x1234, 0xFFFF), kUnitWhichOwn), "");
  EXPECT_EQ(CurrentName(Coded(1, 0x1234, 0xFFFF), kUnitWhichOwn), "");
  EXPECT_EQ(CurrentName(UnitField{}, kUnitWhichOwn), "");
}

// Metric is set before the invalid 7 to show that a bad value resets to English and does not just
// leave the old setting.
TEST_F(UnitsTest, ProgramSystemAcceptsOnlyEnglishOrMetric) {
  EXPECT_EQ(UnitSystemGet(), kUnitEnglish);
  UnitSystemSet(kUnitMetric);
  EXPECT_EQ(UnitSystemGet(), kUnitMetric);
  UnitSystemSet(7);
  EXPECT_EQ(UnitSystemGet(), kUnitEnglish);
}

// Only the low three bits of the flags hold the mode: 0xF8 | kDigiArea still reads as Area, while
// 0xFF gives 7, which is invalid and reads as None. In a custom field that byte is text and says
// nothing about a mode. With selector 3 the name is "\x03", because the zero flags byte after it
// ends the text.
TEST_F(UnitsTest, FieldFormsAndDigiMode) {
  struct Case {
    const char* label;
    UnitField field;
    bool custom;
    int metric;
    int digiMode;
    const char* name;  // current name, own selector
  } cases[] = {
      {"English sqft", Coded(0, 81, 87, kDigiArea), false, 0, kDigiArea, "sqft"},
      {"Metric m2, upper bits kept", Coded(1, 81, 87, 0xF8 | kDigiArea), false, 1, kDigiArea, "m2"},
      {"Both box", Coded(2, 1, 1, kDigiCount), false, 0, kDigiCount, "box"},
      {"invalid mode 5", Coded(0, 65, 70, 5), false, 0, kDigiNone, "ft"},
      {"invalid mode 7", Coded(0, 65, 70, 0xFF), false, 0, kDigiNone, "ft"},
      {"custom", Custom("bndl"), true, 0, kDigiNone, "bndl"},
      {"custom, second byte looks like Area", Custom("x\x04"), true, 0, kDigiNone, "x\x04"},
      {"custom filling six bytes", Custom("abcdef"), true, 0, kDigiNone, "abcdef"},
      {"first byte 3 is custom", Coded(3, 65, 70), true, 0, kDigiNone, "\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(UnitFieldIsCustom(c.field), c.custom);
    EXPECT_EQ(UnitFieldIsMetric(c.field), c.metric);
    EXPECT_EQ(UnitFieldDigiMode(c.field), c.digiMode);
    EXPECT_EQ(CurrentName(c.field, kUnitWhichOwn), c.name);
    if (c.custom) {
      // A custom name is the same whatever code is asked for.
      EXPECT_EQ(CurrentName(c.field, kUnitWhichMetric), c.name);
      EXPECT_EQ(UnitFieldCurrentCode(c.field, kUnitWhichOwn), 0);
    }
  }
}

}  // namespace

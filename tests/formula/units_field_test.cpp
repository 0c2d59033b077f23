// Changing, comparing and switching unit fields, and the chooser lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "formula/unit_chooser.h"
#include "formula/units.h"

namespace {

// Unit codes as the table assigns them. kM and kBigM are different units whose names differ just
// in case.
constexpr uint16_t kBox = 1, kEach = 4, kCnt = 3, kFact = 10, kFt = 65, kYd = 66, kIn = 64, kM = 70, kCm = 69,
                   kLnft = 72, kSqft = 81, kAcre = 84, kM2 = 87, kKm2 = 88, kBigM = 7;

// Builds the coded form. Selector 0 makes the English slot current, 1 the Metric slot, and 2
// follows the program-wide system.
UnitField Coded(uint8_t selector, uint16_t english, uint16_t metric, uint8_t flags = 0) {
  UnitField f;
  f.selector = selector;
  f.flags = flags;
  f.english = english;
  f.metric = metric;
  return f;
}

// Builds the custom form, in which the name's characters occupy the field's own bytes, padded with
// zeros. The first letter therefore lies where a coded field has its selector, and the second
// where it has its flags.
UnitField Custom(const char* text) {
  char bytes[sizeof(UnitField)] = {};
  std::memcpy(bytes, text, std::min(std::strlen(text), sizeof bytes));
  UnitField f;
  std::memcpy(&f, bytes, sizeof f);
  return f;
}

// Gives coded and custom fields one comparable, readable form. The two 16-bit slots are printed
// high byte first from little-endian storage, so code 65 shows as 0041.
std::string Bytes(const UnitField& f) {
  const auto* b = reinterpret_cast<const unsigned char*>(&f);
  char out[32];
  std::snprintf(out, sizeof out, "%02x %02x %02x%02x %02x%02x", b[0], b[1], b[3], b[2], b[5], b[4]);
  return out;
}

class UnitFieldTest : public testing::Test {
 protected:
  // The unit system is program-wide and some tests change it, so it is set before each test and
  // put back afterwards.
  void SetUp() override { UnitSystemSet(kUnitEnglish); }
  void TearDown() override { UnitSystemSet(kUnitEnglish); }
};

TEST_F(UnitFieldTest, SetFromName) {
  // `how` chooses the slot that receives the unit. With the own system the other slot is replaced
  // by the unit's counterpart; with English or Metric named, a filled other slot is kept. Setting
  // "ft" as Metric on an empty field puts ft in the Metric slot and its counterpart m in the
  // English one. A unit of both systems goes into both slots in either case.
  struct Case {
    const char* label;
    UnitField before;
    int how;
    const char* name;
    bool table;
    UnitField after;
  } cases[] = {
      {"empty name clears", Coded(1, kFt, kM, 0xFF), kUnitHowOwn, "", true, UnitField{}},
      {"null name clears", Coded(1, kFt, kM), kUnitHowEnglish, nullptr, true, UnitField{}},
      {"Both unit, own system", UnitField{}, kUnitHowOwn, "box", true, Coded(2, kBox, kBox)},
      {"Both unit, English: other slot refreshed", Coded(0, kFt, kM), kUnitHowEnglish, "box", true,
       Coded(0, kBox, kBox)},
      {"Metric: English slot filled when empty", UnitField{}, kUnitHowMetric, "ft", true, Coded(1, kM, kFt)},
      {"Metric: English slot kept", Coded(0, kYd, kCm), kUnitHowMetric, "ft", true, Coded(1, kYd, kFt)},
      {"English: Metric slot kept", Coded(1, 0, kCm), kUnitHowEnglish, "ft", true, Coded(0, kFt, kCm)},
      {"how 2 is English", Coded(1, 0, kCm), kUnitHowEnglishToo, "ft", true, Coded(0, kFt, kCm)},
      {"own system refreshes the other slot", Coded(0, kYd, kCm), kUnitHowOwn, "ft", true, Coded(0, kFt, kM)},
      {"own system of a Metric unit", UnitField{}, kUnitHowOwn, "m", true, Coded(1, kYd, kM)},
      {"byte 1 is kept", Coded(0, kYd, kCm, 0xFB), kUnitHowOwn, "sqft", true, Coded(0, kSqft, kM2, 0xFB)},
      {"m and M differ", UnitField{}, kUnitHowOwn, "M", true, Coded(2, kBigM, kBigM)},
      {"custom name", Coded(0, kFt, kM, 3), kUnitHowOwn, "bndl", false, Custom("bndl")},
      {"a blank makes it custom", UnitField{}, kUnitHowOwn, "ft ", false, Custom("ft ")},
      {"five letters: custom, cut to four", UnitField{}, kUnitHowOwn, "acres", false, Custom("acre")},
      {"custom to coded starts from zero bytes", Custom("bndl"), kUnitHowEnglish, "ft", true, Coded(0, kFt, kM)},
      {"a name that reads as the coded form", Coded(0, kFt, kM), kUnitHowOwn, "\x01xy", false, UnitField{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UnitField f = c.before;
    // The result tells whether the name was a table unit; clearing the field counts as true. A
    // name starting with a byte that reads as a selector cannot be kept as text, so it gives false
    // and an empty field.
    EXPECT_EQ(UnitFieldSetFromName(&f, c.how, c.name), c.table);
    EXPECT_EQ(Bytes(f), Bytes(c.after));
  }
}

TEST_F(UnitFieldTest, SetFromShortNameTakesFourCharactersAndTheDefaultDigiMode) {
  // The low three bits of the flags hold the digi mode and 0xF8 covers the rest. Setting a table
  // unit replaces the mode with the unit's default and keeps the upper bits.
  UnitField f = Coded(0, 0, 0, 0xF8 | kDigiLength);
  EXPECT_TRUE(UnitFieldSetFromShortName(&f, "acres"));  // "acre" is a table unit
  EXPECT_EQ(Bytes(f), Bytes(Coded(0, kAcre, kKm2, 0xF8 | kDigiArea)));

  EXPECT_TRUE(UnitFieldSetFromShortName(&f, "box"));
  EXPECT_EQ(Bytes(f), Bytes(Coded(2, kBox, kBox, 0xF8 | kDigiCount)));

  // Custom text takes over the flags byte as well, so the upper bits are lost here, and clearing
  // the field afterwards does not bring them back.
  EXPECT_FALSE(UnitFieldSetFromShortName(&f, "bndls"));
  EXPECT_EQ(Bytes(f), Bytes(Custom("bndl")));
  EXPECT_TRUE(UnitFieldSetFromShortName(&f, nullptr));
  EXPECT_EQ(Bytes(f), Bytes(UnitField{}));
}

TEST_F(UnitFieldTest, CopyCompleteAndSelector) {
  UnitField dst = Coded(1, kFt, kM, 5);
  // A coded field is copied as it stands: the empty Metric slot stays empty and the flags come
  // along.
  UnitFieldCopy(&dst, Coded(0, kSqft, 0, 0xC4));
  EXPECT_EQ(Bytes(dst), Bytes(Coded(0, kSqft, 0, 0xC4)));
  UnitFieldCopy(&dst, Custom("bndl"));
  EXPECT_EQ(Bytes(dst), Bytes(Custom("bndl")));
  UnitFieldCopy(&dst, Custom("ft"));  // stored as text, but a table unit
  EXPECT_EQ(Bytes(dst), Bytes(Coded(0, kFt, kM)));

  // Just an empty slot is filled, so ft paired with cm stays that way. Counterparts are not
  // symmetric: ft leads to m, but m leads to yd.
  struct Case {
    UnitField before, after;
  } complete[] = {
      {Coded(0, kFt, 0), Coded(0, kFt, kM)},
      {Coded(1, 0, kM), Coded(1, kYd, kM)},
      {Coded(0, kFt, kCm), Coded(0, kFt, kCm)},
      {UnitField{}, UnitField{}},
      {Custom("ab"), Custom("ab")},
      {Coded(2, kBox, 0, 1), Coded(2, kBox, kBox, 1)},
  };
  for (const Case& c : complete) {
    UnitField f = c.before;
    UnitFieldComplete(&f);
    EXPECT_EQ(Bytes(f), Bytes(c.after)) << Bytes(c.before);
  }

  // Values outside 0 to 2 are brought to the nearest end: -1 becomes 0 and 9 becomes 2.
  for (auto [system, selector] : {std::pair{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {9, 2}}) {
    UnitField f = Coded(1, kFt, kM);
    UnitFieldSetSelector(&f, system);
    EXPECT_EQ(f.selector, selector) << system;
  }
  UnitField custom = Custom("bndl");
  // Writing a selector into a custom field would overwrite the first letter of its name, so the
  // call must leave it alone.
  UnitFieldSetSelector(&custom, 1);
  EXPECT_EQ(Bytes(custom), Bytes(Custom("bndl")));
}

TEST_F(UnitFieldTest, DigiModes) {
  // 6 is not a valid mode. Asking for the name repairs the field, which is why the function takes
  // a pointer.
  UnitField f = Coded(0, kFt, kM, 0xA8 | 6);
  EXPECT_STREQ(UnitFieldDigiModeName(&f), "None");
  EXPECT_EQ(f.flags, 0xA8);  // the invalid value is cleared, the other bits kept

  struct Case {
    const char* name;
    bool ok;
    int mode;
  } cases[] = {{"perim", true, kDigiPerim},
               {"AREA", true, kDigiArea},
               {"None", true, kDigiNone},
               {"Perimeter", false, kDigiNone},
               {"", false, kDigiNone}};
  for (const Case& c : cases) {
    // 0xA8 has its low three bits clear, so the expected flags are simply 0xA8 with the mode
    // added. Names match in full and without regard to case: "AREA" is accepted, "Perimeter" is
    // not.
    UnitField g = Coded(0, kFt, kM, 0xA8);
    EXPECT_EQ(UnitFieldSetDigiMode(&g, c.name), c.ok) << c.name;
    EXPECT_EQ(g.flags, 0xA8 | c.mode) << c.name;
    if (c.ok) {
      EXPECT_STREQ(UnitFieldDigiModeName(&g), DigiModeName(c.mode));
    }
  }

  UnitField custom = Custom("bndl");
  // A custom field has no room for a mode. Asking for None succeeds because that is what it
  // already reads as; other modes are refused and the text stays intact.
  EXPECT_TRUE(UnitFieldSetDigiMode(&custom, "none"));
  EXPECT_FALSE(UnitFieldSetDigiMode(&custom, "Count"));
  EXPECT_EQ(Bytes(custom), Bytes(Custom("bndl")));
  EXPECT_STREQ(UnitFieldDigiModeName(&custom), "None");

  // The default belongs to the current unit: length for ft and m, count for cnt. Bits above the
  // mode do not affect the answer.
  EXPECT_TRUE(UnitFieldDigiModeIsDefault(Coded(0, kFt, kM, kDigiLength)));
  EXPECT_TRUE(UnitFieldDigiModeIsDefault(Coded(1, kFt, kM, 0xF8 | kDigiLength)));
  EXPECT_FALSE(UnitFieldDigiModeIsDefault(Coded(0, kFt, kM, kDigiPerim)));
  EXPECT_TRUE(UnitFieldDigiModeIsDefault(Coded(0, kCnt, kCnt, kDigiCount)));
  EXPECT_TRUE(UnitFieldDigiModeIsDefault(Coded(0, kFact, kFact, 7)));  // 7 reads as None
  EXPECT_TRUE(UnitFieldDigiModeIsDefault(Custom("x")));
}

TEST_F(UnitFieldTest, EquivalentAndConvertible) {
  // Equivalent units are interchangeable without a factor, such as lnft and ft. Convertible ones
  // may need a factor, such as in and ft. A custom unit matches its own name, and text that names
  // a table unit is treated as that unit.
  struct Case {
    const char* label;
    UnitField a, b;
    bool equivalent, convertible;
  } cases[] = {
      {"lnft and ft", Coded(0, kLnft, 0), Coded(0, kFt, kM), true, true},
      {"ft and m", Coded(0, kFt, kM), Coded(1, kFt, kM), false, true},
      {"ft and sqft", Coded(0, kFt, kM), Coded(0, kSqft, kM2), false, false},
      {"each and cnt", Coded(2, kEach, kEach), Coded(0, kCnt, kCnt), true, true},
      {"M and m", Coded(2, kBigM, kBigM), Coded(1, 0, kM), false, false},
      {"same custom name", Custom("bndl"), Custom("bndl"), true, true},
      {"custom and a table unit", Custom("bndl"), Coded(0, kFt, kM), false, false},
      {"custom text naming a table unit", Custom("ft"), Coded(0, kFt, kM), true, true},
      {"no units", UnitField{}, UnitField{}, true, true},
      {"in and ft", Coded(0, kIn, 0), Coded(0, kFt, 0), false, true},
  };
  for (const Case& c : cases) {
    // Both relations are checked in both orders, since neither may depend on which field comes
    // first.
    EXPECT_EQ(UnitsEquivalent(c.a, c.b), c.equivalent) << c.label;
    EXPECT_EQ(UnitsEquivalent(c.b, c.a), c.equivalent) << c.label;
    EXPECT_EQ(UnitsConvertible(c.a, c.b), c.convertible) << c.label;
    EXPECT_EQ(UnitsConvertible(c.b, c.a), c.convertible) << c.label;
  }
  // Equivalence follows the selector of 2 through the program-wide system.
  UnitSystemSet(kUnitMetric);
  // Under Metric, selector 2 reads the Metric slot, so this field counts as m and the ft in its
  // other slot is ignored.
  EXPECT_TRUE(UnitsEquivalent(Coded(2, kFt, kM), Coded(1, 0, kM)));
  EXPECT_FALSE(UnitsEquivalent(Coded(2, kFt, kM), Coded(0, kFt, 0)));
}

TEST_F(UnitFieldTest, RatioCountsUnitsOfTheFirstInOneOfTheSecond) {
  // One inch is 1/12 of a foot, so twelve times the ratio of ft to in gives 1. Swapping the fields
  // gives 12.
  EXPECT_DOUBLE_EQ(12 * UnitFieldRatio(Coded(0, kFt, kM), Coded(0, kIn, kCm)), 1.0);
  EXPECT_DOUBLE_EQ(UnitFieldRatio(Coded(0, kIn, 0), Coded(0, kFt, 0)), 12.0);
  EXPECT_DOUBLE_EQ(UnitFieldRatio(Coded(0, kSqft, kM2), Coded(1, kSqft, kM2)), 1 / 0.09290304);
  // The kinds of unit are not compared: box against ft still gives 0.3048. A ratio alone therefore
  // does not show that two units are convertible.
  EXPECT_DOUBLE_EQ(UnitFieldRatio(Coded(2, kBox, kBox), Coded(0, kFt, kM)), 0.3048);
  // With a custom unit on either side there is no known factor, and the result is 1.
  EXPECT_EQ(UnitFieldRatio(Custom("bndl"), Coded(0, kFt, kM)), 1.0);
  EXPECT_EQ(UnitFieldRatio(Coded(0, kFt, kM), Custom("bndl")), 1.0);
}

// The factor multiplies a quantity in the old unit to give it in the new one. The call changes the
// selector and leaves both slots as they were, so a switch can be undone.
TEST_F(UnitFieldTest, SwitchFactor) {
  struct Case {
    const char* label;
    uint16_t program;
    UnitField before;
    int target;
    double factor;
    uint8_t selector;  // afterwards
  } cases[] = {
      {"sqft to Metric", kUnitEnglish, Coded(0, kSqft, kM2), kUnitMetric, 0.09290304, 1},
      {"already Metric", kUnitEnglish, Coded(1, kSqft, kM2), kUnitMetric, 1, 1},
      {"m2 to English", kUnitEnglish, Coded(1, kSqft, kM2), kUnitEnglish, 1 / 0.09290304, 0},
      {"ft to Metric", kUnitEnglish, Coded(0, kFt, kM), kUnitMetric, 0.3048, 1},
      {"acre to km2", kUnitEnglish, Coded(0, kAcre, kKm2), kUnitMetric, 0.0040468564224, 1},
      {"a unit of both systems", kUnitEnglish, Coded(2, kBox, kBox), kUnitMetric, 1, 2},
      {"selector 2, other system", kUnitEnglish, Coded(2, kFt, kM), kUnitMetric, 0.3048, 1},
      {"selector 2, same system", kUnitMetric, Coded(2, kFt, kM), kUnitMetric, 1, 2},
      {"selector 2 to English", kUnitMetric, Coded(2, kFt, kM), kUnitEnglish, 1 / 0.3048, 0},
      {"custom", kUnitEnglish, Custom("bndl"), kUnitMetric, 0, 'b'},
      {"no unit", kUnitEnglish, UnitField{}, kUnitMetric, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Set before the call, because a selector of 2 takes its meaning from it. If the target is
    // already the program's system, the selector stays 2 and the factor is 1; otherwise it becomes
    // the explicit 0 or 1.
    UnitSystemSet(c.program);
    UnitField f = c.before;
    EXPECT_DOUBLE_EQ(UnitFieldSwitchFactor(&f, c.target), c.factor);
    // For the custom unit the factor is 0 and the selector byte still holds 'b', the first letter
    // of its name.
    EXPECT_EQ(f.selector, c.selector);
    EXPECT_EQ(unsigned{f.english}, unsigned{c.before.english});
    EXPECT_EQ(unsigned{f.metric}, unsigned{c.before.metric});
  }
  UnitSystemSet(kUnitEnglish);
  UnitField ft = Coded(0, kFt, kM);
  EXPECT_DOUBLE_EQ(10 * UnitFieldSwitchFactor(&ft, kUnitMetric), 3.048);
}

TEST_F(UnitFieldTest, Choosers) {
  UnitChooserList units;
  UnitChooserFill(&units, kNoUnit);
  ASSERT_EQ(units.count, kUnitChooserSize);
  EXPECT_EQ(units.selected, 0);
  EXPECT_STREQ(units.entries[0].name, "");
  EXPECT_STREQ(units.entries[1].name, "box");
  EXPECT_STREQ(units.entries[60].name, "gal");
  // Strictly rising codes rule out duplicates. Filling a second list with each entry's code must
  // select that same entry, which ties position and code together.
  for (int i = 1; i < units.count; ++i) {
    EXPECT_LT(units.entries[i - 1].code, units.entries[i].code);
    EXPECT_STREQ(units.entries[i].name, UnitCodeName(units.entries[i].code));
    UnitChooserList again;
    UnitChooserFill(&again, units.entries[i].code);
    EXPECT_EQ(again.selected, i);
  }
  // Codes without an entry select nothing, shown by -1, which stays distinct from the blank entry
  // at 0.
  for (unsigned code : {11u, 39u, 200u, 300u}) {
    UnitChooserFill(&units, code);
    EXPECT_EQ(units.selected, -1) << code;
  }

  DigiModeChooserList modes;
  DigiModeChooserFill(&modes, kDigiPerim);
  ASSERT_EQ(modes.count, 5);
  EXPECT_STREQ(modes.entries[0], "None");
  EXPECT_STREQ(modes.entries[4], "Area");
  EXPECT_EQ(modes.selected, 3);
  // Unlike the unit list, the mode list falls back to its first entry, None, for an invalid value.
  DigiModeChooserFill(&modes, 6);
  EXPECT_EQ(modes.selected, 0);
}

}  // namespace

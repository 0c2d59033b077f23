// Packing typed texts into the estimate information block: empty boxes,
// texts cut at the end of the area, every later field its own or empty.
#include "estimate/estimate_info_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reads field n as a string. The buffer is as large as the whole block, so a text that lies inside
// the block fits with its NUL.
std::string Text(const uint8_t* block, int n) {
  char out[kEstimateInfoSize];
  EstimateInfoText(block, n, out, sizeof out);
  return out;
}

// Reads entry n of the 16-bit offset table that starts at byte 18, so field 3's entry is at byte
// 24. Copying the bytes avoids an unaligned read.
uint16_t Offset(const uint8_t* block, int n) {
  uint16_t v;
  memcpy(&v, block + 18 + 2 * n, 2);
  return v;
}

TEST(EstimateInfoPack, EmptyBoxesGiveTwelveEmptyTextsAndAnEmptyUnit) {
  uint8_t block[kEstimateInfoSize];
  // A nonzero fill shows that the packer writes the offsets and NULs itself, and that byte 0 is
  // left as it was.
  memset(block, 0xAA, sizeof block);
  const char* texts[kEstimateInfoFields] = {};
  EstimateInfoPack(block, texts, "");
  for (int n = 0; n < kEstimateInfoFields; ++n) {
    // An empty text takes one byte, its NUL, so field n starts n bytes into the area.
    EXPECT_EQ(Offset(block, n), n);
    EXPECT_EQ(Text(block, n), "");
  }
  EXPECT_EQ(Text(block, kEstimateInfoUnit), "");
  EXPECT_EQ(block[0], 0xAA) << "the header is left alone";
}

TEST(EstimateInfoPack, TextsReadBackWithTheUnitAfterTheSize) {
  uint8_t block[kEstimateInfoSize] = {};
  // The size in field 11 has a thousands comma and a trailing blank, and must still read as 12500.
  const char* texts[kEstimateInfoFields] = {"Clinic", "City", "", "", "", "", "", "", "", "", "May", "12,500 "};
  EstimateInfoPack(block, texts, "sqft");
  EXPECT_EQ(Text(block, 0), "Clinic");
  EXPECT_EQ(Text(block, 10), "May");
  EXPECT_EQ(Text(block, kEstimateInfoUnit), "sqft");
  char unit[16];
  EXPECT_DOUBLE_EQ(EstimateInfoBuildingSize(block, unit, sizeof unit), 12500);
  EXPECT_STREQ(unit, "sqft");
}

TEST(EstimateInfoPack, OverflowIsCutAndLaterFieldsReadTheirOwnOrEmpty) {
  struct Case {
    const char* name;
    size_t first, second;  // lengths of fields 0 and 1; the others "x<n>"
  };
  const Case cases[] = {{"the first fills the area", 2000, 5}, {"the second fills what is left", 500, 900}};
  for (const Case& c : cases) {
    uint8_t block[kEstimateInfoSize] = {};
    std::string a(c.first, 'a'), b(c.second, 'b');
    std::string rest[kEstimateInfoFields];
    const char* texts[kEstimateInfoFields];
    for (int n = 0; n < kEstimateInfoFields; ++n) {
      rest[n] = "x" + std::to_string(n);
      texts[n] = n == 0 ? a.c_str() : n == 1 ? b.c_str() : rest[n].c_str();
    }
    EstimateInfoPack(block, texts, "sqft");
    size_t total = 0;
    for (int n = 0; n < kEstimateInfoFields; ++n) {
      std::string t = Text(block, n);
      std::string whole = texts[n];
      // A cut text must be a prefix of what was passed in; an offset pointing into another field
      // would give different letters.
      EXPECT_EQ(whole.compare(0, t.size(), t), 0) << c.name << ": field " << n << " reads another's text";
      EXPECT_LT(Offset(block, n), kEstimateInfoAreaSize) << c.name;
      total += t.size() + 1;
    }
    std::string unit = Text(block, kEstimateInfoUnit);
    total += unit.size() + 1;
    EXPECT_LE(total, static_cast<size_t>(kEstimateInfoAreaSize)) << c.name;
    // The 13 bytes held back are the NULs of the twelve fields and the unit, so the first text may
    // fill all the rest. In the second case 500 fits whole.
    EXPECT_EQ(Text(block, 0).size(), std::min<size_t>(c.first, kEstimateInfoAreaSize - 13)) << c.name;
    EXPECT_EQ(Text(block, kEstimateInfoFields - 1), "") << c.name << ": nothing left for the last";
  }
}

}  // namespace

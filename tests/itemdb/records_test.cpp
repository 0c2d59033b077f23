/*
 * Pins the numbers, buffer sizes and byte positions of the item database records, so that a
 * changed constant or a moved field fails here. Two tests run tables of cases against the
 * constants and against the arrays indexed by record type. Two more copy structs to and from raw
 * bytes to show where their fields lie. No database is opened and the tests share no state, so
 * they can run in any order.
 */
#include "itemdb/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(RecordsTest, NumbersMatchExistingDatabases) {
  struct Case {
    const char* name;
    int32_t value;
    int32_t expected;
  } cases[] = {
      {"R_DIVISION", R_DIVISION, 10000},
      {"R_ITEM", R_ITEM, 10008},
      {"R_TAKEFORM0", R_TAKEFORM0, 10010},
      {"SYSTEM", SYSTEM, 10014},
      {"DIV_CODE", DIV_CODE, 0},
      {"MIN_CODE", MIN_CODE, 2000},
      {"MAT3_NAME", MAT3_NAME, 5001},
      {"JC_NAME", JC_NAME, 7000},
      {"MIN_SEC", MIN_SEC, 8000},
      {"OTHER_PRICE", OTHER_PRICE, 8020},
      {"CODE", CODE, 8021},
      {"T_CODE", T_CODE, 9000},
      {"TF0_CODE", TF0_CODE, 10000},
      {"TF_CODE", TF_CODE, 11000},
      {"TF_BYTES", TF_BYTES, 11006},
      {"A_CODE", A_CODE, 12000},
      {"A_VARDATA", A_VARDATA, 12005},
      {"AM_BYTES", AM_BYTES, 13005},
      {"SYSTEM_TO_DIVISION", SYSTEM_TO_DIVISION, 20000},
      {"MINOR_TO_ITEM", MINOR_TO_ITEM, 20004},
      {"ASSEMBLY_TO_ASSY_MEMBER", ASSEMBLY_TO_ASSY_MEMBER, 20011},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(RecordsTest, NamesAndSizesAreInNumberOrder) {
  std::string dictionary;
  for (const char* name : kRecordTypeNames) dictionary += std::string(name) + "\n";
  // The names are joined with a newline after each, so a signature that spans several names checks
  // their order as well.
  EXPECT_NE(dictionary.find(kSchemaSignature), std::string::npos);
  EXPECT_EQ(dictionary.find(kOldSchemaSignature), std::string::npos);

  struct Case {
    int16_t type;
    const char* name;
    int size;
  } cases[] = {
      {R_DIVISION, "R_DIVISION", 40},
      {R_MAT_SPEC3, "R_MAT_SPEC3", 40},
      {R_MAT_CLASS, "R_MAT_CLASS", 36},
      {R_JOB_COST, "R_JOB_COST", 36},
      {R_ITEM, "R_ITEM", 214},
      {R_TARVIK_200, "R_TARVIK_200", 260},
      {R_TAKEFORM0, "R_TAKEFORM0", 256},
      {R_TAKEFORM, "R_TAKEFORM", 768},
      {R_ASSEMBLY, "R_ASSEMBLY", 776},
      {R_ASSY_MEMBER, "R_ASSY_MEMBER", 192},
      {SYSTEM, "SYSTEM", 0},
  };
  for (const Case& c : cases) {
    // A type's slot is its number less the first type's, so R_ITEM (10008) must stand eight slots
    // after R_DIVISION (10000) in both arrays.
    EXPECT_STREQ(kRecordTypeNames[c.type - kFirstRecordType], c.name);
    EXPECT_EQ(kRecordBufferSizes[c.type - kFirstRecordType], c.size) << c.name;
  }
}

// The CODE key is read straight from the buffer's first ten bytes, and an
// assembly member starts with the same pair.
TEST(RecordsTest, ItemKeyIsTheFirstTenBytes) {
  DbItem item{};
  // This value does not fit in 16 bits, so a section number cut short would show.
  item.minSec = -70100;
  std::memcpy(item.itemCode, "AB12", 5);
  std::memset(item.priceCode1, 0xEE, sizeof item.priceCode1);

  DbItemKey key;
  std::memcpy(&key, &item, sizeof key);
  EXPECT_EQ(key.minSec, -70100);
  EXPECT_STREQ(key.itemCode, "AB12");

  DbAssyMember member{};
  std::memcpy(&member, &key, sizeof key);
  EXPECT_EQ(member.minSec, -70100);
  EXPECT_STREQ(member.itemCode, "AB12");
}

TEST(RecordsTest, CompactFlagIsBitEightOfTheSecondFlagWord) {
  DbTakeForm0 form{};
  form.flags = kFormulaCompactFlag;
  uint8_t bytes[sizeof form];
  std::memcpy(bytes, &form, sizeof form);
  // The word is put together low byte first. Its bit 8 is bit 0 of byte 7, so bytes 6 and 7 must
  // be 0 and 1: 0 | 1 << 8 = 256.
  uint16_t secondWord = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
  EXPECT_EQ(secondWord, 1u << 8);
}

}  // namespace

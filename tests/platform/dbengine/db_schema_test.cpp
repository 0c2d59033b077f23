// The dictionary reader and writer.
#include "platform/dbengine/db_schema.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dbengine/db_test_schema.h"

namespace {

// The returned length decides how much is copied, so a failed write, which gives 0, yields an
// empty string. The static buffer is reused by the next call, but the result is a copy.
std::string Written(const DbSchema& s) {
  static char out[kDbMaxDictionaryBytes];
  size_t n = DbDictionaryWrite(&s, out, sizeof out);
  return std::string(out, n);
}

TEST(DbSchemaTest, ReadsLayoutNumbersAndSets) {
  DbSchema s;
  // The size leaves out the literal's closing NUL, which is not part of the dictionary text.
  ASSERT_EQ(DbDictionaryRead(kTestDictionary, sizeof kTestDictionary - 1, &s), kDbOkay);
  ASSERT_EQ(s.typeCount, 4);
  const DbRecordType& part = s.types[1];
  EXPECT_EQ(part.size, 30);
  // The fields are packed without gaps: 4 + 6 + 8 + 2 + 10 = 30. P_PRICE therefore starts at 4 + 6
  // = 10 and P_DESC at 10 + 8 + 2 = 20.
  ASSERT_EQ(part.fieldCount, 6);
  EXPECT_EQ(part.fields[2].offset, 10);  // P_PRICE after the long and the text[6]
  EXPECT_EQ(part.fields[4].offset, 20);
  const DbField& key = part.fields[5];
  EXPECT_EQ(key.kind, kDbCompound);
  EXPECT_EQ(key.key, kDbKeyUnique);
  // A compound key is as wide as its parts, 4 for P_GROUP and 6 for P_CODE, yet adds nothing to
  // the record size of 30.
  EXPECT_EQ(key.size, 10);
  EXPECT_EQ(key.partCount, 2);
  EXPECT_TRUE(s.types[3].system);
  EXPECT_EQ(s.sets[1].order, kDbOrderAscending);
  // The order field is a position within the member record: P_CODE is field 1 of R_PART.
  EXPECT_EQ(s.sets[1].orderField, 1);
  EXPECT_EQ(s.sets[2].order, kDbOrderLast);
  EXPECT_EQ(s.sets[3].order, kDbOrderFirst);
  int t, f;
  ASSERT_TRUE(DbSchemaFieldIndex(&s, P_KEY, &t, &f));
  // Checks both results at once: P_KEY is field 5 of type 1, so 1 * 100 + 5 = 105.
  EXPECT_EQ(t * 100 + f, 105);
  // R_PART has fields 0 to 5, so 1006 is one past its last.
  EXPECT_FALSE(DbSchemaFieldIndex(&s, 1006, &t, &f));
  EXPECT_FALSE(DbSchemaFieldIndex(&s, -1, &t, &f));
  EXPECT_EQ(DbSchemaTypeIndex(&s, T_SYSTEM), 3);
  EXPECT_EQ(DbSchemaTypeIndex(&s, 10004), -1);
  EXPECT_EQ(DbSchemaSetIndex(&s, S_PART_NOTE), 3);
  EXPECT_EQ(DbSchemaSetIndex(&s, 19999), -1);
}

TEST(DbSchemaTest, WriteGivesACanonicalTextThatReadsTheSame) {
  std::string commented = std::string(kTestDictionary) + "; a comment\n\n";
  DbSchema s, again;
  ASSERT_EQ(DbDictionaryRead(commented.data(), commented.size(), &s), kDbOkay);
  std::string text = Written(s);
  // The comment and the blank line at the end are gone, so the text must equal the original byte
  // for byte. Reading it back and writing once more must then change nothing.
  EXPECT_EQ(text, kTestDictionary);
  ASSERT_EQ(DbDictionaryRead(text.data(), text.size(), &again), kDbOkay);
  EXPECT_EQ(Written(again), text);
  char tiny[16];
  EXPECT_EQ(DbDictionaryWrite(&s, tiny, sizeof tiny), 0u) << "does not fit";
}

TEST(DbSchemaTest, RefusesInconsistentDictionaries) {
  // The name list promises A and B, and the text stops inside record A. A case that goes on with
  // an indented line adds a field to A; one that goes on with "record B" starts the next record.
  const std::string head = "A\nB\n\nrecord A 4\n  X long unique\n";
  struct Case {
    const char* why;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"no end of the name list", "A\nB\n"},
      {"no record", "A\n\n"},
      {"list differs from records", "A\nC\n\nrecord A 4\n  X long\nrecord B 4\n  Y long\n"},
      {"size is not the sum", "A\n\nrecord A 5\n  X long\n"},
      {"fields overflow the size", "A\n\nrecord A 4\n  X long\n  Y short\n"},
      {"unknown kind", "A\n\nrecord A 4\n  X float\n"},
      {"text without width", "A\n\nrecord A 4\n  X text\n"},
      {"text of width 0", "A\n\nrecord A 4\n  X text 0\n  Y long\n"},
      {"bad key word", "A\n\nrecord A 4\n  X long primary\n"},
      {"key too wide", "A\n\nrecord A 300\n  X text 300 unique\n"},
      {"compound over a missing field", head + "  K compound unique X Z\nrecord B 4\n  Y long\n"},
      {"compound without key word", head + "  K compound X\nrecord B 4\n  Y long\n"},
      {"compound part twice", head + "  K compound unique X X\nrecord B 4\n  Y long\n"},
      {"duplicate field", "A\n\nrecord A 8\n  X long\n  X long\n"},
      {"duplicate record", "A\nA\n\nrecord A 4\n  X long\nrecord A 4\n  X long\n"},
      {"bad name", "A-1\n\nrecord A-1 4\n  X long\n"},
      {"two system records", "A\nB\n\nrecord A 0 system\nrecord B 0 system\n"},
      {"system with bytes", "A\n\nrecord A 4 system\n  X long\n"},
      {"record without bytes", "A\n\nrecord A 0\n"},
      {"set to unknown type", head + "record B 4\n  Y long\nset S A C last\n"},
      {"set owning itself", head + "record B 4\n  Y long\nset S A A last\n"},
      {"set with system member", "A\nB\n\nrecord A 4\n  X long\nrecord B 0 system\nset S A B last\n"},
      {"order field of the owner", head + "record B 4\n  Y long\nset S A B ascending X\n"},
      {"unknown order", head + "record B 4\n  Y long\nset S A B sideways\n"},
      {"duplicate set", head + "record B 4\n  Y long\nset S A B last\nset S A B first\n"},
      {"record after a set", head + "record B 4\n  Y long\nset S A B last\nrecord C 4\n  Z long\n"},
      {"last line without LF", head + "record B 4\n  Y long"},
      {"CR in a line", "A\r\n\nrecord A 4\n  X long\n"},
      {"NUL in a line", std::string("A\n\nrecord A 4\n  X lo\0ng\n", 24)},
      {"number too big", "A\n\nrecord A 99999999999999999999\n  X long\n"},
  };
  for (const Case& c : cases) {
    DbSchema s;
    // The length is passed on its own, so the case with the NUL arrives with all its 24 bytes;
    // measured as a C string it would end after 20.
    EXPECT_EQ(DbDictionaryRead(c.text.data(), c.text.size(), &s), kDbBadDictionary) << c.why;
  }
}

}  // namespace

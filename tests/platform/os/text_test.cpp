/*
 * Checks the text helpers for fixed buffers and for conversion between Windows-1252 and UTF-8.
 * Copies and conversions must end their output with a terminator even when it is cut, and report
 * the cut through a length or a status.
 */
#include "platform/os/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Text, CopyCutsAndTerminates) {
  char field[5];
  EXPECT_EQ(TextCopy(field, sizeof field, "lnft"), 4u);
  EXPECT_STREQ(field, "lnft");
  // The result is the number of characters stored, not the length of the source: "cubic" has five,
  // but one of the five bytes is for the terminator.
  EXPECT_EQ(TextCopy(field, sizeof field, "cubic"), 4u);
  EXPECT_STREQ(field, "cubi");
  EXPECT_EQ(TextCopy(field, sizeof field, nullptr), 0u);
  EXPECT_STREQ(field, "");
  EXPECT_EQ(TextCopyN(field, sizeof field, "abcdef", 2), 2u);
  EXPECT_STREQ(field, "ab");
  const char full[4] = {'a', 'b', 'c', 'd'};  // no terminator
  EXPECT_EQ(TextFieldLength(full, 4), 4u);
  EXPECT_EQ(TextFieldLength("ab\0cd", 5), 2u);
}

TEST(Text, EveryByteSurvivesTheUtf8RoundTrip) {
  char all[255];
  for (int i = 1; i < 256; ++i) all[i - 1] = static_cast<char>(i);
  char utf8[1024];
  size_t n = TextToUtf8(all, sizeof all, utf8, sizeof utf8);
  // The returned length is the one needed, so only a value below the buffer size proves that
  // nothing was cut.
  ASSERT_LT(n, sizeof utf8);
  char back[256];
  size_t written = 0;
  EXPECT_EQ(TextFromUtf8(utf8, n, back, sizeof back, &written), kTextOk);
  ASSERT_EQ(written, sizeof all);
  EXPECT_EQ(std::memcmp(all, back, sizeof all), 0);
}

TEST(Text, Utf8Conversions) {
  struct Case {
    const char* utf8;
    TextStatus status;
    const char* cp1252;
  } cases[] = {
      {"caf\xC3\xA9", kTextOk, "caf\xE9"}, {"\xE2\x82\xAC 5", kTextOk, "\x80 5"},  // euro sign
      {"\xE2\x80\x93", kTextOk, "\x96"},                                           // en dash
      {"\xE4\xB8\xAD", kTextUnmapped, ""},                                         // a CJK character
      {"ab\xC3", kTextBadUtf8, "ab"},                                              // cut sequence
      {"\xC0\xAF", kTextBadUtf8, ""},                                              // overlong
      {"\xED\xA0\x80", kTextBadUtf8, ""},                                          // surrogate
  };
  for (const Case& c : cases) {
    char out[16];
    EXPECT_EQ(TextFromUtf8(c.utf8, std::strlen(c.utf8), out, sizeof out), c.status) << c.utf8;
    // What was converted before the bad sequence stays in the buffer: "ab\xC3" leaves "ab".
    EXPECT_STREQ(out, c.cp1252) << c.utf8;
  }
  char small[3];
  EXPECT_EQ(TextFromUtf8("abcd", 4, small, sizeof small), kTextTruncated);
  EXPECT_STREQ(small, "ab");
}

TEST(Text, ToUtf8ReportsNeededLength) {
  char out[4];
  // Four bytes are needed plus a terminator. After the first character only two bytes are left,
  // too few for the second one and the terminator.
  EXPECT_EQ(TextToUtf8("\xE9\xE9", 2, out, sizeof out), 4u);  // two bytes each
  EXPECT_STREQ(out, "\xC3\xA9");                              // only whole characters
}

TEST(Text, CaseRules) {
  EXPECT_EQ(TextUpperChar('a'), 'A');
  EXPECT_EQ(TextUpperChar('\xE9'), '\xC9');
  // Most accented letters differ from their capital by 0x20, but the same step would turn 0xF7
  // into 0xD7, the multiplication sign. The pairs 0x9A/0x8A and 0xFF/0x9F are other distances
  // apart, so no single offset works.
  EXPECT_EQ(TextUpperChar('\xF7'), '\xF7');  // division sign has no case
  EXPECT_EQ(TextUpperChar('\x9A'), '\x8A');
  EXPECT_EQ(TextUpperChar('\xFF'), '\x9F');
  EXPECT_EQ(TextLowerChar('\xDE'), '\xFE');
  char s[] = "k7p3x \xE0";
  TextUpper(s);
  EXPECT_STREQ(s, "K7P3X \xC0");
  EXPECT_EQ(TextCompareNoCase("Convertable Units", "CONVERTABLE units"), 0);
  EXPECT_LT(TextCompareNoCase("abc", "abd"), 0);
  EXPECT_GT(TextCompareNoCase("abc", "ab"), 0);
}

}  // namespace

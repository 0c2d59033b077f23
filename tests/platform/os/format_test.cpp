/*
 * Checks a bounded printf-like formatter that knows the types of its arguments, so a specifier
 * that does not match converts the value instead of misreading it. Most cases go through a small
 * helper that returns a string; the truncation cases call Format directly to see the count and the
 * buffer's end.
 */
#include "platform/os/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The result is cut at 255 characters, so longer texts need their own buffer.
template <typename... T>
std::string F(const char* fmt, const T&... args) {
  char buf[256];
  Format(buf, sizeof buf, fmt, args...);
  return buf;
}

TEST(Format, Conversions) {
  EXPECT_EQ(F("%s, %s", "ft", "0.3048"), "ft, 0.3048");
  EXPECT_EQ(F("%d,%d,%d,%d,%d", 0, -5, 640, 0, 1), "0,-5,640,0,1");
  EXPECT_EQ(F("%ld|%u|%x|%X|%o", 70000L, 65280u, 255, 255, 8), "70000|65280|ff|FF|10");
  EXPECT_EQ(F("%d, %g, %g", 1, 0.5, 0.5), "1, 0.5, 0.5");
  EXPECT_EQ(F("%.12g", 0.0040468564224), "0.0040468564224");
  EXPECT_EQ(F("%g|%g|%g|%g|%g", 1e6, 1e-5, 123456789.0, -0.0, 1.0 / 0.0), "1e+06|1e-05|1.23457e+08|-0|inf");
  EXPECT_EQ(F("%f|%.2f|%8.3f|%e|%G", 0.5, 2.345, -1.5, 1234.5, 1e-10), "0.500000|2.35|  -1.500|1.234500e+03|1E-10");
  EXPECT_EQ(F("%5d|%-5d|%05d|%05d|%-4x|%4X", 42, 42, 42, -42, 255, 255), "   42|42   |00042|-0042|ff  |  FF");
  EXPECT_EQ(F("%+d|% d|%#x|%.3d", 5, 5, 255, 7), "+5| 5|0xff|007");  // flags left to the C library
  // The argument's own type sets the width, so 64-bit values print in full without a length
  // modifier.
  EXPECT_EQ(F("%d|%u", INT64_MIN, UINT64_MAX), "-9223372036854775808|18446744073709551615");
  EXPECT_EQ(F("%6s|%-6s|%.2s", "ab", "ab", "abcdef"), "    ab|ab    |ab");
  EXPECT_EQ(F("%c%c", 'o', 'k'), "ok");
  EXPECT_EQ(F("100%% done"), "100% done");
  EXPECT_EQ(F("Type%d", 56), "Type56");
}

TEST(Format, HalfAndNegativeUnsigned) {
  // Only the low 16 bits count, and 65535 read as a signed short is -1.
  EXPECT_EQ(F("%hd", 65535), "-1");
  EXPECT_EQ(F("%x", -1), "ffffffff");
  EXPECT_EQ(F("%u", -2), "4294967294");
}

// A format that asks for more, or other, than it was given never reads
// memory it was not handed.
TEST(Format, WrongArgumentsAreSafe) {
  EXPECT_EQ(F("a%sb%dc"), "abc");
  EXPECT_EQ(F("%s and %s", "one"), "one and ");
  EXPECT_EQ(F("%d", "text"), "0");
  EXPECT_EQ(F("%s", 12), "12");
  EXPECT_EQ(F("%s", 1.5), "1.5");
  EXPECT_EQ(F("%d", 2.9), "2");
  // A value out of range is held at the largest 64-bit integer, and not-a-number becomes 0.
  EXPECT_EQ(F("%d|%d", 1e300, 0.0 / 0.0), "9223372036854775807|0");
  EXPECT_EQ(F("%q %"), "%q %");
  EXPECT_EQ(F("%s", static_cast<const char*>(nullptr)), "");
}

TEST(Format, TruncatesAndTerminates) {
  char buf[6];
  // The count is what was stored without the NUL: 5 of the 8 characters fit into 6 bytes.
  EXPECT_EQ(Format(buf, sizeof buf, "%s-%d", "abcd", 123), 5u);
  EXPECT_STREQ(buf, "abcd-");
  char one[1] = {'x'};
  EXPECT_EQ(Format(one, sizeof one, "%s", "abc"), 0u);
  EXPECT_EQ(one[0], '\0');
  // A text longer than any internal buffer still comes through whole.
  std::string long_text(2000, 'z');
  char big[3000];
  EXPECT_EQ(Format(big, sizeof big, "[%s]", long_text.c_str()), 2002u);
  // Huge widths are bounded instead of overflowing.
  EXPECT_LT(Format(big, sizeof big, "%99999999d", 1), sizeof big);
}

}  // namespace

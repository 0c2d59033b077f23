/*
 * Checks the order that lstrcmp, lstrcmpi and TextCollate give to texts. A table of pairs runs
 * through the first two in both directions, a sweep over one-byte texts shows that no two
 * different bytes tie, and the last test passes explicit lengths to TextCollate, as a field
 * without a terminator needs.
 */
#include "platform/os/collate.h"

#include <gtest/gtest.h>

namespace {

// Reduces a result to -1, 0 or 1, so that no test depends on its size: 7 and 1 both count as 1.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

struct CollateCase {
  const char* story;
  const char* a;
  const char* b;
  int withCase;     // sign of lstrcmp(a, b)
  int withoutCase;  // sign of lstrcmpi(a, b)
};

// Windows-1252: \xE9 e acute, \xC9 E acute, \xC4 A diaeresis, \xF1 n tilde.
const CollateCase kCases[] = {
    {"letters before case: aluminum before Zinc", "aluminum", "Zinc", -1, -1},
    {"strcmp would put upper case first", "Zinc", "aluminum", 1, 1},
    {"case decides only a tie, lower first", "apple", "Apple", -1, 0},
    {"a longer text after its prefix", "Apple", "apples", -1, -1},
    {"equal texts", "Brick", "Brick", 0, 0},
    {"empty before anything", "", "a", -1, -1},
    {"both empty", "", "", 0, 0},
    {"digits before letters", "9 inch", "a", -1, -1},
    {"blank before digits", " 1", "1", -1, -1},
    {"punctuation before digits", "-", "0", -1, -1},
    {"digits in order", "10", "9", -1, -1},
    {"accent beside its base letter",
     "\xE9"
     "clair",
     "ecluse", -1, -1},
    {"plain letter before its accented form", "eclair",
     "\xE9"
     "clair",
     -1, -1},
    {"accent before case",
     "\xC9"
     "a",
     "\xE9"
     "a",
     1, 0},
    {"umlaut sorts with A",
     "\xC4"
     "pfel",
     "Birne", -1, -1},
    {"n tilde after n, before o",
     "ca\xF1"
     "a",
     "caoa", -1, -1},
    {"n tilde after plain n",
     "ca\xF1"
     "a",
     "cana", 1, 1},
    {"accent outweighs a later case",
     "r\xE9"
     "sum\xE9",
     "Resume", 1, 1},
};

TEST(Collate, OrdersTextsForPeople) {
  for (const CollateCase& c : kCases) {
    EXPECT_EQ(Sign(lstrcmp(c.a, c.b)), c.withCase) << c.story;
    // Swapping the arguments must flip the sign, so -1 becomes 1 and a tie stays a tie.
    EXPECT_EQ(Sign(lstrcmp(c.b, c.a)), -c.withCase) << c.story << " (reversed)";
    EXPECT_EQ(Sign(lstrcmpi(c.a, c.b)), c.withoutCase) << c.story;
    EXPECT_EQ(Sign(lstrcmpi(c.b, c.a)), -c.withoutCase) << c.story << " (reversed)";
  }
}

TEST(Collate, IsATotalOrderOverEveryByte) {
  // Every pair of one-character texts compares consistently and equal only
  // when the bytes are equal.
  for (int x = 1; x < 256; ++x) {
    char a[2] = {static_cast<char>(x), 0};
    // Byte 0 is left out of both loops because it would make the text empty.
    for (int y = 1; y < 256; ++y) {
      char b[2] = {static_cast<char>(y), 0};
      int r = lstrcmp(a, b);
      ASSERT_EQ(Sign(r), -Sign(lstrcmp(b, a))) << x << " " << y;
      ASSERT_EQ(r == 0, x == y) << x << " " << y;
    }
  }
}

TEST(Collate, BoundedTextsEndAtTheirLengthOrANul) {
  const char field[4] = {'a', 'b', 'c', 'd'};  // no terminator
  EXPECT_EQ(TextCollate(field, 4, "abcd", 4, false), 0);
  EXPECT_LT(TextCollate(field, 3, "abcd", 4, false), 0);
  // Length 5 covers ab, the NUL and zz, but the comparison stops at the NUL and sees only ab.
  EXPECT_EQ(TextCollate("ab\0zz", 5, "ab", 2, false), 0);
  EXPECT_EQ(TextCollate("ABC", 3, "abc", 3, true), 0);
  // With true as the last argument these two tie; with false case decides, and lower case comes
  // first.
  EXPECT_GT(TextCollate("ABC", 3, "abc", 3, false), 0);
}

}  // namespace

// The conversion memory read from and recorded into Tarvik.ini.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "formula/unit_memory.h"
#include "platform/os/mem.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"

namespace {

// A failed path lookup is only recorded as a test failure; the function still returns whatever the
// buffer holds.
std::string IniPath() {
  char path[4096];
  EXPECT_TRUE(SettingsDirPath("Tarvik.ini", path, sizeof path));
  return path;
}

// Each test starts from an empty file and ends with allocation failures switched off, so one that
// stops early at an ASSERT cannot pass its failing allocator on to the next.
class UnitMemoryTest : public testing::Test {
 protected:
  void SetUp() override { Put(""); }
  void TearDown() override {
    MemFailOff();
    UnitMemoryFree(&memory_);
  }
  // The cache is dropped after the write so that the next read parses the new bytes and not an
  // earlier copy. Binary mode keeps the line ends as given.
  static void Put(const std::string& text) {
    std::ofstream(IniPath(), std::ios::binary | std::ios::trunc) << text;
    ProfileCacheDrop();
  }
  static std::string Text() {
    std::ifstream in(IniPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Twelve significant digits make the factors comparable as text: 1.0 / 3 prints as
  // 0.333333333333.
  static std::string Describe(const UnitMemoryList& list) {
    std::string out;
    for (int i = 0; i < list.count; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%s=%s:%.12g;", list.entries[i].english, list.entries[i].metric,
                    list.entries[i].factor);
      out += line;
    }
    return out;
  }

  UnitMemory memory_{};
};

// English names are cut to 5 characters and metric names to 11, so LongEnglish becomes LongE. A
// line with no comma, no number or an overflowing one such as 1e999 still makes an entry, with
// factor 0. Blanks around names are trimmed, text after the number is ignored, and the [Tarvik2]
// section adds nothing.
TEST_F(UnitMemoryTest, ReadsBothSections) {
  Put("[Convertable Units]\n"
      "bndl=bund, 2.5\n"
      "LongEnglish=AVeryLongMetricName, 3\n"
      "nocomma=xyz\n"
      "bad=abc, x7\n"
      "huge=abc, 1e999\n"
      "pad=  m2 ,  0.25 rest\n"
      "[Non-convertable Units]\n"
      "bx=bx, 0\n"
      "[Tarvik2]\n"
      "File=x\n");
  ASSERT_EQ(UnitMemoryRead(&memory_), kDone);
  EXPECT_EQ(Describe(memory_.convertible),
            "bndl=bund:2.5;LongE=AVeryLongMe:3;nocom=xyz:0;bad=abc:0;huge=abc:0;pad=m2:0.25;");
  EXPECT_EQ(Describe(memory_.nonConvertible), "bx=bx:0;");

  // The second argument picks the name to compare: 0 the English one, 1 the metric one. That is
  // why "bund" is found with 1 but not with 0.
  const UnitMemoryList& c = memory_.convertible;
  ASSERT_NE(UnitMemoryFind(c, 0, "bndl"), nullptr);
  EXPECT_STREQ(UnitMemoryFind(c, 0, "bndl")->metric, "bund");
  EXPECT_STREQ(UnitMemoryFind(c, 1, "bund")->english, "bndl");
  EXPECT_EQ(UnitMemoryFind(c, 0, "bund"), nullptr);
  EXPECT_EQ(UnitMemoryFind(c, 0, "BNDL"), nullptr);                          // unit names are case-sensitive
  EXPECT_STREQ(UnitMemoryFind(c, 0, "LongEnglish")->metric, "AVeryLongMe");  // cut like the stored name
  EXPECT_STREQ(UnitMemoryFind(c, 1, "AVeryLongMetricName")->english, "LongE");
}

TEST_F(UnitMemoryTest, MissingSectionsAreEmpty) {
  ASSERT_EQ(UnitMemoryRead(&memory_), kDone);
  EXPECT_EQ(memory_.convertible.count, 0);
  EXPECT_EQ(memory_.nonConvertible.count, 0);
  EXPECT_EQ(UnitMemoryFind(memory_.convertible, 0, "x"), nullptr);
}

// The section name decides where the line goes in the file, while the entry goes to whichever list
// is passed. One list therefore ends with three entries from two sections, and the read afterwards
// splits them again.
TEST_F(UnitMemoryTest, RecordsAndReadsBack) {
  UnitMemoryList list{};
  EXPECT_EQ(UnitMemoryRecord(&list, "Convertable Units", 1.0 / 3, "bndl", "bund"), kDone);
  EXPECT_EQ(UnitMemoryRecord(&list, "Convertable Units", 2.5, "TooLongName", "m2"), kDone);
  EXPECT_EQ(UnitMemoryRecord(&list, "Non-convertable Units", 0, "rl", "rl"), kDone);
  EXPECT_EQ(Describe(list), "bndl=bund:0.333333333333;TooLo=m2:2.5;rl=rl:0;");
  EXPECT_EQ(Text(),
            "[Convertable Units]\nbndl=bund, 0.333333333333\nTooLo=m2, 2.5\n"
            "[Non-convertable Units]\nrl=rl, 0\n");
  UnitMemoryListFree(&list);

  ASSERT_EQ(UnitMemoryRead(&memory_), kDone);
  EXPECT_EQ(Describe(memory_.convertible), "bndl=bund:0.333333333333;TooLo=m2:2.5;");
  EXPECT_EQ(Describe(memory_.nonConvertible), "rl=rl:0;");

  // A key the profile cannot hold stays in memory for this conversion.
  EXPECT_EQ(UnitMemoryRecord(&memory_.convertible, "Convertable Units", 2, "[x", "y"), kNotDone);
  EXPECT_NE(UnitMemoryFind(memory_.convertible, 0, "[x"), nullptr);
}

// Finding u299, the last key written, shows that the tail of the key list survives as well as the
// count.
TEST_F(UnitMemoryTest, KeyListsLongerThanTheFirstBuffer) {
  std::string ini = "[Convertable Units]\n";
  for (int i = 0; i < 300; ++i)
    ini += "u" + std::to_string(i) + "=m" + std::to_string(i) + ", " + std::to_string(i) + "\n";
  Put(ini);
  ASSERT_EQ(UnitMemoryRead(&memory_), kDone);
  ASSERT_EQ(memory_.convertible.count, 300);
  EXPECT_STREQ(UnitMemoryFind(memory_.convertible, 0, "u299")->metric, "m299");
}

TEST_F(UnitMemoryTest, OutOfMemoryReleasesTheLists) {
  std::string ini = "[Non-convertable Units]\na=a, 0\n[Convertable Units]\n";
  for (int i = 0; i < 20; ++i) ini += "u" + std::to_string(i) + "=m, 2\n";
  Put(ini);
  // An old file stays parsed in memory between the reads of one pass.
  timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, IniPath().c_str(), old, 0), 0);
  bool failed = false, succeeded = false;
  // Each round lets the failure come one allocation later, until a read gets through. The bound of
  // 400 stops the loop if none does.
  for (long n = 0; n < 400 && !succeeded; ++n) {
    // The cached parse owns blocks too, so it is dropped both before the baseline is taken and
    // before the count is compared.
    ProfileCacheDrop();
    long before = MemLiveBlocks();
    MemFailAfter(n);
    Code c = UnitMemoryRead(&memory_);
    MemFailOff();
    if (c == kOutOfMemory) {
      failed = true;
      EXPECT_EQ(memory_.convertible.entries, nullptr);
      EXPECT_EQ(memory_.nonConvertible.entries, nullptr);
    } else {
      ASSERT_EQ(c, kDone);
      // A kDone alone does not end the loop: all 20 convertible entries must have arrived as well.
      succeeded = memory_.convertible.count == 20;
    }
    UnitMemoryFree(&memory_);
    ProfileCacheDrop();
    EXPECT_EQ(MemLiveBlocks(), before) << n;
  }
  EXPECT_TRUE(failed);
  EXPECT_TRUE(succeeded);

  UnitMemoryList list{};
  // With the very first allocation failing, neither the list nor the file may gain the new entry.
  MemFailAfter(0);
  EXPECT_EQ(UnitMemoryRecord(&list, "Convertable Units", 2, "new", "b"), kOutOfMemory);
  MemFailOff();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(Text().find("new="), std::string::npos);
}

}  // namespace

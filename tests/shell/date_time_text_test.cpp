// Time stamps as text, in local time, around the hours and dates where a
// 12-hour clock or a 32-bit stamp goes wrong.
#include "shell/date_time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

std::string Text(uint32_t stamp) {
  char buf[64];
  DateTimeText(stamp, buf, sizeof buf);
  return buf;
}

// TZ belongs to the whole process, so each test's change has to be undone or later tests would run
// in its zone.
class DateTimeTextTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    saved_ = tz ? tz : "";
    // Kept apart from the text because an unset TZ and an empty one are different, and saved_ is
    // empty for both.
    had_ = tz != nullptr;
  }
  void TearDown() override {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Makes the C library read the restored variable again.
    tzset();
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(DateTimeTextTest, TwelveHourClockFourDigitYearsAndTheStampsAfter2038) {
  setenv("TZ", "UTC0", 1);
  struct Case {
    const char* name;
    uint32_t stamp;
    const char* text;
  };
  const Case cases[] = {
      {"midnight is 12a", 1798761600u, " 1-Jan-2027 12:00:00a"},
      {"a second before midnight", 1798761599u, "31-Dec-2026 11:59:59p"},
      {"noon is 12p", 1798804800u, " 1-Jan-2027 12:00:00p"},
      {"a second before noon", 1798804799u, " 1-Jan-2027 11:59:59a"},
      {"afternoon", 1798824305u, " 1-Jan-2027  5:25:05p"},
      {"last second of signed 32 bits", 2147483647u, "19-Jan-2038  3:14:07a"},
      {"first second after it", 2147483648u, "19-Jan-2038  3:14:08a"},
      {"late in the unsigned range", 4000000000u, " 2-Oct-2096  7:06:40a"},
      {"never", 0u, ""},
  };
  // The afternoon stamp is 62705 seconds past midnight, which is 17:25:05, shown as 5:25:05p with
  // a blank in place of the leading digit.
  for (const Case& c : cases) EXPECT_EQ(Text(c.stamp), c.text) << c.name;
}

TEST_F(DateTimeTextTest, LocalZoneMovesTheDate) {
  // 1 Jan 2027 00:30 UTC is still New Year's Eve five hours west.
  setenv("TZ", "EST5", 1);
  // In a POSIX zone text a positive number means west of UTC, so EST5 takes five hours off and
  // 00:30 becomes 19:30 of the day before.
  EXPECT_EQ(Text(1798763400u), "31-Dec-2026  7:30:00p");
  char small[8];
  // Eight bytes hold seven characters and the closing zero; the result counts the characters
  // written.
  EXPECT_EQ(DateTimeText(1798763400u, small, sizeof small), 7u);
  EXPECT_STREQ(small, "31-Dec-");
}

}  // namespace

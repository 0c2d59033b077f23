// Switching unit fields between systems, custom units included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formula/unit_convert.h"
#include "platform/os/mem.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"

namespace {

std::string IniPath() {
  // EXPECT is used because ASSERT cannot appear in a function that returns a value.
  char path[4096];
  EXPECT_TRUE(SettingsDirPath("Tarvik.ini", path, sizeof path));
  return path;
}

// A name from the unit table gives a coded field; another name is stored as custom text.
UnitField Named(const char* name) {
  UnitField f{};
  UnitFieldSetFromName(&f, kUnitHowOwn, name);
  return f;
}

std::string NameOf(const UnitField& f) {
  char out[kUnitNameSize];
  UnitFieldCurrentName(f, kUnitWhichOwn, out);
  return out;
}

// The answers the user gives, in order, and the questions asked.
struct User {
  struct Reply {
    int choice;
    const char* unit;
    double factor;
  };
  std::vector<Reply> replies;
  std::vector<std::string> asked;  // "unit>target"
};

// Logs the question first, then hands out the next reply. With no reply left it cancels, so an
// unexpected question shows up both in `asked` and as kCancelled.
int UserAsk(void* ctx, const char* unit, int target, UnitConvertAnswer* answer) {
  auto* user = static_cast<User*>(ctx);
  user->asked.push_back(std::string(unit) + ">" + std::to_string(target));
  if (user->replies.empty()) return kUnitAnswerCancel;
  // Taken by value, because the erase below would invalidate a reference to the front element.
  User::Reply r = user->replies.front();
  user->replies.erase(user->replies.begin());
  std::strncpy(answer->unit, r.unit, sizeof answer->unit - 1);
  answer->factor = r.factor;
  return r.choice;
}

class UnitConvertTest : public testing::Test {
 protected:
  void SetUp() override {
    UnitSystemSet(kUnitEnglish);
    // Each entry reads English unit = Metric unit, factor. The factor applies when going to
    // English and is inverted when going to Metric: bndl to bund gives 1 / 2.5, bund to bndl gives
    // 2.5.
    Put("[Convertable Units]\nbndl=bund, 2.5\nLF=lnm, 3.28084\nsame=twin, 0\n"
        "[Non-convertable Units]\nrl=rl, 0\n");
    g_hookUnitConvertAsk.Set(UserAsk, &user_);
  }
  void TearDown() override {
    g_hookUnitConvertAsk.Reset();
    // Also turned off here, so that a test leaving early cannot make allocations fail in the next
    // one.
    MemFailOff();
  }
  static void Put(const std::string& text) {
    // The temporary stream closes the file at the end of this statement, so the text is on disk
    // before the cache is dropped and the next lookup reads it.
    std::ofstream(IniPath(), std::ios::binary | std::ios::trunc) << text;
    ProfileCacheDrop();
  }
  // Reads the file directly instead of through the profile cache, to show what was really written.
  static std::string Text() {
    std::ifstream in(IniPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  User user_;
};

TEST_F(UnitConvertTest, RemembersAndTableUnits) {
  struct Case {
    const char* label;
    const char* unit;
    int target;
    Code code;
    const char* after;
    double factor;
  } cases[] = {
      {"table unit", "ft", kUnitMetric, kTrue, "m", 0.3048},
      {"table unit already there", "m", kUnitMetric, kNotDone, "m", 0},
      {"unit of both systems", "box", kUnitMetric, kNotDone, "box", 0},
      {"remembered, to Metric", "bndl", kUnitMetric, kTrue, "bund", 1 / 2.5},
      {"remembered, to English", "bund", kUnitEnglish, kTrue, "bndl", 2.5},
      {"remembered as a table unit", "LF", kUnitMetric, kTrue, "lnm", 1 / 3.28084},
      {"a remembered factor of 0 counts as 1", "same", kUnitMetric, kTrue, "twin", 1},
      {"not convertible", "rl", kUnitMetric, kNotDone, "rl", 0},
      {"the English side only looked up when going to Metric", "bndl", kUnitEnglish, kCancelled, "bndl", 0},
  };
  // No replies are queued, so a case that has to ask ends as kCancelled with one question logged.
  // bndl going to English is such a case: it stands on the English side, while that direction
  // searches the Metric side.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    user_.asked.clear();
    UnitField f = Named(c.unit);
    double factor = 0;
    EXPECT_EQ(UnitFieldConvert(&f, c.target, &factor), c.code);
    EXPECT_EQ(NameOf(f), c.after);
    if (c.code == kTrue) {
      EXPECT_DOUBLE_EQ(factor, c.factor);
    }
    EXPECT_EQ(user_.asked.size(), c.code == kCancelled ? 1u : 0u);
  }
}

TEST_F(UnitConvertTest, AsksAndRecordsTheAnswer) {
  user_.replies = {{kUnitAnswerConvert, "bdl", 4}};
  UnitField f = Named("pall");
  double factor = 0;
  EXPECT_EQ(UnitFieldConvert(&f, kUnitMetric, &factor), kTrue);
  EXPECT_EQ(NameOf(f), "bdl");
  // The answer 4 is stored as given, and the switch to Metric returns its inverse, 1 / 4.
  EXPECT_DOUBLE_EQ(factor, 0.25);
  EXPECT_EQ(user_.asked, std::vector<std::string>{"pall>1"});
  EXPECT_NE(Text().find("pall=bdl, 4\n"), std::string::npos);

  // Going back finds the pair from its metric side without asking.
  EXPECT_EQ(UnitFieldConvert(&f, kUnitEnglish, &factor), kTrue);
  EXPECT_EQ(NameOf(f), "pall");
  EXPECT_DOUBLE_EQ(factor, 4);
  EXPECT_EQ(user_.asked.size(), 1u);

  // To English the typed unit is the English side of the pair.
  user_.replies = {{kUnitAnswerConvert, "crt", 0.5}};
  UnitField g = Named("kist");
  EXPECT_EQ(UnitFieldConvert(&g, kUnitEnglish, &factor), kTrue);
  EXPECT_EQ(NameOf(g), "crt");
  // Going to English the factor is returned without inversion, and the pair is written with the
  // answered unit first.
  EXPECT_DOUBLE_EQ(factor, 0.5);
  EXPECT_NE(Text().find("crt=kist, 0.5\n"), std::string::npos);
}

TEST_F(UnitConvertTest, IgnoreCancelAndUnusableAnswers) {
  user_.replies = {{kUnitAnswerIgnore, "", 0}};
  UnitField f = Named("roll");
  double factor = 7;
  EXPECT_EQ(UnitFieldConvert(&f, kUnitMetric, &factor), kNotDone);
  // Ignoring is recorded as the unit paired with itself and factor 0. The entry matches from
  // either side, so the later switch to English finds it too.
  EXPECT_NE(Text().find("roll=roll, 0\n"), std::string::npos);
  EXPECT_EQ(UnitFieldConvert(&f, kUnitEnglish, &factor), kNotDone);  // remembered: not asked again
  EXPECT_EQ(user_.asked.size(), 1u);
  EXPECT_EQ(NameOf(f), "roll");

  // Snapshot of the file, to show that refused answers leave nothing behind.
  const std::string before = Text();
  struct Reply {
    const char* label;
    User::Reply reply;
  } refused[] = {
      {"cancel", {kUnitAnswerCancel, "x", 2}},
      {"factor 0", {kUnitAnswerConvert, "x", 0}},
      {"negative factor", {kUnitAnswerConvert, "x", -2}},
      {"factor too small to turn round", {kUnitAnswerConvert, "x", 1e-310}},
      {"no unit", {kUnitAnswerConvert, "", 2}},
      {"an answer no dialog gives", {7, "x", 2}},
  };
  // Each refused answer leaves the field and the file alone. The factor 1e-310 is positive, but
  // its inverse exceeds the range of a double and becomes infinite.
  for (const Reply& r : refused) {
    user_.replies = {r.reply};
    UnitField g = Named("tub");
    EXPECT_EQ(UnitFieldConvert(&g, kUnitMetric, &factor), kCancelled) << r.label;
    EXPECT_EQ(NameOf(g), "tub") << r.label;
  }
  EXPECT_EQ(Text(), before);

  // Without a user interface nothing is decided.
  g_hookUnitConvertAsk.Reset();
  UnitField g = Named("tub");
  EXPECT_EQ(UnitFieldConvert(&g, kUnitMetric, &factor), kCancelled);
}

TEST_F(UnitConvertTest, OutOfMemoryStops) {
  long before = MemLiveBlocks();
  UnitField f = Named("bndl");
  double factor = 0;
  MemFailAfter(0);
  EXPECT_EQ(UnitFieldConvert(&f, kUnitMetric, &factor), kOutOfMemory);
  MemFailOff();
  EXPECT_EQ(NameOf(f), "bndl");
  // Blocks held by the profile cache would count as live, so it is emptied before the comparison.
  ProfileCacheDrop();
  EXPECT_EQ(MemLiveBlocks(), before);
}

}  // namespace

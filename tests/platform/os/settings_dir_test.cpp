/*
 * Checks where settings are kept and how file names are built from that place. The settings
 * directory is chosen from environment variables and then remembered, so each test that changes
 * one calls SettingsDirReset before asking again. The other tests cover old backslash names, the
 * splitting of paths into name and extension, and temporary names, which are reserved by creating
 * the file.
 */
#include "platform/os/settings_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/os/file.h"
#include "platform/os/temp_name.h"
#include "support/temp_dir.h"

namespace {

// Restores the environment the test main set up.
class SettingsDirEnv : public testing::Test {
 protected:
  void SetUp() override { saved_ = std::getenv("TARVIK_HOME"); }
  void TearDown() override {
    setenv("TARVIK_HOME", saved_.c_str(), 1);
    SettingsDirReset();
  }
  std::string saved_;
  TempDir dir_;
};

TEST_F(SettingsDirEnv, ChosenFromTheEnvironment) {
  // The trailing slash has to go, or joined paths would hold two.
  setenv("TARVIK_HOME", dir_.File("home/").c_str(), 1);
  SettingsDirReset();
  EXPECT_EQ(std::string(SettingsDir()), dir_.File("home"));
  struct stat st;
  EXPECT_EQ(stat(SettingsDir(), &st), 0);  // created on first use

  // TARVIK_HOME comes before XDG_CONFIG_HOME, and that before HOME, so each must be unset for the
  // next to show. Only TARVIK_HOME is used as it stands; the others get a subdirectory.
  unsetenv("TARVIK_HOME");
  setenv("XDG_CONFIG_HOME", dir_.File("xdg").c_str(), 1);
  SettingsDirReset();
  EXPECT_EQ(std::string(SettingsDir()), dir_.File("xdg/tarvik"));

  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", dir_.path(), 1);
  SettingsDirReset();
  EXPECT_EQ(std::string(SettingsDir()), dir_.File(".config/tarvik"));
}

TEST_F(SettingsDirEnv, OldNames) {
  char out[512];
  struct Case {
    const char* name;
    const char* expected;  // with "@" for the base directory
  } cases[] = {
      {"DB\\DBASE", "@/DB/DBASE"},  {"DB/DBASE", "@/DB/DBASE"},     {"C:\\EST\\JOB.EST", "/EST/JOB.EST"},
      {"/abs/x.dbd", "/abs/x.dbd"}, {"Tarvik.ini", "@/Tarvik.ini"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(PathFromOld(c.name, "/base", out, sizeof out)) << c.name;
    std::string expected = c.expected;
    if (expected[0] == '@') expected = "/base" + expected.substr(1);
    EXPECT_EQ(std::string(out), expected) << c.name;
  }
  ASSERT_TRUE(SettingsDirPath("Tarvik.ini", out, sizeof out));
  EXPECT_EQ(std::string(out), std::string(SettingsDir()) + "/Tarvik.ini");
  // "/base/a-long-name" takes 17 characters and a terminator, more than 12.
  EXPECT_FALSE(PathFromOld("a-long-name", "/base", out, 12));
}

TEST(Path, Parts) {
  EXPECT_EQ(PathNameOffset("/a/b/job.est"), 5u);
  EXPECT_EQ(PathExtensionOffset("/a/b/job.est"), 8u);
  // Without an extension the offset is the length of the path, 8 here, so a new extension can be
  // written at that place.
  EXPECT_EQ(PathExtensionOffset("/a.d/job"), 8u);  // a dot in a directory is no extension
  char out[64];
  ASSERT_TRUE(PathWithExtension("/a/job.est", ".ebk", out, sizeof out));
  EXPECT_STREQ(out, "/a/job.ebk");
  ASSERT_TRUE(PathWithExtension("DB/DBASE", ".dbd", out, sizeof out));
  EXPECT_STREQ(out, "DB/DBASE.dbd");
  EXPECT_FALSE(PathWithExtension("/a/job.est", ".ebk", out, 5));
}

TEST(TempName, ReservesUniqueNames) {
  char a[512], b[512];
  ASSERT_TRUE(TempFileName("Estimate", a, sizeof a));
  ASSERT_TRUE(TempFileName("Estimate", b, sizeof b));
  EXPECT_STRNE(a, b);
  std::string name = a + PathNameOffset(a);
  EXPECT_EQ(name.substr(0, 3), "Est");
  // Three letters of the prefix, four characters that vary and ".tmp": 11 in all.
  EXPECT_EQ(name.size(), 3u + 4u + 4u);
  EXPECT_EQ(name.substr(7), ".tmp");
  EXPECT_TRUE(FileExists(a));
  EXPECT_EQ(FileDelete(a), kFileOk);
  EXPECT_EQ(FileDelete(b), kFileOk);
}

}  // namespace

// The first start: no database in a fresh settings directory, so the startup
// open makes the default one from the installed sample.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "itemdb/item_db_access.h"
#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/item_db_status.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"
#include "support/temp_dir.h"

namespace {

// Gives each test a fresh settings directory and a separate sample directory, both passed to the
// code under test through environment variables.
class SampleFirstStartTest : public testing::Test {
 protected:
  void SetUp() override {
    // The old value is kept for TearDown, so TARVIK_HOME must be set before the test runs.
    settings_ = std::getenv("TARVIK_HOME");
    setenv("TARVIK_HOME", home_.path(), 1);
    // Runs after the variable is changed, here and in TearDown, so that the start-up code sees the
    // new directory.
    CoreInit();
    // The installed sample: one division, and read-only as an installed file is.
    std::string sample = sample_.File("DBASE");
    ASSERT_EQ(ItemDbCreate(sample.c_str()), kDone);
    ASSERT_EQ(ItemDbOpen(sample.c_str(), 'x'), kDone);
    ASSERT_EQ(Create(1, "General Requirements"), kDbOkay);
    ASSERT_EQ(ItemDbClose(), kDone);
    // The files become read-only only after the division is stored and the database closed, since
    // both steps still need to write.
    for (const char* ext : {".db", ".dbd"}) ASSERT_EQ(chmod((sample + ext).c_str(), 0444), 0);
    setenv("TARVIK_SAMPLE_DIR", sample_.path(), 1);
  }
  void TearDown() override {
    // The database is shut down while the variables still point to the test's directories.
    ItemDbShutdown();
    unsetenv("TARVIK_SAMPLE_DIR");
    setenv("TARVIK_HOME", settings_.c_str(), 1);
    CoreInit();
  }

  static DbStatus Create(int32_t code, const char* name) {
    DbHeading h{};
    h.code = code;
    // One byte less than the field is copied into a zeroed heading, so a long name is cut and
    // still ends in a NUL.
    std::strncpy(h.name, name, sizeof h.name - 1);
    return DbRecordCreate(kDbFirst, R_DIVISION, &h, sizeof h);
  }
  // A successful find also makes that division the current record.
  static bool Has(int32_t code) { return DbKeyFind(kDbFirst, DIV_CODE, &code) == kDbOkay; }

  TempDir home_;
  TempDir sample_;
  std::string settings_;
};

TEST_F(SampleFirstStartTest, OpensAWritableCopyOfTheSample) {
  ASSERT_EQ(ItemDbStartupOpen(), kDone);
  EXPECT_STREQ(ItemDbName(), "DB\\DBASE");
  EXPECT_TRUE(Has(1)) << "the sample's division";
  // The startup open alone is not relied on for writing: write access is asked for first, and mode
  // 'x' confirms it before the new division is created.
  ASSERT_EQ(ItemDbAllowWrites(), kDone);
  EXPECT_EQ(ItemDbMode(), 'x');
  EXPECT_EQ(Create(2, "Site Work"), kDbOkay);
  ASSERT_EQ(ItemDbClose(), kDone);

  // The next start opens the user's database, not a new copy.
  ASSERT_EQ(ItemDbStartupOpen(), kDone);
  // Division 2 exists only in the copy, so finding it shows that the copy was not made again.
  EXPECT_TRUE(Has(2));
  ASSERT_EQ(ItemDbClose(), kDone);

  // Opened as shared, since the sample's files no longer allow writing.
  ASSERT_EQ(ItemDbOpen(sample_.File("DBASE").c_str(), 's'), kDone);
  EXPECT_TRUE(Has(1));
  EXPECT_FALSE(Has(2)) << "the sample stays as installed";
}

// The first start says in one line where the built-in master password is
// changed or switched off; later starts, or a master password of the user's
// own, say nothing.
TEST_F(SampleFirstStartTest, TheFirstStartTellsWhereTheMasterPasswordIsSet) {
  static std::vector<std::string> notes;
  notes.clear();
  g_hookItemDbNotice.Set([](void*, const char* text, uint32_t) { notes.push_back(text); });
  ASSERT_EQ(ItemDbStartupOpen(), kDone);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("MasterPassword in section Tarvik2 of Tarvik.ini"), std::string::npos) << notes[0];
  EXPECT_EQ(notes[0].find('\n'), std::string::npos);
  ASSERT_EQ(ItemDbClose(), kDone);
  ASSERT_EQ(ItemDbStartupOpen(), kDone);
  EXPECT_EQ(notes.size(), 1u) << "only the first start";
  ASSERT_EQ(ItemDbClose(), kDone);

  TempDir other;
  setenv("TARVIK_HOME", other.path(), 1);
  CoreInit();
  notes.clear();
  g_hookItemDbNotice.Set([](void*, const char* text, uint32_t) { notes.push_back(text); });
  ASSERT_TRUE(WritePrivateProfileString("Tarvik2", "MasterPassword", "mine", "Tarvik.ini"));
  ASSERT_EQ(ItemDbStartupOpen(), kDone);
  EXPECT_TRUE(notes.empty());
}

TEST_F(SampleFirstStartTest, WithoutASampleTheOpenReportsAsBefore) {
  unsetenv("TARVIK_SAMPLE_DIR");
  // The engine's open error is expected in the form ItemDbStatusMessage gives it, not as the raw
  // engine status.
  EXPECT_EQ(ItemDbStartupOpen(), ItemDbStatusMessage(kDbOpenError));
  EXPECT_FALSE(ItemDbIsOpen());
}

}  // namespace

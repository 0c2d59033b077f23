/*
 * Checks that the sample database, a .db file and its .dbd dictionary, is copied to a target name
 * either as a complete pair or not at all. Most tests build a sample and an empty home in
 * temporary directories, run the install and compare its code with a listing of the whole tree, so
 * stray files and directories show up too. A fault plan makes single file operations fail in turn.
 * That plan and the TARVIK_ variables outlast a test, so the fixture resets them afterwards.
 */
#include "platform/os/sample_db_install.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/core_init.h"
#include "platform/os/file_fault.h"
#include "platform/os/message_ids.h"
#include "platform/os/settings_dir.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Plain text is enough because the tests only compare bytes, and the two texts differ so that
// swapped files would be noticed.
constexpr char kData[] = "SQLite format 3 and the pages of the sample";
constexpr char kDict[] = "the dictionary of the sample\n";

class SampleDbInstallTest : public testing::Test {
 protected:
  void SetUp() override {
    Put(sample_.File("DBASE.db"), kData);
    Put(sample_.File("DBASE.dbd"), kDict);
    // Neither DB nor sub exists yet, so the install has to make both. The name has no extension;
    // the install adds .db and .dbd.
    target_ = home_.File("DB/sub/DBASE");
    // TARVIK_HOME must be set before the tests run, since a std::string cannot be assigned a null
    // pointer.
    settings_ = std::getenv("TARVIK_HOME");
  }
  void TearDown() override {
    FileFaultRemove();
    unsetenv("TARVIK_SAMPLE_DIR");
    setenv("TARVIK_HOME", settings_.c_str(), 1);
    // Comes last, once the faults are gone and the environment is back.
    CoreInit();
  }

  static void Put(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every file and directory under `dir`, relative to it, in one line.
  static std::string Tree(const std::string& dir) {
    std::vector<std::string> names;
    // With an error code, a directory that cannot be opened gives an empty listing instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
      names.push_back(fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
    // Directory iteration has no fixed order, so the names are sorted to give one comparable line
    // such as "DB/ DB/DBASE.db".
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
    return all;
  }
  Code Install() { return SampleDbInstall(sample_.path(), target_.c_str()); }

  TempDir sample_;
  TempDir home_;
  std::string target_;
  std::string settings_;  // the run's settings directory
};

TEST_F(SampleDbInstallTest, CopiesIntoMissingDirectoriesOnce) {
  ASSERT_EQ(Install(), kDone);
  EXPECT_EQ(Contents(target_ + ".db"), kData);
  EXPECT_EQ(Contents(target_ + ".dbd"), kDict);
  EXPECT_EQ(access((target_ + ".db").c_str(), W_OK), 0) << "the user's copy is writable";
  EXPECT_EQ(Tree(home_.path()), "DB/ DB/sub/ DB/sub/DBASE.db DB/sub/DBASE.dbd") << "no temporary file is left";

  // A database that is there is the user's own: never replaced.
  Put(target_ + ".db", "edited");
  EXPECT_EQ(Install(), kAlreadyDone);
  EXPECT_EQ(Contents(target_ + ".db"), "edited");
}

// Links planted at the names a copy could be made under are never written
// through: the files they point at stay as they were.
TEST_F(SampleDbInstallTest, PlantedLinksAreNotFollowed) {
  TempDir home;
  std::string target = home.File("DBASE");
  std::string victim = home.File("victim");
  Put(victim, "the victim's bytes");
  for (const char* side : {".db.sample~", ".dbd.sample~", ".db.sample~.new~"})
    ASSERT_EQ(symlink(victim.c_str(), (target + side).c_str()), 0);
  // The links must not stop the copy either: it still has to finish with both files in place.
  ASSERT_EQ(SampleDbInstall(sample_.path(), target.c_str()), kDone);
  EXPECT_EQ(Contents(victim), "the victim's bytes");
  EXPECT_EQ(Contents(target + ".db"), kData);
  EXPECT_EQ(Contents(target + ".dbd"), kDict);
}

TEST_F(SampleDbInstallTest, PartOfADatabaseIsLeftAlone) {
  struct Case {
    const char* name;
    const char* present;
  } cases[] = {
      {"data file only", ".db"},
      {"dictionary only", ".dbd"},
      {"journal only", ".db-journal"},
  };
  for (const Case& c : cases) {
    TempDir home;
    std::string target = home.File("DBASE");
    Put(target + c.present, "mine");
    EXPECT_EQ(SampleDbInstall(sample_.path(), target.c_str()), kNotDone) << c.name;
    EXPECT_EQ(Tree(home.path()), std::string("DBASE") + c.present) << c.name;
    EXPECT_EQ(Contents(target + c.present), "mine") << c.name;
  }
}

TEST_F(SampleDbInstallTest, IncompleteSampleCopiesNothing) {
  for (const char* gone : {"DBASE.db", "DBASE.dbd"}) {
    TempDir sample;
    Put(sample.File("DBASE.db"), kData);
    Put(sample.File("DBASE.dbd"), kDict);
    ASSERT_EQ(unlink(sample.File(gone).c_str()), 0);
    EXPECT_EQ(SampleDbInstall(sample.path(), target_.c_str()), kNotFound) << gone;
    // An empty tree means that not even the target's directories were made before the sample was
    // found incomplete.
    EXPECT_EQ(Tree(home_.path()), "") << gone;
  }
  EXPECT_EQ(SampleDbInstall(home_.File("none").c_str(), target_.c_str()), kNotFound);
  // Longer than the 4096 bytes Linux allows for a path, and refused with a code of its own.
  std::string longName(5000, 'x');
  EXPECT_EQ(SampleDbInstall(sample_.path(), longName.c_str()), kMsgDbPathTooLong);
}

// Every file operation of the copy failing in turn, the last renames (the
// dictionary already in place) included: a failed copy leaves the target
// directory as it was, without the directories it made.
TEST_F(SampleDbInstallTest, FailureLeavesNothingBehind) {
  struct Kind {
    const char* name;
    // Points to the plan's counter for one kind of operation, so a single loop can serve all
    // kinds.
    long FileFaultPlan::*at;
    FileStatus status;
    Code code;
  } kinds[] = {
      {"open", &FileFaultPlan::failOpenAt, kFileIoError, kMsgDatabaseWriteFailed},
      {"read", &FileFaultPlan::failReadAt, kFileIoError, kMsgDatabaseWriteFailed},
      {"write", &FileFaultPlan::failWriteAt, kFileNoSpace, kMsgDatabaseWriteFailed},
      {"commit", &FileFaultPlan::failCommitAt, kFileIoError, kMsgDatabaseWriteFailed},
      {"rename", &FileFaultPlan::failRenameAt, kFileIoError, kMsgDatabaseWriteFailed},
      {"open, out of memory", &FileFaultPlan::failOpenAt, kFileNoMemory, kOutOfMemory},
  };
  for (const Kind& k : kinds) {
    long n = 0;
    // Each round fails a later operation of this kind. When n passes the last one, the copy
    // succeeds, both files are checked and the loop ends.
    for (;; ++n) {
      TempDir home;
      std::string target = home.File("DB/sub/DBASE");
      FileFaultPlan plan;
      plan.*k.at = n;
      plan.status = k.status;
      FileFaultInstall(plan);
      Code c = SampleDbInstall(sample_.path(), target.c_str());
      FileFaultRemove();
      if (c == kDone) {
        EXPECT_EQ(Contents(target + ".db"), kData) << k.name << " " << n;
        EXPECT_EQ(Tree(home.path()), "DB/ DB/sub/ DB/sub/DBASE.db DB/sub/DBASE.dbd") << k.name << " " << n;
        break;
      }
      EXPECT_EQ(c, k.code) << k.name << " " << n;
      EXPECT_EQ(Tree(home.path()), "") << k.name << " failing at " << n;
      // Below an existing directory: it stays, and stays empty.
      ASSERT_TRUE(fs::create_directory(home.File("DB")));
      // The same fault once more, now with DB already there: only directories the install made
      // itself may be removed.
      FileFaultInstall(plan);
      EXPECT_EQ(SampleDbInstall(sample_.path(), target.c_str()), k.code) << k.name << " " << n;
      FileFaultRemove();
      EXPECT_EQ(Tree(home.path()), "DB/") << k.name << " failing at " << n;
    }
    // If n is still 0, the fault never struck and the rounds proved nothing.
    EXPECT_GT(n, 0) << k.name << " never failed the copy";
  }
  EXPECT_EQ(Install(), kDone) << "a later start copies again";
}

TEST_F(SampleDbInstallTest, SampleDirectory) {
  char dir[4096];
  setenv("TARVIK_SAMPLE_DIR", sample_.path(), 1);
  ASSERT_TRUE(SampleDbDir(dir, sizeof dir));
  EXPECT_STREQ(dir, sample_.path());
  char small[8];
  // A path that does not fit is reported as a failure.
  EXPECT_FALSE(SampleDbDir(small, sizeof small));

  // Otherwise "DB" beside the program's directory.
  setenv("TARVIK_SAMPLE_DIR", "", 1);
  ASSERT_TRUE(SampleDbDir(dir, sizeof dir));
  fs::path exe = fs::read_symlink("/proc/self/exe");
  // Paths compare by their text, so the result has to contain the ".." unresolved.
  EXPECT_EQ(fs::path(dir), exe.parent_path() / "../DB");
}

// The startup's copy lands only inside the settings directory.
TEST_F(SampleDbInstallTest, DefaultNameInsideTheSettingsDirectoryOnly) {
  setenv("TARVIK_HOME", home_.path(), 1);
  SettingsDirReset();
  setenv("TARVIK_SAMPLE_DIR", sample_.path(), 1);
  TempDir elsewhere;
  struct Case {
    std::string name;
    Code code;
    // The cases share one directory, so the trees build up and their order matters. "DB/DBASE"
    // finds what "DB\DBASE" installed, which shows that both separators name the same place, and a
    // full path is accepted when it lies inside.
    const char* tree;  // of the settings directory afterwards
  } cases[] = {
      {elsewhere.File("DBASE"), kNotFound, ""},
      {"..\\outside\\DBASE", kNotFound, ""},
      {"DB\\..\\..\\DBASE", kNotFound, ""},
      {"DB\\DBASE", kDone, "DB/ DB/DBASE.db DB/DBASE.dbd"},
      {"DB/DBASE", kAlreadyDone, "DB/ DB/DBASE.db DB/DBASE.dbd"},
      {home_.File("Own"), kDone, "DB/ DB/DBASE.db DB/DBASE.dbd Own.db Own.dbd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SampleDbInstallDefault(c.name.c_str()), c.code) << c.name;
    EXPECT_EQ(Tree(home_.path()), c.tree) << c.name;
  }
  EXPECT_EQ(Tree(elsewhere.path()), "");

  // The lookup now falls back to the DB directory beside the test program's own, which must hold
  // no sample for this check to pass.
  unsetenv("TARVIK_SAMPLE_DIR");
  EXPECT_EQ(SampleDbInstallDefault("Other"), kNotFound) << "no sample beside this program";
}

}  // namespace

/*
 * Opens, closes and mis-opens item databases and checks the code that comes back, what stays open,
 * and which settings decide the outcome. The open database belongs to the whole process: no call
 * passes a handle, so each test depends on the fixture shutting down and on explicit closes. The
 * fixtures build on each other: one records the listeners' calls, the next picks the backend from
 * the test parameter, and the last keeps to the server. Most failures are provoked on real files
 * or schemas, by planting, damaging, locking or removing what the open is about to read.
 */
#include "itemdb/item_db_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "item_db_fixture.h"
#include "itemdb/item_db_access.h"
#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_signature.h"
#include "itemdb/item_db_status.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"

namespace {

// Puts listeners on the three hooks that log into events_, so that a test can compare the order of
// calls as one string.
class ItemDbOpenTest : public ItemDbTest {
 protected:
  void SetUp() override {
    ItemDbTest::SetUp();
    // The log is static and outlives a test, so entries from the test before must go. If the base
    // SetUp skips, it returns only from itself and these lines still run, but the test body does
    // not.
    events_.clear();
    g_hookItemDbFormulaListDrop.Set([](void*) { events_.push_back("drop"); });
    g_hookItemDbFormulaListLoad.Set([](void*) { events_.push_back("load"); });
    g_hookItemDbTakeoffRefresh.Set([](void*) { events_.push_back("refresh"); });
  }
  // Joins the log with spaces and empties it, so each call tells only what happened since the one
  // before.
  static std::string Events() {
    std::string s;
    for (const std::string& e : events_) s += (s.empty() ? "" : " ") + e;
    events_.clear();
    return s;
  }
  // Reads work: a key search answers.
  static bool Reads() {
    // Either answer will do, since a test may or may not have stored division 1. Any other status,
    // such as kDbNotOpen, means that reading does not work.
    int32_t code = 1;
    DbStatus s = DbKeyFind(kDbFirst, DIV_CODE, &code);
    return s == kDbOkay || s == kDbNotFound;
  }

  // Static so that the listeners need no capture. They stay set after a test, and a late call then
  // finds no destroyed fixture.
  static std::vector<std::string> events_;
};
std::vector<std::string> ItemDbOpenTest::events_;

// The same on a database file and on a server.
class ItemDbOpenBothTest : public ItemDbOpenTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which reads server_ to choose between a file and a schema.
    server_ = GetParam();
    ItemDbOpenTest::SetUp();
  }
};
INSTANTIATE_TEST_SUITE_P(Backends, ItemDbOpenBothTest, testing::Bool(), BackendName);

TEST_P(ItemDbOpenBothTest, ModesAndWriteAccess) {
  // With nothing open the two checks already differ: ItemDbWriteAccess gives the reason, while
  // ItemDbEditCheck turns each refusal tested here into kMsgNeedWriteAccess.
  EXPECT_EQ(ItemDbWriteAccess(), kMsgNoDatabase);
  EXPECT_EQ(ItemDbEditCheck(), kMsgNeedWriteAccess);
  EXPECT_FALSE(ItemDbMenu().open);

  struct Case {
    char mode;
    Code access;
    bool writable;
  } cases[] = {{'s', kMsgNeedExclusive, false}, {'x', kDone, true}, {'o', kDone, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(Open(c.mode), kDone) << c.mode;
    EXPECT_EQ(ItemDbMode(), c.mode);
    EXPECT_EQ(ItemDbWriteAccess(), c.access) << c.mode;
    EXPECT_EQ(ItemDbEditCheck(), c.access == kDone ? kDone : kMsgNeedWriteAccess) << c.mode;
    EXPECT_TRUE(ItemDbMenu().open);
    EXPECT_EQ(ItemDbMenu().writable, c.writable);
    EXPECT_TRUE(Reads());
    // The mode letter serves as the division code, 115 for 's', 120 for 'x' and 111 for 'o', so no
    // pass collides with a record written by an earlier one.
    DbHeading d = Heading(c.mode, "General");
    // Goes straight to the engine, past the access checks above, so the refusal in shared mode
    // does not rest on callers asking first.
    EXPECT_EQ(DbRecordCreate(kDbFirst, R_DIVISION, &d, sizeof d) == kDbOkay, c.writable) << c.mode;
    EXPECT_EQ(ItemDbClose(), kDone);
    EXPECT_FALSE(ItemDbIsOpen());
    EXPECT_EQ(ItemDbMode(), '\0');
  }
  EXPECT_EQ(ItemDbClose(), kDone) << "closing nothing";
}

TEST_P(ItemDbOpenBothTest, ListenersHearOpenAndClose) {
  ASSERT_EQ(Open('s'), kDone);
  // Nothing was open before, yet the open begins with the drop and refresh of a close, and only
  // then loads and refreshes again.
  EXPECT_EQ(Events(), "drop refresh load refresh");
  ASSERT_EQ(ItemDbClose(), kDone);
  EXPECT_EQ(Events(), "drop refresh");
}

// What the dictionary says decides before the engine is asked.
TEST_F(ItemDbOpenTest, DictionaryCheck) {
  // The text after the padding is not enough by itself: the signature alone is 13 bytes and is
  // refused as "short", while the same line after 300 spaces, 313 bytes in all, is accepted.
  const std::string pad(300, ' ');
  struct Case {
    const char* what;
    std::string dictionary;  // empty: no dictionary file
    char mode;
    Code expected;
  } cases[] = {
      {"no dictionary, shared", "", 's', kDone},
      {"no dictionary, exclusive", "", 'x', kMsgDatabaseLockedExclusive},
      {"no dictionary, one-user", "", 'o', kMsgDatabaseLockedExclusive},
      {"this schema", pad + "R_TARVIK_200\n", 'x', kDone},
      {"short", "R_TARVIK_200\n", 's', kMsgNotOurDatabase},
      {"earlier schema", pad + "R_TAKEOFF\nR_VENDOR\n", 's', kMsgDatabaseTooOld},
      {"earlier with this signature too", pad + "R_TARVIK_200\nR_TAKEOFF\nR_VENDOR\n", 'x', kMsgDatabaseTooOld},
      {"neither", pad + "R_ITEM\n", 's', kMsgNotOurDatabase},
  };
  for (const Case& c : cases) {
    // For the first row this removes the dictionary that ItemDbCreate wrote. For the next two it
    // is already gone, and the failing unlink does not matter.
    if (c.dictionary.empty())
      unlink((name_ + ".dbd").c_str());
    else
      Dictionary(c.dictionary);
    EXPECT_EQ(Open(c.mode), c.expected) << c.what;
    EXPECT_EQ(ItemDbIsOpen(), c.expected == kDone) << c.what;
    if (c.expected == kDone) {
      EXPECT_TRUE(Reads()) << c.what;
    }
    // Also called after a refused open, where it has nothing to close and must still answer kDone.
    EXPECT_EQ(ItemDbClose(), kDone) << c.what;
  }
}

TEST_F(ItemDbOpenTest, AFailedOpenLeavesNothingOpen) {
  ASSERT_EQ(Open('x'), kDone);
  // The name has no dictionary, which in exclusive mode reads as locked. The database opened just
  // before is not kept: a failed open of another name closes it too.
  EXPECT_EQ(ItemDbOpen(dir_.File("missing").c_str(), 'x'), kMsgDatabaseLockedExclusive);
  EXPECT_FALSE(ItemDbIsOpen());
  // Asks the engine itself, so a database left open below ItemDbIsOpen would show.
  EXPECT_EQ(DbKeyFirst(kDbFirst, DIV_CODE), kDbNotOpen);

  // The dictionary is there but the engine's file is not: the engine's message.
  ASSERT_EQ(Open('x'), kDone);
  std::string other = dir_.File("other");
  FILE* f = std::fopen((other + ".dbd").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Passes the dictionary check, so the open gets as far as the engine, which finds no data file.
  std::fputs((std::string(300, ' ') + "R_TARVIK_200\n").c_str(), f);
  std::fclose(f);
  EXPECT_EQ(ItemDbOpen(other.c_str(), 's'), ItemDbStatusMessage(kDbOpenError));
  EXPECT_FALSE(ItemDbIsOpen());
  EXPECT_EQ(DbKeyFirst(kDbFirst, DIV_CODE), kDbNotOpen);
}

// What is wrong with the files decides the message: a data file of another
// schema is not ours, a damaged one gets the engine's message, and neither is
// "locked" by another user. A dictionary that is a directory cannot be
// opened: shared mode goes on without it.
TEST_F(ItemDbOpenTest, WrongOrDamagedFilesAreNotLocked) {
  const std::string signature = std::string(300, ' ') + "R_TARVIK_200\n";
  const std::string other = dir_.File("other");
  const char kOtherSchema[] =
      "R_THING\nSYSTEM\n\nrecord R_THING 4\n  K long unique\nrecord SYSTEM 0 system\n\n"
      "set SYSTEM_TO_THING SYSTEM R_THING last\n";
  // The length leaves out the terminating zero of the array.
  ASSERT_EQ(DbCreate(other.c_str(), kOtherSchema, sizeof kOtherSchema - 1), kDbOkay);
  // The dictionary claims this schema, so only the data file can give the mismatch away.
  FILE* f = std::fopen((other + ".dbd").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(signature.c_str(), f);
  std::fclose(f);
  for (char mode : {'s', 'x'}) {
    EXPECT_EQ(ItemDbOpen(other.c_str(), mode), kMsgNotOurDatabase) << mode;
    EXPECT_FALSE(ItemDbIsOpen());
  }

  // Damaged past its header: the engine's corruption message.
  ItemDbShutdown();
  f = std::fopen((name_ + ".db").c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  // Overwrites bytes 100 to 3099 and leaves the first 100 as they were. The shutdown above comes
  // first so that the engine does not have the file open meanwhile.
  std::fseek(f, 100, SEEK_SET);
  for (int i = 0; i < 3000; ++i) std::fputc(0xA5, f);
  std::fclose(f);
  for (char mode : {'s', 'x'}) {
    Code c = Open(mode);
    EXPECT_GE(c, kFirstEngineMessage) << mode;
    EXPECT_LE(c, kLastEngineMessage) << mode;
    EXPECT_FALSE(ItemDbIsOpen());
  }

  // A journal planted as a link: an access failure, and the victim untouched.
  ItemDbShutdown();
  const std::string linked = dir_.File("linked"), victim = dir_.File("victim");
  ASSERT_EQ(ItemDbCreate(linked.c_str()), kDone);
  f = std::fopen(victim.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("victim data\n", f);
  std::fclose(f);
  ASSERT_EQ(symlink(victim.c_str(), (linked + ".db-journal").c_str()), 0);
  for (char mode : {'s', 'x'}) {
    EXPECT_EQ(ItemDbOpen(linked.c_str(), mode), ItemDbStatusMessage(kDbOpenError)) << mode;
    EXPECT_FALSE(ItemDbIsOpen());
  }
  struct stat st;
  ASSERT_EQ(stat(victim.c_str(), &st), 0);
  // The text written above is 12 bytes, so nothing was appended or cut through the link.
  EXPECT_EQ(st.st_size, 12);

  ItemDbShutdown();
  const std::string fresh = dir_.File("fresh");
  ASSERT_EQ(ItemDbCreate(fresh.c_str()), kDone);
  ASSERT_EQ(unlink((fresh + ".dbd").c_str()), 0);
  // A directory now stands under the dictionary's name, and the three modes answer as they do when
  // there is no dictionary at all.
  ASSERT_EQ(mkdir((fresh + ".dbd").c_str(), 0700), 0);
  EXPECT_EQ(ItemDbOpen(fresh.c_str(), 's'), kDone);
  EXPECT_EQ(ItemDbOpen(fresh.c_str(), 'x'), kMsgDatabaseLockedExclusive);
  EXPECT_EQ(ItemDbOpen(fresh.c_str(), 'o'), kMsgDatabaseLockedExclusive);
}

TEST_F(ItemDbOpenTest, ALockedDictionaryIsReported) {
  OsFile* holder = nullptr;
  // A dictionary that is held differs from one that is missing: shared mode does not go on without
  // it.
  ASSERT_EQ(FileOpen((name_ + ".dbd").c_str(), OF_READWRITE, &holder), kFileOk);
  EXPECT_EQ(Open('s'), kMsgDictionaryLocked);
  EXPECT_FALSE(ItemDbIsOpen());
  FileClose(holder);
  EXPECT_EQ(Open('s'), kDone);
}

// Every allocation of the first open failing in turn: each failure is a
// message, leaves nothing open and leaks nothing.
TEST_F(ItemDbOpenTest, OutOfMemoryDuringTheOpen) {
  // Cached profile text would count as live blocks, so the cache is dropped before the baseline
  // and again before each comparison.
  ProfileCacheDrop();
  const long blocks = MemLiveBlocks();
  Code c = kOutOfMemory;
  int n = 0;
  // The failure comes one allocation later each round until an open succeeds, with 500 as the
  // bound if none does. Even rounds open shared and odd ones exclusive, so each position is tried
  // in one mode only. The first value of c serves just to enter the loop.
  for (; n < 500 && c != kDone; ++n) {
    MemFailAfter(n);
    c = Open(n % 2 ? 'x' : 's');
    // Switched off before the checks, whose own allocations must not fail.
    MemFailOff();
    if (c == kDone) break;
    EXPECT_GE(c, kFirstMessage) << n;
    EXPECT_FALSE(ItemDbIsOpen()) << n;
    EXPECT_EQ(DbKeyFirst(kDbFirst, DIV_CODE), kDbNotOpen) << n;
    ProfileCacheDrop();
    EXPECT_EQ(MemLiveBlocks(), blocks) << "leak after failing allocation " << n;
  }
  EXPECT_EQ(c, kDone) << "opens once memory suffices";
  // An open that succeeded at round 0 would mean that no failure was ever tried.
  EXPECT_GT(n, 0);
  ASSERT_EQ(ItemDbClose(), kDone);
  ProfileCacheDrop();
  EXPECT_EQ(MemLiveBlocks(), blocks);
}

TEST_F(ItemDbOpenTest, StartupOpenAndTheOpenCommand) {
  ASSERT_EQ(ItemDbStartupOpen(), kDone);
  EXPECT_EQ(ItemDbMode(), 's');
  EXPECT_EQ(std::string(ItemDbName()), name_);

  // An empty value is not the same as a missing key: empty names no database, while the key
  // removed below by a null value falls back to the default name.
  Setting("Tarvik2", "DefaultDatabase", "");
  EXPECT_EQ(ItemDbStartupOpen(), kMsgNoDefaultDatabase);

  // The default name lies in the settings directory.
  Setting("Tarvik2", "DefaultDatabase", nullptr);
  EXPECT_EQ(ItemDbStartupOpen(), ItemDbStatusMessage(kDbOpenError)) << "no DB/DBASE there yet";
  char path[1024];
  ASSERT_TRUE(SettingsDirPath("DB", path, sizeof path));
  mkdir(path, 0700);
  ASSERT_EQ(ItemDbCreate((std::string(path) + "/DBASE").c_str()), kDone);
  EXPECT_EQ(ItemDbStartupOpen(), kDone);

  // The chosen file, cut at its first '.', becomes the default once it opened.
  std::string chosen = dir_.File("JOB");
  ASSERT_EQ(ItemDbCreate(chosen.c_str()), kDone);
  char name[1024];
  EXPECT_EQ(ItemDbOpenChosen((chosen + ".dbd").c_str(), name, sizeof name), kDone);
  EXPECT_EQ(std::string(name), chosen);
  EXPECT_EQ(Profile("Tarvik2", "DefaultDatabase"), chosen);
  // Only the final extension goes: "JOB.v2.dbd" is the database "JOB.v2".
  ASSERT_EQ(ItemDbCreate((chosen + ".v2").c_str()), kDone);
  EXPECT_EQ(ItemDbOpenChosen((chosen + ".v2.dbd").c_str(), name, sizeof name), kDone);
  EXPECT_EQ(std::string(name), chosen + ".v2");
  EXPECT_EQ(ItemDbOpenChosen((chosen + ".DBD").c_str(), name, sizeof name), kDone);
  EXPECT_EQ(std::string(name), chosen);
  // The profile still holds JOB from the open before, so a name stored in spite of the failure
  // would show in the next check.
  EXPECT_NE(ItemDbOpenChosen(dir_.File("none.dbd").c_str()), kDone);
  EXPECT_EQ(Profile("Tarvik2", "DefaultDatabase"), chosen) << "only an open that succeeded is stored";
}

TEST_F(ItemDbOpenTest, StartupReportText) {
  struct Case {
    Code code;
    const char* detail;
  } cases[] = {
      {kMsgDbNotOpened, "DB error: database not opened."},
      {kMsgDbSysDetail927, "DB System: ."},
      {kMsgDbError, "DB error."},
      {kMsgDbPageSetup, "DB error: error in page setup (database open or bad param)."},
      {kMsgNotOurDatabase, ""},
      {kMsgNoDefaultDatabase, ""},
  };
  // Engine messages give a line of detail; the last two codes are not the engine's and leave the
  // buffer an empty string.
  for (const Case& c : cases) {
    char out[256];
    ItemDbStartupDetail(c.code, out, sizeof out);
    EXPECT_STREQ(out, c.detail) << c.code;
  }
  char report[512];
  ItemDbStartupReport(kMsgDbSysOpenFile, report, sizeof report);
  EXPECT_STREQ(report,
               "Initialization of Estimate Item Database failed.\nDB System: error opening file.\nPlease select a "
               "database.");
}

TEST(ItemDbStatus, EngineStatusesBecomeMessages) {
  struct Case {
    DbStatus status;
    Code message;
  } cases[] = {
      {kDbOkay, 0},
      {-1, 256},
      {-54, 309},
      {-900, 320},
      {-945, 365},
      {-55, 255},
      {-899, 255},
      {-946, 255},
      {kDbLocked, 255},
      {kDbNotFound, 255},
      {kDbPasswordInName, kMsgDbPasswordInName},
      {kDbBadName, kMsgDbBadConnection},
      {kDbLockSync, kMsgDbLockSession},
  };
  // The rows test both ends of two runs and the values just outside. From -1 to -54 the message is
  // 255 minus the status, so -54 gives 309; from -900 to -945 it is minus the status less 580, so
  // -945 gives 365. The neighbours -55, -899 and -946 fall back to 255.
  for (const Case& c : cases) EXPECT_EQ(ItemDbStatusMessage(c.status), c.message) << c.status;
  // A server gone while the locks are taken says so, rather than "locked".
  EXPECT_EQ(ItemDbLockFailure(kDbNetLost, 's'), ItemDbStatusMessage(kDbNetLost));
  EXPECT_EQ(ItemDbLockFailure(kDbNetError, 'x'), ItemDbStatusMessage(kDbNetError));
}

// A connection string in DefaultDatabase: used as it is, its dictionary read
// from the server, its refusals told by their messages, and what the program
// writes "beside the database" kept in the settings directory.
class ItemDbServerOpenTest : public ItemDbOpenBothTest {};
INSTANTIATE_TEST_SUITE_P(Backends, ItemDbServerOpenTest, testing::Values(true), BackendName);

TEST_P(ItemDbServerOpenTest, ConnectionStringsOpenAsTheyAre) {
  ASSERT_EQ(ItemDbStartupOpen(), kDone);
  EXPECT_EQ(std::string(ItemDbName()), name_);
  char sample[1024];
  ASSERT_TRUE(SettingsDirPath("postgresql:", sample, sizeof sample));
  struct stat st;
  // If the connection string were taken for a path, its first part would turn up as an entry in
  // the settings directory. lstat also sees a link that leads nowhere.
  EXPECT_NE(lstat(sample, &st), 0) << "no sample installed under a connection string";
  char beside[1024];
  ASSERT_TRUE(ItemDbBesideFile("priceupd.txt", beside, sizeof beside));
  char expected[1024];
  ASSERT_TRUE(SettingsDirPath("priceupd.txt", expected, sizeof expected));
  EXPECT_STREQ(beside, expected);
  EXPECT_EQ(ItemDbAllowWrites(), kDone);
  EXPECT_EQ(ItemDbMode(), 'x');

  std::string url = PgTestUrl(&why_);
  // Relies on the test URL beginning with exactly this prefix. What remains is cut at the first
  // '/', leaving host and port for the names built below.
  std::string hostPort = url.substr(std::strlen("postgresql://postgres@"));
  hostPort = hostPort.substr(0, hostPort.find('/'));
  std::string empty = PgTestDatabase(&why_), foreign = PgTestDatabase(&why_);
  // Stores the same dictionary text as the "neither" row of DictionaryCheck, here in a table,
  // while the other schema stays without tables.
  ASSERT_TRUE(
      PgTestExec(foreign,
                 "CREATE TABLE dbschema(id integer PRIMARY KEY, dictionary bytea);"
                 "INSERT INTO dbschema VALUES (1, convert_to(repeat(' ', 300) || 'R_ITEM' || chr(10), 'UTF8'))"));
  struct Case {
    std::string name;
    char mode;
    Code expected;
  } cases[] = {
      {"postgresql://postgres:secret@" + hostPort + "/postgres", 's', kMsgDbPasswordInName},
      {url + "?sslmode", 's', kMsgDbBadConnection},
      {"postgresql://postgres@127.0.0.1:1/postgres", 's', ItemDbStatusMessage(kDbNetError)},
      {"postgresql://postgres@" + hostPort + "/nosuchdb", 's', ItemDbStatusMessage(kDbNetNameNotFound)},
      {empty, 's', ItemDbStatusMessage(kDbInvalidDatabase)},
      {empty, 'x', kMsgDatabaseLockedExclusive},
      {foreign, 's', kMsgNotOurDatabase},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemDbOpen(c.name.c_str(), c.mode), c.expected) << c.name;
    EXPECT_FALSE(ItemDbIsOpen());
  }
  // The merge's check of either side, without an open.
  EXPECT_EQ(ItemDbSchemaCheck(name_.c_str()), kDone);
  EXPECT_EQ(ItemDbSchemaCheck(foreign.c_str()), kMsgNotOurDatabase);
  // Without a dictionary to read, the check answers kNotFound, where the opens above gave the
  // engine's message or "locked" depending on the mode.
  EXPECT_EQ(ItemDbSchemaCheck(empty.c_str()), kNotFound);
  EXPECT_EQ(ItemDbSchemaCheck(dir_.File("DBASE").c_str()), kNotFound) << "no file of that name here";
}

class ItemDbUserIdTest : public ItemDbTest {
 protected:
  static std::string UserId() {
    char id[64];
    ItemDbUserId(id, sizeof id);
    return id;
  }
};

TEST_F(ItemDbUserIdTest, TakenFromTheProfilesOrMade) {
  Setting("network", "ComputerName", "desk7");
  EXPECT_EQ(UserId(), "desk7");

  // Found in system.ini: copied into Tarvik.ini, which the next run reads.
  Setting("network", "ComputerName", "Local");
  // "Local" in Tarvik.ini counts as no name, which is why system.ini is asked.
  Setting("network", "ComputerName", "office3", "system.ini");
  EXPECT_EQ(UserId(), "office3");
  EXPECT_EQ(Profile("network", "ComputerName"), "office3");
  // Changed after the copy was made: getting office3 again proves that Tarvik.ini is read first.
  Setting("network", "ComputerName", "other", "system.ini");
  EXPECT_EQ(UserId(), "office3");

  // Neither: a made one, letters and digits only, kept from then on.
  ForgetProfiles();
  std::string made = UserId();
  ASSERT_GE(made.size(), 4u);
  EXPECT_EQ(made.substr(0, 3), "usr");
  for (char c : made) EXPECT_TRUE(isalnum(static_cast<unsigned char>(c))) << made;
  EXPECT_EQ(Profile("network", "ComputerName"), made);
  EXPECT_EQ(UserId(), made);
}

// Ids from the profiles are cleaned as made ones are, and an empty value
// names nobody in either file: every id the engine gets is one it takes.
TEST_F(ItemDbUserIdTest, IdsFromTheProfilesAreCleaned) {
  // A character that is neither letter nor digit becomes 'x', and the id is cut to 15 characters:
  // the 17 letters of the second row end at 'o'.
  struct Case {
    const char* tarvik;  // nullptr: no key
    const char* system;
    const char* expected;  // nullptr: a made one
  } cases[] = {
      {"desk-7", nullptr, "deskx7"},
      {"abcdefghijklmnopq", nullptr, "abcdefghijklmno"},
      {"", "office3", "office3"},
      {"Local", "my pc", "myxpc"},
      {"", "", nullptr},
  };
  for (const Case& c : cases) {
    // Each id is written back to Tarvik.ini, so without this a row would find the id of the row
    // before.
    ForgetProfiles();
    if (c.tarvik) Setting("network", "ComputerName", c.tarvik);
    if (c.system) Setting("network", "ComputerName", c.system, "system.ini");
    std::string id = UserId();
    if (c.expected)
      EXPECT_EQ(id, c.expected) << c.tarvik;
    else
      EXPECT_EQ(id.substr(0, 3), "usr") << id;
    EXPECT_EQ(DbSetUserId(id.c_str()), kDbOkay) << id;
    // The cleaned form replaces what the profile held, so "desk-7" is stored as "deskx7".
    EXPECT_EQ(Profile("network", "ComputerName"), id);
  }
  // A hyphen in the id no longer makes every open fail.
  ForgetProfiles();
  Setting("network", "ComputerName", "desk-7");
  EXPECT_EQ(Open('s'), kDone);
}

}  // namespace

// The engine in one process: every operation with its status codes and the
// currency each navigation leaves, on both backends (a file, and a schema
// of the test cluster).
#include "platform/dbengine/db_engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dbengine/db_test_schema.h"
#include "platform/os/mem.h"
#include "support/pg_test.h"
#include "support/temp_dir.h"

namespace {

class DbEngineTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    DbStop();
    ASSERT_EQ(DbStart(), kDbOkay);
    name_ = NewName("t");
    if (name_.empty()) GTEST_SKIP() << why_;
    ASSERT_EQ(DbCreate(name_.c_str(), kTestDictionary, sizeof kTestDictionary - 1), kDbOkay);
    ASSERT_EQ(DbOpen(name_.c_str(), "x"), kDbOkay);
    ASSERT_EQ(LockAll(0, 'x'), kDbOkay);
  }
  void TearDown() override { DbStop(); }

  // Creates the group and makes it current, but connects it to no set; tests that need it in
  // S_SYSTEM_GROUP connect it themselves.
  static DbStatus Group(int32_t code, const char* name = "g", int db = 0) {
    TGroup g = MakeGroup(code, name);
    return DbRecordCreate(db, T_GROUP, &g, sizeof g);
  }
  static DbStatus Part(int32_t group, const char* code, double price = 0) {
    TPart p = MakePart(group, code, price);
    return DbRecordCreate(0, T_PART, &p, sizeof p);
  }
  static DbStatus Note(const char* text) {
    TNote n = MakeNote(text);
    return DbRecordCreate(0, T_NOTE, &n, sizeof n);
  }
  static DbStatus FindGroup(int32_t code, int db = 0) { return DbKeyFind(db, G_CODE, &code); }
  static DbStatus FindNote(const char* text) {
    // The whole record is passed as the key, which works because the text is its first field.
    TNote n = MakeNote(text);
    return DbKeyFind(0, N_TEXT, &n);
  }
  static DbStatus FindPart(int32_t group, const char* code) {
    TPart p = MakePart(group, code);
    return DbKeyFind(0, P_KEY, &p);  // the first 10 bytes: the compound key's parts
  }
  // Creates a note and connects it in `set` to the set's current owner.
  static DbStatus ConnectedNote(const char* text, int16_t set) {
    // Relies on kDbOkay being zero: any other status is returned at once. The new note is then the
    // current record, which is what the connect acts on.
    if (DbStatus s = Note(text)) return s;
    return DbMemberConnect(0, set);
  }

  // The current record as text: "G5" a group, "P5/AB" a part, "N:x" a note.
  static std::string Current(int db = 0) {
    // The type is asked for first, because the read needs a buffer of that type's size.
    DbAddress a;
    int16_t type;
    if (DbRecordCurrent(db, &a, &type) != kDbOkay) return "none";
    char buf[64];
    if (type == T_GROUP) {
      TGroup g;
      EXPECT_EQ(DbRecordRead(db, &g, sizeof g), kDbOkay);
      std::snprintf(buf, sizeof buf, "G%d", g.code);
    } else if (type == T_PART) {
      TPart p;
      EXPECT_EQ(DbRecordRead(db, &p, sizeof p), kDbOkay);
      // The precision bounds the code, which may fill its six bytes without a NUL.
      std::snprintf(buf, sizeof buf, "P%d/%.6s", p.group, p.code);
    } else if (type == T_NOTE) {
      TNote n;
      EXPECT_EQ(DbRecordRead(db, &n, sizeof n), kDbOkay);
      std::snprintf(buf, sizeof buf, "N:%.12s", n.text);
    } else {
      return "system";
    }
    return buf;
  }
  // Runs first then next until the end; the records met, blank-separated.
  template <typename First, typename Next>
  static std::string Walk(First first, Next next) {
    std::string out;
    // Any status but kDbOkay ends the walk, so an error shows up as a string that is too short.
    // Current is asked about database 0 only, so walks work for that one alone.
    for (DbStatus s = first(); s == kDbOkay; s = next()) out += (out.empty() ? "" : " ") + Current();
    return out;
  }
  static std::string KeyWalk(int32_t f) {
    return Walk([&] { return DbKeyFirst(0, f); }, [&] { return DbKeyNext(0, f); });
  }
  static std::string KeyWalkBack(int32_t f) {
    return Walk([&] { return DbKeyLast(0, f); }, [&] { return DbKeyPrevious(0, f); });
  }
  static std::string Members(int16_t set) {
    return Walk([&] { return DbMemberFirst(0, set); }, [&] { return DbMemberNext(0, set); });
  }
  // The rest of a walk from the cursor where it stands.
  template <typename Next>
  static std::string Rest(Next next) {
    // Uses next for the first step too, so the record the cursor stands on is not listed.
    return Walk(next, next);
  }
  // Closing drops the current record, the cursors and the set owners, so a test must find or
  // restore what it needs afterwards. An open with "s" goes with mode 'r'.
  void Reopen(const char* type = "x", char mode = 'x') {
    ASSERT_EQ(DbClose(), kDbOkay);
    ASSERT_EQ(DbOpen(name_.c_str(), type), kDbOkay);
    ASSERT_EQ(LockAll(0, mode), kDbOkay);
  }

  static bool Server() { return GetParam(); }
  // The name of a new database: a file of the directory, or a new schema.
  std::string NewName(const char* file) { return Server() ? PgTestDatabase(&why_) : dir_.File(file); }

  TempDir dir_;
  std::string name_, why_;
};

INSTANTIATE_TEST_SUITE_P(Backends, DbEngineTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Server" : "File"; });

// What only a database file has.
class DbFileTest : public DbEngineTest {};
INSTANTIATE_TEST_SUITE_P(Backends, DbFileTest, testing::Values(false),
                         [](const testing::TestParamInfo<bool>&) { return "File"; });

// ---- Setup and opening --------------------------------------------------------------------------------------------

TEST_P(DbEngineTest, SetupCallsCheckTheirArguments) {
  struct Case {
    const char* id;
    DbStatus expected;
  } cases[] = {{"PC12", kDbOkay},
               {"", kDbNoUserId},
               {"a b", kDbBadUserId},
               {"x-1", kDbBadUserId},
               {"ABCDEFGHIJKLMNOP", kDbBadUserId}};
  for (const Case& c : cases) EXPECT_EQ(DbSetUserId(c.id), c.expected) << c.id;
  EXPECT_EQ(DbSetLockManagerMode(4), kDbOkay);
  EXPECT_EQ(DbSetLockManagerMode(1), kDbBadLockManager);
  EXPECT_EQ(DbSetTransactionFile((name_ + ".taf").c_str()), kDbOkay);
  EXPECT_EQ(DbSetTransactionFile(std::string(1001, 'a').c_str()), kDbPathTooLong);
}

TEST_P(DbFileTest, OpenRefusesWhatItCannotUse) {
  ASSERT_EQ(DbClose(), kDbOkay);
  std::FILE* f = std::fopen(dir_.File("junk.db").c_str(), "wb");
  std::fputs("this is not a database, just text long enough to fill a header of one hundred bytes or so..........", f);
  std::fclose(f);
  sqlite3* foreign = nullptr;  // an SQLite file of some other program
  ASSERT_EQ(sqlite3_open(dir_.File("foreign.db").c_str(), &foreign), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(foreign, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(foreign);
  struct Case {
    std::string name;
    const char* type;
    DbStatus expected;
  } cases[] = {
      {dir_.File("missing"), "s", kDbOpenError},
      {dir_.File("junk"), "s", kDbInvalidDatabase},
      {name_, "w", kDbInvalidLock},
      {std::string(1200, 'a'), "s", kDbPathTooLong},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DbOpen(c.name.c_str(), c.type), c.expected) << c.name.substr(0, 40);
    EXPECT_EQ(DbKeyFirst(0, G_CODE), kDbNotOpen) << "after a failed open nothing is open";
  }
  long blocks = MemLiveBlocks();
  MemFailAfter(0);
  EXPECT_EQ(DbOpen(name_.c_str(), "s"), kDbNoMemory);
  MemFailOff();
  ASSERT_EQ(DbOpen(name_.c_str(), "s"), kDbOkay);
  MemFailAfter(0);
  EXPECT_EQ(LockAll(0, 'r'), kDbNoMemory) << "the schema's cursors cannot be had";
  MemFailOff();
  EXPECT_EQ(DbKeyFirst(0, G_CODE), kDbUnlocked) << "the failed lock group left no lock";
  ASSERT_EQ(LockAll(0, 'r'), kDbOkay);
  ASSERT_EQ(DbClose(), kDbOkay);
  EXPECT_EQ(MemLiveBlocks(), blocks) << "nothing leaked";
  ASSERT_EQ(DbOpen(name_.c_str(), "s"), kDbOkay);
  EXPECT_EQ(DbOpen(name_.c_str(), "s"), kDbNotClosed);
  EXPECT_EQ(DbCreate(name_.c_str(), kTestDictionary, sizeof kTestDictionary - 1), kDbOpenError) << "exists";
  DbStop();
  EXPECT_EQ(DbOpen(name_.c_str(), "s"), kDbNotStarted);
}

TEST_P(DbFileTest, CreateWritesTheDictionaryBeside) {
  std::FILE* f = std::fopen((name_ + ".dbd").c_str(), "rb");
  ASSERT_TRUE(f);
  char text[4096];
  size_t n = std::fread(text, 1, sizeof text, f);
  std::fclose(f);
  EXPECT_EQ(std::string(text, n).rfind("R_GROUP\nR_PART\nR_NOTE\nSYSTEM\n\n", 0), 0u);
  DbSchema schema;
  EXPECT_EQ(DbDictionaryRead(text, n, &schema), kDbOkay);
  EXPECT_EQ(DbCreate(dir_.File("bad").c_str(), "R_X\n\n", 5), kDbBadDictionary);
  EXPECT_NE(access(dir_.File("bad.db").c_str(), F_OK), 0) << "nothing made for a bad dictionary";
}

TEST_P(DbEngineTest, OperationsNeedAnOpenLockedDatabase) {
  EXPECT_EQ(DbKeyFirst(1, G_CODE), kDbNotOpen);
  EXPECT_EQ(DbKeyFirst(2, G_CODE), kDbNotOpen);
  EXPECT_EQ(DbLockGroup(1, 1, nullptr), kDbNotOpen);
  ASSERT_EQ(DbRelease(), kDbOkay);
  EXPECT_EQ(DbKeyFirst(0, G_CODE), kDbUnlocked);
  EXPECT_EQ(Group(1), kDbUnlocked);
  ASSERT_EQ(LockAll(0, 'r'), kDbOkay);  // opened "x": every lock group is exclusive
  EXPECT_EQ(Group(1), kDbOkay);
  Reopen("s", 'r');
  EXPECT_EQ(FindGroup(1), kDbOkay);
  EXPECT_EQ(Group(2), kDbExclusiveNeeded);
  EXPECT_EQ(DbRecordDelete(0), kDbExclusiveNeeded);
  EXPECT_EQ(DbMemberConnect(0, S_SYSTEM_GROUP), kDbExclusiveNeeded);
  EXPECT_EQ(DbBatchBegin(0), kDbExclusiveNeeded);
}

TEST_P(DbEngineTest, ArgumentErrors) {
  TGroup g = MakeGroup(1, "g");
  EXPECT_EQ(DbKeyFirst(0, G_NAME), kDbNotKey);
  EXPECT_EQ(DbKeyFirst(0, 47), kDbInvalidField);
  EXPECT_EQ(DbKeyFind(0, 9000, &g), kDbInvalidField);
  EXPECT_EQ(DbRecordCreate(0, 9999, &g, sizeof g), kDbInvalidRecord);
  EXPECT_EQ(DbRecordCreate(0, T_SYSTEM, &g, sizeof g), kDbInvalidRecord);
  EXPECT_EQ(DbRecordCreate(0, T_GROUP, &g, sizeof g - 1), kDbInvalidPointer);
  EXPECT_EQ(DbMemberFirst(0, 20099), kDbInvalidSet);
  EXPECT_EQ(DbRecordRead(0, &g, sizeof g), kDbNoCurrentRecord);
  EXPECT_EQ(DbRecordWrite(0, &g, sizeof g), kDbNoCurrentRecord);
  EXPECT_EQ(DbRecordDelete(0), kDbNoCurrentRecord);
  ASSERT_EQ(Group(1), kDbOkay);
  EXPECT_EQ(DbRecordRead(0, &g, sizeof g - 1), kDbInvalidPointer);
  DbLockRequest bad[] = {{T_GROUP, 'w'}};
  EXPECT_EQ(DbLockGroup(0, 1, bad), kDbInvalidLock);
  DbLockRequest unknown[] = {{12345, 'r'}};
  EXPECT_EQ(DbLockGroup(0, 1, unknown), kDbBadNumber);
}

TEST_P(DbEngineTest, ErrorCallbackHearsEveryFailureAndNothingElse) {
  std::vector<DbStatus> heard;
  DbSetErrorCallback([](void* ctx, DbStatus s) { static_cast<std::vector<DbStatus>*>(ctx)->push_back(s); }, &heard);
  int32_t code = 5;
  EXPECT_EQ(DbKeyFind(0, G_CODE, &code), kDbNotFound);
  EXPECT_EQ(DbKeyFirst(0, G_NAME), kDbNotKey);
  EXPECT_EQ(DbRecordRead(0, &code, sizeof code), kDbNoCurrentRecord);
  EXPECT_EQ(heard, (std::vector<DbStatus>{kDbNotKey, kDbNoCurrentRecord}));
  DbSetErrorCallback(nullptr, nullptr);
}

// ---- Keys ---------------------------------------------------------------------------------------------------------

TEST_P(DbEngineTest, UniqueKeyOrderAndTheCursorAfterAFailedFind) {
  for (int32_t c : {30, -5, 10, 20}) ASSERT_EQ(Group(c), kDbOkay);
  EXPECT_EQ(KeyWalk(G_CODE), "G-5 G10 G20 G30");
  EXPECT_EQ(KeyWalkBack(G_CODE), "G30 G20 G10 G-5");
  EXPECT_EQ(DbKeyNext(0, G_CODE), kDbOkay);
  EXPECT_EQ(Current(), "G10") << "the cursor stayed on the first record at the end of the walk back";

  ASSERT_EQ(FindGroup(20), kDbOkay);
  EXPECT_EQ(Current(), "G20");
  ASSERT_EQ(FindGroup(15), kDbNotFound);
  EXPECT_EQ(Current(), "G20") << "a failed find leaves the current record";
  EXPECT_EQ(DbKeyNext(0, G_CODE), kDbOkay);
  EXPECT_EQ(Current(), "G20") << "next after a failed find: the next greater key";
  ASSERT_EQ(FindGroup(15), kDbNotFound);
  EXPECT_EQ(DbKeyPrevious(0, G_CODE), kDbOkay);
  EXPECT_EQ(Current(), "G10") << "previous after a failed find: the next smaller key";
  ASSERT_EQ(FindGroup(99), kDbNotFound);
  EXPECT_EQ(DbKeyNext(0, G_CODE), kDbEnd);
  ASSERT_EQ(FindGroup(-99), kDbNotFound);
  EXPECT_EQ(DbKeyPrevious(0, G_CODE), kDbEnd);
  EXPECT_EQ(Group(10), kDbDuplicate);
  EXPECT_EQ(KeyWalk(G_CODE), "G-5 G10 G20 G30") << "the duplicate was not created";
}

TEST_P(DbEngineTest, NextWithoutCursorStartsAtTheEnds) {
  for (int32_t c : {2, 1}) ASSERT_EQ(Group(c), kDbOkay);
  EXPECT_EQ(DbKeyNext(0, G_CODE), kDbOkay);
  EXPECT_EQ(Current(), "G1");
  Reopen();
  EXPECT_EQ(DbKeyPrevious(0, G_CODE), kDbOkay);
  EXPECT_EQ(Current(), "G2");
  Reopen();
  ASSERT_EQ(DbRelease(), kDbOkay);
  ASSERT_EQ(DbRecordFirst(0, T_GROUP), kDbUnlocked);
}

TEST_P(DbEngineTest, DuplicateKeysKeepCreationOrderBothWays) {
  // P_CODE allows duplicates; the compound key keeps (group, code) unique.
  ASSERT_EQ(Part(3, "B"), kDbOkay);
  ASSERT_EQ(Part(1, "B"), kDbOkay);
  ASSERT_EQ(Part(2, "A"), kDbOkay);
  ASSERT_EQ(Part(2, "B"), kDbOkay);
  EXPECT_EQ(KeyWalk(P_CODE), "P2/A P3/B P1/B P2/B");
  EXPECT_EQ(KeyWalkBack(P_CODE), "P2/B P1/B P3/B P2/A");
  TPart key = MakePart(0, "B");
  ASSERT_EQ(DbKeyFind(0, P_CODE, key.code), kDbOkay);
  EXPECT_EQ(Current(), "P3/B") << "find gives the first created of equal values";
  EXPECT_EQ(Rest([] { return DbKeyNext(0, P_CODE); }), "P1/B P2/B");
  EXPECT_EQ(KeyWalk(P_GROUP), "P1/B P2/A P2/B P3/B");
}

TEST_P(DbEngineTest, CompoundKeySortsByItsParts) {
  // A signed long, then text bytes up to the NUL, compared unsigned.
  const char* codes[] = {"B", "AB", "ABC", "A", "\xe9"};
  for (int32_t g : {7, -1})
    for (const char* c : codes) ASSERT_EQ(Part(g, c), kDbOkay) << g << c;
  EXPECT_EQ(KeyWalk(P_KEY), "P-1/A P-1/AB P-1/ABC P-1/B P-1/\xe9 P7/A P7/AB P7/ABC P7/B P7/\xe9");
  EXPECT_EQ(Part(7, "AB"), kDbDuplicate);
  EXPECT_EQ(FindPart(7, "ABC"), kDbOkay);
  EXPECT_EQ(Current(), "P7/ABC");
  EXPECT_EQ(FindPart(7, "AA"), kDbNotFound);
  EXPECT_EQ(DbKeyNext(0, P_KEY), kDbOkay);
  EXPECT_EQ(Current(), "P7/AB");

  // Bytes after a text's NUL are no part of the key.
  TPart p = MakePart(7, "AB");
  std::memcpy(p.code + 3, "zz", 2);
  EXPECT_EQ(DbRecordCreate(0, T_PART, &p, sizeof p), kDbDuplicate);
  ASSERT_EQ(DbKeyFind(0, P_KEY, &p), kDbOkay);
  EXPECT_EQ(Current(), "P7/AB");

  // A write that would duplicate the key changes nothing.
  TPart moved = MakePart(7, "B", 9.5);
  EXPECT_EQ(DbRecordWrite(0, &moved, sizeof moved), kDbDuplicate);
  TPart now;
  ASSERT_EQ(DbRecordRead(0, &now, sizeof now), kDbOkay);
  double price = now.price;
  EXPECT_EQ(price, 0.0);
  ASSERT_EQ(FindPart(7, "AB"), kDbOkay);
}

TEST_P(DbEngineTest, KeyCursorSurvivesSetWalksAndFollowsWrites) {
  for (int32_t c : {1, 2, 3, 4}) {
    ASSERT_EQ(Group(c), kDbOkay);
    ASSERT_EQ(DbMemberConnect(0, S_SYSTEM_GROUP), kDbOkay);
  }
  ASSERT_EQ(FindGroup(2), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(ConnectedNote("x", S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(Members(S_SYSTEM_GROUP), "G1 G2 G3 G4");
  EXPECT_EQ(KeyWalk(N_TEXT), "N:x");
  EXPECT_EQ(DbKeyNext(0, G_CODE), kDbOkay);
  EXPECT_EQ(Current(), "G3") << "the group cursor stood on 2 through the walks";

  // The record moves in key order; the cursor goes with it.
  TGroup g = MakeGroup(10, "moved");
  ASSERT_EQ(DbRecordWrite(0, &g, sizeof g), kDbOkay);
  EXPECT_EQ(DbKeyNext(0, G_CODE), kDbEnd);
  EXPECT_EQ(DbKeyPrevious(0, G_CODE), kDbOkay);
  EXPECT_EQ(Current(), "G4");
  EXPECT_EQ(KeyWalk(G_CODE), "G1 G2 G4 G10");
  EXPECT_EQ(Members(S_SYSTEM_GROUP), "G1 G2 G4 G10") << "the set order follows the write too";
}

// ---- Records ------------------------------------------------------------------------------------------------------

TEST_P(DbEngineTest, ReadWriteAndTheRecordTypeWalk) {
  ASSERT_EQ(Part(1, "A", 2.5), kDbOkay);
  ASSERT_EQ(Part(1, "B"), kDbOkay);
  ASSERT_EQ(Part(1, "C"), kDbOkay);
  TPart p = MakePart(1, "B", 7.25, -3);
  std::memcpy(p.desc, "0123456789", 10);  // full width, no NUL
  ASSERT_EQ(FindPart(1, "B"), kDbOkay);
  ASSERT_EQ(DbRecordWrite(0, &p, sizeof p), kDbOkay);
  Reopen();
  ASSERT_EQ(FindPart(1, "B"), kDbOkay);
  TPart back;
  ASSERT_EQ(DbRecordRead(0, &back, sizeof back), kDbOkay);
  EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0) << "the buffer comes back byte for byte";

  auto typeWalk = [] { return Walk([] { return DbRecordFirst(0, T_PART); }, [] { return DbRecordNext(0, T_PART); }); };
  EXPECT_EQ(typeWalk(), "P1/A P1/B P1/C");
  ASSERT_EQ(DbRecordFirst(0, T_PART), kDbOkay);
  ASSERT_EQ(DbRecordNext(0, T_PART), kDbOkay);
  ASSERT_EQ(DbRecordDelete(0), kDbOkay);
  EXPECT_EQ(Current(), "none");
  EXPECT_EQ(DbRecordNext(0, T_PART), kDbOkay) << "the walk goes on after a delete";
  EXPECT_EQ(Current(), "P1/C");
  EXPECT_EQ(DbRecordNext(0, T_PART), kDbEnd);
  EXPECT_EQ(typeWalk(), "P1/A P1/C");
  EXPECT_EQ(Walk([] { return DbRecordFirst(0, T_SYSTEM); }, [] { return DbRecordNext(0, T_SYSTEM); }), "system");
}

TEST_P(DbEngineTest, DeleteRefusesOwnersAndTheSystemRecord) {
  ASSERT_EQ(Group(1), kDbOkay);
  ASSERT_EQ(DbMemberConnect(0, S_SYSTEM_GROUP), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_GROUP_PART), kDbOkay);
  ASSERT_EQ(Part(1, "A"), kDbOkay);
  ASSERT_EQ(DbMemberConnect(0, S_GROUP_PART), kDbOkay);
  ASSERT_EQ(FindGroup(1), kDbOkay);
  EXPECT_EQ(DbRecordDelete(0), kDbOwnerOfMembers);
  EXPECT_EQ(Current(), "G1");
  ASSERT_EQ(FindPart(1, "A"), kDbOkay);
  ASSERT_EQ(DbRecordDelete(0), kDbOkay) << "a member goes with its memberships";
  EXPECT_EQ(Members(S_GROUP_PART), "");
  ASSERT_EQ(FindGroup(1), kDbOkay);
  EXPECT_EQ(DbRecordDelete(0), kDbOkay) << "a member of a set may be deleted";
  EXPECT_EQ(Members(S_SYSTEM_GROUP), "");
  EXPECT_EQ(DbMemberFirst(0, S_GROUP_PART), kDbNoCurrentOwner) << "its sets lost their owner";
  ASSERT_EQ(DbRecordFirst(0, T_SYSTEM), kDbOkay);
  EXPECT_EQ(DbRecordDelete(0), kDbSystemRecord);
}

// ---- Sets ---------------------------------------------------------------------------------------------------------

// A walk over owners that walks each owner's members: every owner gets its
// own members in set order, also when some have none, and a write in the
// middle of the walk is seen by the owners after it.
TEST_P(DbEngineTest, MemberWalksOfOwnerAfterOwner) {
  ASSERT_EQ(DbBatchBegin(0), kDbOkay);
  for (int32_t g = 1; g <= 40; ++g) {
    ASSERT_EQ(Group(g), kDbOkay);
    ASSERT_EQ(DbOwnerMake(0, S_GROUP_PART), kDbOkay);
    for (int p = 0; p < g % 4; ++p) {
      char code[4];
      std::snprintf(code, sizeof code, "%c%d", 'a' + (g * 7 + p) % 26, p);
      ASSERT_EQ(Part(g, code), kDbOkay);
      ASSERT_EQ(DbMemberConnect(0, S_GROUP_PART), kDbOkay);
    }
  }
  ASSERT_EQ(DbBatchEnd(0, true), kDbOkay);
  auto walk = [&](bool writeAt20) {
    std::string out;
    for (DbStatus s = DbKeyFirst(0, G_CODE); s == kDbOkay; s = DbKeyNext(0, G_CODE)) {
      TGroup g;
      EXPECT_EQ(DbRecordRead(0, &g, sizeof g), kDbOkay);
      EXPECT_EQ(DbOwnerMake(0, S_GROUP_PART), kDbOkay);
      std::string members = Members(S_GROUP_PART);
      if (!members.empty()) out += members + ";";
      if (writeAt20 && g.code == 20) {
        EXPECT_EQ(FindGroup(21), kDbOkay);
        EXPECT_EQ(DbOwnerMake(0, S_GROUP_PART), kDbOkay);
        EXPECT_EQ(Part(21, "zz"), kDbOkay);
        EXPECT_EQ(DbMemberConnect(0, S_GROUP_PART), kDbOkay);
        EXPECT_EQ(FindGroup(20), kDbOkay);
      }
    }
    return out;
  };
  std::string before = walk(false);
  EXPECT_EQ(before.substr(0, 36), "P1/h0;P2/o0 P2/p1;P3/v0 P3/w1 P3/x2;");
  std::string after = walk(true);
  EXPECT_NE(after.find("P21/r0 P21/zz;"), std::string::npos) << after;
  EXPECT_EQ(walk(false), after);
}

TEST_P(DbEngineTest, SetOrders) {
  ASSERT_EQ(Group(1), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_GROUP_PART), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_GROUP_NOTE), kDbOkay);
  // Ascending by P_CODE; equal codes (parts of other groups' keys) by connect order.
  for (auto [g, c] : std::vector<std::pair<int, const char*>>{{1, "C"}, {2, "A"}, {1, "A"}, {3, "C"}, {1, "B"}}) {
    ASSERT_EQ(Part(g, c), kDbOkay);
    ASSERT_EQ(DbMemberConnect(0, S_GROUP_PART), kDbOkay);
  }
  EXPECT_EQ(Members(S_GROUP_PART), "P2/A P1/A P1/B P1/C P3/C");
  ASSERT_EQ(FindPart(2, "A"), kDbOkay);
  ASSERT_EQ(DbMemberTake(0, S_GROUP_PART), kDbOkay);
  ASSERT_EQ(DbMemberDisconnect(0, S_GROUP_PART), kDbOkay);
  ASSERT_EQ(DbMemberConnect(0, S_GROUP_PART), kDbOkay);
  EXPECT_EQ(Members(S_GROUP_PART), "P1/A P2/A P1/B P1/C P3/C") << "a tie goes by connect order, not creation";
  // Each new member last, also after a disconnect and reconnect.
  for (const char* t : {"n1", "n2", "n3"}) ASSERT_EQ(ConnectedNote(t, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(FindNote("n1"), kDbOkay);
  ASSERT_EQ(DbMemberTake(0, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(DbMemberDisconnect(0, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(DbMemberConnect(0, S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(Members(S_GROUP_NOTE), "N:n2 N:n3 N:n1");
  // Each new member first.
  ASSERT_EQ(FindPart(1, "A"), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_PART_NOTE), kDbOkay);
  for (const char* t : {"f1", "f2", "f3"}) ASSERT_EQ(ConnectedNote(t, S_PART_NOTE), kDbOkay);
  EXPECT_EQ(Members(S_PART_NOTE), "N:f3 N:f2 N:f1");
  // The order and the sequence survive a reopen: a new member still goes last.
  DbAddress owner;
  ASSERT_EQ(DbOwnerGet(0, S_GROUP_NOTE, &owner), kDbOkay);
  Reopen();
  ASSERT_EQ(DbOwnerPut(0, S_GROUP_NOTE, owner), kDbOkay);
  ASSERT_EQ(ConnectedNote("n4", S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(Members(S_GROUP_NOTE), "N:n2 N:n3 N:n1 N:n4");
}

TEST_P(DbEngineTest, CreateConnectedIsCreateThenConnectInOneWrite) {
  ASSERT_EQ(Group(1), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(Part(1, "A"), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_PART_NOTE), kDbOkay);
  const int16_t both[] = {S_GROUP_NOTE, S_PART_NOTE};
  auto note = [&](const char* text, int count, const int16_t* sets) {
    TNote n = MakeNote(text);
    return DbRecordCreateConnected(0, T_NOTE, &n, sizeof n, count, sets);
  };
  // Mixed with plain connects: the sequence is shared, the orders hold.
  ASSERT_EQ(note("a", 2, both), kDbOkay);
  ASSERT_EQ(ConnectedNote("b", S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(note("c", 2, both), kDbOkay);
  ASSERT_EQ(note("d", 1, both + 1), kDbOkay);
  EXPECT_EQ(Current(), "N:d");
  EXPECT_EQ(DbMemberCheck(0, S_GROUP_NOTE), kDbNotMember);
  ASSERT_EQ(note("e", 2, both), kDbOkay);
  EXPECT_EQ(Rest([] { return DbMemberNext(0, S_PART_NOTE); }), "N:d N:c N:a") << "the new record is the current member";
  EXPECT_EQ(Members(S_GROUP_NOTE), "N:a N:b N:c N:e");
  EXPECT_EQ(Members(S_PART_NOTE), "N:e N:d N:c N:a");
  // Refused before anything is written.
  const int16_t twice[] = {S_PART_NOTE, S_PART_NOTE}, wrong[] = {S_GROUP_PART}, bad[] = {S_GROUP_NOTE, 77};
  EXPECT_EQ(note("x", 2, twice), kDbAlreadyOwned);
  EXPECT_EQ(note("x", 1, wrong), kDbNotLegalMember);
  EXPECT_EQ(note("x", 2, bad), kDbInvalidSet);
  EXPECT_EQ(note("a", 2, both), kDbDuplicate);
  EXPECT_EQ(KeyWalk(N_TEXT), "N:a N:b N:c N:d N:e");
  EXPECT_EQ(Members(S_GROUP_NOTE), "N:a N:b N:c N:e");
  // In a batch the sequence is stored at the commit: after a reopen a new
  // member still goes last; a rolled back batch leaves it where it was.
  DbAddress owner;
  ASSERT_EQ(DbOwnerGet(0, S_GROUP_NOTE, &owner), kDbOkay);
  ASSERT_EQ(DbBatchBegin(0), kDbOkay);
  ASSERT_EQ(note("f", 1, both), kDbOkay);
  EXPECT_EQ(note("f", 1, both), kDbDuplicate) << "undoes only itself";
  ASSERT_EQ(note("g", 1, both), kDbOkay);
  ASSERT_EQ(DbBatchEnd(0, true), kDbOkay);
  ASSERT_EQ(DbBatchBegin(0), kDbOkay);
  ASSERT_EQ(note("h", 1, both), kDbOkay);
  ASSERT_EQ(DbBatchEnd(0, false), kDbOkay);
  Reopen();
  EXPECT_EQ(note("x", 1, both), kDbNoCurrentOwner);
  EXPECT_EQ(FindNote("x"), kDbNotFound);
  ASSERT_EQ(DbOwnerPut(0, S_GROUP_NOTE, owner), kDbOkay);
  ASSERT_EQ(note("i", 1, both), kDbOkay);
  ASSERT_EQ(ConnectedNote("j", S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(Members(S_GROUP_NOTE), "N:a N:b N:c N:e N:f N:g N:i N:j");
  EXPECT_EQ(DbCheck(0, nullptr), kDbOkay);
}

TEST_P(DbEngineTest, OwnerAndMemberCurrency) {
  ASSERT_EQ(Group(1), kDbOkay);
  ASSERT_EQ(Group(2), kDbOkay);
  ASSERT_EQ(FindGroup(1), kDbOkay);
  EXPECT_EQ(DbOwnerCheck(0, S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(DbMemberFirst(0, S_GROUP_NOTE), kDbNoCurrentOwner);
  ASSERT_EQ(DbOwnerMake(0, S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(DbMemberFirst(0, S_GROUP_NOTE), kDbEnd) << "an empty set";
  EXPECT_EQ(DbMemberCheck(0, S_GROUP_NOTE), kDbNotMember);
  EXPECT_EQ(DbMemberConnect(0, S_GROUP_NOTE), kDbNotLegalMember) << "a group in a set of notes";
  EXPECT_EQ(DbMemberDisconnect(0, S_GROUP_NOTE), kDbNoCurrentMember);
  ASSERT_EQ(ConnectedNote("a", S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(DbMemberCheck(0, S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(DbMemberCheck(0, S_PART_NOTE), kDbNotMember);
  EXPECT_EQ(DbMemberConnect(0, S_GROUP_NOTE), kDbAlreadyOwned);
  EXPECT_EQ(DbOwnerCheck(0, S_GROUP_NOTE), kDbNotLegalOwner);
  EXPECT_EQ(DbOwnerMake(0, S_GROUP_NOTE), kDbNotLegalOwner);
  EXPECT_EQ(DbMemberTake(0, S_PART_NOTE), kDbNotConnected);
  EXPECT_EQ(DbOwnerFind(0, S_PART_NOTE), kDbNotConnected);

  // Save the owner, move elsewhere, restore it.
  DbAddress one;
  ASSERT_EQ(DbOwnerGet(0, S_GROUP_NOTE, &one), kDbOkay);
  ASSERT_EQ(FindGroup(2), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(ConnectedNote("b", S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(Members(S_GROUP_NOTE), "N:b");
  ASSERT_EQ(DbOwnerPut(0, S_GROUP_NOTE, one), kDbOkay);
  EXPECT_EQ(Members(S_GROUP_NOTE), "N:a");
  EXPECT_EQ(DbOwnerPut(0, S_GROUP_NOTE, 0), kDbInvalidAddress);
  EXPECT_EQ(DbOwnerPut(0, S_GROUP_NOTE, one + 100), kDbInvalidAddress) << "no record there";
  DbAddress note;
  ASSERT_EQ(DbRecordCurrent(0, &note, nullptr), kDbOkay);
  EXPECT_EQ(DbOwnerPut(0, S_GROUP_NOTE, note), kDbInvalidAddress) << "a note cannot own the set";

  // Take as member and find owner move the owner to the record's.
  ASSERT_EQ(FindNote("b"), kDbOkay);
  ASSERT_EQ(DbMemberTake(0, S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(Members(S_GROUP_NOTE), "N:b");
  ASSERT_EQ(DbOwnerPut(0, S_GROUP_NOTE, one), kDbOkay);
  ASSERT_EQ(FindNote("b"), kDbOkay);
  ASSERT_EQ(DbOwnerFind(0, S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(Current(), "G2");
  DbAddress two;
  ASSERT_EQ(DbOwnerGet(0, S_GROUP_NOTE, &two), kDbOkay);
  EXPECT_NE(two, one);
  EXPECT_EQ(DbMemberNext(0, S_GROUP_NOTE), kDbEnd) << "the note stood as current member";
  DbAddress system;
  ASSERT_EQ(DbOwnerGet(0, S_SYSTEM_GROUP, &system), kDbOkay) << "the system record owns its sets from the start";

  // A record reached through one set knows its memberships in the others.
  ASSERT_EQ(Part(1, "P"), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_PART_NOTE), kDbOkay);
  ASSERT_EQ(FindNote("a"), kDbOkay);
  ASSERT_EQ(DbMemberConnect(0, S_PART_NOTE), kDbOkay);
  ASSERT_EQ(DbOwnerPut(0, S_GROUP_NOTE, one), kDbOkay);
  ASSERT_EQ(DbMemberFirst(0, S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(DbMemberCheck(0, S_PART_NOTE), kDbOkay);
  ASSERT_EQ(DbOwnerFind(0, S_PART_NOTE), kDbOkay);
  EXPECT_EQ(Current(), "P1/P");
}

// Inside a batch an owner once found is not looked up again; one deleted
// since, or gone with a rolled-back batch, is still refused.
TEST_P(DbEngineTest, OwnerPutInABatchForgetsDeletedOwners) {
  ASSERT_EQ(DbBatchBegin(0), kDbOkay);
  ASSERT_EQ(Group(1), kDbOkay);
  DbAddress one, two;
  ASSERT_EQ(DbRecordCurrent(0, &one, nullptr), kDbOkay);
  ASSERT_EQ(Group(2), kDbOkay);
  ASSERT_EQ(DbRecordCurrent(0, &two, nullptr), kDbOkay);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(DbOwnerPut(0, S_GROUP_NOTE, one), kDbOkay);
    ASSERT_EQ(DbOwnerPut(0, S_GROUP_NOTE, two), kDbOkay);
  }
  ASSERT_EQ(FindGroup(2), kDbOkay);
  ASSERT_EQ(DbRecordDelete(0), kDbOkay);
  EXPECT_EQ(DbOwnerPut(0, S_GROUP_NOTE, two), kDbInvalidAddress);
  EXPECT_EQ(DbOwnerPut(0, S_GROUP_NOTE, one), kDbOkay);
  ASSERT_EQ(DbBatchEnd(0, false), kDbOkay);
  EXPECT_EQ(DbOwnerPut(0, S_GROUP_NOTE, one), kDbInvalidAddress) << "rolled back with its batch";
}

// A bulk load into an empty table makes its indexes at the end: the keys
// work afterwards, a duplicate fails the making, and a rollback or a table
// that holds records leaves the indexes as they were.
TEST_P(DbEngineTest, BulkLoadMakesTheIndexesOnceAtTheEnd) {
  bool on = true;
  EXPECT_EQ(DbBulkBegin(0, T_PART, &on), kDbBatchNotActive);
  EXPECT_FALSE(on);
  ASSERT_EQ(DbBatchBegin(0), kDbOkay);
  ASSERT_EQ(DbBulkBegin(0, T_PART, &on), kDbOkay);
  EXPECT_TRUE(on);
  ASSERT_EQ(Group(1), kDbOkay);
  for (const char* code : {"B", "A", "C"}) ASSERT_EQ(Part(1, code), kDbOkay);
  ASSERT_EQ(DbBulkEnd(0), kDbOkay);
  EXPECT_EQ(KeyWalk(P_KEY), "P1/A P1/B P1/C");
  EXPECT_EQ(Part(1, "A"), kDbDuplicate) << "the unique key is back";
  ASSERT_EQ(DbBatchEnd(0, true), kDbOkay);
  long differences = -1;
  EXPECT_EQ(DbSchemaCompare(0, nullptr, nullptr, &differences), kDbOkay);
  EXPECT_EQ(differences, 0);

  ASSERT_EQ(DbBatchBegin(0), kDbOkay);
  ASSERT_EQ(DbBulkBegin(0, T_PART, &on), kDbOkay);
  EXPECT_FALSE(on) << "the table holds records";
  ASSERT_EQ(DbBulkBegin(0, T_NOTE, &on), kDbOkay);
  EXPECT_TRUE(on);
  ASSERT_EQ(Note("x"), kDbOkay);
  ASSERT_EQ(Note("x"), kDbOkay) << "nothing refuses a duplicate meanwhile";
  EXPECT_EQ(DbBatchEnd(0, true), kDbDuplicate);
  EXPECT_EQ(FindNote("x"), kDbNotFound) << "the batch was rolled back";
  EXPECT_EQ(DbSchemaCompare(0, nullptr, nullptr, &differences), kDbOkay) << "the indexes came back";
  ASSERT_EQ(Note("x"), kDbOkay);
  EXPECT_EQ(Note("x"), kDbDuplicate);
}

TEST_P(DbEngineTest, NextMemberAfterTheMemberWasDeletedOrDisconnected) {
  ASSERT_EQ(Group(1), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_GROUP_NOTE), kDbOkay);
  for (const char* t : {"a", "b", "c", "d", "e"}) ASSERT_EQ(ConnectedNote(t, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(DbMemberFirst(0, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(DbMemberNext(0, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(Current(), "N:b");
  ASSERT_EQ(DbRecordDelete(0), kDbOkay);
  EXPECT_EQ(DbMemberDisconnect(0, S_GROUP_NOTE), kDbNoCurrentMember) << "the deleted member is gone";
  ASSERT_EQ(DbMemberNext(0, S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(Current(), "N:c");
  ASSERT_EQ(DbMemberDisconnect(0, S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(DbMemberCheck(0, S_GROUP_NOTE), kDbNotMember) << "the current record knows it left";
  ASSERT_EQ(DbMemberNext(0, S_GROUP_NOTE), kDbOkay);
  EXPECT_EQ(Current(), "N:d");
  // Deleting every member while walking: the assembly save's pattern.
  for (DbStatus s = DbMemberFirst(0, S_GROUP_NOTE); s == kDbOkay; s = DbMemberNext(0, S_GROUP_NOTE))
    ASSERT_EQ(DbRecordDelete(0), kDbOkay);
  EXPECT_EQ(Members(S_GROUP_NOTE), "");
  EXPECT_EQ(KeyWalk(N_TEXT), "N:c") << "only the disconnected note is left";
}

// ---- Two databases and batches ------------------------------------------------------------------------------------

TEST_P(DbEngineTest, TwoDatabasesKeepTheirOwnCurrency) {
  std::string other = NewName("other");
  ASSERT_FALSE(other.empty()) << why_;
  ASSERT_EQ(DbCreate(other.c_str(), kTestDictionary, sizeof kTestDictionary - 1), kDbOkay);
  ASSERT_EQ(DbOpenSecond(other.c_str(), "x"), kDbOkay);
  EXPECT_EQ(DbOpenSecond(other.c_str(), "x"), kDbNotClosed);
  ASSERT_EQ(LockAll(1, 'x'), kDbOkay);
  ASSERT_EQ(Group(1, "first", 0), kDbOkay);
  ASSERT_EQ(Group(2, "second", 1), kDbOkay);
  ASSERT_EQ(Group(3, "second", 1), kDbOkay);
  EXPECT_EQ(FindGroup(2, kDbCurrent), kDbNotFound) << "-1 is database 0";
  ASSERT_EQ(FindGroup(1, 0), kDbOkay);
  ASSERT_EQ(FindGroup(2, 1), kDbOkay);
  EXPECT_EQ(Current(0), "G1");
  EXPECT_EQ(Current(1), "G2");
  EXPECT_EQ(DbKeyNext(1, G_CODE), kDbOkay);
  EXPECT_EQ(DbKeyNext(0, G_CODE), kDbEnd);
  EXPECT_EQ(Current(1), "G3");
  EXPECT_EQ(DbCloseSecond(0), kDbNotOpen);
  ASSERT_EQ(DbCloseSecond(1), kDbOkay);
  EXPECT_EQ(DbKeyFirst(1, G_CODE), kDbNotOpen);
  EXPECT_EQ(Current(0), "G1");
}

TEST_P(DbEngineTest, BatchCommitsOrRollsBackAsOne) {
  ASSERT_EQ(DbBatchBegin(0), kDbOkay);
  EXPECT_EQ(DbBatchBegin(0), kDbBatchActive);
  ASSERT_EQ(Group(1), kDbOkay);
  EXPECT_EQ(Group(1), kDbDuplicate) << "undoes only itself";
  ASSERT_EQ(Group(2), kDbOkay);
  EXPECT_EQ(DbFreeRecordLock(0, T_GROUP), kDbFreeInBatch);
  ASSERT_EQ(DbBatchEnd(0, true), kDbOkay);
  EXPECT_EQ(DbBatchEnd(0, true), kDbBatchNotActive);
  ASSERT_EQ(DbBatchBegin(0), kDbOkay);
  ASSERT_EQ(Group(3), kDbOkay);
  ASSERT_EQ(DbMemberConnect(0, S_SYSTEM_GROUP), kDbOkay);
  ASSERT_EQ(DbBatchEnd(0, false), kDbOkay);
  EXPECT_EQ(Current(), "none") << "the record made in the batch is gone";
  EXPECT_EQ(Members(S_SYSTEM_GROUP), "");
  Reopen();
  EXPECT_EQ(KeyWalk(G_CODE), "G1 G2");
}

TEST_P(DbEngineTest, LockStateAndFreeingLocks) {
  char state = 0;
  ASSERT_EQ(DbLockState(0, T_GROUP, &state), kDbOkay);
  EXPECT_EQ(state, 'x');
  Reopen("s", 'r');
  ASSERT_EQ(DbLockState(0, S_GROUP_PART, &state), kDbOkay);
  EXPECT_EQ(state, 'r');
  EXPECT_EQ(DbLockState(0, 12345, &state), kDbBadNumber);
  ASSERT_EQ(DbFreeSetLock(0, S_GROUP_PART), kDbOkay);
  ASSERT_EQ(DbLockState(0, S_GROUP_PART, &state), kDbOkay);
  EXPECT_EQ(state, 'f');
  EXPECT_EQ(DbKeyFirst(0, G_CODE), kDbEnd) << "other entries still hold the read lock";
  for (int16_t t = T_GROUP; t <= T_SYSTEM; ++t) ASSERT_EQ(DbFreeRecordLock(0, t), kDbOkay);
  for (int16_t s = S_SYSTEM_GROUP; s <= S_PART_NOTE; ++s) ASSERT_EQ(DbFreeSetLock(0, s), kDbOkay);
  EXPECT_EQ(DbKeyFirst(0, G_CODE), kDbUnlocked);
  ASSERT_EQ(DbLockRecordType(0, T_GROUP, "r"), kDbOkay);
  EXPECT_EQ(DbKeyFirst(0, G_CODE), kDbEnd);
  EXPECT_EQ(DbLockRecordType(0, T_GROUP, "q"), kDbInvalidLock);
  // Shared to exclusive in one process: the read lock is given up for the other.
  ASSERT_EQ(LockAll(0, 'x'), kDbOkay);
  EXPECT_EQ(Group(1), kDbOkay);
}

TEST_P(DbFileTest, StoredFileIsSoundSqlite) {
  ASSERT_EQ(Group(1), kDbOkay);
  ASSERT_EQ(DbMemberConnect(0, S_SYSTEM_GROUP), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(ConnectedNote("n", S_GROUP_NOTE), kDbOkay);
  long problems = -1;
  EXPECT_EQ(DbCheck(0, &problems), kDbOkay);
  EXPECT_EQ(problems, 0);
  ASSERT_EQ(DbClose(), kDbOkay);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2((name_ + ".db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete");
  sqlite3_finalize(st);
  sqlite3_close(h);

  // Damage behind the engine's back: a key column that disagrees with its
  // buffer, a member whose owner is gone.
  ASSERT_EQ(sqlite3_open_v2((name_ + ".db").c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "UPDATE r0 SET f0 = 99; UPDATE r2 SET o2 = o2 + 5", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
  Reopen("s", 'r');
  EXPECT_EQ(DbCheck(0, &problems), kDbInconsistent);
  EXPECT_EQ(problems, 2);
}

// ---- The server backend's own ------------------------------------------------------------------------------------

class DbServerTest : public DbEngineTest {};
INSTANTIATE_TEST_SUITE_P(Backends, DbServerTest, testing::Values(true),
                         [](const testing::TestParamInfo<bool>&) { return "Server"; });

TEST_P(DbServerTest, OpenRefusesWhatItCannotUse) {
  ASSERT_EQ(DbClose(), kDbOkay);
  std::string url = PgTestUrl(&why_);
  std::string hostPort = url.substr(std::strlen("postgresql://postgres@"));
  hostPort = hostPort.substr(0, hostPort.find('/'));
  struct Case {
    std::string name;
    DbStatus expected;
  } cases[] = {
      {NewName("empty"), kDbInvalidDatabase},
      {"postgresql://postgres@" + hostPort + "/nosuchdb", kDbNetNameNotFound},
      {"postgresql://nobody@" + hostPort + "/postgres", kDbNetRejected},
      {"postgresql://postgres:secret@" + hostPort + "/postgres", kDbPasswordInName},
      {url + "?password=secret", kDbPasswordInName},
      {"postgresql://[::1/x", kDbBadName},
      {url + "?nosuchkey=1", kDbBadName},
      {"postgresql://postgres@127.0.0.1:1/postgres", kDbNetError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DbOpen(c.name.c_str(), "s"), c.expected) << c.name;
    EXPECT_EQ(DbKeyFirst(0, G_CODE), kDbNotOpen) << "after a failed open nothing is open";
  }
  EXPECT_EQ(DbCreate(("postgresql://postgres:secret@" + hostPort + "/postgres").c_str(), kTestDictionary,
                     sizeof kTestDictionary - 1),
            kDbPasswordInName);
  EXPECT_EQ(DbCreate(name_.c_str(), kTestDictionary, sizeof kTestDictionary - 1), kDbOpenError) << "exists";
  EXPECT_EQ(DbOpen(name_.c_str(), "w"), kDbInvalidLock);
}

// The merge's pair: a server database and a file open at once, each with its
// own records and currency.
TEST_P(DbServerTest, AServerAndAFileOpenTogether) {
  std::string file = dir_.File("file");
  ASSERT_EQ(DbCreate(file.c_str(), kTestDictionary, sizeof kTestDictionary - 1), kDbOkay);
  ASSERT_EQ(DbOpenSecond(file.c_str(), "x"), kDbOkay);
  ASSERT_EQ(LockAll(1, 'x'), kDbOkay);
  EXPECT_TRUE(DbIsServer(0));
  EXPECT_FALSE(DbIsServer(1));
  for (int32_t c : {1, 2}) ASSERT_EQ(Group(c, "server", 0), kDbOkay);
  ASSERT_EQ(Group(3, "file", 1), kDbOkay);
  EXPECT_EQ(FindGroup(3, 0), kDbNotFound);
  ASSERT_EQ(FindGroup(1, 0), kDbOkay);
  ASSERT_EQ(FindGroup(3, 1), kDbOkay);
  EXPECT_EQ(DbKeyNext(0, G_CODE), kDbOkay);
  EXPECT_EQ(Current(0), "G2");
  EXPECT_EQ(Current(1), "G3");
  ASSERT_EQ(DbCloseSecond(1), kDbOkay);
  EXPECT_EQ(Current(0), "G2");
}

TEST_P(DbServerTest, DictionaryIsStoredInside) {
  char text[8192];
  size_t got = 0;
  ASSERT_EQ(DbDictionaryFetch(name_.c_str(), text, sizeof text, &got), kDbOkay);
  EXPECT_EQ(std::string(text, got).rfind("R_GROUP\nR_PART\nR_NOTE\nSYSTEM\n\n", 0), 0u);
  ASSERT_EQ(DbDictionaryFetch(name_.c_str(), text, 10, &got), kDbOkay);
  EXPECT_EQ(got, 10u) << "cut to the buffer";
  std::string empty = NewName("empty");
  EXPECT_EQ(DbDictionaryFetch(empty.c_str(), text, sizeof text, &got), kDbInvalidDatabase);
  EXPECT_EQ(DbDictionaryFetch(dir_.File("file").c_str(), text, sizeof text, &got), kDbInvalidDatabase);
  EXPECT_TRUE(DbIsServer(0));
}

TEST_P(DbServerTest, CheckFindsDamageAndPlantedObjects) {
  ASSERT_EQ(Group(1), kDbOkay);
  ASSERT_EQ(DbMemberConnect(0, S_SYSTEM_GROUP), kDbOkay);
  ASSERT_EQ(DbOwnerMake(0, S_GROUP_NOTE), kDbOkay);
  ASSERT_EQ(ConnectedNote("n", S_GROUP_NOTE), kDbOkay);
  long problems = -1;
  EXPECT_EQ(DbCheck(0, &problems), kDbOkay);
  EXPECT_EQ(problems, 0);
  ASSERT_EQ(DbClose(), kDbOkay);
  // Behind the engine's back: a key column that disagrees with its buffer, a
  // member whose owner is gone, a planted trigger, a unique index made plain.
  ASSERT_TRUE(PgTestExec(name_,
                         "UPDATE r0 SET f0 = 99; UPDATE r2 SET o2 = o2 + 5;"
                         "CREATE FUNCTION planted() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
                         "CREATE TRIGGER planted BEFORE UPDATE ON r0 FOR EACH ROW EXECUTE FUNCTION planted();"
                         "DROP INDEX r2_k0; CREATE INDEX r2_k0 ON r2(f0)"));
  Reopen("s", 'r');
  EXPECT_EQ(DbCheck(0, &problems), kDbInconsistent);
  EXPECT_EQ(problems, 2);
  std::vector<std::string> told;
  long differences = 0;
  EXPECT_EQ(DbSchemaCompare(
                0,
                [](void* ctx, const char* what, const char* type, const char* name) {
                  static_cast<std::vector<std::string>*>(ctx)->push_back(std::string(what) + " " + type + " " + name);
                },
                &told, &differences),
            kDbInconsistent);
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (std::vector<std::string>{"changed index r2_k0", "extra trigger planted"}));
}

}  // namespace

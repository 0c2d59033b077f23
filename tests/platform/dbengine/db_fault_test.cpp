// Failing disks: a file layer under SQLite that fails the n-th write or sync.
// Each failed change answers its status, changes nothing, and the engine
// goes on once the disk works again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/dbengine/db_engine.h"
#include "platform/dbengine/db_test_schema.h"
#include "support/temp_dir.h"

namespace {

// Writes, truncates and syncs left before the failure; -1 never fails.
int g_writesLeft = -1;
int g_failure = SQLITE_FULL;
bool g_syncFails = false;  // the next sync fails, whatever the count
sqlite3_vfs* g_real = nullptr;

// SQLite allocates this block and hands out a sqlite3_file pointer, so base must stay the first
// member for the casts in Real and FOpen to hold.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;  // the real file's structure follows this one
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

// Counts down and then sticks at 0: with g_writesLeft at 2, two calls pass and the third and all
// later ones return g_failure until a test resets the count. A negative count passes everything
// and is not changed.
int Fails() {
  if (g_writesLeft < 0) return SQLITE_OK;
  if (g_writesLeft == 0) return g_failure;
  --g_writesLeft;
  return SQLITE_OK;
}

int FClose(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int FRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), p, n, at); }
int FWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  // SQLITE_OK is 0, so only a failure takes this branch. It returns before the real write, so no
  // part of the refused data reaches the file.
  if (int rc = Fails()) return rc;
  return Real(f)->pMethods->xWrite(Real(f), p, n, at);
}
int FTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (int rc = Fails()) return rc;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int FSync(sqlite3_file* f, int flags) {
  // Clears itself as it fires, so just one sync fails and the next one reaches the real file.
  // Syncs leave g_writesLeft alone.
  if (g_syncFails) return g_syncFails = false, SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int FLock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int FUnlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int FReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int FSector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int FDevice(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1 of the method table ends at xDeviceCharacteristics, so SQLite won't look for
// shared-memory or mapping methods behind it.
const sqlite3_io_methods kFaultMethods = {1,     FClose,  FRead,     FWrite,   FTruncate, FSync,  FSize,
                                          FLock, FUnlock, FReserved, FControl, FSector,   FDevice};

int FOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* ff = reinterpret_cast<FaultFile*>(f);
  // Points just past the wrapper, into the extra room that szOsFile reserves in SetUpTestSuite.
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  int rc = g_real->xOpen(g_real, name, ff->real, flags, outFlags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open. Null here keeps FClose
  // from calling through a real file that has no methods.
  ff->base.pMethods = rc == SQLITE_OK && ff->real->pMethods ? &kFaultMethods : nullptr;
  return rc;
}

sqlite3_vfs g_fault;

class DbFaultTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Null asks for the default VFS. This has to come before the registration below, which makes
    // g_fault the default; FOpen would otherwise end up calling itself.
    g_real = sqlite3_vfs_find(nullptr);
    // The copy keeps the platform's own functions for everything except opening, such as deleting
    // files and checking that they exist.
    g_fault = *g_real;
    g_fault.zName = "tarvik-fault";
    g_fault.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    g_fault.xOpen = FOpen;
    g_fault.pNext = nullptr;
    // The 1 makes this the default VFS, so connections that name no other one open their files
    // through FOpen.
    ASSERT_EQ(sqlite3_vfs_register(&g_fault, 1), SQLITE_OK);
  }
  static void TearDownTestSuite() { sqlite3_vfs_unregister(&g_fault); }

  void SetUp() override {
    g_writesLeft = -1;
    DbStop();
    ASSERT_EQ(DbStart(), kDbOkay);
    name_ = dir_.File("f");
    ASSERT_EQ(DbCreate(name_.c_str(), kTestDictionary, sizeof kTestDictionary - 1), kDbOkay);
    ASSERT_EQ(DbOpen(name_.c_str(), "x"), kDbOkay);
    ASSERT_EQ(LockAll(0, 'x'), kDbOkay);
  }
  void TearDown() override {
    // Disarms the faults before DbStop, so a test that ended early can't make the shutdown or the
    // next test fail.
    g_writesLeft = -1;
    g_syncFails = false;
    DbStop();
  }
  static DbStatus Group(int32_t code) {
    TGroup g = MakeGroup(code, "g");
    return DbRecordCreate(0, T_GROUP, &g, sizeof g);
  }
  // Lists the codes in key order, each followed by a space: groups 1 and 2 give "1 2 ". The walk
  // stops at whatever status isn't kDbOkay.
  static std::string Codes() {
    std::string out;
    for (DbStatus s = DbKeyFirst(0, G_CODE); s == kDbOkay; s = DbKeyNext(0, G_CODE)) {
      TGroup g;
      EXPECT_EQ(DbRecordRead(0, &g, sizeof g), kDbOkay);
      out += std::to_string(g.code) + " ";
    }
    return out;
  }

  TempDir dir_;
  std::string name_;
};

TEST_F(DbFaultTest, FailedWritesChangeNothingAndTheEngineGoesOn) {
  ASSERT_EQ(Group(1), kDbOkay);
  ASSERT_EQ(DbMemberConnect(0, S_SYSTEM_GROUP), kDbOkay);
  struct Case {
    const char* what;
    int writesLeft;
    int failure;
    bool sync;
    DbStatus expected;
  } cases[] = {
      {"disk full on the first write", 0, SQLITE_FULL, false, kDbNoSpace},
      {"disk full later in the commit", 2, SQLITE_FULL, false, kDbNoSpace},
      {"write error", 1, SQLITE_IOERR_WRITE, false, kDbWriteError},
      {"sync error", -1, SQLITE_OK, true, kDbWriteError},
  };
  // Each case uses one code for both the refused and the repeated create, so the four cases add 2
  // to 5. A refused create that left its group behind would show up in Codes.
  int32_t next = 2;
  for (const Case& c : cases) {
    g_writesLeft = c.writesLeft;
    g_failure = c.failure;
    g_syncFails = c.sync;
    DbStatus s = Group(next);
    // The faults go off before the checks, so that only the one create above meets them.
    g_writesLeft = -1;
    g_syncFails = false;
    EXPECT_EQ(s, c.expected) << c.what;
    EXPECT_EQ(DbMemberFirst(0, S_SYSTEM_GROUP), kDbOkay) << c.what;
    EXPECT_EQ(Group(next), kDbOkay) << c.what << ": the next write works";
    ++next;
  }
  // The count stays at 0, so the write, the delete and the disconnect below all fail without
  // arming it again.
  g_writesLeft = 0;
  g_failure = SQLITE_FULL;
  ASSERT_EQ(DbKeyFirst(0, G_CODE), kDbOkay);
  TGroup g = MakeGroup(1, "renamed");
  EXPECT_EQ(DbRecordWrite(0, &g, sizeof g), kDbNoSpace);
  EXPECT_EQ(DbRecordDelete(0), kDbNoSpace);
  ASSERT_EQ(DbMemberFirst(0, S_SYSTEM_GROUP), kDbOkay);
  EXPECT_EQ(DbMemberDisconnect(0, S_SYSTEM_GROUP), kDbNoSpace);
  g_writesLeft = -1;
  EXPECT_EQ(Codes(), "1 2 3 4 5 ");
  // Closing and opening again makes the second listing come from a newly opened database, not from
  // what the first session held.
  ASSERT_EQ(DbClose(), kDbOkay);
  ASSERT_EQ(DbOpen(name_.c_str(), "s"), kDbOkay);
  ASSERT_EQ(LockAll(0, 'r'), kDbOkay);
  EXPECT_EQ(Codes(), "1 2 3 4 5 ") << "every answered write and nothing else";
  ASSERT_EQ(DbKeyFirst(0, G_CODE), kDbOkay);
  TGroup back;
  ASSERT_EQ(DbRecordRead(0, &back, sizeof back), kDbOkay);
  // Group 1 was created as "g", so this shows that the refused "renamed" write didn't reach the
  // file.
  EXPECT_STREQ(back.name, "g");
}

}  // namespace

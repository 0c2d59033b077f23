// Locks between real processes: each user is a db_peer process; on a database
// file and on a server (advisory locks of the sessions).
#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "platform/dbengine/db_engine.h"
#include "platform/dbengine/db_peer_process.h"
#include "platform/dbengine/db_test_schema.h"
#include "support/pg_test.h"
#include "support/temp_dir.h"

namespace {

// Every test runs once per backend and drives peers with text commands, comparing their text
// replies with status codes written as strings. Ask sends a command and takes its reply in one
// step, while Send and Reply split the two so that one peer can sit in a lock wait while the test
// drives another.
const std::string kOkay = "0";
const std::string kLocked = std::to_string(kDbLocked);

// Monotonic time keeps clock adjustments out of the measured waits; 2 s and 345678901 ns give
// 2345.
long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

class DbLockTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string why;
    name_ = GetParam() ? PgTestDatabase(&why) : dir_.File("shared");
    // An empty name means there is no server database to use, so the test is skipped with the
    // reason instead of failing.
    if (name_.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(DbCreate(name_.c_str(), kTestDictionary, sizeof kTestDictionary - 1), kDbOkay);
  }
  // Opens the database in a peer with a lock wait and, when given, locks it.
  void Join(PeerProcess& p, const char* type, int wait, const char* lock = nullptr) {
    ASSERT_TRUE(p.Running());
    ASSERT_EQ(p.Ask("open " + name_ + " " + type), kOkay);
    // The wait is set before the lock so that this first request already runs under it.
    ASSERT_EQ(p.Ask("wait " + std::to_string(wait)), kOkay);
    if (lock) {
      ASSERT_EQ(p.Ask(std::string("lock ") + lock), kOkay);
    }
  }

  TempDir dir_;
  std::string name_;
};

// Bool() yields false and true, so the names end in /File and /Server.
INSTANTIATE_TEST_SUITE_P(Backends, DbLockTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Server" : "File"; });

TEST_P(DbLockTest, SharedReadersReadTogether) {
  PeerProcess a, b;
  Join(a, "s", 0, "x");
  ASSERT_EQ(a.Ask("create 7"), kOkay);
  // Without this, a's exclusive lock would keep b from getting its read lock.
  ASSERT_EQ(a.Ask("free"), kOkay);
  Join(b, "s", 0, "r");
  ASSERT_EQ(a.Ask("lock r"), kOkay);
  EXPECT_EQ(a.Ask("read"), kOkay);
  EXPECT_EQ(b.Ask("read"), kOkay);
  EXPECT_EQ(b.Ask("count"), "1");
}

TEST_P(DbLockTest, SharedHolderMakesExclusiveWaitAndFailWhileItsReadsGoOn) {
  PeerProcess a, b;
  Join(a, "s", 0, "r");
  Join(b, "s", 1);
  long long start = NowMs();
  b.Send("lock x");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Ask("count"), "0") << "reads go on during the other's wait";
  EXPECT_EQ(b.Reply(), kLocked);
  // The wait is 1 s; the bound of 900 ms leaves some slack for timing.
  EXPECT_GE(NowMs() - start, 900) << "the request waited for the lock wait";
  EXPECT_EQ(b.Ask("read"), std::to_string(kDbUnlocked)) << "the failed request left it without locks";
  EXPECT_EQ(b.Ask("lock r"), kOkay);
  EXPECT_EQ(b.Ask("create 1"), std::to_string(kDbExclusiveNeeded));
  // Closing drops a's read lock, the only one standing against b's exclusive request.
  ASSERT_EQ(a.Ask("close"), kOkay);
  EXPECT_EQ(b.Ask("lock x"), kOkay) << "from shared to exclusive once alone";
  EXPECT_EQ(b.Ask("create 1"), kOkay);
}

TEST_P(DbLockTest, ExclusiveHolderKeepsEveryoneOut) {
  PeerProcess a, b;
  Join(a, "s", 0, "x");
  ASSERT_EQ(a.Ask("create 1"), kOkay);
  Join(b, "s", 1);  // opening takes no lock: it succeeds
  EXPECT_EQ(b.Ask("lock r"), kLocked);
  EXPECT_EQ(b.Ask("lock x"), kLocked);
  ASSERT_EQ(a.Ask("create 2"), kOkay) << "the holder keeps writing";
  ASSERT_EQ(a.Ask("free"), kOkay);
  EXPECT_EQ(b.Ask("lock r"), kOkay) << "freeing the locks lets the others in";
  EXPECT_EQ(b.Ask("count"), "2");
  // Now b holds a read lock and a has a wait of 0, so the former holder is refused in turn.
  EXPECT_EQ(a.Ask("lock x"), kLocked);
}

TEST_P(DbLockTest, WaitingExclusiveRequestDoesNotBreakASharedOpen) {
  PeerProcess a, b, c;
  Join(a, "s", 0, "r");
  Join(b, "s", 3);
  b.Send("lock x");  // waits up to 3 s for a's read lock
  // Gives b's request time to be pending before the late readers arrive.
  usleep(300 * 1000);
  for (int i = 0; i < 3; ++i) {
    PeerProcess late;
    Join(late, "s", 1, "r");
    // The read lock was granted; the end code only says that the table has no records.
    EXPECT_EQ(late.Ask("read"), std::to_string(kDbEnd));
    ASSERT_EQ(late.Ask("close"), kOkay);
  }
  Join(c, "s", 1, "r");
  // Since a never frees its read lock, b's 3 s run out.
  EXPECT_EQ(b.Reply(), kLocked);
  EXPECT_EQ(c.Ask("read"), std::to_string(kDbEnd));
}

TEST_P(DbLockTest, OneUserModeTakesTheFileForItself) {
  PeerProcess a, b;
  Join(a, "o", 0, "r");  // its read requests lock exclusively too
  // A read request was enough to write here, whereas a shared open answers kDbExclusiveNeeded.
  ASSERT_EQ(a.Ask("create 5"), kOkay);
  Join(b, "s", 0);
  EXPECT_EQ(b.Ask("lock r"), kLocked);
  ASSERT_EQ(a.Ask("close"), kOkay);
  EXPECT_EQ(b.Ask("lock r"), kOkay);
  EXPECT_EQ(b.Ask("count"), "1");
}

}  // namespace

// Two copies of the program on one item database: this test and an
// item_db_peer process; on a database file and on a server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "item_db_fixture.h"
#include "itemdb/item_db_access.h"
#include "platform/dbengine/db_engine.h"
#include "platform/dbengine/db_peer_process.h"
#include "platform/os/message_ids.h"
#include "support/pg_test.h"
#include "support/temp_dir.h"

namespace {

const std::string kOkay = "0";

class ItemDbProcessTest : public ItemDbTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    server_ = GetParam();
    ItemDbTest::SetUp();
  }
  void Join(PeerProcess& peer, const char* mode) {
    ASSERT_TRUE(peer.Running());
    ASSERT_EQ(peer.Ask("open " + name_ + " " + mode), kOkay);
  }
  static bool Reads() {
    int32_t code = 1;
    DbStatus s = DbKeyFind(kDbFirst, DIV_CODE, &code);
    return s == kDbOkay || s == kDbNotFound;
  }
  static std::string Status(DbStatus s) { return std::to_string(s); }
};

INSTANTIATE_TEST_SUITE_P(Backends, ItemDbProcessTest, testing::Bool(), BackendName);

TEST_P(ItemDbProcessTest, AllowWritesWhileAnotherReadsStaysShared) {
  PeerProcess other;
  Join(other, "s");
  ASSERT_EQ(Open('s'), kDone);
  EXPECT_EQ(ItemDbAllowWrites(), kMsgExclusiveInUse);
  EXPECT_EQ(ItemDbMode(), 's');
  EXPECT_TRUE(Reads()) << "the read locks are back";
  EXPECT_EQ(ItemDbWriteAccess(), kMsgNeedExclusive);
  EXPECT_EQ(other.Ask("read"), Status(kDbNotFound)) << "the other still reads";

  // Exclusive open meets the same refusal; once the other is gone it works.
  EXPECT_EQ(Open('x'), kMsgExclusiveInUse);
  EXPECT_FALSE(ItemDbIsOpen());
  ASSERT_EQ(other.Ask("close"), kOkay);
  ASSERT_EQ(Open('s'), kDone);
  EXPECT_EQ(ItemDbAllowWrites(), kDone);
  EXPECT_EQ(ItemDbMode(), 'x');
}

TEST_P(ItemDbProcessTest, AnExclusiveHolderKeepsSharedOpensOut) {
  PeerProcess holder;
  Join(holder, "x");
  EXPECT_EQ(Open('s'), kMsgDatabaseLockedExclusive);
  EXPECT_FALSE(ItemDbIsOpen());
  EXPECT_EQ(Open('x'), kMsgExclusiveInUse);

  // Its Allow Writes back to shared lets readers in again.
  ASSERT_EQ(holder.Ask("allow"), kOkay);
  ASSERT_EQ(Open('s'), kDone);
  EXPECT_TRUE(Reads());
  EXPECT_EQ(holder.Ask("allow"), std::to_string(kMsgExclusiveInUse));
  EXPECT_EQ(holder.Ask("read"), Status(kDbNotFound));
}

// The server stopped at once while a client writes: the client hears a
// network status and goes on without crashing, everything it was told was
// written is there after the restart, and the database checks clean. On a
// cluster of the test's own, since it is stopped.
TEST(ItemDbServerStopTest, AWriterSeesTheServerGoAndLosesNothingAcknowledged) {
  TempDir state;
  auto cluster = [&](const char* command) {
    std::string cmd = std::string(TARVIK_PG_CLUSTER) + " " + command + " '" + state.path() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  };
  ASSERT_TRUE(cluster("start"));
  std::string absent = pgtest::ReadFile(state.File("absent"));
  if (!absent.empty()) GTEST_SKIP() << absent;
  std::string url = pgtest::ReadFile(state.File("url"));
  ASSERT_TRUE(PgTestExec(url, "CREATE SCHEMA costs"));
  std::string name = url + "?options=-csearch_path%3Dcosts";
  CoreInit();
  ASSERT_EQ(ItemDbCreate(name.c_str()), kDone);

  PeerProcess writer;
  ASSERT_TRUE(writer.Running());
  ASSERT_EQ(writer.Ask("open " + name + " x"), kOkay);
  writer.Send("writes 1");
  usleep(300 * 1000);
  ASSERT_TRUE(cluster("kill"));
  long acknowledged = 0;
  std::string line;
  while ((line = writer.Reply()).rfind("A ", 0) == 0) acknowledged = std::stol(line.substr(2));
  ASSERT_EQ(line.rfind("F ", 0), 0u) << line;
  DbStatus status = static_cast<DbStatus>(std::stol(line.substr(2)));
  EXPECT_TRUE(status == kDbNetLost || status == kDbNetClosed) << status;
  EXPECT_GT(acknowledged, 10) << "the writer got going before the stop";
  EXPECT_EQ(writer.Ask("read"), std::to_string(status)) << "every later call hears the same";
  EXPECT_EQ(writer.Ask("close"), kOkay) << "and the close does not crash";

  ASSERT_TRUE(cluster("restart"));
  ASSERT_EQ(ItemDbOpen(name.c_str(), 's'), kDone);
  long found = 0;
  for (int32_t code = 1; code <= acknowledged; ++code) found += DbKeyFind(kDbFirst, DIV_CODE, &code) == kDbOkay;
  EXPECT_EQ(found, acknowledged);
  ItemDbShutdown();
  std::string check = std::string("'") + TARVIK_DB_PATH + "' check '" + name + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0) << "tarvik-db check after the restart";
  cluster("stop");
}

}  // namespace

// Two copies of the program on one item database: this test and an
// item_db_peer process.
#include <gtest/gtest.h>

#include <string>

#include "item_db_fixture.h"
#include "itemdb/item_db_access.h"
#include "platform/dbengine/db_engine.h"
#include "platform/dbengine/db_peer_process.h"
#include "platform/os/message_ids.h"

namespace {

const std::string kOkay = "0";

class ItemDbProcessTest : public ItemDbTest {
 protected:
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

TEST_F(ItemDbProcessTest, AllowWritesWhileAnotherReadsStaysShared) {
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

TEST_F(ItemDbProcessTest, AnExclusiveHolderKeepsSharedOpensOut) {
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

}  // namespace

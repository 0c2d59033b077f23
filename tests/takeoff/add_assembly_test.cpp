// Adding an assembly over the sample database (with the item of ASPH3's
// second member deleted and one assembly of 200 members added): the assembly
// row in list 43 and its index, the members' items in order with their
// member numbers, descriptions and values, a picked member chosen or
// cancelled, a deleted member told once and skipped, two appends for 200
// members, the unit system, and an assembly that is not there.
#include "takeoff/add_assembly.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../estimate/sort_fixture.h"
#include "formula/units.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_lookup.h"
#include "itemdb/sample_db_fixture.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"

namespace {

// Runs AddAssemblyAppend against a real item database and reads the outcome back from the
// estimate. The database is built and altered once for the suite, then opened shared by each test
// on top of the estimate that SortEstimate prepares. Add places the assembly code in batch_ and
// hands over Pick and Deleted as callbacks with the fixture as their context, so picks_ and
// deleted_ show what was asked and reported. Item and AssemblyRow fetch the stored rows for
// checking.
class AddAssemblyTest : public SortEstimate {
 protected:
  static void SetUpTestSuite() {
    // Held by static pointer, so the directory and the database in it last from here to
    // TearDownTestSuite.
    dir_ = new TempDir;
    name_ = new std::string(SampleDbMake(*dir_));
    std::string why;
    ASSERT_EQ(ItemDbToolOpen(name_->c_str(), true, &why), kDone) << why;
    DbItemKey gone{2720, "0030"};
    ASSERT_EQ(DbKeyFind(kDbFirst, CODE, &gone), kDbOkay);
    // The delete call names no key: it relies on the lookup just before it having found the
    // record. Only the item goes; the member of ASPH3 that refers to it stays, which is the case
    // the skipping test needs.
    ASSERT_EQ(DbRecordDelete(kDbFirst), kDbOkay);
    DbAssembly big{};
    std::memcpy(big.code, "BIG", 4);
    std::strcpy(big.name, "Two hundred members");
    ASSERT_EQ(DbRecordCreate(kDbFirst, R_ASSEMBLY, &big, sizeof big), kDbOkay);
    // Must come after the assembly is created and before the loop, because each member below is
    // connected to the set's owner as it is created.
    ASSERT_EQ(DbOwnerMake(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER), kDbOkay);
    const int16_t sets[] = {ASSEMBLY_TO_ASSY_MEMBER};
    for (int i = 0; i < 200; ++i) {
      DbAssyMember m{};
      m.minSec = 3310;
      std::memcpy(m.itemCode, "0010", 5);
      // Numbered from 1 to match the member numbers, so the last one reads "Member 200".
      std::snprintf(m.descrip, sizeof m.descrip, "Member %d", i + 1);
      ASSERT_EQ(DbRecordCreateConnected(kDbFirst, R_ASSY_MEMBER, &m, sizeof m, 1, sets), kDbOkay);
    }
    // Closed so that the tests can open the same database through ItemDbOpen.
    ItemDbToolClose();
  }
  static void TearDownTestSuite() {
    delete name_;
    delete dir_;
  }
  void SetUp() override {
    SortEstimate::SetUp();
    ASSERT_EQ(ItemDbOpen(name_->c_str(), kItemDbShared), kDone);
    batch_ = AddItemsBatch{};
    batch_.kind = 10;
    // Slot 0 of the batch is the location, which the tests find again in slot 8 of the new rows.
    batch_.wbs[0] = 1;
    deleted_.clear();
    picks_.clear();
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the item database closes before the estimate beneath it.
    ItemDbShutdown();
    SortEstimate::TearDown();
  }

  Code Add(const char* code, AddItemsResult* r) {
    // Clears the whole field first, or a shorter code would keep the tail of the last one: "NOPE"
    // after "ASPH3" would become "NOPE3".
    std::memset(batch_.assembly, 0, sizeof batch_.assembly);
    std::memcpy(batch_.assembly, code, std::strlen(code));
    AddAssemblyAsk ask{&Pick, &Deleted, this};
    return AddAssemblyAppend(h_, batch_, 1700000000, ask, r);
  }
  static Code Pick(void* ctx, const DbAssyMember& m, DbItem* item) {
    auto* t = static_cast<AddAssemblyTest*>(ctx);
    // Recorded before the answer is chosen, so a cancelled pick is listed too.
    t->picks_.push_back(m.descrip);
    if (!t->pickTakes_) return kCancelled;
    DbItemKey key{8710, "0030"};  // another lockset than the member's
    return ItemDbItemRead(key, item);
  }
  static void Deleted(void* ctx, int32_t n, const DbAssyMember&) {
    static_cast<AddAssemblyTest*>(ctx)->deleted_.push_back(n);
  }
  EstItem Item(int32_t i) {
    EstItem it;
    EXPECT_EQ(RecordRead(h_, kTableLists, kTypeItem, i, &it, sizeof it), kDone);
    return it;
  }
  // Index 0 holds "(No Assembly)", so the first assembly a test adds is at index 1.
  EstItem AssemblyRow(int32_t i) {
    EstItem it;
    EXPECT_EQ(RecordRead(h_, kTableLists, kAssemblyListType, i, &it, sizeof it), kDone);
    return it;
  }

  static TempDir* dir_;
  static std::string* name_;
  AddItemsBatch batch_{};
  bool pickTakes_ = true;
  std::vector<int32_t> deleted_;
  std::vector<std::string> picks_;
};
TempDir* AddAssemblyTest::dir_ = nullptr;
std::string* AddAssemblyTest::name_ = nullptr;

TEST_F(AddAssemblyTest, RowThenMembersWithAPickedOne) {
  AddItemsResult r;
  ASSERT_EQ(Add("DOOR1", &r), kDone);
  EXPECT_EQ(r.added, 6);
  EXPECT_EQ(r.firstIndex, 0);
  ASSERT_EQ(TableCount(h_, kTableLists, kAssemblyListType), 2) << "(No Assembly) and the row";
  EstItem row = AssemblyRow(1);
  EXPECT_EQ(row.recordType, kTypeAssembly);
  EXPECT_EQ(row.recordClass, kClassItem);
  EXPECT_EQ(row.wbs[3], 1) << "its own index";
  EXPECT_EQ(row.wbs[8], 1) << "the batch's location";
  EXPECT_STREQ(row.itemCode, "DOOR1");
  EXPECT_EQ(std::string(row.description), "Interior door opening, HM frame, solid core wood door, hardware");
  EXPECT_EQ(row.formulaCode, 0);
  EXPECT_EQ(row.created, 1700000000);

  ASSERT_EQ(picks_, std::vector<std::string>{"Lockset, cylindrical, grade 2"}) << "member 4 is picked";
  ASSERT_EQ(TableCount(h_, kTableLists, kTypeItem), 6);
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EstItem it = Item(i);
    EXPECT_EQ(it.recordType, kTypeItem);
    // For an item inside an assembly this field carries the member number, counted from 1, and not
    // a formula; index 3 therefore holds member 4, the picked one.
    EXPECT_EQ(it.formulaCode, i + 1) << "the member number";
    EXPECT_EQ(it.wbs[3], 1);
    EXPECT_EQ(it.wbs[8], 1);
    EXPECT_EQ(it.created, 1700000000);
  }
  EXPECT_EQ(std::string(Item(0).description), "Hollow metal frame, 3 x 7, 16 ga, knock-down") << "AM_DESCRIP";
  EXPECT_STREQ(Item(3).itemCode, "0030") << "the item the user picked";
  DbItem picked;
  DbItemKey key{8710, "0030"};
  // Reads the same key that Pick answers with, so the expected text and price come from the
  // database and not from constants here.
  ASSERT_EQ(ItemDbItemRead(key, &picked), kDone);
  EXPECT_EQ(std::string(Item(3).description), std::string(picked.descrip)) << "a picked member keeps its item's text";
  double price = picked.matPrice, got = Item(3).matPrice;
  EXPECT_EQ(got, price);
  EXPECT_TRUE(deleted_.empty());

  // A second assembly gets the next index.
  ASSERT_EQ(Add("REST1", &r), kDone);
  // DOOR1 filled indexes 0 to 5, so the first member of REST1 lands at 6 and refers to assembly 2.
  EXPECT_EQ(r.firstIndex, 6);
  EXPECT_EQ(AssemblyRow(2).wbs[3], 2);
  EXPECT_EQ(Item(6).wbs[3], 2);
}

TEST_F(AddAssemblyTest, DeletedAndCancelledMembersAreSkipped) {
  AddItemsResult r;
  ASSERT_EQ(Add("ASPH3", &r), kDone);
  EXPECT_EQ(deleted_, std::vector<int32_t>{2}) << "told once, for member 2";
  ASSERT_EQ(r.added, 4);
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < 4; ++i) numbers.push_back(Item(i).formulaCode);
  // The numbers keep the gap of the deleted member 2; later members are not renumbered.
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 3, 4, 5}));

  pickTakes_ = false;
  ASSERT_EQ(Add("DOOR1", &r), kDone);
  EXPECT_EQ(r.added, 5) << "the cancelled member is skipped, the rest added";
  // ASPH3 took indexes 0 to 3, so DOOR1 starts at 4. With member 4 cancelled its rows are members
  // 1, 2, 3, 5 and 6, which puts member 5 at offset 3.
  EXPECT_EQ(Item(4 + 3).formulaCode, 5);
}

TEST_F(AddAssemblyTest, TwoHundredMembersInTwoAppends) {
  AddItemsResult r;
  ASSERT_EQ(Add("BIG", &r), kDone);
  EXPECT_EQ(r.added, 200);
  EXPECT_EQ(r.appends, 2) << "163 and 37";
  // Index 162 is the last row of the first append and 199 the last of the second, so the numbering
  // must run on across the boundary.
  EXPECT_EQ(Item(162).formulaCode, 163);
  EXPECT_EQ(Item(199).formulaCode, 200);
  EXPECT_EQ(std::string(Item(199).description), "Member 200");
}

TEST_F(AddAssemblyTest, UnitSystemAndAMissingAssembly) {
  batch_.unitSystem = 1;
  AddItemsResult r;
  ASSERT_EQ(Add("ASPH3", &r), kDone);
  char unit[kUnitNameSize];
  UnitField u = AssemblyRow(1).takeoffUnit;
  UnitFieldCurrentName(u, kUnitWhichOwn, unit);
  EXPECT_STREQ(unit, "m2") << "sqyd switched to Metric";
  u = Item(0).takeoffUnit;
  UnitFieldCurrentName(u, kUnitWhichOwn, unit);
  EXPECT_STREQ(unit, "m2") << "the members' items too";

  // Counted after the successful add, so the comparison below proves that an unknown code leaves
  // neither an assembly row nor items behind.
  int32_t rows = TableCount(h_, kTableLists, kAssemblyListType);
  int32_t items = TableCount(h_, kTableLists, kTypeItem);
  EXPECT_EQ(Add("NOPE", &r), kMsgRecordNotFound);
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(TableCount(h_, kTableLists, kAssemblyListType), rows) << "nothing added";
  EXPECT_EQ(TableCount(h_, kTableLists, kTypeItem), items);
}

}  // namespace

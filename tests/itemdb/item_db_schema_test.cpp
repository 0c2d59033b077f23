/*
 * Checks that the item database dictionary, once parsed into a DbSchema, agrees with the C++
 * record structs, and that a database built from it behaves as the keys and sets promise. The
 * first test needs no database: it compares sizes, offsets, key kinds and set orders against
 * tables written out here. The later tests use the fixture's database under name_, open it with
 * Open and then call the engine directly. Those engine calls work on a current record, so their
 * order matters: a record is created or found first, and then read, made an owner or connected.
 */
#include "itemdb/item_db_schema.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "item_db_fixture.h"
#include "itemdb/item_db_signature.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"

namespace {

// The dictionary and records.h describe the same buffers: same numbers, same
// offsets and sizes, same keys. A line moved or a width mistyped shows here.
TEST(ItemDbSchema, DictionaryMatchesTheRecordBuffers) {
  // The counts are asserted, not just expected, because the loop below uses them to index the
  // schema and the two parallel tables.
  DbSchema schema;
  ASSERT_EQ(DbDictionaryRead(kItemDbDictionary, kItemDbDictionarySize, &schema), kDbOkay);
  ASSERT_EQ(schema.typeCount, kRecordTypeCount);
  ASSERT_EQ(schema.setCount, kSetCount);
  for (int n = 0; n < kRecordTypeCount; ++n) {
    EXPECT_STREQ(schema.types[n].name, kRecordTypeNames[n]);
    EXPECT_EQ(schema.types[n].size, kRecordBufferSizes[n]) << kRecordTypeNames[n];
  }
  // Record numbers start at kFirstRecordType while schema.types starts at 0, hence the
  // subtraction.
  EXPECT_TRUE(schema.types[SYSTEM - kFirstRecordType].system);

  // One row per checked field: its dictionary number, then the place, width and key kind the
  // struct implies. A new row needs offsetof on the struct that the program reads the record into.
  struct Field {
    int32_t number;
    size_t offset, size;
    uint8_t key;
  } fields[] = {
      {DIV_CODE, offsetof(DbHeading, code), 4, kDbKeyUnique},
      {MAT3_NAME, offsetof(DbHeading, name), 36, kDbKeyNone},
      {MC_NAME, 0, 36, kDbKeyUnique},
      {JC_NAME, 0, 36, kDbKeyUnique},
      {MIN_SEC, offsetof(DbItem, minSec), 4, kDbKeyDuplicates},
      {ITEM_CODE, offsetof(DbItem, itemCode), 6, kDbKeyDuplicates},
      {PRICE_CODE1, offsetof(DbItem, priceCode1), 8, kDbKeyNone},
      {DESCRIP, offsetof(DbItem, descrip), 70, kDbKeyNone},
      {TAKEOFF_UNIT, offsetof(DbItem, takeoffUnit), 6, kDbKeyNone},
      {TAKEOFF_CODE, offsetof(DbItem, takeoffCode), 4, kDbKeyNone},
      {MAT_WASTE, offsetof(DbItem, matWaste), 8, kDbKeyNone},
      {UNUSED_UNIT, offsetof(DbItem, unusedUnit), 6, kDbKeyNone},
      {OTHER_PRICE, offsetof(DbItem, otherPrice), 8, kDbKeyNone},
      {CODE, 0, sizeof(DbItemKey), kDbKeyUnique},
      {T_CODE, offsetof(DbSecure, code), 4, kDbKeyUnique},
      {T_SECURE, offsetof(DbSecure, secure), 256, kDbKeyNone},
      {TF0_CODE, offsetof(DbTakeForm0, code), 4, kDbKeyUnique},
      {TF0_NVARS, offsetof(DbTakeForm0, nVars), 2, kDbKeyNone},
      {TF0_BYTES, offsetof(DbTakeForm0, bytes), 200, kDbKeyNone},
      {TF_CODE, offsetof(DbTakeForm, code), 4, kDbKeyUnique},
      {TF_UNIT, offsetof(DbTakeForm, unit), 6, kDbKeyNone},
      {TF_BYTES, offsetof(DbTakeForm, bytes), 712, kDbKeyNone},
      {A_CODE, offsetof(DbAssembly, code), 6, kDbKeyUnique},
      {A_VARDATA, offsetof(DbAssembly, varData), 588, kDbKeyNone},
      {AM_GROUP, offsetof(DbAssyMember, group), 2, kDbKeyNone},
      {AM_BYTES, offsetof(DbAssyMember, bytes), 104, kDbKeyNone},
  };
  for (const Field& f : fields) {
    int type, field;
    // The field number is turned into two indices, the record type and the field within it; an
    // unknown number stops the test before either is used.
    ASSERT_TRUE(DbSchemaFieldIndex(&schema, f.number, &type, &field)) << f.number;
    const DbField& d = schema.types[type].fields[field];
    // A compound key such as CODE is made up of other fields, so its offset is not compared. Its
    // size must still be that of DbItemKey, and its key kind unique.
    if (d.kind != kDbCompound) {
      EXPECT_EQ(d.offset, f.offset) << d.name;
    }
    EXPECT_EQ(d.size, f.size) << d.name;
    EXPECT_EQ(d.key, f.key) << d.name;
  }
  int type, field;
  ASSERT_TRUE(DbSchemaFieldIndex(&schema, CODE, &type, &field));
  EXPECT_STREQ(schema.types[type].fields[field].name, "CODE");

  struct Set {
    int16_t number;
    int16_t owner, member;
    uint8_t order;
  } sets[] = {
      {SYSTEM_TO_DIVISION, SYSTEM, R_DIVISION, kDbOrderAscending},
      {MINOR_TO_ITEM, R_MINOR_SECTION, R_ITEM, kDbOrderAscending},
      {JOB_COST_TO_ITEM, R_JOB_COST, R_ITEM, kDbOrderAscending},
      {MINOR_TO_ASSEMBLY, R_MINOR_SECTION, R_ASSEMBLY, kDbOrderAscending},
      {ASSEMBLY_TO_ASSY_MEMBER, R_ASSEMBLY, R_ASSY_MEMBER, kDbOrderLast},
  };
  for (const Set& s : sets) {
    // A negative index means the set is not in the schema, and must not reach schema.sets.
    int i = DbSchemaSetIndex(&schema, s.number);
    ASSERT_GE(i, 0) << s.number;
    // The schema keeps owner and member as indices into types; adding kFirstRecordType gives back
    // the record number used in the table.
    EXPECT_EQ(schema.sets[i].owner + kFirstRecordType, s.owner) << schema.sets[i].name;
    EXPECT_EQ(schema.sets[i].member + kFirstRecordType, s.member) << schema.sets[i].name;
    EXPECT_EQ(schema.sets[i].order, s.order) << schema.sets[i].name;
  }
}

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class ItemDbCreateTest : public ItemDbTest {};

TEST_F(ItemDbCreateTest, MakesADatabaseThatOpensAndIsRecognised) {
  char* text = nullptr;
  size_t size = 0;
  ASSERT_EQ(FileReadWhole((name_ + ".dbd").c_str(), kDictionaryCheckBytes, &text, &size), kFileOk);
  EXPECT_EQ(ItemDbDictionaryCheck(text, size), kDone);
  MemFree(text);

  ASSERT_EQ(Open('x'), kDone);
  int32_t code = 1;
  // On an empty database a search for a value reports kDbNotFound, while a walk along a key
  // reports kDbEnd.
  EXPECT_EQ(DbKeyFind(kDbFirst, DIV_CODE, &code), kDbNotFound) << "empty";
  EXPECT_EQ(DbKeyFirst(kDbFirst, CODE), kDbEnd);
}

TEST_F(ItemDbCreateTest, AnExistingDatabaseIsLeftAlone) {
  ASSERT_EQ(Open('x'), kDone);
  DbHeading d = Heading(1, "General");
  ASSERT_EQ(DbRecordCreate(kDbFirst, R_DIVISION, &d, sizeof d), kDbOkay);
  // Closed and later opened again, so the last lookup reads what was stored and not what an open
  // session still holds.
  ASSERT_EQ(ItemDbClose(), kDone);

  EXPECT_EQ(ItemDbCreate(name_.c_str()), kMsgDbSysOpenFile);
  ASSERT_EQ(Open('s'), kDone);
  int32_t code = 1;
  EXPECT_EQ(DbKeyFind(kDbFirst, DIV_CODE, &code), kDbOkay);
}

// An item is identified by (minor section, item code): the item code alone
// repeats across minor sections, the pair never.
TEST_F(ItemDbCreateTest, ItemCodesAreUniqueWithinTheirMinorSection) {
  ASSERT_EQ(Open('x'), kDone);
  for (int32_t minor : {100, 200}) {
    DbHeading m = Heading(minor, "Minor");
    ASSERT_EQ(DbRecordCreate(kDbFirst, R_MINOR_SECTION, &m, sizeof m), kDbOkay);
    // The new minor section is the current record and becomes the owner of MINOR_TO_ITEM. The item
    // created next becomes current in its turn, and DbMemberConnect joins it to that owner.
    ASSERT_EQ(DbOwnerMake(kDbFirst, MINOR_TO_ITEM), kDbOkay);
    DbItem item = Item(minor, "A1", minor == 100 ? "first" : "second");
    ASSERT_EQ(DbRecordCreate(kDbFirst, R_ITEM, &item, sizeof item), kDbOkay) << minor;
    ASSERT_EQ(DbMemberConnect(kDbFirst, MINOR_TO_ITEM), kDbOkay);
  }
  // Same pair as the item made in the second pass, so the unique CODE key refuses it. The count of
  // 2 further down shows that the refused record left nothing behind.
  DbItem twin = Item(200, "A1", "twin");
  EXPECT_EQ(DbRecordCreate(kDbFirst, R_ITEM, &twin, sizeof twin), kDbDuplicate);

  DbItemKey key{200, "A1"};
  ASSERT_EQ(DbKeyFind(kDbFirst, CODE, &key), kDbOkay);
  DbItem read;
  ASSERT_EQ(DbRecordRead(kDbFirst, &read, sizeof read), kDbOkay);
  EXPECT_STREQ(read.descrip, "second");
  int count = 0;
  // The search value spans the whole six-byte field, with zeros after the text, as the stored
  // codes have.
  const char a1[6] = "A1";
  // ITEM_CODE allows duplicates and the walk runs on into higher codes, so the comparison inside
  // ends it after the last "A1".
  for (DbStatus s = DbKeyFind(kDbFirst, ITEM_CODE, a1); s == kDbOkay; s = DbKeyNext(kDbFirst, ITEM_CODE)) {
    ASSERT_EQ(DbRecordRead(kDbFirst, &read, sizeof read), kDbOkay);
    if (std::strncmp(read.itemCode, "A1", 6) != 0) break;
    ++count;
  }
  EXPECT_EQ(count, 2);
  long problems = 0;
  EXPECT_EQ(DbCheck(kDbFirst, &problems), kDbOkay) << problems;
}

}  // namespace

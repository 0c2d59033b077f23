/*
 * Saves compiled formulas into an item database and reads, finds and deletes them again, checking
 * that a formula behaves the same whether its size puts it in the compact or the full record type.
 * The fixture opens a database for writing, compiles a source text into a record image and counts
 * the stored records that carry a code. Tests pass such images to the save function, which may
 * change them, and then look at the result through the read functions, the engine's keys and the
 * formula loader. Two tests also close and reopen the database, since write access and the loader
 * both depend on how it is open.
 */
#include "itemdb/formula_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "formula/formula_compiler.h"
#include "formula/formula_image.h"
#include "formula/formula_loader.h"
#include "formula/formula_view.h"
#include "item_db_fixture.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"

namespace {

class FormulaRecordsTest : public ItemDbTest {
 protected:
  void SetUp() override {
    ItemDbTest::SetUp();
    // Opening with 'x' allows writing. The test of refused writes reopens with 's', under which
    // saves and deletes fail.
    ASSERT_EQ(Open('x'), kDone);
  }
  // A compiled formula under `code`; `source` decides compact or full.
  static FormulaRecord Formula(int32_t code, const char* name, const char* source) {
    FormulaRecord record;
    // Clears all bytes, padding included, because images are later compared with memcmp. It also
    // supplies the NUL that strncpy leaves out when a name fills the space it is given.
    std::memset(&record, 0, sizeof record);
    std::strncpy(record.name, name, sizeof record.name - 1);
    EXPECT_EQ(FormulaCompile(FormulaViewOfRecord(&record), source, nullptr), kDone) << source;
    record.code = code;
    return record;
  }
  // How many records of each type hold `code`.
  static int CountIn(int32_t field, int32_t code) {
    int n = 0;
    // Walks the whole key and does not search for the code, so a second record with the same code
    // would be counted and not hidden behind the first.
    for (DbStatus s = DbKeyFirst(kDbFirst, field); s == kDbOkay; s = DbKeyNext(kDbFirst, field)) {
      DbTakeForm record;  // large enough for either type
      EXPECT_EQ(DbRecordRead(kDbFirst, &record, sizeof record), kDbOkay);
      if (record.code == code) ++n;
    }
    return n;
  }

  static constexpr const char* kSmall = "Length * Width";  // fits the compact record
  static constexpr const char* kLarge = "a * b * c * d + e";
};

TEST_F(FormulaRecordsTest, RoundTripInBothForms) {
  for (const char* source : {kSmall, kLarge}) {
    FormulaRecord image = Formula(40, "Area", source);
    image.flags = kFormulaSmartUnits | kFormulaModified;
    ASSERT_EQ(FormulaDbSave(&image), kDone) << source;
    // Compares pointers, not texts. This holds because the loop takes its sources from the two
    // constants themselves.
    const bool compact = source == kSmall;
    // Saving marks the caller's image with the form it chose, so the image can differ from what
    // was passed in.
    EXPECT_EQ((image.flags & kFormulaStoredCompact) != 0, compact) << "the image is left as saved";
    EXPECT_EQ(CountIn(compact ? TF0_CODE : TF_CODE, 40), 1);

    FormulaRecord read;
    // Filled with a pattern so that any byte the read fails to set shows up in the comparison,
    // above all in the part a compact record does not store.
    std::memset(&read, 0xEE, sizeof read);
    ASSERT_EQ(FormulaDbRead(40, &read), kDone);
    FormulaRecord expected = image;
    // The storage mark does not come back from a read: callers get the same full image whichever
    // type held the formula.
    expected.flags &= ~kFormulaStoredCompact;
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << source;
  }
}

// The two record types share one code space: whichever form a save takes,
// afterwards exactly one record carries the code.
TEST_F(FormulaRecordsTest, ASaveReplacesTheOtherForm) {
  struct Case {
    const char* first;
    const char* second;
  } cases[] = {{kSmall, kLarge}, {kLarge, kSmall}, {kSmall, kSmall}, {kLarge, kLarge}};
  int32_t code = 100;
  for (const Case& c : cases) {
    // Codes 101 to 104, one per case, so a record left by one case cannot be counted in the next.
    ++code;
    FormulaRecord a = Formula(code, "Before", c.first);
    ASSERT_EQ(FormulaDbSave(&a), kDone);
    FormulaRecord b = Formula(code, "After", c.second);
    ASSERT_EQ(FormulaDbSave(&b), kDone);
    // The sum over both types must be 1. A save that wrote the new form without deleting the old
    // would give 2 where the form changes.
    EXPECT_EQ(CountIn(TF0_CODE, code) + CountIn(TF_CODE, code), 1) << c.first << " then " << c.second;
    FormulaRecord read;
    ASSERT_EQ(FormulaDbRead(code, &read), kDone);
    EXPECT_STREQ(read.name, "After");
  }
  long problems = 0;
  // Replacing records deletes and creates them, so the engine checks its own files for damage
  // afterwards.
  EXPECT_EQ(DbCheck(kDbFirst, &problems), kDbOkay) << problems;
}

TEST_F(FormulaRecordsTest, CodesNamesAndDeletes) {
  FormulaRecord zero = Formula(0, "Zero", kSmall);
  EXPECT_EQ(FormulaDbSave(&zero), kMsgFormulaCodeZero);
  EXPECT_EQ(DbKeyFirst(kDbFirst, TF0_CODE), kDbEnd) << "nothing written";

  FormulaRecord unnamed = Formula(7, "", kLarge);
  ASSERT_EQ(FormulaDbSave(&unnamed), kDone);
  // An empty name is filled in from the code, and in the caller's image too.
  EXPECT_STREQ(unnamed.name, "Formula 7");

  FormulaRecord small = Formula(9, "Wall Area", kSmall);
  ASSERT_EQ(FormulaDbSave(&small), kDone);
  // Shares the name but for its case, has the lower code, and is kept in the other record type. A
  // search that stopped at the first match in the compact type would answer 9.
  FormulaRecord twin = Formula(3, "WALL AREA", kLarge);
  ASSERT_EQ(FormulaDbSave(&twin), kDone);

  int32_t code = -1;
  EXPECT_EQ(FormulaDbFindByName("wall area", &code), kDone);
  EXPECT_EQ(code, 3) << "the lowest code of a shared name, across both forms";
  EXPECT_EQ(FormulaDbFindByName("formula 7", &code), kDone);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(FormulaDbFindByName("Nothing", &code), kNotFound);

  // Code 9 is stored compact and 7 full, so these lookups and the deletes below must deal with
  // both types.
  EXPECT_TRUE(FormulaDbCodeInUse(9));
  EXPECT_TRUE(FormulaDbCodeInUse(7));
  EXPECT_FALSE(FormulaDbCodeInUse(8));

  EXPECT_EQ(FormulaDbDelete(9), kDone);
  EXPECT_EQ(FormulaDbDelete(7), kDone);
  EXPECT_FALSE(FormulaDbCodeInUse(9));
  EXPECT_FALSE(FormulaDbCodeInUse(7));
  EXPECT_EQ(FormulaDbDelete(7), kMsgFormulaDeleteFailed);
  FormulaRecord read;
  EXPECT_EQ(FormulaDbRead(7, &read), kMsgDatabaseReadFailed);
}

TEST_F(FormulaRecordsTest, WithoutWriteLocksNothingChanges) {
  FormulaRecord image = Formula(5, "Kept", kSmall);
  ASSERT_EQ(FormulaDbSave(&image), kDone);
  ASSERT_EQ(ItemDbClose(), kDone);
  ASSERT_EQ(Open('s'), kDone);
  // Saving this would mean replacing the compact record by a full one. The refusal must come
  // before the old record is touched, as the read below confirms.
  FormulaRecord other = Formula(5, "Lost", kLarge);
  EXPECT_EQ(FormulaDbSave(&other), kMsgFormulaWriteFailed);
  EXPECT_EQ(FormulaDbDelete(5), kMsgFormulaDeleteFailed);
  FormulaRecord read;
  ASSERT_EQ(FormulaDbRead(5, &read), kDone);
  EXPECT_STREQ(read.name, "Kept");

  ASSERT_EQ(ItemDbClose(), kDone);
  // With no database open the status says so, instead of reporting a failed read.
  EXPECT_EQ(FormulaDbRead(5, &read), kMsgNoDatabase);
  int32_t code;
  EXPECT_EQ(FormulaDbFindByName("Kept", &code), kMsgNoDatabase);
}

// Formula calls find their callees through the loader while the database is
// open; its watchers (formula caches) hear of every open, close and change.
TEST_F(FormulaRecordsTest, TheLoaderFollowsTheDatabase) {
  // Static so that the lambda can use it without a capture, which it must lack to convert to a
  // plain function pointer. The reset below matters if the test is repeated in one process.
  static int changes;
  changes = 0;
  ASSERT_EQ(FormulaLoaderWatch([](void*) { ++changes; }, nullptr), kDone);
  FormulaRecord image = Formula(12, "Beam", kSmall);
  ASSERT_EQ(FormulaDbSave(&image), kDone);
  // The watch began after the fixture's open, so the save is the first change counted.
  EXPECT_EQ(changes, 1);

  FormulaRecord read;
  int32_t code = 0;
  EXPECT_EQ(FormulaFindByName("BEAM", &code), kDone) << "the loader was installed by the open";
  EXPECT_EQ(code, 12);
  EXPECT_EQ(FormulaReadByCode(12, &read), kDone);
  // The loader answers kNotFound for a missing code, where FormulaDbRead gives
  // kMsgDatabaseReadFailed.
  EXPECT_EQ(FormulaReadByCode(13, &read), kNotFound);

  ASSERT_EQ(ItemDbClose(), kDone);
  EXPECT_EQ(changes, 2);
  // The record is still in the file, but closing the database leaves the loader with nowhere to
  // look until the next open.
  EXPECT_EQ(FormulaReadByCode(12, &read), kNotFound);
  ASSERT_EQ(Open('s'), kDone);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(FormulaReadByCode(12, &read), kDone);
  FormulaLoaderUnwatch([](void*) { ++changes; }, nullptr);
}

}  // namespace

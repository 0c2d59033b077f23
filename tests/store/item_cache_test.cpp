/*
 * Checks the per-handle cache of item rows, whose buffers callers edit in place. ItemCacheGet
 * hands out a row's buffer, and a caller changes it and sets the dirty flag in the record itself;
 * the cache then owes the file a write until a flush, an eviction, a table switch or a commit.
 * Tests empty or switch the cache before reading again, so that the value seen has been through
 * the file.
 */
#include "store/item_cache.h"

#include "store/store_fixture.h"
#include "store/store_hooks.h"

namespace {

using ItemCacheTest = StoreTest;

void MarkDirty(uint8_t* rec) { rec[kRecordFlagsOffset] |= kRecordDirty; }
// The tag is the int32 at offset 16, the field TagOf reads back.
void SetTag(uint8_t* rec, int32_t tag) { std::memcpy(rec + 16, &tag, 4); }

// Read by GrossShown, so a test can switch the view between two calls of ItemCacheGet.
bool g_gross = false;
bool GrossShown(void*) { return g_gross; }
// The gross view of this test adds 1000 to the tag.
void GrossView(void*, EstFileHandle*, int32_t, uint8_t* rec) { SetTag(rec, TagOf(rec) + 1000); }

TEST_F(ItemCacheTest, EditsWaitInTheCacheUntilFlushedOrEvicted) {
  AppendTags(0, 200);
  uint8_t* rec = ItemCacheGet(h_, 5);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(TagOf(rec), 5);
  SetTag(rec, 55);
  MarkDirty(rec);
  // Setting the flag in the buffer is enough to make the file count as changed; no store call was
  // made.
  EXPECT_TRUE(EstFileIsChanged(h_));
  EXPECT_EQ(Tag(5), 55) << "reads of cached rows come from the cache";
  // Row 133 shares slot 5: the edit is written back before the slot is reused.
  rec = ItemCacheGet(h_, 133);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(TagOf(rec), 133);
  SetTag(rec, 1330);
  MarkDirty(rec);
  ASSERT_EQ(ItemCacheFlush(h_), kDone);
  EXPECT_FALSE(ItemCacheIsDirty(h_));
  // Emptying the cache makes the next two reads come from the file, which proves the eviction and
  // the flush both wrote.
  ItemCacheInvalidate(h_);
  EXPECT_EQ(Tag(5), 55);
  EXPECT_EQ(Tag(133), 1330);
  // A commit writes back what still waits.
  rec = ItemCacheGet(h_, 7);
  SetTag(rec, 77);
  MarkDirty(rec);
  ASSERT_EQ(Reopen(), kDone);
  EXPECT_EQ(Tag(7), 77);
  EXPECT_EQ(ItemCacheGet(h_, 200), nullptr);
}

TEST_F(ItemCacheTest, GrossCopiesAreReloadedAndNeverWritten) {
  g_gross = false;
  g_hookGrossCostsShown.Set(GrossShown);
  g_hookGrossView.Set(GrossView);
  AppendTags(0, 3);
  uint8_t* rec = ItemCacheGet(h_, 1);
  SetTag(rec, 11);
  MarkDirty(rec);
  // The next get finds a stored-view copy with an unsaved tag 11. It writes 11 to the file,
  // reloads it and lets GrossView add 1000, giving 1011.
  g_gross = true;
  rec = ItemCacheGet(h_, 1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(TagOf(rec), 1011) << "the edit reached the file before the gross copy replaced it";
  EXPECT_TRUE(rec[kRecordFlagsOffset] & kRecordGross);
  MarkDirty(rec);
  SetTag(rec, 9999);
  // A gross copy does not count as dirty even with the flag set, so 9999 is dropped; writing it
  // would put view figures into the stored item.
  EXPECT_FALSE(ItemCacheIsDirty(h_));
  ASSERT_EQ(ItemCacheFlush(h_), kDone);
  g_gross = false;
  rec = ItemCacheGet(h_, 1);
  EXPECT_EQ(TagOf(rec), 11) << "switching back reloads the stored item";
  ItemCacheInvalidate(h_);
  EXPECT_EQ(Tag(1), 11);
  g_hookGrossCostsShown.Reset();
  g_hookGrossView.Reset();
}

TEST_F(ItemCacheTest, SwitchingTablesFlushesAndEmpties) {
  AppendTags(0, 3);
  int32_t offsets[3];
  // Table 96 lists the same records in reverse: its row 0 is item 2 and its row 2 is item 0. A row
  // left over from the main table would therefore show the wrong tag.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(TableOffsetGet(h_, 2, 16, 2 - i, &offsets[i]), kDone);
  ASSERT_EQ(TableOffsetsInsertAt(h_, 96, 16, 0, offsets, 3), kDone);
  uint8_t* rec = ItemCacheGet(h_, 0);
  SetTag(rec, 100);
  MarkDirty(rec);
  ASSERT_EQ(ItemCacheTableSet(h_, 96), kDone);
  EXPECT_EQ(ItemCacheTable(h_), 96);
  rec = ItemCacheGet(h_, 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(TagOf(rec), 2);
  rec = ItemCacheGet(h_, 2);
  EXPECT_EQ(TagOf(rec), 100) << "the edit made through the main table";
}

// Writes to a record through any table keep its cached copy current.
TEST_F(ItemCacheTest, WritesElsewhereKeepCachedCopiesCurrent) {
  AppendTags(0, 2);
  // Row 1 has to be cached beforehand; otherwise the last get would just load the new record from
  // the file.
  ASSERT_NE(ItemCacheGet(h_, 1), nullptr);
  Bytes rec = Item(21);
  ASSERT_EQ(RecordWrite(h_, 2, 16, 1, rec.data(), rec.size()), kDone);
  EXPECT_EQ(TagOf(ItemCacheGet(h_, 1)), 21);
}

}  // namespace

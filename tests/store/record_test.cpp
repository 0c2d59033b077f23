/*
 * Covers records from append to delete, and the sort tables that must follow each change. A record
 * lives at one file offset and tables list offsets, so one item can stand in the main table (2,16)
 * and in sort tables of type 16 at once. Ordering, categories, notes and change marks come through
 * global hooks that each test sets before appending. Tests that change the layout often end with a
 * commit and the checker, to show that the file on disk is still consistent.
 */
#include "store/record.h"

#include "store/store_fixture.h"
#include "store/store_hooks.h"

namespace {

using RecordTest = StoreTest;

// Orders items by their tag; a negative tag sorts as an error.
int CompareTags(void*, EstFileHandle*, const TableSort*, const uint8_t* a, const uint8_t* b, Code* error) {
  // The error travels through the pointer while an order is still returned, so the caller has to
  // look at it after each comparison.
  if (TagOf(a) < 0) *error = kEstReadFailed;
  // Comparing instead of subtracting avoids overflow for tags far apart.
  return TagOf(a) < TagOf(b) ? -1 : TagOf(a) > TagOf(b) ? 1 : 0;
}
// Odd tags have no cost categories.
int CategoriesByTag(void*, const uint8_t* item) { return TagOf(item) % 2 ? 0 : 0x01; }

// Describes one key, the four-byte tag at offset 16. CompareTags ignores this description, so in
// these tests the order comes from the hook and the options decide the rest.
TableSort ByTag(int32_t options = 0) {
  TableSort s{};
  s.options = options;
  s.keyCount = 1;
  s.keys[0].fieldOffset = 16;
  s.keys[0].fieldWidth = 4;
  s.keys[0].fieldKind = 3;
  return s;
}

TEST_F(RecordTest, ReadsAtOrBeyondTheCountOrOfSizeZeroAreRefused) {
  AppendTags(0, 2);
  uint8_t b[kItemSize];
  // With two records the valid indexes are 0 and 1, so 2 is the first one refused.
  EXPECT_EQ(RecordRead(h_, 2, 16, 2, b, sizeof b), kEstNotFound);
  EXPECT_EQ(RecordRead(h_, 2, 16, -1, b, sizeof b), kEstNotFound);
  EXPECT_EQ(RecordRead(h_, 2, 99, 0, b, sizeof b), kEstNotFound);
  EXPECT_EQ(RecordRead(h_, 2, 16, 0, b, 0), kEstInternal);
  EXPECT_EQ(RecordWrite(h_, 2, 16, 0, b, 0), kEstInternal);
  int32_t tag = 0;
  // The last two arguments are the offset within the record and the length: four bytes at 16, the
  // tag.
  ASSERT_EQ(RecordReadPart(h_, 2, 16, 1, &tag, 16, 4), kDone);
  EXPECT_EQ(tag, 1);
}

TEST_F(RecordTest, AppendSetsTheHeaderAndReturnsTheFirstIndex) {
  Bytes rec = Item(7);
  rec[4] = 0x01;  // in-memory flags never reach the disk
  rec[6] = 0x55;
  EXPECT_EQ(Append(Item(6)), 0);
  EXPECT_EQ(Append(rec), 1);
  EXPECT_NE(EstFileLastAppended(h_), 0);
  // Taken while the handle is open; the peeks after the commit need it as the record's place in
  // the file.
  int32_t at = EstFileLastAppended(h_);
  EXPECT_EQ(at % 16, 0);
  Close(true);
  EXPECT_EQ(Peek<int32_t>(at), 400);
  EXPECT_EQ(Peek<uint16_t>(at + 4), 0);
  EXPECT_EQ(Peek<int16_t>(at + 6), 0);
  EXPECT_EQ(Peek<int16_t>(at + 8), 16);
  EXPECT_CHECK_CLEAN();
}

TEST_F(RecordTest, WriteInPlaceKeepsTheOffsetAndRefusesToSpill) {
  AppendTags(0, 3);
  int32_t before = 0;
  ASSERT_EQ(TableOffsetGet(h_, 2, 16, 1, &before), kDone);
  Bytes rec = Item(42);
  ASSERT_EQ(RecordWrite(h_, 2, 16, 1, rec.data(), rec.size()), kDone);
  int32_t after = 0;
  ASSERT_EQ(TableOffsetGet(h_, 2, 16, 1, &after), kDone);
  EXPECT_EQ(before, after);
  // 416 bytes do not fit the 400-byte record. Writing them in place would run into whatever
  // follows, so the write is refused and the record stays as it was.
  Bytes big(kItemSize + 16, 0);
  std::memcpy(big.data(), rec.data(), rec.size());
  EXPECT_EQ(RecordWrite(h_, 2, 16, 1, big.data(), big.size()), kEstWriteFailed);
  ASSERT_EQ(Reopen(), kDone);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{0, 42, 2}));
}

TEST_F(RecordTest, LoadAndReadVariableAreBoundedByTheFile) {
  Bytes rec(120, 0);
  RecordHeader rh{};
  rh.size = 120;
  std::memcpy(rec.data(), &rh, sizeof rh);
  rec[100] = 'z';
  int32_t first = 0;
  ASSERT_EQ(RecordsAppend(h_, 2, 64, 1, rec.data(), rec.size(), &first), kDone);
  void* loaded = nullptr;
  size_t size = 0;
  ASSERT_EQ(RecordLoad(h_, 2, 64, 0, &loaded, &size), kDone);
  EXPECT_EQ(size, 120u);
  EXPECT_EQ(static_cast<uint8_t*>(loaded)[100], 'z');
  // RecordLoad allocates the buffer and the caller frees it.
  MemFree(loaded);
  uint8_t small[50];
  size_t got = 0;
  ASSERT_EQ(RecordReadVariable(h_, 2, 64, 0, small, sizeof small, &got), kDone);
  // A buffer shorter than the record is filled and no further: 50 of the 120 bytes arrive, and the
  // call still succeeds.
  EXPECT_EQ(got, 50u);
  int32_t at = EstFileLastAppended(h_);
  Close(true);
  Poke<int32_t>(at, 1 << 30);  // a size far beyond the file
  ASSERT_EQ(Open(), kDone);
  // The open succeeds despite the bad size; the load is what fails. The variable still holds the
  // pointer freed above, so the null check shows that a failed load clears it.
  EXPECT_EQ(RecordLoad(h_, 2, 64, 0, &loaded, &size), kEstReadFailed);
  EXPECT_EQ(loaded, nullptr);
}

TEST_F(RecordTest, PutFillsAFixedSlotOnceAndThenWritesInPlace) {
  ASSERT_EQ(TableEnsure(h_, 4, 30), kDone);
  TableInfoRecord rec{};
  rec.header.size = 160;
  std::memcpy(rec.name, "Phase", 6);
  // Slot 45 has no record yet, so this put creates one and stores its offset. The second put finds
  // that offset and overwrites the same bytes.
  ASSERT_EQ(RecordPut(h_, 4, 30, 45, &rec, sizeof rec), kDone);
  int32_t first = 0;
  ASSERT_EQ(TableOffsetGet(h_, 4, 30, 45, &first), kDone);
  EXPECT_NE(first, 0);
  std::memcpy(rec.name, "Phases", 7);
  ASSERT_EQ(RecordPut(h_, 4, 30, 45, &rec, sizeof rec), kDone);
  int32_t second = 0;
  ASSERT_EQ(TableOffsetGet(h_, 4, 30, 45, &second), kDone);
  EXPECT_EQ(first, second);
  EXPECT_EQ(RecordPut(h_, 2, 16, 5, &rec, sizeof rec), kEstNotFound);
  char name[40];
  // The name lookup reads the same slot, since an info number is the row index in table (4,30).
  ASSERT_EQ(TableNameGet(h_, 45, name, sizeof name), kDone);
  EXPECT_STREQ(name, "Phases");
}

TEST_F(RecordTest, ForEachWalksStopsAndSkipsOnlyInTheInfoTable) {
  AppendTags(0, 4);
  struct Walk {
    std::vector<int32_t> seen;
    int32_t stopAt = -1;
  } walk;
  auto cb = [](int32_t index, void* buf, void* ctx) -> Code {
    auto* w = static_cast<Walk*>(ctx);
    w->seen.push_back(TagOf(static_cast<uint8_t*>(buf)));
    // A result other than 0 ends the walk and becomes the result of RecordsForEach. The row is
    // noted before the test, so stopping at index 2 still leaves three tags.
    return index == w->stopAt ? Code{77} : Code{0};
  };
  uint8_t buf[kItemSize];
  ASSERT_EQ(RecordsForEach(h_, 2, 16, 1, buf, sizeof buf, cb, &walk), kDone);
  EXPECT_EQ(walk.seen, (std::vector<int32_t>{1, 2, 3}));
  walk = Walk{{}, 2};
  EXPECT_EQ(RecordsForEach(h_, 2, 16, 0, buf, sizeof buf, cb, &walk), 77);
  EXPECT_EQ(walk.seen.size(), 3u);
  // An offset 0 stops an ordinary table with 51 ...
  int32_t zero = 0;
  ASSERT_EQ(TableOffsetsInsertAt(h_, 2, 16, 2, &zero, 1), kDone);
  walk = Walk{};
  EXPECT_EQ(RecordsForEach(h_, 2, 16, 0, buf, sizeof buf, cb, &walk), kEstNotFound);
  EXPECT_EQ(walk.seen, (std::vector<int32_t>{0, 1}));
  // ... and is skipped in table (4,30).
  ASSERT_EQ(TableNameSet(h_, 3, "a"), kDone);
  ASSERT_EQ(TableNameSet(h_, 90, "b"), kDone);
  int visits = 0;
  auto count = [](int32_t, void*, void* ctx) -> Code {
    ++*static_cast<int*>(ctx);
    return 0;
  };
  uint8_t info[kTableInfoSize];
  EXPECT_EQ(RecordsForEach(h_, 4, 30, 0, info, sizeof info, count, &visits), kDone);
  // Only slots 3 and 90 hold records; the empty slots between and around them are passed over
  // without a call.
  EXPECT_EQ(visits, 2);
}

// A callback may use other tables: the walked one stays loaded.
TEST_F(RecordTest, ForEachPinsItsTableAgainstEviction) {
  // No extra slots leaves the minimum of 4. The count is fixed at open, hence the close and open
  // that follow.
  StoreOpenSlotsSet(0);
  Close(true);
  ASSERT_EQ(Open(), kDone);
  AppendTags(0, 3);
  struct Ctx {
    EstFileHandle* h;
    int n;
  } ctx{h_, 0};
  auto cb = [](int32_t, void*, void* p) -> Code {
    auto* c = static_cast<Ctx*>(p);
    // Six tables are more than the four slots, so each callback pushes others out. Without the
    // pin, the walked table would be among those that could go.
    for (int16_t t = 48; t < 54; ++t)
      if (Code r = TableEnsure(c->h, 2, t); r != kDone) return r;
    ++c->n;
    return 0;
  };
  uint8_t buf[kItemSize];
  EXPECT_EQ(RecordsForEach(h_, 2, 16, 0, buf, sizeof buf, cb, &ctx), kDone);
  EXPECT_EQ(ctx.n, 3);
}

TEST_F(RecordTest, DeleteRemovesFromEveryTableOfTheTypeAndListsTheOffset) {
  g_hookItemsCompare.Set(CompareTags);
  ASSERT_EQ(TableSortSet(h_, 96, 16, ByTag()), kDone);
  // Table 0 means each table of the type: the main table keeps the order 5, 3, 9, 1 while table 96
  // is sorted.
  for (int t : {5, 3, 9, 1}) Append(Item(t), 0);
  EXPECT_EQ(Tags(96), (std::vector<int32_t>{1, 3, 5, 9}));
  int marked = 0;
  g_hookItemsMarkChanged.Set(
      [](void* ctx, EstFileHandle*, int16_t, const uint8_t* now, const uint8_t* old) {
        EXPECT_EQ(now, nullptr);
        EXPECT_EQ(TagOf(old), 3);
        ++*static_cast<int*>(ctx);
      },
      &marked);
  // Row 1 of the main table is tag 3, which also sits in row 1 of table 96. The change hook runs
  // once for the record, not once for each listing.
  ASSERT_EQ(RecordDelete(h_, 2, 16, 1), kDone);
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{5, 9, 1}));
  EXPECT_EQ(Tags(96), (std::vector<int32_t>{1, 5, 9}));
  // Table (3,0) now holds one entry, the offset of the deleted record.
  EXPECT_EQ(TableCount(h_, 3, 0), 1);
  EXPECT_EQ(RecordDelete(h_, 2, 16, 3), kEstNotFound);
  ASSERT_EQ(Reopen(), kDone);
  EXPECT_EQ(Tags(96), (std::vector<int32_t>{1, 5, 9}));
  Close(true);
  EXPECT_CHECK_CLEAN();
}

// A record listed twice (as a crash in the middle of a change can leave it)
// loses one listing per delete.
TEST_F(RecordTest, DeletingOneOfTwoListingsKeepsTheOther) {
  AppendTags(0, 3);
  int32_t off = 0;
  ASSERT_EQ(TableOffsetGet(h_, 2, 16, 1, &off), kDone);
  ASSERT_EQ(TableOffsetsInsertAt(h_, 2, 16, 2, &off, 1), kDone);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{0, 1, 1, 2}));
  // Row 2 is the second listing of tag 1. Removing every listing of its offset would leave 0, 2.
  ASSERT_EQ(RecordDelete(h_, 2, 16, 2), kDone);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{0, 1, 2}));
}

// ---- Inserting into sort tables -------------------------------------------------------

TEST_F(RecordTest, SortTableTakesNewItemsInOrderEqualOnesLast) {
  g_hookItemsCompare.Set(CompareTags);
  ASSERT_EQ(TableSortSet(h_, 97, 16, ByTag()), kDone);
  Bytes a = Item(4);
  // Byte 300 tells the two items with tag 4 apart; the comparison does not look at it.
  a[300] = 'a';
  Bytes b = Item(4);
  b[300] = 'b';
  Append(Item(8), 0);
  Append(a, 0);
  Append(Item(2), 0);
  Append(b, 0);
  EXPECT_EQ(Tags(97), (std::vector<int32_t>{2, 4, 4, 8}));
  uint8_t buf[kItemSize];
  ASSERT_EQ(RecordRead(h_, 97, 16, 2, buf, sizeof buf), kDone);
  EXPECT_EQ(buf[300], 'b') << "the later of two equal items goes after";
  EXPECT_EQ(Tags(), (std::vector<int32_t>{8, 4, 2, 4}));
}

TEST_F(RecordTest, ManyItemsAtOnceUseTheOffsetCacheAndTheSortingNote) {
  g_hookItemsCompare.Set(CompareTags);
  int notes = 0;
  g_hookStoreNoteShow.Set(
      [](void* ctx, const char* text) {
        EXPECT_STREQ(text, "Sorting...");
        ++*static_cast<int*>(ctx);
      },
      &notes);
  ASSERT_EQ(TableSortSet(h_, 96, 16, ByTag()), kDone);
  Bytes all;
  for (int i = 0; i < 60; ++i) {
    // 37 and 60 share no factor, so i * 37 % 60 gives each tag from 0 to 59 once, out of order: 0,
    // 37, 14, 51 and so on.
    Bytes b = Item((i * 37) % 60);
    all.insert(all.end(), b.begin(), b.end());
  }
  int32_t first = -1;
  ASSERT_EQ(RecordsAppend(h_, 0, 16, 60, all.data(), kItemSize, &first), kDone);
  EXPECT_EQ(first, 0) << "index in the table with the smallest id";
  // One note for the whole call of 60 records, not one for each insertion.
  EXPECT_EQ(notes, 1);
  std::vector<int32_t> tags = Tags(96);
  ASSERT_EQ(tags.size(), 60u);
  EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
  EXPECT_NE(ItemCacheGet(h_, 0), nullptr) << "the cache is keyed by rows again";
}

struct SortCase {
  const char* name;
  int32_t options;
  bool withCompare;
  bool outOfDate;
  std::vector<int32_t> listed;  // tags in the sort table afterwards
};

class SortRuleTest : public StoreTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortRuleTest, InsertFollowsTheTableRules) {
  const SortCase& p = GetParam();
  // Hooks and the sort have to be in place before the appends, because each append decides at once
  // whether it can place the item in table 100.
  if (p.withCompare) g_hookItemsCompare.Set(CompareTags);
  g_hookItemCategories.Set(CategoriesByTag);
  ASSERT_EQ(TableSortSet(h_, 100, 16, ByTag(p.options)), kDone);
  for (int t : {4, 3, 2}) Append(Item(t), 0);
  uint16_t flags = 0;
  ASSERT_EQ(TableFlagsGet(h_, 100, 16, &flags), kDone);
  EXPECT_EQ((flags & kTableFlagOutOfDate) != 0, p.outOfDate);
  EXPECT_EQ(Tags(100), p.listed);
  Close(true);
  EXPECT_CHECK_CLEAN();
}

// The items arrive as 4, 3, 2. An out-of-date table takes none of them and stays empty. With all
// category bits 0xFF00 set, tag 3 is left out because CategoriesByTag gives it 0, yet the table
// stays current with 2 and 4; with only 0x0100 set it is marked out of date instead.
INSTANTIATE_TEST_SUITE_P(Rules, SortRuleTest,
                         ::testing::Values(SortCase{"Sorted", 0, true, false, {2, 3, 4}},
                                           SortCase{"NoComparisonMarksOutOfDate", 0, false, true, {}},
                                           SortCase{"TotalsMarkOutOfDate", 0x0004, true, true, {}},
                                           SortCase{"SomeCategoriesMarkOutOfDate", 0x0100, true, true, {}},
                                           SortCase{"AllCategoriesFilter", 0xFF00, true, false, {2, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordTest, ComparisonErrorStopsAndMarksTheTableOutOfDate) {
  g_hookItemsCompare.Set(CompareTags);
  ASSERT_EQ(TableSortSet(h_, 96, 16, ByTag()), kDone);
  // Gives table 96 a row, so that the next append has something to compare with.
  Append(Item(1), 0);
  Bytes bad = Item(-1);
  int32_t first = 0;
  // The append reports the comparison's error although the record is already stored and listed in
  // the main table. A caller that simply tried again would add it twice.
  EXPECT_EQ(RecordsAppend(h_, 0, 16, 1, bad.data(), bad.size(), &first), kEstReadFailed);
  uint16_t flags = 0;
  ASSERT_EQ(TableFlagsGet(h_, 96, 16, &flags), kDone);
  EXPECT_TRUE(flags & kTableFlagOutOfDate);
  EXPECT_EQ(TableCount(h_, 2, 16), 2) << "the main list has it";
  Close(true);
  EXPECT_CHECK_CLEAN();
}

// ---- The insert-after-assembly key -----------------------------------------------------

TEST_F(RecordTest, PastedItemGoesAfterItsAssemblyRunOrAtTheEnd) {
  Append(Item(1, 0));
  Append(Item(2, 7));
  Append(Item(3, 7));
  Append(Item(4, 0));
  Append(Item(5, 7));
  EstFileInsertKeySet(h_, 7);
  // The run of assembly 7 is rows 1 and 2, so the new item lands at 3. Tag 5 has the same key but
  // stands apart behind tag 4, and does not count as part of that run.
  EXPECT_EQ(Append(Item(6, 7)), 3);
  EXPECT_EQ(EstFileInsertKey(h_), 0) << "used once";
  EstFileInsertKeySet(h_, 9);
  // No item has key 9, so the new one goes to the end, row 6 after the six already there.
  EXPECT_EQ(Append(Item(7, 9)), 6);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 2, 3, 6, 4, 5, 7}));
}

// ---- Scratch records ---------------------------------------------------------------------

TEST_F(RecordTest, ScratchRecordsAreReusedAfterTheirTableIsDropped) {
  g_hookItemsCompare.Set(CompareTags);
  int32_t placeholder = 0;
  ASSERT_EQ(ScratchRecordWrite(h_, Item(0, 0, 31).data(), &placeholder), kDone);
  EXPECT_NE(placeholder, 0);
  int32_t again = 0;
  ASSERT_EQ(ScratchRecordWrite(h_, Item(0, 0, 31).data(), &again), kDone);
  EXPECT_EQ(again, placeholder) << "type 31 is the placeholder, never written";
  // A sort table with totals lists two scratch rows; dropping it frees them.
  ASSERT_EQ(TableSortSet(h_, 98, 16, ByTag(0x0004)), kDone);
  int32_t s1 = 0, s2 = 0;
  ASSERT_EQ(ScratchRecordWrite(h_, Item(100, 0, 33).data(), &s1), kDone);
  ASSERT_EQ(ScratchRecordWrite(h_, Item(101, 0, 33).data(), &s2), kDone);
  // The scratch rows are listed by hand; listing them in table 98 is what lets the drop find and
  // free them.
  const int32_t rows[] = {s1, s2};
  ASSERT_EQ(TableOffsetsInsertAt(h_, 98, 16, 0, rows, 2), kDone);
  EXPECT_EQ(Tags(98), (std::vector<int32_t>{100, 101}));
  ASSERT_EQ(TableDrop(h_, 98, 16), kDone);
  EXPECT_EQ(TableCount(h_, 5, 31), 3);
  int32_t reused = 0;
  ASSERT_EQ(ScratchRecordWrite(h_, Item(102, 0, 32).data(), &reused), kDone);
  // Of the two freed rows the later one, s2, is taken first, and the free list in (5,31) shrinks
  // from 3 to 2.
  EXPECT_EQ(reused, s2);
  EXPECT_EQ(TableCount(h_, 5, 31), 2);
  uint8_t buf[kItemSize];
  // Scratch records are read and rewritten by file offset, without going through a table.
  ASSERT_EQ(RecordReadAt(h_, reused, buf, sizeof buf), kDone);
  EXPECT_EQ(TagOf(buf), 102);
  Bytes rewrite = Item(103, 0, 32);
  ASSERT_EQ(RecordWriteAt(h_, reused, rewrite.data(), rewrite.size()), kDone);
  ASSERT_EQ(RecordReadAt(h_, reused, buf, sizeof buf), kDone);
  EXPECT_EQ(TagOf(buf), 103);
  Close(true);
  EXPECT_CHECK_CLEAN();
  FileHeader hd = DiskHeader();
  for (const DirEntry& e : hd.dir) {
    if (e.tableId == 5) {
      // Comparing with the mask itself demands all five top bits; a plain non-zero test would
      // accept any one of them.
      EXPECT_EQ(e.flags & 0xF800, 0xF800);
    }
  }
}

}  // namespace

#include "store/table.h"

#include "store/store_fixture.h"
#include "store/store_hooks.h"

namespace {

using TableTest = StoreTest;

// The directory entries of one table on disk, in order.
std::vector<DirEntry> EntriesOf(const FileHeader& hd, int16_t table, int16_t type) {
  std::vector<DirEntry> v;
  for (const DirEntry& e : hd.dir)
    if (e.tableId == table && e.recordType == type) v.push_back(e);
  return v;
}

TEST_F(TableTest, EnsureCountExistsAndDrop) {
  EXPECT_FALSE(TableExists(h_, 2, 20));
  EXPECT_EQ(TableCount(h_, 2, 20), 0);
  ASSERT_EQ(TableEnsure(h_, 2, 20), kDone);
  EXPECT_TRUE(TableExists(h_, 2, 20));
  ASSERT_EQ(TableEnsure(h_, 2, 20), kDone);
  Close(true);
  auto entries = EntriesOf(DiskHeader(), 2, 20);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].used, 0);
  EXPECT_EQ(entries[0].chunkOffset % 1024, 0);
  EXPECT_EQ(Peek<int32_t>(entries[0].chunkOffset), 2048);
  EXPECT_EQ(Peek<int16_t>(entries[0].chunkOffset + 8), 2);
  EXPECT_CHECK_CLEAN();
  ASSERT_EQ(Open(), kDone);
  ASSERT_EQ(TableDrop(h_, 2, 20), kDone);
  EXPECT_FALSE(TableExists(h_, 2, 20));
  EXPECT_EQ(TableDrop(h_, 2, 20), kDone) << "dropping a missing table is no failure";
  Close(true);
  EXPECT_TRUE(EntriesOf(DiskHeader(), 2, 20).empty());
  EXPECT_CHECK_CLEAN();
}

// 496 records fill one chunk exactly; the 497th takes a second entry and a
// new 1024-aligned chunk.
TEST_F(TableTest, ChunkBoundaryAt496) {
  AppendTags(0, 496);
  Close(true);
  auto one = EntriesOf(DiskHeader(), 2, 16);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].used, 496);
  EXPECT_EQ(Peek<int32_t>(one[0].chunkOffset + 16), 496);
  EXPECT_NE(Peek<int32_t>(one[0].chunkOffset + 64 + 4 * 495), 0);
  ASSERT_EQ(Open(), kDone);
  AppendTags(496, 497);
  Close(true);
  auto two = EntriesOf(DiskHeader(), 2, 16);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].used, 1);
  EXPECT_EQ(two[1].chunkOffset % 1024, 0);
  EXPECT_EQ(Peek<int32_t>(two[1].chunkOffset + 20), 496) << "first index of chunk 1";
  EXPECT_CHECK_CLEAN();
  ASSERT_EQ(Open(), kDone);
  EXPECT_EQ(TableCount(h_, 2, 16), 497);
  EXPECT_EQ(Tag(496), 496);
  EXPECT_EQ(Tag(495), 495);
}

// Deleting until one chunk fewer is needed frees the surplus entry and
// compacts the directory; the freed entry keeps its chunk, and the next table
// to take an entry (here the deleted-record list the delete creates) reuses it.
TEST_F(TableTest, ShrinkingFreesAndCompactsAndTheChunkIsReused) {
  AppendTags(0, 497);
  ASSERT_EQ(TableEnsure(h_, 2, 20), kDone);  // an entry behind the items' second one
  Close(true);
  FileHeader before = DiskHeader();
  auto items = EntriesOf(before, 2, 16);
  ASSERT_EQ(items.size(), 2u);
  int32_t freedChunk = items[1].chunkOffset;
  ASSERT_EQ(Open(), kDone);
  ASSERT_EQ(RecordDelete(h_, 2, 16, 10), kDone);
  Close(true);
  FileHeader after = DiskHeader();
  ASSERT_EQ(EntriesOf(after, 2, 16).size(), 1u);
  EXPECT_EQ(after.dir[0].tableId, 2);
  EXPECT_EQ(after.dir[1].recordType, 20) << "compacted";
  EXPECT_EQ(after.dir[2].tableId, 3);
  EXPECT_EQ(after.dir[2].chunkOffset, freedChunk);
  EXPECT_EQ(Peek<int16_t>(freedChunk + 8), 3);
  EXPECT_EQ(Peek<int32_t>(freedChunk + 16), 1);
  EXPECT_EQ(after.dir[3].tableId, 0);
  EXPECT_CHECK_CLEAN();
  ASSERT_EQ(Open(), kDone);
  EXPECT_EQ(Tag(10), 11);
  EXPECT_EQ(Tag(495), 496);
}

TEST_F(TableTest, FlushingAnEmptyTableKeepsItsEntryWithCountZero) {
  AppendTags(0, 1);
  ASSERT_EQ(RecordDelete(h_, 2, 16, 0), kDone);
  Close(true);
  auto e = EntriesOf(DiskHeader(), 2, 16);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].used, 0);
  EXPECT_EQ(Peek<int32_t>(e[0].chunkOffset + 16), 0);
  EXPECT_EQ(Peek<int32_t>(e[0].chunkOffset + 64), 0);
  EXPECT_CHECK_CLEAN();
}

// With all 202 entries in use a table that needs one more chunk fails with
// 65280; what fits in its existing chunks is listed, the rest stays unlisted.
TEST_F(TableTest, FullDirectoryRefusesAFurtherChunk) {
  EstFileBulkBegin(h_);
  for (int16_t t = 0; t < 201; ++t) ASSERT_EQ(TableEnsure(h_, 2, static_cast<int16_t>(100 + t)), kDone);
  ASSERT_EQ(EstFileBulkEnd(h_), kDone);
  AppendTags(0, 490);
  Bytes more;
  for (int t = 490; t < 500; ++t) {
    Bytes b = Item(t);
    more.insert(more.end(), b.begin(), b.end());
  }
  int32_t first = 0;
  EXPECT_EQ(RecordsAppend(h_, 2, 16, 10, more.data(), kItemSize, &first), kOutOfMemory);
  EXPECT_EQ(TableEnsure(h_, 2, 99), kOutOfMemory);
  Close(false);
  EXPECT_CHECK_CLEAN();
  ASSERT_EQ(Open(), kDone);
  EXPECT_EQ(TableCount(h_, 2, 16), 496);
  EXPECT_EQ(Tag(495), 495);
}

TEST_F(TableTest, TableLimitIs32736Records) {
  EstFileBulkBegin(h_);
  AppendTags(0, kTableMaxRecords);
  ASSERT_EQ(EstFileBulkEnd(h_), kDone);
  Bytes one = Item(1);
  int32_t first = 0;
  EXPECT_EQ(RecordsAppend(h_, 2, 16, 1, one.data(), one.size(), &first), kOutOfMemory);
  ASSERT_EQ(Reopen(), kDone);
  EXPECT_EQ(TableCount(h_, 2, 16), kTableMaxRecords);
  EXPECT_EQ(Tag(kTableMaxRecords - 1), kTableMaxRecords - 1);
  Close(true);
  EXPECT_CHECK_CLEAN();
}

TEST_F(TableTest, InfoRecordsAndNames) {
  ASSERT_EQ(TableInfoRead(h_, 40), kDone);
  TableInfoRecord* w = TableInfoWork(h_);
  EXPECT_EQ(w->header.size, 160);
  EXPECT_EQ(w->header.recordType, 30);
  EXPECT_EQ(w->header.recordClass, 30);
  EXPECT_EQ(w->name[0], 0);
  ASSERT_EQ(TableNameSet(h_, 40, "Location"), kDone);
  ASSERT_EQ(TableNameSet(h_, 43, "An assembly name that is far longer than thirty-five"), kDone);
  EXPECT_EQ(TableInfoRead(h_, 128), kEstNotFound);
  ASSERT_EQ(Reopen(), kDone);
  char name[64];
  ASSERT_EQ(TableNameGet(h_, 40, name, sizeof name), kDone);
  EXPECT_STREQ(name, "Location");
  ASSERT_EQ(TableNameGet(h_, 43, name, sizeof name), kDone);
  EXPECT_EQ(std::strlen(name), 35u);
  ASSERT_EQ(TableNameGet(h_, 41, name, sizeof name), kDone);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(TableCount(h_, 4, 30), 128);
  uint16_t flags = 0;
  ASSERT_EQ(TableFlagsGet(h_, 4, 30, &flags), kDone);
  EXPECT_TRUE(flags & kTableFlagZeroEntries);
  Close(true);
  EXPECT_CHECK_CLEAN();
}

// A sort definition reaches the table info record with the table's flush and
// survives closing; its options imply table flags.
TEST_F(TableTest, SortDefinitionIsStoredInTheInfoRecord) {
  TableSort sort{};
  sort.options = 0x10 | 0x02;
  sort.keyCount = 1;
  sort.keys[0].fieldOffset = 16;
  sort.keys[0].fieldWidth = 4;
  sort.keys[0].fieldKind = 3;
  ASSERT_EQ(TableSortSet(h_, 97, 16, sort), kDone);
  ASSERT_EQ(Reopen(), kDone);
  TableSort back{};
  ASSERT_EQ(TableSortGet(h_, 97, 16, &back), kDone);
  EXPECT_EQ(back.options, sort.options);
  EXPECT_EQ(back.keyCount, 1);
  EXPECT_EQ(back.keys[0].fieldOffset, 16);
  uint16_t flags = 0;
  ASSERT_EQ(TableFlagsGet(h_, 97, 16, &flags), kDone);
  EXPECT_EQ(flags & (kTableFlagAssemblies | kTableFlagScratch32 | kTableFlagSort),
            kTableFlagAssemblies | kTableFlagScratch32 | kTableFlagSort);
  ASSERT_EQ(TableFlagsAdd(h_, 97, 16, kTableFlagOutOfDate), kDone);
  Close(true);
  EXPECT_TRUE(EntriesOf(DiskHeader(), 97, 16)[0].flags & kTableFlagOutOfDate);
  EXPECT_CHECK_CLEAN();
}

// A sort table made without a definition gets its (empty) info record with
// its first flush, as one made with a definition does, whether it is made
// alone or inside a bulk copy.
TEST_F(TableTest, SortTableWithoutDefinitionGetsItsInfoRecord) {
  ASSERT_EQ(TableEnsure(h_, 98, 16), kDone);
  EstFileBulkBegin(h_);
  ASSERT_EQ(TableEnsure(h_, 99, 16), kDone);
  ASSERT_EQ(EstFileBulkEnd(h_), kDone);
  ASSERT_EQ(Reopen(), kDone);
  for (int16_t table : {98, 99}) {
    int32_t offset = 0;
    ASSERT_EQ(TableOffsetGet(h_, 4, 30, table, &offset), kDone) << table;
    EXPECT_NE(offset, 0) << "sort table " << table << " has no info record";
    TableSort back{};
    ASSERT_EQ(TableSortGet(h_, table, 16, &back), kDone);
    EXPECT_EQ(back.options, 0);
    EXPECT_EQ(back.keyCount, 0);
  }
  Close(true);
  EXPECT_CHECK_CLEAN();
}

// More tables than slots: the least recently used one is evicted (flushed
// first when a bulk copy left it dirty) and every table reads back whole.
TEST_F(TableTest, EvictionKeepsEveryTable) {
  StoreOpenSlotsSet(0);
  Close(true);
  ASSERT_EQ(Open(), kDone);
  ASSERT_EQ(EstFileOpenSlots(h_), 4);
  EstFileBulkBegin(h_);
  for (int round = 0; round < 3; ++round)
    for (int16_t type = 48; type < 56; ++type) {
      Bytes rec(64, 0);
      int32_t tag = type * 10 + round;
      std::memcpy(rec.data() + 16, &tag, 4);
      int32_t first = 0;
      ASSERT_EQ(RecordsAppend(h_, 2, type, 1, rec.data(), rec.size(), &first), kDone);
      EXPECT_EQ(first, round);
    }
  ASSERT_EQ(EstFileBulkEnd(h_), kDone);
  ASSERT_EQ(Reopen(), kDone);
  for (int16_t type = 48; type < 56; ++type) {
    ASSERT_EQ(TableCount(h_, 2, type), 3) << type;
    uint8_t rec[64];
    ASSERT_EQ(RecordRead(h_, 2, type, 2, rec, sizeof rec), kDone);
    EXPECT_EQ(TagOf(rec), type * 10 + 2);
  }
  Close(true);
  EXPECT_CHECK_CLEAN();
}

TEST_F(TableTest, TablesListFindsOpenAndStoredTablesOnce) {
  AppendTags(0, 2);
  ASSERT_EQ(TableEnsure(h_, 96, 16), kDone);
  ASSERT_EQ(TableEnsure(h_, 2, 20), kDone);
  TableAddress list[8];
  int n = TablesList(h_, 16, list, 8);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(list[0].table + list[1].table, 2 + 96);
  // With the table-info table that the sort table's info record brought.
  EXPECT_EQ(TablesList(h_, -1, list, 8), 4);
}

// A table left unpacked (a short chunk before another) still loads, and its
// next flush writes it packed.
TEST_F(TableTest, UnpackedTableIsRewrittenPacked) {
  AppendTags(0, 497);
  Close(true);
  auto e = EntriesOf(DiskHeader(), 2, 16);
  // Chunk 0 claims 495 offsets: index 495 becomes a hole, chunk 1 still says 496.
  Poke<int32_t>(48 + 0 * 20, 495);
  std::string why;
  EXPECT_EQ(Check(&why), kEstCorrupt);
  ASSERT_EQ(Open(), kDone);
  EXPECT_EQ(Tag(496), 496);
  EXPECT_EQ(TableCount(h_, 2, 16), 497);
  uint8_t b[kItemSize];
  EXPECT_EQ(RecordRead(h_, 2, 16, 495, b, sizeof b), kEstNotFound);
  Close(true);
  auto packed = EntriesOf(DiskHeader(), 2, 16);
  ASSERT_EQ(packed.size(), 2u);
  EXPECT_EQ(packed[0].used, 496);
  EXPECT_EQ(packed[1].used, 1);
  EXPECT_EQ(Check(&why), kEstCorrupt) << "the hole itself stays listed";
  EXPECT_NE(why.find("offset 0"), std::string::npos) << why;
}

}  // namespace

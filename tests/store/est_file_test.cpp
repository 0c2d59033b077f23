/*
 * Drives estimate files through creation, commit, reopen, refusal, backup, temporary and read-only
 * use, and the choice of open-table slots. The fixture StoreTest holds the handle h_ and the path
 * path_, and its Open, Close and Reopen move between the live store and the bytes on disk. Tests
 * close the file before they poke or truncate those bytes, then open it again to see how the store
 * takes them. Result codes are compared exactly, because several kinds of fault have a code of
 * their own.
 */
#include "store/est_file.h"

#include <cstdio>

#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"
#include "store/store_fixture.h"

namespace {

using EstFileTest = StoreTest;

// The sizes hang together: 48 bytes before the directory plus 202 entries of 20 bytes make the
// 4088-byte header. The information block starts at 4096 and its 1046 bytes end the file, 5142 in
// all. The first int32 of that block repeats its size.
TEST_F(EstFileTest, NewFileHasHeaderAndInformationBlockAndEmptyDirectory) {
  Close(true);
  Bytes b = FileBytes();
  ASSERT_EQ(b.size(), size_t{4096 + 1046});
  EXPECT_EQ(std::memcmp(b.data(), "TvkF", 4), 0);
  FileHeader hd = DiskHeader();
  EXPECT_EQ(Peek<int16_t>(4), 0);
  EXPECT_EQ(Peek<int16_t>(6), 32);
  EXPECT_EQ(hd.headerSize, 4088);
  EXPECT_EQ(hd.created, hd.stamp2);
  EXPECT_EQ(hd.infoOffset, 4096);
  EXPECT_EQ(hd.infoSize, 1046);
  EXPECT_EQ(hd.dirCapacity, 202);
  EXPECT_EQ(hd.dir[0].tableId, 0);
  EXPECT_EQ(Peek<int32_t>(4096), 1046);
  EXPECT_EQ(Peek<int16_t>(4096 + 8), 1);
  EXPECT_CHECK_CLEAN();
}

TEST_F(EstFileTest, EstimateInformationRoundTripsWithMemoryFlagsCleared) {
  const uint8_t* info = EstimateInfoRead(h_);
  ASSERT_NE(info, nullptr);
  Bytes block(info, info + kEstInfoSize);
  // The edit is made in a copy, because the read hands out a const pointer and only
  // EstimateInfoWrite marks the file changed here.
  block[4] = 0x03;  // memory-only flags
  std::memcpy(block.data() + 100, "Warehouse", 10);
  EXPECT_FALSE(EstFileIsChanged(h_));
  ASSERT_EQ(EstimateInfoWrite(h_, block.data()), kDone);
  EXPECT_TRUE(EstFileIsChanged(h_));
  ASSERT_EQ(Reopen(), kDone);
  info = EstimateInfoRead(h_);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(info + 100), "Warehouse");
  EXPECT_EQ(info[4], 0);
  Close();
  EXPECT_EQ(Peek<uint8_t>(4096 + 4), 0);
}

// ---- Refused files ---------------------------------------------------------------------

struct BadHeader {
  const char* name;
  size_t offset;
  int32_t value;
  int width;  // 2 or 4 bytes
  Code expected;
};

class EstFileBadHeaderTest : public StoreTest, public ::testing::WithParamInterface<BadHeader> {};

// Each case damages one field of a freshly committed file. A refused open must leave h_ null, and
// Check must give the same code as Open.
TEST_P(EstFileBadHeaderTest, IsRefusedWithItsCode) {
  Close(true);
  const BadHeader& p = GetParam();
  // The width matters: a four-byte write of 1 at offset 4 would also zero the version word at
  // offset 6.
  if (p.width == 2) {
    Poke<int16_t>(p.offset, static_cast<int16_t>(p.value));
  } else {
    Poke<int32_t>(p.offset, p.value);
  }
  EXPECT_EQ(Open(), p.expected);
  EXPECT_EQ(h_, nullptr);
  EXPECT_EQ(Check(), p.expected);
}

// The header size is judged in both directions: 4089, one above the real 4088, counts as another
// version, while 4087 cannot hold the 202 directory entries and counts as corruption.
INSTANTIATE_TEST_SUITE_P(Header, EstFileBadHeaderTest,
                         ::testing::Values(BadHeader{"WrongMagic", 0, 0x464B7654 ^ 0x20, 4, kEstInvalid},
                                           BadHeader{"NonZeroWordAt4", 4, 1, 2, kEstWrongVersion},
                                           BadHeader{"NewerVersion", 6, 33, 2, kEstWrongVersion},
                                           BadHeader{"HeaderSize4089", 8, 4089, 4, kEstWrongVersion},
                                           BadHeader{"HeaderBelowDirectory", 8, 4087, 4, kEstCorrupt},
                                           BadHeader{"CapacityNegative", 36, -1, 2, kEstCorrupt}),
                         [](const auto& info) { return std::string(info.param.name); });

// An information block offset out of bounds does not lock the items away:
// the file opens, its tables read and change, and only the information block
// fails (50 out of bounds; nothing is written in its place). The checker
// still reports the file.
TEST_F(EstFileTest, InformationOutOfBoundsFailsAloneAndTheItemsStayReachable) {
  AppendTags(0, 3);
  Close(true);
  // 4000 falls inside the 4088-byte header, 1 << 20 lies far past the end of this small file, and
  // -16 is before its start.
  for (int32_t offset : {4000, 1 << 20, -16}) {
    Poke<int32_t>(28, offset);
    ASSERT_EQ(Open(), kDone) << offset;
    EXPECT_EQ(Tags(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(EstimateInfoRead(h_), nullptr);
    Bytes block(kEstInfoSize, 0);
    EXPECT_EQ(EstimateInfoWrite(h_, block.data()), kEstCorrupt);
    AppendTags(3, 4);
    ASSERT_EQ(Reopen(), kDone);
    EXPECT_EQ(Tags(), (std::vector<int32_t>{0, 1, 2, 3}));
    // Row 3 is removed again so that the next offset also starts from tags 0, 1, 2.
    ASSERT_EQ(RecordDelete(h_, kTableLists, kTypeItem, 3), kDone);
    Close(true);
    EXPECT_EQ(DiskHeader().infoOffset, offset) << "the header keeps what it said";
    EXPECT_EQ(Check(), kEstCorrupt);
  }
}

TEST_F(EstFileTest, ShortOrMissingFilesAreRefused) {
  Close(true);
  // Cutting 2000 of 5142 bytes leaves 3142, less than the header, so the read fails. The five-byte
  // file below is shorter still, but it can hold a four-byte magic and is refused for having the
  // wrong one.
  TruncateBy(2000);
  EXPECT_EQ(Open(), kEstReadFailed);
  FileBytesSet(Bytes{'x', 'y', 'z', 'w', 'q'});
  EXPECT_EQ(Open(), kEstInvalid);
  path_ = dir_.File("missing.est");
  EXPECT_EQ(Open(), kEstOpenFailed);
}

// An old file: word 31 at offset 6. Its directory keeps only the lists and
// the item table, with counts read from their chunks.
TEST_F(EstFileTest, OldFileOpensWith58AndAnUpgradedDirectory) {
  AppendTags(0, 3);
  ASSERT_EQ(TableNameSet(h_, 40, "Location"), kDone);  // adds table (4,30)
  Close(true);
  FileHeader hd = DiskHeader();
  int items = -1;
  // The poke below needs the position of the item table's entry, because its count sits at 48 + 20
  // * index.
  for (int i = 0; i < 3; ++i)
    if (hd.dir[i].tableId == 2) items = i;
  ASSERT_GE(items, 0);
  Poke<int16_t>(6, 31);
  // The old directory count is stale; the chunk's is the one an old file keeps.
  Poke<int32_t>(48 + 20 * items, 99);
  // Unlike a refusal, kEstOldFile comes with a usable handle: reads work and appends fail. The
  // item count is 3, from the chunk, and not the 99 poked into the directory.
  ASSERT_EQ(Open(), kEstOldFile);
  ASSERT_NE(h_, nullptr);
  EXPECT_TRUE(EstFileState(h_) & kEstStateOld);
  EXPECT_EQ(TableCount(h_, 2, 16), 3);
  EXPECT_FALSE(TableExists(h_, 4, 30));
  EXPECT_EQ(Tag(2), 2);
  Bytes more = Item(3);
  int32_t first = 0;
  EXPECT_EQ(RecordsAppend(h_, 2, 16, 1, more.data(), more.size(), &first), kEstAppendFailed);
  Bytes before = FileBytes();
  Close(true);
  EXPECT_EQ(FileBytes(), before) << "an old file is never rewritten";
}

TEST_F(EstFileTest, SecondOpenFailsWithoutTouchingTheBackup) {
  Close(true);
  ASSERT_EQ(Open(kEstOpenKeepBackup), kDone);
  AppendTags(0, 2);
  std::string backup = dir_.File("job.ebk");
  Bytes before;
  {
    std::ifstream f(backup, std::ios::binary);
    before.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // Two empty byte vectors would compare equal at the end and prove nothing.
  ASSERT_FALSE(before.empty());
  EstFileHandle* second = nullptr;
  // The first handle holds the file read-write, so this open fails. It has to fail before a backup
  // is made, since a new copy could take in the first handle's uncommitted rows and spoil what
  // Close(false) restores.
  EXPECT_EQ(EstFileOpen(path_.c_str(), kEstOpenKeepBackup, OF_READWRITE, &second), kEstOpenFailed);
  EXPECT_EQ(second, nullptr);
  std::ifstream f(backup, std::ios::binary);
  // The extra parentheses keep this line from being parsed as a function declaration.
  Bytes after((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(before, after);
}

TEST_F(EstFileTest, BackupNamedLikeTheFileIsRefused) {
  Close(true);
  // The backup of job.est is job.ebk, which differs from this name only in letter case. That is
  // enough to refuse an open with a backup, while a plain open of the same file succeeds.
  std::string ebk = dir_.File("job.EBK");
  ASSERT_EQ(std::rename(path_.c_str(), ebk.c_str()), 0);
  path_ = ebk;
  EXPECT_EQ(Open(kEstOpenKeepBackup), kEstBackupFailed);
  EXPECT_EQ(Open(), kDone);
}

// Follows the backup through two sessions. It starts with tag 0, the save moves it on to 0, 1, 2,
// and closing without commit drops tag 3, which was added after the save. The second session
// commits tag 4 on top of the restored rows.
TEST_F(EstFileTest, CloseWithoutCommitRestoresTheBackupAndSaveRefreshesIt) {
  AppendTags(0, 1);
  Close(true);
  ASSERT_EQ(Open(kEstOpenKeepBackup), kDone);
  AppendTags(1, 3);
  ASSERT_EQ(EstFileSave(h_), kDone);
  EXPECT_FALSE(EstFileIsChanged(h_));
  AppendTags(3, 4);
  EXPECT_TRUE(EstFileIsChanged(h_));
  Close(false);
  ASSERT_EQ(Open(kEstOpenKeepBackup), kDone);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{0, 1, 2}));
  AppendTags(4, 5);
  Close(true);
  ASSERT_EQ(Open(), kDone);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{0, 1, 2, 4}));
}

TEST_F(EstFileTest, TemporaryFileIsDeletedOnClose) {
  // The fixture's file is closed first, because the open below overwrites h_.
  Close(true);
  std::string tmp = dir_.File("Est0001.tmp");
  ASSERT_EQ(EstFileOpen(tmp.c_str(), kEstOpenTemporary, OF_CREATE | OF_READWRITE, &h_), kDone);
  AppendTags(0, 1);
  Close(true);
  EXPECT_FALSE(FileExists(tmp.c_str()));
}

TEST_F(EstFileTest, ReadOnlyStyleNeverWrites) {
  AppendTags(0, 2);
  Close(true);
  Bytes before = FileBytes();
  ASSERT_EQ(Open(0, OF_READ), kDone);
  EstFileHandle* other = nullptr;
  ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_READ, &other), kDone) << "read-only opens share the file";
  EXPECT_EQ(Tags(), (std::vector<int32_t>{0, 1}));
  Bytes one = Item(9);
  int32_t first = 0;
  EXPECT_EQ(RecordsAppend(h_, 2, 16, 1, one.data(), one.size(), &first), kEstAppendFailed);
  EXPECT_EQ(RecordWrite(h_, 2, 16, 0, one.data(), one.size()), kEstWriteFailed);
  // Closing with commit must write nothing either, as the byte comparison below shows for both
  // handles.
  EXPECT_EQ(EstFileClose(other, true), kDone);
  Close(true);
  EXPECT_EQ(FileBytes(), before);
}

// ---- Open-table slots ------------------------------------------------------------------

TEST_F(EstFileTest, OpenSlotsComeFromPreferencesUnlessPushed) {
  struct Case {
    const char* preferences;
    int pushed;
    int slots;
  } cases[] = {
      {nullptr, -1, 4}, {"0,0,3", -1, 7}, {"1,5,9", -1, 8}, {"0,0,-2", -1, 4},
      {"junk", -1, 4},  {"0,0,3", 1, 5},  {"0,0,0", 7, 8},
  };
  Close(true);
  for (const Case& c : cases) {
    ASSERT_TRUE(WritePrivateProfileString("Tarvik2", "Preferences", c.preferences, "Tarvik.ini"));
    // The push has to come before Open, which settles the slot count for the handle.
    StoreOpenSlotsSet(c.pushed);
    ASSERT_EQ(Open(), kDone);
    EXPECT_EQ(EstFileOpenSlots(h_), c.slots) << (c.preferences ? c.preferences : "(none)") << " pushed " << c.pushed;
    Close();
  }
  StoreOpenSlotsSet(-1);
  // A null string deletes the key, so the setting does not leak into later tests.
  WritePrivateProfileString("Tarvik2", "Preferences", nullptr, "Tarvik.ini");
}

}  // namespace

// Out of memory and failing files: every path answers its code and leaks
// nothing.
#include "platform/os/file_fault.h"
#include "platform/os/profile.h"
#include "store/store_fixture.h"
#include "store/store_hooks.h"

namespace {

int CompareTags(void*, EstFileHandle*, const TableSort*, const uint8_t* a, const uint8_t* b, Code*) {
  return TagOf(a) - TagOf(b);
}

class StoreMemoryTest : public StoreTest {
 protected:
  void TearDown() override {
    MemFailOff();
    FileFaultRemove();
    StoreTest::TearDown();
  }

  // A session over the fixture's file that touches every kind of allocation:
  // open with a backup, load tables past the slot count, sorted inserts with
  // the offset cache, the item cache, loads, deletes, drops, scratch rows,
  // save and close. Stops at the first failure and gives its code.
  Code Session() {
    EstFileHandle* h = nullptr;
    Code c = EstFileOpen(path_.c_str(), kEstOpenKeepBackup, OF_READWRITE, &h);
    if (c != kDone) return c;
    auto run = [&]() -> Code {
      Bytes all;
      for (int t = 0; t < 30; ++t) {
        Bytes b = Item(1000 - t);
        all.insert(all.end(), b.begin(), b.end());
      }
      int32_t first = 0;
      if (Code r = RecordsAppend(h, 0, kTypeItem, 30, all.data(), kItemSize, &first); r != kDone) return r;
      for (int16_t type = 48; type < 54; ++type)
        if (Code r = TableEnsure(h, 2, type); r != kDone) return r;
      void* rec = nullptr;
      if (Code r = RecordLoad(h, 2, 16, 3, &rec); r != kDone) return r;
      MemFree(rec);
      if (!ItemCacheGet(h, 2)) return kOutOfMemory;
      if (Code r = RecordDelete(h, 2, 16, 0); r != kDone) return r;
      int32_t scratch = 0;
      if (Code r = ScratchRecordWrite(h, Item(5, 0, 33).data(), &scratch); r != kDone) return r;
      if (Code r = TableNameSet(h, 41, "Phase"); r != kDone) return r;
      if (Code r = TableDrop(h, 97, 16); r != kDone) return r;
      if (!EstimateInfoRead(h)) return kOutOfMemory;
      return EstFileSave(h);
    };
    c = run();
    Code closed = EstFileClose(h, c == kDone);
    if (c == kDone) c = closed;
    if (closed != kDone && closed >= kFirstMessage) (void)EstFileClose(h, false);
    return c;
  }

  void Prepare() {
    g_hookItemsCompare.Set(CompareTags);
    TableSort sort{};
    sort.keyCount = 1;
    ASSERT_EQ(TableSortSet(h_, 96, 16, sort), kDone);
    ASSERT_EQ(TableSortSet(h_, 97, 16, sort), kDone);
    AppendTags(0, 40, 0);
    Close(true);
  }
};

TEST_F(StoreMemoryTest, EveryAllocationFailureAnswers65280AndLeaksNothing) {
  Prepare();
  Bytes pristine = FileBytes();
  long base = MemLiveBlocks();
  int failures = 0;
  for (long n = 0;; ++n) {
    FileBytesSet(pristine);
    MemFailAfter(n);
    Code c = Session();
    MemFailOff();
    ProfileCacheDrop();
    ASSERT_EQ(MemLiveBlocks(), base) << "leak with allocation " << n << " failing";
    if (c == kDone) break;
    ASSERT_EQ(c, kOutOfMemory) << "allocation " << n;
    ++failures;
    ASSERT_LT(n, 5000);
  }
  EXPECT_GT(failures, 10);
  EXPECT_CHECK_CLEAN();
}

// A failing write or commit gives the code of what was being done, and the
// file stays sound.
TEST_F(StoreMemoryTest, FailingWritesGiveTheirCodes) {
  // Enough records that the first one lies outside the read-ahead window of the index.
  AppendTags(0, 400);
  Close(true);
  struct Case {
    const char* name;
    FileFaultPlan plan;
    Code (*op)(EstFileHandle*);
    Code expected;
  } cases[] = {
      {"append record",
       {.failWriteAt = 0},
       [](EstFileHandle* h) {
         int32_t f;
         return RecordsAppend(h, 2, 16, 1, Item(9).data(), kItemSize, &f);
       },
       kEstAppendFailed},
      {"write in place",
       {.failWriteAt = 0},
       [](EstFileHandle* h) { return RecordWrite(h, 2, 16, 1, Item(9).data(), kItemSize); },
       kEstWriteFailed},
      {"commit", {.failCommitAt = 0}, [](EstFileHandle* h) { return EstFileCommit(h); }, kEstCommitFailed},
      {"header at commit", {.failWriteAt = 0}, [](EstFileHandle* h) { return EstFileCommit(h); }, kEstCommitFailed},
      {"new table's chunk",
       {.failWriteAt = 0},
       [](EstFileHandle* h) { return TableEnsure(h, 2, 20); },
       kEstAppendFailed},
      {"information block",
       {.failWriteAt = 0},
       [](EstFileHandle* h) {
         Bytes b(EstimateInfoRead(h), EstimateInfoRead(h) + kEstInfoSize);
         return EstimateInfoWrite(h, b.data());
       },
       kEstWriteFailed},
      {"read",
       {.failReadAt = 0},
       [](EstFileHandle* h) {
         uint8_t b[kItemSize];
         return RecordRead(h, 2, 16, 0, b, sizeof b);
       },
       kEstReadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileFaultInstall(FileFaultPlan{});
    ASSERT_EQ(Open(), kDone);
    // The table is loaded before the fault is armed, so the failure hits the operation itself.
    EXPECT_EQ(TableCount(h_, 2, 16), 400);
    int32_t off = 0;
    ASSERT_EQ(TableOffsetGet(h_, 2, 16, 0, &off), kDone);
    FileFaultInstall(c.plan);
    EXPECT_EQ(c.op(h_), c.expected);
    FileFaultRemove();
    Close();
    EXPECT_CHECK_CLEAN();
  }
}

TEST_F(StoreMemoryTest, BackupFailuresAtOpen) {
  Close(true);
  FileFaultPlan plan;
  plan.failOpenAt = 1;  // the backup's side file cannot be created
  plan.status = kFileDenied;
  FileFaultInstall(plan);
  EXPECT_EQ(Open(kEstOpenKeepBackup), kEstOpenFailed);
  EXPECT_EQ(h_, nullptr);
  plan = FileFaultPlan{};
  plan.failWriteAt = 0;
  plan.status = kFileNoSpace;
  FileFaultInstall(plan);
  EXPECT_EQ(Open(kEstOpenKeepBackup), kEstBackupFailed);
  FileFaultRemove();
  EXPECT_EQ(Open(kEstOpenKeepBackup), kDone);
}

}  // namespace

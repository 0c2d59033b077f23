// Arbitrary bytes as an estimate file: open it, load every table of its
// directory, read every record in every way, walk the item cache, change it
// (when the last byte asks for read-write), close and check it. Only the
// store's codes may come back, and nothing may leak.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/core_init.h"
#include "platform/os/mem.h"
#include "store/est_check.h"
#include "store/est_file.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"

namespace {

bool KnownCode(Code c) {
  switch (c) {
    case kDone:
    case kAlreadyDone:
    case kEstInternal:
    case kEstOpenFailed:
    case kEstWrongVersion:
    case kEstInvalid:
    case kEstCorrupt:
    case kEstNotFound:
    case kEstAppendFailed:
    case kEstReadFailed:
    case kEstWriteFailed:
    case kEstCommitFailed:
    case kEstOldFile:
    case kEstBackupFailed:
    case kEstRenameBackup:
    case kOutOfMemory:
      return true;
    default:
      return false;
  }
}

void Expect(Code c) {
  if (!KnownCode(c)) {
    std::fprintf(stderr, "unexpected code %u\n", static_cast<unsigned>(c));
    std::abort();
  }
}

char g_path[512];

Code CountWalk(int32_t, void*, void* ctx) {
  ++*static_cast<int*>(ctx);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CoreInit();
  // A fixed slot count: no profile is read, so no cached settings count as leaks.
  StoreOpenSlotsSet(0);
  const char* dir = std::getenv("TMPDIR");
  std::snprintf(g_path, sizeof g_path, "%s/est-fuzz-%d.est", dir && *dir ? dir : "/tmp", static_cast<int>(getpid()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_path, "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  long blocks = MemLiveBlocks();
  // The bytes pick the style: read-only as the companions open, or read-write.
  unsigned style = size > 0 && (data[size - 1] & 1) ? OF_READ : OF_READWRITE;
  EstFileHandle* h = nullptr;
  Code c = EstFileOpen(g_path, 0, style, &h);
  Expect(c);
  if (h) {
    TableAddress tables[kEstDirCapacity];
    int n = TablesList(h, -1, tables, kEstDirCapacity);
    uint8_t buf[2048];
    for (int t = 0; t < n; ++t) {
      int32_t count = TableCount(h, tables[t].table, tables[t].type);
      for (int32_t i = 0; i < count && i < 600; ++i) {
        Expect(RecordRead(h, tables[t].table, tables[t].type, i, buf, 16));
        size_t got = 0;
        Expect(RecordReadVariable(h, tables[t].table, tables[t].type, i, buf, sizeof buf, &got));
        void* rec = nullptr;
        Expect(RecordLoad(h, tables[t].table, tables[t].type, i, &rec));
        MemFree(rec);
      }
      int visits = 0;
      Expect(RecordsForEach(h, tables[t].table, tables[t].type, 0, buf, 64, CountWalk, &visits));
      uint16_t flags = 0;
      Expect(TableFlagsGet(h, tables[t].table, tables[t].type, &flags));
      TableSort sort;
      Expect(TableSortGet(h, tables[t].table, tables[t].type, &sort));
    }
    for (int32_t row = 0; row < 130; ++row) (void)ItemCacheGet(h, row);
    char name[40];
    for (int info = 0; info < kTableInfoSlots; info += 7) Expect(TableNameGet(h, info, name, sizeof name));
    (void)EstimateInfoRead(h);
    if (style == OF_READWRITE) {
      // Changes on top of whatever the file holds: appends, a delete, a
      // scratch row, a drop and a commit.
      uint8_t item[kItemSize] = {};
      RecordHeader rh{};
      rh.size = kItemSize;
      rh.recordType = kTypeItem;
      rh.recordClass = kClassItem;
      std::memcpy(item, &rh, sizeof rh);
      int32_t first = 0;
      Expect(RecordsAppend(h, 0, kTypeItem, 1, item, sizeof item, &first));
      Expect(RecordsAppend(h, kTableLists, 48, 1, item, 64, &first));
      if (TableCount(h, kTableLists, kTypeItem) > 0) Expect(RecordDelete(h, kTableLists, kTypeItem, 0));
      int32_t scratch = 0;
      rh.recordType = kTypeScratch33;
      std::memcpy(item, &rh, sizeof rh);
      Expect(ScratchRecordWrite(h, item, &scratch));
      if (n > 0) Expect(TableDrop(h, tables[n - 1].table, tables[n - 1].type));
      Expect(TableNameSet(h, 40, "Location"));
      Expect(EstFileCommit(h));
    }
    Expect(EstFileClose(h, false));
  }
  char detail[256];
  Expect(EstFileCheck(g_path, detail, sizeof detail));
  if (MemLiveBlocks() != blocks) {
    std::fprintf(stderr, "leaked %ld blocks\n", MemLiveBlocks() - blocks);
    std::abort();
  }
  std::remove(g_path);
  return 0;
}

// Arbitrary bytes as an estimate file: open it, load every table of its
// directory, read every record in every way, walk the item cache, change it
// (when the last byte asks for read-write), close and check it. Only the
// store's codes may come back, and nothing may leak. Two promises besides:
//  - a read-only pass (the companions' style) leaves every byte as it was;
//  - a file that checks sound before the writing pass, and whose commit
//    answers done, checks sound afterwards: the store's own writes never
//    make a sound file unsound (a code the checker knows is no excuse).
// What these must catch, each planted once and found within a minute:
//  - the read-only style opening the file for writing (an unpacked table is
//    then rewritten packed by the read pass);
//  - an append listing its record 16 bytes past where it was written;
//  - a whole-chunk write whose chunk header counts one offset less than
//    its directory entry.
// (A directory left uncompacted after a shrinking flush passes both: the
// tables behind the hole are lost, soundly. The unit tests catch that.)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

namespace {

// Reads the file in every way the store offers.
void ReadEverything(EstFileHandle* h) {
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
}

// Changes on top of whatever the file holds: appends, a delete, a scratch
// row, a drop and a commit, whose code is returned.
Code WriteSome(EstFileHandle* h) {
  TableAddress tables[kEstDirCapacity];
  int n = TablesList(h, -1, tables, kEstDirCapacity);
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
  Code c = EstFileCommit(h);
  Expect(c);
  return c;
}

std::vector<uint8_t> FileBytes() {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(g_path, "rb");
  if (!f) return bytes;
  uint8_t piece[4096];
  size_t n = 0;
  while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) bytes.insert(bytes.end(), piece, piece + n);
  std::fclose(f);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_path, "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  long blocks = MemLiveBlocks();
  char detail[256];

  // The read-only pass: every byte stays.
  EstFileHandle* h = nullptr;
  Expect(EstFileOpen(g_path, 0, OF_READ, &h));
  if (h) {
    ReadEverything(h);
    Expect(EstFileClose(h, false));
    std::vector<uint8_t> after = FileBytes();
    if (after.size() != size || (size && std::memcmp(after.data(), data, size) != 0)) {
      std::fprintf(stderr, "a read-only pass changed the file\n");
      std::abort();
    }
  }

  // The bytes pick whether a writing pass follows.
  if (size > 0 && !(data[size - 1] & 1)) {
    Code before = EstFileCheck(g_path, detail, sizeof detail);
    Expect(before);
    h = nullptr;
    Expect(EstFileOpen(g_path, 0, OF_READWRITE, &h));
    if (h) {
      ReadEverything(h);
      Code commit = WriteSome(h);
      Expect(EstFileClose(h, false));
      Code after = EstFileCheck(g_path, detail, sizeof detail);
      Expect(after);
      if (before == kDone && commit == kDone && after != kDone) {
        std::fprintf(stderr, "a sound file became unsound (%u): %s\n", static_cast<unsigned>(after), detail);
        std::abort();
      }
    }
  }
  Expect(EstFileCheck(g_path, detail, sizeof detail));
  if (MemLiveBlocks() != blocks) {
    std::fprintf(stderr, "leaked %ld blocks\n", MemLiveBlocks() - blocks);
    std::abort();
  }
  std::remove(g_path);
  return 0;
}

// Arbitrary bytes as an estimate file, viewed sorted: every sort definition
// the file stores and a few fixed ones are shown, an item is edited and its
// groups recalculated, the tables are dropped. Every step gives one of the
// engine's codes, never crashes or leaks, and a file that passed the check
// before still passes it after.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "estimate/item.h"
#include "estimate/rows_generate.h"
#include "estimate/sort_definition.h"
#include "estimate/sort_table.h"
#include "platform/os/core_init.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "store/est_check.h"
#include "store/est_file.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// Set once in LLVMFuzzerInitialize and reused for every input; the process id in the name keeps
// parallel fuzz processes off each other's file.
char g_path[512];

// Failure codes pass too, since arbitrary bytes may make a step fail; only a code outside the list
// aborts. A caller whose next step needs success must still test the code itself, as Show does.
void Expect(Code c, const char* step) {
  switch (c) {
    case kDone:
    case kTrue:
    case kCancelled:
    case kAlreadyDone:
    case kNotFound:
    case kNotDone:
    case kEstInternal:
    case kEstCorrupt:
    case kEstNotFound:
    case kEstAppendFailed:
    case kEstReadFailed:
    case kEstWriteFailed:
    case kEstCommitFailed:
    case kOutOfMemory:
      return;
    default:
      std::fprintf(stderr, "%s gave %u\n", step, static_cast<unsigned>(c));
      std::abort();
  }
}

void Show(EstFileHandle* h, const TableSort& sort) {
  int16_t shown = 0;
  Code c = SortTableShow(h, sort.keyCount, sort.keys, sort.options, &shown);
  Expect(c, "show");
  // Expect lets failures through, and without kDone `shown` may not name a table to recalculate.
  if (c != kDone) return;
  if (uint8_t* row = ItemCacheGet(h, 0)) {
    EstItem it;
    // The row is raw bytes, so it is edited in a local EstItem and copied back into the cache's
    // buffer. Rows of another record type are left alone.
    std::memcpy(&it, row, sizeof it);
    if (it.recordType == kItemRecordType) {
      ItemSetField(&it, kOffQuantity, it.quantity + 1.0);
      std::memcpy(row, &it, sizeof it);
    }
  }
  // The range is fixed whatever the view's row count, so views with fewer rows are covered as
  // well.
  RowRange range{0, 3};
  Expect(RowsRecalcRange(h, shown, kTypeItem, &range), "recalculate");
  Expect(ItemCacheFlush(h), "flush");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CoreInit();
  StoreOpenSlotsSet(0);
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the path would start at the root directory.
  dir = dir && *dir ? dir : "/tmp";
  std::snprintf(g_path, sizeof g_path, "%s/sort-fuzz-%d.est", dir, static_cast<int>(getpid()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_path, "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  // Remembers whether the input was sound before anything touches it, because only a sound file
  // must still pass at the end.
  bool sound = EstFileCheck(g_path, nullptr, 0) == kDone;
  // Taken after the check and before the hooks and the open, so the final comparison covers all
  // that follows.
  long blocks = MemLiveBlocks();
  SortHooksInstall();
  EstFileHandle* h = nullptr;
  Code c = EstFileOpen(g_path, 0, OF_READWRITE, &h);
  if (c == kDone) {
    // The definitions the file keeps, then a few of every kind of row.
    TableAddress tables[256];
    int n = TablesList(h, kTypeItem, tables, 256);
    TableSort stored[32];
    int nStored = 0;
    // nStored advances only when a definition is read, so the slot of a failed read is reused by
    // the next table.
    for (int i = 0; i < n && nStored < 32; ++i)
      if (EstIsSortTable(tables[i].table) && TableSortGet(h, tables[i].table, kTypeItem, &stored[nStored]) == kDone)
        ++nStored;
    // Showing starts once the definitions are copied, so collecting them does not depend on what
    // Show does to the tables.
    for (int i = 0; i < nStored; ++i) Show(h, stored[i]);
    // Zeroed first, so whatever is not set below stays zero; the last entry runs with no options.
    TableSort fixed[4] = {};
    fixed[0].keyCount = 1;
    fixed[0].keys[0] = SortKeyForField(33);
    fixed[0].options = kSortTotals | kSortSeparators | kSortHeadings;
    fixed[1].keyCount = 2;
    fixed[1].keys[0] = SortKeyForField(1, true, kBlanksFirst);
    fixed[1].keys[1] = SortKeyForField(4);
    fixed[1].options = kSortHeadingTotals | kSortHideDetails | kCategoryLabor;
    fixed[2].keyCount = 1;
    fixed[2].keys[0] = SortAssemblyKey();
    fixed[2].options = kSortAssemblies | kSortSeparators;
    fixed[3].keyCount = 1;
    fixed[3].keys[0] = SortKeyForField(41);
    for (const TableSort& s : fixed) Show(h, s);
    // Items appended to every table, then everything dropped.
    EstItem it;
    std::memset(&it, 0, sizeof it);
    it.recordType = kItemRecordType;
    it.recordClass = kItemRecordClass;
    std::strcpy(it.description, "fuzz");
    int32_t first = 0;
    // An arbitrary file may have no item list, and then there is nothing to append to.
    if (TableExists(h, kTableLists, kTypeItem))
      Expect(RecordsAppend(h, 0, kTypeItem, 1, &it, sizeof it, &first), "append");
    Expect(SortTablesDropGross(h, kTypeItem), "drop gross");
    // Listed again, since the steps above may have changed which tables exist.
    n = TablesList(h, kTypeItem, tables, 256);
    for (int i = 0; i < n; ++i)
      if (EstIsSortTable(tables[i].table)) Expect(SortTableDrop(h, tables[i].table, kTypeItem), "drop");
    Expect(SortTablesDropStale(h, kTypeItem), "drop stale");
    // If the committing close fails, a second close without commit gives up the handle.
    if (EstFileClose(h, true) != kDone) (void)EstFileClose(h, false);
    char detail[256];
    if (sound && EstFileCheck(g_path, detail, sizeof detail) != kDone) {
      std::fprintf(stderr, "the file fails the check afterwards: %s\n", detail);
      std::abort();
    }
  } else if (c == kEstOldFile) {
    (void)EstFileClose(h, false);
  }
  (void)FileDelete(g_path);
  CoreInit();
  if (MemLiveBlocks() != blocks) {
    std::fprintf(stderr, "leak: %ld blocks\n", MemLiveBlocks() - blocks);
    std::abort();
  }
  return 0;
}

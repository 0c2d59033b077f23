// Arbitrary bytes as a row record and as a pasted "TarvikItem": every cell of
// every catalogue binding (and of one binding taken from the bytes) rendered
// for the bytes under each row kind; the bytes pasted into a small estimate,
// the file checked, and every cell of filter 1 rendered for every row.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "estimate/est_list.h"
#include "estimate/estimate_init.h"
#include "estimate/sort_table.h"
#include "platform/os/core_init.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "sheet/cell_text.h"
#include "sheet/filter.h"
#include "sheet/sheet_clip.h"
#include "store/est_check.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

char g_template[512];
char g_path[512];
const Filter* g_catalogue = nullptr;
Filter* g_filter1 = nullptr;

// A null `h` renders the record with no estimate behind it, and a null `key` renders it with no
// sort key.
void Render(EstFileHandle* h, const Filter* f, const uint8_t* record, const SortKey* key) {
  CellContext ctx{h, key};
  char out[kCellTextSize];
  for (int i = 0; i < f->header->columnCount; ++i) {
    FilterBinding b;
    std::memcpy(&b, &f->bindings[i], sizeof b);
    size_t n = CellText(ctx, b, record, out, sizeof out);
    // The returned length must fit the buffer and equal the length of the text: a return of 5 with
    // a NUL at index 3 gives strlen 3 and aborts.
    if (n >= sizeof out || std::strlen(out) != n) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CoreInit();
  const char* dir = std::getenv("TMPDIR");
  dir = dir && *dir ? dir : "/tmp";
  // The process id in both names keeps fuzzers running side by side from overwriting each other's
  // files.
  std::snprintf(g_template, sizeof g_template, "%s/cell-fuzz-%d.tpl", dir, static_cast<int>(getpid()));
  std::snprintf(g_path, sizeof g_path, "%s/cell-fuzz-%d.est", dir, static_cast<int>(getpid()));
  EstFileHandle* h = nullptr;
  // The template is built once here and copied for each paste, so what one input pastes never
  // reaches the next.
  if (EstFileOpen(g_template, 0, OF_CREATE | OF_READWRITE, &h) != kDone || EstimateInitialize(h) != kDone) std::abort();
  int16_t n = 0;
  if (EstimateListFindOrAdd(h, 48, "Garage", &n) != kDone) std::abort();
  EstItem it{};
  it.recordType = kItemRecordType;
  it.recordClass = kItemRecordClass;
  std::strcpy(it.description, "seed");
  // The seed item refers to the list entry just made, through the number the list call returned.
  it.wbs[8] = n;
  int32_t first = 0;
  if (RecordsAppend(h, 0, kTypeItem, 1, &it, sizeof it, &first) != kDone) std::abort();
  if (EstFileClose(h, true) != kDone) std::abort();
  // Both filters stay held for the whole run; they are loaded before any block count is taken, so
  // they don't show up as leaks.
  g_catalogue = FilterCatalogueAcquire();
  if (!g_catalogue || FilterLoad(1, &g_filter1) != kDone) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t record[400] = {};
  // Input shorter than 400 bytes leaves the tail of the record zero.
  std::memcpy(record, data, size < sizeof record ? size : sizeof record);
  // Cells of the bytes themselves, under every row kind.
  const int16_t kinds[] = {16, 31, 32, 33, 34, 43};
  FilterBinding own{};
  if (size >= 408) std::memcpy(&own, data + 400, sizeof own);
  SortKey key{};
  std::memcpy(&key, &own, sizeof own);
  for (int16_t k : kinds) {
    // The row kind overwrites bytes 8 and 9 in this copy only; the paste below still gets the
    // input's own bytes.
    std::memcpy(record + 8, &k, sizeof k);
    Render(nullptr, g_catalogue, record, &key);
    Render(nullptr, g_filter1, record, nullptr);
    char out[kCellTextSize];
    CellContext ctx{nullptr, &key};
    (void)CellText(ctx, own, record, out, sizeof out);
  }
  if (size < 400) return 0;
  long blocks = MemLiveBlocks();
  SortHooksInstall();
  if (FileCopy(g_template, g_path) != kFileOk) return 0;
  EstFileHandle* h = nullptr;
  if (EstFileOpen(g_path, 0, OF_READWRITE, &h) != kDone) std::abort();
  // A refused paste (kNotDone) is a valid outcome, and the file must still pass every check that
  // follows.
  Code c = SheetPasteItem(h, data, size);
  if (c != kDone && c != kNotDone) {
    std::fprintf(stderr, "paste gave %u\n", static_cast<unsigned>(c));
    std::abort();
  }
  // Counted after the paste, so the loop covers the seed item and any rows the paste added.
  int32_t n = TableCount(h, kTableLists, kTypeItem);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t row[400];
    if (RecordRead(h, kTableLists, kTypeItem, i, row, sizeof row) != kDone) std::abort();
    Render(h, g_filter1, row, nullptr);
  }
  // The file is closed first because the check works from the path, not from this handle.
  if (EstFileClose(h, true) != kDone) std::abort();
  char detail[256];
  if (EstFileCheck(g_path, detail, sizeof detail) != kDone) {
    std::fprintf(stderr, "the file fails the check after a paste: %s\n", detail);
    std::abort();
  }
  (void)FileDelete(g_path);
  // The count must match exactly, so a block freed once too often fails as well, with a negative
  // number.
  if (MemLiveBlocks() != blocks) {
    std::fprintf(stderr, "leak: %ld blocks\n", MemLiveBlocks() - blocks);
    std::abort();
  }
  return 0;
}

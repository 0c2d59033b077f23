// Arbitrary bytes as Tarvik.cfg and as a filter record: every slot loaded and
// listed, a filter saved under a free and a stored number, one deleted; the
// record checked, its labels read and prepared for editing. Each stored filter
// is then edited as the Edit Filter dialog does (a column inserted, columns
// stripped, a heading from the bytes through its escapes, decimals typed),
// saved and loaded back: the same record returns and the other stored slots
// are untouched. Only the filter codes come back, nothing crashes or leaks,
// and a prepared record passes the check.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/core_init.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/settings_dir.h"
#include "sheet/filter.h"
#include "sheet/filter_cfg.h"
#include "sheet/filter_edit.h"

namespace {

void Expect(Code c, const char* step) {
  switch (c) {
    case kDone:
    case kNotFound:
    case kMsgFilterLoadFailed:
    case kMsgFilterCfgVersion:
    case kMsgFilterCfgCorrupt:
    case kMsgFilterCfgWriteFailed:
    case kMsgFilterNotFound:
    case kMsgFilterLimit:
    case kMsgFilterFull:
    case kOutOfMemory:
      return;
    default:
      std::fprintf(stderr, "%s gave %u\n", step, static_cast<unsigned>(c));
      std::abort();
  }
}

void Use(const Filter* f) {
  size_t total = 0;
  for (int i = 0; i < f->header->columnCount; ++i) total += std::strlen(FilterLabel(f, i));
  for (int i = 0; i < f->header->sortKeyCount; ++i) total += static_cast<size_t>(f->sortKeys[i].fieldOffset & 1);
  for (int i = 0; i < f->header->columnCount; ++i) total += static_cast<size_t>(f->bindings[i].type & 1);
  if (total == SIZE_MAX) std::abort();
}

// The stored bytes of slot `n`, empty when it is not stored.
std::string Slot(int n) {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  if (FilterCfgRecordRead(n, &bytes, &size) != kDone) return "";
  std::string out(reinterpret_cast<char*>(bytes), size);
  MemFree(bytes);
  return out;
}

char g_cfg[1024];

// Filter `n` edited, saved and loaded back.
void EditRoundTrip(int n, const uint8_t* data, size_t size) {
  Filter* f = nullptr;
  Code c = FilterLoad(n, &f);
  Expect(c, "edit load");
  Filter* e = nullptr;
  if (c != kDone || FilterPrepareEdit(f, &e) != kDone) {
    FilterRelease(f);
    return;
  }
  FilterRelease(f);
  const Filter* cat = FilterCatalogueAcquire();
  uint8_t pick = size ? data[size - 1] : 0;
  Expect(FilterColumnInsert(e, pick % 70, cat, pick % 60), "insert");
  for (int strip = pick % 4; strip > 0; --strip) FilterColumnRemove(e, (pick >> 2) % 65);
  char heading[65] = "";
  size_t take = size < 64 ? size : 64;
  if (take) std::memcpy(heading, data, take);
  int column = e->header->columnCount ? pick % e->header->columnCount : 0;
  if (FilterHeadingStore(e, column, heading)) {
    std::string stored = FilterLabel(e, column);
    if (stored.size() > 35) std::abort();
    char shown[96];
    FilterHeadingShow(stored.c_str(), shown, sizeof shown);
    FilterHeadingStore(e, column, shown);
    if (stored != FilterLabel(e, column)) std::abort();  // the escapes give the heading back
  }
  (void)FilterDecimalsStore(e, column, heading);
  if (FilterRecordCheck(e->record, kFilterEditSize) != kDone) std::abort();
  std::string others[100];
  for (int i = 1; i < 100; ++i)
    if (i != n) others[i] = Slot(i);
  int16_t number = static_cast<int16_t>(n);
  c = FilterSave(&number, e);
  Expect(c, "edit save");
  if (c == kDone) {
    if (Slot(n) != std::string(reinterpret_cast<char*>(e->record), kFilterEditSize)) std::abort();
    Filter* back = nullptr;
    if (FilterLoad(n, &back) == kDone && std::memcmp(back->record, e->record, kFilterEditSize) != 0)
      std::abort();  // the same record back
    FilterRelease(back);
    // Other slots are untouched unless the file had them overlap this one.
    CfgHeader h{};
    if (FILE* in = std::fopen(g_cfg, "rb")) {
      if (std::fread(&h, sizeof h, 1, in) != 1) h = CfgHeader{};
      std::fclose(in);
    }
    const int64_t at = h.offsets[n], size = static_cast<int64_t>(kFilterEditSize);
    for (int i = 1; i < 100; ++i) {
      const int64_t other = h.offsets[i];
      bool overlaps = other < at + size && at < other + size;
      if (i != n && !overlaps && Slot(i) != others[i]) std::abort();
    }
  }
  FilterCatalogueRelease();
  FilterRelease(e);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("TMPDIR");
  static char home[512];
  std::snprintf(home, sizeof home, "%s/filter-fuzz-%d", dir && *dir ? dir : "/tmp", static_cast<int>(getpid()));
  mkdir(home, 0700);
  setenv("TARVIK_HOME", home, 1);
  CoreInit();
  SettingsDirReset();
  if (!SettingsDirPath(kCfgFileName, g_cfg, sizeof g_cfg)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  long blocks = MemLiveBlocks();
  // The bytes as a record.
  Filter* f = nullptr;
  Code c = FilterFromBytes(data, size, 1, &f);
  Expect(c, "record");
  if (c == kDone) {
    Use(f);
    Filter* e = nullptr;
    if (FilterPrepareEdit(f, &e) == kDone) {
      if (FilterRecordCheck(e->record, kFilterEditSize) != kDone) std::abort();
      FilterRelease(e);
    }
    FilterRelease(f);
  }
  // The bytes as Tarvik.cfg.
  FILE* out = std::fopen(g_cfg, "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
  FilterList([](void*, int, const char* name) { (void)std::strlen(name); }, nullptr);
  for (int n = 0; n < 100; ++n) {
    Expect(FilterLoad(n, &f), "load");
    if (f) {
      Use(f);
      FilterRelease(f);
    }
  }
  if (FilterLoad(2, &f) == kDone || f) {
    int16_t n = 0;
    Expect(FilterSave(&n, f), "save new");
    n = 5;
    Expect(FilterSave(&n, f), "save 5");
    FilterRelease(f);
  }
  int edited = 0;
  for (int n = 1; n < 100 && edited < 3; ++n)
    if (FilterCfgIsStored(n)) {
      EditRoundTrip(n, data, size);
      ++edited;
    }
  Expect(FilterDelete(data && size ? data[0] % 100 : 21), "delete");
  Expect(FilterLoad(5, &f), "load saved");
  FilterRelease(f);
  FilterCfgClose();
  unlink(g_cfg);
  if (MemLiveBlocks() != blocks) {
    std::fprintf(stderr, "leak: %ld blocks\n", MemLiveBlocks() - blocks);
    std::abort();
  }
  return 0;
}

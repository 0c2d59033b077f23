// Arbitrary bytes as Tarvik.cfg and as a filter record: every slot loaded and
// listed, a filter saved under a free and a stored number, one deleted; the
// record checked, its labels read and prepared for editing. Only the filter
// codes come back, nothing crashes or leaks, and a prepared record passes the
// check.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/core_init.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/settings_dir.h"
#include "sheet/filter.h"
#include "sheet/filter_cfg.h"

namespace {

char g_cfg[1024];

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

// The conversion memory read from arbitrary Tarvik.ini bytes.
//
// Each input becomes the whole settings file. Both sections are read, now and
// then with the allocator failing part-way; every entry must hold terminated
// names within their lengths and a finite factor, and every failure must
// release what was built. Then one pair is recorded and must read back.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "formula/unit_memory.h"
#include "platform/os/core_init.h"
#include "platform/os/mem.h"
#include "platform/os/profile.h"
#include "platform/os/program_ini.h"
#include "platform/os/text.h"

namespace {

std::string g_dir;
std::string g_path;

void RemoveFiles() {
  unlink(g_path.c_str());
  rmdir(g_dir.c_str());
}

void Setup() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-units-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) abort();
  g_dir = tmpl;
  g_path = g_dir + "/Tarvik.ini";
  setenv("TARVIK_HOME", g_dir.c_str(), 1);
  CoreInit();
  atexit(RemoveFiles);
}

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "conversion memory invariant broken: %s\n", what);
    abort();
  }
}

void CheckList(const UnitMemoryList& list) {
  Check(list.count >= 0 && list.count <= list.capacity, "count within capacity");
  for (int i = 0; i < list.count; ++i) {
    const UnitMemoryEntry& e = list.entries[i];
    Check(memchr(e.english, 0, sizeof e.english) && memchr(e.metric, 0, sizeof e.metric), "names terminated");
    Check(std::isfinite(e.factor), "finite factor");
    Check(UnitMemoryFind(list, 0, e.english) != nullptr, "found by its English side");
    Check(UnitMemoryFind(list, 1, e.metric) != nullptr, "found by its metric side");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_path.empty()) Setup();
  if (size > 1 << 16) return 0;
  FILE* f = fopen(g_path.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
  ProfileCacheDrop();

  // Now and then the allocator gives up part-way.
  long before = MemLiveBlocks();
  uint8_t pick = size ? data[0] : 0;
  if (pick % 4 == 0) MemFailAfter(pick / 4);
  UnitMemory memory{};
  Code c = UnitMemoryRead(&memory);
  MemFailOff();
  if (c == kOutOfMemory) {
    Check(memory.convertible.entries == nullptr && memory.nonConvertible.entries == nullptr, "released");
    ProfileCacheDrop();
    Check(MemLiveBlocks() == before, "nothing leaked");
    return 0;
  }
  Check(c == kDone, "read result");
  CheckList(memory.nonConvertible);
  CheckList(memory.convertible);

  // Record a pair named after the input and read it back.
  char english[8], metric[8];
  snprintf(english, sizeof english, "fz%u", pick);
  snprintf(metric, sizeof metric, "mz%u", static_cast<unsigned>(size % 97));
  double factor = 0.5 + pick / 7.0;
  Code r = UnitMemoryRecord(&memory.convertible, kIniSectionConvertible, factor, english, metric);
  Check(r == kDone || r == kNotDone, "record result");
  Check(UnitMemoryFind(memory.convertible, 0, english) != nullptr, "recorded pair in memory");
  UnitMemoryFree(&memory);
  if (r == kDone) {
    Check(UnitMemoryRead(&memory) == kDone, "read again");
    bool found = false;
    for (int i = 0; i < memory.convertible.count; ++i) {
      const UnitMemoryEntry& e = memory.convertible.entries[i];
      if (TextCompareNoCase(e.english, english) == 0 && strcmp(e.metric, metric) == 0 &&
          std::fabs(e.factor - factor) <= 1e-11 * factor)
        found = true;
    }
    Check(found, "recorded pair read back");
    UnitMemoryFree(&memory);
  }
  ProfileCacheDrop();
  Check(MemLiveBlocks() == before, "nothing leaked");
  return 0;
}

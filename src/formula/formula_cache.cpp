#include "formula/formula_cache.h"

#include <cassert>
#include <cstring>

#include "formula/formula_loader.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"

namespace {

struct CacheSlot {
  FormulaRecord image;
  int32_t code;  // the code the slot was loaded for, whatever the image says
  bool loaded;
  int uses;  // running calls of this formula
};

struct Cache {
  CacheSlot slots[kFormulaCacheSlots];
  uint32_t generation;  // the loader's generation the loaded images belong to
};

Cache* g_cache;

// Kept across the cache's own lifetime, so that a new cache never repeats a
// stamp an old one gave. Never 0, which FormulaCacheStamp gives for no cache.
uint32_t g_stamp = 1;

void StampAdvance() {
  if (++g_stamp == 0) g_stamp = 1;
}

// Forgets every loaded formula whose slot is not in use.
void CacheDropIdle(Cache* cache) {
  StampAdvance();
  for (CacheSlot& s : cache->slots) {
    if (s.uses == 0) s.loaded = false;
  }
}

}  // namespace

Code FormulaCacheLoad(int32_t code, int* slot) {
  if (!g_cache) {
    g_cache = static_cast<Cache*>(MemAllocZero(sizeof(Cache)));
    if (!g_cache) return kOutOfMemory;
    g_cache->generation = FormulaLoaderGeneration();
  }
  Cache* cache = g_cache;
  if (cache->generation != FormulaLoaderGeneration()) {
    CacheDropIdle(cache);
    cache->generation = FormulaLoaderGeneration();
  }

  for (int i = 0; i < kFormulaCacheSlots; ++i) {
    CacheSlot& s = cache->slots[i];
    if (s.loaded && s.code == code) {
      ++s.uses;
      *slot = i;
      return kDone;
    }
  }

  int pick = -1;
  for (int i = 0; i < kFormulaCacheSlots && pick < 0; ++i) {
    if (!cache->slots[i].loaded) pick = i;
  }
  for (int i = 0; i < kFormulaCacheSlots && pick < 0; ++i) {
    if (cache->slots[i].uses == 0) pick = i;
  }
  if (pick < 0) return kMsgCallsTooComplex;

  CacheSlot& s = cache->slots[pick];
  StampAdvance();
  s.loaded = false;
  s.uses = 0;
  if (Code c = FormulaReadByCode(code, &s.image); c != kDone) {
    std::memset(&s.image, 0, sizeof s.image);
    return c;
  }
  s.code = code;
  s.loaded = true;
  s.uses = 1;
  *slot = pick;
  return kDone;
}

FormulaRecord* FormulaCacheRecord(int slot) {
  assert(g_cache && slot >= 0 && slot < kFormulaCacheSlots && g_cache->slots[slot].uses > 0);
  return &g_cache->slots[slot].image;
}

uint32_t FormulaCacheStamp() { return g_cache && g_cache->generation == FormulaLoaderGeneration() ? g_stamp : 0; }

void FormulaCacheTouched() { StampAdvance(); }

bool FormulaCacheHolds(int32_t code, int slot) {
  if (!g_cache || slot < 0 || slot >= kFormulaCacheSlots || g_cache->generation != FormulaLoaderGeneration()) {
    return false;
  }
  const CacheSlot& s = g_cache->slots[slot];
  return s.loaded && s.code == code;
}

void FormulaCacheRelease(int slot) {
  assert(g_cache && slot >= 0 && slot < kFormulaCacheSlots && g_cache->slots[slot].uses > 0);
  --g_cache->slots[slot].uses;
}

void FormulaCacheEmpty() {
  if (!g_cache) return;
  for (const CacheSlot& s : g_cache->slots) {
    if (s.uses > 0) {
      CacheDropIdle(g_cache);
      return;
    }
  }
  MemFree(g_cache);
  g_cache = nullptr;
  StampAdvance();
}

int FormulaCacheLoadedCount() {
  int n = 0;
  if (g_cache) {
    for (const CacheSlot& s : g_cache->slots) n += s.loaded ? 1 : 0;
  }
  return n;
}

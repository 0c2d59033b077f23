// A growable list of file offsets, the listing of a view while it is built.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/mem.h"

struct RowList {
  int32_t* v = nullptr;
  int32_t n = 0;
  int32_t cap = 0;

  // Room for `cap` offsets from the start. 65280 when it cannot be had.
  Code Reserve(int32_t want) {
    if (want <= cap) return kDone;
    void* p = MemRealloc(v, sizeof(int32_t) * static_cast<size_t>(want));
    if (!p) return kOutOfMemory;
    v = static_cast<int32_t*>(p);
    cap = want;
    return kDone;
  }
  // Grows by a fifth and one row more when full.
  Code Push(int32_t offset) {
    if (n == cap)
      if (Code c = Reserve(cap + cap / 5 + 8); c != kDone) return c;
    v[n++] = offset;
    return kDone;
  }
  // Hands the offsets over (the caller frees them with MemFree).
  int32_t* Release() {
    int32_t* p = v;
    v = nullptr;
    n = cap = 0;
    return p;
  }
  void Free() { MemFree(Release()); }
};

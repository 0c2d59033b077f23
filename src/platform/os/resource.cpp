/*
 * Finds resources by a linear search of the compiled table, where the first match wins.
 * FindResource turns the entry's position into a handle, and LoadResource passes that same number
 * through once it is in range. LockResource and SizeofResource index the table with it, so nothing
 * is allocated or copied.
 */
#include "platform/os/resource.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace {

bool Matches(uint16_t id, const char* name, const char* want) {
  if (IS_INTRESOURCE(want)) return name == nullptr && id == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(want));
  // "#123" names resource 123, as the classic calls allow.
  if (want[0] == '#' && want[1]) {
    char* end;
    unsigned long n = std::strtoul(want + 1, &end, 10);
    // "#12x" and "#70000" both fail this test and are compared as ordinary text below.
    if (!*end && n > 0 && n <= 0xFFFF) return name == nullptr && id == n;
  }
  return name != nullptr && strcasecmp(name, want) == 0;
}

}  // namespace

const ResourceEntry* ResourceFind(const char* type, const char* name) {
  // MAKEINTRESOURCE(0) is also a null pointer, so number 0 finds nothing.
  if (!type || !name) return nullptr;
  for (size_t i = 0; i < kResourceCount; ++i) {
    const ResourceEntry& e = kResourceTable[i];
    if (Matches(e.typeId, e.typeName, type) && Matches(e.id, e.name, name)) return &e;
  }
  return nullptr;
}

const ResourceEntry* ResourceFindId(uint16_t type, uint16_t id) {
  return ResourceFind(MAKEINTRESOURCE(type), MAKEINTRESOURCE(id));
}

const char* ResourceText(const unsigned char* block, size_t size, uint32_t offset) {
  if (offset == 0 || offset >= size) return nullptr;
  const void* nul = std::memchr(block + offset, 0, size - offset);
  return nul ? reinterpret_cast<const char*>(block + offset) : nullptr;
}

HRSRC FindResource(HINSTANCE, const char* name, const char* type) {
  const ResourceEntry* e = ResourceFind(type, name);
  // Entry 0 becomes handle 1, which leaves 0 to mean not found.
  return e ? static_cast<HRSRC>(e - kResourceTable + 1) : 0;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC res) { return res >= 1 && res <= kResourceCount ? res : 0; }

const void* LockResource(HGLOBAL data) {
  // The range check must come first: handle 0 would index entry -1.
  return data >= 1 && data <= kResourceCount ? kResourceTable[data - 1].data : nullptr;
}

uint32_t SizeofResource(HINSTANCE, HRSRC res) {
  return res >= 1 && res <= kResourceCount ? kResourceTable[res - 1].size : 0;
}

int FreeResource(HGLOBAL) { return 0; }

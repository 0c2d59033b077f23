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
    if (!*end && n > 0 && n <= 0xFFFF) return name == nullptr && id == n;
  }
  return name != nullptr && strcasecmp(name, want) == 0;
}

}  // namespace

const ResourceEntry* ResourceFind(const char* type, const char* name) {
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

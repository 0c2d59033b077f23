// Global and local memory blocks in two handle tables.
#include "platform/ui/global_memory.h"

#include <cstring>

#include "platform/os/mem.h"
#include "platform/ui/handle_table.h"

namespace {

// Keeps global and local memory blocks behind 16-bit handles, with both families of calls running
// through the same Block helpers and differing only in the table passed in. A handle resolves to a
// MemBlock header, which owns a separately allocated data buffer. The two tables hand out the same
// numbers, so a handle has meaning only to the family that made it. Locks are just counted:
// neither resizing nor freeing waits for them.
struct MemBlock {
  void* data = nullptr;  // MemAlloc'd; null for an empty block
  size_t size = 0;
  UINT flags = 0;
  unsigned locks = 0;
};

// 2046 blocks in each table, 8 generations.
using MemTable = HandleTable<MemBlock, 11, 3>;
MemTable& Globals() {
  static MemTable& t = *new MemTable();
  return t;
}
MemTable& Locals() {
  static MemTable& t = *new MemTable();
  return t;
}

constexpr UINT kInvalidHandle = 0x8000;

// Header and data are two allocations, and each failure releases what was obtained before it, so a
// 0 return leaves nothing behind.
uint16_t BlockAlloc(MemTable& table, UINT flags, size_t bytes) {
  auto* b = static_cast<MemBlock*>(MemAllocZero(sizeof(MemBlock)));
  if (!b) return 0;
  new (b) MemBlock();
  if (bytes) {
    b->data = (flags & GMEM_ZEROINIT) ? MemAllocZero(bytes) : MemAlloc(bytes);
    if (!b->data) {
      MemFree(b);
      return 0;
    }
  }
  b->size = bytes;
  // The zero-init and modify bits are requests for a single call, so they are not kept with the
  // block.
  b->flags = flags & ~(GMEM_ZEROINIT | GMEM_MODIFY);
  uint16_t h = table.Add(b);
  if (!h) {
    MemFree(b->data);
    MemFree(b);
  }
  return h;
}

uint16_t BlockReAlloc(MemTable& table, uint16_t h, size_t bytes, UINT flags) {
  MemBlock* b = table.Get(h);
  if (!b) return 0;
  // With GMEM_MODIFY the size argument is ignored, and just the share and discardable bits are
  // replaced.
  if (flags & GMEM_MODIFY) {
    b->flags = (b->flags & ~(GMEM_DISCARDABLE | GMEM_SHARE)) | (flags & (GMEM_DISCARDABLE | GMEM_SHARE));
    return h;
  }
  if (bytes == b->size) return h;
  // Shrinking to nothing drops the buffer but keeps the handle live, along with its flags and lock
  // count.
  if (bytes == 0) {
    MemFree(b->data);
    b->data = nullptr;
    b->size = 0;
    return h;
  }
  void* p = MemRealloc(b->data, bytes);
  if (!p) return 0;
  // Must run before b->size changes: growing from 10 to 16 bytes clears bytes 10 to 15.
  if ((flags & GMEM_ZEROINIT) && bytes > b->size) memset(static_cast<char*>(p) + b->size, 0, bytes - b->size);
  b->data = p;
  b->size = bytes;
  return h;
}

void* BlockLock(MemTable& table, uint16_t h) {
  MemBlock* b = table.Get(h);
  if (!b) return nullptr;
  // The count stops at 255 so that it fits the low byte BlockFlags reports. Locking an empty block
  // still counts, though the result is null.
  if (b->locks < 0xFF) ++b->locks;
  // An empty block has no address to give, as a discarded one had none.
  return b->data;
}

BOOL BlockUnlock(MemTable& table, uint16_t h) {
  MemBlock* b = table.Get(h);
  if (!b || b->locks == 0) return FALSE;
  // With two locks, the first unlock returns TRUE and the second FALSE; a bad handle or an
  // unlocked block also gives FALSE.
  return --b->locks > 0 ? TRUE : FALSE;
}

uint16_t BlockFree(MemTable& table, uint16_t h) {
  MemBlock* b = table.Get(h);
  if (!b) return h;
  table.Remove(h);
  MemFree(b->data);
  b->~MemBlock();
  MemFree(b);
  return 0;
}

UINT BlockFlags(MemTable& table, uint16_t h) {
  MemBlock* b = table.Get(h);
  if (!b) return kInvalidHandle;
  // Two locks on a shared block give 0x2002. Bit 0x8000 cannot appear here, which keeps
  // kInvalidHandle distinct.
  return (b->locks & GMEM_LOCKCOUNT) | (b->flags & (GMEM_SHARE | GMEM_DISCARDABLE));
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) { return BlockAlloc(Globals(), flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags) { return BlockReAlloc(Globals(), mem, bytes, flags); }
void* GlobalLock(HGLOBAL mem) { return BlockLock(Globals(), mem); }
BOOL GlobalUnlock(HGLOBAL mem) { return BlockUnlock(Globals(), mem); }
HGLOBAL GlobalFree(HGLOBAL mem) { return BlockFree(Globals(), mem); }
size_t GlobalSize(HGLOBAL mem) {
  MemBlock* b = Globals().Get(mem);
  return b ? b->size : 0;
}
UINT GlobalFlags(HGLOBAL mem) { return BlockFlags(Globals(), mem); }
HLOCAL LocalAlloc(UINT flags, size_t bytes) { return BlockAlloc(Locals(), flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, size_t bytes, UINT flags) { return BlockReAlloc(Locals(), mem, bytes, flags); }
void* LocalLock(HLOCAL mem) { return BlockLock(Locals(), mem); }
BOOL LocalUnlock(HLOCAL mem) { return BlockUnlock(Locals(), mem); }
HLOCAL LocalFree(HLOCAL mem) { return BlockFree(Locals(), mem); }
size_t LocalSize(HLOCAL mem) {
  MemBlock* b = Locals().Get(mem);
  return b ? b->size : 0;
}
UINT LocalFlags(HLOCAL mem) { return BlockFlags(Locals(), mem); }

unsigned GlobalMemLiveBlocks() { return Globals().Live() + Locals().Live(); }

// Global and local memory handles: movable blocks behind 16-bit handles of a
// handle table, locked to get their address. The clipboard carries its data
// in global blocks.
//
// Blocks come from the budgeted allocator, so allocation can fail (0) and
// tests can make it fail. A handle of a freed block is refused by every call.
#pragma once

#include <cstddef>

#include "platform/ui/win_types.h"

// clang-format off
enum : UINT {
  GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_NOCOMPACT = 0x0010, GMEM_NODISCARD = 0x0020,
  GMEM_ZEROINIT = 0x0040, GMEM_MODIFY = 0x0080, GMEM_DISCARDABLE = 0x0100, GMEM_NOT_BANKED = 0x1000,
  GMEM_SHARE = 0x2000, GMEM_DDESHARE = 0x2000, GMEM_LOCKCOUNT = 0x00FF,
  GHND = GMEM_MOVEABLE | GMEM_ZEROINIT, GPTR = GMEM_FIXED | GMEM_ZEROINIT,
};
enum : UINT {
  LMEM_FIXED = 0x0000, LMEM_MOVEABLE = 0x0002, LMEM_NOCOMPACT = 0x0010, LMEM_NODISCARD = 0x0020,
  LMEM_ZEROINIT = 0x0040, LMEM_MODIFY = 0x0080, LMEM_DISCARDABLE = 0x0F00, LMEM_LOCKCOUNT = 0x00FF,
  LHND = LMEM_MOVEABLE | LMEM_ZEROINIT, LPTR = LMEM_FIXED | LMEM_ZEROINIT,
};
// clang-format on

// A new block of `bytes` (0 is allowed: an empty block); GMEM_ZEROINIT clears
// it. 0 when out of memory or out of handles.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Changes the size, keeping the contents (the new part is cleared with
// GMEM_ZEROINIT); GMEM_MODIFY changes only the flags. Returns the handle, or
// 0 when out of memory (the block is left as it was).
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags);
// The block's address, counting one lock; null for a bad handle. The address
// stays valid until the block is resized or freed.
void* GlobalLock(HGLOBAL mem);
// Counts one lock off; TRUE while the block stays locked.
BOOL GlobalUnlock(HGLOBAL mem);
// Frees the block, locked or not. Returns 0 on success, the handle when it
// was not a live block.
HGLOBAL GlobalFree(HGLOBAL mem);
size_t GlobalSize(HGLOBAL mem);  // 0 for a bad handle
// The lock count in the low byte and the share flag; GMEM_INVALID_HANDLE
// (0x8000) for a bad handle.
UINT GlobalFlags(HGLOBAL mem);

// The same for local blocks, which live in a table of their own.
HLOCAL LocalAlloc(UINT flags, size_t bytes);
HLOCAL LocalReAlloc(HLOCAL mem, size_t bytes, UINT flags);
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
HLOCAL LocalFree(HLOCAL mem);
size_t LocalSize(HLOCAL mem);
UINT LocalFlags(HLOCAL mem);

// Blocks alive in both tables (for leak checks in tests).
unsigned GlobalMemLiveBlocks();

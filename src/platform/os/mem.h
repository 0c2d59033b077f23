// The budgeted allocator: every allocation that can fail goes through here, so
// tests can make the n-th allocation fail and check that each out-of-memory
// path answers 65280 and leaks nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Returns null when the system or the test budget refuses. Size 0 gives a
// valid pointer that must be freed too.
void* MemAlloc(size_t size);
// Like MemAlloc, zero-filled.
void* MemAllocZero(size_t size);
// Grows or shrinks a block; on failure the old block is untouched and null is
// returned. A null `p` allocates.
void* MemRealloc(void* p, size_t size);
// Null is allowed.
void MemFree(void* p);

// Owns a block of MemAlloc and frees it when it goes out of scope, also when
// an exception passes through.
struct MemFreeDeleter {
  void operator()(void* p) const noexcept { MemFree(p); }
};
using MemHeld = std::unique_ptr<void, MemFreeDeleter>;

// Test controls. MemFailAfter(n): the next n allocations succeed and every one
// after fails, until MemFailOff. MemLimitBytes caps the live bytes.
void MemFailAfter(long n);
void MemFailOff();
void MemLimitBytes(size_t bytes);  // 0 removes the cap
// Takes one allocation of `size` bytes from the test budget: false when
// MemFailAfter or MemLimitBytes refuses it. The tests' replacement of
// `operator new` asks here, so containers and strings fail in the same count
// as MemAlloc does.
[[nodiscard]] bool MemBudgetTake(size_t size);

// Live blocks and bytes, for leak checks in tests.
long MemLiveBlocks();
size_t MemLiveBytes();

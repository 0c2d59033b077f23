// Replaces every form of the global `operator new` and `operator delete`.
// Each block carries a header in front, so the live count stays exact even
// for deletes that do not pass the size.
#include "support/alloc_hook.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/os/mem.h"

namespace {

// The offset equals the strictest fundamental alignment, so a pointer moved up by it is as well
// aligned as the one malloc gave. With an alignment of 16, a request for 24 bytes allocates 40 and
// hands out the address 16 bytes in.
constexpr size_t kHead = alignof(std::max_align_t);
// Constant-initialized, so allocations made by other files' static constructors already count
// correctly. Relaxed order is enough because the count guards no other memory.
std::atomic<long> g_newLive{0};

void* Take(size_t size) {
  if (!MemBudgetTake(size)) return nullptr;
  // Without this check the sum below could wrap: with a header of 16, a request for SIZE_MAX bytes
  // would become a malloc of 15.
  if (size > SIZE_MAX - kHead) return nullptr;
  auto* p = static_cast<unsigned char*>(std::malloc(kHead + size));
  if (!p) return nullptr;
  g_newLive.fetch_add(1, std::memory_order_relaxed);
  return p + kHead;
}

void Give(void* p) {
  // Deleting null is legal and must leave the count alone.
  if (!p) return;
  g_newLive.fetch_sub(1, std::memory_order_relaxed);
  std::free(static_cast<unsigned char*>(p) - kHead);
}

// Over-aligned blocks come straight from aligned_alloc; they are not counted.
void* TakeAligned(size_t size, std::align_val_t align) {
  if (!MemBudgetTake(size)) return nullptr;
  size_t a = static_cast<size_t>(align);
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 128, and a request for
  // zero takes one whole unit.
  size_t rounded = (size + a - 1) / a * a;
  return std::aligned_alloc(a, rounded ? rounded : a);
}

// Turns a refusal into the exception that plain new promises; the nothrow forms bypass it and
// return null.
void* Throwing(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

long NewLiveBlocks() { return g_newLive.load(std::memory_order_relaxed); }
long AllLiveBlocks() { return MemLiveBlocks() + NewLiveBlocks(); }

void* operator new(size_t size) { return Throwing(Take(size)); }
void* operator new[](size_t size) { return Throwing(Take(size)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new(size_t size, std::align_val_t a) { return Throwing(TakeAligned(size, a)); }
void* operator new[](size_t size, std::align_val_t a) { return Throwing(TakeAligned(size, a)); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return TakeAligned(size, a); }
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return TakeAligned(size, a); }

void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
// Aligned blocks have no header, so they go to free unchanged; Give would step back to a wrong
// address and lower a count they never raised.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

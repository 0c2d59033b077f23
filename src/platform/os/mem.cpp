#include "platform/os/mem.h"

#include <cstdlib>
#include <cstring>

namespace {

// Each block carries its size in front, so the live byte count stays exact and
// MemRealloc knows what it moves. 16 bytes keep the payload aligned for doubles.
struct BlockHead {
  size_t size;
  size_t pad;
};
static_assert(sizeof(BlockHead) == 16);

long g_failAfter = -1;  // allocations still allowed; -1 means no budget
size_t g_limitBytes = 0;
long g_liveBlocks = 0;
size_t g_liveBytes = 0;

// Decides whether one more allocation of `grow` bytes is allowed.
bool BudgetTake(size_t grow) {
  if (g_failAfter == 0) return false;
  if (g_limitBytes != 0 && (g_liveBytes > g_limitBytes || grow > g_limitBytes - g_liveBytes)) return false;
  if (g_failAfter > 0) --g_failAfter;
  return true;
}

BlockHead* HeadOf(void* p) { return static_cast<BlockHead*>(p) - 1; }

}  // namespace

void* MemAlloc(size_t size) {
  if (size > SIZE_MAX - sizeof(BlockHead) - 1 || !BudgetTake(size)) return nullptr;
  // One spare byte keeps a zero-size block's pointer inside its allocation,
  // where leak checkers see it.
  auto* head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size + 1));
  if (!head) return nullptr;
  head->size = size;
  ++g_liveBlocks;
  g_liveBytes += size;
  return head + 1;
}

void* MemAllocZero(size_t size) {
  void* p = MemAlloc(size);
  if (p) std::memset(p, 0, size);
  return p;
}

void* MemRealloc(void* p, size_t size) {
  if (!p) return MemAlloc(size);
  BlockHead* old = HeadOf(p);
  size_t oldSize = old->size;
  if (size > SIZE_MAX - sizeof(BlockHead) - 1 || !BudgetTake(size > oldSize ? size - oldSize : 0)) return nullptr;
  auto* head = static_cast<BlockHead*>(std::realloc(old, sizeof(BlockHead) + size + 1));
  if (!head) return nullptr;
  head->size = size;
  g_liveBytes = g_liveBytes - oldSize + size;
  return head + 1;
}

void MemFree(void* p) {
  if (!p) return;
  BlockHead* head = HeadOf(p);
  --g_liveBlocks;
  g_liveBytes -= head->size;
  std::free(head);
}

void MemFailAfter(long n) { g_failAfter = n < 0 ? -1 : n; }
void MemFailOff() { g_failAfter = -1; }
bool MemBudgetTake(size_t size) { return BudgetTake(size); }
void MemLimitBytes(size_t bytes) { g_limitBytes = bytes; }
long MemLiveBlocks() { return g_liveBlocks; }
size_t MemLiveBytes() { return g_liveBytes; }

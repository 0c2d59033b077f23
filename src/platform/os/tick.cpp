/*
 * Reads the monotonic and calendar clocks, or a replacement function for either while one is set.
 * The context given with a source is handed back to it on each call.
 */
#include "platform/os/tick.h"

#include <time.h>

namespace {

uint32_t (*g_tickSource)(void*) = nullptr;
void* g_tickCtx = nullptr;
int64_t (*g_timeSource)(void*) = nullptr;
void* g_timeCtx = nullptr;

}  // namespace

uint32_t TickGet() {
  if (g_tickSource) return g_tickSource(g_tickCtx);
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened before multiplying, so the product is formed in 64 bits.
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  // Keeps the low 32 bits: 4294967297 ms becomes 1.
  return static_cast<uint32_t>(ms);
}

int64_t TimeNow() {
  if (g_timeSource) return g_timeSource(g_timeCtx);
  return static_cast<int64_t>(time(nullptr));
}

void TickSourceSet(uint32_t (*source)(void*), void* ctx) {
  g_tickSource = source;
  g_tickCtx = ctx;
}

void TimeSourceSet(int64_t (*source)(void*), void* ctx) {
  g_timeSource = source;
  g_timeCtx = ctx;
}

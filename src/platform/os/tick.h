// Time: the 32-bit millisecond tick and calendar seconds, both injectable in
// tests, and the helper for time stamps kept in 32-bit slots.
#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock, wrapping at 2^32 (about 49.7 days).
// Compare ticks only through TickElapsed.
uint32_t TickGet();
// Milliseconds from `since` to `now`, correct across one wrap.
constexpr uint32_t TickElapsed(uint32_t since, uint32_t now) { return now - since; }

// Calendar seconds since 1970-01-01 00:00 UTC.
int64_t TimeNow();

// Test controls: a source of ticks or calendar seconds; null restores the clock.
void TickSourceSet(uint32_t (*source)(void* ctx), void* ctx);
void TimeSourceSet(int64_t (*source)(void* ctx), void* ctx);

// A time stamp stored in a 32-bit slot (item dates, price update times).
// The slot is read as unsigned, so stamps after 2038 keep working and stamps
// written by older files read the same; 0 means "never".
constexpr uint32_t TimeStampFromSlot(int32_t slot) { return static_cast<uint32_t>(slot); }
// Stamps beyond the 32-bit range (after 2106) are clamped to its end.
constexpr int32_t TimeStampToSlot(int64_t seconds) {
  uint32_t u = seconds <= 0 ? 0u : seconds >= 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(seconds);
  return static_cast<int32_t>(u);
}
// Three-way comparison of two stored stamps: -1, 0 or 1. Never overflows.
constexpr int TimeStampCompare(int32_t a, int32_t b) {
  uint32_t ua = TimeStampFromSlot(a), ub = TimeStampFromSlot(b);
  return ua < ub ? -1 : ua > ub ? 1 : 0;
}

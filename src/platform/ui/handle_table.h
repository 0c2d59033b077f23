// A table of 16-bit handles. A handle is (tag << 14) | (generation << index
// bits) | index. The two tag bits keep the kinds of tables apart, so a handle
// of one table is never a live handle of another:
//   0  windows              1  menus and accelerators
//   2  drawing objects      3  memory blocks and the rest
// Index 0 and the top index are never used and generations run from 1, so a
// handle is never 0, never one of the small values that stand for system
// colours, and never 0xFFFF or 0xFFFE of a window table (the special window
// values). A freed slot is reused last (first in, first out) and with the
// next generation, so a stale handle is refused for a long time.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

template <typename T, int kIndexBits, unsigned kTag = 3>
class HandleTable {
  static_assert(kTag < 4 && kIndexBits >= 2 && kIndexBits <= 12);

 public:
  static constexpr unsigned kSlots = 1u << kIndexBits;
  static constexpr unsigned kGenerations = 1u << (14 - kIndexBits);
  static constexpr unsigned kIndexMask = kSlots - 1;

  HandleTable() : slots_(kSlots) {
    for (unsigned i = 1; i + 1 < kSlots; ++i) free_.push_back(static_cast<uint16_t>(i));
  }

  // Stores `obj` and returns its new handle, or 0 when the table is full.
  uint16_t Add(T* obj) {
    if (free_.empty()) return 0;
    uint16_t index = free_.front();
    free_.pop_front();
    Slot& s = slots_[index];
    s.obj = obj;
    return static_cast<uint16_t>((kTag << 14) | (s.gen << kIndexBits) | index);
  }
  // The object of a live handle, else null.
  T* Get(uint16_t handle) const {
    if ((handle >> 14) != kTag) return nullptr;
    unsigned index = handle & kIndexMask;
    const Slot& s = slots_[index];
    if (index == 0 || !s.obj || s.gen != ((handle >> kIndexBits) & (kGenerations - 1))) return nullptr;
    return s.obj;
  }
  // Refuses the handle from now on; the object is not freed.
  void Remove(uint16_t handle) {
    if (!Get(handle)) return;
    unsigned index = handle & kIndexMask;
    Slot& s = slots_[index];
    s.obj = nullptr;
    s.gen = static_cast<uint16_t>(s.gen + 1u < kGenerations ? s.gen + 1u : 1u);
    free_.push_back(static_cast<uint16_t>(index));
  }
  unsigned Live() const { return kSlots - 2 - static_cast<unsigned>(free_.size()); }

 private:
  struct Slot {
    T* obj = nullptr;
    uint16_t gen = 1;
  };
  std::vector<Slot> slots_;
  std::deque<uint16_t> free_;
};

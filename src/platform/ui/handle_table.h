// A table of 16-bit handles. A handle is (generation << kIndexBits) | index;
// index 0 and the top index are never used, and generations run from 1, so
// a handle is never 0, never one of the small values that stand for system
// colours or stock objects, and never one of the special window values
// (0xFFFF, 0xFFFE). A freed slot is reused last (first in, first out) and
// with the next generation, so a stale handle is refused for a long time.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

template <typename T, int kIndexBits>
class HandleTable {
 public:
  static constexpr unsigned kSlots = 1u << kIndexBits;
  static constexpr unsigned kGenerations = 1u << (16 - kIndexBits);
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
    return static_cast<uint16_t>((s.gen << kIndexBits) | index);
  }
  // The object of a live handle, else null.
  T* Get(uint16_t handle) const {
    unsigned index = handle & kIndexMask;
    const Slot& s = slots_[index];
    if (index == 0 || !s.obj || s.gen != (handle >> kIndexBits)) return nullptr;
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

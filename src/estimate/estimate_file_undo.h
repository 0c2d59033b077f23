// Taking a merge back: what a merge may change in the open estimate, noted
// before it starts, so that a merge failing part way leaves the estimate as
// it was instead of with the items merged so far.
//
// A merge only appends: items, markups, bonds, list entries and takeoff data
// go at the end of their tables, lists may be created, the information block
// may be replaced and lists created by the merge get names. Taking it back
// deletes what was appended (from the last record down), drops the lists it
// created, and writes back the information block and the table names.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "store/est_format.h"

struct EstFileHandle;

inline constexpr int kUndoTypeCount = 22;  // 16, 20, 21, 40..55, 64..66
inline constexpr int kUndoInfoSlots = 96;  // table info records of everything but sort tables

struct EstimateUndoMark {
  int32_t counts[kUndoTypeCount];  // -1: the table did not exist
  uint8_t info[kEstInfoSize];
  int16_t hasNames;  // table (4,30) existed
  TableInfoRecord names[kUndoInfoSlots];
};

// Notes what `h` holds now (after writing back the item cache). 0, or the
// failure of reading it.
[[nodiscard]] Code EstimateUndoMarkTake(EstFileHandle* h, EstimateUndoMark* mark);

// Puts `h` back to the mark and commits. 0, or the first failure (the
// estimate is then taken back as far as it got; the rest stays appended).
[[nodiscard]] Code EstimateUndoMarkRestore(EstFileHandle* h, const EstimateUndoMark* mark);

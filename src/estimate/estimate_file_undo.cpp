/*
 * Notes the row counts, estimate info and table info slots of an open estimate, and later brings
 * it back to them. The restore relies on the change having only appended rows, since it removes
 * rows from the end and cannot bring back altered or deleted ones. Both functions flush the item
 * cache first, so that the tables hold the pending edits before they are counted or cut.
 */
#include "estimate/estimate_file_undo.h"

#include <cstring>

#include "store/est_file.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// The order in which appended records are taken back: items first (they
// refer to list entries and takeoff data), then what they referred to.
constexpr int16_t kUndoTypes[kUndoTypeCount] = {16, 20, 21, 40, 41, 42, 43, 44, 45, 46, 47,
                                                48, 49, 50, 51, 52, 53, 54, 55, 64, 65, 66};

}  // namespace

Code EstimateUndoMarkTake(EstFileHandle* h, EstimateUndoMark* mark) {
  std::memset(mark, 0, sizeof *mark);
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  // -1 means the table did not exist, 0 that it was empty: the restore drops the first and only
  // empties the second.
  for (int i = 0; i < kUndoTypeCount; ++i)
    mark->counts[i] = TableExists(h, kTableLists, kUndoTypes[i]) ? TableCount(h, kTableLists, kUndoTypes[i]) : -1;
  const uint8_t* info = EstimateInfoRead(h);
  if (!info) return kEstReadFailed;
  std::memcpy(mark->info, info, sizeof mark->info);
  mark->hasNames = TableExists(h, kTableInfo, kTypeTableInfo) ? 1 : 0;
  // Each slot is copied out at once because the next read reuses the same work area.
  for (int n = 0; mark->hasNames && n < kUndoInfoSlots; ++n) {
    if (Code c = TableInfoRead(h, n); c != kDone) return c;
    std::memcpy(&mark->names[n], TableInfoWork(h), sizeof mark->names[n]);
  }
  return kDone;
}

Code EstimateUndoMarkRestore(EstFileHandle* h, const EstimateUndoMark* mark) {
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  ItemCacheInvalidate(h);  // rows move: the cache is keyed by row
  Code first = kDone;
  // Keeps the first failure and tells whether this step worked; the later steps test `first`, so
  // work stops there.
  auto note = [&](Code c) {
    if (c != kDone && first == kDone) first = c;
    return c == kDone;
  };
  for (int i = 0; i < kUndoTypeCount && first == kDone; ++i) {
    int16_t type = kUndoTypes[i];
    if (!TableExists(h, kTableLists, type)) continue;
    if (mark->counts[i] < 0) {
      note(TableDrop(h, kTableLists, type));
      continue;
    }
    // Deleting from the end leaves the marked rows in place: with 12 rows now and 10 marked, rows
    // 11 and 10 go.
    for (int32_t n = TableCount(h, kTableLists, type); n > mark->counts[i] && first == kDone; --n)
      note(RecordDelete(h, kTableLists, type, n - 1));
  }
  if (first == kDone) {
    const uint8_t* info = EstimateInfoRead(h);
    if (!info || std::memcmp(info, mark->info, sizeof mark->info) != 0) note(EstimateInfoWrite(h, mark->info));
  }
  for (int n = 0; first == kDone && mark->hasNames && n < kUndoInfoSlots; ++n) {
    if (!note(TableInfoRead(h, n))) break;
    if (std::memcmp(TableInfoWork(h), &mark->names[n], sizeof mark->names[n]) == 0) continue;
    std::memcpy(TableInfoWork(h), &mark->names[n], sizeof mark->names[n]);
    note(TableInfoWrite(h, n));
  }
  // A restore that failed part way is not committed here; EstimateMerge then shows its code
  // instead of the copy's.
  if (first == kDone) note(EstFileCommit(h));
  return first;
}

// Appending CSV items to an estimate.
#include "estimate/estimate_add_csv.h"

#include "estimate/item.h"
#include "platform/os/mem.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"

// Parses the whole CSV into an array first, then hands that array to the store in one append, so a
// refused record leaves the tables as they were.
Code EstimateAddCsv(EstFileHandle* h, const char* bytes, size_t n, int32_t created, long* added, ItemCsvError* error) {
  *added = 0;
  // The room left goes to the reader, so an excess of items is refused before anything is written.
  long room = static_cast<long>(kTableMaxRecords) - TableCount(h, kTableLists, kTypeItem);
  if (room < 0) room = 0;
  EstItem* items = nullptr;
  long count = 0;
  if (Code c = ItemCsvRead(bytes, n, created, room, &items, &count, error); c != kDone) return c;
  if (count == 0) return kDone;
  // Comes after the parse, so a refused or empty CSV creates no table.
  Code c = TableEnsure(h, kTableLists, kTypeItem);
  int32_t first = 0;
  // Table 0: the main list and every sort table.
  if (!CodeIsFailure(c))
    c = RecordsAppend(h, 0, kTypeItem, static_cast<int32_t>(count), items, sizeof(EstItem), &first);
  // Freed before the result is tested, so both outcomes release it.
  MemFree(items);
  if (CodeIsFailure(c)) return c;
  *added = count;
  return kDone;
}

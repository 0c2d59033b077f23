// Appending CSV items to an estimate.
#include "estimate/estimate_add_csv.h"

#include <new>
#include <string>
#include <vector>

#include "estimate/est_list.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "platform/os/mem.h"
#include "platform/os/text.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// Work-breakdown names met while the CSV is read: existing entries are
// found, new ones get the numbers they will have once appended in order, so
// nothing is written before the whole CSV is accepted.
struct PendingLists {
  EstFileHandle* h;
  std::vector<std::string> names[kLastListType - kFirstListType + 1];
};

[[nodiscard]] Code PendingFindOrAdd(void* ctx, int16_t table, const char* name, int16_t* index) {
  auto* p = static_cast<PendingLists*>(ctx);
  if (table < kFirstListType || table > kLastListType || table == kAssemblyListType) return kNotDone;
  char cut[kListNameSize];
  TextCopy(cut, sizeof cut, name);
  Code c = EstimateListFind(p->h, table, cut, index);
  if (c != kNotFound) return c;
  std::vector<std::string>& pending = p->names[table - kFirstListType];
  size_t at = 0;
  while (at < pending.size() && pending[at] != cut) ++at;
  if (at == pending.size()) {
    // Called from the CSV reader: no exception may pass through it.
    try {
      pending.push_back(cut);
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
  }
  // A list made for the first new name starts with its placeholder.
  int32_t base = TableExists(p->h, kTableLists, table) ? TableCount(p->h, kTableLists, table) : 1;
  int32_t number = base + static_cast<int32_t>(at);
  if (number > INT16_MAX) return kOutOfMemory;
  *index = static_cast<int16_t>(number);
  return kDone;
}

[[nodiscard]] Code PendingAppend(PendingLists* p) {
  for (int16_t t = kFirstListType; t <= kLastListType; ++t)
    for (const std::string& name : p->names[t - kFirstListType]) {
      int16_t n = 0;
      if (Code c = EstimateListFindOrAdd(p->h, t, name.c_str(), &n); c != kDone) return c;
    }
  return kDone;
}

}  // namespace

Code EstimateAddCsv(EstFileHandle* h, const char* bytes, size_t n, int32_t created, long* added, ItemCsvError* error) {
  *added = 0;
  long room = static_cast<long>(kTableMaxRecords) - TableCount(h, kTableLists, kTypeItem);
  if (room < 0) room = 0;
  EstItem* items = nullptr;
  long count = 0;
  PendingLists pending{h, {}};
  ItemListAccess lists{PendingFindOrAdd, &pending};
  if (Code c = ItemCsvRead(bytes, n, created, room, &items, &count, error, &lists); c != kDone) return c;
  if (count == 0) return kDone;
  Code c = TableEnsure(h, kTableLists, kTypeItem);
  if (!CodeIsFailure(c)) c = PendingAppend(&pending);
  int32_t first = 0;
  // Table 0: the main list and every sort table.
  if (!CodeIsFailure(c))
    c = RecordsAppend(h, 0, kTypeItem, static_cast<int32_t>(count), items, sizeof(EstItem), &first);
  MemFree(items);
  if (CodeIsFailure(c)) return c;
  *added = count;
  return kDone;
}

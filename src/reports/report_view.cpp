#include "reports/report_view.h"

#include <cstring>

#include "estimate/sort_table.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"

namespace {

bool IsItem(int16_t type) { return type == kTypeItem; }
// Rows listed before their group's items.
bool LeadsGroup(int16_t type) { return type == kTypeScratch32 || type == kTypeScratch34 || type == kTypeAssembly; }

}  // namespace

void ReportRowsKeep(const ReportRowKey* rows, int32_t n, int32_t from, int32_t to, std::vector<uint8_t>* keep) {
  keep->assign(static_cast<size_t>(n < 0 ? 0 : n), 0);
  auto inRange = [&](int32_t i) { return rows[i].code >= from && rows[i].code <= to; };
  // run[i]: for an item row, whether its run of consecutive items has one in
  // range. Runs are the groups' items.
  std::vector<int8_t> run(keep->size(), -1);
  for (int32_t i = 0; i < n;) {
    if (!IsItem(rows[i].type)) {
      ++i;
      continue;
    }
    int32_t end = i;
    bool any = false;
    for (; end < n && IsItem(rows[end].type); ++end)
      if (inRange(end)) any = true;
    for (int32_t k = i; k < end; ++k) run[static_cast<size_t>(k)] = any ? 1 : 0;
    i = end;
  }
  for (int32_t i = 0; i < n; ++i) {
    size_t at = static_cast<size_t>(i);
    if (IsItem(rows[i].type)) {
      (*keep)[at] = inRange(i) ? 1 : 0;
      continue;
    }
    // The group's items: after a leading row past the other leading rows,
    // before a trailing row past the other trailing rows.
    int32_t k = i;
    if (LeadsGroup(rows[i].type)) {
      while (k < n && !IsItem(rows[k].type) && LeadsGroup(rows[k].type)) ++k;
    } else {
      while (k >= 0 && !IsItem(rows[k].type) && !LeadsGroup(rows[k].type)) --k;
    }
    bool found = k >= 0 && k < n;
    if (found && IsItem(rows[k].type)) {
      (*keep)[at] = static_cast<uint8_t>(run[static_cast<size_t>(k)]);
    } else if (found && !LeadsGroup(rows[i].type)) {
      // No items: a separator or subtotal follows its heading row.
      (*keep)[at] = inRange(k) ? 1 : 0;
    } else {
      (*keep)[at] = inRange(i) ? 1 : 0;
    }
  }
}

Code ReportViewOpen(EstFileHandle* h, int keyCount, const SortKey* keys, int32_t options, int16_t* table,
                    std::vector<ReportRowKey>* rows) {
  rows->clear();
  if (Code c = ItemCacheFlush(h); CodeIsFailure(c)) return c;
  if (Code c = SortTablesDropStale(h, kTypeItem); CodeIsFailure(c)) return c;
  if (Code c = SortTableFor(h, kTypeItem, keyCount, keys, options, table); CodeIsFailure(c)) return c;
  return ReportViewKeys(h, *table, rows);
}

Code ReportViewKeys(EstFileHandle* h, int16_t table, std::vector<ReportRowKey>* rows) {
  rows->clear();
  int32_t count = TableCount(h, table, kTypeItem);
  rows->reserve(static_cast<size_t>(count < 0 ? 0 : count));
  for (int32_t i = 0; i < count; ++i) {
    uint8_t head[20];
    if (Code c = RecordReadPart(h, table, kTypeItem, i, head, 0, sizeof head); c != kDone) return c;
    ReportRowKey key;
    std::memcpy(&key.type, head + 8, sizeof key.type);
    std::memcpy(&key.code, head + 16, sizeof key.code);
    rows->push_back(key);
  }
  return kDone;
}

Code ReportViewRow(EstFileHandle* h, int16_t table, int32_t row, EstItem* out) {
  return RecordRead(h, table, kTypeItem, row, out, sizeof *out);
}

// Adding an assembly with its members to the estimate.
#include "takeoff/add_assembly.h"

#include <algorithm>
#include <cstring>

#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "formula/units.h"
#include "itemdb/assembly_buffer.h"
#include "itemdb/item_lookup.h"
#include "platform/os/mem.h"
#include "platform/os/text.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// Frees the buffer, wherever its reads have moved it.
struct BufferHeld {
  AssemblyBuffer* p = nullptr;
  ~BufferHeld() { AssemblyBufferFree(p); }
};

// The assembly's own row, appended to list 43; *index its place there.
[[nodiscard]] Code AssemblyRowAppend(EstFileHandle* h, const AddItemsBatch& batch, const DbAssembly& a, int32_t created,
                                     int16_t* index) {
  if (Code c = EstimateListCreate(h, kAssemblyListType, "Assembly"); CodeIsFailure(c)) return c;
  EstItem row;
  std::memset(&row, 0, sizeof row);
  ItemClearSums(&row, kAssemblyRecordType);
  row.created = created;
  // Copied before row.wbs[3] is set below, so the assembly index stands even where the batch's
  // range covers that place.
  for (int k = 0; k < kAddItemsWbsCount; ++k) row.wbs[kAddItemsWbsFirst - 40 + k] = batch.wbs[k];
  TextCopyN(row.description, sizeof row.description, a.name, sizeof a.name);
  TextCopyN(row.itemCode, sizeof row.itemCode, a.code, sizeof a.code);
  UnitField unit = a.unit;
  (void)UnitFieldSwitchFactor(&unit, batch.unitSystem);
  row.takeoffUnit = unit;
  row.formulaCode = 0;
  // The row's index in list 43 is its own assembly index: the next free one.
  int32_t next = TableCount(h, kTableLists, kAssemblyListType);
  row.wbs[3] = static_cast<int16_t>(next);
  int32_t at = 0;
  if (Code c = RecordsAppend(h, kTableLists, kAssemblyListType, 1, &row, sizeof row, &at); CodeIsFailure(c)) return c;
  // The count was only a forecast of the place. If it gave 7 and the append landed at 8, the
  // stored row would carry a wrong index, so it is written again with 8.
  if (at != next) {
    row.wbs[3] = static_cast<int16_t>(at);
    if (Code c = RecordWrite(h, kTableLists, kAssemblyListType, at, &row, sizeof row); CodeIsFailure(c)) return c;
  }
  *index = static_cast<int16_t>(at);
  return kDone;
}

}  // namespace

// The assembly row goes in before the members because each of them carries its index. *result is
// cleared first, so an early return reports nothing added.
Code AddAssemblyAppend(EstFileHandle* h, const AddItemsBatch& batch, int32_t created, const AddAssemblyAsk& ask,
                       AddItemsResult* result) {
  *result = AddItemsResult{};
  BufferHeld held;
  if (Code c = AssemblyBufferCreate(&held.p); c != kDone) return c;
  // One byte longer than the field, leaving room for a terminator after a code that fills it.
  char code[sizeof batch.assembly + 1];
  TextCopyN(code, sizeof code, batch.assembly, sizeof batch.assembly);
  if (Code c = AssemblyReadByCode(&held.p, code); c != kDone) return c;
  // Bound only after the read, which may move the buffer and change held.p.
  const AssemblyBuffer& buf = *held.p;

  if (Code c = TableEnsure(h, kTableLists, kTypeItem); CodeIsFailure(c)) return c;
  int16_t index = 0;
  if (Code c = AssemblyRowAppend(h, batch, buf.record, created, &index); CodeIsFailure(c)) return c;

  int32_t count = AssemblyMemberCount(buf);
  // At least 1, so an assembly without members still gets a valid buffer; the loop is then skipped
  // and the last flush does nothing.
  int32_t chunk = std::max<int32_t>(1, std::min(count, kAddItemsChunk));
  auto* items = static_cast<EstItem*>(MemAlloc(sizeof(EstItem) * static_cast<size_t>(chunk)));
  // Short of memory, the members go through a buffer of one item, with one append each.
  if (!items) {
    chunk = 1;
    items = static_cast<EstItem*>(MemAlloc(sizeof(EstItem)));
    if (!items) return kOutOfMemory;
  }
  MemHeld itemsHeld(items);
  int32_t filled = 0;
  auto flush = [&]() -> Code {
    if (filled == 0) return kDone;
    int32_t first = 0;
    if (Code c = RecordsAppend(h, 0, kTypeItem, filled, items, sizeof(EstItem), &first); CodeIsFailure(c)) return c;
    // Only the first successful append sets firstIndex; later ones just add to the count.
    if (result->added == 0) result->firstIndex = first;
    result->added += filled;
    ++result->appends;
    filled = 0;
    return kDone;
  };
  for (int32_t n = 1; n <= count; ++n) {
    DbAssyMember m;
    std::memcpy(&m, AssemblyMember(buf, n), sizeof m);
    bool picked = m.group == kAssyMemberPicked;
    DbItem db;
    if (picked) {
      // Without a callback, or on any code but kDone, the member is skipped and `deleted` is not
      // called.
      if (!ask.pick || ask.pick(ask.ctx, m, &db) != kDone) continue;
    } else {
      DbItemKey key{};
      key.minSec = m.minSec;
      std::memcpy(key.itemCode, m.itemCode, sizeof key.itemCode);
      if (ItemDbItemRead(key, &db) != kDone) {
        if (ask.deleted) ask.deleted(ask.ctx, n, m);
        continue;
      }
    }
    EstItem& item = items[filled];
    // Built first, so that the assembly index, member number and description set below replace
    // what it filled in.
    AddItemsBuild(batch, db, created, &item);
    item.wbs[3] = index;
    // Skipped members leave gaps: with member 2 of 3 skipped, the items carry 1 and 3.
    item.formulaCode = n;
    if (!picked) TextCopyN(item.description, sizeof item.description, m.descrip, sizeof m.descrip);
    if (++filled == chunk)
      if (Code c = flush(); CodeIsFailure(c)) return c;
  }
  // Writes the rest: with a chunk of 2, five items go out as 2, 2 and 1.
  return flush();
}

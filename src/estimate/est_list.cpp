// Work-breakdown lists and their entries.
#include "estimate/est_list.h"

#include <cstring>

#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "platform/os/text.h"
#include "store/est_file.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"

namespace {

bool IsWbsList(int16_t list) { return list >= kFirstListType && list <= kLastListType; }

// wbs[0] belongs to list 40 and each value takes two bytes, so list 45 lies 10 bytes past the
// start of wbs.
size_t ValueOffset(int16_t list) { return offsetof(EstItem, wbs) + 2 * static_cast<size_t>(list - kFirstListType); }

// Rewrites every item's value for `list` by `renumber`.
template <typename F>
[[nodiscard]] Code ItemsRenumber(EstFileHandle* h, int16_t list, F renumber) {
  // The loop reads and writes the stored records directly, so items still held in the cache have
  // to be written out before it starts.
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  int32_t count = TableCount(h, kTableLists, kTypeItem);
  size_t at = ValueOffset(list);
  if (at + 2 > kItemSize) return kDone;  // list 55 has no value in the item
  for (int32_t i = 0; i < count; ++i) {
    EstItem item;
    // A failure ends the pass at once: items before i already carry their new value, the rest keep
    // the old one.
    if (Code c = RecordRead(h, kTableLists, kTypeItem, i, &item, sizeof item); c != kDone) return c;
    int16_t v;
    std::memcpy(&v, reinterpret_cast<uint8_t*>(&item) + at, 2);
    v = renumber(v);
    std::memcpy(reinterpret_cast<uint8_t*>(&item) + at, &v, 2);
    if (Code c = RecordWrite(h, kTableLists, kTypeItem, i, &item, sizeof item); c != kDone) return c;
  }
  return kDone;
}

// Adapter for ItemListAccess: ctx must be the EstFileHandle that EstimateListAccess put there,
// since the cast is unchecked.
[[nodiscard]] Code FindOrAdd(void* ctx, int16_t table, const char* name, int16_t* index) {
  return EstimateListFindOrAdd(static_cast<EstFileHandle*>(ctx), table, name, index);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

Code EstimateListName(EstFileHandle* h, int16_t list, char* out, size_t size) {
  // Emptied before the checks, so a caller that ignores the code still finds a terminated string.
  if (size > 0) out[0] = '\0';
  if (!IsWbsList(list) || !TableExists(h, kTableLists, list)) return kNotFound;
  if (EstFileState(h) & kEstStateOld) {
    ListEntry e;
    if (Code c = RecordReadPart(h, kTableLists, list, 0, e.name, offsetof(ListEntry, name), sizeof e.name); c != kDone)
      return c;
    // At most one byte less than the field is taken, so a stored name without a terminator is not
    // read past its end.
    TextCopyN(out, size, e.name, sizeof e.name - 1);
    return kDone;
  }
  return TableNameGet(h, list, out, size);
}

Code EstimateListRename(EstFileHandle* h, int16_t list, const char* name) {
  if (!IsWbsList(list) || !TableExists(h, kTableLists, list)) return kNotFound;
  return TableNameSet(h, list, name);
}

Code EstimateListDelete(EstFileHandle* h, int16_t list) {
  if (!IsWbsList(list) || !TableExists(h, kTableLists, list)) return kNotFound;
  // The table goes first: if it cannot be dropped, the items keep their values.
  if (Code c = TableDrop(h, kTableLists, list); c != kDone) return c;
  return ItemsRenumber(h, list, [](int16_t) -> int16_t { return 0; });
}

Code EstimateListFind(EstFileHandle* h, int16_t list, const char* name, int16_t* number) {
  *number = 0;
  if (!IsWbsList(list) || list == kAssemblyListType || !TableExists(h, kTableLists, list)) return kNotFound;
  int32_t count = TableCount(h, kTableLists, list);
  // Entry 0 is the list's placeholder and never matches. The upper bound keeps the result within
  // the 16-bit value an item can hold.
  for (int32_t i = 1; i < count && i <= INT16_MAX; ++i) {
    char entry[kListNameSize];
    if (Code c = RecordReadPart(h, kTableLists, list, i, entry, offsetof(ListEntry, name), sizeof entry); c != kDone)
      return c;
    // The forced terminator limits the compared text to kListNameSize - 1 characters, so a longer
    // `name` can never match; callers cut it first.
    entry[sizeof entry - 1] = '\0';
    if (std::strcmp(entry, name) == 0) {
      *number = static_cast<int16_t>(i);
      return kDone;
    }
  }
  return kNotFound;
}

Code EstimateListFindOrAdd(EstFileHandle* h, int16_t list, const char* name, int16_t* number) {
  *number = 0;
  if (!IsWbsList(list) || list == kAssemblyListType) return kNotDone;
  char cut[kListNameSize];
  // Search and append both use the cut name. Otherwise an overlong name would miss its own stored
  // entry and be appended again on every call.
  TextCopy(cut, sizeof cut, name);
  if (!TableExists(h, kTableLists, list))
    if (Code c = EstimateListCreate(h, list, nullptr); CodeIsFailure(c)) return c;
  Code c = EstimateListFind(h, list, cut, number);
  if (c != kNotFound) return c;
  // The new entry's number equals the present count: with 32767 entries it is 32767, the last that
  // fits in int16_t; with 32768 the append is refused.
  if (TableCount(h, kTableLists, list) > INT16_MAX) return kOutOfMemory;
  ListEntry e = ListEntryMake(list, cut);
  int32_t first = -1;
  if (Code a = RecordsAppend(h, kTableLists, list, 1, &e, sizeof e, &first); a != kDone) return a;
  *number = static_cast<int16_t>(first);
  return kDone;
}

Code EstimateListEntryText(EstFileHandle* h, int16_t list, int16_t number, char* out, size_t size) {
  if (size > 0) out[0] = '\0';
  // Answered before the list is looked at, so value 0 gives this text even when the list does not
  // exist.
  if (number == 0) {
    TextCopy(out, size, kEntryUnassignedText);
    return kDone;
  }
  bool assembly = list == kAssemblyListType;
  size_t start = assembly ? offsetof(EstItem, description) : offsetof(ListEntry, name);
  size_t length = assembly ? sizeof(EstItem::description) : kListNameSize;
  // Has to hold the longer of the two fields, as `length` bytes are read into it.
  char name[72];
  if (Code c = RecordReadPart(h, kTableLists, list, number, name, start, length); c != kDone) return c;
  TextCopyN(out, size, name, length - 1);
  return kDone;
}

Code EstimateListEntryRewrite(EstFileHandle* h, int16_t list, int16_t number, const char* name) {
  // Entry 0 stays as the placeholder, and list 43 holds whole assembly records that a ListEntry
  // must not replace.
  if (!IsWbsList(list) || list == kAssemblyListType || number <= 0) return kEstNotFound;
  ListEntry e = ListEntryMake(list, name);
  return RecordWrite(h, kTableLists, list, number, &e, sizeof e);
}

Code EstimateListEntryDelete(EstFileHandle* h, int16_t list, int16_t number) {
  if (!IsWbsList(list) || list == kAssemblyListType || number <= 0) return kEstNotFound;
  if (Code c = RecordDelete(h, kTableLists, list, number); c != kDone) return c;
  // Deleting entry 3 turns item values 2, 3, 4, 7 into 2, 0, 3, 6. This must run exactly once per
  // deletion, because a second pass would shift the values again.
  return ItemsRenumber(h, list, [number](int16_t v) -> int16_t {
    return v == number ? 0 : v > number ? static_cast<int16_t>(v - 1) : v;
  });
}

bool EstimateListNameValid(const char* text, char* out, size_t size) {
  if (size > 0) out[0] = '\0';
  char read[40];
  // A null `text` is read as empty and so refused below. The cut to 39 characters comes before
  // trimming, so leading blanks count towards it.
  TextCopy(read, sizeof read, text ? text : "");
  const char* b = read;
  while (IsBlank(*b)) ++b;
  size_t n = std::strlen(b);
  while (n > 0 && IsBlank(b[n - 1])) --n;
  char trimmed[40];
  TextCopyN(trimmed, sizeof trimmed, b, n);
  // The comparison is case-sensitive: "(none)" is refused, "(None)" passes.
  if (!trimmed[0] || std::strcmp(trimmed, kListUnused) == 0 || std::strcmp(trimmed, kListNone) == 0) return false;
  char stored[kListNameSize];
  TextCopy(stored, sizeof stored, trimmed);
  TextCopy(out, size, stored);
  return true;
}

// Keeps the bare handle, so the estimate must stay open while the result is in use. Names not
// found are appended to the estimate at once.
ItemListAccess EstimateListAccess(EstFileHandle* h) { return ItemListAccess{FindOrAdd, h}; }

// EstFileCopy: the parts of one estimate appended to another, with the
// work-breakdown references of the items rewritten through index maps.
#include "estimate/est_copy.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/item_old.h"
#include "estimate/list_entry.h"
#include "platform/os/mem.h"
#include "platform/os/text.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"

namespace {

constexpr int kLists = kLastListType - kFirstListType + 1;  // 40..55
constexpr int16_t kSupplierList = 45;
constexpr int16_t kSubcontractorList = 46;
constexpr int16_t kFirstTakeoffList = 64;  // 64..66: takeoff data of items
constexpr int16_t kFirstFreeList = 48;     // lists from here on are the user's work-breakdown lists
constexpr int kItemBatch = 256;            // items appended per call

// Assemblies are told apart by everything after their record header (two
// placements of one database assembly may differ in their figures), list
// entries by their name at offset 16.
bool IsInfoOfList(int n) { return (n >= kFirstListType && n <= kLastListType) || (n >= 64 && n <= 66); }

// How one source list reaches the destination.
struct ListMap {
  bool resolved = false;
  bool srcHas = false;                             // the source has this list
  int16_t dst = 0;                                 // destination list number; 0 when the list cannot be copied
  int32_t srcCount = 0;                            // entries of the source list
  std::vector<int32_t> index;                      // source index -> destination index, -1 not mapped yet
  std::unordered_map<std::string, int32_t> byKey;  // destination entries by key
};

struct Copy {
  EstFileHandle* dst;
  EstFileHandle* src;
  bool oldSource;
  ListMap lists[kLists];
  bool dstTaken[kLists] = {};  // a destination list already chosen by a source list
  std::vector<EstItem> batch;
};

// The key by which an entry is found in its list.
std::string EntryKey(int16_t list, const uint8_t* rec, size_t size) {
  if (list == kAssemblyListType)
    return size > kRecordHeaderSize
               ? std::string(reinterpret_cast<const char*>(rec) + kRecordHeaderSize, size - kRecordHeaderSize)
               : std::string();
  char name[kListNameSize] = {};
  if (size > kRecordHeaderSize)
    TextCopyN(name, sizeof name, reinterpret_cast<const char*>(rec + kRecordHeaderSize),
              std::min(size - kRecordHeaderSize, kListNameSize));
  return name;
}

// The display name of list `list`: its info record's name, else its default.
void ListName(EstFileHandle* h, int16_t list, char (&name)[kListNameSize]) {
  name[0] = '\0';
  if (TableExists(h, kTableInfo, kTypeTableInfo) && TableNameGet(h, list, name, sizeof name) != kDone) name[0] = '\0';
  if (!name[0]) ListDefaultName(list, name, sizeof name);
}

// Loads the keys of the destination list (entry 0 of the assembly list is
// never a match: it is "(No Assembly)" whatever it holds).
[[nodiscard]] Code DstKeysLoad(Copy* cp, ListMap* m) {
  int32_t count = TableCount(cp->dst, kTableLists, m->dst);
  for (int32_t j = m->dst == kAssemblyListType ? 1 : 0; j < count; ++j) {
    void* rec = nullptr;
    size_t size = 0;
    if (Code c = RecordLoad(cp->dst, kTableLists, m->dst, j, &rec, &size); c != kDone) return c;
    MemHeld held(rec);
    m->byKey.emplace(EntryKey(m->dst, static_cast<uint8_t*>(rec), size), j);
  }
  return kDone;
}

// Appends a copy of source entry `rec` to the destination list. Entries of
// the 64-byte lists are rebuilt from their name and assemblies get their
// 400 bytes, whatever size an older or damaged source gave them; drawing
// entries are copied whole.
[[nodiscard]] Code EntryAppend(Copy* cp, ListMap* m, uint8_t* rec, size_t size, int32_t* at) {
  if (EstRecordSizeFor(m->dst) == kListEntrySize) {
    ListEntry e = ListEntryMake(m->dst, EntryKey(m->dst, rec, size).c_str());
    return RecordsAppend(cp->dst, kTableLists, m->dst, 1, &e, sizeof e, at);
  }
  if (m->dst == kAssemblyListType) {
    EstItem a;
    std::memset(&a, 0, sizeof a);
    std::memcpy(&a, rec, std::min(size, sizeof a));
    a.size = kItemRecordSize;
    a.flags = 0;
    a.recordType = kAssemblyRecordType;
    a.recordClass = kItemRecordClass;
    return RecordsAppend(cp->dst, kTableLists, m->dst, 1, &a, sizeof a, at);
  }
  RecordHeader hd;
  std::memcpy(&hd, rec, sizeof hd);
  hd.recordType = m->dst;
  hd.flags = 0;
  std::memcpy(rec, &hd, sizeof hd);
  return RecordsAppend(cp->dst, kTableLists, m->dst, 1, rec, size, at);
}

// The standard first entry of a list the source does not have.
[[nodiscard]] Code FirstEntryAppend(Copy* cp, int16_t list) {
  int32_t at = 0;
  if (list == kAssemblyListType) {
    EstItem none;
    std::memset(&none, 0, sizeof none);
    ItemClearSums(&none, kAssemblyRecordType);
    std::strcpy(none.description, kNoAssemblyName);
    return RecordsAppend(cp->dst, kTableLists, list, 1, &none, sizeof none, &at);
  }
  ListEntry e = ListEntryMake(list, kUnassignedEntryName);
  return RecordsAppend(cp->dst, kTableLists, list, 1, &e, sizeof e, &at);
}

// Chooses the destination list of source list `s` and creates it when
// needed. A list created here takes the source's table info record (its
// display name) and the source's first entry. A list the source does not
// have gets no destination unless `force` (the assembly list; the supplier
// and subcontractor lists of older items).
[[nodiscard]] Code ListResolve(Copy* cp, int16_t s, bool force = false) {
  ListMap* m = &cp->lists[s - kFirstListType];
  if (m->resolved && (m->dst || !force)) return kDone;
  m->resolved = true;
  bool srcHas = TableExists(cp->src, kTableLists, s);
  m->srcHas = srcHas;
  if (!srcHas && !force) return kDone;
  m->srcCount = srcHas ? TableCount(cp->src, kTableLists, s) : 0;
  m->index.assign(static_cast<size_t>(m->srcCount), -1);
  char name[kListNameSize];
  ListName(cp->src, s, name);

  int16_t d = 0;
  if (s < kFirstFreeList) {
    d = s;
  } else {
    // Item codes reach lists 40..54 only: a list that items refer to must
    // land there; list 55 may stay at 55.
    const int16_t last = s == kLastListType ? kLastListType : kLastListType - 1;
    for (int16_t t = kFirstFreeList; t <= last && !d; ++t) {
      if (cp->dstTaken[t - kFirstListType] || !TableExists(cp->dst, kTableLists, t)) continue;
      char other[kListNameSize];
      ListName(cp->dst, t, other);
      if (TextCompareNoCase(other, name) == 0) d = t;
    }
    if (!d && !cp->dstTaken[s - kFirstListType] && !TableExists(cp->dst, kTableLists, s)) d = s;
    for (int16_t t = kFirstFreeList; t <= last && !d; ++t)
      if (!cp->dstTaken[t - kFirstListType] && !TableExists(cp->dst, kTableLists, t)) d = t;
    if (!d) return kDone;  // no room: the list is not copied
  }
  m->dst = d;
  cp->dstTaken[d - kFirstListType] = true;

  if (!TableExists(cp->dst, kTableLists, d)) {
    if (Code c = TableEnsure(cp->dst, kTableLists, d); c != kDone) return c;
    if (srcHas && TableExists(cp->src, kTableInfo, kTypeTableInfo)) {
      int32_t off = 0;
      if (TableOffsetGet(cp->src, kTableInfo, kTypeTableInfo, s, &off) == kDone && off != 0) {
        if (Code c = TableInfoRead(cp->src, s); c != kDone) return c;
        std::memcpy(TableInfoWork(cp->dst), TableInfoWork(cp->src), sizeof(TableInfoRecord));
        if (Code c = TableInfoWrite(cp->dst, d); c != kDone) return c;
      }
    }
    char have[kListNameSize] = {};
    if (TableNameGet(cp->dst, d, have, sizeof have) != kDone || !have[0] || d != s) {
      if (Code c = TableNameSet(cp->dst, d, name); c != kDone) return c;
    }
  }
  if (TableCount(cp->dst, kTableLists, d) == 0) {
    // Entry 0 is the list's placeholder: the source's own, or the standard one.
    if (m->srcCount > 0) {
      void* rec = nullptr;
      size_t size = 0;
      if (Code c = RecordLoad(cp->src, kTableLists, s, 0, &rec, &size); c != kDone) return c;
      MemHeld held(rec);
      int32_t at = 0;
      Code c = EntryAppend(cp, m, static_cast<uint8_t*>(rec), size, &at);
      if (c != kDone) return c;
    } else if (Code c = FirstEntryAppend(cp, d); c != kDone) {
      return c;
    }
  }
  if (m->srcCount > 0) m->index[0] = 0;
  return DstKeysLoad(cp, m);
}

// The destination index of entry `i` of source list `s` (found by key or
// appended); -1 when the list is not copied or `i` is outside it.
[[nodiscard]] Code EntryMap(Copy* cp, int16_t s, int32_t i, int32_t* out) {
  *out = -1;
  if (Code c = ListResolve(cp, s); c != kDone) return c;
  ListMap* m = &cp->lists[s - kFirstListType];
  if (!m->dst || i < 0 || i >= m->srcCount) return kDone;
  if (m->index[static_cast<size_t>(i)] >= 0) {
    *out = m->index[static_cast<size_t>(i)];
    return kDone;
  }
  void* rec = nullptr;
  size_t size = 0;
  if (Code c = RecordLoad(cp->src, kTableLists, s, i, &rec, &size); c != kDone) return c;
  MemHeld held(rec);
  std::string key = EntryKey(m->dst, static_cast<uint8_t*>(rec), size);
  auto it = m->byKey.find(key);
  int32_t at = 0;
  Code c = kDone;
  if (it != m->byKey.end()) {
    at = it->second;
  } else {
    c = EntryAppend(cp, m, static_cast<uint8_t*>(rec), size, &at);
    if (c == kDone) m->byKey.emplace(std::move(key), at);
  }
  if (c != kDone) return c;
  m->index[static_cast<size_t>(i)] = at;
  *out = at;
  return kDone;
}

// The index of the entry named `name` in list `list` of the destination,
// appended when missing (older items keep supplier and subcontractor as text).
[[nodiscard]] Code NameMap(Copy* cp, int16_t list, const char* name, int16_t* out) {
  *out = 0;
  if (!name[0]) return kDone;
  if (Code c = ListResolve(cp, list, true); c != kDone) return c;
  ListMap* m = &cp->lists[list - kFirstListType];
  auto it = m->byKey.find(name);
  if (it != m->byKey.end()) {
    *out = static_cast<int16_t>(it->second);
    return kDone;
  }
  ListEntry e = ListEntryMake(list, name);
  int32_t at = 0;
  if (Code c = RecordsAppend(cp->dst, kTableLists, list, 1, &e, sizeof e, &at); c != kDone) return c;
  m->byKey.emplace(name, at);
  *out = static_cast<int16_t>(at);
  return kDone;
}

[[nodiscard]] Code InfoRecordsCopy(Copy* cp) {
  if (Code c = TableEnsure(cp->dst, kTableInfo, kTypeTableInfo); c != kDone) return c;
  if (!TableExists(cp->src, kTableInfo, kTypeTableInfo)) return kDone;
  // Sort tables are not copied, so neither are their records; the lists'
  // records go with the lists the copy creates. A record the destination
  // already has is its own and stays.
  for (int n = 0; n < kTableSortFirst; ++n) {
    if (IsInfoOfList(n)) continue;
    int32_t off = 0;
    Code got = TableOffsetGet(cp->src, kTableInfo, kTypeTableInfo, n, &off);
    if (got == kOutOfMemory) return got;
    if (got != kDone || off == 0) continue;
    got = TableOffsetGet(cp->dst, kTableInfo, kTypeTableInfo, n, &off);
    if (got == kOutOfMemory) return got;
    if (got == kDone && off != 0) continue;
    if (Code c = TableInfoRead(cp->src, n); c != kDone) return c;
    std::memcpy(TableInfoWork(cp->dst), TableInfoWork(cp->src), sizeof(TableInfoRecord));
    if (Code c = TableInfoWrite(cp->dst, n); c != kDone) return c;
  }
  return kDone;
}

[[nodiscard]] Code RecordsCopy(Copy* cp, int16_t type, size_t size) {
  int32_t count = TableCount(cp->src, kTableLists, type);
  if (count <= 0) return kDone;
  std::vector<uint8_t> all(static_cast<size_t>(count) * size);
  for (int32_t i = 0; i < count; ++i)
    if (Code c = RecordRead(cp->src, kTableLists, type, i, all.data() + static_cast<size_t>(i) * size, size);
        c != kDone)
      return c;
  int32_t first = 0;
  return RecordsAppend(cp->dst, kTableLists, type, count, all.data(), size, &first);
}

[[nodiscard]] Code ListsCopy(Copy* cp) {
  for (int16_t s = kFirstListType; s <= kLastListType; ++s) {
    if (!TableExists(cp->src, kTableLists, s)) continue;
    if (Code c = ListResolve(cp, s); c != kDone) return c;
    for (int32_t i = 0; i < cp->lists[s - kFirstListType].srcCount; ++i) {
      int32_t at = 0;
      if (Code c = EntryMap(cp, s, i, &at); c != kDone) return c;
    }
  }
  return kDone;
}

// Copies takeoff data record `ref` of table (2, list) and gives its new
// index (0 when the source record cannot be read; out of memory fails).
[[nodiscard]] Code TakeoffDataCopy(Copy* cp, int16_t list, int32_t ref, int32_t* out) {
  *out = 0;
  void* rec = nullptr;
  size_t size = 0;
  if (Code c = RecordLoad(cp->src, kTableLists, list, ref, &rec, &size); c != kDone)
    return c == kOutOfMemory ? c : kDone;
  MemHeld held(rec);
  Code c = kDone;
  if (!TableExists(cp->dst, kTableLists, list)) {
    char name[kListNameSize];
    ListName(cp->src, list, name);
    c = EstimateListCreate(cp->dst, list, name);
  }
  if (c == kDone) {
    RecordHeader hd;
    std::memcpy(&hd, rec, sizeof hd);
    hd.recordType = list;
    hd.flags = 0;
    std::memcpy(rec, &hd, sizeof hd);
    c = RecordsAppend(cp->dst, kTableLists, list, 1, rec, size, out);
  }
  return c;
}

[[nodiscard]] Code BatchFlush(Copy* cp) {
  if (cp->batch.empty()) return kDone;
  int32_t first = 0;
  Code c = RecordsAppend(cp->dst, 0, kTypeItem, static_cast<int32_t>(cp->batch.size()), cp->batch.data(),
                         sizeof(EstItem), &first);
  cp->batch.clear();
  return c;
}

[[nodiscard]] Code ItemCopyOne(int32_t, void* buffer, void* context) {
  auto* cp = static_cast<Copy*>(context);
  EstItem item;
  OldItemNames names{};
  if (cp->oldSource) {
    ItemFromOld(static_cast<const uint8_t*>(buffer), &item, &names);
  } else {
    std::memcpy(&item, buffer, sizeof item);
    item.flags = 0;
  }
  // Each code k indexes list 40 + k; a list that maps to another number
  // moves the code with it.
  int16_t wbs[kWbsCodes] = {};
  bool set[kWbsCodes] = {};
  for (int k = 0; k < kWbsCodes; ++k) {
    int16_t s = static_cast<int16_t>(kFirstListType + k);
    if (cp->oldSource && (s == kSupplierList || s == kSubcontractorList)) continue;
    int32_t at = -1;
    if (Code c = EntryMap(cp, s, item.wbs[k], &at); c != kDone) return c;
    if (at >= 0) {
      int d = cp->lists[k].dst - kFirstListType;
      wbs[d] = static_cast<int16_t>(at);
      set[d] = true;
    }
  }
  // An index of a list the source does not have, or one beyond its own list
  // copied to the same number, stays as it is. A list that could not be
  // copied leaves its code at 0, so that it never names another list's entry.
  for (int k = 0; k < kWbsCodes; ++k) {
    const ListMap& m = cp->lists[k];
    bool keep = !m.srcHas || m.dst == kFirstListType + k;
    if (!set[k] && keep) wbs[k] = item.wbs[k];
  }
  if (cp->oldSource) {
    if (Code c = NameMap(cp, kSupplierList, names.supplier, &wbs[kSupplierList - kFirstListType]); c != kDone) return c;
    if (Code c = NameMap(cp, kSubcontractorList, names.subcontractor, &wbs[kSubcontractorList - kFirstListType]);
        c != kDone)
      return c;
  }
  std::memcpy(item.wbs, wbs, sizeof wbs);
  for (int k = 0; k < 3; ++k) {
    int32_t ref = item.takeoffData[k];
    if (ref == 0) continue;
    int32_t at = 0;
    if (Code c = TakeoffDataCopy(cp, static_cast<int16_t>(kFirstTakeoffList + k), ref, &at); c != kDone) return c;
    item.takeoffData[k] = at;
  }
  cp->batch.push_back(item);
  if (cp->batch.size() >= kItemBatch) return BatchFlush(cp);
  return kDone;
}

[[nodiscard]] Code ItemsCopy(Copy* cp) {
  if (Code c = TableEnsure(cp->dst, kTableLists, kTypeItem); c != kDone) return c;
  if (!TableExists(cp->src, kTableLists, kTypeItem)) return kDone;
  uint16_t flags = 0;
  if (TableFlagsGet(cp->src, kTableLists, kTypeItem, &flags) == kDone) {
    flags &= static_cast<uint16_t>(~(kTableFlagSort | kTableFlagInfo | kTableFlagOutOfDate));
    if (flags)
      if (Code c = TableFlagsAdd(cp->dst, kTableLists, kTypeItem, flags); c != kDone) return c;
  }
  cp->batch.reserve(kItemBatch);
  uint8_t buffer[kOldItemSize];
  size_t size = cp->oldSource ? kOldItemSize : sizeof(EstItem);
  if (Code c = RecordsForEach(cp->src, kTableLists, kTypeItem, 0, buffer, size, ItemCopyOne, cp); c != kDone) return c;
  return BatchFlush(cp);
}

[[nodiscard]] Code CopyParts(Copy* cp, int parts) {
  if (Code c = InfoRecordsCopy(cp); c != kDone) return c;
  if (parts & kCopyInformation) {
    const uint8_t* block = nullptr;
    if (Code c = EstimateInfoLoad(cp->src, &block); c != kDone) return c == kOutOfMemory ? c : kEstReadFailed;
    if (Code c = EstimateInfoWrite(cp->dst, block); c != kDone) return c;
  }
  if (parts & kCopyMarkups)
    if (Code c = RecordsCopy(cp, kTypeMarkup, 88); c != kDone) return c;
  if (parts & kCopyBonds)
    if (Code c = RecordsCopy(cp, kTypeMarkupSet, 144); c != kDone) return c;
  if (parts & kCopyLists) {
    if (Code c = ListsCopy(cp); c != kDone) return c;
    if (Code c = ListResolve(cp, kAssemblyListType, true); c != kDone) return c;  // "(No Assembly)" at least
  }
  if (parts & kCopyItems)
    if (Code c = ItemsCopy(cp); c != kDone) return c;
  return kDone;
}

}  // namespace

Code EstFileCopy(EstFileHandle* dst, EstFileHandle* src, int parts) {
  if (parts == 0 || parts == -1) parts = kCopyAll;
  if (Code c = EstFileCommit(src); c != kDone) return c;
  Copy* cp = new (std::nothrow) Copy{dst, src, (EstFileState(src) & kEstStateOld) != 0, {}, {}, {}};
  if (!cp) return kOutOfMemory;
  EstFileBulkBegin(dst);
  Code c = kDone;
  try {
    c = CopyParts(cp, parts);
  } catch (const std::bad_alloc&) {
    c = kOutOfMemory;
  }
  delete cp;
  Code end = EstFileBulkEnd(dst);
  if (c == kDone) c = end;
  Code commit = EstFileCommit(dst);
  return c != kDone ? c : commit;
}

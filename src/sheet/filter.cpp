// Loading and checking filter records; the catalogue; preparing for editing.
#include "sheet/filter.h"

#include <cstring>

#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/resource.h"
#include "platform/os/text.h"
#include "sheet/filter_cfg.h"

namespace {

// Copies the header out instead of casting the pointer, so `bytes` needs no particular alignment.
// A whole header must be there: FilterRecordCheck tests the size before it calls this.
FilterHeader HeaderOf(const void* bytes) {
  FilterHeader h;
  std::memcpy(&h, bytes, sizeof h);
  return h;
}

// True when `count` entries of `entry` bytes at `offset` lie inside `size`.
bool ArrayInside(int64_t offset, int64_t count, int64_t entry, int64_t arraySize, int64_t size) {
  // An empty array passes whatever its offset says, so that offset must not be used afterwards;
  // FilterBind keeps to this.
  if (count == 0) return true;
  // The arithmetic is 64-bit, so large 32-bit header fields cannot wrap round and pass. Three
  // entries of 8 bytes at offset 112 need an array size of at least 24 and a record of at least
  // 136 bytes.
  return offset >= 0 && arraySize >= count * entry && offset + count * entry <= size;
}

// Points the filter's addresses into its record (checked before).
void FilterBind(Filter* f) {
  // All the addresses point into f->record and hold only as long as that block does; a filter
  // given another record must be bound again.
  f->header = reinterpret_cast<FilterHeader*>(f->record);
  const FilterHeader h = HeaderOf(f->record);
  // An empty array's offset is never checked: it points at the record then.
  const bool columns = h.columnCount > 0;
  f->columns = reinterpret_cast<FilterColumn*>(f->record + (columns ? h.columnsOffset : 0));
  f->labels = reinterpret_cast<char*>(f->record + (columns ? h.labelsOffset : 0));
  f->bindings = reinterpret_cast<FilterBinding*>(f->record + (columns ? h.bindingsOffset : 0));
  f->sortKeys = reinterpret_cast<SortKey*>(f->record + (h.sortKeyCount > 0 ? h.sortKeysOffset : 0));
}

const ResourceEntry* FilterResource(int number) {
  // MAKEINTRESOURCE keeps 16 bits, so without this test 65537 would look up resource 1.
  if (number < 1 || number > 65535) return nullptr;
  return ResourceFind(kFilterResourceType, MAKEINTRESOURCE(number));
}

// Successful acquires not yet given back. The catalogue stays loaded while this is above 0, and
// both globals change together in the acquire and release functions.
int g_catalogueUsers = 0;
Filter* g_catalogue = nullptr;

}  // namespace

Code FilterRecordCheck(const void* bytes, size_t size) {
  if (size < kFilterHeaderSize) return kMsgFilterLoadFailed;
  const FilterHeader h = HeaderOf(bytes);
  // The magic is tested before the version, so bytes that are no filter at all give the load error
  // and not the version error.
  if (std::memcmp(h.magic, kFilterMagic, sizeof h.magic) != 0) return kMsgFilterLoadFailed;
  if (h.version != kFilterVersion) return kMsgFilterCfgVersion;
  const int64_t n = static_cast<int64_t>(h.size);
  // The stored size may be below `size`. The arrays are then measured against n, because
  // FilterFromBytes copies n bytes and drops the rest.
  if (n < static_cast<int64_t>(kFilterHeaderSize) || n > static_cast<int64_t>(size)) return kMsgFilterLoadFailed;
  // Equal counts let one index serve a column and its binding, and the binding array is checked
  // below with the column count.
  if (h.columnCount < 0 || h.columnCount > kFilterColumnsMax || h.bindingCount != h.columnCount)
    return kMsgFilterLoadFailed;
  if (h.sortKeyCount < 0 || h.sortKeyCount > kFilterSortKeysMax) return kMsgFilterLoadFailed;
  if (h.fixedColumns < 0 || h.fixedColumns > h.columnCount) return kMsgFilterLoadFailed;
  // This has to pass before the label loop, which reads the column array at its stored offset.
  if (!ArrayInside(h.columnsOffset, h.columnCount, sizeof(FilterColumn), h.columnsSize, n) ||
      !ArrayInside(h.bindingsOffset, h.columnCount, sizeof(FilterBinding), h.bindingsSize, n) ||
      !ArrayInside(h.sortKeysOffset, h.sortKeyCount, sizeof(SortKey), h.sortKeysSize, n)) {
    return kMsgFilterLoadFailed;
  }
  const auto* b = static_cast<const uint8_t*>(bytes);
  if (h.columnCount > 0) {
    // Labels are counted in bytes, not entries, so they get their own test. A filter with columns
    // needs at least one label byte, if only for the terminator of an empty label.
    if (h.labelsSize <= 0 || h.labelsOffset < 0 || h.labelsOffset + int64_t{h.labelsSize} > n)
      return kMsgFilterLoadFailed;
    const char* labels = reinterpret_cast<const char*>(b + h.labelsOffset);
    for (int i = 0; i < h.columnCount; ++i) {
      FilterColumn c;
      std::memcpy(&c, b + h.columnsOffset + i * sizeof c, sizeof c);
      if (c.labelOffset >= h.labelsSize) return kMsgFilterLoadFailed;
      // The search stops at the end of the label area: with labelsSize 40 and a label at 36, the
      // terminator must be among the last 4 bytes. FilterLabel relies on this when it returns a
      // plain C string.
      if (!std::memchr(labels + c.labelOffset, '\0', static_cast<size_t>(h.labelsSize - c.labelOffset)))
        return kMsgFilterLoadFailed;
    }
  }
  return kDone;
}

// The filter gets its own copy of the record, so the caller keeps `bytes` and may free it straight
// after the call. *out is set only once everything has succeeded.
Code FilterFromBytes(const void* bytes, size_t size, int number, Filter** out) {
  *out = nullptr;
  if (Code c = FilterRecordCheck(bytes, size); c != kDone) return c;
  const FilterHeader h = HeaderOf(bytes);
  auto* f = static_cast<Filter*>(MemAllocZero(sizeof(Filter)));
  if (!f) return kOutOfMemory;
  f->record = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(h.size)));
  if (!f->record) {
    MemFree(f);
    return kOutOfMemory;
  }
  std::memcpy(f->record, bytes, static_cast<size_t>(h.size));
  FilterHeader fixed = h;
  // FilterRecordCheck does not look at the name, so it is terminated here before anyone reads it
  // as a string.
  fixed.name[sizeof fixed.name - 1] = '\0';
  fixed.number = static_cast<int16_t>(number);
  // Addresses exist in memory only; the record's own fields stay 0.
  fixed.memSortKeys = fixed.memColumns = fixed.memLabels = fixed.memBindings = 0;
  std::memcpy(f->record, &fixed, sizeof fixed);
  FilterBind(f);
  *out = f;
  return kDone;
}

Code FilterLoadDefault(Filter** out) {
  *out = nullptr;
  const ResourceEntry* r = FilterResource(kFilterTakeoffTemplate);
  if (!r) return kMsgFilterNotFound;
  if (Code c = FilterFromBytes(r->data, r->size, kFilterSystemDefault, out); c != kDone) return c;
  // The resource carries its own name and origin; both are replaced in the copy, after
  // FilterFromBytes has set the number.
  TextCopy((*out)->header->name, sizeof(FilterHeader::name), kFilterSystemDefaultName);
  (*out)->header->origin = kFilterDefault;
  return kDone;
}

Code FilterLoadResource(int number, Filter** out) {
  *out = nullptr;
  if (number == kFilterSystemDefault) return FilterLoadDefault(out);
  const ResourceEntry* r = FilterResource(number);
  if (!r) return kMsgFilterNotFound;
  return FilterFromBytes(r->data, r->size, number, out);
}

// Tries the stored record, then the resource, then the default. The variable c decides how far it
// goes: kDone after the first step means "nothing stored, go on", and an error skips the resource.
Code FilterLoad(int number, Filter** out) {
  *out = nullptr;
  Code c = kDone;
  if (number == kFilterSystemDefault) return FilterLoadDefault(out);
  if (number > 0 && number < kFilterSlots) {
    uint8_t* record = nullptr;
    size_t size = 0;
    c = FilterCfgRecordRead(number, &record, &size);
    if (c == kDone) {
      c = FilterFromBytes(record, size, number, out);
      // Freed on success and failure alike, since the filter holds a copy.
      MemFree(record);
      if (c == kDone) return kDone;
    } else if (c == kNotFound) {
      // Not being stored is no error; cleared so that the resource of the same number is tried.
      c = kDone;
    }
  }
  if (c == kDone) {
    if (const ResourceEntry* r = FilterResource(number)) {
      c = FilterFromBytes(r->data, r->size, number, out);
      if (c == kDone) return kDone;
    } else {
      c = kMsgFilterNotFound;
    }
  }
  // Loading the default would need memory too, so *out stays null here.
  if (c == kOutOfMemory) return c;
  // The caller gets a usable default together with the first error; only when the default fails as
  // well does its own error replace that one.
  if (Code d = FilterLoadDefault(out); d != kDone) return d;
  return c;
}

void FilterRelease(Filter* f) {
  if (!f) return;
  // The other addresses in Filter point into the record and are not freed separately.
  MemFree(f->record);
  MemFree(f);
}

Code FilterPrepareEdit(const Filter* f, Filter** out) {
  *out = nullptr;
  auto* copy = static_cast<Filter*>(MemAllocZero(sizeof(Filter)));
  if (!copy) return kOutOfMemory;
  // Zeroed, so column, label, binding and sort key slots beyond the current counts start out
  // empty.
  copy->record = static_cast<uint8_t*>(MemAllocZero(kFilterEditSize));
  if (!copy->record) {
    MemFree(copy);
    return kOutOfMemory;
  }
  FilterHeader h{};
  if (f) {
    // Keeps the name, counts and other settings of `f`. The layout fields are overwritten below,
    // so from there on h describes the copy, and the arrays of `f` are reached through its own
    // addresses.
    h = HeaderOf(f->record);
  } else {
    h.listedKind = kFilterListsItems;
  }
  std::memcpy(h.magic, kFilterMagic, sizeof h.magic);
  h.version = kFilterVersion;
  h.size = static_cast<int32_t>(kFilterEditSize);
  // This origin also makes FilterSave write the number and name back into the copy when it is
  // saved itself.
  h.origin = kFilterFromCfg;
  h.zero52 = 0;
  h.zero54 = 0;
  h.zero96 = 0;
  h.memSortKeys = h.memColumns = h.memLabels = h.memBindings = 0;
  h.columnsOffset = static_cast<int32_t>(kFilterEditColumnsOffset);
  h.columnsSize = static_cast<int16_t>(kFilterColumnsMax * sizeof(FilterColumn));
  h.labelsOffset = static_cast<int32_t>(kFilterEditLabelsOffset);
  h.labelsSize = static_cast<int16_t>(kFilterColumnsMax * kFilterLabelSlot);
  h.bindingsOffset = static_cast<int32_t>(kFilterEditBindingsOffset);
  h.bindingsSize = static_cast<int16_t>(kFilterColumnsMax * sizeof(FilterBinding));
  h.sortKeysOffset = static_cast<int32_t>(kFilterEditSortKeysOffset);
  h.sortKeysSize = static_cast<int16_t>(kFilterSortKeysMax * sizeof(SortKey));
  if (!f) h.columnCount = h.bindingCount = h.sortKeyCount = h.fixedColumns = 0;
  std::memcpy(copy->record, &h, sizeof h);
  FilterBind(copy);
  // The fixed arrays are there whatever the counts.
  copy->columns = reinterpret_cast<FilterColumn*>(copy->record + kFilterEditColumnsOffset);
  copy->labels = reinterpret_cast<char*>(copy->record + kFilterEditLabelsOffset);
  copy->bindings = reinterpret_cast<FilterBinding*>(copy->record + kFilterEditBindingsOffset);
  copy->sortKeys = reinterpret_cast<SortKey*>(copy->record + kFilterEditSortKeysOffset);
  if (f) {
    for (int i = 0; i < h.columnCount; ++i) {
      FilterColumn c;
      std::memcpy(&c, &f->columns[i], sizeof c);
      // Labels move from their packed places to fixed slots, so the offset is recomputed: column 2
      // has its label at 2 * 36 = 72. Editing one label then never shifts another.
      c.labelOffset = static_cast<uint16_t>(i * kFilterLabelSlot);
      std::memcpy(&copy->columns[i], &c, sizeof c);
      TextCopy(copy->labels + i * kFilterLabelSlot, kFilterLabelSlot, FilterLabel(f, i));
    }
    std::memcpy(copy->bindings, f->bindings, sizeof(FilterBinding) * static_cast<size_t>(h.columnCount));
    std::memcpy(copy->sortKeys, f->sortKeys, sizeof(SortKey) * static_cast<size_t>(h.sortKeyCount));
  }
  *out = copy;
  return kDone;
}

const char* FilterLabel(const Filter* f, int column) {
  if (!f || column < 0 || column >= f->header->columnCount) return "";
  FilterColumn c;
  std::memcpy(&c, &f->columns[column], sizeof c);
  // Points into the filter's record, so the text is gone after FilterRelease.
  return f->labels + c.labelOffset;
}

const Filter* FilterCatalogueAcquire() {
  if (!g_catalogue) {
    const ResourceEntry* r = FilterResource(kFilterCatalogue);
    // A failed load leaves g_catalogue null and the count unchanged, so the next acquire tries
    // again.
    if (!r || FilterFromBytes(r->data, r->size, kFilterCatalogue, &g_catalogue) != kDone) return nullptr;
  }
  ++g_catalogueUsers;
  return g_catalogue;
}

void FilterCatalogueRelease() {
  // A release without a matching acquire is ignored when nothing is held, which keeps the count
  // from going negative.
  if (g_catalogueUsers == 0) return;
  if (--g_catalogueUsers == 0) {
    FilterRelease(g_catalogue);
    g_catalogue = nullptr;
  }
}

int FilterBindingMatch(const Filter* catalogue, const FilterBinding& b) {
  const int n = catalogue->header->columnCount;
  // The result n is one past the last entry, so callers must not use it as an index without
  // testing for it.
  if (b.fieldOffset == 0 && b.fieldSize == 0 && b.type == 0 && b.format == 0) return n;
  for (int i = 0; i < n; ++i) {
    FilterBinding c;
    std::memcpy(&c, &catalogue->bindings[i], sizeof c);
    if (c.fieldOffset != b.fieldOffset || c.fieldSize != b.fieldSize) continue;
    // Below 32 the type and format may differ: types 3 and 7 on the same field match, while type
    // 40 matches only type 40 with the same format. The first matching entry wins.
    if ((c.type < 32 && b.type < 32) || (c.type == b.type && c.format == b.format)) return i;
  }
  return -1;
}

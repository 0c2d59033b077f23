// Finding, showing, marking and dropping sort tables.
#include "estimate/sort_table.h"

#include <algorithm>
#include <cstring>

#include "estimate/item.h"
#include "estimate/sort_compare.h"
#include "estimate/sort_definition.h"
#include "platform/os/mem.h"
#include "store/est_derived.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/store_hooks.h"

namespace {

constexpr int kExtraIdsMax = kTableSortLast - 100;  // 27: the ids end at 127
int g_extraIds = 0;

// Last use of each sort table id, by handle: a use counter of the run. A
// table not used in this run counts as never used.
struct UseRecord {
  const EstFileHandle* h;
  uint64_t use[kTableSortLast - kTableSortFirst + 1];
};
UseRecord g_uses[8];
uint64_t g_useCounter = 0;

// A handle seen for the first time gets a slot with all its counts at zero, so its existing tables
// rank as never used.
UseRecord* UsesOf(const EstFileHandle* h) {
  for (UseRecord& u : g_uses)
    if (u.h == h) return &u;
  UseRecord* oldest = &g_uses[0];
  for (UseRecord& u : g_uses)
    if (!u.h) return &(u = UseRecord{h, {}});
  return &(*oldest = UseRecord{h, {}});
}

// The counter is raised before it is stored, so a used table never holds 0, the value that means
// never used. The id must lie in the sort table range, as it indexes the array directly.
void Touch(const EstFileHandle* h, int16_t table) { UsesOf(h)->use[table - kTableSortFirst] = ++g_useCounter; }
void Forget(const EstFileHandle* h, int16_t table) { UsesOf(h)->use[table - kTableSortFirst] = 0; }

// The sort tables of `type` that exist, in id order.
int SortTablesOf(EstFileHandle* h, int16_t type, int16_t* out) {
  TableAddress found[kEstDirCapacity + kOpenSlotsBase + kOpenSlotsExtraMax];
  int n = TablesList(h, type, found, static_cast<int>(sizeof found / sizeof found[0]));
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (EstIsSortTable(found[i].table)) out[k++] = found[i].table;
  // SortTableFor relies on this order: among tables with equal use counts, the lowest id is reused
  // first.
  std::sort(out, out + k);
  return k;
}

// A table whose flags cannot be read counts as out of date, so it is rebuilt or dropped and not
// shown as it is.
bool OutOfDate(EstFileHandle* h, int16_t table, int16_t type) {
  uint16_t flags = 0;
  return TableFlagsGet(h, table, type, &flags) != kDone || (flags & kTableFlagOutOfDate);
}

// Whether a defining value's zero-ness differs for any chosen category.
bool CategoriesDiffer(int category, const EstItem& a, const EstItem& b) {
  // Only a step to or from zero matters: 0 to 7.5 differs, 5 to 7.5 does not. The category bits
  // arrive already shifted down by 8, hence the shifted constants below.
  auto differs = [](double x, double y) { return (x == 0.0) != (y == 0.0); };
  return ((category & (kCategoryLabor >> 8)) && differs(a.laborProd, b.laborProd)) ||
         ((category & (kCategoryMaterial >> 8)) && differs(a.matPrice, b.matPrice)) ||
         ((category & (kCategoryEquipment >> 8)) && differs(a.equipProd, b.equipProd)) ||
         ((category & (kCategorySubcontractor >> 8)) && differs(a.subUnitPrice, b.subUnitPrice)) ||
         ((category & (kCategoryOther >> 8)) && differs(a.otherUnitPrice, b.otherUnitPrice));
}

// ---- The store's hooks ---------------------------------------------------------------------------------------------

int HookCompare(void*, EstFileHandle* h, const TableSort* sort, const uint8_t* a, const uint8_t* b, Code* error) {
  // One comparison is no run: no table of its own, lookups go to the item
  // database's small cache.
  SortContext ctx{h, *sort, kItemSize, kDone, nullptr};
  // This context skips SortContextBegin, so the key count has to be limited here before
  // ItemsCompare walks the keys.
  ctx.sort.keyCount = static_cast<int16_t>(std::clamp<int>(sort->keyCount, 0, kSortKeysMax));
  int r = ItemsCompare(&ctx, a, b);
  // An error the caller already holds is kept; only the first one is reported.
  if (ctx.error != kDone && *error == kDone) *error = ctx.error;
  return r;
}

int HookCategories(void*, const uint8_t* item) {
  EstItem it;
  std::memcpy(&it, item, sizeof it);
  return (ItemCategories(it) >> 8) & 0x1F;
}

void HookMarkChanged(void*, EstFileHandle* h, int16_t type, const uint8_t* newItem, const uint8_t* oldItem) {
  SortTablesMarkChanged(h, type, newItem, oldItem);
}

}  // namespace

// SortTableFor adds this number to 100 to get the last id it may hand out, so 5 allows new tables
// up to id 105.
void SortTableIdsExtraSet(int extra) { g_extraIds = std::clamp(extra, 0, kExtraIdsMax); }
int SortTableIdsExtra() { return g_extraIds; }

// Dropping a table that does not exist succeeds. Scratch row offsets are collected while the table
// can still be read, and are added to the free table only once the drop has succeeded.
Code SortTableDrop(EstFileHandle* h, int16_t table, int16_t type) {
  if (!TableExists(h, table, type)) return kDone;
  TableSort sort{};
  (void)TableSortGet(h, table, type, &sort);
  // The store frees the scratch rows of tables with headings or totals;
  // heading-total rows are freed here.
  int32_t* scratch = nullptr;
  int32_t n = 0;
  // Tables that also have headings or totals are excluded because the store frees their rows;
  // doing it here too would list the same offsets as free twice.
  if ((sort.options & kSortHeadingTotals) && !(sort.options & (kSortHeadings | kSortTotals))) {
    int32_t count = TableCount(h, table, type);
    scratch = static_cast<int32_t*>(MemAlloc(4 * static_cast<size_t>(count > 0 ? count : 1)));
    if (!scratch) return kOutOfMemory;
    for (int32_t i = 0; i < count; ++i) {
      int32_t offset = 0;
      RecordHeader rh;
      if (TableOffsetGet(h, table, type, i, &offset) != kDone || offset == 0 ||
          RecordReadAt(h, offset, &rh, sizeof rh) != kDone)
        continue;
      // Only generated rows are collected. The item rows in the table still belong to the estimate
      // and must not be freed.
      if (rh.recordType >= kTypeScratch32 && rh.recordType <= kTypeScratch34) scratch[n++] = offset;
    }
    // Sorting brings duplicates together so that unique can remove them: 800, 400, 800 becomes
    // 400, 800 and n is 2. Each row is thus freed once.
    std::sort(scratch, scratch + n);
    n = static_cast<int32_t>(std::unique(scratch, scratch + n) - scratch);
  }
  Forget(h, table);
  uint16_t was = EstDerivedBegin(h);
  Code c = TableDrop(h, table, type);
  if (c == kDone && n > 0 && TableCount(h, kTableFree, kTypeFreePlaceholder) > 0) {
    int32_t at = TableCount(h, kTableFree, kTypeFreePlaceholder);
    int32_t room = kTableMaxRecords - at;
    // The offsets go at the end of the free table, and no more than it has room for: with 3 places
    // left and n at 5, 3 are inserted.
    if (room > 0) c = TableOffsetsInsertAt(h, kTableFree, kTypeFreePlaceholder, at, scratch, std::min(n, room));
  }
  MemFree(scratch);
  EstDerivedEnd(h, was);
  return c;
}

// Looks for a table with the same definition first: a current one is returned at once, an
// out-of-date one is rebuilt under its own id. Otherwise it builds in an unused id, or over the
// least recently used table when none is left. On failure the caller's table id stays 0.
Code SortTableFor(EstFileHandle* h, int16_t type, int keyCount, const SortKey* keys, int32_t options, int16_t* table) {
  *table = 0;
  if (!TableExists(h, kTableLists, type)) return kEstInternal;
  TableSort want{};
  want.options = options;
  want.keyCount = static_cast<int16_t>(std::clamp(keyCount, 0, kSortKeysMax));
  for (int i = 0; i < want.keyCount; ++i) want.keys[i] = keys[i];
  // This comes before EstDerivedBegin, so the early return has nothing to restore. Every later
  // exit must call EstDerivedEnd with the saved value.
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  uint16_t was = EstDerivedBegin(h);

  int16_t ids[kTableSortLast - kTableSortFirst + 1];
  int n = SortTablesOf(h, type, ids);
  int16_t chosen = 0;
  int16_t lru = 0;
  uint64_t lruUse = UINT64_MAX;
  const UseRecord* uses = UsesOf(h);
  for (int i = 0; i < n && chosen == 0; ++i) {
    TableSort have{};
    if (TableSortGet(h, ids[i], type, &have) == kDone && SortDefinitionsEqual(have, want)) {
      if (!OutOfDate(h, ids[i], type)) {
        Touch(h, ids[i]);
        *table = ids[i];
        EstDerivedEnd(h, was);
        return kDone;
      }
      chosen = ids[i];  // rebuilt in place
    }
    uint64_t use = uses->use[ids[i] - kTableSortFirst];
    // The strict comparison keeps the lower id on a tie, and a never-used table wins over any used
    // one: counts 7, 0, 0 select the second table.
    if (use < lruUse) {
      lruUse = use;
      lru = ids[i];
    }
  }
  int16_t lastId = static_cast<int16_t>(std::min<int>(100 + g_extraIds, kTableSortLast));
  for (int16_t id = kTableSortFirst; chosen == 0 && id <= lastId; ++id)
    if (!TableExists(h, id, type)) chosen = id;
  // With no id left, the least recently used table gives up its place; lru is 0 only when the loop
  // above chose no candidate.
  if (chosen == 0) chosen = lru != 0 ? lru : kTableSortFirst;
  Code c = SortTableBuild(h, chosen, type, want);
  if (c == kDone) {
    Touch(h, chosen);
    *table = chosen;
  }
  EstDerivedEnd(h, was);
  return c;
}

// Out-of-date tables are dropped before one is picked. With no keys and no options nothing is
// built and the cache goes back to kTableLists.
Code SortTableShow(EstFileHandle* h, int keyCount, const SortKey* keys, int32_t options, int16_t* shown) {
  if (shown) *shown = 0;
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  uint16_t was = EstDerivedBegin(h);
  Code c = SortTablesDropStale(h, kTypeItem);
  int16_t table = kTableLists;
  if (c == kDone && (keyCount > 0 || options != 0)) {
    // The extra bit is part of the definition, so this table never matches one built without it,
    // and SortTablesDropGross can find it later.
    if (g_hookGrossCostsShown() && (options & kSortHideDetails)) options |= kSortGross;
    c = SortTableFor(h, kTypeItem, keyCount, keys, options, &table);
  }
  if (c == kDone) c = ItemCacheTableSet(h, table);
  EstDerivedEnd(h, was);
  if (c == kDone && shown) *shown = table;
  return c;
}

// A null old item changes nothing here; a null new item means a delete. Tables are only flagged,
// and the work is left to SortTablesDropStale or SortTableFor.
void SortTablesMarkChanged(EstFileHandle* h, int16_t type, const uint8_t* newItem, const uint8_t* oldItem) {
  if (!oldItem) return;
  int16_t ids[kTableSortLast - kTableSortFirst + 1];
  int n = SortTablesOf(h, type, ids);
  EstItem before;
  std::memcpy(&before, oldItem, sizeof before);
  EstItem after{};
  if (newItem) std::memcpy(&after, newItem, sizeof after);
  for (int i = 0; i < n; ++i) {
    TableSort sort{};
    if (TableSortGet(h, ids[i], type, &sort) != kDone || OutOfDate(h, ids[i], type)) continue;
    bool stale = false;
    if (!newItem) {
      stale = (sort.options & kSortDeleteMask) || before.wbs[3] == 0;
    } else {
      // Moves option bits 8..15 down to 0..7, as CategoriesDiffer expects: 0x0300 becomes 3.
      int category = (sort.options >> 8) & 0xFF;
      stale = ((sort.options & kSortTotalsMask) && ItemSumsDiffer(before, after)) ||
              (category != 0 && CategoriesDiffer(category, before, after));
      // The key comparison runs only when the cheaper tests found nothing. A nonzero result means
      // the old and new item no longer sort alike, so the row may be in the wrong place.
      if (!stale && sort.keyCount > 0) {
        SortContext ctx;
        SortContextBegin(&ctx, h, sort, kItemSize);
        stale = ItemsCompare(&ctx, oldItem, newItem) != 0;
        SortContextEnd(&ctx);
      }
    }
    if (stale) (void)TableFlagsAdd(h, ids[i], type, kTableFlagOutOfDate);
  }
}

Code SortTablesDropStale(EstFileHandle* h, int16_t type) {
  uint16_t was = EstDerivedBegin(h);
  int16_t ids[kTableSortLast - kTableSortFirst + 1];
  int n = SortTablesOf(h, type, ids);
  Code first = kDone;
  // The ids were copied beforehand, so dropping tables does not disturb the loop. A failure does
  // not stop it; the first one is returned.
  for (int i = 0; i < n; ++i) {
    if (!OutOfDate(h, ids[i], type)) continue;
    if (Code c = SortTableDrop(h, ids[i], type); c != kDone && first == kDone) first = c;
  }
  EstDerivedEnd(h, was);
  return first;
}

Code SortTablesDropGross(EstFileHandle* h, int16_t type) {
  uint16_t was = EstDerivedBegin(h);
  int16_t ids[kTableSortLast - kTableSortFirst + 1];
  int n = SortTablesOf(h, type, ids);
  Code first = kDone;
  for (int i = 0; i < n; ++i) {
    TableSort sort{};
    // A table whose definition cannot be read is left in place, as its options are unknown.
    if (TableSortGet(h, ids[i], type, &sort) != kDone || !(sort.options & kSortGross)) continue;
    if (Code c = SortTableDrop(h, ids[i], type); c != kDone && first == kDone) first = c;
  }
  EstDerivedEnd(h, was);
  return first;
}

// The three functions are local to this file, so the store reaches them only through these hooks.
void SortHooksInstall() {
  g_hookItemsCompare.Set(HookCompare);
  g_hookItemCategories.Set(HookCategories);
  g_hookItemsMarkChanged.Set(HookMarkChanged);
}

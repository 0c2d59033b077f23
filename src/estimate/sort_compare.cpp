// The item comparison, kind by kind, and the lookup table of a run.
#include "estimate/sort_compare.h"

#include <cstring>

#include "estimate/item.h"
#include "estimate/item_fields.h"
#include "estimate/list_entry.h"
#include "estimate/sort_definition.h"
#include "formula/units.h"
#include "itemdb/item_lookup.h"
#include "platform/os/collate.h"
#include "platform/os/mem.h"
#include "platform/os/text.h"
#include "platform/os/tick.h"
#include "store/record.h"

// ---- The run's lookup table -------------------------------------------------------------------------------------
// Open addressing over (what, argument, key bytes); grows at half full. When
// it cannot grow, lookups simply go to the item database's own cache.

namespace {

constexpr int kTagWbs = 100;  // a work-breakdown entry name; the others are ItemFact numbers

struct LookupKey {
  int16_t tag;
  int16_t arg;
  uint8_t bytes[10];
} __attribute__((packed));

struct LookupEntry {
  uint8_t used;
  uint8_t found;
  LookupKey key;
  ItemFactValue value;
};

}  // namespace

struct SortRunCache {
  LookupEntry* entries;
  uint32_t capacity;  // a power of two
  uint32_t used;
};

namespace {

uint32_t KeyHash(const LookupKey& k) {
  uint32_t h = 2166136261u;
  const auto* b = reinterpret_cast<const uint8_t*>(&k);
  for (size_t i = 0; i < sizeof k; ++i) h = (h ^ b[i]) * 16777619u;
  return h;
}

LookupEntry* Probe(SortRunCache* c, const LookupKey& k) {
  uint32_t mask = c->capacity - 1;
  for (uint32_t i = KeyHash(k) & mask;; i = (i + 1) & mask) {
    LookupEntry* e = &c->entries[i];
    if (!e->used || std::memcmp(&e->key, &k, sizeof k) == 0) return e;
  }
}

bool Grow(SortRunCache* c) {
  uint32_t capacity = c->capacity ? c->capacity * 2 : 256;
  auto* entries = static_cast<LookupEntry*>(MemAllocZero(sizeof(LookupEntry) * capacity));
  if (!entries) return false;
  SortRunCache next{entries, capacity, c->used};
  for (uint32_t i = 0; i < c->capacity; ++i)
    if (c->entries[i].used) *Probe(&next, c->entries[i].key) = c->entries[i];
  MemFree(c->entries);
  *c = next;
  return true;
}

// Reads what a lookup key names; true when found.
bool LookupRead(SortContext* ctx, const LookupKey& k, ItemFactValue* out) {
  std::memset(out, 0, sizeof *out);
  if (k.tag == kTagWbs) {
    int16_t index;
    std::memcpy(&index, k.bytes, 2);
    if (!ctx->h) return false;
    int16_t list = static_cast<int16_t>(kFirstListType + k.arg);
    // Assembly rows carry their name in the item's description field.
    bool assembly = list == kAssemblyListType;
    size_t start = assembly ? offsetof(EstItem, description) : offsetof(ListEntry, name);
    size_t length = assembly ? sizeof(EstItem::description) : kListNameSize;
    char name[72] = {};
    if (RecordReadPart(ctx->h, kTableLists, list, index, name, start, length) != kDone) return false;
    TextCopyN(out->name, sizeof out->name, name, length);
    return true;
  }
  DbItemKey key;
  std::memcpy(&key, k.bytes, sizeof key);
  return ItemFactLookup(k.tag, key, out) == kDone;
}

// The value a key names, or null when it names nothing.
const ItemFactValue* Lookup(SortContext* ctx, int tag, int arg, const uint8_t* bytes, size_t n, ItemFactValue* spare) {
  LookupKey k;
  std::memset(&k, 0, sizeof k);
  k.tag = static_cast<int16_t>(tag);
  k.arg = static_cast<int16_t>(arg);
  std::memcpy(k.bytes, bytes, n < sizeof k.bytes ? n : sizeof k.bytes);
  SortRunCache* c = ctx->cache;
  if (c && (c->used + 1) * 2 > c->capacity && !Grow(c)) c = nullptr;
  if (!c) return LookupRead(ctx, k, spare) ? spare : nullptr;
  LookupEntry* e = Probe(c, k);
  if (!e->used) {
    e->used = 1;
    e->key = k;
    e->found = LookupRead(ctx, k, &e->value) ? 1 : 0;
    ++c->used;
  }
  return e->found ? &e->value : nullptr;
}

// ---- Values of one key -------------------------------------------------------------------------------------------

template <typename T>
int ThreeWay(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The outcome of comparing two values before direction and blanks.
struct Values {
  bool blankA;
  bool blankB;
  int order;  // when neither is blank
};

int32_t Int32At(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int16_t Int16At(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// A text of at most `width` bytes, terminated.
void TextAt(const uint8_t* p, size_t width, char (&out)[256]) {
  TextCopyN(out, sizeof out, reinterpret_cast<const char*>(p), width);
}

Values Texts(const char* a, const char* b, bool ignoreCase) {
  Values v{!*a, !*b, 0};
  v.order = ignoreCase ? lstrcmpi(a, b) : lstrcmp(a, b);
  return v;
}

Values Found(const ItemFactValue* a, const ItemFactValue* b, bool byName, bool ignoreCase) {
  Values v{!a, !b, 0};
  if (a && b)
    v.order =
        byName ? (ignoreCase ? lstrcmpi(a->name, b->name) : lstrcmp(a->name, b->name)) : ThreeWay(a->code, b->code);
  return v;
}

// The bytes a kind reads, or 0 for a kind that compares equal.
size_t KindBytes(int kind, size_t width) {
  switch (kind) {
    case 1:
    case 6:
    case 7:
    case 33:
      return width;
    case 2:
    case 9:
      return 8;
    case 3:
    case 11:
    case 32:
    case 38:
    case 39:
    case 40:
      return 4;
    case 4:
      return sizeof(UnitField);
    case 10:
    case 35:
    case 36:
      return 2;
    case 13:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
      return sizeof(DbItemKey);
    default:
      return 0;
  }
}

Values CompareValues(SortContext* ctx, const SortKey& key, const uint8_t* a, const uint8_t* b) {
  Values none{false, false, 0};
  int kind = key.fieldKind;
  int arg = key.kindArg;
  size_t width = key.fieldWidth > 0 ? static_cast<size_t>(key.fieldWidth) : 0;
  switch (kind) {
    case 1:
    case 6:
    case 7:
    case 33: {  // texts; crew mixes are texts of up to 12 characters
      char ta[256], tb[256];
      TextAt(a, kind == 33 && width > 12 ? 12 : width, ta);
      TextAt(b, kind == 33 && width > 12 ? 12 : width, tb);
      return Texts(ta, tb, false);
    }
    case 2:
    case 9: {
      double x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      double d = x - y;
      return {false, false, d < 0 ? -1 : d > 0 ? 1 : 0};
    }
    case 3:
      return {false, false, ThreeWay(Int32At(a), Int32At(b))};
    case 11:
      return {false, false, TimeStampCompare(Int32At(a), Int32At(b))};
    case 4: {
      UnitField ua, ub;
      std::memcpy(&ua, a, sizeof ua);
      std::memcpy(&ub, b, sizeof ub);
      char na[kUnitNameSize], nb[kUnitNameSize];
      UnitFieldCurrentName(ua, kUnitWhichOwn, na);
      UnitFieldCurrentName(ub, kUnitWhichOwn, nb);
      return Texts(na, nb, false);
    }
    case 10:
      return {false, false, ThreeWay(Int16At(a), Int16At(b))};
    case 35: {
      int16_t x = Int16At(a), y = Int16At(b);
      return {x == 0, y == 0, ThreeWay(x, y)};
    }
    case 32:
    case 36: {
      bool wbs = kind == 36;
      int32_t x = wbs ? Int16At(a) : Int32At(a);
      int32_t y = wbs ? Int16At(b) : Int32At(b);
      if (x == y) return none;
      if (x == 0 || y == 0) return {x == 0, y == 0, 0};
      ItemFactValue sa, sb;
      int tag = wbs ? kTagWbs : kFactFormulaName;
      const ItemFactValue* va = Lookup(ctx, tag, wbs ? arg : 0, a, wbs ? 2 : 4, &sa);
      const ItemFactValue* vb = Lookup(ctx, tag, wbs ? arg : 0, b, wbs ? 2 : 4, &sb);
      if (!wbs) {
        // A formula that cannot be read has no name, but its code is not blank.
        static const ItemFactValue kNoName{};
        if (!va) va = &kNoName;
        if (!vb) vb = &kNoName;
      }
      return Found(va, vb, true, true);
    }
    case 38:
      if (arg == 0) return {false, false, ThreeWay(Int32At(a), Int32At(b))};
      [[fallthrough]];
    case 39:
    case 40: {
      int fact = kind == 38 ? kFactMinor : kind == 39 ? kFactMajor : kFactDivision;
      ItemFactValue sa, sb;
      const ItemFactValue* va = Lookup(ctx, fact, 0, a, 4, &sa);
      const ItemFactValue* vb = Lookup(ctx, fact, 0, b, 4, &sb);
      return Found(va, vb, kind == 38 || arg != 0, false);
    }
    case 41:
    case 42:
    case 43:
    case 44:
    case 45: {
      int fact = kind == 44 ? kFactClass : kind == 45 ? kFactJobCost : kFactSpec1 + (kind - 41);
      ItemFactValue sa, sb;
      const ItemFactValue* va = Lookup(ctx, fact, 0, a, sizeof(DbItemKey), &sa);
      const ItemFactValue* vb = Lookup(ctx, fact, 0, b, sizeof(DbItemKey), &sb);
      return Found(va, vb, kind >= 44 || arg != 0, false);
    }
    case 13: {
      ItemFactValue sa, sb;
      const ItemFactValue* va = Lookup(ctx, kFactPriceCode, 0, a, sizeof(DbItemKey), &sa);
      const ItemFactValue* vb = Lookup(ctx, kFactPriceCode, 0, b, sizeof(DbItemKey), &sb);
      Values v{!va, !vb, 0};
      if (va && vb) {
        v.order = ThreeWay(va->price[0], vb->price[0]);
        if (v.order == 0) v.order = ThreeWay(va->price[1], vb->price[1]);
      }
      return v;
    }
    default:
      return none;
  }
}

}  // namespace

void SortContextBegin(SortContext* ctx, EstFileHandle* h, const TableSort& sort, size_t recordSize) {
  ctx->h = h;
  ctx->sort = sort;
  if (ctx->sort.keyCount < 0) ctx->sort.keyCount = 0;
  if (ctx->sort.keyCount > kSortKeysMax) ctx->sort.keyCount = kSortKeysMax;
  ctx->recordSize = recordSize;
  ctx->error = kDone;
  ctx->cache = static_cast<SortRunCache*>(MemAllocZero(sizeof(SortRunCache)));
}

void SortContextEnd(SortContext* ctx) {
  if (ctx->cache) MemFree(ctx->cache->entries);
  MemFree(ctx->cache);
  ctx->cache = nullptr;
}

int SortKeyCompare(SortContext* ctx, const SortKey& key, const uint8_t* a, const uint8_t* b) {
  size_t width = key.fieldWidth > 0 ? static_cast<size_t>(key.fieldWidth) : 0;
  size_t need = KindBytes(key.fieldKind, width);
  if (need == 0 || key.fieldOffset < 0 || width == 0) return 0;
  size_t offset = static_cast<size_t>(key.fieldOffset);
  if (offset + need > ctx->recordSize || offset + width > ctx->recordSize) return 0;
  Values v = CompareValues(ctx, key, a + offset, b + offset);
  bool descending = key.descending != 0;
  if (v.blankA || v.blankB) {
    if (v.blankA && v.blankB) return 0;
    // The blank one goes after the other, or before it.
    bool blankFirst = key.blanks == kBlanksFirst || (key.blanks != kBlanksLast && descending);
    int blankSide = blankFirst ? -1 : 1;
    return v.blankA ? blankSide : -blankSide;
  }
  int r = Sign(v.order);
  return descending ? -r : r;
}

int ItemsCompare(SortContext* ctx, const uint8_t* a, const uint8_t* b) {
  if (ctx->error != kDone) return -1;
  for (int i = 0; i < ctx->sort.keyCount; ++i)
    if (int r = SortKeyCompare(ctx, ctx->sort.keys[i], a, b); r != 0) return r;
  return 0;
}

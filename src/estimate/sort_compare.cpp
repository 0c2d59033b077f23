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
  LookupEntry* e = c && c->capacity ? Probe(c, k) : nullptr;
  if (e && e->used) return e->found ? &e->value : nullptr;
  // Only a new key grows the table: values that point into it stay valid
  // while every key looked up is already there.
  if (c && (c->used + 1) * 2 > c->capacity) e = Grow(c) ? Probe(c, k) : nullptr;
  if (!e) return LookupRead(ctx, k, spare) ? spare : nullptr;
  {
    e->used = 1;
    e->key = k;
    e->found = LookupRead(ctx, k, &e->value) ? 1 : 0;
    ++c->used;
  }
  return e->found ? &e->value : nullptr;
}

// ---- Values of one key -------------------------------------------------------------------------------------------
// A key's value in one record: a number, a text, a pair of numbers, or blank.
// Two values compare by their mode; a comparison of two records compares
// their values, and a build compares values computed once per record.

template <typename T>
int ThreeWay(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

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

size_t BoundedLength(const char* p, size_t width) {
  const void* nul = std::memchr(p, 0, width);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : width;
}

void SetText(SortValue* v, const char* text, size_t length, uint8_t mode) {
  v->mode = mode;
  v->text = text;
  v->length = static_cast<uint32_t>(length);
  v->blank = length == 0;
}

void SetInt(SortValue* v, int64_t i, bool blank = false) {
  v->mode = kValueInt;
  v->i = i;
  v->blank = blank;
}

// A looked-up value: its name or its code; not found is blank.
void SetFound(SortValue* v, const ItemFactValue* found, bool byName, bool ignoreCase) {
  if (!found) {
    v->mode = kValueInt;
    v->blank = true;
    return;
  }
  if (byName) {
    SetText(v, found->name, BoundedLength(found->name, sizeof found->name), ignoreCase ? kValueTextNoCase : kValueText);
    v->blank = false;  // found with an empty name is not blank
  } else {
    SetInt(v, found->code);
  }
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

// The value at `p` (the field inside the record). `spare` holds what a value
// points at when the run keeps no table; `unit` holds a unit's name.
void ValueAt(SortContext* ctx, const SortKey& key, const uint8_t* p, SortValue* v, ItemFactValue* spare,
             char (&unit)[kUnitNameSize]) {
  std::memset(v, 0, sizeof *v);
  int kind = key.fieldKind;
  int arg = key.kindArg;
  size_t width = static_cast<size_t>(key.fieldWidth);
  switch (kind) {
    case 1:
    case 6:
    case 7:
    case 33: {  // texts; crew mixes are texts of up to 12 characters
      size_t w = kind == 33 && width > 12 ? 12 : width;
      const char* t = reinterpret_cast<const char*>(p);
      SetText(v, t, BoundedLength(t, w), kValueText);
      return;
    }
    case 2:
    case 9:
      v->mode = kValueReal;
      std::memcpy(&v->d, p, 8);
      return;
    case 3:
      SetInt(v, Int32At(p));
      return;
    case 11:
      SetInt(v, TimeStampFromSlot(Int32At(p)));  // stamps are unsigned
      return;
    case 4: {
      UnitField u;
      std::memcpy(&u, p, sizeof u);
      UnitFieldCurrentName(u, kUnitWhichOwn, unit);
      SetText(v, unit, std::strlen(unit), kValueText);
      return;
    }
    case 10:
      SetInt(v, Int16At(p));
      return;
    case 35:
      SetInt(v, Int16At(p), Int16At(p) == 0);
      return;
    case 32: {
      int32_t code = Int32At(p);
      if (code == 0) return SetInt(v, 0, true);
      const ItemFactValue* f = Lookup(ctx, kFactFormulaName, 0, p, 4, spare);
      // A formula that cannot be read has no name, but its code is not blank.
      if (!f) {
        SetText(v, "", 0, kValueTextNoCase);
        v->blank = false;
        return;
      }
      SetFound(v, f, true, true);
      return;
    }
    case 36: {
      if (Int16At(p) == 0) return SetInt(v, 0, true);
      SetFound(v, Lookup(ctx, kTagWbs, arg, p, 2, spare), true, true);
      return;
    }
    case 38:
      if (arg == 0) return SetInt(v, Int32At(p));
      [[fallthrough]];
    case 39:
    case 40: {
      int fact = kind == 38 ? kFactMinor : kind == 39 ? kFactMajor : kFactDivision;
      SetFound(v, Lookup(ctx, fact, 0, p, 4, spare), kind == 38 || arg != 0, false);
      return;
    }
    case 41:
    case 42:
    case 43:
    case 44:
    case 45: {
      int fact = kind == 44 ? kFactClass : kind == 45 ? kFactJobCost : kFactSpec1 + (kind - 41);
      SetFound(v, Lookup(ctx, fact, 0, p, sizeof(DbItemKey), spare), kind >= 44 || arg != 0, false);
      return;
    }
    case 13: {
      const ItemFactValue* f = Lookup(ctx, kFactPriceCode, 0, p, sizeof(DbItemKey), spare);
      if (!f) return SetInt(v, 0, true);
      v->mode = kValuePair;
      v->pair[0] = f->price[0];
      v->pair[1] = f->price[1];
      return;
    }
    default:
      return;  // mode none: equal to everything
  }
}

// Whether the key can be read in a record of the context's size.
bool KeyUsable(const SortContext* ctx, const SortKey& key) {
  size_t width = key.fieldWidth > 0 ? static_cast<size_t>(key.fieldWidth) : 0;
  size_t need = KindBytes(key.fieldKind, width);
  if (need == 0 || key.fieldOffset < 0 || width == 0) return false;
  size_t offset = static_cast<size_t>(key.fieldOffset);
  return offset + need <= ctx->recordSize && offset + width <= ctx->recordSize;
}

}  // namespace

int SortValuesCompare(const SortKey& key, const SortValue& a, const SortValue& b) {
  if (a.mode == kValueNone || b.mode == kValueNone) return 0;
  bool descending = key.descending != 0;
  if (a.blank || b.blank) {
    if (a.blank && b.blank) return 0;
    // The blank one goes after the other, or before it.
    bool blankFirst = key.blanks == kBlanksFirst || (key.blanks != kBlanksLast && descending);
    int blankSide = blankFirst ? -1 : 1;
    return a.blank ? blankSide : -blankSide;
  }
  int r = 0;
  if (a.mode != b.mode) {
    r = ThreeWay(a.mode, b.mode);  // a found name against an unreadable one, say
  } else {
    switch (a.mode) {
      case kValueInt:
        r = ThreeWay(a.i, b.i);
        break;
      case kValueReal: {
        double d = a.d - b.d;
        r = d < 0 ? -1 : d > 0 ? 1 : 0;
        break;
      }
      case kValueText:
      case kValueTextNoCase:
        r = TextCollate(a.text, a.length, b.text, b.length, a.mode == kValueTextNoCase);
        break;
      case kValuePair:
        r = ThreeWay(a.pair[0], b.pair[0]);
        if (r == 0) r = ThreeWay(a.pair[1], b.pair[1]);
        break;
      default:
        break;
    }
  }
  r = Sign(r);
  return descending ? -r : r;
}

bool SortValueOf(SortContext* ctx, const SortKey& key, const uint8_t* record, SortValue* value) {
  std::memset(value, 0, sizeof *value);
  if (!KeyUsable(ctx, key)) return true;
  // A value that points into the run's table stays valid only while the
  // table does not grow; without a table there is nothing stable to point at.
  int kind = key.fieldKind;
  bool looksUp =
      kind == 13 || kind == 32 || kind == 36 || (kind >= 38 && kind <= 45 && !(kind == 38 && key.kindArg == 0));
  if (looksUp && !ctx->cache) return false;
  ItemFactValue spare;
  char unit[kUnitNameSize];
  ValueAt(ctx, key, record + key.fieldOffset, value, &spare, unit);
  if (kind == 4) return false;  // a unit's name lives in a local buffer
  return !(looksUp && value->text == spare.name);
}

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
  if (!KeyUsable(ctx, key)) return 0;
  const uint8_t* pa = a + key.fieldOffset;
  const uint8_t* pb = b + key.fieldOffset;
  // Equal codes name the same entry or formula: no lookup needed.
  if (key.fieldKind == 36 && Int16At(pa) == Int16At(pb)) return 0;
  if (key.fieldKind == 32 && Int32At(pa) == Int32At(pb)) return 0;
  SortValue va, vb;
  ItemFactValue sa, sb;
  char ua[kUnitNameSize], ub[kUnitNameSize];
  ValueAt(ctx, key, pa, &va, &sa, ua);
  ValueAt(ctx, key, pb, &vb, &sb, ub);
  return SortValuesCompare(key, va, vb);
}

int ItemsCompare(SortContext* ctx, const uint8_t* a, const uint8_t* b) {
  if (ctx->error != kDone) return -1;
  for (int i = 0; i < ctx->sort.keyCount; ++i)
    if (int r = SortKeyCompare(ctx, ctx->sort.keys[i], a, b); r != 0) return r;
  return 0;
}

// Item and heading lookups, and the fact cache of the views.
#include "itemdb/item_lookup.h"

#include <cstring>

#include "formula/formula_loader.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

// Finds records by key in the open database, reads them or the headings above them, and answers
// the views' lookups through a small cache. The reads depend on the engine's current record: a
// find sets it, WalkUp moves it to an owner, and DbRecordRead reads it, so these steps cannot be
// reordered. ItemFactLookup hashes fact and key to a slot and calls FactRead on a miss. The slots
// are shared by all callers and are filled only while a watcher is registered to empty them.
[[nodiscard]] Code StatusCode(DbStatus s) { return s == kDbNotOpen ? kMsgNoDatabase : kMsgDatabaseReadFailed; }

[[nodiscard]] Code FindItem(const DbItemKey& key) {
  if (DbStatus s = DbKeyFind(kDbFirst, CODE, &key); s != kDbOkay) return StatusCode(s);
  return kDone;
}

[[nodiscard]] Code FindMinor(int32_t minor) {
  if (DbStatus s = DbKeyFind(kDbFirst, MIN_CODE, &minor); s != kDbOkay) return StatusCode(s);
  return kDone;
}

// Walks up the sets from the current record and reads the last owner.
[[nodiscard]] Code WalkUp(const int16_t* sets, int count, void* out, size_t size) {
  // Each owner found is the starting point for the next set, so the sets must be given from the
  // bottom up. A count of 0 would read the starting record itself.
  for (int i = 0; i < count; ++i) {
    if (DbStatus s = DbMemberCheck(kDbFirst, sets[i]); s != kDbOkay) return StatusCode(s);
    if (DbStatus s = DbOwnerFind(kDbFirst, sets[i]); s != kDbOkay) return StatusCode(s);
  }
  if (DbStatus s = DbRecordRead(kDbFirst, out, size); s != kDbOkay) return StatusCode(s);
  return kDone;
}

// ---- The fact cache -----------------------------------------------------------------------------------------------

constexpr int kFactSlots = 64;

struct FactSlot {
  bool used;
  int fact;
  DbItemKey key;
  Code result;
  ItemFactValue value;
};

FactSlot g_facts[kFactSlots];
bool g_watching = false;

void FactsDrop(void*) { std::memset(g_facts, 0, sizeof g_facts); }

unsigned FactHash(int fact, const DbItemKey& key) {
  // FNV-1a over the fact number and all bytes of the key. Bytes behind a short item code count
  // too, so keys must be filled alike to meet in one slot.
  uint32_t h = 2166136261u ^ static_cast<uint32_t>(fact);
  const auto* b = reinterpret_cast<const uint8_t*>(&key);
  for (size_t i = 0; i < sizeof key; ++i) h = (h ^ b[i]) * 16777619u;
  return h % kFactSlots;
}

bool SameKey(const DbItemKey& a, const DbItemKey& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

[[nodiscard]] Code HeadingFact(Code c, const DbHeading& heading, ItemFactValue* out) {
  if (c != kDone) return kNotFound;
  out->code = heading.code;
  TextCopyN(out->name, sizeof out->name, heading.name, sizeof heading.name);
  return kDone;
}

[[nodiscard]] Code NamedFact(Code c, const DbNamed& named, ItemFactValue* out) {
  if (c != kDone) return kNotFound;
  TextCopyN(out->name, sizeof out->name, named.name, sizeof named.name);
  return kDone;
}

[[nodiscard]] Code FactRead(int fact, const DbItemKey& key, ItemFactValue* out) {
  // Cleared first, so a kNotFound answer leaves zeros and an empty name in *out, and is cached
  // that way.
  std::memset(out, 0, sizeof *out);
  DbHeading heading{};
  DbNamed named{};
  switch (fact) {
    case kFactMinor:
      // The heading is passed by reference, so HeadingFact sees what the read stored. Passed by
      // value, it could be copied before the read had run, as the order of arguments is not fixed.
      return HeadingFact(ItemDbMinorRead(key.minSec, &heading), heading, out);
    case kFactMajor:
    case kFactDivision:
      return HeadingFact(ItemDbMinorParentRead(key.minSec, fact == kFactDivision, &heading), heading, out);
    case kFactSpec1:
    case kFactSpec2:
    case kFactSpec3: {
      const int16_t sets[3] = {SPEC3_TO_ITEM, SPEC2_TO_SPEC3, SPEC1_TO_SPEC2};
      // The count says how far to climb: kFactSpec3 gives 5 - 5 + 1 = 1 set, kFactSpec2 gives 2
      // and kFactSpec1 gives 3.
      return HeadingFact(ItemDbItemHeading(key, sets, kFactSpec3 - fact + 1, &heading, sizeof heading), heading, out);
    }
    case kFactClass:
    case kFactJobCost: {
      int16_t set = fact == kFactClass ? CLASS_TO_ITEM : JOB_COST_TO_ITEM;
      return NamedFact(ItemDbItemHeading(key, &set, 1, &named, sizeof named), named, out);
    }
    case kFactPriceCode: {
      DbItem item{};
      if (ItemDbItemRead(key, &item) != kDone) return kNotFound;
      out->price[0] = item.priceCode1[0];
      out->price[1] = item.priceCode1[1];
      return kDone;
    }
    case kFactFormulaName: {
      FormulaRecord f{};
      if (FormulaReadByCode(key.minSec, &f) != kDone) return kNotFound;
      out->code = key.minSec;
      TextCopyN(out->name, sizeof out->name, f.name, sizeof f.name);
      return kDone;
    }
    default:
      return kNotFound;
  }
}

}  // namespace

Code ItemDbItemRead(const DbItemKey& key, DbItem* out) {
  if (Code c = FindItem(key); c != kDone) return c;
  if (DbStatus s = DbRecordRead(kDbFirst, out, sizeof *out); s != kDbOkay) return StatusCode(s);
  return kDone;
}

Code ItemDbItemHeading(const DbItemKey& key, const int16_t* sets, int count, void* out, size_t size) {
  if (Code c = FindItem(key); c != kDone) return c;
  return WalkUp(sets, count, out, size);
}

Code ItemDbMinorRead(int32_t minor, DbHeading* out) {
  if (Code c = FindMinor(minor); c != kDone) return c;
  if (DbStatus s = DbRecordRead(kDbFirst, out, sizeof *out); s != kDbOkay) return StatusCode(s);
  return kDone;
}

Code ItemDbMinorParentRead(int32_t minor, bool division, DbHeading* out) {
  if (Code c = FindMinor(minor); c != kDone) return c;
  const int16_t sets[2] = {MAJOR_TO_MINOR, DIVISION_TO_MAJOR};
  // One set leads from the minor section to its major section, the second on to the division.
  return WalkUp(sets, division ? 2 : 1, out, sizeof *out);
}

Code ItemFactLookup(int fact, const DbItemKey& key, ItemFactValue* out) {
  if (!g_watching) {
    // The loader's watchers run when the database opens or closes and when
    // its formulas change: exactly when cached facts may have gone stale.
    g_watching = FormulaLoaderWatch(FactsDrop, nullptr) == kDone;
  }
  FactSlot& slot = g_facts[FactHash(fact, key)];
  // Different lookups can share a slot, so fact and key are compared in full. A fact by code asked
  // with another itemCode is a miss, though its answer is the same.
  if (g_watching && slot.used && slot.fact == fact && SameKey(slot.key, key)) {
    *out = slot.value;
    return slot.result;
  }
  Code c = FactRead(fact, key, out);
  // Replaces whatever the slot held. While registration fails nothing is stored, each call reads
  // the database, and the next one tries to register again.
  if (g_watching) slot = FactSlot{true, fact, key, c, *out};
  return c;
}

void ItemFactCacheDrop() { FactsDrop(nullptr); }

// Sort keys and the equality of definitions.
#include "estimate/sort_definition.h"

#include <cstring>

#include "estimate/item.h"
#include "estimate/item_fields.h"

// Everything not set here stays zero, so the key sorts ascending with kBlanksAfter. Kind 35 treats
// an index of 0 as blank, which puts those rows after all the assemblies.
SortKey SortAssemblyKey() {
  SortKey k;
  std::memset(&k, 0, sizeof k);
  k.fieldOffset = kOffAssemblyIndex;
  k.fieldWidth = 2;
  k.fieldKind = 35;
  k.kindArg = 3;
  return k;
}

SortKey SortKeyForField(int number, bool descending, uint8_t blanks) {
  SortKey k;
  std::memset(&k, 0, sizeof k);
  const ItemField* f = ItemFieldGet(number);
  // The zero key has width 0, so KeyUsable rejects it and it compares equal for every pair of
  // records.
  if (!f) return k;
  k.fieldOffset = static_cast<int16_t>(f->offset);
  k.fieldWidth = static_cast<int16_t>(f->width);
  k.fieldKind = f->kind;
  k.kindArg = f->argument;
  k.descending = descending ? 1 : 0;
  k.blanks = blanks;
  return k;
}

bool SortDefinitionsEqual(const TableSort& a, const TableSort& b) {
  if (a.options != b.options || a.keyCount != b.keyCount) return false;
  // The counts already agree here; the second bound keeps a count above four from reading past the
  // key array.
  for (int i = 0; i < a.keyCount && i < kSortKeysMax; ++i) {
    const SortKey& x = a.keys[i];
    const SortKey& y = b.keys[i];
    // Blank placement counts: two tables that differ only there list their
    // rows in different orders.
    if (x.fieldOffset != y.fieldOffset || x.fieldWidth != y.fieldWidth || x.fieldKind != y.fieldKind ||
        x.kindArg != y.kindArg || x.descending != y.descending || x.blanks != y.blanks)
      return false;
  }
  return true;
}

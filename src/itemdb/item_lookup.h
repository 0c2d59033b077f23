// Small lookups in the open item database: an item by its code, the headings
// above it, the major section or division of a minor section, and the names
// the estimate's sorted views and cells show for an item's key.
//
// Every lookup gives 0, 562 when no database is open, or 521 when the record
// is not there or cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itemdb/records.h"
#include "platform/os/code.h"

// The item with key (minSec, itemCode).
[[nodiscard]] Code ItemDbItemRead(const DbItemKey& key, DbItem* out);

// The heading above an item: the item is found by its key, then for each of
// the `count` sets in turn its membership is checked and its owner becomes
// current (MINOR_TO_ITEM, MAJOR_TO_MINOR, DIVISION_TO_MAJOR for the CSI path;
// SPEC3_TO_ITEM, SPEC2_TO_SPEC3, SPEC1_TO_SPEC2 for the name path); the last
// owner reached is read into `out` (`size` bytes: a DbHeading or a DbNamed).
[[nodiscard]] Code ItemDbItemHeading(const DbItemKey& key, const int16_t* sets, int count, void* out, size_t size);

// The minor section `minor` itself, and its major section (division false)
// or division (true) found through MAJOR_TO_MINOR and DIVISION_TO_MAJOR.
[[nodiscard]] Code ItemDbMinorRead(int32_t minor, DbHeading* out);
[[nodiscard]] Code ItemDbMinorParentRead(int32_t minor, bool division, DbHeading* out);

// ---- The facts a view shows for an item key, through a small cache ------------------------------------------------

// What is looked up. The numbers key the cache: do not reuse one for another fact.
enum ItemFact : int {
  kFactMinor = 0,     // by minor section code: code and name
  kFactMajor = 1,     // by minor section code
  kFactDivision = 2,  // by minor section code
  kFactSpec1 = 3,     // by item key: code and name of the material specification
  kFactSpec2 = 4,
  kFactSpec3 = 5,
  kFactClass = 6,        // by item key: name
  kFactJobCost = 7,      // by item key: name
  kFactPriceCode = 8,    // by item key: the two halves of PRICE_CODE1
  kFactFormulaName = 9,  // by formula code (in minSec): the formula's name
};

struct ItemFactValue {
  int32_t code;      // heading code
  int32_t price[2];  // price update code
  char name[72];     // heading, class, job cost or formula name
};

// Looks `fact` up for `key` (only key.minSec counts for the facts by code).
// Answers come from a cache of a few recent lookups, emptied whenever the
// database opens, closes or its formulas change; kNotFound answers are
// cached too. 0 with *out filled; kNotFound when the database has no such
// record or no database is open.
[[nodiscard]] Code ItemFactLookup(int fact, const DbItemKey& key, ItemFactValue* out);

// Empties the cache (the database changed in a way the watcher does not see).
void ItemFactCacheDrop();

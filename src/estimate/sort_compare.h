// Comparing two records under a sort definition. Works on any record bytes
// (estimate items, and the database's list entries with their own key
// offsets): a key that reaches outside the record compares equal and reads
// nothing outside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "store/table.h"

struct EstFileHandle;
struct SortRunCache;

// One comparison run (a build, an insertion, a list sort). The names and
// codes a key looks up in the item database or in the estimate's lists are
// each looked up once per run and kept in the run's table.
struct SortContext {
  EstFileHandle* h;     // for the work-breakdown names; may be null (they compare blank)
  TableSort sort;       // options and keys
  size_t recordSize;    // bytes of each record compared
  Code error;           // the first failure met; from then on every comparison gives less-than
  SortRunCache* cache;  // lookups of the run; null when none could be allocated
};

// Starts a run over records of `recordSize` bytes. SortContextEnd frees the
// run's table.
void SortContextBegin(SortContext* ctx, EstFileHandle* h, const TableSort& sort, size_t recordSize);
void SortContextEnd(SortContext* ctx);

// <0, 0 or >0: the first key whose comparison is not 0 decides.
int ItemsCompare(SortContext* ctx, const uint8_t* a, const uint8_t* b);
// One key, direction and blank placement applied.
int SortKeyCompare(SortContext* ctx, const SortKey& key, const uint8_t* a, const uint8_t* b);

// ---- Values computed once per record, for a build ----------------------------------------------------------------

inline constexpr uint8_t kValueNone = 0;  // the key compares equal
inline constexpr uint8_t kValueInt = 1;
inline constexpr uint8_t kValueReal = 2;
inline constexpr uint8_t kValueText = 3;        // collation
inline constexpr uint8_t kValueTextNoCase = 4;  // collation without case
inline constexpr uint8_t kValuePair = 5;        // two 32-bit halves in turn

// A key's value in one record. Texts point into the record or into the
// run's lookup table, which must not grow while the value is used.
struct SortValue {
  uint8_t mode;
  uint8_t blank;
  uint32_t length;  // of the text
  union {
    int64_t i;
    double d;
    const char* text;
    int32_t pair[2];
  };
};

// The value of `key` in `record` (of the context's record size). False when
// the value cannot be kept beyond this call (a unit's name, a lookup without
// the run's table): compare such keys with SortKeyCompare instead.
bool SortValueOf(SortContext* ctx, const SortKey& key, const uint8_t* record, SortValue* value);
// Two values of `key`: direction and blank placement applied, as SortKeyCompare does.
int SortValuesCompare(const SortKey& key, const SortValue& a, const SortValue& b);

// The conversion memory: how custom units (names that are not table units)
// convert between the English and the Metric system, as the user answered
// once and Tarvik.ini remembers.
//
// Two sections of Tarvik.ini. In each, the key is the English-side name and
// the value is the metric-side name, a comma, a blank and the factor written
// with up to 12 significant digits ("%s, %s"):
//   "Convertable Units"      the factor is the number of English-side units
//                            in one metric-side unit: bndl=bund, 2.5
//   "Non-convertable Units"  both names are the same unit and the factor is
//                            0: the unit is left alone by every conversion
//
// A list is read whole each time a conversion needs it and freed at its end.
#pragma once

#include <cstddef>

#include "platform/os/code.h"

inline constexpr size_t kUnitMemoryEnglishSize = 6;  // 5 characters and a NUL
inline constexpr size_t kUnitMemoryMetricSize = 12;  // 11 characters and a NUL
inline constexpr size_t kUnitMemoryValueMax = 30;    // characters of a value that are read

struct UnitMemoryEntry {
  double factor;  // English-side units per metric-side unit; 0 when not convertible
  char english[kUnitMemoryEnglishSize];
  char metric[kUnitMemoryMetricSize];
};

// A growable list of entries in file order, then in the order recorded.
struct UnitMemoryList {
  UnitMemoryEntry* entries;
  int count;
  int capacity;
};

struct UnitMemory {
  UnitMemoryList nonConvertible;
  UnitMemoryList convertible;
};

// Reads `section` of Tarvik.ini into `list` (which must be empty): every key
// with its value cut at the first comma; the text after it, blanks skipped,
// is the factor (0 when there is none or it is no finite number). Names
// longer than an entry holds are cut. kDone, or kOutOfMemory with the list
// released.
[[nodiscard]] Code UnitMemoryListRead(UnitMemoryList* list, const char* section);

// Both sections. kDone, or kOutOfMemory with both lists released.
[[nodiscard]] Code UnitMemoryRead(UnitMemory* memory);

void UnitMemoryListFree(UnitMemoryList* list);
void UnitMemoryFree(UnitMemory* memory);

// The first entry whose English-side (side 0) or metric-side (side 1) name is
// `name`, compared exactly after cutting `name` to that side's length; null
// when there is none.
const UnitMemoryEntry* UnitMemoryFind(const UnitMemoryList& list, int side, const char* name);

// Appends the pair to `list` and writes it to `section` of Tarvik.ini. Names
// are cut to the entry's lengths. kDone; kNotDone when the file could not be
// written (the pair is kept in memory for this conversion); kOutOfMemory when
// the list could not grow (nothing is written).
[[nodiscard]] Code UnitMemoryRecord(UnitMemoryList* list, const char* section, double factor, const char* english,
                                    const char* metric);

// Cell text: what a sheet cell shows for a row record under a filter
// binding, with the cell's kind and value, by the row's kind (item,
// separator, heading, total, heading total, assembly) and the binding's type.
//
// The function the grid's provider calls for GetCell:
//   CellText(ctx, binding, record, out, size, &value)
// Texts are Windows-1252, at most size - 1 characters (the sheet's shared
// buffer holds 300).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sheet/filter_format.h"

struct EstFileHandle;

inline constexpr size_t kCellTextSize = 300;

// What the text shows.
enum CellKind : uint8_t {
  kCellEmpty = 0,
  kCellText = 1,      // a text field, crew mix, underscores, separator
  kCellNumber = 2,    // value and decimals
  kCellCurrency = 3,  // value and decimals, shown with "$"
  kCellUnsigned = 4,  // value
  kCellUnit = 5,      // a unit's name
  kCellDate = 6,      // value: calendar seconds
  kCellName = 7,      // a name or code from a list or the item database
};

struct CellValue {
  uint8_t kind;      // CellKind
  uint8_t decimals;  // numbers: kept decimals
  uint8_t aligned;   // 1 when `align` overrides the column's alignment
  uint8_t align;     // column flag coding: 0 right, 1 left, 3 centred
  double number;     // numbers, currency, unsigned, dates
};

// What a cell needs besides its record.
struct CellContext {
  EstFileHandle* h;         // the estimate, for list entry names; null shows them empty
  const SortKey* firstKey;  // the view's first sort key (heading rows), or null
};

// The text of the cell of `binding` for the 400-byte `record` into `out`;
// returns its length and fills *value (when given). Fields outside the record,
// lookups that fail and values a field cannot hold give an empty cell.
size_t CellText(const CellContext& ctx, const FilterBinding& binding, const uint8_t* record, char* out, size_t size,
                CellValue* value = nullptr);

// The text of a date cell: "%2d-%s-%4d %2d:%02d:%02d%c" in local time, hour on
// the 12-hour clock (0 as 12), "a" before noon else "p"; empty for 0.
size_t CellDateText(uint32_t seconds, char* out, size_t size);

// The item field list: the numbered fields of an estimate item that sheet
// columns, sort keys, report columns and cell editing name. The numbers are
// stored in filters and sort definitions: do not renumber.
#pragma once

#include <cstdint>

// Field kinds.
inline constexpr uint8_t kFieldText = 1;           // text, NUL-terminated in its width
inline constexpr uint8_t kFieldReal = 2;           // double; argument = number format
inline constexpr uint8_t kFieldUnit = 4;           // UnitField
inline constexpr uint8_t kFieldUnderscores = 6;    // display only
inline constexpr uint8_t kFieldSeparator = 7;      // display only
inline constexpr uint8_t kFieldDate = 11;          // 32-bit time-stamp slot
inline constexpr uint8_t kFieldPriceCode = 13;     // looked up from the database key
inline constexpr uint8_t kFieldFormula = 32;       // formula code, shown as its name
inline constexpr uint8_t kFieldCrewMix = 33;       // crew code text
inline constexpr uint8_t kFieldWbs = 36;           // list entry index; argument = list table - 40
inline constexpr uint8_t kFieldRawData = 37;       // digitizer raw data reference
inline constexpr uint8_t kFieldMinorSection = 38;  // argument 0 code, 1 name; from the minor section code
inline constexpr uint8_t kFieldMajorSection = 39;
inline constexpr uint8_t kFieldDivision = 40;
inline constexpr uint8_t kFieldMatSpec1 = 41;  // 41..45 and 13: looked up from the 10-byte database key
inline constexpr uint8_t kFieldMatSpec2 = 42;
inline constexpr uint8_t kFieldMatSpec3 = 43;
inline constexpr uint8_t kFieldMatClass = 44;
inline constexpr uint8_t kFieldJobCost = 45;

// Number formats of real fields (the argument of kind 2).
inline constexpr uint8_t kFormatProductivity = 0;
inline constexpr uint8_t kFormatUnitPrice = 1;
inline constexpr uint8_t kFormatPrice = 2;  // price, rate or quantity
inline constexpr uint8_t kFormatHours = 3;
inline constexpr uint8_t kFormatTotal = 5;

struct ItemField {
  int16_t number;
  const char* name;
  uint16_t offset;  // in the 400-byte item
  uint16_t width;   // bytes
  uint8_t kind;
  uint8_t argument;
};

inline constexpr int kItemFieldCount = 58;

// Field numbers used by name in code.
inline constexpr int kFieldNoMinorSectionCode = 0;
inline constexpr int kFieldNoDescription = 1;
inline constexpr int kFieldNoQuantity = 2;
inline constexpr int kFieldNoTakeoffUnit = 3;
inline constexpr int kFieldNoMatUnits = 12;
inline constexpr int kFieldNoAssemblyName = 41;
inline constexpr int kFieldNoItemCode = 44;

// The field list in number order: kItemFields[n].number == n.
extern const ItemField kItemFields[kItemFieldCount];

// The field with that number, or null outside 0..57.
const ItemField* ItemFieldGet(int number);
// The number of the field named `name` (compared without regard to case), or -1.
int ItemFieldFind(const char* name);

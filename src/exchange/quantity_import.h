// Importing takeoff quantities measured elsewhere: a CSV (the one CSV
// reader's rules) whose header row names the columns
//   code      the database item code (required)
//   quantity  a number, optionally with a unit: "120 sqft", "36[m]" (required)
//   section   the CSI minor section code, a whole number (optional)
//   location  the name of a Location entry (optional)
// in any order, case and surrounding blanks ignored; other columns are
// ignored. Every row is checked first: it must name exactly one item (by its
// code, and by its section and location where those cells are filled), name
// an item no other row names, and carry a quantity that reads completely,
// in the item's takeoff unit or in one that converts to it. Only when every
// row is good is each applied as typing the quantity into the item's
// Quantity cell does: ItemSetField of the quantity, which derives the
// costs. A refused file changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"

struct EstFileHandle;

struct QuantityImportError {
  long line;         // the line of the refused row (1 the header), 0 for the whole file
  char reason[256];  // in English, UTF-8
};

struct QuantityImportResult {
  long rows;     // the rows applied
  long changed;  // the items whose quantity changed (only these are written)
};

// Checks every row of the CSV against the items of (2, 16) of `h`, then
// applies them. kDone with *result; kNotDone when the file is refused
// (*error says where and why; nothing was written); a store failure's code,
// after the items already written have been put back as they were (as far
// as the store lets them).
[[nodiscard]] Code QuantityImport(EstFileHandle* h, const char* bytes, size_t n, QuantityImportResult* result,
                                  QuantityImportError* error);

// Splits a quantity cell into its number and unit name: "120 sqft",
// "36[m]", "1,250.5", "12ft". False when the number does not read
// completely or the unit is malformed; `unit` is empty without one.
bool QuantityTextSplit(const char* text, size_t n, double* value, char* unit, size_t unitSize);

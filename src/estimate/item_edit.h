// Editing an item by field number: what a typed cell does to the item.
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/item.h"
#include "estimate/item_fields.h"
#include "platform/os/code.h"

// The work-breakdown lists an edit may name entries of. findOrAdd finds the
// entry named `name` in list table (2, table), appending it when missing, and
// gives its index; a failure gives its code (32 or more).
struct ItemListAccess {
  Code (*findOrAdd)(void* ctx, int16_t table, const char* name, int16_t* index);
  void* ctx;
};

// Longest number text a real field takes, commas removed.
inline constexpr size_t kItemNumberTextMax = 20;

// True for the fields a user may type into: texts, crew mixes, reals, units and
// the work-breakdown lists other than Assembly Name.
bool ItemFieldIsEditable(int number);

// Applies `text` (Windows-1252) to field `number` as a typed cell does:
//   text and crew mix   the text, cut to the field width
//   real                commas removed, at most 20 characters, converted
//                       (ItemNumberFromText) and set with ItemSetField
//   unit                ItemFieldEditUnit
//   work breakdown      leading blanks skipped; empty stores 0, any other
//                       name the index `lists` finds or adds
// Sets kItemChanged. Gives kDone; kNotDone when the field is not editable or
// cannot be set here (a unit field, a list field without `lists`), with the
// item unchanged; or the list failure's code.
[[nodiscard]] Code ItemFieldEdit(EstItem* item, int number, const char* text, const ItemListAccess* lists);

// Sets a unit field (Takeoff Unit or Materials Units) from a typed unit name;
// setting Materials Units re-derives the material with ItemSetField. Gives
// kDone, or kNotDone with the item unchanged when the name cannot be set.
[[nodiscard]] Code ItemFieldEditUnit(EstItem* item, const ItemField& field, const char* text);

// Reading a number from the start of `n` bytes of text, in the C locale:
// leading blanks, an optional sign, decimal digits with an optional fraction and
// exponent, or "inf"/"nan".
enum ItemNumberStatus : int {
  kNumberOk = 0,        // the whole text (trailing blanks allowed) is one number
  kNumberTrailing = 1,  // a number followed by other characters
  kNumberNone = 2,      // no number at the start
  kNumberRange = 3,     // a number too large or too small for a double
};
ItemNumberStatus ItemNumberScan(const char* text, size_t n, double* value);

// The value a typed real cell gets: commas removed, the first 20 remaining
// characters converted; text that reads no number (or out of range) gives 0.0.
double ItemNumberFromText(const char* text);

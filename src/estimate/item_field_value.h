// The stored value of an item field as plain text, for listings such as the
// command-line companion's dump (the sheet formats numbers its own way).
#pragma once

#include <cstddef>

#include "estimate/item.h"

// Writes the value of field `number` into `out` (Windows-1252, at most `size`
// bytes with the NUL): texts as stored, reals in their shortest exact form,
// units by name, dates, formula codes, work-breakdown indexes, digitizer data
// references and the minor section code as whole numbers. Returns false, with
// `out` empty, for fields that hold no value of their own (display-only fields,
// names and codes looked up in the item database) and for unknown numbers.
bool ItemFieldValue(const EstItem& item, int number, char* out, size_t size);

// Tarvik.cfg: the user's filters, in the settings directory. Opened for
// reading and writing on first need (created with a fresh header when
// missing) and kept open until FilterCfgClose; its 512-byte header is read
// once and kept in memory.
//
// The functions a dialog or the sheet calls:
//   FilterSave(&number, f)      store a filter (number 0: the smallest free from 21)
//   FilterDelete(number)        forget a stored filter; the built-in one shows again
//   FilterList(each, ctx)       the names of filters 1..99 for the Choose Filter list
//   FilterCfgIsStored(number)   whether Tarvik.cfg holds that number
//   FilterCfgClose()            at exit (and in tests)
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"

struct Filter;

// The record of `number` (1..99) from Tarvik.cfg into a MemAlloc'd buffer
// (freed by the caller), at most 3504 bytes, unchecked. kNotFound when the
// number is not stored (its bit clear or its offset below 512); 42 when the
// record cannot be read whole; 44 when the header is corrupt (reported once
// a run, later calls then answer kNotFound); 146..149 or 32 when the file
// cannot be opened; 65280.
[[nodiscard]] Code FilterCfgRecordRead(int number, uint8_t** record, size_t* size);

// True when `number` is stored (header read on first use; false when the
// file cannot be opened).
bool FilterCfgIsStored(int number);

// Saves `f` as filter *number; 0 takes the smallest number from 21 whose bit
// is clear, and *number receives it. A filter that is not in the fixed
// Tarvik.cfg form is written as its prepared copy; an empty name becomes
// "Anon(n)". A writable filter (origin 0) gets the number and name in its own
// header too. 131 when no number is free or the number is not below 100; 45
// when the file cannot be written; the open errors as above; 65280.
[[nodiscard]] Code FilterSave(int16_t* number, Filter* f);

// Clears the number's bit and writes the header; the record stays in the file
// and its slot is reused by the next save of that number. kNotFound when not
// stored; 45 when the header cannot be written.
[[nodiscard]] Code FilterDelete(int number);

// For numbers 1..99 in order: the name of the Tarvik.cfg record when stored,
// else of the built-in resource when the number is at most 20 and one exists.
// Reads only the 112-byte headers.
void FilterList(void (*each)(void* ctx, int number, const char* name), void* ctx);

// Closes Tarvik.cfg and forgets its header (the next use opens it again).
void FilterCfgClose();

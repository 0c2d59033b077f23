// Filters: loading a filter record (a built-in resource, a Tarvik.cfg record
// or the system default), checking every bound of it, preparing a copy for
// editing, the shared field catalogue, and matching a binding against it.
//
// The functions a provider or dialog calls:
//   FilterLoad(number, &f)            the filter of that number, or the system default with the error
//   FilterLoadResource(number, &f)    a built-in filter only (Tarvik.cfg untouched)
//   FilterRelease(f)                  frees what FilterLoad or FilterPrepareEdit gave
//   FilterPrepareEdit(f, &copy)       the fixed-capacity form (3504 bytes), origin 0
//   FilterRecordCheck(bytes, n, ...)  the bound checks of a record from outside
//   FilterCatalogueAcquire/Release    the shared catalogue (filter 10099)
//   FilterBindingMatch(cat, binding)  the catalogue entry a binding shows
//   FilterLabel(f, column)            a column's label text
// Saving, deleting and listing are in filter_cfg.h, applying to the sheet in
// sheet_filters.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "sheet/filter_format.h"

// A loaded filter: its record in memory (always a copy this module owns, so
// the grid may change the column widths in place) and the addresses of its
// arrays, which live beside the record: the record's own address fields stay 0.
struct Filter {
  uint8_t* record;          // header.size bytes
  FilterHeader* header;     // == record
  FilterColumn* columns;    // header->columnCount entries
  char* labels;             // header->labelsSize bytes; every column's label ends inside it
  FilterBinding* bindings;  // header->columnCount entries
  SortKey* sortKeys;        // header->sortKeyCount entries
};

// Loads filter `number`: numbers from 10000 load that resource; others the
// Tarvik.cfg record when the number is below 100 and stored there, else the
// resource of that number; 0 gives the system default (resource 10097 named
// "System Default", number 0, origin 2). The record is checked and its number
// set at offset 50. kDone with *out; on any failure *out is the system
// default and the result the error (42 a bad record, 43 a wrong version, 44
// a corrupt Tarvik.cfg header, 130 no such filter, 146..149 Tarvik.cfg could
// not be opened). 65280 with *out null when memory runs out.
[[nodiscard]] Code FilterLoad(int number, Filter** out);

// The built-in resource of `number` alone (Tarvik.cfg is not touched; 0 the
// system default). 130 with *out null when there is none; 42, 65280.
[[nodiscard]] Code FilterLoadResource(int number, Filter** out);

// The system default alone. 65280 with *out null when memory runs out.
[[nodiscard]] Code FilterLoadDefault(Filter** out);

// Makes a Filter of a copy of `size` bytes of record (checked first); the
// copy gets `number` at offset 50. 42/43 for a bad record, 65280.
[[nodiscard]] Code FilterFromBytes(const void* bytes, size_t size, int number, Filter** out);

// Frees a filter. Null is allowed.
void FilterRelease(Filter* f);

// Checks a record of `size` bytes: magic (42), version 256 (43), a stored
// size between 112 and `size`, at most 64 columns with as many bindings, at
// most 4 sort keys, no more non-scrolling columns than columns, every array
// inside the record and every label ending inside the label area (42).
[[nodiscard]] Code FilterRecordCheck(const void* bytes, size_t size);

// A new record with the fixed capacities: the header copied from `f` (a fresh
// one with magic and version 256 when `f` is null), the columns, bindings and
// sort keys copied, each label into its 36-byte slot (at most 35
// characters), origin 0. 65280 when memory runs out.
[[nodiscard]] Code FilterPrepareEdit(const Filter* f, Filter** out);

// The label of `column` ("" outside the filter).
const char* FilterLabel(const Filter* f, int column);

// The shared catalogue (filter 10099), loaded on the first acquire; each
// acquire is given back with a release, and the last release frees it. Null
// when it cannot be loaded.
const Filter* FilterCatalogueAcquire();
void FilterCatalogueRelease();

// The catalogue entry a binding shows: same offset and size, and either both
// type codes below 32 or the same type and format. An all-zero binding gives
// the catalogue's column count; no match gives -1.
int FilterBindingMatch(const Filter* catalogue, const FilterBinding& binding);

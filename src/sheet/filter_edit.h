// Editing a filter prepared for editing (FilterPrepareEdit: fixed capacities
// of 64 columns, 36-byte label slots at 36 * i, 64 bindings, 4 sort keys):
// columns inserted from the field catalogue and removed, headings shown and
// typed with their escapes, the decimals of number columns, and the sort
// section's rules of the Sorting dialog.
//
// Every function keeps the record in place (the grids of the editing dialog
// hold pointers into it) and leaves each column's label offset at its slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "sheet/filter.h"

// Inserts a column at `at` (clamped to 0..count: past the last appends)
// with catalogue entry `entry`'s binding, width and flags and an empty
// heading; the columns, bindings and headings from `at` on move one place
// right. 135 when the column or binding count has reached 64; 130 when
// `entry` is not in the catalogue. The non-scrolling count is kept.
[[nodiscard]] Code FilterColumnInsert(Filter* f, int at, const Filter* catalogue, int entry);

// Removes column `at` (nothing when it is past the last); the following
// columns, bindings and headings move one place left. The non-scrolling
// count is kept within the columns left.
void FilterColumnRemove(Filter* f, int at);

// Points each column's label offset at its slot (36 * i).
void FilterLabelsRepoint(Filter* f);

// A heading as the Labels grid shows it: tab, line feed and carriage return
// as the two characters \t, \n and \r, a backslash as \\ .
void FilterHeadingShow(const char* heading, char* out, size_t size);
// A typed heading stored in column `column`'s slot: \t, \n, \r turned back
// into the control characters, \\ into one backslash, at most 35 characters.
// False (nothing stored) outside the columns.
bool FilterHeadingStore(Filter* f, int column, const char* text);

// The decimals a number column (type 2) shows as one digit ("4" for format
// 0, "3", "2", "1", "0" for formats 4 and 5); "" for any other column.
const char* FilterDecimalsText(const Filter* f, int column);
// A typed digit d from 0 to 4 sets the number column's format to 5, 3, 2, 1,
// 0; false (nothing changed) for other text or columns.
bool FilterDecimalsStore(Filter* f, int column, const char* text);

// ---- The Sorting dialog's rules -------------------------------------------------------------------------------------

inline constexpr int kSortDialogKeys = 3;

// The sort section being edited: a copy of the first three keys, their count
// and every view flag (those the dialog does not show are kept).
struct SortEdit {
  SortKey keys[kSortDialogKeys];
  int16_t keyCount;
  int32_t flags;
};

// The copy of `f`'s sort section, and writing it back (the keys, their count
// and the flags; keys past the count zeroed).
SortEdit SortEditFrom(const Filter* f);
void SortEditStore(const SortEdit& e, Filter* f);

// Whether a key names a field (a non-zero binding).
bool SortKeyNamesField(const SortKey& k);
// Key `key` set to catalogue entry `entry`'s binding (its direction kept),
// or cleared for entry -1; then the count is the number of leading keys that
// name a field and the keys after it are cleared.
void SortEditKeySet(SortEdit* e, int key, const Filter* catalogue, int entry);

// The flags after the enabling rules: Hide Details needs Show Headings, Show
// Totals or Show Heading Totals; Show Heading Totals needs neither Show
// Headings nor Show Totals; while Show Heading Totals is set, Show Headings
// and Show Totals are off. *disabled gets the row-option bits whose check
// boxes are disabled.
int32_t SortFlagsRule(int32_t flags, int32_t* disabled);

// The catalogue entries the sort combo boxes list: every entry whose label
// does not begin with "(", in catalogue order. Returns how many were written
// to `out` (at most `size`).
int SortFieldEntries(const Filter* catalogue, int* out, int size);

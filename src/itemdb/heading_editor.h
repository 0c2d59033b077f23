// The heading editor: the headings of one tree (By CSI, By Name) or the
// material classes and job cost categories (Other), one list per level,
// edited in memory and saved heading by heading.
//
// Each entry keeps the record as read and its edited copy with a change
// state. At most one level has pending changes at a time; the others are
// shown grey and cannot be edited until the pending level is saved or its
// changes dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os/code.h"

// Modes.
inline constexpr int16_t kHeadingByCsi = 0;
inline constexpr int16_t kHeadingByName = 1;
inline constexpr int16_t kHeadingOther = 2;

// Change state bits.
inline constexpr uint8_t kHeadingChanged = 0x01;
inline constexpr uint8_t kHeadingNew = 0x02;
inline constexpr uint8_t kHeadingDelete = 0x04;

inline constexpr int kHeadingLevels = 3;
inline constexpr size_t kHeadingNameMax = 35;  // characters a name keeps
inline constexpr char kHeadingDeleteWord[] = "(delete)";
inline constexpr char kHeadingNoRoom[] =
    "Cannot add more headings to this list now.  Choose Accept or Cancel, then retry this operation";
inline constexpr char kHeadingNoneSelected[] = "Cannot delete unless a heading is selected in one of the lists";

struct HeadingEntry {
  uint8_t state;       // kHeading... bits
  uint8_t read[40];    // the record as read (a DbHeading, or a DbNamed in its first 36 bytes)
  uint8_t edited[40];  // the record as edited
};

struct HeadingLevel {
  int16_t kind = -1;  // list kind; -1 for the hidden third level of Other
  std::vector<HeadingEntry> entries;
  int32_t current = -1;  // the current row; -1 none
};

struct HeadingEditor {
  int16_t mode = kHeadingByCsi;
  HeadingLevel levels[kHeadingLevels];
  int pending = -1;  // the level with pending changes; -1 none
};

// The list kinds of a mode's levels (-1 none) and the grid labels.
int16_t HeadingLevelKind(int16_t mode, int level);
const char* HeadingLevelLabel(int16_t mode, int level);
// True for the kinds shown with a code column (the CSI and By Name trees).
bool HeadingKindHasCode(int16_t kind);
// Whether a level's rows depend on the current row of the level above.
bool HeadingLevelCascades(int16_t mode, int level);

// Sets the mode and loads every level: the first from every record, each
// cascading level below with the members of the current row above (the
// first row current). Pending changes are dropped. 0, or a load failure.
[[nodiscard]] Code HeadingEditorLoad(HeadingEditor* ed, int16_t mode);
// Makes `row` current in `level` and reloads the levels below it.
[[nodiscard]] Code HeadingEditorSelect(HeadingEditor* ed, int level, int32_t row);

// Applies a typed cell: column 0 is the code for kinds with a code (a whole
// number; a 0 result is ignored), else the name. A name keeps at most 35
// characters; "(delete)" in any case marks the heading for deletion and
// leaves its name, any other name clears that mark. Row == the entry count
// adds a new heading. kNotDone when another level has pending changes
// (nothing changes); else 0 and `level` has pending changes.
[[nodiscard]] Code HeadingEditorCellSet(HeadingEditor* ed, int level, int32_t row, int column, const char* text);
// The text a cell shows: the edited copy's code or name.
void HeadingEditorCellText(const HeadingEditor& ed, int level, int32_t row, int column, char* out, size_t size);

// A new empty heading after the last of `level` (lists grow as needed): 0
// with its row in *row, or kNotDone when another level has pending changes.
[[nodiscard]] Code HeadingEditorNew(HeadingEditor* ed, int level, int32_t* row);
// Marks `row` of `level` for deletion: 0; kNotDone when another level has
// pending changes or there is no such row.
[[nodiscard]] Code HeadingEditorMarkDelete(HeadingEditor* ed, int level, int32_t row);

// Saves one entry of list kind `kind`; `parentCode` is the code of the
// heading above (kinds with a parent). 0 with the state cleared, or:
//   557 the parent is not in the database; 558 a new heading with code 0;
//   559 an empty name; 524 the record could not be created (a duplicate
//   key); 525 it could not be connected to its parent; 522 the parent
//   could not be made owner; 51 the heading as read is not in the
//   database; 517 it still owns members; 526 the delete failed; 574 the
//   new code belongs to another heading; 523 another write failure.
// A new heading is created connected to its parent in one write.
[[nodiscard]] Code HeadingEntrySave(int16_t kind, HeadingEntry* entry, int32_t parentCode);

// Saves every entry of the pending level that has a change state, in row
// order; the first failure stops the saving and is returned (earlier
// headings stay saved). Afterwards nothing is pending and every level is
// loaded again from the database, the current rows kept where they can be.
[[nodiscard]] Code HeadingEditorSave(HeadingEditor* ed);
// Drops the pending changes (the levels are loaded again).
[[nodiscard]] Code HeadingEditorDiscard(HeadingEditor* ed);

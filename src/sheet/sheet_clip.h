// The sheet's clipboard: whole item rows as one 400-byte estimate item record
// under the format "TarvikItem", cells as text; pasting a record adds it as a
// new item, deleting a whole row removes its item.
//
// The functions the grid's QueryFormats and DoOperation call:
//   ClipItemCopy(record, out)                    the bytes placed under "TarvikItem"
//   ClipItemFromBytes(h, data, size, &item)      a pasted record made safe to add
//   SheetPasteItem(h, data, size)                paste on a whole row: a new item
//   SheetDeleteRow(h, table, row, record)        delete or cut of a whole item row
//   SheetClipFormats(query, operation, formats)  what QueryFormats answers
//   SheetUndoRow(h, row)                         undo: the row read again, its changes dropped
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/item.h"
#include "platform/os/code.h"

struct EstFileHandle;

inline constexpr char kClipItemFormat[] = "TarvikItem";
inline constexpr size_t kClipItemSize = 400;

// The record as copied: its 400 bytes with the in-memory flags cleared.
void ClipItemCopy(const uint8_t* record, uint8_t* out);

// Makes a pasted record (which may come from another program) an item: at
// least 400 bytes, record type 16; the header becomes an item's (size 400,
// flags 0, class 16), the zero fields zero, every text ends inside its field,
// work-breakdown values that name no entry of `h`'s lists become 0 and the
// takeoff data references (which point into the source estimate) 0.
// kNotDone for data that is not an item or holds a number that is not finite.
[[nodiscard]] Code ClipItemFromBytes(EstFileHandle* h, const void* data, size_t size, EstItem* out);

// Adds the pasted record as a new item (its creation date now) to the main
// table and every sort table; the item cache is written back first and
// emptied after. kDone (the caller repaints with 110 and rebuilds the rows),
// kNotDone when the data is not an item, or the store's error.
[[nodiscard]] Code SheetPasteItem(EstFileHandle* h, const void* data, size_t size);

// Removes the item shown at `row` of the item cache's table `table` (the
// record is that row's cached copy, which must be an item): changed rows are
// written back first, the cache is emptied after. kNotDone for a row that is
// not an item, or the store's error with nothing removed.
[[nodiscard]] Code SheetDeleteRow(EstFileHandle* h, int16_t table, int32_t row, const uint8_t* record);

// The clipboard operations (the window messages WM_CUT..WM_UNDO).
inline constexpr unsigned kClipCut = 0x0300;
inline constexpr unsigned kClipCopy = 0x0301;
inline constexpr unsigned kClipPaste = 0x0302;
inline constexpr unsigned kClipClear = 0x0303;
inline constexpr unsigned kClipUndo = 0x0304;

// The formats QueryFormats lists.
inline constexpr uint8_t kClipFormatItem = 1;  // "TarvikItem"
inline constexpr uint8_t kClipFormatText = 2;  // text

// What QueryFormats knows of the cell it is asked about.
struct ClipQuery {
  bool estimate;    // an estimate is open
  bool gross;       // gross costs are shown
  int32_t row;      // the current row; -1 none
  bool wholeRow;    // the cell is a whole row (column -1)
  bool rowIsItem;   // the row's record is an item (kind 16)
  bool canEdit;     // CanEdit for the cell
  bool rowChanged;  // the row's cached record holds changes not yet written
};

// The formats available for `operation` into `formats` (at most 2); returns
// how many (0: not available). Copy and paste: a whole item row "TarvikItem"
// then text, a cell text, a whole other row nothing (paste lists the same
// always). Cut and delete: a whole item row, or a cell CanEdit allows; a
// cut of a whole item row lists what its copy does, the others text. Undo: 1 when the row's record is changed. Nothing
// without an estimate, without a row, or while gross costs show.
int SheetClipFormats(const ClipQuery& q, unsigned operation, uint8_t* formats);

// Undo on the current row: when the item cache holds that row, its copy is
// dropped so the row is read again from the estimate, losing the changes not
// yet written back. The repaint flags: 2 (the whole row), 0 when nothing was
// held.
uint32_t SheetUndoRow(EstFileHandle* h, int32_t row);

// The item editor: one item of the item database loaded with the four
// headings that own it, stepped through in CODE order, saved, created and
// deleted. The Database Item Record dialog works on this block; it is kept
// for the run, so the dialog reopens on the last item.
//
// Saving is planned first and written second: every check and question
// comes before the first write, and the writes of one save (the record, a
// replaced item, the four set connections) are one engine batch, so a
// failure leaves the database as it was.
#pragma once

#include <cstdint>

#include "itemdb/records.h"
#include "platform/dbengine/db_status.h"
#include "platform/os/code.h"
#include "platform/os/hook.h"

// Change flags.
inline constexpr uint8_t kItemEditFields = 0x01;    // fields changed
inline constexpr uint8_t kItemEditCode = 0x10;      // the item code changed
inline constexpr uint8_t kItemEditHeadings = 0x20;  // headings changed, or the item moved
inline constexpr uint8_t kItemEditAll = 0xFF;       // a new item

// Category modes of the dialog's four boxes.
inline constexpr int16_t kItemEditByCsi = 0;
inline constexpr int16_t kItemEditByName = 1;

struct ItemEditor {
  uint8_t unique;   // unique mode: the item goes to the estimate, never to the database
  uint8_t changed;  // kItemEdit... bits
  // Whether `key` names a loaded item. "0000" is a code an item may hold,
  // so "no key" is this flag rather than a special code.
  uint8_t hasKey;
  DbItemKey key;  // the key of the loaded item as read
  DbItem item;    // the fields as edited
  // The headings chosen in the category boxes; a zero code or an empty name
  // is no choice.
  DbHeading minor;
  DbHeading spec3;
  DbNamed matClass;
  DbNamed jobCost;
  int16_t categoryMode;  // kItemEditByCsi or kItemEditByName
  uint16_t unitSystem;   // unique items: 0 English, 1 metric
};

// What the questions of a save are answered with.
inline constexpr Code kAnswerYes = kDone;    // Yes, OK
inline constexpr Code kAnswerNo = kNotDone;  // No
inline constexpr Code kAnswerCancel = kCancelled;

// Asks message `message` (553 or kMsgItemCodeCopy) with the argument `arg`.
// 553 is answered OK or Cancel, the copy question Yes, No or Cancel.
// Default: Cancel.
extern Hook<Code(Code message, const char* arg)> g_hookItemEditorAsk;
// Shows a warning in the middle of a save. Default: nothing shown.
extern Hook<void(const char* text)> g_hookItemEditorWarn;

// Tests: called before each write of a save's batch with its number (0
// first); a non-zero status fails that write. Default: no failure.
extern Hook<DbStatus(int step)> g_hookItemEditorFault;

inline constexpr char kItemWrongMinorWarning[] =
    "Warning, This item is in the wrong minor section.\nItem will now be moved to the correct minor section";

// An empty block: no loaded key, an empty item, nothing chosen.
void ItemEditorClear(ItemEditor* ed);

// Reads an item and its headings into the block. Move 0 re-reads the loaded
// key, 1 the next, -1 the previous, 2 or more the last, -2 or less the first
// item in CODE order. Without a loaded key, -2..1 read the first item and
// 2 or more the last. The headings are the owners in MINOR_TO_ITEM,
// SPEC3_TO_ITEM, CLASS_TO_ITEM and JOB_COST_TO_ITEM (empty when absent); the
// change flags are cleared. 0; 562 no database; 513 the loaded key is gone;
// 533 no next (or last) item; 534 no previous (or first) item; 521 a read
// failed. On a failure the block is unchanged.
[[nodiscard]] Code ItemEditorRead(ItemEditor* ed, int move);

// An empty item in the loaded key's minor section with every change flag
// set; the chosen headings stay (the boxes keep showing them).
void ItemEditorNew(ItemEditor* ed);

// Saves the edited item. With `ask`, questions go to g_hookItemEditorAsk:
// 553 when another item holds the pair the item is saved under (OK replaces
// it), and the copy question when the code of a loaded item changed (Yes
// keeps the old item and saves a new one under the new code, No renames).
// A renamed or moved item takes its assembly members along: the members
// that named the old pair name the new one.
// Returns:
//   0   saved: the loaded key is the saved pair, the change flags cleared;
//   2   a question was answered Cancel; nothing written;
//   569 no write access; 535 the code is empty, begins with a blank or a
//       control character, or completes to "0000" (the dialog shows it with
//       "Item"); 561 no existing minor section is chosen; nothing written;
//   521, 523, 524, 513, 522, 525 a read, write, create, find, owner or
//       connection failed: the batch is rolled back, nothing written.
// The item code is completed with leading zeros to 4 characters first.
[[nodiscard]] Code ItemEditorSave(ItemEditor* ed, bool ask);

// Deletes the loaded item and loads the next one in CODE order, else the
// previous one, else an empty item. 569 no write access; 554 the item is not
// in the database; 555 the delete failed (the block then holds the item it
// would have shown).
[[nodiscard]] Code ItemEditorDelete(ItemEditor* ed);

// The two headings above the chosen third-level heading of `mode`: the
// division and major section of the chosen minor section (By CSI), or the
// first- and second-level "By Name" headings of the chosen third-level one
// (By Name). parents[0] is the top. 0 with both found; 521 (parents 0) when
// nothing is chosen or a heading is missing.
[[nodiscard]] Code ItemEditorHeadingParents(const ItemEditor& ed, int16_t mode, int32_t parents[2]);

// True when the item code would be accepted by ItemEditorSave.
bool ItemEditorCodeValid(const char (&code)[6]);

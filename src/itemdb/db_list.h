// The lists of the item database that the user picks from: the sixteen kinds
// (headings of both trees, items, takeoff formulas, assemblies and their
// members, material classes, job cost categories), loading one kind from the
// database, its shown order, and the texts and cost mark a box draws.
//
// A list keeps each entry's first `keptSize` bytes of the record read. There
// is no cap on the entry count: a section of any size lists whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os/code.h"

// List kinds. The numbers are the rows of kDbListKinds: do not renumber.
enum : int16_t {
  kListDivision = 0,
  kListMajor = 1,
  kListMinor = 2,
  kListItemCsi = 3,
  kListSpec1 = 4,
  kListSpec2 = 5,
  kListSpec3 = 6,
  kListItemName = 7,
  kListFormula = 8,
  kListFormula0 = 9,
  kListAssembly = 10,
  kListAssyMember = 11,
  kListClass = 12,
  kListItemClass = 13,
  kListJobCost = 14,
  kListItemJob = 15,
  kListKindCount = 16,
};

// What a second column shows.
enum : uint8_t { kColumnNone = 0, kColumnText = 1, kColumnNumber = 3, kColumnCostMark = 31 };

// One row per list kind.
struct DbListKind {
  const char* name;    // short name
  int16_t recordType;  // records listed
  int16_t parentSet;   // set in which they are members of their parent; 0 none
  int32_t parentKey;   // key field that finds the parent; 0 none (the set's owner found by ownKey of the kind above)
  int32_t ownKey;      // key field of the records themselves
  int32_t childKey;    // key of the next level; 0 none
  int16_t childSet;    // set whose members form the next level; 0 none
  uint16_t readSize;   // record bytes read
  uint16_t keptSize;   // bytes kept per entry
  uint16_t initial;    // initial capacity
  // Display: the first column (code, cost mark or nothing), then the name.
  uint8_t firstKind;  // kColumn...
  uint8_t firstOffset;
  uint8_t firstWidth;
  uint8_t nameOffset;
  uint8_t nameWidth;
};
extern const DbListKind kDbListKinds[kListKindCount];

// Sort settings: bit 7 orders by the shown name, then the code; 129 on a
// formula list also leaves out Hidden formulas (kFormulaHidden).
inline constexpr uint8_t kListSortByName = 0x80;
inline constexpr uint8_t kListSortTakeoff = 129;

struct DbList {
  int16_t kind = -1;
  int32_t capacity = 0;  // room before the entries grow again (count + 5 after a load)
  uint16_t keptSize = 0;
  uint16_t readSize = 0;
  uint8_t sortSetting = 0;
  uint8_t dirty = 0;
  std::vector<uint8_t> entries;  // count * keptSize bytes, in load order
  std::vector<int32_t> order;    // entry numbers in shown order
};

// Entries loaded, and entries shown.
inline int32_t DbListCount(const DbList& list) {
  return list.keptSize ? static_cast<int32_t>(list.entries.size() / list.keptSize) : 0;
}
inline int32_t DbListShownCount(const DbList& list) { return static_cast<int32_t>(list.order.size()); }
// The entry at shown position `pos` (null when out of range).
const uint8_t* DbListEntry(const DbList& list, int32_t pos);

// Loads kind `kind` into `list`, replacing what it held. With a parent set
// and `parent` (the parent's key value in its buffer layout), the parent's
// members in set order; a missing parent gives an empty list. Otherwise every
// record in own-key order; the formula list continues with the compact
// formulas. The shown order is the load order (sort setting 0).
// 0; 562 with no database open; 65284 when memory runs out (what was loaded stays).
[[nodiscard]] Code DbListLoad(DbList* list, int16_t kind, const void* parent);

// Puts the list's entries (`count` of `keptSize` bytes each) in as they are:
// tests and fuzzing build lists from arbitrary bytes this way.
void DbListFromBytes(DbList* list, int16_t kind, const void* bytes, size_t size);

// Orders the list by `setting` (see kListSortByName); without bit 7 the
// load order.
void DbListSort(DbList* list, uint8_t setting);

// The shown texts of an entry: the first column (the code, empty for items
// and lists without one) and the name, bounded to their widths.
void DbListEntryTexts(const DbList& list, const uint8_t* entry, char* first, size_t firstSize, char* name,
                      size_t nameSize);

// Cost kind bits of an item entry: 1 labor, 2 material, 4 equipment,
// 8 subcontractor, 16 other (exact tests against 0). 0 for other kinds.
uint8_t DbListCostMark(const DbList& list, const uint8_t* entry);

// ---- The takeoff formula list, held while the database is open ------------------------------------------------------

// The takeoff formulas sorted with setting 129, loaded on first use after the
// database opened and dropped when it closes. Null with no database open or
// when it cannot be loaded.
const DbList* DbFormulaList();
void DbFormulaListDrop();
// The shown position of formula `code` (-1 when absent), and the code at a
// position (0 when out of range).
int32_t DbFormulaPosition(int32_t code);
int32_t DbFormulaCodeAt(int32_t pos);

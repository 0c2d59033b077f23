// The item database's lists: loading, shown order, texts and cost marks.
#include "itemdb/db_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "formula/formula_format.h"
#include "formula/formula_loader.h"
#include "itemdb/item_db_open.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

// clang-format off
const DbListKind kDbListKinds[kListKindCount] = {
  // name       records          parent set        parent key  own key    child key   child set        read kept init  first column            name
  {"Div",      R_DIVISION,      0,                0,          DIV_CODE,  MAJ_CODE,   DIVISION_TO_MAJOR,  40,  40, 15, kColumnNumber,   0, 5,   4, 36},
  {"Major",    R_MAJOR_SECTION, DIVISION_TO_MAJOR, DIV_CODE,  MAJ_CODE,  MIN_CODE,   MAJOR_TO_MINOR,     40,  40, 15, kColumnNumber,   0, 5,   4, 36},
  {"Minor",    R_MINOR_SECTION, MAJOR_TO_MINOR,   MAJ_CODE,   MIN_CODE,  CODE,       MINOR_TO_ITEM,      40,  40, 15, kColumnNumber,   0, 5,   4, 36},
  {"ItemCSI",  R_ITEM,          MINOR_TO_ITEM,    MIN_CODE,   CODE,      0,          0,                 214, 214, 55, kColumnCostMark, 0, 0,  26, 70},
  {"Spec1",    R_MAT_SPEC1,     0,                0,          MAT1_CODE, MAT2_CODE,  SPEC1_TO_SPEC2,     40,  40, 15, kColumnNumber,   0, 5,   4, 36},
  {"Spec2",    R_MAT_SPEC2,     SPEC1_TO_SPEC2,   MAT1_CODE,  MAT2_CODE, MAT3_CODE,  SPEC2_TO_SPEC3,     40,  40, 15, kColumnNumber,   0, 5,   4, 36},
  {"Spec3",    R_MAT_SPEC3,     SPEC2_TO_SPEC3,   MAT2_CODE,  MAT3_CODE, CODE,       SPEC3_TO_ITEM,      40,  40, 15, kColumnNumber,   0, 5,   4, 36},
  {"ItemNam",  R_ITEM,          SPEC3_TO_ITEM,    MAT3_CODE,  CODE,      0,          0,                 214, 214, 55, kColumnCostMark, 0, 0,  26, 70},
  {"TakeFrm",  R_TAKEFORM,      0,                0,          TF_CODE,   0,          0,                 768,  54, 255, kColumnNone,    0, 0,  12, 36},
  {"TakeFr0",  R_TAKEFORM0,     0,                0,          TF0_CODE,  0,          0,                 256,  54, 255, kColumnNone,    0, 0,  12, 36},
  {"Assy",     R_ASSEMBLY,      0,                0,          A_CODE,    AM_MIN_SEC, ASSEMBLY_TO_ASSY_MEMBER, 776, 776, 25, kColumnText, 0, 6,   8, 70},
  {"AssyMem",  R_ASSY_MEMBER,   ASSEMBLY_TO_ASSY_MEMBER, A_CODE, AM_MIN_SEC, 0,    0,                 192, 192, 25, kColumnNone,     0, 0,  12, 70},
  {"MatClas",  R_MAT_CLASS,     0,                0,          MC_NAME,   CODE,       CLASS_TO_ITEM,      36,  36, 15, kColumnNone,     0, 0,   0, 36},
  {"ItemCls",  R_ITEM,          CLASS_TO_ITEM,    MC_NAME,    CODE,      0,          0,                 214, 214, 55, kColumnCostMark, 0, 0,  26, 70},
  {"JobCost",  R_JOB_COST,      0,                0,          JC_NAME,   CODE,       JOB_COST_TO_ITEM,   36,  36, 15, kColumnNone,     0, 0,   0, 36},
  {"ItemJob",  R_ITEM,          JOB_COST_TO_ITEM, JC_NAME,    CODE,      0,          0,                 214, 214, 55, kColumnCostMark, 0, 0,  26, 70},
};
// clang-format on

namespace {

// Every status but kDbNotOpen becomes the read-failure message, so callers must sort out kDbEnd
// and kDbNotFound before they come here.
Code StatusCode(DbStatus s) { return s == kDbNotOpen ? kMsgNoDatabase : kMsgDatabaseReadFailed; }

// Reads the current record and keeps its first bytes. 65284 when the entries
// cannot grow.
Code EntryKeep(DbList* list, uint8_t* buf) {
  // The engine writes readSize bytes while only keptSize of them are kept. The largest readSize in
  // kDbListKinds is 776, so the walks' 1024-byte buffers hold any record; a longer kind would need
  // larger ones.
  if (DbStatus s = DbRecordRead(kDbFirst, buf, list->readSize); s != kDbOkay) return StatusCode(s);
  try {
    list->entries.insert(list->entries.end(), buf, buf + list->keptSize);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryLists;
  }
  return kDone;
}

// Every record of the list's type in own-key order.
Code KeyWalk(DbList* list, int32_t key, uint16_t readSize) {
  // EntryKeep takes the read size from the list, so it has to be set before the first record is
  // read. keptSize is left alone, which lets two record types of different length share one list.
  list->readSize = readSize;
  uint8_t buf[1024];
  // The end is tested before errors, so a type without records leaves the list empty and gives
  // kDone.
  for (DbStatus s = DbKeyFirst(kDbFirst, key); s != kDbEnd; s = DbKeyNext(kDbFirst, key)) {
    if (s != kDbOkay) return StatusCode(s);
    if (Code c = EntryKeep(list, buf); c != kDone) return c;
  }
  return kDone;
}

// The members of the parent found by `parentKey` = `parent`.
Code SetWalk(DbList* list, const DbListKind& k, const void* parent) {
  // The lookup makes the parent the current record, which the two owner calls below depend on. A
  // parent that does not exist gives an empty list, not an error.
  if (DbStatus s = DbKeyFind(kDbFirst, k.parentKey, parent); s != kDbOkay)
    return s == kDbNotFound ? kDone : StatusCode(s);
  // A record that does not pass as an owner of this set has no members to list, so the result is
  // again empty with kDone.
  if (DbOwnerCheck(kDbFirst, k.parentSet) != kDbOkay) return kDone;
  if (DbStatus s = DbOwnerMake(kDbFirst, k.parentSet); s != kDbOkay) return StatusCode(s);
  uint8_t buf[1024];
  for (DbStatus s = DbMemberFirst(kDbFirst, k.parentSet); s != kDbEnd; s = DbMemberNext(kDbFirst, k.parentSet)) {
    if (s != kDbOkay) return StatusCode(s);
    if (Code c = EntryKeep(list, buf); c != kDone) return c;
  }
  return kDone;
}

// order holds entry indexes by shown position; sorting and hiding change only order, and the entry
// bytes stay where they are. Growing it can throw bad_alloc.
void OrderReset(DbList* list) {
  int32_t n = DbListCount(*list);
  list->order.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) list->order[static_cast<size_t>(i)] = i;
}

// A field's bytes as text, cut at its width.
void FieldText(const uint8_t* entry, size_t keptSize, int offset, int width, char* out, size_t size) {
  if (!size) return;
  // A field may not reach past the kept bytes into the next entry. A name at offset 4 with width
  // 36 ends exactly at a keptSize of 40 and stays whole; with 30 bytes kept it would be cut to 26.
  if (offset + width > static_cast<int>(keptSize)) width = static_cast<int>(keptSize) - offset;
  if (width <= 0) {
    out[0] = '\0';
    return;
  }
  TextCopyN(out, size, reinterpret_cast<const char*>(entry + offset), static_cast<size_t>(width));
}

// Entries are packed without padding, so a number may be unaligned: with 54 bytes kept, the second
// entry starts at byte 54. Hence the copy instead of a cast.
int32_t Long(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The code that breaks ties between equal names, compared as the key orders it.
int CodeCompare(const DbList& list, const uint8_t* a, const uint8_t* b) {
  const DbListKind& k = kDbListKinds[list.kind];
  switch (k.recordType) {
    case R_ITEM: {
      // An item's code is a 4-byte number followed by 6 bytes; the bytes decide only when the
      // numbers are equal.
      int32_t x = Long(a), y = Long(b);
      if (x != y) return x < y ? -1 : 1;
      return std::memcmp(a + 4, b + 4, 6);
    }
    case R_MAT_CLASS:
    case R_JOB_COST:
      // These kinds have the name itself as their own key, so there is no further code to compare;
      // equal names keep their loaded order through the stable sort.
      return 0;
    case R_ASSEMBLY:
      return std::memcmp(a, b, 6);
    case R_ASSY_MEMBER:
      return 0;
    default: {
      int32_t x = Long(a), y = Long(b);
      // Compared rather than subtracted, since the difference of two int32_t values can overflow.
      return x < y ? -1 : x > y ? 1 : 0;
    }
  }
}

}  // namespace

// pos counts shown rows, not loaded entries, and goes through order. The pointer leads into the
// list's own storage and holds only until the entries are loaded again or dropped.
const uint8_t* DbListEntry(const DbList& list, int32_t pos) {
  if (pos < 0 || pos >= DbListShownCount(list)) return nullptr;
  int32_t e = list.order[static_cast<size_t>(pos)];
  if (e < 0 || e >= DbListCount(list)) return nullptr;
  return list.entries.data() + static_cast<size_t>(e) * list.keptSize;
}

// A bad kind leaves the list untouched; otherwise its old contents go first, even when the
// database is not open. Entries come in key or set order, with no sorting applied.
Code DbListLoad(DbList* list, int16_t kind, const void* parent) {
  if (kind < 0 || kind >= kListKindCount) return kMsgInternalError;
  const DbListKind& k = kDbListKinds[kind];
  list->kind = kind;
  list->keptSize = k.keptSize;
  list->readSize = k.readSize;
  list->sortSetting = 0;
  list->dirty = 0;
  list->entries.clear();
  list->order.clear();
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  Code c = kDone;
  // A kind that has a parent set but is given a null parent lists every record of its type by key.
  if (k.parentSet && parent) {
    list->readSize = k.readSize;
    c = SetWalk(list, k, parent);
  } else {
    c = KeyWalk(list, k.ownKey, k.readSize);
    // One list holds both forms of takeoff formula.
    if (c == kDone && kind == kListFormula)
      c = KeyWalk(list, kDbListKinds[kListFormula0].ownKey, kDbListKinds[kListFormula0].readSize);
    // The second formula walk leaves its own shorter read size behind (256 instead of 768), so the
    // list's kind gets its size back.
    list->readSize = k.readSize;
  }
  // Keeps the whole entries read before memory ran out.
  if (c == kOutOfMemoryLists) list->entries.resize(static_cast<size_t>(DbListCount(*list)) * list->keptSize);
  try {
    OrderReset(list);
  } catch (const std::bad_alloc&) {
    // Entries without a matching order could not be shown, so both go together.
    list->entries.clear();
    list->order.clear();
    return kOutOfMemoryLists;
  }
  // Room for five more entries, as a loaded list always has.
  list->capacity = DbListCount(*list) + 5;
  // After a failure partway through, the entries read so far are still in the list and can be
  // shown; only this code tells that it is incomplete.
  return c;
}

void DbListFromBytes(DbList* list, int16_t kind, const void* bytes, size_t size) {
  const DbListKind& k = kDbListKinds[kind % kListKindCount];
  list->kind = static_cast<int16_t>(kind % kListKindCount);
  list->keptSize = k.keptSize;
  list->readSize = k.readSize;
  list->sortSetting = 0;
  // Only whole entries count: 100 bytes of a 40-byte kind give 2 entries, and the last 20 bytes
  // are ignored.
  size_t n = size / k.keptSize;
  const auto* b = static_cast<const uint8_t*>(bytes);
  list->entries.assign(b, b + n * k.keptSize);
  OrderReset(list);
  list->capacity = static_cast<int32_t>(n) + 5;
}

void DbListSort(DbList* list, uint8_t setting) {
  list->sortSetting = setting;
  // Starting again from loaded order brings back rows that an earlier takeoff sort hid, and makes
  // the result independent of earlier sorts.
  OrderReset(list);
  if (!(setting & kListSortByName) || list->kind < 0) return;
  const DbListKind& k = kDbListKinds[list->kind];
  // The setting must equal kListSortTakeoff exactly; other by-name settings show hidden formulas
  // too. Hidden ones leave order only, so the shown count falls below the entry count.
  if (setting == kListSortTakeoff && (list->kind == kListFormula || list->kind == kListFormula0)) {
    std::erase_if(list->order, [&](int32_t e) {
      uint32_t flags;
      // The flags are the 4 bytes right after the formula's 4-byte code.
      std::memcpy(&flags, list->entries.data() + static_cast<size_t>(e) * list->keptSize + 4, sizeof flags);
      return (flags & kFormulaHidden) != 0;
    });
  }
  const uint8_t* base = list->entries.data();
  size_t kept = list->keptSize;
  // Only indexes move, so base stays valid throughout the sort.
  std::stable_sort(list->order.begin(), list->order.end(), [&](int32_t x, int32_t y) {
    const uint8_t* a = base + static_cast<size_t>(x) * kept;
    const uint8_t* b = base + static_cast<size_t>(y) * kept;
    // The widest name in kDbListKinds is 70 bytes, which leaves room for the terminator.
    char na[72], nb[72];
    FieldText(a, kept, k.nameOffset, k.nameWidth, na, sizeof na);
    FieldText(b, kept, k.nameOffset, k.nameWidth, nb, sizeof nb);
    if (int c = TextCompareNoCase(na, nb); c != 0) return c < 0;
    return CodeCompare(*list, a, b) < 0;
  });
}

void DbListEntryTexts(const DbList& list, const uint8_t* entry, char* first, size_t firstSize, char* name,
                      size_t nameSize) {
  // Both texts are emptied first, so a null entry, a list without a kind or a kind without a first
  // column text gives empty strings.
  if (firstSize) first[0] = '\0';
  if (nameSize) name[0] = '\0';
  if (!entry || list.kind < 0) return;
  const DbListKind& k = kDbListKinds[list.kind];
  // Longer numbers lose their leading digits: 123456 shows as 23456, and -1, taken as 4294967295,
  // shows as 67295.
  if (k.firstKind == kColumnNumber && firstSize) {
    // An unsigned number of at most five digits.
    uint32_t v = static_cast<uint32_t>(Long(entry + k.firstOffset)) % 100000u;
    std::snprintf(first, firstSize, "%u", v);
  } else if (k.firstKind == kColumnText) {
    FieldText(entry, list.keptSize, k.firstOffset, k.firstWidth, first, firstSize);
  }
  FieldText(entry, list.keptSize, k.nameOffset, k.nameWidth, name, nameSize);
}

// One bit for each kind of cost that is not zero, so an item with only labor and subcontract
// figures gives 1 + 8 = 9. Lists of other record types give 0.
uint8_t DbListCostMark(const DbList& list, const uint8_t* entry) {
  if (!entry || list.kind < 0 || kDbListKinds[list.kind].recordType != R_ITEM) return 0;
  DbItem item;
  std::memcpy(&item, entry, sizeof item);
  uint8_t mark = 0;
  if (item.laborProd != 0) mark |= 1;
  if (item.matPrice != 0) mark |= 2;
  if (item.equipProd != 0) mark |= 4;
  if (item.subconPrice != 0) mark |= 8;
  if (item.otherPrice != 0) mark |= 16;
  return mark;
}

// ---- The takeoff formula list -------------------------------------------------------------------------------------

namespace {

DbList g_formulas;
bool g_formulasLoaded = false;
bool g_formulasWatched = false;

// Serves both as the loader's callback and as the direct way to empty the cache. Entry pointers
// taken from the list are invalid afterwards.
void FormulasDrop(void*) {
  g_formulas = DbList{};
  g_formulasLoaded = false;
}

}  // namespace

// Loads the list on first use and then hands out the same shared one. A caller should not keep
// entry pointers across calls, since a later call may drop or reload it.
const DbList* DbFormulaList() {
  // Registration is tried again on each call until it succeeds. Until then nothing would report a
  // change of formulas, so the test below reloads the list every time.
  if (!g_formulasWatched) g_formulasWatched = FormulaLoaderWatch(FormulasDrop, nullptr) == kDone;
  if (!ItemDbIsOpen()) {
    // Dropped while the database is closed, so that entries of one database are not shown for the
    // next one opened.
    FormulasDrop(nullptr);
    return nullptr;
  }
  if (!g_formulasLoaded || !g_formulasWatched) {
    // A partly loaded list is discarded here, so callers get either all the formulas or null.
    if (DbListLoad(&g_formulas, kListFormula, nullptr) != kDone) {
      FormulasDrop(nullptr);
      return nullptr;
    }
    DbListSort(&g_formulas, kListSortTakeoff);
    g_formulasLoaded = true;
  }
  return &g_formulas;
}

// The next DbFormulaList call reads the formulas anew; without a drop, a watched list goes on
// showing what it loaded first.
void DbFormulaListDrop() { FormulasDrop(nullptr); }

// The position is a row of the sorted, shown list, so a hidden formula gives -1 just like an
// unknown code. The search is linear, and the first row with the code wins.
int32_t DbFormulaPosition(int32_t code) {
  const DbList* list = DbFormulaList();
  if (!list) return -1;
  for (int32_t i = 0; i < DbListShownCount(*list); ++i)
    if (Long(DbListEntry(*list, i)) == code) return i;
  return -1;
}

// The reverse of DbFormulaPosition; 0 means no list or a position outside the shown rows, which
// DbListEntry checks.
int32_t DbFormulaCodeAt(int32_t pos) {
  const DbList* list = DbFormulaList();
  const uint8_t* e = list ? DbListEntry(*list, pos) : nullptr;
  return e ? Long(e) : 0;
}

// The heading editor's lists and the saving of one heading.
#include "itemdb/heading_editor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "itemdb/db_list.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

// Rows are indexed by mode and columns by level, in step with kModeLabels. A kind of -1 marks a
// level the mode does not have: it loads empty and cannot be edited.
constexpr int16_t kModeKinds[3][kHeadingLevels] = {
    {kListDivision, kListMajor, kListMinor},
    {kListSpec1, kListSpec2, kListSpec3},
    {kListClass, kListJobCost, -1},
};
constexpr const char* kModeLabels[3][kHeadingLevels] = {
    {"Division", "Major Section", "Minor Section"},
    {"Material Spec 1", "Material Spec 2", "Material Spec 3"},
    {"Material Class", "Job Cost Phase", ""},
};

// Brings any mode into the range of the tables above; an unknown one becomes kHeadingByCsi, so the
// result can be used as an index unchecked.
int16_t ModeOf(int16_t mode) { return mode >= kHeadingByCsi && mode <= kHeadingOther ? mode : kHeadingByCsi; }

// The code is the first four bytes of a record. It is copied out because a byte buffer need not be
// aligned for an int32_t.
int32_t CodeOf(const uint8_t* record) {
  int32_t v;
  std::memcpy(&v, record, sizeof v);
  return v;
}
// The record size of a kind: a heading, or a class or job cost name.
size_t SizeOf(int16_t kind) { return HeadingKindHasCode(kind) ? sizeof(DbHeading) : sizeof(DbNamed); }
// The name inside a record.
char* NameOf(int16_t kind, uint8_t* record) {
  return reinterpret_cast<char*>(record + (HeadingKindHasCode(kind) ? offsetof(DbHeading, name) : 0));
}
const char* NameOf(int16_t kind, const uint8_t* record) { return NameOf(kind, const_cast<uint8_t*>(record)); }

// Only one level may hold unsaved changes: `pending` is that level, or -1 when there are none.
// HeadingEditorSave relies on this, since it saves the pending level alone.
bool Editable(const HeadingEditor& ed, int level) {
  return level >= 0 && level < kHeadingLevels && ed.levels[level].kind >= 0 && (ed.pending < 0 || ed.pending == level);
}

// Loads `level` from the database: the members of the current row above for
// a cascading level, else every record.
[[nodiscard]] Code LevelLoad(HeadingEditor* ed, int level, int32_t keepRow) {
  HeadingLevel& l = ed->levels[level];
  l.entries.clear();
  l.current = -1;
  if (l.kind < 0) return kDone;
  DbList list;
  Code c = kDone;
  if (HeadingLevelCascades(ed->mode, level)) {
    const HeadingLevel& above = ed->levels[level - 1];
    // Without a current row above there is no parent to list members of, so the level stays empty
    // and this counts as success.
    if (above.current < 0 || above.current >= static_cast<int32_t>(above.entries.size())) return kDone;
    // The parent is looked up by the code as read, which is the one the database knows; an edited
    // code may not be saved yet.
    int32_t parent = CodeOf(above.entries[static_cast<size_t>(above.current)].read);
    c = DbListLoad(&list, l.kind, &parent);
  } else {
    c = DbListLoad(&list, l.kind, nullptr);
  }
  if (CodeIsFailure(c)) return c;
  const size_t size = SizeOf(l.kind);
  for (int32_t i = 0; i < DbListShownCount(list); ++i) {
    HeadingEntry e{};
    // The list may keep only the leading bytes of a record, so the copy stops at the shorter size
    // and the rest of the entry stays zero.
    std::memcpy(e.read, DbListEntry(list, i), std::min<size_t>(size, list.keptSize));
    std::memcpy(e.edited, e.read, sizeof e.edited);
    l.entries.push_back(e);
  }
  // Rows are kept by position, not by heading. With 3 entries left, a keepRow of 5 becomes 2 and
  // one of -1 becomes 0.
  if (!l.entries.empty()) l.current = std::clamp<int32_t>(keepRow, 0, static_cast<int32_t>(l.entries.size()) - 1);
  return kDone;
}

// Loads the levels from `from` down, keeping their current rows where they can be.
[[nodiscard]] Code LevelsLoad(HeadingEditor* ed, int from, bool keep) {
  // The order from the top down matters: a cascading level takes its parent from the current row
  // of the level just loaded. keepRow is fetched first because LevelLoad resets `current`.
  for (int level = from; level < kHeadingLevels; ++level) {
    int32_t keepRow = keep ? ed->levels[level].current : 0;
    if (Code c = LevelLoad(ed, level, keepRow); CodeIsFailure(c)) return c;
  }
  return kDone;
}

HeadingEntry* EntryAt(HeadingEditor* ed, int level, int32_t row) {
  auto& entries = ed->levels[level].entries;
  return row >= 0 && row < static_cast<int32_t>(entries.size()) ? &entries[static_cast<size_t>(row)] : nullptr;
}

}  // namespace

int16_t HeadingLevelKind(int16_t mode, int level) {
  return level >= 0 && level < kHeadingLevels ? kModeKinds[ModeOf(mode)][level] : -1;
}
const char* HeadingLevelLabel(int16_t mode, int level) {
  return level >= 0 && level < kHeadingLevels ? kModeLabels[ModeOf(mode)][level] : "";
}
bool HeadingKindHasCode(int16_t kind) { return kind >= kListDivision && kind <= kListSpec3 && kind != kListItemCsi; }
// In the cascading modes each level below the first lists only the members of the row chosen above
// it; in kHeadingOther the levels are independent.
bool HeadingLevelCascades(int16_t mode, int level) { return ModeOf(mode) != kHeadingOther && level > 0; }

Code HeadingEditorLoad(HeadingEditor* ed, int16_t mode) {
  ed->mode = ModeOf(mode);
  ed->pending = -1;
  for (int level = 0; level < kHeadingLevels; ++level) {
    ed->levels[level] = HeadingLevel{};
    ed->levels[level].kind = kModeKinds[ed->mode][level];
  }
  return LevelsLoad(ed, 0, false);
}

Code HeadingEditorSelect(HeadingEditor* ed, int level, int32_t row) {
  if (level < 0 || level >= kHeadingLevels) return kDone;
  HeadingLevel& l = ed->levels[level];
  // A row outside the list leaves the selection where it was, so nothing is loaded again for it.
  if (row < 0 || row >= static_cast<int32_t>(l.entries.size())) row = l.entries.empty() ? -1 : l.current;
  const bool moved = row != l.current;
  l.current = row;
  if (!moved || ed->mode == kHeadingOther) return kDone;
  return LevelsLoad(ed, level + 1, false);
}

Code HeadingEditorCellSet(HeadingEditor* ed, int level, int32_t row, int column, const char* text) {
  if (!Editable(*ed, level)) return kNotDone;
  HeadingLevel& l = ed->levels[level];
  if (row < 0 || row > static_cast<int32_t>(l.entries.size())) return kNotDone;
  const bool hasCode = HeadingKindHasCode(l.kind);
  const bool codeColumn = hasCode && column == 0;
  if (row == static_cast<int32_t>(l.entries.size())) {
    // Typing in the row after the last adds a heading; a code of 0 adds none.
    if (codeColumn && std::strtol(text, nullptr, 10) == 0) return kDone;
    HeadingEntry e{};
    e.state = kHeadingNew;
    l.entries.push_back(e);
  }
  // Taken only after the push_back above, which may move the entries and would leave an earlier
  // reference dangling.
  HeadingEntry& e = l.entries[static_cast<size_t>(row)];
  if (codeColumn) {
    const long v = std::strtol(text, nullptr, 10);
    // Text that does not start with a number parses as 0, so on an existing row "abc" keeps the
    // old code, while "12abc" gives 12.
    if (v == 0 || v < INT32_MIN || v > INT32_MAX) return kDone;
    const auto code = static_cast<int32_t>(v);
    std::memcpy(e.edited, &code, sizeof code);
  } else {
    char* name = NameOf(l.kind, e.edited);
    // The delete word only marks the entry and leaves its name alone; typing any other name takes
    // the mark off again.
    if (TextCompareNoCase(text, kHeadingDeleteWord) == 0) {
      e.state |= kHeadingDelete;
    } else {
      e.state &= static_cast<uint8_t>(~kHeadingDelete);
      // Clearing one byte more than can be copied keeps the name terminated when the text is cut
      // at kHeadingNameMax, and leaves no tail of a longer old name.
      std::memset(name, 0, kHeadingNameMax + 1);
      std::memcpy(name, text, std::min(std::strlen(text), kHeadingNameMax));
    }
  }
  e.state |= kHeadingChanged;
  l.current = row;
  ed->pending = level;
  return kDone;
}

void HeadingEditorCellText(const HeadingEditor& ed, int level, int32_t row, int column, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  if (level < 0 || level >= kHeadingLevels) return;
  const HeadingLevel& l = ed.levels[level];
  if (row < 0 || row >= static_cast<int32_t>(l.entries.size())) return;
  const HeadingEntry& e = l.entries[static_cast<size_t>(row)];
  if (HeadingKindHasCode(l.kind) && column == 0) {
    char digits[16];
    int32_t code = CodeOf(e.edited);
    std::snprintf(digits, sizeof digits, "%d", code);
    // A new heading without a code shows an empty cell instead of "0".
    TextCopy(out, size, (e.state & kHeadingNew) && code == 0 ? "" : digits);
    return;
  }
  TextCopyN(out, size, NameOf(l.kind, e.edited), kHeadingNameMax + 1);
}

// Appends a blank entry and makes it current. HeadingEntrySave refuses it until it has a name and,
// for kinds with a code, a code other than 0.
Code HeadingEditorNew(HeadingEditor* ed, int level, int32_t* row) {
  if (!Editable(*ed, level)) return kNotDone;
  HeadingLevel& l = ed->levels[level];
  HeadingEntry e{};
  e.state = kHeadingNew | kHeadingChanged;
  l.entries.push_back(e);
  l.current = static_cast<int32_t>(l.entries.size()) - 1;
  *row = l.current;
  ed->pending = level;
  return kDone;
}

// Nothing is deleted here; the mark takes effect in HeadingEditorSave, and HeadingEditorDiscard
// drops it.
Code HeadingEditorMarkDelete(HeadingEditor* ed, int level, int32_t row) {
  if (!Editable(*ed, level)) return kNotDone;
  HeadingEntry* e = EntryAt(ed, level, row);
  if (!e) return kNotDone;
  e->state |= kHeadingDelete | kHeadingChanged;
  ed->pending = level;
  return kDone;
}

Code HeadingEntrySave(int16_t kind, HeadingEntry* entry, int32_t parentCode) {
  if (kind < 0 || kind >= kListKindCount) return kMsgInternalError;
  const DbListKind& k = kDbListKinds[kind];
  const size_t size = SizeOf(kind);
  const bool hasCode = HeadingKindHasCode(kind);
  const uint8_t state = entry->state;
  // After a write the edited bytes become the ones read, so a later save looks the record up by
  // its new code or name.
  auto done = [entry, size]() {
    std::memcpy(entry->read, entry->edited, size);
    entry->state = 0;
    return kDone;
  };
  // Added and deleted before any save: the database never had it, so there is nothing to do there.
  if ((state & kHeadingNew) && (state & kHeadingDelete)) {
    entry->state = 0;
    return kDone;
  }
  if (state & kHeadingNew) {
    const int16_t sets[1] = {k.parentSet};
    if (k.parentSet) {
      // The parent comes from the grid above: gone means it was changed or
      // deleted meanwhile, and the heading cannot be placed.
      if (DbKeyFind(kDbFirst, k.parentKey, &parentCode) != kDbOkay) return kMsgHeadingNoParent;
      // The parent just found becomes the owner in the set, and the connected create below places
      // the new heading under it. Without this step it would have no owner to join.
      if (DbOwnerMake(kDbFirst, k.parentSet) != kDbOkay) return kMsgSetOwnerFailed;
    }
    if (hasCode && CodeOf(entry->edited) == 0) return kMsgHeadingNoCode;
    if (NameOf(kind, entry->edited)[0] == '\0') return kMsgHeadingNoName;
    DbStatus s = k.parentSet ? DbRecordCreateConnected(kDbFirst, k.recordType, entry->edited, size, 1, sets)
                             : DbRecordCreate(kDbFirst, k.recordType, entry->edited, size);
    if (s == kDbDuplicate) return kMsgRecordCreateFailed;
    if (s == kDbNoCurrentOwner || s == kDbNotLegalMember || s == kDbInvalidSet) return kMsgRecordConnectFailed;
    if (s != kDbOkay) return kMsgRecordCreateFailed;
    return done();
  }
  if (!(state & (kHeadingDelete | kHeadingChanged))) return kDone;
  // The heading as read: by its code, or a class or job cost by its name.
  char key[40] = {};
  if (hasCode)
    std::memcpy(key, entry->read, sizeof(int32_t));
  else
    std::memcpy(key, entry->read, sizeof(DbNamed));
  // The lookup uses the record as read, not as edited. When code 5 was changed to 7, record 5 is
  // found here and the write below turns it into 7.
  if (DbKeyFind(kDbFirst, k.ownKey, key) != kDbOkay) return kMsgEstItemNotFound;
  if (state & kHeadingDelete) {
    if (k.childSet && DbOwnerMake(kDbFirst, k.childSet) == kDbOkay && DbMemberFirst(kDbFirst, k.childSet) == kDbOkay)
      return kMsgHeadingHasItems;
    // The search for members may have made another record current, so the heading is found again
    // before the delete.
    if (DbKeyFind(kDbFirst, k.ownKey, key) != kDbOkay) return kMsgEstItemNotFound;
    if (DbRecordDelete(kDbFirst) != kDbOkay) return kMsgRecordDeleteFailed;
    entry->state = 0;
    return kDone;
  }
  DbStatus s = DbRecordWrite(kDbFirst, entry->edited, size);
  if (s == kDbDuplicate) return kMsgHeadingCodeUsed;
  if (s != kDbOkay) return kMsgDatabaseWriteFailed;
  return done();
}

// Saves the changed entries of the pending level in row order and stops at the first failure.
// Entries saved before it are not undone here, and the reload then replaces the edits that were
// not saved.
Code HeadingEditorSave(HeadingEditor* ed) {
  Code result = kDone;
  if (ed->pending >= 0) {
    const int level = ed->pending;
    HeadingLevel& l = ed->levels[level];
    // Stays 0 when the level has no parent or no row is current above it.
    int32_t parent = 0;
    if (HeadingLevelCascades(ed->mode, level)) {
      const HeadingLevel& above = ed->levels[level - 1];
      if (above.current >= 0 && above.current < static_cast<int32_t>(above.entries.size()))
        parent = CodeOf(above.entries[static_cast<size_t>(above.current)].read);
    }
    for (HeadingEntry& e : l.entries) {
      if (!e.state) continue;
      result = HeadingEntrySave(l.kind, &e, parent);
      if (result != kDone) break;
    }
  }
  ed->pending = -1;
  // All levels are read again even after a failed save, so the lists show what the database holds.
  // The save's failure takes precedence over one from loading.
  if (Code c = LevelsLoad(ed, 0, true); CodeIsFailure(c) && result == kDone) result = c;
  return result;
}

// Edits live only in the entries, so loading every level again is enough to drop them.
Code HeadingEditorDiscard(HeadingEditor* ed) {
  ed->pending = -1;
  return LevelsLoad(ed, 0, true);
}

// The item editor's reading, saving and deleting of database items.
#include "itemdb/item_editor.h"

#include <cstring>

#include "estimate/item_old.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_lookup.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"

namespace {

Code AskCancel(void*, Code, const char*) { return kAnswerCancel; }
void WarnQuiet(void*, const char*) {}
DbStatus NoFault(void*, int) { return kDbOkay; }

// The key text compared and stored as the engine reads it: up to its NUL,
// the bytes after it zero.
DbItemKey KeyOf(int32_t minSec, const char (&code)[6]) {
  DbItemKey k{};
  k.minSec = minSec;
  for (size_t i = 0; i < sizeof k.itemCode && code[i]; ++i) k.itemCode[i] = code[i];
  return k;
}
DbItemKey KeyOf(const DbItem& item) { return KeyOf(item.minSec, item.itemCode); }
bool SameKey(const DbItemKey& a, const DbItemKey& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The four sets an item is a member of, with the key that finds each owner.
struct OwnerSet {
  int16_t set;
  int32_t ownerKey;
};
constexpr OwnerSet kOwners[4] = {
    {MINOR_TO_ITEM, MIN_CODE}, {SPEC3_TO_ITEM, MAT3_CODE}, {CLASS_TO_ITEM, MC_NAME}, {JOB_COST_TO_ITEM, JC_NAME}};

// Reads the owner of the item `key` in `set` into `out` (`size` bytes);
// all zero when it has none. 0 or 521.
[[nodiscard]] Code OwnerRead(const DbItemKey& key, int16_t set, void* out, size_t size) {
  std::memset(out, 0, size);
  if (DbKeyFind(kDbFirst, CODE, &key) != kDbOkay) return kMsgDatabaseReadFailed;
  DbStatus s = DbMemberCheck(kDbFirst, set);
  if (s == kDbNotMember) return kDone;
  if (s != kDbOkay || DbOwnerFind(kDbFirst, set) != kDbOkay) return kMsgDatabaseReadFailed;
  if (DbRecordRead(kDbFirst, out, size) != kDbOkay) {
    std::memset(out, 0, size);
    return kMsgDatabaseReadFailed;
  }
  return kDone;
}

// Reads the current record as the editor's item with its headings.
[[nodiscard]] Code LoadCurrent(ItemEditor* ed) {
  ItemEditor next = *ed;
  if (DbRecordRead(kDbFirst, &next.item, sizeof next.item) != kDbOkay) return kMsgDatabaseReadFailed;
  next.key = KeyOf(next.item);
  next.hasKey = 1;
  next.changed = 0;
  void* outs[4] = {&next.minor, &next.spec3, &next.matClass, &next.jobCost};
  size_t sizes[4] = {sizeof next.minor, sizeof next.spec3, sizeof next.matClass, sizeof next.jobCost};
  for (int i = 0; i < 4; ++i) {
    if (Code c = OwnerRead(next.key, kOwners[i].set, outs[i], sizes[i]); c != kDone) return c;
  }
  *ed = next;
  return kDone;
}

bool NamedChosen(const DbNamed& n) { return n.name[0] != '\0'; }

// ---- Saving -------------------------------------------------------------------------------------------------------

// What a save is to do, settled before anything is written.
struct SavePlan {
  DbItem record;       // the record as it is written
  DbItemKey target;    // the pair it is saved under
  bool rewrite;        // the loaded record is rewritten (else a new one is created)
  bool replaceOther;   // another item holds `target` and is deleted first
  bool connect;        // the four set connections are made again
  bool membersFollow;  // assembly members naming the loaded pair are given the new one
};

struct Batch {
  int step = 0;
  Code failure = kDone;
  // Runs one write; the first failure is kept and the rest are skipped.
  bool Write(DbStatus s, Code message) {
    if (failure != kDone) return false;
    if (s == kDbOkay) s = g_hookItemEditorFault(step);
    ++step;
    if (s != kDbOkay) failure = message;
    return s == kDbOkay;
  }
};

// Makes the record `key` current; 513 when it is gone.
DbStatus FindItem(const DbItemKey& key) { return DbKeyFind(kDbFirst, CODE, &key); }

// Every assembly member that names item `from` is made to name `to`, so
// that a renamed or moved item stays in its assemblies.
void MembersRename(Batch* b, const DbItemKey& from, const DbItemKey& to) {
  for (DbStatus s = DbRecordFirst(kDbFirst, R_ASSY_MEMBER);; s = DbRecordNext(kDbFirst, R_ASSY_MEMBER)) {
    if (s == kDbEnd) return;
    if (!b->Write(s, kMsgDatabaseReadFailed)) return;
    DbAssyMember m;
    if (!b->Write(DbRecordRead(kDbFirst, &m, sizeof m), kMsgDatabaseReadFailed)) return;
    DbItemKey named = KeyOf(m.minSec, m.itemCode);
    if (!SameKey(named, from)) continue;
    m.minSec = to.minSec;
    std::memcpy(m.itemCode, to.itemCode, sizeof m.itemCode);
    if (!b->Write(DbRecordWrite(kDbFirst, &m, sizeof m), kMsgDatabaseWriteFailed)) return;
  }
}

// Disconnects the item from its owner in `set`, then connects it to the
// chosen owner `ownerValue` (none when null).
void Reconnect(Batch* b, const DbItemKey& key, const OwnerSet& o, const void* ownerValue) {
  if (!b->Write(FindItem(key), kMsgRecordNotFound)) return;
  DbStatus member = DbMemberCheck(kDbFirst, o.set);
  if (member == kDbOkay) {
    if (!b->Write(DbMemberTake(kDbFirst, o.set), kMsgSetOwnerFailed)) return;
    if (!b->Write(DbMemberDisconnect(kDbFirst, o.set), kMsgRecordConnectFailed)) return;
  } else if (!b->Write(member == kDbNotMember ? kDbOkay : member, kMsgDatabaseReadFailed)) {
    return;
  }
  if (!ownerValue) return;
  if (!b->Write(DbKeyFind(kDbFirst, o.ownerKey, ownerValue), kMsgRecordNotFound)) return;
  if (!b->Write(DbOwnerMake(kDbFirst, o.set), kMsgSetOwnerFailed)) return;
  if (!b->Write(FindItem(key), kMsgRecordNotFound)) return;
  (void)b->Write(DbMemberConnect(kDbFirst, o.set), kMsgRecordConnectFailed);
}

[[nodiscard]] Code SaveWrite(ItemEditor* ed, const SavePlan& p) {
  DbStatus begin = DbBatchBegin(kDbFirst);
  if (begin != kDbOkay) return kMsgDatabaseWriteFailed;
  Batch b;
  if (p.replaceOther && b.Write(FindItem(p.target), kMsgRecordNotFound))
    (void)b.Write(DbRecordDelete(kDbFirst), kMsgRecordDeleteFailed);
  if (p.rewrite) {
    if (b.Write(FindItem(ed->key), kMsgRecordNotFound))
      (void)b.Write(DbRecordWrite(kDbFirst, &p.record, sizeof p.record), kMsgDatabaseWriteFailed);
  } else {
    (void)b.Write(DbRecordCreate(kDbFirst, R_ITEM, &p.record, sizeof p.record), kMsgDatabaseWriteFailed);
  }
  if (p.connect) {
    const void* owners[4] = {&ed->minor.code, ed->spec3.code ? &ed->spec3.code : nullptr,
                             NamedChosen(ed->matClass) ? ed->matClass.name : nullptr,
                             NamedChosen(ed->jobCost) ? ed->jobCost.name : nullptr};
    for (int i = 0; i < 4; ++i) Reconnect(&b, p.target, kOwners[i], owners[i]);
  }
  if (p.membersFollow) MembersRename(&b, ed->key, p.target);
  const bool ok = b.failure == kDone;
  if (DbBatchEnd(kDbFirst, ok) != kDbOkay && ok) b.failure = kMsgDatabaseWriteFailed;
  ItemFactCacheDrop();
  return b.failure;
}

}  // namespace

Hook<Code(Code message, const char* arg)> g_hookItemEditorAsk("ItemEditorAsk", AskCancel);
Hook<void(const char* text)> g_hookItemEditorWarn("ItemEditorWarn", WarnQuiet);
Hook<DbStatus(int step)> g_hookItemEditorFault("ItemEditorFault", NoFault);

void ItemEditorClear(ItemEditor* ed) {
  const uint8_t unique = ed->unique;
  const int16_t mode = ed->categoryMode;
  const uint16_t system = ed->unitSystem;
  std::memset(ed, 0, sizeof *ed);
  ed->unique = unique;
  ed->categoryMode = mode;
  ed->unitSystem = system;
}

bool ItemEditorCodeValid(const char (&code)[6]) {
  // A printable first character as typed: no blank, no control character.
  const auto first = static_cast<unsigned char>(code[0]);
  if (first <= ' ' || first == 0x7F) return false;
  char c[6];
  std::memcpy(c, code, sizeof c);
  ItemCodeComplete(c);
  return std::strcmp(c, "0000") != 0;
}

Code ItemEditorRead(ItemEditor* ed, int move) {
  DbStatus s;
  if (ed->hasKey && move >= -1 && move <= 1) {
    s = FindItem(ed->key);
    if (s == kDbNotOpen) return kMsgNoDatabase;
    if (s == kDbNotFound) return kMsgRecordNotFound;
    if (s != kDbOkay) return kMsgDatabaseReadFailed;
    if (move == 1) s = DbKeyNext(kDbFirst, CODE);
    if (move == -1) s = DbKeyPrevious(kDbFirst, CODE);
  } else if (move >= 2) {
    s = DbKeyLast(kDbFirst, CODE);
  } else {
    s = DbKeyFirst(kDbFirst, CODE);
  }
  if (s == kDbNotOpen) return kMsgNoDatabase;
  if (s == kDbEnd) return move >= 1 ? kMsgNoNextRecord : kMsgNoPreviousRecord;
  if (s != kDbOkay) return kMsgDatabaseReadFailed;
  return LoadCurrent(ed);
}

void ItemEditorNew(ItemEditor* ed) {
  const int32_t minor = ed->hasKey ? ed->key.minSec : ed->item.minSec;
  std::memset(&ed->item, 0, sizeof ed->item);
  ed->item.minSec = minor;
  ed->hasKey = 0;
  std::memset(&ed->key, 0, sizeof ed->key);
  ed->changed = kItemEditAll;
}

Code ItemEditorSave(ItemEditor* ed, bool ask) {
  if (Code c = ItemDbEditCheck(); c != kDone) return c;
  if (!ItemEditorCodeValid(ed->item.itemCode)) return kMsgInvalidCode;

  // The chosen minor section, as it is in the database now.
  int32_t chosen = 0;
  if (ed->minor.code != 0) {
    DbStatus s = DbKeyFind(kDbFirst, MIN_CODE, &ed->minor.code);
    if (s == kDbOkay)
      chosen = ed->minor.code;
    else if (s != kDbNotFound)
      return kMsgDatabaseReadFailed;
  }
  if (chosen == 0) return kMsgItemNoMinorSection;

  SavePlan p{};
  p.record = ed->item;
  ItemCodeComplete(p.record.itemCode);
  const int32_t startMinSec = p.record.minSec;
  // Saved under the chosen section: a new item, one without a section, and
  // one being moved alike.
  p.record.minSec = chosen;
  p.target = KeyOf(p.record);

  // The loaded record, when it is still there.
  bool loadedExists = false;
  if (ed->hasKey) {
    DbStatus s = FindItem(ed->key);
    if (s == kDbOkay)
      loadedExists = true;
    else if (s != kDbNotFound)
      return kMsgDatabaseReadFailed;
  }
  p.rewrite = loadedExists;
  p.connect = !loadedExists || (ed->changed & kItemEditHeadings) != 0;

  const bool codeChanged = loadedExists && std::memcmp(ed->key.itemCode, p.target.itemCode, sizeof p.target.itemCode);
  if (codeChanged && ask) {
    char arg[16];
    std::memcpy(arg, ed->key.itemCode, sizeof ed->key.itemCode);
    arg[sizeof ed->key.itemCode] = '\0';
    Code a = g_hookItemEditorAsk(kMsgItemCodeCopy, arg);
    if (a == kAnswerCancel) return kCancelled;
    if (a == kAnswerYes) {
      // A copy: the old item stays as it is, a new one is made with the
      // editor's connections.
      p.rewrite = false;
      p.connect = true;
    }
  }

  // Another item under the pair the record goes to is replaced, after asking.
  if (!(p.rewrite && SameKey(p.target, ed->key))) {
    DbStatus s = FindItem(p.target);
    if (s == kDbOkay) {
      if (ask) {
        char arg[8];
        std::memcpy(arg, p.target.itemCode, sizeof p.target.itemCode);
        arg[sizeof p.target.itemCode] = '\0';
        if (g_hookItemEditorAsk(kMsgItemCodeUsed, arg) != kAnswerYes) return kCancelled;
      }
      p.replaceOther = true;
    } else if (s != kDbNotFound) {
      return kMsgDatabaseReadFailed;
    }
  }

  // An item whose section code no longer matches its owner, or whose owner
  // cannot be read, is put where the boxes show it.
  if (!p.connect) {
    DbHeading owner;
    Code c = OwnerRead(ed->key, MINOR_TO_ITEM, &owner, sizeof owner);
    if (startMinSec != chosen || c != kDone || owner.code != chosen) {
      g_hookItemEditorWarn(kItemWrongMinorWarning);
      p.connect = true;
    }
  }

  p.membersFollow = p.rewrite && !SameKey(p.target, ed->key);
  if (Code c = SaveWrite(ed, p); c != kDone) return c;
  ed->item = p.record;
  ed->key = p.target;
  ed->hasKey = 1;
  ed->changed = 0;
  ed->minor.code = chosen;
  return kDone;
}

Code ItemEditorDelete(ItemEditor* ed) {
  if (Code c = ItemDbEditCheck(); c != kDone) return c;
  if (!ed->hasKey || FindItem(ed->key) != kDbOkay) return kMsgItemNotFound;
  const DbItemKey gone = ed->key;

  // The item shown afterwards: the next one, else the previous, else none.
  ItemEditor shown = *ed;
  Code c = ItemEditorRead(&shown, 1);
  if (c != kDone) c = ItemEditorRead(&shown, -1);
  if (c != kDone) {
    ItemEditorClear(&shown);
    ItemEditorNew(&shown);
    shown.item.minSec = gone.minSec;
  }
  *ed = shown;

  if (FindItem(gone) != kDbOkay || DbRecordDelete(kDbFirst) != kDbOkay) return kMsgUnexpectedError;
  ItemFactCacheDrop();
  return kDone;
}

Code ItemEditorHeadingParents(const ItemEditor& ed, int16_t mode, int32_t parents[2]) {
  parents[0] = parents[1] = 0;
  const bool csi = mode == kItemEditByCsi;
  const int32_t code = csi ? ed.minor.code : ed.spec3.code;
  if (code == 0) return kMsgDatabaseReadFailed;
  const int16_t up[2] = {csi ? MAJOR_TO_MINOR : SPEC2_TO_SPEC3, csi ? DIVISION_TO_MAJOR : SPEC1_TO_SPEC2};
  if (DbKeyFind(kDbFirst, csi ? MIN_CODE : MAT3_CODE, &code) != kDbOkay) return kMsgDatabaseReadFailed;
  for (int level = 1; level >= 0; --level) {
    DbHeading h;
    if (DbOwnerFind(kDbFirst, up[1 - level]) != kDbOkay || DbRecordRead(kDbFirst, &h, sizeof h) != kDbOkay) {
      parents[0] = parents[1] = 0;
      return kMsgDatabaseReadFailed;
    }
    parents[level] = h.code;
  }
  return kDone;
}

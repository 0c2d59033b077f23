/*
 * Copies headings, items, formulas and assemblies from one open database into another, driven by a
 * table of passes. DbMergeRun checks and opens both databases and hands them to DbMergePasses,
 * which keeps a write batch open around the passes. PassRun walks the top records by key, and
 * LevelMerge descends through the sets below them, calling itself for each further level. Both
 * rely on the engine's current record and current set owner in each database, so the finds and
 * owner calls before a descent must keep their order. One Merge object carries the replace flag
 * and the commit count from pass to pass.
 */
#include "itemdb/db_merge.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "itemdb/item_db_open.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/settings_dir.h"
#include "platform/os/text.h"

namespace {

constexpr int kSource = kDbFirst;
constexpr int kDest = kDbSecond;

// One level below a pass's top records.
struct Level {
  int16_t type;
  int32_t key;  // 0: no key (assembly members)
  int16_t set;  // the set from the parent
};

// The deepest pass has three levels below its top records; LevelMerge refuses an index outside
// this range.
constexpr int kMaxLevels = 3;

struct Pass {
  int16_t type;
  int32_t key;
  const char* status;
  Level levels[kMaxLevels];
  int levelCount;
};

// The order matters. A source of the earlier schema runs only the leading kEarlierPassCount
// entries, and the first pass that finds records is the one that overwrites.
const Pass kPasses[kMergePassCount] = {
    {R_DIVISION,
     DIV_CODE,
     "Merging Items by CSI",
     {{R_MAJOR_SECTION, MAJ_CODE, DIVISION_TO_MAJOR},
      {R_MINOR_SECTION, MIN_CODE, MAJOR_TO_MINOR},
      {R_ITEM, CODE, MINOR_TO_ITEM}},
     3},
    {R_MAT_SPEC1,
     MAT1_CODE,
     "Merging Items by Name",
     {{R_MAT_SPEC2, MAT2_CODE, SPEC1_TO_SPEC2},
      {R_MAT_SPEC3, MAT3_CODE, SPEC2_TO_SPEC3},
      {R_ITEM, CODE, SPEC3_TO_ITEM}},
     3},
    {R_MAT_CLASS, MC_NAME, "Merging Items by Materials Class", {{R_ITEM, CODE, CLASS_TO_ITEM}}, 1},
    {R_JOB_COST, JC_NAME, "Merging Items by Job Cost", {{R_ITEM, CODE, JOB_COST_TO_ITEM}}, 1},
    {R_TAKEFORM0, TF0_CODE, "Merging small formulas", {}, 0},
    {R_TAKEFORM, TF_CODE, "Merging large formulas", {}, 0},
    {R_ASSEMBLY, A_CODE, "Merging Assemblies", {{R_ASSY_MEMBER, 0, ASSEMBLY_TO_ASSY_MEMBER}}, 1},
};
constexpr int kEarlierPassCount = 3;

// The largest record buffer.
using Buffer = uint8_t[sizeof(DbAssembly)];

// State shared by the passes of one run. The hooks and counts belong to the caller and must
// outlive it.
struct Merge {
  const DbMergeHooks& hooks;
  DbMergeCounts* counts;
  const char* status = "";
  bool replace = true;
  uint32_t sinceCommit = 0;

  bool Ok(DbStatus s) { return s == kDbOkay; }

  // Shows the record and asks for a cancel.
  bool Step(int16_t type, const void* record) {
    // Without a hook the merge runs on and cannot be cancelled.
    if (hooks.step == nullptr) return false;
    return hooks.step(hooks.ctx, {status, type, record, counts->read, counts->written});
  }

  // Counts a write and commits the batch when it is full.
  Code Written() {
    // Write 4096 ends the batch and begins the next, so a batch is open again when the pass goes
    // on. Callers count an overwrite here even when the bytes were equal and nothing was stored.
    ++counts->written;
    if (++sinceCommit < kMergeBatchWrites) return kDone;
    sinceCommit = 0;
    if (!Ok(DbBatchEnd(kDest, true)) || !Ok(DbBatchBegin(kDest))) return kMsgMergeAborted;
    return kDone;
  }

  // Item codes of 1 to 3 characters get leading zeros to 4.
  static void ItemCodeComplete(DbItem* item) {
    // "12" becomes "0012"; an empty code and one of 4 or more characters stay as they are. The
    // whole field is copied back, so the bytes after the code are zero.
    size_t n = strnlen(item->itemCode, sizeof item->itemCode);
    if (n == 0 || n >= 4) return;
    char code[sizeof item->itemCode] = {};
    std::memset(code, '0', 4 - n);
    std::memcpy(code + 4 - n, item->itemCode, n);
    std::memcpy(item->itemCode, code, sizeof code);
  }

  // The destination record with the source record's key becomes current.
  static bool DestFind(int32_t key, const void* buf) { return DbKeyFind(kDest, key, buf) == kDbOkay; }

  // Moves the destination's current record, connected in `set` to another
  // owner, to the set's current owner; the current owner is kept.
  Code Reparent(int16_t set) {
    // Needs the record to move as the current record and the wanted parent as the set's current
    // owner. A record not yet in the set has no old parent to leave and is just connected.
    if (DbMemberCheck(kDest, set) != kDbOkay) return Ok(DbMemberConnect(kDest, set)) ? kDone : kMsgMergeAborted;
    DbAddress current = 0, own = 0;
    // The wanted owner's address is saved before DbMemberTake, because the owner read after it is
    // the one the record hangs under now.
    if (!Ok(DbOwnerGet(kDest, set, &current)) || !Ok(DbMemberTake(kDest, set)) || !Ok(DbOwnerGet(kDest, set, &own)))
      return kMsgMergeAborted;
    if (own != current) {
      // The record must leave its old owner first; then the wanted owner is made current again and
      // the record connected there.
      if (!Ok(DbMemberDisconnect(kDest, set))) return kMsgMergeAborted;
      if (!Ok(DbOwnerPut(kDest, set, current)) || !Ok(DbMemberConnect(kDest, set))) return kMsgMergeAborted;
      return kDone;
    }
    // Already under the right parent: only the current owner is put back, which the caller's loop
    // over the source members goes on using.
    return Ok(DbOwnerPut(kDest, set, current)) ? kDone : kMsgMergeAborted;
  }

  // The members of the destination's current owner of `set`, as bytes.
  static Code MembersOf(int16_t set, size_t size, std::vector<std::string>* out) {
    out->clear();
    for (DbStatus s = DbMemberFirst(kDest, set); s != kDbEnd; s = DbMemberNext(kDest, set)) {
      // Read into a buffer large enough for the largest record, of which only the type's own size
      // is kept for comparing.
      Buffer b;
      if (s != kDbOkay || DbRecordRead(kDest, b, sizeof b) != kDbOkay) return kMsgMergeAborted;
      out->emplace_back(reinterpret_cast<const char*>(b), size);
    }
    return kDone;
  }

  // The members of `set` under the current owners of both databases.
  Code LevelMerge(const Pass& pass, int at) {
    // The caller has made the parent records current owners of this level's set in both databases.
    // Source members are then taken one by one, and each is merged with its whole subtree before
    // the next.
    if (at < 0 || at >= kMaxLevels) return kMsgMergeAborted;
    const Level& level = pass.levels[at];
    const size_t size = kRecordBufferSizes[level.type - kFirstRecordType];
    std::vector<std::string> pool;  // members without key already in the destination
    if (level.key == 0) {
      // Taken before anything is appended, so that members added by this loop cannot answer later
      // source members. With A in the destination and A, A, B in the source, the first A is
      // matched and the second A and B are added.
      if (Code c = MembersOf(level.set, size, &pool); c != kDone) return c;
    }
    for (DbStatus s = DbMemberFirst(kSource, level.set); s != kDbEnd; s = DbMemberNext(kSource, level.set)) {
      Buffer b{};
      if (s != kDbOkay || DbRecordRead(kSource, b, sizeof b) != kDbOkay) return kMsgMergeAborted;
      // Must come before the lookup, the comparison and the write, so that all three use the
      // completed code.
      if (level.type == R_ITEM) ItemCodeComplete(reinterpret_cast<DbItem*>(b));
      ++counts->read;
      // The record at which the user cancels is counted as read but not merged.
      if (Step(level.type, b)) return kCancelled;
      if (level.key == 0) {
        bool equal = false;
        for (std::string& m : pool)
          if (!m.empty() && std::memcmp(m.data(), b, size) == 0) {
            m.clear();  // each destination member answers one source member
            equal = true;
            break;
          }
        if (equal) continue;
        if (!Ok(DbRecordCreateConnected(kDest, level.type, b, size, 1, &level.set))) return kMsgMergeAborted;
        if (Code c = Written(); c != kDone) return c;
        continue;
      }
      // The key search covers the whole destination, not just the current parent's members, so a
      // record found here may hang under another parent.
      if (!DestFind(level.key, b)) {
        if (!Ok(DbRecordCreateConnected(kDest, level.type, b, size, 1, &level.set))) return kMsgMergeAborted;
        if (Code c = Written(); c != kDone) return c;
      } else if (replace) {
        // An overwrite with the same bytes is counted, not written again.
        Buffer d{};
        if (!Ok(DbRecordRead(kDest, d, sizeof d))) return kMsgMergeAborted;
        // The comparison avoids storing an identical record, but the parent is still checked
        // below, since it may differ when the bytes do not.
        if (std::memcmp(d, b, size) != 0 && !Ok(DbRecordWrite(kDest, b, size))) return kMsgMergeAborted;
        if (Code c = Written(); c != kDone) return c;
        if (Code c = Reparent(level.set); c != kDone) return c;
      } else if (DbMemberCheck(kDest, level.set) != kDbOkay) {
        // With the replace flag off, the record keeps its contents and any parent it has in this
        // set; it only gains a missing connection.
        if (!Ok(DbMemberConnect(kDest, level.set))) return kMsgMergeAborted;
      }
      if (at + 1 < pass.levelCount && at + 1 < kMaxLevels) {
        const int16_t below = pass.levels[at + 1].set;
        // The steps above may have moved the destination's current record, so it is found again
        // before it becomes the owner for the next level. The source's current record is still the
        // one just read.
        if (!DestFind(level.key, b) || !Ok(DbOwnerMake(kDest, below)) || !Ok(DbOwnerMake(kSource, below)))
          return kMsgMergeAborted;
        if (Code c = LevelMerge(pass, at + 1); c != kDone) return c;
      }
    }
    return kDone;
  }

  // A formula code the destination holds in either formula type.
  static bool FormulaCodeTaken(const void* buf) {
    // Both formula passes ask this, so a large formula is also left out when the small formula
    // pass has just added its code.
    return DbKeyFind(kDest, TF0_CODE, buf) == kDbOkay || DbKeyFind(kDest, TF_CODE, buf) == kDbOkay;
  }

  Code PassRun(const Pass& pass) {
    const size_t size = kRecordBufferSizes[pass.type - kFirstRecordType];
    const bool formula = pass.type == R_TAKEFORM0 || pass.type == R_TAKEFORM;
    DbStatus s = DbKeyFirst(kSource, pass.key);
    if (s == kDbEnd) return kDone;  // an empty pass leaves the replace flag as it is
    status = pass.status;
    for (; s != kDbEnd; s = DbKeyNext(kSource, pass.key)) {
      Buffer b{};
      if (s != kDbOkay || DbRecordRead(kSource, b, sizeof b) != kDbOkay) return kMsgMergeAborted;
      ++counts->read;
      if (Step(pass.type, b)) return kCancelled;
      bool have = formula ? FormulaCodeTaken(b) : DestFind(pass.key, b);
      // A top record already present is left as it is, but the levels below it are still merged.
      if (!have) {
        if (!Ok(DbRecordCreate(kDest, pass.type, b, size))) return kMsgMergeAborted;
        if (Code c = Written(); c != kDone) return c;
      }
      if (pass.levelCount > 0) {
        const int16_t below = pass.levels[0].set;
        // The find also covers a record created just above. Both owners must be set before
        // LevelMerge, which reads the members of one and connects to the other.
        if (!DestFind(pass.key, b) || !Ok(DbOwnerMake(kDest, below)) || !Ok(DbOwnerMake(kSource, below)))
          return kMsgMergeAborted;
        if (Code c = LevelMerge(pass, 0); c != kDone) return c;
      }
    }
    // If pass 1 finds divisions, an item that pass 2 meets again keeps what pass 1 wrote and only
    // gains its missing connection. If the source has no divisions, pass 2 overwrites instead.
    replace = false;
    return kDone;
  }
};

// Opens `name` as database 0 or 1 for the merge, with every record type and
// set locked exclusively.
DbStatus MergeOpen(const char* name, int db) {
  char path[2048];
  if (DbNameIsServer(name)) {
    // TextCopy's result is compared with the full length, so a name that does not fit is refused
    // instead of opened cut short.
    if (TextCopy(path, sizeof path, name) != std::strlen(name)) return kDbOpenError;
  } else if (!PathFromOld(name, nullptr, path, sizeof path)) {
    return kDbOpenError;
  }
  if (DbStatus s = DbStart(); s != kDbOkay) return s;
  DbStatus s = db == kDbFirst ? DbOpen(path, "x") : DbOpenSecond(path, "x");
  if (s != kDbOkay) return s;
  // One slot fewer than all types and sets: at least one record type must have buffer size 0 and
  // be skipped below.
  DbLockRequest table[kRecordTypeCount - 1 + kSetCount];
  int n = 0;
  for (int t = 0; t < kRecordTypeCount; ++t)
    if (kRecordBufferSizes[t] != 0) table[n++] = {static_cast<int16_t>(kFirstRecordType + t), 'x'};
  for (int k = 0; k < kSetCount; ++k) table[n++] = {SetNumber(k), 'x'};
  if ((s = DbSetLockWait(db, 1)) != kDbOkay) return s;
  return DbLockGroup(db, n, table);
}

}  // namespace

// An index outside the table gives an empty text.
const char* DbMergePassText(int pass) { return pass >= 0 && pass < kMergePassCount ? kPasses[pass].status : ""; }

void DbMergeShownText(int16_t type, const void* record, char* code, size_t codeSize, char* name, size_t nameSize) {
  auto text = [](char* out, size_t size, const char* field, size_t n) {
    // The precision stops at the field's end, so a field filled to its last byte without a
    // terminator is read no further.
    std::snprintf(out, size, "%.*s", static_cast<int>(strnlen(field, n)), field);
  };
  // Materials classes and job costs have no code and leave it empty; an unknown type leaves both
  // empty. Both outputs need room for at least one character.
  code[0] = name[0] = '\0';
  switch (type) {
    case R_DIVISION:
    case R_MAJOR_SECTION:
    case R_MINOR_SECTION:
    case R_MAT_SPEC1:
    case R_MAT_SPEC2:
    case R_MAT_SPEC3: {
      DbHeading h;
      std::memcpy(&h, record, sizeof h);
      std::snprintf(code, codeSize, "%ld", static_cast<long>(h.code));
      text(name, nameSize, h.name, sizeof h.name);
      break;
    }
    case R_MAT_CLASS:
    case R_JOB_COST: {
      DbNamed n;
      std::memcpy(&n, record, sizeof n);
      text(name, nameSize, n.name, sizeof n.name);
      break;
    }
    case R_ITEM: {
      DbItem it;
      std::memcpy(&it, record, sizeof it);
      text(code, codeSize, it.itemCode, sizeof it.itemCode);
      text(name, nameSize, it.descrip, sizeof it.descrip);
      break;
    }
    case R_TAKEFORM0:
    case R_TAKEFORM: {
      DbTakeForm0 f;
      // Both formula types are read through the small one's layout, so only the part before its
      // bytes is copied.
      std::memcpy(&f, record, offsetof(DbTakeForm0, bytes));
      std::snprintf(code, codeSize, "%ld", static_cast<long>(f.code));
      text(name, nameSize, f.name, sizeof f.name);
      break;
    }
    case R_ASSEMBLY: {
      const auto* a = static_cast<const DbAssembly*>(record);
      text(code, codeSize, a->code, sizeof a->code);
      text(name, nameSize, a->name, sizeof a->name);
      break;
    }
    case R_ASSY_MEMBER: {
      DbAssyMember m;
      std::memcpy(&m, record, sizeof m);
      std::snprintf(code, codeSize, "%ld", static_cast<long>(m.minSec));
      text(name, nameSize, m.descrip, sizeof m.descrip);
      break;
    }
    default:
      break;
  }
}

Code DbMergePasses(bool earlier, const DbMergeHooks& hooks, DbMergeCounts* counts) {
  *counts = {};
  Merge m{hooks, counts};
  if (DbBatchBegin(kDest) != kDbOkay) return kMsgMergeAborted;
  Code c = kDone;
  // The member pool in LevelMerge allocates; catching here lets the batch below still be ended.
  try {
    for (int p = 0; p < (earlier ? kEarlierPassCount : kMergePassCount) && c == kDone; ++p) {
      c = m.PassRun(kPasses[p]);
      if (c == kDone) ++counts->passes;
    }
  } catch (const std::bad_alloc&) {
    c = kOutOfMemory;
  }
  // Runs after a cancel or failure too, which keeps the records merged so far. An error here is
  // reported only if nothing went wrong earlier.
  if (DbBatchEnd(kDest, true) != kDbOkay && c == kDone) c = kMsgMergeAborted;
  // A last call without a record lets the display show the final counts; its answer is ignored.
  if (c == kDone) m.Step(0, nullptr);
  return c;
}

Code DbMergeRun(const char* source, const char* dest, bool reopen, const DbMergeHooks& hooks, DbMergeCounts* counts,
                const char** who) {
  *counts = {};
  *who = "";
  (void)ItemDbClose();
  Code c = kDone;
  bool earlier = false;
  Code check = ItemDbSchemaCheck(source);
  if (check == kMsgNotOurDatabase) {
    *who = source;
    c = kMsgNotOurDatabase;
  } else if (check == kMsgDatabaseTooOld) {
    // An older source is accepted with fewer passes, while an older destination is refused below.
    earlier = true;
  } else if (check != kDone) {
    c = check == kNotFound ? kMsgMergeSourceOpen : check;
  }
  if (c == kDone && MergeOpen(source, kDbFirst) != kDbOkay) c = kMsgMergeSourceOpen;
  if (c == kDone) {
    check = ItemDbSchemaCheck(dest);
    if (check == kMsgNotOurDatabase) {
      *who = dest;
      c = kMsgNotOurDatabase;
    } else if (check == kMsgDatabaseTooOld) {
      c = kMsgMergeOldDest;
    } else if (check != kDone) {
      c = check == kNotFound ? kMsgMergeDestOpen : check;
    }
  }
  bool second = false;
  if (c == kDone) {
    second = MergeOpen(dest, kDbSecond) == kDbOkay;
    if (!second) c = kMsgMergeDestOpen;
  }
  if (c == kDone) c = DbMergePasses(earlier, hooks, counts);
  // The second database is closed before the locks are released and the first one closed. A
  // refused or cancelled run comes through here as well.
  if (second) (void)DbCloseSecond(kDbSecond);
  DbRelease();
  DbClose();
  // Done after a failure too; its result does not change the code returned.
  if (reopen) (void)ItemDbStartupOpen();
  return c;
}

// The engine's public calls: the setup, and each database call forwarded to
// the backend that opened the database it names.
#include "platform/dbengine/db_engine.h"

#include <cstring>

#include "platform/dbengine/db_backend.h"

namespace {

// Longest accepted texts in bytes, without the terminator, for which the arrays in Engine add one.
constexpr size_t kMaxPath = 1000;
constexpr size_t kMaxUserId = 15;

// A null `backend` marks the slot as closed. `state` belongs to the backend; the engine only
// stores it and hands it back.
struct Slot {
  const DbBackend* backend;
  void* state;
};

// All the engine remembers, in one object so that DbStop can reset it with one assignment. As a
// global it starts zeroed: not started, no callback, both slots closed.
struct Engine {
  bool started;
  char userId[kMaxUserId + 1];
  char transactionFile[kMaxPath + 1];
  void (*errorFn)(void* ctx, DbStatus status);
  void* errorCtx;
  Slot slot[2];
};
Engine g_engine;

// kDbCurrent stands for the first database. DB_FORWARD passes the number on unmapped, so
// DbSlotState maps it again when a backend asks for its state.
int SlotIndex(int db) { return db == kDbCurrent ? kDbFirst : db; }

// Null for a number outside the two slots and for a closed slot alike, so callers need only one
// test.
const DbBackend* BackendOf(int db) {
  db = SlotIndex(db);
  if (db != kDbFirst && db != kDbSecond) return nullptr;
  return g_engine.slot[db].backend;
}

// A null name is not a server name and therefore goes to the SQLite backend.
const DbBackend* BackendFor(const char* name) { return DbNameIsServer(name) ? &kDbServerBackend : &kDbSqliteBackend; }

DbStatus OpenSlot(int slot, const char* name, const char* type) {
  if (!g_engine.started) return DbReport(kDbNotStarted);
  if (g_engine.slot[slot].backend) return DbReport(kDbNotClosed);
  const DbBackend* b = BackendFor(name);
  void* state = nullptr;
  // The slot is filled only after open succeeds. Until then DbSlotState finds nothing for this
  // number, so the backend hands its state back through the pointer.
  DbStatus s = b->open(name, type, &state);
  if (s != kDbOkay) return DbReport(s);
  g_engine.slot[slot] = {b, state};
  return kDbOkay;
}

DbStatus CloseSlot(int slot) {
  Slot& sl = g_engine.slot[slot];
  if (!sl.backend) return kDbOkay;
  // The slot is cleared after close, so the backend can still find its state meanwhile, and it is
  // cleared even when close fails: a failed close cannot be repeated. The status is left for the
  // caller to report.
  DbStatus s = sl.backend->close(sl.state);
  sl = {};
  return s;
}

// `prefix` must be lower case. The end of a shorter name counts as a mismatch, so nothing past it
// is read.
bool PrefixIs(const char* name, const char* prefix) {
  for (; *prefix; ++name, ++prefix) {
    char c = *name;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

}  // namespace

// The forwarding of a call on database `db`: kDbNotOpen when no database is
// open under that number.
#define DB_FORWARD(fn, ...)            \
  const DbBackend* b = BackendOf(db);  \
  if (!b) return DbReport(kDbNotOpen); \
  return b->fn(db, __VA_ARGS__)

void* DbSlotState(int db, const DbBackend* backend) {
  db = SlotIndex(db);
  if (db != kDbFirst && db != kDbSecond) return nullptr;
  const Slot& s = g_engine.slot[db];
  // The comparison keeps a backend from taking the other one's state for its own when the number
  // belongs to a database the other opened.
  return s.backend == backend ? s.state : nullptr;
}

DbStatus DbReport(DbStatus status) {
  // Only negative statuses reach the callback; kDbOkay and positive ones are just returned, so
  // callers can wrap any result in this call.
  if (status < 0 && g_engine.errorFn) g_engine.errorFn(g_engine.errorCtx, status);
  return status;
}

bool DbNameIsServer(const char* name) {
  // The connection-string reader tests for the same two prefixes. The two places must agree, or a
  // name sent to the server backend would be answered there with kDbConnNotServer.
  return name && (PrefixIs(name, "postgresql://") || PrefixIs(name, "postgres://"));
}

// ---- Setup --------------------------------------------------------------------------------------------------------

DbStatus DbStart() {
  g_engine.started = true;
  return kDbOkay;
}

void DbStop() {
  // Closing comes before the reset, because the reset wipes the slots and the callback that a
  // failed close is reported to.
  DbClose();
  g_engine = Engine{};
}

// Takes 1 to 15 ASCII letters and digits; "ab_1" gives kDbBadUserId. The id is copied only after
// all checks, so a refused one leaves the former in place.
DbStatus DbSetUserId(const char* id) {
  if (!id || !*id) return DbReport(kDbNoUserId);
  size_t n = std::strlen(id);
  if (n > kMaxUserId) return DbReport(kDbBadUserId);
  for (size_t i = 0; i < n; ++i) {
    char c = id[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return DbReport(kDbBadUserId);
  }
  std::memcpy(g_engine.userId, id, n + 1);
  return kDbOkay;
}

// Accepts the one mode 4 and stores nothing.
DbStatus DbSetLockManagerMode(int mode) { return mode == 4 ? kDbOkay : DbReport(kDbBadLockManager); }

// A null fn turns reporting off and drops ctx with it. DbStop also removes the callback.
void DbSetErrorCallback(void (*fn)(void* ctx, DbStatus status), void* ctx) {
  g_engine.errorFn = fn;
  g_engine.errorCtx = fn ? ctx : nullptr;
}

DbStatus DbSetTransactionFile(const char* path) {
  if (!path) return DbReport(kDbInvalidPointer);
  size_t n = std::strlen(path);
  if (n > kMaxPath) return DbReport(kDbPathTooLong);
  // Copies the terminator too; n is at most 1000 and the array holds 1001 bytes. A refused path
  // leaves the former one.
  std::memcpy(g_engine.transactionFile, path, n + 1);
  return kDbOkay;
}

// ---- Databases ----------------------------------------------------------------------------------------------------

DbStatus DbCreate(const char* name, const char* dictionary, size_t size) {
  // No slot is involved: the name alone picks the backend, as it does in DbDictionaryFetch.
  return BackendFor(name)->create(name, dictionary, size);
}

DbStatus DbDictionaryFetch(const char* name, char* buf, size_t size, size_t* got) {
  // Cleared before any check, so a caller that gets a failure from here reads a length of 0.
  if (got) *got = 0;
  if (!buf || !got) return DbReport(kDbInvalidPointer);
  const DbBackend* b = BackendFor(name);
  // The one table entry tested for null. The others are called untested, so a backend has to fill
  // them all.
  if (!b->dictionaryFetch) return DbReport(kDbInvalidDatabase);
  return b->dictionaryFetch(name, buf, size, got);
}

DbStatus DbOpen(const char* name, const char* type) { return OpenSlot(kDbFirst, name, type); }

DbStatus DbOpenSecond(const char* name, const char* type) { return OpenSlot(kDbSecond, name, type); }

DbStatus DbCloseSecond(int db) {
  // Takes kDbSecond only; the first database is closed through DbClose, which closes both.
  if (db != kDbSecond || !g_engine.slot[kDbSecond].backend) return DbReport(kDbNotOpen);
  return DbReport(CloseSlot(kDbSecond));
}

DbStatus DbRelease() {
  for (int db = kDbFirst; db <= kDbSecond; ++db)
    if (const DbBackend* b = BackendOf(db)) b->release(db);
  return kDbOkay;
}

DbStatus DbClose() {
  DbStatus s = kDbOkay;
  // The second database closes first. A failure does not stop the loop, and if both fail the first
  // database's status is the one returned. Closed slots give kDbOkay, so a repeated call does no
  // harm.
  for (int slot = kDbSecond; slot >= kDbFirst; --slot)
    if (DbStatus c = CloseSlot(slot); c != kDbOkay) s = c;
  return DbReport(s);
}

const DbSchema* DbSchemaOf(int db) {
  const DbBackend* b = BackendOf(db);
  return b ? b->schemaOf(db) : nullptr;
}

// False for a closed number as well, since BackendOf then gives null.
bool DbIsServer(int db) { return BackendOf(db) == &kDbServerBackend; }

// ---- Locks --------------------------------------------------------------------------------------------------------

DbStatus DbSetLockWait(int db, int seconds) { DB_FORWARD(setLockWait, seconds); }
DbStatus DbLockGroup(int db, int count, const DbLockRequest* requests) { DB_FORWARD(lockGroup, count, requests); }
DbStatus DbFreeSetLock(int db, int16_t set) { DB_FORWARD(freeSetLock, set); }
DbStatus DbFreeRecordLock(int db, int16_t type) { DB_FORWARD(freeRecordLock, type); }
DbStatus DbLockState(int db, int16_t number, char* state) { DB_FORWARD(lockState, number, state); }

DbStatus DbLockRecordType(int db, int16_t type, const char* mode) {
  // The mode is exactly "r" or "x"; "rx" fails on mode[1]. An empty string fails on mode[0],
  // before mode[1] is read. A bad mode gives kDbInvalidLock even when the database is not open.
  if (!mode || (mode[0] != 'r' && mode[0] != 'x') || mode[1]) return DbReport(kDbInvalidLock);
  DbLockRequest r{type, mode[0]};
  return DbLockGroup(db, 1, &r);
}

// ---- Keys ---------------------------------------------------------------------------------------------------------

DbStatus DbKeyFind(int db, int32_t field, const void* value) { DB_FORWARD(keyFind, field, value); }
// The four key moves share the backend's keyMove and differ only in the direction passed.
DbStatus DbKeyFirst(int db, int32_t field) { DB_FORWARD(keyMove, field, kDbMoveFirst); }
DbStatus DbKeyLast(int db, int32_t field) { DB_FORWARD(keyMove, field, kDbMoveLast); }
DbStatus DbKeyNext(int db, int32_t field) { DB_FORWARD(keyMove, field, kDbMoveNext); }
DbStatus DbKeyPrevious(int db, int32_t field) { DB_FORWARD(keyMove, field, kDbMovePrevious); }

// ---- Records ------------------------------------------------------------------------------------------------------

DbStatus DbRecordRead(int db, void* buf, size_t size) { DB_FORWARD(recordRead, buf, size); }
DbStatus DbRecordWrite(int db, const void* buf, size_t size) { DB_FORWARD(recordWrite, buf, size); }
DbStatus DbRecordCreate(int db, int16_t type, const void* buf, size_t size) {
  DB_FORWARD(recordCreate, type, buf, size);
}
DbStatus DbRecordCreateConnected(int db, int16_t type, const void* buf, size_t size, int count, const int16_t* sets) {
  DB_FORWARD(recordCreateConnected, type, buf, size, count, sets);
}
// Written out because DB_FORWARD puts a comma after db and so needs at least one more argument.
// DbBatchBegin and DbBulkEnd do the same.
DbStatus DbRecordDelete(int db) {
  const DbBackend* b = BackendOf(db);
  if (!b) return DbReport(kDbNotOpen);
  return b->recordDelete(db);
}
// First and next share recordMove: true starts at the first record, false goes on to the next. The
// member calls use memberMove the same way.
DbStatus DbRecordFirst(int db, int16_t type) { DB_FORWARD(recordMove, type, true); }
DbStatus DbRecordNext(int db, int16_t type) { DB_FORWARD(recordMove, type, false); }
DbStatus DbRecordCurrent(int db, DbAddress* address, int16_t* type) { DB_FORWARD(recordCurrent, address, type); }

// ---- Sets ---------------------------------------------------------------------------------------------------------

DbStatus DbOwnerCheck(int db, int16_t set) { DB_FORWARD(ownerCheck, set); }
DbStatus DbOwnerMake(int db, int16_t set) { DB_FORWARD(ownerMake, set); }
DbStatus DbOwnerFind(int db, int16_t set) { DB_FORWARD(ownerFind, set); }
DbStatus DbOwnerGet(int db, int16_t set, DbAddress* address) { DB_FORWARD(ownerGet, set, address); }
DbStatus DbOwnerPut(int db, int16_t set, DbAddress address) { DB_FORWARD(ownerPut, set, address); }
DbStatus DbMemberFirst(int db, int16_t set) { DB_FORWARD(memberMove, set, true); }
DbStatus DbMemberNext(int db, int16_t set) { DB_FORWARD(memberMove, set, false); }
DbStatus DbMemberCheck(int db, int16_t set) { DB_FORWARD(memberCheck, set); }
DbStatus DbMemberTake(int db, int16_t set) { DB_FORWARD(memberTake, set); }
DbStatus DbMemberConnect(int db, int16_t set) { DB_FORWARD(memberConnect, set); }
DbStatus DbMemberDisconnect(int db, int16_t set) { DB_FORWARD(memberDisconnect, set); }

// ---- Checking and batches -----------------------------------------------------------------------------------------

DbStatus DbCheck(int db, long* problems) { DB_FORWARD(check, problems); }
DbStatus DbSchemaCompare(int db, void (*fn)(void* ctx, const char* what, const char* type, const char* name), void* ctx,
                         long* differences) {
  DB_FORWARD(schemaCompare, fn, ctx, differences);
}
DbStatus DbBatchBegin(int db) {
  const DbBackend* b = BackendOf(db);
  if (!b) return DbReport(kDbNotOpen);
  return b->batchBegin(db);
}
DbStatus DbBatchEnd(int db, bool commit) { DB_FORWARD(batchEnd, commit); }
DbStatus DbBulkBegin(int db, int16_t type, bool* on) {
  // Set before the forwarding, which returns from the function, so *on is false also when the
  // database is not open.
  if (on) *on = false;
  DB_FORWARD(bulkBegin, type, on);
}
DbStatus DbBulkEnd(int db) {
  const DbBackend* b = BackendOf(db);
  if (!b) return DbReport(kDbNotOpen);
  return b->bulkEnd(db);
}

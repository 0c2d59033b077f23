// Inside the server backend: the state of a database open on a PostgreSQL
// server and the helpers shared by db_pg.cpp (connection, locks, batches,
// checks) and db_pg_navigate.cpp (keys, records, sets).
//
// Tables, made from the schema (names from numbers only; values always bound
// as parameters, in binary):
//   dbmeta(k text PRIMARY KEY, v bigint)   'seq' last connect sequence,
//                                         'lock' the advisory lock key,
//                                         'format' kDbFormat
//   dbschema(id integer PRIMARY KEY, dictionary bytea)   row 1: the dictionary
//   r<t>(id integer PRIMARY KEY, buf bytea, f<k>..., o<s> bigint, q<s> bigint)
//     as in the embedded backend: long -> integer, short -> smallint,
//     double -> double precision (NaN stored as NULL), text and bytes ->
//     bytea (texts up to their NUL), so keys compare as unsigned bytes
//     whatever the server's encoding and collation.
//   r<t>_k<k>, r<t>_s<s>: the same key and set indexes.
//
// Locks: session advisory locks on the 'lock' key: shared for 'r', exclusive
// for 'x' (or any lock group of a database opened "x" or "o"). Tried without
// waiting, retried for the lock wait, never held while waiting.
//
// While a lock is held nobody else writes, so walks read ahead in pages: a
// page is the result of one query (up to `limit` rows from the cursor's
// place on), and each step takes its next row. Own writes drop every page.
#pragma once

#include <libpq-fe.h>

#include <cstdint>

#include "platform/dbengine/db_backend.h"

inline constexpr int64_t kPgFormat = 1;
inline constexpr int64_t kPgMaxRow = (1 << 24) - 1;
inline constexpr int kPgMaxParams = 2 * kDbMaxFields + 2 * kDbMaxSets + 8;

inline constexpr uint8_t kPgLockNone = 0;
inline constexpr uint8_t kPgLockShared = 1;
inline constexpr uint8_t kPgLockExclusive = 2;

// Fixed statements by slot.
enum : int {
  kPgBegin,
  kPgCommit,
  kPgRollback,
  kPgTryShared,
  kPgTryExclusive,
  kPgUnlockAll,
  kPgUpgrade,   // shared to exclusive without letting the shared lock go first
  kPgLockHeld,  // the lock is held by this very session (no pooling proxy between)
  kPgMetaGet,
  kPgMetaSet,
  kPgSchemaGet,
  kPgFixedCount
};
enum : int {
  kPgTGet,
  kPgTInsert,
  kPgTInsertMember,
  kPgTUpdate,
  kPgTUpdateBuffer,
  kPgTDelete,
  kPgTFirst,
  kPgTNext,
  kPgTMembership,
  kPgTExists,
  kPgTOpCount
};
enum : int { kPgKFind, kPgKFirst, kPgKLast, kPgKNext, kPgKPrev, kPgKOpCount };
enum : int { kPgSFirst, kPgSNext, kPgSAny, kPgSConnect, kPgSDisconnect, kPgSMany, kPgSOpCount };

// Parameters in the binary format, with their types.
struct PgParams {
  int count;
  const char* values[kPgMaxParams];
  int lengths[kPgMaxParams];
  int formats[kPgMaxParams];
  Oid types[kPgMaxParams];
  uint8_t store[kDbMaxRecordBytes * 2 + kPgMaxParams * 8];
  size_t used;

  void Int2(int16_t v);
  void Int4(int32_t v);
  void Int8(int64_t v);
  void Float8(double v);
  void Bytes(const void* p, size_t n);
  // An int8[] in the array's binary form.
  void Int8Array(const int64_t* v, int n);
  void Null(Oid type);
};

// Rows read ahead: rows next..end-1 of res, `next` the one the next step
// takes. A final page is the walk's last (fewer rows came than were asked
// for). A shared page is a slice of a set's member cache, which owns res.
struct PgPage {
  PGresult* res;
  int next;
  int end;
  int limit;  // rows asked for
  int8_t dir;
  uint8_t final;
  uint8_t shared;
};

// The members of several owners of one set, read in one query when a walk
// over those owners (the page it took them from) makes the members of each
// wanted in turn: each owner's complete member list is a slice of res.
inline constexpr int kPgCacheOwners = 64;
struct PgMemberCache {
  PGresult* res;
  int count;
  DbAddress owners[kPgCacheOwners];
  int begin[kPgCacheOwners], end[kPgCacheOwners];
};

struct PgKeyCursor {
  uint8_t placed;
  PgPage page;
  int64_t row;
  uint8_t value[kDbMaxKeyBytes];
};

struct PgSetCurrency {
  DbAddress owner;
  int64_t member;
  uint8_t placed;
  PgPage page;
  int64_t seq;
  uint8_t value[kDbMaxKeyBytes];
};

struct PgCurrentRecord {
  int type;  // -1: none
  int64_t row;
  uint32_t known;
  DbAddress owner[kDbMaxSets];
  int64_t seq[kDbMaxSets];
  uint8_t buf[kDbMaxRecordBytes];
};

inline constexpr int kPgKnownOwners = 4096;

struct PgState {
  PGconn* conn;
  int backendPid;
  DbStatus lost;  // a network status once the connection failed; every call answers it
  char openType;
  int lockWait;
  uint8_t lock;
  uint8_t batch;
  uint8_t seqDirty;
  int64_t lockKey;
  uint8_t schemaLoaded;
  int64_t seq;
  char entry[kDbMaxRecordTypes + kDbMaxSets];
  DbSchema schema;
  uint8_t memberSetCount[kDbMaxRecordTypes];
  uint8_t memberSets[kDbMaxRecordTypes][kDbMaxSets];
  uint8_t needsColumn[kDbMaxRecordTypes][kDbMaxFields];
  uint8_t setColumn[kDbMaxSets];
  int systemType;
  uint8_t preparedFixed[kPgFixedCount];
  uint8_t* prepared;  // per slot from kPgFixedCount on: prepared on the server
  int slotKey, slotSet, slotCount;
  PgPage typePage[kDbMaxRecordTypes];
  int64_t typeCursor[kDbMaxRecordTypes];
  PgSetCurrency sets[kDbMaxSets];
  PgMemberCache memberCache[kDbMaxSets];
  uint16_t keySlot[kDbMaxRecordTypes][kDbMaxFields];
  int keyCount;
  PgKeyCursor* keys;
  PgCurrentRecord cur;
  DbAddress knownOwner[kPgKnownOwners];
  // A bulk load: rows of one type kept here as COPY text, sent at its end
  // or before any other statement.
  uint8_t bulk;
  int bulkType;
  int64_t bulkNextId;
  char* bulkText;
  size_t bulkSize, bulkCapacity;
};

inline DbAddress& PgKnownOwnerSlot(PgState* d, DbAddress a) {
  return d->knownOwner[(a ^ (a >> 24) * 0x9E37u) % kPgKnownOwners];
}
inline void PgKnownOwnersForget(PgState* d) {
  for (DbAddress& a : d->knownOwner) a = 0;
}
inline DbAddress PgAddressOf(int type, int64_t row) {
  return (static_cast<uint32_t>(type) << 24) | static_cast<uint32_t>(row);
}
inline int PgAddressType(DbAddress a) { return static_cast<int>(a >> 24); }
inline int64_t PgAddressRow(DbAddress a) { return static_cast<int64_t>(a & 0xFFFFFF); }

PgState* PgStateOf(int db);

// Runs statement `slot` (prepared from `sql` on first use) with `p`; the
// result (cleared by the caller) or null with *status set. A statement that
// fails inside a batch undoes only itself. Sends a pending bulk load first.
PGresult* PgRun(PgState* d, int slot, const char* sql, const PgParams& p, bool writing, DbStatus* status);
// As PgRun for a statement that returns nothing the caller needs.
DbStatus PgRunDone(PgState* d, int slot, const char* sql, const PgParams& p, bool writing);
// The engine status of a failed result (null: the connection's state).
DbStatus PgStatusOf(PgState* d, const PGresult* res, bool writing);
// The fixed statements' text.
const char* PgFixedSql(int slot);
// Sends the rows a bulk load holds.
DbStatus PgBulkFlush(PgState* d);

// Binary values of a result.
int64_t PgInt(const PGresult* res, int row, int col);
void PgPageDrop(PgPage* page);
// Drops every page (before and after own writes).
void PgPagesDrop(PgState* d);
// Drops set s's member cache (and the page that is a slice of it).
void PgMemberCacheDrop(PgState* d, int s);
// Re-reads the current record after the locks were taken again.
void PgCurrentRefresh(PgState* d);

DbStatus PgSeqStore(PgState* d);
DbStatus PgReadCheck(PgState* d);
DbStatus PgWriteCheck(PgState* d);

// Keys, records and sets (db_pg_navigate.cpp).
DbStatus PgKeyFind(int db, int32_t field, const void* value);
DbStatus PgKeyMove(int db, int32_t field, int move);
DbStatus PgRecordRead(int db, void* buf, size_t size);
DbStatus PgRecordWrite(int db, const void* buf, size_t size);
DbStatus PgRecordCreate(int db, int16_t type, const void* buf, size_t size);
DbStatus PgRecordCreateConnected(int db, int16_t type, const void* buf, size_t size, int count, const int16_t* sets);
DbStatus PgRecordDelete(int db);
DbStatus PgRecordMove(int db, int16_t type, bool first);
DbStatus PgRecordCurrent(int db, DbAddress* address, int16_t* type);
DbStatus PgOwnerCheck(int db, int16_t set);
DbStatus PgOwnerMake(int db, int16_t set);
DbStatus PgOwnerFind(int db, int16_t set);
DbStatus PgOwnerGet(int db, int16_t set, DbAddress* address);
DbStatus PgOwnerPut(int db, int16_t set, DbAddress address);
DbStatus PgMemberMove(int db, int16_t set, bool first);
DbStatus PgMemberCheck(int db, int16_t set);
DbStatus PgMemberTake(int db, int16_t set);
DbStatus PgMemberConnect(int db, int16_t set);
DbStatus PgMemberDisconnect(int db, int16_t set);
DbStatus PgCheck(int db, long* problems);

// Buffer values (shared with the check).
void PgValueCopy(const DbField& f, const uint8_t* src, uint8_t* dst);
void PgValueBind(PgParams* p, const DbField& f, const uint8_t* v);
void PgColumnsBind(const PgState* d, PgParams* p, int t, const uint8_t* buf);
// The SQL type of field f's column.
const char* PgColumnType(const DbField& f);

// Inside the embedded backend: the state of an open database and the helpers
// shared by db_sqlite.cpp (databases, locks, batches) and
// db_sqlite_navigate.cpp (keys, records, sets).
//
// Tables generated from the schema (names from numbers only):
//   header: user version kDbFormat, application id kDbApplicationId
//   dbmeta(k, v)           'seq' = last connect sequence
//   dbschema(id, dictionary)   row 1: the dictionary text
//   r<t>(id INTEGER PRIMARY KEY, buf BLOB, f<k>..., o<s>, q<s>...)
//     one per record type t; id is the row of the record's address; buf the
//     buffer as given; f<k> the value of field k where a key, a compound key's
//     part or a set order uses it; o<s> the owner's address and q<s> the
//     connect sequence for each set s the type is member of (NULL when not
//     connected).
//   r<t>_k<k>: index of key field k (UNIQUE for unique keys), on its parts.
//   r<t>_s<s>: index of set s: (o<s>, [f<order>,] q<s>) over connected rows.
#pragma once

#include <sqlite3.h>

#include <cstdint>

#include "platform/dbengine/db_backend.h"

inline constexpr int64_t kDbFormat = 1;
inline constexpr int64_t kDbApplicationId = 0x54766462;  // "Tvdb"
inline constexpr int64_t kDbMaxRow = (1 << 24) - 1;

// Statements prepared once per database, by slot.
enum : int {
  kStBegin,
  kStCommit,
  kStRollback,
  kStSavepoint,
  kStRelease,
  kStRollbackTo,
  kStBeginExclusive,
  kStLockingExclusive,
  kStLockingNormal,
  kStTouch,  // a read of the file, to take or drop the file lock
  kStMetaGet,
  kStMetaSet,
  kStSchemaGet,
  kStSynchronous,
  kStCacheSizeGet,
  kStBatchTempStore,
  kStTempStoreDefault,
  kStFixedCount
};
enum : int {
  kTGet,
  kTInsert,
  kTInsertMember,
  kTUpdate,
  kTUpdateBuffer,
  kTDelete,
  kTFirst,
  kTNext,
  kTMembership,
  kTExists,
  kTOpCount
};
enum : int { kKFind, kKFirst, kKLast, kKNext, kKPrev, kKOpCount };
enum : int { kSFirst, kSNext, kSAny, kSConnect, kSDisconnect, kSOpCount };

// Slots past the fixed ones: per type, then per key field, then per set
// (bases in DbState, sized by the schema).
inline constexpr int kSlotType = kStFixedCount;

inline constexpr uint8_t kLockNone = 0;
inline constexpr uint8_t kLockShared = 1;
inline constexpr uint8_t kLockExclusive = 2;

// A place in key order: (value, row). Row 0 stands before every record of the
// value, which is where a failed find leaves the cursor.
struct DbKeyCursor {
  uint8_t placed;
  int8_t liveDir;      // +1 / -1 while `live` steps on from this place
  sqlite3_stmt* live;  // a statement positioned on this place, or null
  int64_t row;
  uint8_t value[kDbMaxKeyBytes];
};

struct DbSetCurrency {
  DbAddress owner;  // 0: none
  int64_t member;   // row of the current member; 0: none
  uint8_t placed;   // the place below is valid (kept when the member goes)
  sqlite3_stmt* live;
  int64_t seq;                    // connect sequence of the place
  uint8_t value[kDbMaxKeyBytes];  // order value of the place (ascending sets)
};

// The memberships are read when first needed: walks read only id and buffer.
struct DbCurrentRecord {
  int type;  // -1: none
  int64_t row;
  uint32_t known;               // bit s: owner[s] and seq[s] hold the stored values
  DbAddress owner[kDbMaxSets];  // by set index; 0 when not connected
  int64_t seq[kDbMaxSets];
  uint8_t buf[kDbMaxRecordBytes];
};

// Owners known to exist while a batch runs, so that moving a set's owner
// back and forth (an import of items of many owners) reads nothing. Direct
// mapped by address; emptied when a batch begins or ends and by any delete.
inline constexpr int kDbKnownOwners = 4096;

struct DbState {
  sqlite3* h;
  char openType;  // 's', 'x' or 'o'
  int lockWait;   // seconds
  uint8_t lock;   // kLock...
  uint8_t batch;
  uint8_t seqDirty;       // a batch moved `seq` on and has not stored it yet
  int64_t cacheSizeKept;  // the page cache setting a batch replaced
  // A record type whose indexes the batch builds at its end (DbBulkBegin):
  // their statements, each NUL-ended, in creation order.
  uint8_t bulk;
  char* bulkIndexes;
  size_t bulkIndexesSize;
  uint8_t schemaLoaded;
  uint8_t synchronousSet;
  int64_t seq;                                 // last connect sequence used (valid under the exclusive lock)
  char entry[kDbMaxRecordTypes + kDbMaxSets];  // 'f', 'r', 'x' per type, then per set
  DbSchema schema;
  // Derived from the schema.
  uint8_t memberSetCount[kDbMaxRecordTypes];
  uint8_t memberSets[kDbMaxRecordTypes][kDbMaxSets];  // sets each type is member of
  uint8_t needsColumn[kDbMaxRecordTypes][kDbMaxFields];
  uint8_t setColumn[kDbMaxSets];  // place of the set in its member type's memberSets
  int systemType;                 // -1: none
  sqlite3_stmt* fixed[kStFixedCount];
  sqlite3_stmt** stmt;  // slots from kStFixedCount on; slotCount of them
  int slotKey, slotSet, slotCount;
  sqlite3_stmt* liveType[kDbMaxRecordTypes];
  int64_t typeCursor[kDbMaxRecordTypes];
  DbSetCurrency sets[kDbMaxSets];
  uint16_t keySlot[kDbMaxRecordTypes][kDbMaxFields];  // index into keys, per key field
  int keyCount;
  DbKeyCursor* keys;  // one per key field of the schema
  DbCurrentRecord cur;
  DbAddress knownOwner[kDbKnownOwners];
};

inline DbAddress& DbKnownOwnerSlot(DbState* d, DbAddress a) {
  return d->knownOwner[(a ^ (a >> 24) * 0x9E37u) % kDbKnownOwners];
}
inline void DbKnownOwnersForget(DbState* d) {
  for (DbAddress& a : d->knownOwner) a = 0;
}

inline DbAddress DbAddressOf(int type, int64_t row) {
  return (static_cast<uint32_t>(type) << 24) | static_cast<uint32_t>(row);
}
inline int DbAddressType(DbAddress a) { return static_cast<int>(a >> 24); }
inline int64_t DbAddressRow(DbAddress a) { return static_cast<int64_t>(a & 0xFFFFFF); }

// The open database of a number (-1, 0, 1), or null.
DbState* DbStateOf(int db);

// SQLite result -> engine status; `writing` picks the error for I/O failures.
DbStatus DbStatusFromSqlite(int rc, bool writing);
// The place of a statement slot.
sqlite3_stmt** DbSlot(DbState* d, int slot);
// Prepares statement `slot` from `sql` on first use.
sqlite3_stmt* DbStatement(DbState* d, int slot, const char* sql, DbStatus* status);
// Runs a fixed statement to its end and resets it; SQLite's result.
int DbStepFixed(DbState* d, int slot);
// Resets every statement that steps on from a cursor.
void DbLiveReset(DbState* d);
// Re-reads the current record after the locks were taken again.
void DbCurrentRefresh(DbState* d);

// Stores `seq` as the last connect sequence used.
DbStatus DbSeqStore(DbState* d);
// A read needs a lock; a write the exclusive one.
DbStatus DbReadCheck(DbState* d);
DbStatus DbWriteBegin(DbState* d);
// Commits (status 0) or undoes the write begun; returns the final status.
DbStatus DbWriteEnd(DbState* d, DbStatus status);

// Keys, records and sets (db_sqlite_navigate.cpp), as the backend table
// takes them.
DbStatus SqliteKeyFind(int db, int32_t field, const void* value);
DbStatus SqliteKeyFirst(int db, int32_t field);
DbStatus SqliteKeyLast(int db, int32_t field);
DbStatus SqliteKeyNext(int db, int32_t field);
DbStatus SqliteKeyPrevious(int db, int32_t field);
DbStatus SqliteRecordRead(int db, void* buf, size_t size);
DbStatus SqliteRecordWrite(int db, const void* buf, size_t size);
DbStatus SqliteRecordCreate(int db, int16_t type, const void* buf, size_t size);
DbStatus SqliteRecordCreateConnected(int db, int16_t type, const void* buf, size_t size, int count,
                                     const int16_t* sets);
DbStatus SqliteRecordDelete(int db);
DbStatus SqliteRecordFirst(int db, int16_t type);
DbStatus SqliteRecordNext(int db, int16_t type);
DbStatus SqliteRecordCurrent(int db, DbAddress* address, int16_t* type);
DbStatus SqliteOwnerCheck(int db, int16_t set);
DbStatus SqliteOwnerMake(int db, int16_t set);
DbStatus SqliteOwnerFind(int db, int16_t set);
DbStatus SqliteOwnerGet(int db, int16_t set, DbAddress* address);
DbStatus SqliteOwnerPut(int db, int16_t set, DbAddress address);
DbStatus SqliteMemberFirst(int db, int16_t set);
DbStatus SqliteMemberNext(int db, int16_t set);
DbStatus SqliteMemberCheck(int db, int16_t set);
DbStatus SqliteMemberTake(int db, int16_t set);
DbStatus SqliteMemberConnect(int db, int16_t set);
DbStatus SqliteMemberDisconnect(int db, int16_t set);
DbStatus SqliteCheck(int db, long* problems);

// The network-model database engine: numbered record types, key fields and
// sets (see db_schema.h) over one SQLite file per database, or over a
// PostgreSQL server for a name that is a connection string ("postgresql://"
// or "postgres://", see db_conninfo.h). Every call below behaves the same on
// both; what differs is said where it does.
//
// One engine serves the whole run (not thread-safe). Up to two databases are
// open at once: number 0 (Open) and number 1 (Open second); the number -1 means
// database 0. Every operation returns a DbStatus (db_status.h): 0 success,
// kDbEnd at the end of a walk, kDbNotFound for a key not found, kDbDuplicate
// for a unique key that already holds the value, kDbLocked for a lock held by
// another user, kDbNotOpen when the number names no open database, negative
// engine errors otherwise.
//
// A database file is not trusted: triggers and views in it never run,
// functions with side effects are refused in its schema, SQL cannot write
// its schema, and deleted content is overwritten (secure delete).
//
// Files of a database NAME (given without extension): NAME.db, the SQLite file
// holding records, keys, sets and the schema; NAME.dbd, the dictionary text
// written at creation for programs to recognise the schema (the engine does
// not read it). Rollback journal only, so readers block writers.
//
// A server database: one item database per PostgreSQL database (or per schema
// named by the string's options=-csearch_path=...), the same tables with keys
// as bytea, the dictionary stored inside; no NAME.dbd. Its locks are session
// advisory locks on a key stored with it, with the meaning below; the server
// frees them when the connection goes (keepalives find a dead client within
// a minute). A lost connection answers the network statuses (kDbNet...).
//
// Access between processes: Open takes no lock. DbLockGroup takes them:
//   - 'r' entries only: a read transaction held until the locks are freed, so
//     any number of users read together and nobody writes;
//   - any 'x' entry, or any lock group of a database opened "x" or "o": the
//     file's exclusive lock, taken at once and kept until the locks are freed;
//     nobody else reads or writes meanwhile.
// A conflict is retried for the lock wait (DbSetLockWait) and then answers
// kDbLocked. Retrying never holds a lock, so a waiting exclusive request does
// not keep others from taking their read locks. Reads need a lock
// (kDbUnlocked otherwise); writes need the exclusive lock (kDbExclusiveNeeded).
// Each write is its own durable transaction, unless inside a batch.
//
// Currency, per database:
//   - the current record, which Read, Write, Delete and Connect work on;
//   - per key field a cursor in key order (value, then creation order for
//     equal values). Only the key calls on that field move it (and a write of
//     the record it stands on, which it follows), so it survives set walks; a
//     failed find leaves it before the next greater value;
//   - per set a current owner and a current member. Next member continues
//     from the member's place even after it was deleted or disconnected.
//   - per record type a cursor of the record-type walk.
// The system record (the schema's "system" type) is the current owner of the
// sets it owns from the first lock on.
//
// A walk over the members of the owner whose key is 5:
//   int32_t code = 5;
//   if (DbKeyFind(0, OWNER_CODE, &code) == kDbOkay && DbOwnerMake(0, OWNER_TO_MEMBER) == kDbOkay)
//     for (DbStatus s = DbMemberFirst(0, OWNER_TO_MEMBER); s == kDbOkay; s = DbMemberNext(0, OWNER_TO_MEMBER))
//       DbRecordRead(0, &member, sizeof member);
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dbengine/db_schema.h"
#include "platform/dbengine/db_status.h"

inline constexpr int kDbCurrent = -1;
inline constexpr int kDbFirst = 0;
inline constexpr int kDbSecond = 1;

// A record's database address: its type index in the top 8 bits and its row
// in the lower 24. 0 is no record.
using DbAddress = uint32_t;

// One entry of a lock group: a record type or set number and 'r' or 'x'.
struct DbLockRequest {
  int16_t number;
  char mode;
};

// ---- Setup --------------------------------------------------------------------------------------------------------

// Starts the engine task; every database call but DbCreate needs it. Calling
// it again is harmless.
DbStatus DbStart();
// Closes every database and forgets the setup (for tests and the end of a run).
void DbStop();
// 1..15 letters and digits: kDbNoUserId for an empty id, kDbBadUserId for others.
DbStatus DbSetUserId(const char* id);
// Mode 4 is the lock manager this engine has: 0. Any other mode: kDbBadLockManager.
DbStatus DbSetLockManagerMode(int mode);
// Called with every negative status an operation returns; shows nothing.
// A null function removes it.
void DbSetErrorCallback(void (*fn)(void* ctx, DbStatus status), void* ctx);
// The transaction file name (NAME.taf). Kept for the record: SQLite's journal
// does its work. kDbPathTooLong beyond 1000 bytes.
DbStatus DbSetTransactionFile(const char* path);

// ---- Databases ----------------------------------------------------------------------------------------------------

// Whether `name` is a connection string, served by the server backend.
bool DbNameIsServer(const char* name);
// Whether database db is open on a server.
bool DbIsServer(int db);

// Creates NAME.db with the schema of a dictionary text and writes that text to
// NAME.dbd. kDbBadDictionary for a bad text, kDbOpenError when NAME.db exists
// or cannot be made. Needs no start; leaves nothing open.
// On a server (DbNameIsServer): the tables in the connection's first schema
// and the dictionary in them, nothing beside; kDbOpenError when that schema
// already holds a database of this engine, a network status when the server
// cannot be reached or refuses, kDbPasswordInName for a password in the name.
DbStatus DbCreate(const char* name, const char* dictionary, size_t size);

// Reads the dictionary stored in a server database (the counterpart of
// NAME.dbd beside a file) without opening it for use and without a lock:
// up to `size` bytes into buf, *got of them. kDbInvalidDatabase for a name
// that is no connection string or a database that holds none.
DbStatus DbDictionaryFetch(const char* name, char* buf, size_t size, size_t* got);

// Opens NAME.db (or the server database a connection string names) as
// database 0, type "s" shared, "x" exclusive or "o" one-user (see the locks
// above). Takes no lock. kDbNotClosed when database 0 is open,
// kDbOpenError when the file is missing or cannot be opened, kDbInvalidDatabase
// when it is no SQLite file of this engine. On a server: a network status
// (kDbNet..., kDbTooManyUsers) when the connection fails, kDbInvalidDatabase
// when the schema holds no database of this engine, kDbPasswordInName and
// kDbBadName for a name that cannot be used (db_conninfo.h).
DbStatus DbOpen(const char* name, const char* type);
// The same as database 1 (the merge destination, opened "x" to be written).
DbStatus DbOpenSecond(const char* name, const char* type);
// Closes database 1 (the number must be 1).
DbStatus DbCloseSecond(int db);
// Frees every lock of every open database. Always 0.
DbStatus DbRelease();
// Closes every database; kDbCloseError when SQLite refused to close one.
DbStatus DbClose();
// The schema of an open database after its first lock, else null.
const DbSchema* DbSchemaOf(int db);

// ---- Locks --------------------------------------------------------------------------------------------------------

// Seconds a conflicting lock request is retried (0, the default: once).
DbStatus DbSetLockWait(int db, int seconds);
// Locks `count` (1..64) entries in one step; all or none. kDbBadNumber for a
// number that names no type or set, kDbInvalidLock for a mode not 'r' or 'x'
// or a bad count, kDbLocked after the lock wait (a failed request that had to
// give up the read lock to ask for the exclusive one takes the read lock
// back). A database's schema is read at its first lock.
DbStatus DbLockGroup(int db, int count, const DbLockRequest* requests);
// Free one entry; the database's lock goes when no entry holds one.
DbStatus DbFreeSetLock(int db, int16_t set);
DbStatus DbFreeRecordLock(int db, int16_t type);
// *state: 'r', 'x' or 'f' (free) for a record type or set.
DbStatus DbLockState(int db, int16_t number, char* state);
// DbLockGroup of one record type; mode "r" or "x".
DbStatus DbLockRecordType(int db, int16_t type, const char* mode);

// ---- Keys ---------------------------------------------------------------------------------------------------------

// The value is in the field's buffer layout (a compound key: its parts packed
// in order); text is read up to its NUL. Found: the record becomes current,
// the cursor stands on it. kDbNotFound: currency unchanged, the cursor stands
// before the next greater value. Equal values: the first created.
DbStatus DbKeyFind(int db, int32_t field, const void* value);
// Move the field's cursor; the record reached becomes current. kDbEnd at the
// end (currency unchanged). Next without a cursor is First, Previous is Last.
DbStatus DbKeyFirst(int db, int32_t field);
DbStatus DbKeyLast(int db, int32_t field);
DbStatus DbKeyNext(int db, int32_t field);
DbStatus DbKeyPrevious(int db, int32_t field);

// ---- Records ------------------------------------------------------------------------------------------------------

// Copies the current record's buffer (its type's size) into buf;
// kDbInvalidPointer when `size` is smaller.
DbStatus DbRecordRead(int db, void* buf, size_t size);
// Replaces the current record's buffer; kDbDuplicate leaves it unchanged. Its
// key cursors and set places follow the new values.
DbStatus DbRecordWrite(int db, const void* buf, size_t size);
// Creates a record of `type`, connected to nothing; it becomes current.
DbStatus DbRecordCreate(int db, int16_t type, const void* buf, size_t size);
// As DbRecordCreate and then DbMemberConnect of each of the `count` sets in
// turn, in one write: the record is connected to each set's current owner
// and is the current member of each. The sets are checked first (kDbInvalidSet,
// kDbNotLegalMember, kDbNoCurrentOwner; a set named twice is kDbAlreadyOwned),
// and nothing is created when one fails.
DbStatus DbRecordCreateConnected(int db, int16_t type, const void* buf, size_t size, int count, const int16_t* sets);
// Deletes the current record with its memberships; kDbOwnerOfMembers when it
// owns a member in any set, kDbSystemRecord for the system record. No current
// record afterwards; cursors keep their places.
DbStatus DbRecordDelete(int db);
// Walk a type in creation order; the record becomes current; kDbEnd at the end.
DbStatus DbRecordFirst(int db, int16_t type);
DbStatus DbRecordNext(int db, int16_t type);
// The current record's address and type number.
DbStatus DbRecordCurrent(int db, DbAddress* address, int16_t* type);

// ---- Sets ---------------------------------------------------------------------------------------------------------

// kDbNotLegalOwner unless the current record's type owns the set.
DbStatus DbOwnerCheck(int db, int16_t set);
// The current record becomes the set's current owner; no current member.
DbStatus DbOwnerMake(int db, int16_t set);
// The current record's owner in the set becomes current record and current
// owner, the record current member. kDbNotConnected when it has none.
DbStatus DbOwnerFind(int db, int16_t set);
// Save and restore a set's current owner (Put: no current member).
DbStatus DbOwnerGet(int db, int16_t set, DbAddress* address);
DbStatus DbOwnerPut(int db, int16_t set, DbAddress address);
// Walk the current owner's members in set order; the member becomes current
// record and current member. kDbEnd at the end. Next without a place is First.
DbStatus DbMemberFirst(int db, int16_t set);
DbStatus DbMemberNext(int db, int16_t set);
// 0 when the current record is connected in the set, else kDbNotMember.
DbStatus DbMemberCheck(int db, int16_t set);
// The current record becomes the current member, its owner the current owner.
DbStatus DbMemberTake(int db, int16_t set);
// Connects the current record to the set's current owner, placed by the set's
// order; it becomes the current member. kDbAlreadyOwned when connected.
DbStatus DbMemberConnect(int db, int16_t set);
// Disconnects the set's current member; no current member afterwards, its
// place kept for Next.
DbStatus DbMemberDisconnect(int db, int16_t set);

// ---- Checking ---------------------------------------------------------------------------------------------------

// Checks a locked database: SQLite's integrity check, every record's key and
// order columns against its buffer, every buffer's size, and every member's
// owner (an existing record of the set's owner type). kDbOkay, or
// kDbInconsistent with *problems (when given) counting what is wrong.
DbStatus DbCheck(int db, long* problems);
// Compares the schema in the file (tables, indexes, triggers, views) with the
// one the engine creates for its dictionary: each entry missing from the
// file, extra in it (a planted trigger or view) or different (a unique index
// made plain) is told to `fn` (may be null) with "missing", "extra" or
// "changed", its type and name. kDbOkay, or kDbInconsistent with
// *differences (when given) counting them.
DbStatus DbSchemaCompare(int db, void (*fn)(void* ctx, const char* what, const char* type, const char* name), void* ctx,
                         long* differences);

// ---- Batches ------------------------------------------------------------------------------------------------------

// Runs the writes that follow as one transaction (imports, test setup) until
// DbBatchEnd commits it (commit true) or rolls it back. Needs the exclusive
// lock. A failed write inside a batch undoes only itself.
DbStatus DbBatchBegin(int db);
DbStatus DbBatchEnd(int db, bool commit);
// Inside a batch, a load of many records of one `type` into its empty table:
// its key and set indexes are dropped and made again, from the file's own
// statements, by DbBulkEnd or at the commit, which is much faster than
// keeping them up row by row. *on tells whether that is so: only when the
// table is empty, and for one type a batch; otherwise nothing changes.
// While on, nothing refuses a duplicate unique key of the type (the caller
// checks them; making the unique index then fails the batch with
// kDbDuplicate), and finds by its keys scan the table. A rollback brings the
// indexes back as they were.
DbStatus DbBulkBegin(int db, int16_t type, bool* on);
DbStatus DbBulkEnd(int db);

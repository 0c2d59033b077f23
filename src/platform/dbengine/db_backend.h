// Inside the engine: the table of functions a backend serves, and the two
// database slots. db_engine.cpp checks the database number and forwards each
// public call to the backend that opened that slot; a backend finds its own
// state for a number with DbSlotState. A backend reports its own failures
// (DbReport); the forwarding adds nothing.
//
// Backends: the embedded one over an SQLite file (db_sqlite*.cpp), the
// default, and one over a PostgreSQL server (db_pg*.cpp) for names that are
// connection strings (DbNameIsServer).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dbengine/db_engine.h"

// Key moves and walks, by direction.
enum : int { kDbMoveFirst, kDbMoveLast, kDbMoveNext, kDbMovePrevious };

struct DbBackend {
  DbStatus (*create)(const char* name, const char* dictionary, size_t size);
  // Opens `name`; *state is the backend's own, passed back by DbSlotState.
  DbStatus (*open)(const char* name, const char* type, void** state);
  DbStatus (*close)(void* state);
  // Reads the dictionary stored in the database, with no lock and without
  // opening it for use; null when the backend keeps it beside the database.
  DbStatus (*dictionaryFetch)(const char* name, char* buf, size_t size, size_t* got);
  void (*release)(int db);
  const DbSchema* (*schemaOf)(int db);
  DbStatus (*setLockWait)(int db, int seconds);
  DbStatus (*lockGroup)(int db, int count, const DbLockRequest* requests);
  DbStatus (*freeSetLock)(int db, int16_t set);
  DbStatus (*freeRecordLock)(int db, int16_t type);
  DbStatus (*lockState)(int db, int16_t number, char* state);
  DbStatus (*keyFind)(int db, int32_t field, const void* value);
  DbStatus (*keyMove)(int db, int32_t field, int move);
  DbStatus (*recordRead)(int db, void* buf, size_t size);
  DbStatus (*recordWrite)(int db, const void* buf, size_t size);
  DbStatus (*recordCreate)(int db, int16_t type, const void* buf, size_t size);
  DbStatus (*recordCreateConnected)(int db, int16_t type, const void* buf, size_t size, int count, const int16_t* sets);
  DbStatus (*recordDelete)(int db);
  DbStatus (*recordMove)(int db, int16_t type, bool first);
  DbStatus (*recordCurrent)(int db, DbAddress* address, int16_t* type);
  DbStatus (*ownerCheck)(int db, int16_t set);
  DbStatus (*ownerMake)(int db, int16_t set);
  DbStatus (*ownerFind)(int db, int16_t set);
  DbStatus (*ownerGet)(int db, int16_t set, DbAddress* address);
  DbStatus (*ownerPut)(int db, int16_t set, DbAddress address);
  DbStatus (*memberMove)(int db, int16_t set, bool first);
  DbStatus (*memberCheck)(int db, int16_t set);
  DbStatus (*memberTake)(int db, int16_t set);
  DbStatus (*memberConnect)(int db, int16_t set);
  DbStatus (*memberDisconnect)(int db, int16_t set);
  DbStatus (*check)(int db, long* problems);
  DbStatus (*schemaCompare)(int db, void (*fn)(void* ctx, const char* what, const char* type, const char* name),
                            void* ctx, long* differences);
  DbStatus (*batchBegin)(int db);
  DbStatus (*batchEnd)(int db, bool commit);
  DbStatus (*bulkBegin)(int db, int16_t type, bool* on);
  DbStatus (*bulkEnd)(int db);
};

extern const DbBackend kDbSqliteBackend;
extern const DbBackend kDbServerBackend;

// The state `backend` keeps for database number db (-1, 0, 1); null when the
// number names no database that backend opened.
void* DbSlotState(int db, const DbBackend* backend);
// Passes a failure to the error callback and returns it.
DbStatus DbReport(DbStatus status);

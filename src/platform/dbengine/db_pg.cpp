// The server backend: connection, locks, batches and checks over a
// PostgreSQL server through libpq. Navigation is in db_pg_navigate.cpp.
//
// Nothing the server or libpq says is passed on as text: its messages may
// name the host or the user, and no message of the program prints a
// connection string or a part of it. Failures become statuses.
#include <arpa/inet.h>
#include <time.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dbengine/db_conninfo.h"
#include "platform/dbengine/db_pg_impl.h"
#include "platform/os/mem.h"

namespace {

// A refused request is tried again after this pause. With the longest pause of 20 ms and a lock
// wait of 2 seconds, an exclusive request makes at most about 100 tries.
constexpr long kRetrySharedMs = 5;
constexpr long kRetryExclusiveMs = 20;
constexpr int kMaxLockWait = 3600;
// One entry per possible record type and set. PgLockGroup sizes a stack array by this, so its
// check of count against this limit must stay ahead of the array's use.
constexpr int kMaxLockRequests = kDbMaxRecordTypes + kDbMaxSets;
constexpr size_t kSqlBytes = 8192;
constexpr Oid kOidBytea = 17, kOidInt8 = 20, kOidInt2 = 21, kOidInt4 = 23, kOidText = 25, kOidFloat8 = 701;

// Indexed by the kPg... slot constants, so the order here must follow theirs. pg_locks shows a
// 64-bit advisory key in two halves, which is why the held-lock query splits it: key 4294967298
// appears as classid 1 and objid 2, with objsubid 1 marking the one-key form. The unlock is
// wrapped in a count so that it gives an ordinary row instead of a void value.
const char* const kFixedSql[kPgFixedCount] = {
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
    "SELECT pg_try_advisory_lock_shared($1)",
    "SELECT pg_try_advisory_lock($1)",
    "SELECT count(*) FROM (SELECT pg_advisory_unlock_all()) AS u",
    "SELECT CASE WHEN pg_try_advisory_lock($1) THEN pg_advisory_unlock_shared($1) ELSE false END",
    "SELECT pg_backend_pid() = $2 AND EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted"
    " AND pid = pg_backend_pid() AND classid = (($1 >> 32) & 4294967295)::oid AND objid = ($1 & 4294967295)::oid"
    " AND objsubid = 1)",
    "SELECT v FROM dbmeta WHERE k = $1",
    "UPDATE dbmeta SET v = $2 WHERE k = $1",
    "SELECT dictionary FROM dbschema WHERE id = 1",
};

// Monotonic time, so a change of the system clock neither shortens nor stretches a lock wait.
int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// nanosleep writes the time left back into ts when a signal interrupts it, so the loop sleeps only
// the rest. 20 ms becomes 0 s and 20000000 ns.
void SleepMs(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Appends to a NUL-terminated buffer that must be kSqlBytes long; callers start a statement with
// sql[0] = '\0'. Formats may use neither, one or both numbers, since printf ignores surplus
// arguments. Text that does not fit is cut off, not reported here.
void Cat(char* buf, const char* fmt, int a = 0, int b = 0) {
  size_t n = std::strlen(buf);
  if (n < kSqlBytes) std::snprintf(buf + n, kSqlBytes - n, fmt, a, b);
}

// Takes the place of libpq's default processor, which prints server notices to stderr.
void NoticeQuiet(void*, const char*) {}

bool Contains(const char* text, const char* part) { return text && std::strstr(text, part) != nullptr; }

// libpq's word on a failed connection, as a status. Its text is only read
// here, never shown.
DbStatus ConnectStatus(PGconn* c) {
  // A null connection means libpq could not even allocate its object.
  if (!c) return kDbNoMemory;
  const char* m = PQerrorMessage(c);
  if (Contains(m, "could not translate host name") || Contains(m, "Name or service not known"))
    return kDbNetNameNotFound;
  // Both parts are needed: a refusal by pg_hba.conf also names the database, as in 'user "u",
  // database "d"', and has to fall through to kDbNetRejected below.
  if (Contains(m, "database \"") && Contains(m, "does not exist")) return kDbNetNameNotFound;
  if (Contains(m, "too many clients") || Contains(m, "remaining connection slots")) return kDbTooManyUsers;
  if (Contains(m, "timeout expired")) return kDbNetTimeout;
  if (Contains(m, "authentication") || Contains(m, "password") || Contains(m, "pg_hba.conf") ||
      Contains(m, "role \"") || Contains(m, "permission denied") || Contains(m, "SSL") || Contains(m, "certificate") ||
      Contains(m, "server does not support"))
    return kDbNetRejected;
  return kDbNetError;
}

// Results without a status of their own, whatever the parser calls them, answer kDbBadName.
DbStatus NameStatus(DbConnResult r) {
  switch (r) {
    case kDbConnOkay:
      return kDbOkay;
    case kDbConnPassword:
      return kDbPasswordInName;
    case kDbConnTooLong:
      return kDbPathTooLong;
    default:
      return kDbBadName;
  }
}

// Connects by a connection string. *out is null on failure.
DbStatus Connect(const char* name, PGconn** out) {
  *out = nullptr;
  // Shared by all calls and overwritten by each. That holds because the engine runs on one thread
  // and libpq is done with the arrays when PQconnectdbParams returns.
  static DbConnInfo info;
  if (DbStatus s = NameStatus(DbConnRead(name, &info)); s != kDbOkay) return s;
  // The last argument 0 stops libpq from expanding a dbname value as a connection string of its
  // own, so only the settings DbConnRead accepted take effect.
  PGconn* c = PQconnectdbParams(info.keys, info.values, 0);
  if (!c || PQstatus(c) != CONNECTION_OK) {
    DbStatus s = ConnectStatus(c);
    // A failed connection still owns memory and must be finished; null is accepted. The status is
    // worked out first because the message text belongs to the connection.
    PQfinish(c);
    return s;
  }
  PQsetNoticeProcessor(c, NoticeQuiet, nullptr);
  *out = c;
  return kDbOkay;
}

// Runs a text of our own (DDL built from numbers only) with no parameters.
DbStatus Exec(PGconn* c, const char* sql, bool writing) {
  // PQexec may return null when memory or the connection fails. PQresultStatus reads null as a
  // fatal error, and PQresultErrorField and PQclear accept it, so no separate test is needed.
  PGresult* r = PQexec(c, sql);
  ExecStatusType e = PQresultStatus(r);
  DbStatus s = kDbOkay;
  if (e != PGRES_COMMAND_OK && e != PGRES_TUPLES_OK) {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    // Asked before the SQLSTATE, because a broken connection often leaves no state at all. The
    // states that follow are unique violation (23505), missing privilege (42501), read-only
    // transaction (25006) and no usable schema (3F000).
    if (PQstatus(c) == CONNECTION_BAD)
      s = kDbNetLost;
    else if (state && std::strcmp(state, "23505") == 0)
      s = kDbDuplicate;
    else if (state && (std::strcmp(state, "42501") == 0 || std::strcmp(state, "25006") == 0))
      s = kDbReadOnlyFile;
    else if (state && std::strcmp(state, "3F000") == 0)
      s = kDbOpenError;  // no schema of the search path exists
    else
      s = writing ? kDbWriteError : kDbReadError;
  }
  PQclear(r);
  return s;
}

// The tables, indexes and first rows of a new database, inside the caller's
// transaction.
DbStatus SchemaCreate(PGconn* c, const DbSchema& s, const char* dictionary, size_t size) {
  DbStatus st = Exec(c, "CREATE TABLE dbmeta(k text PRIMARY KEY, v bigint NOT NULL)", true);
  if (st == kDbOkay) st = Exec(c, "CREATE TABLE dbschema(id integer PRIMARY KEY, dictionary bytea NOT NULL)", true);
  // The lock key: 64 random bits, so item databases in schemas of one
  // server database never share their locks.
  if (st == kDbOkay)
    st = Exec(c,
              "INSERT INTO dbmeta(k, v) VALUES ('seq', 0), ('format', 1),"
              " ('lock', ('x' || md5(random()::text || clock_timestamp()::text || pg_backend_pid()::text))"
              "::bit(64)::bigint)",
              true);
  if (st != kDbOkay) return st;
  {
    // The text goes as one binary parameter, so its bytes need no quoting or escaping, and libpq
    // takes the length from lengths instead of looking for a NUL.
    const char* values[1] = {dictionary};
    int lengths[1] = {static_cast<int>(size)};
    int formats[1] = {1};
    Oid types[1] = {kOidBytea};
    PGresult* r =
        PQexecParams(c, "INSERT INTO dbschema(id, dictionary) VALUES (1, $1)", 1, types, values, lengths, formats, 1);
    st = PQresultStatus(r) == PGRES_COMMAND_OK ? kDbOkay : kDbWriteError;
    PQclear(r);
    if (st != kDbOkay) return st;
  }
  static char sql[kSqlBytes];
  for (int t = 0; t < s.typeCount && st == kDbOkay; ++t) {
    const DbRecordType& type = s.types[t];
    // Fields that need a column beside buf: single keys, the parts of compound keys and the order
    // fields of ascending sets. A compound key gets no column itself; its index spans its parts.
    // SchemaLoad works out needsColumn by the same rule, and the two must agree or later
    // statements name columns that do not exist.
    bool column[kDbMaxFields] = {};
    for (int k = 0; k < type.fieldCount; ++k) {
      const DbField& f = type.fields[k];
      if (f.kind == kDbCompound)
        for (int p = 0; p < f.partCount; ++p) column[f.parts[p]] = true;
      else if (f.key != kDbKeyNone)
        column[k] = true;
    }
    for (int i = 0; i < s.setCount; ++i)
      if (s.sets[i].member == t && s.sets[i].order == kDbOrderAscending) column[s.sets[i].orderField] = true;
    sql[0] = '\0';
    Cat(sql, "CREATE TABLE r%d(id integer PRIMARY KEY, buf bytea NOT NULL", t);
    for (int k = 0; k < type.fieldCount; ++k)
      if (column[k]) {
        Cat(sql, ", f%d ", k);
        // The type name is used as the format string, which works because no name PgColumnType
        // returns contains a percent sign.
        Cat(sql, PgColumnType(type.fields[k]));
      }
    // Both columns may be NULL, which is how a record connected to nothing in the set is stored.
    for (int i = 0; i < s.setCount; ++i)
      if (s.sets[i].member == t) Cat(sql, ", o%d bigint, q%d bigint", i, i);
    Cat(sql, ")");
    st = Exec(c, sql, true);
    for (int k = 0; k < type.fieldCount && st == kDbOkay; ++k) {
      const DbField& f = type.fields[k];
      if (f.key == kDbKeyNone) continue;
      sql[0] = '\0';
      // PgSchemaCompare rebuilds these index names and column lists on its own. A change here
      // without the same change there makes it report every new database as changed.
      Cat(sql, f.key == kDbKeyUnique ? "CREATE UNIQUE INDEX r%d_k%d" : "CREATE INDEX r%d_k%d", t, k);
      Cat(sql, " ON r%d(", t);
      if (f.kind == kDbCompound)
        for (int p = 0; p < f.partCount; ++p) Cat(sql, p ? ", f%d" : "f%d", f.parts[p]);
      else
        Cat(sql, "f%d", k);
      Cat(sql, ")");
      st = Exec(c, sql, true);
    }
    for (int i = 0; i < s.setCount && st == kDbOkay; ++i) {
      const DbSet& set = s.sets[i];
      if (set.member != t) continue;
      // The index starts with the owner column, then the order field of an ascending set, then q.
      // Rows with no owner are left out of it, so unconnected records cost nothing here. Set 2
      // ordered by field 4 gives (o2, f4, q2).
      sql[0] = '\0';
      Cat(sql, "CREATE INDEX r%d_s%d", t, i);
      Cat(sql, " ON r%d(o%d, ", t, i);
      if (set.order == kDbOrderAscending) Cat(sql, "f%d, ", set.orderField);
      Cat(sql, "q%d) WHERE o%d IS NOT NULL", i, i);
      st = Exec(c, sql, true);
    }
    if (st == kDbOkay && type.system) {
      sql[0] = '\0';
      // The system record is always row 1 with an empty buffer. SchemaLoad relies on that number
      // when it presets the owner of system-owned sets, without looking the row up.
      Cat(sql, "INSERT INTO r%d(id, buf) VALUES (1, ''::bytea)", t);
      st = Exec(c, sql, true);
    }
  }
  return st;
}

// Entries are single characters, record types first and sets from kDbMaxRecordTypes on, so one
// memset marks them all free.
void EntriesFree(PgState* d) { std::memset(d->entry, 'f', sizeof d->entry); }

bool EntriesAnyLocked(const PgState* d) {
  for (char c : d->entry)
    if (c != 'f') return true;
  return false;
}

// Throws away rows collected but not yet sent, and leaves bulk mode. Call it before a rollback
// statement: PgRun sends pending rows ahead of whatever it runs.
void BulkForget(PgState* d) {
  MemFree(d->bulkText);
  d->bulkText = nullptr;
  d->bulkSize = d->bulkCapacity = 0;
  d->bulk = 0;
}

// Fits binary results only, where a boolean is one byte holding 1. In a text result it would be
// the letter 't' and count as false.
bool ResultTrue(const PGresult* r) {
  return r && PQntuples(r) == 1 && !PQgetisnull(r, 0, 0) && PQgetlength(r, 0, 0) == 1 && PQgetvalue(r, 0, 0)[0] == 1;
}

// Lets every lock of the session go (and a batch with it).
void LockDrop(PgState* d) {
  PgPagesDrop(d);
  // On a lost connection the server has already ended the session with its transaction and locks,
  // so only the local state is reset and nothing is sent.
  if (d->lost) {
    d->lock = kPgLockNone;
    d->batch = 0;
    BulkForget(d);
    return;
  }
  // The transaction must be rolled back before the locks go, or its uncommitted writes would
  // outlive the protection they were made under. Bulk rows are forgotten first so that PgRun does
  // not send them just ahead of the rollback.
  if (d->batch) {
    BulkForget(d);
    PgParams none{};
    (void)PgRunDone(d, kPgRollback, kFixedSql[kPgRollback], none, false);
    d->batch = 0;
    d->seqDirty = 0;
    PgKnownOwnersForget(d);
  }
  if (d->lock != kPgLockNone) {
    PgParams none{};
    (void)PgRunDone(d, kPgUnlockAll, kFixedSql[kPgUnlockAll], none, false);
  }
  d->lock = kPgLockNone;
}

// Whether the lock just taken is held by this session. A transaction-pooling
// proxy between program and server hands each statement to any server
// session: session locks taken through it mean nothing, and this notices.
DbStatus LockVerify(PgState* d) {
  // Asks for both the process id seen at opening and the lock's entry in pg_locks. A statement
  // that lands in another server session fails the first test even if that session happens to hold
  // a lock on the same key.
  PgParams p{};
  p.Int8(d->lockKey);
  p.Int4(d->backendPid);
  DbStatus s;
  PGresult* r = PgRun(d, kPgLockHeld, kFixedSql[kPgLockHeld], p, false, &s);
  if (!r) return s;
  bool held = ResultTrue(r);
  PQclear(r);
  return held ? kDbOkay : kDbLockSync;
}

// One try after another until the lock wait is over; nothing waits inside
// the server, so a waiting request keeps nobody from their read locks.
DbStatus LockTake(PgState* d, int slot, uint8_t lock) {
  // The first try comes before the deadline is looked at, so a wait of 0 still makes exactly one
  // attempt. An error from the statement itself ends the loop at once; only a refused lock is
  // retried.
  int64_t deadline = NowMs() + static_cast<int64_t>(d->lockWait) * 1000;
  for (;;) {
    PgParams p{};
    p.Int8(d->lockKey);
    DbStatus s;
    PGresult* r = PgRun(d, slot, kFixedSql[slot], p, false, &s);
    if (!r) return s;
    bool got = ResultTrue(r);
    PQclear(r);
    if (got) {
      // Set before the check because LockDrop sends the unlock only when a lock is recorded.
      // Without this a lock that fails LockVerify would stay held on the server.
      d->lock = lock;
      if (DbStatus v = LockVerify(d); v != kDbOkay) {
        LockDrop(d);
        return v;
      }
      return kDbOkay;
    }
    if (NowMs() >= deadline) return kDbLocked;
    SleepMs(lock == kPgLockShared ? kRetrySharedMs : kRetryExclusiveMs);
  }
}

// Returns 0 together with an error status when the row is missing, NULL or unreadable. Callers
// must look at the status, as 0 is also a valid value: 'seq' starts at 0.
int64_t MetaGet(PgState* d, const char* key, DbStatus* status) {
  PgParams p{};
  p.Bytes(key, std::strlen(key));
  // Bytes marks its parameter as bytea, but column k is text. The binary form of text is its plain
  // bytes, so only the type has to be changed.
  p.types[0] = kOidText;
  PGresult* r = PgRun(d, kPgMetaGet, kFixedSql[kPgMetaGet], p, false, status);
  if (!r) return 0;
  int64_t v = 0;
  if (PQntuples(r) == 1 && !PQgetisnull(r, 0, 0))
    v = PgInt(r, 0, 0);
  else
    *status = kDbInvalidDatabase;
  PQclear(r);
  return v;
}

DbStatus SchemaLoad(PgState* d) {
  PgParams none{};
  DbStatus s;
  PGresult* r = PgRun(d, kPgSchemaGet, kFixedSql[kPgSchemaGet], none, false, &s);
  if (!r) return s;
  if (PQntuples(r) == 1 && PQgetlength(r, 0, 0) > 0)
    s = DbDictionaryRead(PQgetvalue(r, 0, 0), static_cast<size_t>(PQgetlength(r, 0, 0)), &d->schema);
  else
    s = kDbBadDictionary;
  PQclear(r);
  if (s != kDbOkay) return s;
  const DbSchema& sc = d->schema;
  std::memset(d->memberSetCount, 0, sizeof d->memberSetCount);
  std::memset(d->needsColumn, 0, sizeof d->needsColumn);
  // -1 means the schema has no system type; the set loop below tests for it.
  d->systemType = -1;
  for (int t = 0; t < sc.typeCount; ++t) {
    const DbRecordType& type = sc.types[t];
    if (type.system) d->systemType = t;
    for (int k = 0; k < type.fieldCount; ++k) {
      const DbField& f = type.fields[k];
      if (f.kind == kDbCompound)
        for (int p = 0; p < f.partCount; ++p) d->needsColumn[t][f.parts[p]] = 1;
      else if (f.key != kDbKeyNone)
        d->needsColumn[t][k] = 1;
    }
  }
  // Keys are numbered through all types in order, giving each a cursor in d->keys. If type 0 has
  // keys on fields 1 and 3 and type 1 on field 0, their slots are 0, 1 and 2.
  int keys = 0;
  for (int t = 0; t < sc.typeCount; ++t)
    for (int k = 0; k < sc.types[t].fieldCount; ++k)
      if (sc.types[t].fields[k].key != kDbKeyNone) d->keySlot[t][k] = static_cast<uint16_t>(keys++);
  // Statement slots lie in one row: the fixed ones, then a block per type, per key and per set.
  // slotCount leaves out the fixed ones because they have an array of their own; PgRun subtracts
  // kPgFixedCount before it indexes prepared.
  d->slotKey = kPgFixedCount + sc.typeCount * kPgTOpCount;
  d->slotSet = d->slotKey + keys * kPgKOpCount;
  d->slotCount = d->slotSet + sc.setCount * kPgSOpCount - kPgFixedCount;
  // At least one element is asked for, so a null pointer means out of memory and never a schema
  // without keys.
  d->keys = static_cast<PgKeyCursor*>(MemAllocZero(sizeof(PgKeyCursor) * (keys ? keys : 1)));
  d->prepared = static_cast<uint8_t*>(MemAllocZero(static_cast<size_t>(d->slotCount)));
  if (!d->keys || !d->prepared) {
    MemFree(d->keys), MemFree(d->prepared);
    d->keys = nullptr, d->prepared = nullptr;
    return kDbNoMemory;
  }
  d->keyCount = keys;
  for (int i = 0; i < sc.setCount; ++i) {
    const DbSet& set = sc.sets[i];
    // setColumn is the set's place among the sets with the same member type. If sets 0 and 2 both
    // have member type 1, memberSets[1] is {0, 2} and their setColumn values are 0 and 1.
    d->setColumn[i] = d->memberSetCount[set.member];
    d->memberSets[set.member][d->memberSetCount[set.member]++] = static_cast<uint8_t>(i);
    if (set.order == kDbOrderAscending) d->needsColumn[set.member][set.orderField] = 1;
    // The system record exists from creation as row 1, so its sets have a current owner without
    // any call to DbOwnerMake.
    if (d->systemType >= 0 && set.owner == d->systemType) d->sets[i].owner = PgAddressOf(d->systemType, 1);
  }
  // Set last: PgSchemaOf and the lock calls take this flag as proof that the schema and the tables
  // derived from it are complete.
  d->schemaLoaded = 1;
  return kDbOkay;
}

// Turns a type or set number into its index in d->entry. Types are looked up first and sets lie
// after kDbMaxRecordTypes, so set index 3 becomes kDbMaxRecordTypes + 3. *entry is untouched when
// the number names neither.
bool NumberValid(const PgState* d, int16_t number, int* entry) {
  int t = DbSchemaTypeIndex(&d->schema, number);
  if (t >= 0) return *entry = t, true;
  int s = DbSchemaSetIndex(&d->schema, number);
  if (s >= 0) return *entry = kDbMaxRecordTypes + s, true;
  return false;
}

DbStatus FreeEntry(int db, int entry) {
  PgState* d = PgStateOf(db);
  if (!d) return kDbNotOpen;
  // Freeing the last entry calls LockDrop, which would roll the open batch back without the caller
  // asking for it.
  if (d->batch) return kDbFreeInBatch;
  d->entry[entry] = 'f';
  // The server holds one lock for the whole database, so it can go only when no type or set still
  // counts as locked.
  if (!EntriesAnyLocked(d)) LockDrop(d);
  return kDbOkay;
}

// A failed statement inside a batch: the batch goes on without it. Sent as
// one pipeline, so a write in a batch costs one round trip.
PGresult* RunInSavepoint(PgState* d, const char* name, const char* sql, const PgParams& p, DbStatus* status) {
  PGconn* c = d->conn;
  if (!PQenterPipelineMode(c)) {
    *status = PgStatusOf(d, nullptr, true);
    return nullptr;
  }
  // Three statements are queued and answered in order: savepoint, the write, release. If the write
  // fails, the server skips the release up to the sync, so the savepoint still exists for the
  // rollback further down.
  bool sent = PQsendQueryParams(c, "SAVEPOINT w", 0, nullptr, nullptr, nullptr, nullptr, 1) == 1;
  if (sent)
    sent = name ? PQsendQueryPrepared(c, name, p.count, p.values, p.lengths, p.formats, 1) == 1
                : PQsendQueryParams(c, sql, p.count, p.types, p.values, p.lengths, p.formats, 1) == 1;
  if (sent) sent = PQsendQueryParams(c, "RELEASE w", 0, nullptr, nullptr, nullptr, nullptr, 1) == 1;
  if (sent) sent = PQpipelineSync(c) == 1;
  PGresult* results[3] = {};
  int got = 0, nulls = 0;
  bool synced = false;
  // In pipeline mode PQgetResult returns null after each statement's results, so a null does not
  // mean the end; the sync marker does. More than eight nulls in a row, or a dead connection,
  // stops the loop so it cannot spin for ever.
  while (sent && !synced) {
    PGresult* r = PQgetResult(c);
    if (!r) {
      if (++nulls > 8 || PQstatus(c) == CONNECTION_BAD) break;
      continue;
    }
    nulls = 0;
    if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
      synced = true;
      PQclear(r);
    } else if (got < 3) {
      results[got++] = r;
    } else {
      PQclear(r);
    }
  }
  // Possible only once the sync has been read and no result is left over. It must come before the
  // undo below, since PQexec is not allowed in pipeline mode.
  PQexitPipelineMode(c);
  PGresult* out = nullptr;
  if (!synced || got < 3) {
    *status = PgStatusOf(d, nullptr, true);
    if (*status == kDbOkay) *status = kDbWriteError;
  } else {
    ExecStatusType e = PQresultStatus(results[1]);
    if (PQresultStatus(results[0]) != PGRES_COMMAND_OK) {
      *status = PgStatusOf(d, results[0], true);
    } else if (e != PGRES_COMMAND_OK && e != PGRES_TUPLES_OK) {
      *status = PgStatusOf(d, results[1], true);
      if (!d->lost) {
        // Two statements in one PQexec: the first brings the failed transaction back to its state
        // before the write, the second removes the savepoint so that they do not pile up over a
        // long batch.
        DbStatus undo = Exec(c, "ROLLBACK TO w; RELEASE w", true);
        if (undo != kDbOkay) *status = PgStatusOf(d, nullptr, true) ? PgStatusOf(d, nullptr, true) : undo;
      }
    } else if (PQresultStatus(results[2]) != PGRES_COMMAND_OK) {
      *status = PgStatusOf(d, results[2], true);
    } else {
      // Taking the result out of the array keeps the clearing loop off it; the caller now owns it
      // and must clear it.
      out = results[1];
      results[1] = nullptr;
    }
  }
  for (PGresult* r : results) PQclear(r);
  return out;
}

DbStatus CloseState(void* state);

DbStatus OpenAs(const char* name, const char* type, void** out) {
  if (!type || (std::strcmp(type, "s") != 0 && std::strcmp(type, "x") != 0 && std::strcmp(type, "o") != 0))
    return kDbInvalidLock;
  // Zeroed memory is what lets CloseState clean up after a failure at any later step: null
  // pointers, no lock and no batch are all valid there.
  auto* d = static_cast<PgState*>(MemAllocZero(sizeof(PgState)));
  if (!d) return kDbNoMemory;
  // No current record yet. Zero would be a valid type index, so the zeroed memory does not say
  // this.
  d->cur.type = -1;
  d->openType = type[0];
  EntriesFree(d);
  DbStatus s = Connect(name, &d->conn);
  if (s == kDbOkay) {
    PGresult* r = PQexec(d->conn, "SELECT pg_backend_pid()");
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
      d->backendPid = static_cast<int>(std::strtol(PQgetvalue(r, 0, 0), nullptr, 10));
    else
      s = PgStatusOf(d, r, false);
    PQclear(r);
  }
  // A database of this engine: its format and its lock key. Read without a
  // lock: neither changes after the creation.
  if (s == kDbOkay) {
    // MetaGet works this early because it uses a fixed slot, tracked in preparedFixed. The slots
    // in prepared do not exist until SchemaLoad has run under the first lock.
    int64_t format = MetaGet(d, "format", &s);
    if (s == kDbOkay && format != kPgFormat) s = kDbInvalidDatabase;
    if (s == kDbReadError) s = kDbInvalidDatabase;  // no such table: not ours
  }
  if (s == kDbOkay) {
    d->lockKey = MetaGet(d, "lock", &s);
    if (s == kDbReadError) s = kDbInvalidDatabase;
  }
  if (s != kDbOkay) {
    CloseState(d);
    return s;
  }
  *out = d;
  return kDbOkay;
}

DbStatus CloseState(void* state) {
  auto* d = static_cast<PgState*>(state);
  if (!d) return kDbOkay;
  // Must come while the connection is still open, as it may have to send a rollback and an unlock.
  // PQfinish then ends the session.
  LockDrop(d);
  PgPagesDrop(d);
  BulkForget(d);
  if (d->conn) PQfinish(d->conn);
  MemFree(d->keys);
  MemFree(d->prepared);
  MemFree(d);
  return kDbOkay;
}

DbStatus PgCreate(const char* name, const char* dictionary, size_t size) {
  auto* schema = static_cast<DbSchema*>(MemAlloc(sizeof(DbSchema)));
  auto* text = static_cast<char*>(MemAlloc(kDbMaxDictionaryBytes + 1));
  DbStatus s = schema && text ? kDbOkay : kDbNoMemory;
  if (s == kDbOkay) s = DbDictionaryRead(dictionary, size, schema);
  size_t len = 0;
  // What gets stored is the text written back from the parsed schema, not the caller's bytes. A
  // length of 0 from the writer counts as a bad dictionary.
  if (s == kDbOkay && (len = DbDictionaryWrite(schema, text, kDbMaxDictionaryBytes + 1)) == 0) s = kDbBadDictionary;
  PGconn* c = nullptr;
  if (s == kDbOkay) s = Connect(name, &c);
  if (s == kDbOkay) {
    // The first schema of the search path must exist and hold no database
    // of this engine yet.
    PGresult* r = PQexec(c,
                         "SELECT current_schema() IS NULL OR EXISTS (SELECT 1 FROM pg_class WHERE relname IN "
                         "('dbmeta', 'dbschema') AND relnamespace = current_schema()::regnamespace)");
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1)
      s = PQstatus(c) == CONNECTION_BAD ? kDbNetLost : kDbOpenError;
    else if (PQgetvalue(r, 0, 0)[0] == 't')
      s = kDbOpenError;
    PQclear(r);
  }
  // PostgreSQL can roll back CREATE TABLE and CREATE INDEX, so a failure part way leaves none of
  // the tables behind.
  if (s == kDbOkay) s = Exec(c, "BEGIN", true);
  if (s == kDbOkay) {
    s = SchemaCreate(c, *schema, text, len);
    if (s == kDbOkay) s = Exec(c, "COMMIT", true);
    if (s != kDbOkay) (void)Exec(c, "ROLLBACK", true);
    if (s == kDbOkay && PQstatus(c) == CONNECTION_BAD) s = kDbNetLost;
  }
  if (c) PQfinish(c);
  MemFree(schema);
  MemFree(text);
  return DbReport(s);
}

DbStatus PgDictionaryFetch(const char* name, char* buf, size_t size, size_t* got) {
  PGconn* c = nullptr;
  DbStatus s = Connect(name, &c);
  if (s == kDbOkay) {
    PGresult* r =
        PQexecParams(c, "SELECT dictionary FROM dbschema WHERE id = 1", 0, nullptr, nullptr, nullptr, nullptr, 1);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
      s = PQstatus(c) == CONNECTION_BAD ? kDbNetLost : kDbInvalidDatabase;
    else if (PQntuples(r) != 1)
      s = kDbInvalidDatabase;
    else {
      // At most size bytes are copied, and *got counts the copied bytes, not the stored ones: a
      // text of 1000 bytes read into 600 gives 600.
      size_t n = static_cast<size_t>(PQgetlength(r, 0, 0));
      if (n > size) n = size;
      std::memcpy(buf, PQgetvalue(r, 0, 0), n);
      *got = n;
    }
    PQclear(r);
    PQfinish(c);
  }
  return DbReport(s);
}

void PgRelease(int db) {
  if (PgState* d = PgStateOf(db)) {
    // Entries are cleared along with the lock so that PgLockState does not go on reporting locks
    // that are gone. An open batch is rolled back by LockDrop.
    EntriesFree(d);
    LockDrop(d);
  }
}

const DbSchema* PgSchemaOf(int db) {
  PgState* d = PgStateOf(db);
  return d && d->schemaLoaded ? &d->schema : nullptr;
}

DbStatus PgSetLockWait(int db, int seconds) {
  PgState* d = PgStateOf(db);
  // Clamped at both ends: -3 becomes 0 and 5000 becomes 3600.
  d->lockWait = seconds < 0 ? 0 : seconds > kMaxLockWait ? kMaxLockWait : seconds;
  return kDbOkay;
}

DbStatus PgLockGroup(int db, int count, const DbLockRequest* requests) {
  PgState* d = PgStateOf(db);
  if (d->lost) return DbReport(d->lost);
  if (count <= 0 || count > kMaxLockRequests || !requests) return DbReport(kDbInvalidLock);
  // A database opened "x" or "o" takes the exclusive lock even for a group of 'r' entries.
  bool wantExclusive = d->openType != 's';
  for (int i = 0; i < count; ++i) {
    char m = requests[i].mode;
    if (m != 'r' && m != 'x') return DbReport(kDbInvalidLock);
    if (m == 'x') wantExclusive = true;
  }
  uint8_t before = d->lock;
  if (before == kPgLockShared && wantExclusive) {
    // The read lock stays while the exclusive one is tried, and goes with
    // its success: a failure leaves the reader as it was.
    PgPagesDrop(d);
    // The upgrade statement tries the exclusive lock while the shared one is held, which works
    // because a session does not conflict with itself. Only on success is the shared one released.
    // Another reader makes the try fail, and this session goes on reading.
    DbStatus s = LockTake(d, kPgUpgrade, kPgLockExclusive);
    if (s != kDbOkay) {
      // The lock is gone here when the connection was lost or LockVerify failed. The entries must
      // then be cleared too, or they would claim locks nobody holds.
      if (d->lock == kPgLockNone) EntriesFree(d);
      return DbReport(s);
    }
  } else if (before == kPgLockNone) {
    DbStatus s =
        wantExclusive ? LockTake(d, kPgTryExclusive, kPgLockExclusive) : LockTake(d, kPgTryShared, kPgLockShared);
    if (s != kDbOkay) return DbReport(s);
  }
  if (!d->schemaLoaded) {
    if (DbStatus s = SchemaLoad(d); s != kDbOkay) {
      LockDrop(d);
      return DbReport(s);
    }
  }
  // Another user may have moved the stored counter on while this session had no exclusive lock, so
  // the copy is read again each time that lock is newly gained. Holding it already, this session
  // is the only writer and its copy stays right.
  if (d->lock == kPgLockExclusive && before != kPgLockExclusive) {
    DbStatus s;
    d->seq = MetaGet(d, "seq", &s);
    if (s != kDbOkay) {
      LockDrop(d);
      return DbReport(s);
    }
  }
  // Others could write while no lock was held, so the current record is refreshed. After an
  // upgrade from the shared lock this is not needed, as that lock kept writers out.
  if (before == kPgLockNone) PgCurrentRefresh(d);
  int entries[kMaxLockRequests];
  // All numbers are resolved before any entry is marked, so one bad number in the group leaves
  // every entry as it was.
  for (int i = 0; i < count; ++i) {
    if (!NumberValid(d, requests[i].number, &entries[i])) {
      if (!EntriesAnyLocked(d)) LockDrop(d);
      return DbReport(kDbBadNumber);
    }
  }
  // An entry already at 'x' is not lowered by a later 'r' request; only freeing it ends it.
  for (int i = 0; i < count; ++i)
    if (d->entry[entries[i]] != 'x') d->entry[entries[i]] = requests[i].mode;
  return kDbOkay;
}

DbStatus PgFreeSetLock(int db, int16_t set) {
  PgState* d = PgStateOf(db);
  // The schema is loaded by the first successful lock, so without one there is nothing to free and
  // the number cannot be checked.
  if (!d->schemaLoaded) return kDbOkay;
  int s = DbSchemaSetIndex(&d->schema, set);
  if (s < 0) return DbReport(kDbInvalidSet);
  return DbReport(FreeEntry(db, kDbMaxRecordTypes + s));
}

DbStatus PgFreeRecordLock(int db, int16_t type) {
  PgState* d = PgStateOf(db);
  if (!d->schemaLoaded) return kDbOkay;
  int t = DbSchemaTypeIndex(&d->schema, type);
  if (t < 0) return DbReport(kDbInvalidRecord);
  return DbReport(FreeEntry(db, t));
}

DbStatus PgLockState(int db, int16_t number, char* state) {
  PgState* d = PgStateOf(db);
  if (!state) return DbReport(kDbInvalidPointer);
  *state = 'f';
  if (!d->schemaLoaded) return kDbOkay;
  int entry;
  if (!NumberValid(d, number, &entry)) return DbReport(kDbBadNumber);
  *state = d->entry[entry];
  return kDbOkay;
}

// ---- Batches ------------------------------------------------------------------------------------------------------

DbStatus PgBatchBegin(int db) {
  PgState* d = PgStateOf(db);
  if (d->lost) return DbReport(d->lost);
  if (d->batch) return DbReport(kDbBatchActive);
  if (d->lock != kPgLockExclusive) return DbReport(d->lock == kPgLockNone ? kDbUnlocked : kDbExclusiveNeeded);
  PgPagesDrop(d);
  PgParams none{};
  // batch is still 0 here, so PgRun sends BEGIN plainly. Were it set first, BEGIN would be wrapped
  // in a savepoint, which needs a transaction already running.
  if (DbStatus s = PgRunDone(d, kPgBegin, kFixedSql[kPgBegin], none, true); s != kDbOkay) return DbReport(s);
  PgKnownOwnersForget(d);
  d->batch = 1;
  d->seqDirty = 0;
  return kDbOkay;
}

DbStatus PgBatchEnd(int db, bool commit) {
  PgState* d = PgStateOf(db);
  if (!d->batch) return DbReport(d->lost ? d->lost : kDbBatchNotActive);
  PgPagesDrop(d);
  DbStatus s = kDbOkay;
  // Waiting bulk rows are sent while the transaction is open; a failure here turns the commit into
  // a rollback below.
  if (commit) s = PgBulkFlush(d);
  BulkForget(d);
  d->batch = 0;  // what follows runs as it would outside
  PgKnownOwnersForget(d);
  // The counter is stored in the same transaction as the records that used it, so both are
  // committed or neither is. With batch already 0 it runs without a savepoint, and an error leads
  // to the full rollback.
  if (commit && s == kDbOkay && d->seqDirty) s = PgSeqStore(d);
  d->seqDirty = 0;
  PgParams none{};
  if (commit && s == kDbOkay) {
    s = PgRunDone(d, kPgCommit, kFixedSql[kPgCommit], none, true);
    if (s == kDbOkay && PQtransactionStatus(d->conn) != PQTRANS_IDLE) s = kDbWriteError;
  }
  if ((!commit || s != kDbOkay) && !d->lost) {
    if (PQtransactionStatus(d->conn) != PQTRANS_IDLE)
      (void)PgRunDone(d, kPgRollback, kFixedSql[kPgRollback], none, false);
    // After a rollback the local state may describe records and a counter value that no longer
    // exist, so both are taken from the server again.
    PgCurrentRefresh(d);
    DbStatus ms;
    d->seq = MetaGet(d, "seq", &ms);
  }
  return DbReport(s);
}

DbStatus PgBulkBegin(int db, int16_t type, bool* on) {
  PgState* d = PgStateOf(db);
  if (!d->batch) return DbReport(d->lost ? d->lost : kDbBatchNotActive);
  if (!on) return DbReport(kDbInvalidPointer);
  int t = DbSchemaTypeIndex(&d->schema, type);
  if (t < 0) return DbReport(kDbInvalidRecord);
  if (d->bulk) return kDbOkay;
  if (d->schema.types[t].system) return kDbOkay;
  char sql[96];
  std::snprintf(sql, sizeof sql, "SELECT NOT EXISTS (SELECT 1 FROM r%d)", t);
  PgParams none{};
  DbStatus s;
  // Slot -1 runs the text without preparing it, because it names a different table for each type
  // and has no slot of its own.
  PGresult* r = PgRun(d, -1, sql, none, false, &s);
  if (!r) return DbReport(s);
  bool empty = ResultTrue(r);
  PQclear(r);
  if (!empty) return kDbOkay;
  d->bulk = 1;
  d->bulkType = t;
  // The table was just found empty and the exclusive lock keeps others out, so ids can be given
  // out locally from 1.
  d->bulkNextId = 1;
  *on = true;
  return kDbOkay;
}

DbStatus PgBulkEnd(int db) {
  PgState* d = PgStateOf(db);
  if (!d->batch) return DbReport(d->lost ? d->lost : kDbBatchNotActive);
  DbStatus s = PgBulkFlush(d);
  BulkForget(d);
  return DbReport(s);
}

// ---- Schema comparison --------------------------------------------------------------------------------------------

// The catalog's tables, indexes (with their uniqueness and columns),
// triggers, views and rules of the database's schema against the ones the
// engine makes for its dictionary. A planted trigger or rule counts as extra.
DbStatus PgSchemaCompare(int db, void (*fn)(void* ctx, const char* what, const char* type, const char* name), void* ctx,
                         long* differences) {
  PgState* d = PgStateOf(db);
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return DbReport(s);
  if (differences) *differences = 0;
  PgPagesDrop(d);
  // What the engine makes, as (type, name, definition) rows built here.
  struct Want {
    char type[8];
    char name[64];
    char def[512];
    bool seen;
  };
  // Room for the worst case: per type one table, an index for each field and one for each set,
  // plus the two fixed tables. add does not check the bound, so a new kind of entry needs a larger
  // array.
  static Want want[kDbMaxRecordTypes * (1 + kDbMaxFields + kDbMaxSets) + 2];
  int nWant = 0;
  auto add = [&](const char* type, const char* name, const char* def) {
    Want& w = want[nWant++];
    std::snprintf(w.type, sizeof w.type, "%s", type);
    std::snprintf(w.name, sizeof w.name, "%s", name);
    std::snprintf(w.def, sizeof w.def, "%s", def);
    w.seen = false;
  };
  add("table", "dbmeta", "");
  add("table", "dbschema", "");
  const DbSchema& sc = d->schema;
  char name[64], def[512];
  for (int t = 0; t < sc.typeCount; ++t) {
    std::snprintf(name, sizeof name, "r%d", t);
    add("table", name, "");
    const DbRecordType& type = sc.types[t];
    for (int k = 0; k < type.fieldCount; ++k) {
      const DbField& f = type.fields[k];
      if (f.key == kDbKeyNone) continue;
      std::snprintf(name, sizeof name, "r%d_k%d", t, k);
      // The notation has to match what the catalog query builds, down to the comma and space: a
      // unique compound key on fields 2 and 3 is "unique (f2, f3)", a plain key on field 1 is
      // "(f1)".
      int n = std::snprintf(def, sizeof def, "%s(", f.key == kDbKeyUnique ? "unique " : "");
      if (f.kind == kDbCompound)
        for (int p = 0; p < f.partCount; ++p)
          n += std::snprintf(def + n, sizeof def - n, p ? ", f%d" : "f%d", f.parts[p]);
      else
        n += std::snprintf(def + n, sizeof def - n, "f%d", k);
      std::snprintf(def + n, sizeof def - n, ")");
      add("index", name, def);
    }
    for (int i = 0; i < sc.setCount; ++i) {
      const DbSet& set = sc.sets[i];
      if (set.member != t) continue;
      std::snprintf(name, sizeof name, "r%d_s%d", t, i);
      if (set.order == kDbOrderAscending)
        std::snprintf(def, sizeof def, "(o%d, f%d, q%d)", i, set.orderField, i);
      else
        std::snprintf(def, sizeof def, "(o%d, q%d)", i, i);
      add("index", name, def);
    }
  }
  // Each object of the schema: its kind, name and, for an index, its
  // uniqueness and columns in the same notation.
  const char* sql =
      "SELECT CASE c.relkind WHEN 'r' THEN 'table' WHEN 'i' THEN 'index' WHEN 'v' THEN 'view' "
      "WHEN 'm' THEN 'view' ELSE 'other' END, c.relname::text, "
      "CASE WHEN c.relkind = 'i' THEN (CASE WHEN x.indisunique THEN 'unique ' ELSE '' END) || '(' || "
      "(SELECT string_agg(a.attname::text, ', ' ORDER BY k.n) FROM unnest(x.indkey) WITH ORDINALITY AS k(att, n) "
      "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.att) || ')' ELSE '' END, "
      "c.relkind = 'i' AND x.indisprimary "
      "FROM pg_class c LEFT JOIN pg_index x ON x.indexrelid = c.oid "
      "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'i', 'v', 'm', 'p', 'f') "
      "UNION ALL SELECT 'trigger', t.tgname::text, '', false FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
      "WHERE NOT t.tgisinternal AND c.relnamespace = current_schema()::regnamespace "
      "UNION ALL SELECT 'rule', r.rulename::text, '', false FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class "
      "WHERE c.relkind = 'r' AND c.relnamespace = current_schema()::regnamespace";
  // Run directly and not through PgRun, because the comparison below needs text results while
  // PgRun asks for binary ones.
  PGresult* r = PQexecParams(d->conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    DbStatus s = PgStatusOf(d, r, false);
    PQclear(r);
    return DbReport(s);
  }
  long found = 0;
  auto tell = [&](const char* what, const char* type, const char* n) {
    ++found;
    if (fn) fn(ctx, what, type, n);
  };
  for (int i = 0; i < PQntuples(r); ++i) {
    const char* type = PQgetvalue(r, i, 0);
    const char* n = PQgetvalue(r, i, 1);
    const char* has = PQgetvalue(r, i, 2);
    if (PQgetvalue(r, i, 3)[0] == 't') continue;  // primary keys come with the tables
    Want* w = nullptr;
    // Matched by name alone, so a view that has taken the name of a table is told as "changed" and
    // not as one extra and one missing.
    for (int j = 0; j < nWant && !w; ++j)
      if (std::strcmp(want[j].name, n) == 0) w = &want[j];
    if (!w) {
      tell("extra", type, n);
      continue;
    }
    w->seen = true;
    if (std::strcmp(w->type, type) != 0 || std::strcmp(w->def, has) != 0) tell("changed", type, n);
  }
  PQclear(r);
  for (int j = 0; j < nWant; ++j)
    if (!want[j].seen) tell("missing", want[j].type, want[j].name);
  if (differences) *differences = found;
  return found ? DbReport(kDbInconsistent) : kDbOkay;
}

}  // namespace

// ---- Shared helpers -----------------------------------------------------------------------------------------------

void PgParams::Int2(int16_t v) {
  // Binary parameters travel in network byte order. Bytes has already stepped count on and marked
  // the value as bytea, so the real type is put in at count - 1; the other integer methods do the
  // same.
  uint16_t n = htons(static_cast<uint16_t>(v));
  Bytes(&n, 2);
  types[count - 1] = kOidInt2;
}
void PgParams::Int4(int32_t v) {
  uint32_t n = htonl(static_cast<uint32_t>(v));
  Bytes(&n, 4);
  types[count - 1] = kOidInt4;
}
void PgParams::Int8(int64_t v) {
  uint64_t u = static_cast<uint64_t>(v);
  // Sent as two 32-bit words, high one first: 4294967298 becomes the words 1 and 2.
  uint32_t hl[2] = {htonl(static_cast<uint32_t>(u >> 32)), htonl(static_cast<uint32_t>(u))};
  Bytes(hl, 8);
  types[count - 1] = kOidInt8;
}
void PgParams::Float8(double v) {
  // Only NaN differs from itself. It is stored as NULL, as PostgreSQL would otherwise sort it
  // above all other numbers.
  if (v != v) return Null(kOidFloat8);
  uint64_t u;
  std::memcpy(&u, &v, 8);
  uint32_t hl[2] = {htonl(static_cast<uint32_t>(u >> 32)), htonl(static_cast<uint32_t>(u))};
  Bytes(hl, 8);
  types[count - 1] = kOidFloat8;
}
void PgParams::Bytes(const void* p, size_t n) {
  // The callers size their parameters by the schema's limits.
  uint8_t* at = store + used;
  if (n) std::memcpy(at, p, n);
  used += n;
  values[count] = reinterpret_cast<const char*>(at);
  lengths[count] = static_cast<int>(n);
  formats[count] = 1;
  types[count] = kOidBytea;
  ++count;
}
void PgParams::Int8Array(const int64_t* v, int n) {
  // ndim, has-null flag, element type, then per dimension its size and lower
  // bound, then each element as its length and value; all big-endian.
  uint32_t head[5] = {htonl(1), htonl(0), htonl(kOidInt8), htonl(static_cast<uint32_t>(n)), htonl(1)};
  uint8_t* at = store + used;
  std::memcpy(at, head, sizeof head);
  size_t len = sizeof head;
  for (int i = 0; i < n; ++i) {
    uint64_t u = static_cast<uint64_t>(v[i]);
    uint32_t e[3] = {htonl(8), htonl(static_cast<uint32_t>(u >> 32)), htonl(static_cast<uint32_t>(u))};
    std::memcpy(at + len, e, sizeof e);
    len += sizeof e;
  }
  used += len;
  values[count] = reinterpret_cast<const char*>(at);
  lengths[count] = static_cast<int>(len);
  formats[count] = 1;
  types[count] = 1016;  // int8[]
  ++count;
}

void PgParams::Null(Oid type) {
  // A null pointer in values is what libpq sends as NULL; the type still goes along so the server
  // need not infer it.
  values[count] = nullptr;
  lengths[count] = 0;
  formats[count] = 1;
  types[count] = type;
  ++count;
}

// The address of kDbServerBackend serves as the tag that asks for a slot belonging to this
// backend.
PgState* PgStateOf(int db) { return static_cast<PgState*>(DbSlotState(db, &kDbServerBackend)); }

const char* PgFixedSql(int slot) { return kFixedSql[slot]; }

DbStatus PgStatusOf(PgState* d, const PGresult* res, bool writing) {
  // Once lost, a database keeps its first network status, and later calls answer the same until it
  // is closed. There is no reconnect, as the locks and any batch went with the session.
  if (d->lost) return d->lost;
  const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  DbStatus lost = kDbOkay;
  if (PQstatus(d->conn) == CONNECTION_BAD) lost = kDbNetLost;
  // The prefix covers the states in which the server itself ends or refuses the session. 57014, a
  // cancelled statement, does not match it and is mapped to a timeout further down with the
  // connection kept.
  if (state && (std::strncmp(state, "57P0", 4) == 0)) lost = kDbNetClosed;
  if (state && std::strncmp(state, "08", 2) == 0) lost = kDbNetLost;
  if (lost) {
    // The server let the session's locks go with it.
    d->lost = lost;
    d->lock = kPgLockNone;
    return lost;
  }
  // Without a state the server gave no reason, so only the kind of operation decides the answer.
  if (!state) return writing ? kDbWriteError : kDbReadError;
  struct Map {
    const char* state;
    DbStatus status;
  } static const kMap[] = {
      {"23505", kDbDuplicate},    {"40P01", kDbLocked},          {"40001", kDbLocked},
      {"55P03", kDbLocked},       {"53100", kDbNoSpace},         {"53200", kDbNoMemory},
      {"53300", kDbTooManyUsers}, {"42P01", kDbInvalidDatabase}, {"42703", kDbInvalidDatabase},
      {"42501", kDbReadOnlyFile}, {"25006", kDbReadOnlyFile},    {"57014", kDbNetTimeout},
  };
  for (const Map& m : kMap)
    if (std::strcmp(m.state, state) == 0) return m.status;
  return writing ? kDbWriteError : kDbReadError;
}

PGresult* PgRun(PgState* d, int slot, const char* sql, const PgParams& p, bool writing, DbStatus* status) {
  *status = kDbOkay;
  if (d->lost) {
    *status = d->lost;
    return nullptr;
  }
  // Rows collected for bulk loading are sent before any other statement, so a query sees them and
  // writes keep their order. PgBulkFlush talks to libpq directly, so this does not call itself
  // again.
  if (d->bulk && d->bulkSize) {
    if (DbStatus s = PgBulkFlush(d); s != kDbOkay) {
      *status = s;
      return nullptr;
    }
  }
  char name[16] = "";
  if (slot >= 0) {
    // A slot is prepared once per connection, under a name such as "s3", and its text is ignored
    // from then on. Each slot must therefore always be given the same SQL and parameter types.
    uint8_t* prepared = slot < kPgFixedCount ? &d->preparedFixed[slot] : &d->prepared[slot - kPgFixedCount];
    std::snprintf(name, sizeof name, "s%d", slot);
    if (!*prepared) {
      PGresult* r = PQprepare(d->conn, name, sql, p.count, p.types);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        *status = PgStatusOf(d, r, writing);
        PQclear(r);
        return nullptr;
      }
      PQclear(r);
      *prepared = 1;
    }
  }
  // Inside a batch an error would abort the whole transaction, so writes go through a savepoint.
  // Reads and the closing COMMIT or ROLLBACK do not take this path.
  if (d->batch && writing) return RunInSavepoint(d, slot >= 0 ? name : nullptr, sql, p, status);
  PGresult* r = slot >= 0 ? PQexecPrepared(d->conn, name, p.count, p.values, p.lengths, p.formats, 1)
                          : PQexecParams(d->conn, sql, p.count, p.types, p.values, p.lengths, p.formats, 1);
  // A result handed back belongs to the caller, who clears it; on null, *status holds the reason.
  ExecStatusType e = PQresultStatus(r);
  if (e == PGRES_TUPLES_OK || e == PGRES_COMMAND_OK) return r;
  *status = PgStatusOf(d, r, writing);
  PQclear(r);
  return nullptr;
}

DbStatus PgRunDone(PgState* d, int slot, const char* sql, const PgParams& p, bool writing) {
  DbStatus s;
  PGresult* r = PgRun(d, slot, sql, p, writing, &s);
  PQclear(r);
  return r ? kDbOkay : s;
}

int64_t PgInt(const PGresult* res, int row, int col) {
  // NULL reads as 0, so a caller that must tell the two apart asks PQgetisnull itself, as MetaGet
  // does.
  if (PQgetisnull(res, row, col)) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(PQgetvalue(res, row, col));
  int n = PQgetlength(res, row, col);
  uint64_t v = 0;
  // Gathers the big-endian bytes; the width then decides the sign. The two bytes FF FE give 65534,
  // which as a 16-bit number is -2.
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  // Sign-extend the smaller widths.
  if (n == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
  if (n == 2) return static_cast<int16_t>(static_cast<uint16_t>(v));
  return static_cast<int64_t>(v);
}

DbStatus PgSeqStore(PgState* d) {
  PgParams p{};
  p.Bytes("seq", 3);
  p.types[0] = kOidText;
  p.Int8(d->seq);
  return PgRunDone(d, kPgMetaSet, kFixedSql[kPgMetaSet], p, true);
}

DbStatus PgReadCheck(PgState* d) {
  // Accepts null, so navigation calls can pass on what PgStateOf returned without a test of their
  // own.
  if (!d) return kDbNotOpen;
  if (d->lost) return d->lost;
  return d->lock == kPgLockNone ? kDbUnlocked : kDbOkay;
}

DbStatus PgWriteCheck(PgState* d) {
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return s;
  if (d->lock != kPgLockExclusive) return kDbExclusiveNeeded;
  // More than a check: on success it also drops the fetched pages, since the write about to follow
  // can make them out of date.
  PgPagesDrop(d);
  return kDbOkay;
}

// Rows of the bulk type as COPY text: id, buf and the columns in the order
// of the member insert, bytea as \\x hex, NULL as \N.
DbStatus PgBulkFlush(PgState* d) {
  if (!d->bulk || !d->bulkSize) return kDbOkay;
  int t = d->bulkType;
  const DbRecordType& type = d->schema.types[t];
  static char sql[kSqlBytes];
  sql[0] = '\0';
  Cat(sql, "COPY r%d(id, buf", t);
  // The column order must be the one in which the rows were written to bulkText: key and order
  // fields by field number, then the two columns of each set in memberSets order. COPY matches
  // values by position alone.
  for (int k = 0; k < type.fieldCount; ++k)
    if (d->needsColumn[t][k]) Cat(sql, ", f%d", k);
  for (int i = 0; i < d->memberSetCount[t]; ++i) Cat(sql, ", o%d, q%d", d->memberSets[t][i], d->memberSets[t][i]);
  Cat(sql, ") FROM STDIN");
  PGresult* r = PQexec(d->conn, sql);
  DbStatus s = kDbOkay;
  if (PQresultStatus(r) != PGRES_COPY_IN) s = PgStatusOf(d, r, true);
  PQclear(r);
  if (s == kDbOkay) {
    bool ok = PQputCopyData(d->conn, d->bulkText, static_cast<int>(d->bulkSize)) == 1;
    // Passing a message instead of null tells the server to fail the COPY, so a half-sent block of
    // rows is not accepted.
    ok = PQputCopyEnd(d->conn, ok ? nullptr : "bulk load failed") == 1 && ok;
    // Results have to be read until null before the connection takes another command. The first
    // error is kept and later ones do not replace it.
    while ((r = PQgetResult(d->conn)) != nullptr) {
      if (PQresultStatus(r) != PGRES_COMMAND_OK && s == kDbOkay) s = PgStatusOf(d, r, true);
      PQclear(r);
    }
    if (!ok && s == kDbOkay) s = PgStatusOf(d, nullptr, true);
  }
  // Emptied even after a failure, or PgRun would send the same rows again before the next
  // statement. The buffer itself stays for further rows until BulkForget frees it.
  d->bulkSize = 0;
  return s;
}

// Whatever is not a number is stored as bytea, which PostgreSQL compares byte by byte, so key
// order does not depend on the server's collation.
const char* PgColumnType(const DbField& f) {
  switch (f.kind) {
    case kDbLong:
      return "integer";
    case kDbShort:
      return "smallint";
    case kDbDouble:
      return "double precision";
    default:
      return "bytea";
  }
}

// Filled by position, so the order must follow the members of DbBackend exactly. Two entries with
// the same signature, such as PgBatchBegin and PgBulkEnd, could be swapped without the compiler
// noticing.
const DbBackend kDbServerBackend = {
    PgCreate,
    OpenAs,
    CloseState,
    PgDictionaryFetch,
    PgRelease,
    PgSchemaOf,
    PgSetLockWait,
    PgLockGroup,
    PgFreeSetLock,
    PgFreeRecordLock,
    PgLockState,
    PgKeyFind,
    PgKeyMove,
    PgRecordRead,
    PgRecordWrite,
    PgRecordCreate,
    PgRecordCreateConnected,
    PgRecordDelete,
    PgRecordMove,
    PgRecordCurrent,
    PgOwnerCheck,
    PgOwnerMake,
    PgOwnerFind,
    PgOwnerGet,
    PgOwnerPut,
    PgMemberMove,
    PgMemberCheck,
    PgMemberTake,
    PgMemberConnect,
    PgMemberDisconnect,
    PgCheck,
    PgSchemaCompare,
    PgBatchBegin,
    PgBatchEnd,
    PgBulkBegin,
    PgBulkEnd,
};

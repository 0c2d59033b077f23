// The embedded backend: databases, locks and batches over one SQLite file
// each. Navigation is in db_sqlite_navigate.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/dbengine/db_sqlite_impl.h"
#include "platform/os/mem.h"

namespace {

// Longest database name in bytes. The path buffers of kMaxPath + 8 leave room for ".dbd" and the
// NUL: 1000 + 4 + 1 = 1005 of 1008.
constexpr size_t kMaxPath = 1000;
// Pauses between two attempts at a lock, for readers and for a writer.
constexpr long kRetrySharedMs = 5;
constexpr long kRetryExclusiveMs = 20;
// Longest lock wait in seconds; SqliteSetLockWait cuts larger values down to it.
constexpr int kMaxLockWait = 3600;
// One request for each possible record type and set, 32 + 32 = 64. It also sizes the array of
// checked entries in SqliteLockGroup.
constexpr int kMaxLockRequests = kDbMaxRecordTypes + kDbMaxSets;
// The page cache while a batch is open, in KiB: an import of a large item
// database fits, so its pages are not spilled to the file before the commit.
constexpr long kBatchCacheKiB = 256 * 1024;

// Fixed statements by slot; their text is constant.
const char* const kFixedSql[kStFixedCount] = {
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT w",
    "RELEASE w",
    "ROLLBACK TO w",
    "BEGIN EXCLUSIVE",
    "PRAGMA locking_mode=EXCLUSIVE",
    "PRAGMA locking_mode=NORMAL",
    "SELECT 1 FROM sqlite_master LIMIT 1",
    "SELECT v FROM dbmeta WHERE k=?1",
    "UPDATE dbmeta SET v=?2 WHERE k=?1",
    "SELECT dictionary FROM dbschema WHERE id=1",
    "PRAGMA synchronous=FULL",
    "PRAGMA cache_size",
    "PRAGMA temp_store=MEMORY",
    "PRAGMA temp_store=DEFAULT",
};

// Monotonic time, so a change of the wall clock neither shortens nor stretches a lock wait. 12 s
// and 345678901 ns give 12345.
int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// nanosleep writes the time left back into ts, so after a signal the loop sleeps only the rest. 20
// ms become 0 s and 20000000 ns.
void SleepMs(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Joins name and extension into out. Returns false for a null or empty name, a name over kMaxPath
// or a result that does not fit; nothing is cut short silently. The copy of e + 1 bytes brings the
// NUL along.
bool PathMake(char* out, size_t size, const char* name, const char* ext) {
  if (!name || !*name) return false;
  size_t n = std::strlen(name), e = std::strlen(ext);
  if (n + e >= size || n > kMaxPath) return false;
  std::memcpy(out, name, n);
  std::memcpy(out + n, ext, e + 1);
  return true;
}

// Syncs the directory holding `path`, so a file created or renamed there
// stays after a crash.
bool DirectorySync(const char* path) {
  // Cuts the path down to its directory: "db/a.dbd" gives "db", "/a.dbd" gives "/", and "a.dbd",
  // which has no slash, gives ".".
  char dir[kMaxPath + 8];
  std::snprintf(dir, sizeof dir, "%s", path);
  char* slash = std::strrchr(dir, '/');
  if (!slash) {
    std::snprintf(dir, sizeof dir, ".");
  } else if (slash == dir) {
    dir[1] = '\0';
  } else {
    *slash = '\0';
  }
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Prepares, runs and finalizes one statement of our own making.
int Exec(sqlite3* h, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  return rc;
}

// Appends to a SQL text; the callers size their buffers for the schema limits.
void Cat(char* buf, size_t size, const char* fmt, int a, int b = 0) {
  // Appends behind the NUL already in buf, so each new statement must first be started with sql[0]
  // = '\0'. Formats that use fewer than two numbers ignore the rest, which is why a plain ")" is
  // passed with a 0.
  size_t n = std::strlen(buf);
  if (n < size) std::snprintf(buf + n, size - n, fmt, a, b);
}

// The schema's tables and indexes, then the system record.
int SchemaCreate(sqlite3* h, const DbSchema& s, const char* dictionary, size_t size) {
  char pragma[64];
  std::snprintf(pragma, sizeof pragma, "PRAGMA application_id=%ld", static_cast<long>(kDbApplicationId));
  int rc = Exec(h, pragma);
  std::snprintf(pragma, sizeof pragma, "PRAGMA user_version=%ld", static_cast<long>(kDbFormat));
  if (rc == SQLITE_OK) rc = Exec(h, pragma);
  if (rc == SQLITE_OK) rc = Exec(h, "CREATE TABLE dbmeta(k TEXT PRIMARY KEY, v INTEGER)");
  if (rc == SQLITE_OK) rc = Exec(h, "CREATE TABLE dbschema(id INTEGER PRIMARY KEY, dictionary BLOB NOT NULL)");
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(h, "INSERT INTO dbmeta(k, v) VALUES(?1, ?2)", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, "seq", -1, SQLITE_STATIC);
    // The counter row must exist from the start: DbSeqStore only updates it, and MetaGet takes its
    // absence for an invalid database.
    sqlite3_bind_int64(st, 2, 0);
    rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(h);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_prepare_v2(h, "INSERT INTO dbschema(id, dictionary) VALUES(1, ?1)", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    // SQLITE_STATIC makes no copy, so the dictionary must stay alive until the statement is
    // finalized.
    sqlite3_bind_blob(st, 1, dictionary, static_cast<int>(size), SQLITE_STATIC);
    rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(h);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) return rc;

  // One buffer for all statements below, kept off the stack and restarted before each.
  static char sql[8192];
  for (int t = 0; t < s.typeCount && rc == SQLITE_OK; ++t) {
    const DbRecordType& type = s.types[t];
    // Marks the fields that get an SQL column of their own: keys, parts of compound keys and the
    // order field of ascending sets. The other fields live only inside buf. SchemaLoad derives
    // needsColumn by the same rule, and the two must stay in step, or statements would name
    // columns the table lacks.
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
    // For the R_ITEM example in db_schema.h (type 1, member of set 1) this gives r1(id, buf, f0,
    // f1, o1, q1). PRICE has no column because nothing sorts or searches by it, and the compound
    // KEY has none because it uses f0 and f1. The f columns carry no declared type, so SQLite
    // stores values as they are bound, without converting them.
    sql[0] = '\0';
    Cat(sql, sizeof sql, "CREATE TABLE r%d(id INTEGER PRIMARY KEY, buf BLOB NOT NULL", t);
    for (int k = 0; k < type.fieldCount; ++k)
      if (column[k]) Cat(sql, sizeof sql, ", f%d", k);
    for (int i = 0; i < s.setCount; ++i)
      if (s.sets[i].member == t) Cat(sql, sizeof sql, ", o%d INTEGER, q%d INTEGER", i, i);
    Cat(sql, sizeof sql, ")", 0);
    rc = Exec(h, sql);
    // Key indexes are named by field index, not by key count: in R_ITEM, MIN, ITEM and KEY give
    // r1_k0 on f0, r1_k1 on f1 and the unique r1_k3 on (f0, f1).
    for (int k = 0; k < type.fieldCount && rc == SQLITE_OK; ++k) {
      const DbField& f = type.fields[k];
      if (f.key == kDbKeyNone) continue;
      sql[0] = '\0';
      Cat(sql, sizeof sql, f.key == kDbKeyUnique ? "CREATE UNIQUE INDEX r%d_k%d" : "CREATE INDEX r%d_k%d", t, k);
      Cat(sql, sizeof sql, " ON r%d(", t);
      if (f.kind == kDbCompound)
        for (int p = 0; p < f.partCount; ++p) Cat(sql, sizeof sql, p ? ", f%d" : "f%d", f.parts[p]);
      else
        Cat(sql, sizeof sql, "f%d", k);
      Cat(sql, sizeof sql, ")", 0);
      rc = Exec(h, sql);
    }
    // One index for each set this type is a member of. It leads with o, then the order field of an
    // ascending set, then q, so rows with equal values come out in q order. Set 0 of the example
    // gives r0_s0 on (o0, f0, q0). Rows whose o is null are left out of the index.
    for (int i = 0; i < s.setCount && rc == SQLITE_OK; ++i) {
      const DbSet& set = s.sets[i];
      if (set.member != t) continue;
      sql[0] = '\0';
      Cat(sql, sizeof sql, "CREATE INDEX r%d_s%d", t, i);
      Cat(sql, sizeof sql, " ON r%d(o%d, ", t, i);
      if (set.order == kDbOrderAscending) Cat(sql, sizeof sql, "f%d, ", set.orderField);
      Cat(sql, sizeof sql, "q%d) WHERE o%d IS NOT NULL", i, i);
      rc = Exec(h, sql);
    }
    // The system record is the row with id 1 and an empty buffer. SchemaLoad relies on that id
    // when it presets the owner of the system's sets.
    if (rc == SQLITE_OK && type.system) {
      sql[0] = '\0';
      Cat(sql, sizeof sql, "INSERT INTO r%d(id, buf) VALUES(1, x'')", t);
      rc = Exec(h, sql);
    }
  }
  return rc;
}

// A database file comes from outside: nothing stored in it may run. Planted
// triggers and views are not used (the engine's schema has none), functions
// with side effects are refused in the schema, the schema cannot be written
// by SQL, and deleted content is overwritten (an old password's bytes do not
// linger in free pages). None of these reads the file.
int Harden(sqlite3* h) {
  // Stops at the first setting that fails, and both callers then give up on the database rather
  // than go on with only some of the settings in force.
  int rc = sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  if (rc == SQLITE_OK) rc = Exec(h, "PRAGMA secure_delete=ON");
  return rc;
}

// The mode a new file gets: what the user's umask leaves of 0666, so a team
// that shares a database by its group can.
mode_t NewFileMode() {
  // The umask can only be read by setting it, so it is set for a moment and put back. A umask of
  // 002 gives 0664, one of 027 gives 0640.
  mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// Writes the dictionary file whole and durably: a fresh side name of its own
// (created exclusively, never through a link planted beside it), synced, then
// renamed over `path` (a link there is replaced, not followed).
DbStatus DictionaryFileWrite(const char* path, const char* text, size_t size) {
  char tmp[kMaxPath + 48];
  int fd = -1;
  // The process id and the attempt number make the side name. Only a name already taken moves on
  // to the next attempt, for example a file left by an earlier process with the same id; other
  // errors end the search at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::snprintf(tmp, sizeof tmp, "%s.%ld.%d.tmp", path, static_cast<long>(getpid()), attempt);
    fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return kDbOpenError;
  }
  if (fd < 0) return kDbOpenError;
  size_t done = 0;
  // A write may take only part of the data, so the loop goes on from what is done. An error or a
  // write of zero bytes ends it early, which shows afterwards as done != size.
  while (done < size) {
    ssize_t w = write(fd, text + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  // The data is synced before the rename; otherwise a crash could leave the final name on a file
  // whose content never reached the disk.
  bool ok = done == size && fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is closed even when the write or
  // the sync failed.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmp, path) != 0) {
    unlink(tmp);
    return kDbWriteError;
  }
  return DirectorySync(path) ? kDbOkay : kDbWriteError;
}

// Sets the page cache to `value` (pages, or KiB when negative).
int CacheSizeSet(DbState* d, int64_t value) {
  char sql[48];
  std::snprintf(sql, sizeof sql, "PRAGMA cache_size=%lld", static_cast<long long>(value));
  return Exec(d->h, sql);
}

// Returns 0 when the size cannot be read. SqliteBatchBegin takes 0 as unknown and then leaves the
// cache as it is, since it could not put it back later.
int64_t CacheSizeGet(DbState* d) {
  DbStatus s = kDbOkay;
  sqlite3_stmt* st = DbStatement(d, kStCacheSizeGet, kFixedSql[kStCacheSizeGet], &s);
  if (!st) return 0;
  int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  sqlite3_reset(st);
  return v;
}

// The settings of a batch back to those of single writes.
void BatchSettingsRestore(DbState* d) {
  // cacheSizeKept is 0 when the batch did not change the cache. Callers come here after the
  // batch's transaction has ended.
  if (d->cacheSizeKept) CacheSizeSet(d, d->cacheSizeKept);
  d->cacheSizeKept = 0;
  DbStepFixed(d, kStTempStoreDefault);
}

// An entry is 'f' (free), 'r' (read) or 'x' (exclusive). The array holds the record types first,
// then the sets from index kDbMaxRecordTypes on.
void EntriesFree(DbState* d) { std::memset(d->entry, 'f', sizeof d->entry); }

bool EntriesAnyLocked(const DbState* d) {
  for (char c : d->entry)
    if (c != 'f') return true;
  return false;
}

// Must run before sqlite3_close, which refuses to close a connection that still has statements.
// d->stmt stays null until a schema is loaded, so a database that was opened but never locked has
// only the fixed slots to go through.
void StatementsFinalize(DbState* d) {
  for (sqlite3_stmt*& st : d->fixed)
    if (st) sqlite3_finalize(st), st = nullptr;
  for (int i = 0; d->stmt && i < d->slotCount; ++i)
    if (d->stmt[i]) sqlite3_finalize(d->stmt[i]), d->stmt[i] = nullptr;
}

// Ends the bulk state without building anything. After a rollback that is enough, since the
// rollback brings the dropped indexes back.
void BulkForget(DbState* d) {
  MemFree(d->bulkIndexes);
  d->bulkIndexes = nullptr;
  d->bulkIndexesSize = 0;
  d->bulk = 0;
}

// Makes the indexes a bulk load left out, inside the batch. A unique index
// that meets two equal keys fails with kDbDuplicate.
DbStatus BulkIndexesBuild(DbState* d) {
  // Does nothing when no bulk load is on, so a batch end after SqliteBulkEnd does not build the
  // indexes a second time.
  if (!d->bulk) return kDbOkay;
  DbLiveReset(d);
  DbStatus s = kDbOkay;
  // bulkIndexes holds the CREATE texts one after another, each with its NUL, so p steps by strlen
  // + 1 until it reaches the end of the block.
  for (const char* p = d->bulkIndexes; s == kDbOkay && p < d->bulkIndexes + d->bulkIndexesSize;
       p += std::strlen(p) + 1) {
    int rc = Exec(d->h, p);
    if (rc != SQLITE_OK) s = rc == SQLITE_CONSTRAINT_UNIQUE ? kDbDuplicate : DbStatusFromSqlite(rc, true);
  }
  BulkForget(d);
  return s;
}

// Gives up the file lock (ends the read transaction or leaves exclusive mode).
void LockDrop(DbState* d) {
  DbLiveReset(d);
  // A batch still open when the lock goes, by a release or a close, is rolled back, not committed.
  // The rollback comes before the exclusive mode is left below, so other programs never get at the
  // file while the batch is half done.
  if (d->batch) {
    DbStepFixed(d, kStRollback);
    d->batch = 0;
    d->seqDirty = 0;
    DbKnownOwnersForget(d);
    BulkForget(d);
    BatchSettingsRestore(d);
  }
  // A shared lock is an open read transaction and ends with it. If the commit fails, the rollback
  // ends it instead.
  if (d->lock == kLockShared) {
    if (DbStepFixed(d, kStCommit) != SQLITE_OK) DbStepFixed(d, kStRollback);
  } else if (d->lock == kLockExclusive) {
    DbStepFixed(d, kStLockingNormal);
    DbStepFixed(d, kStTouch);  // the first access in normal mode lets the lock go
  }
  d->lock = kLockNone;
}

// Every commit durable: journal and database synced. Set outside any
// transaction, before the first exclusive lock (readers write nothing); it
// reads the file, so it may meet BUSY.
int SynchronousSet(DbState* d) {
  // Needed once per connection. After BUSY the flag stays 0, so the next attempt in LockExclusive
  // tries again.
  if (d->synchronousSet) return SQLITE_OK;
  int rc = DbStepFixed(d, kStSynchronous);
  if (rc == SQLITE_OK) d->synchronousSet = 1;
  return rc;
}

// BEGIN alone takes no file lock; the read by kStTouch takes the shared lock, and the transaction
// left open holds it until LockDrop. The deadline is tested after an attempt, so a wait of 0 still
// tries once before it returns kDbLocked.
DbStatus LockShared(DbState* d) {
  int64_t deadline = NowMs() + static_cast<int64_t>(d->lockWait) * 1000;
  for (;;) {
    int rc = DbStepFixed(d, kStBegin);
    if (rc == SQLITE_OK) rc = DbStepFixed(d, kStTouch);
    if (rc == SQLITE_OK) {
      d->lock = kLockShared;
      return kDbOkay;
    }
    // BEGIN may have worked and only the read failed. The transaction must then end, or the next
    // BEGIN would fail inside it.
    if (!sqlite3_get_autocommit(d->h)) DbStepFixed(d, kStRollback);
    // The low byte is the primary code. An extended one such as 261 (5 + 256) still counts as
    // SQLITE_BUSY (5) and is retried; other errors return at once.
    if ((rc & 0xFF) != SQLITE_BUSY) return DbStatusFromSqlite(rc, false);
    if (NowMs() >= deadline) return kDbLocked;
    SleepMs(kRetrySharedMs);
  }
}

// Each attempt either gets the exclusive lock at once or gives every lock
// back before sleeping: waiting inside SQLite would hold the pending lock and
// keep new readers out for the whole wait.
DbStatus LockExclusive(DbState* d) {
  // The caller must have no transaction open, which is why SqliteLockGroup drops a shared lock
  // first.
  int64_t deadline = NowMs() + static_cast<int64_t>(d->lockWait) * 1000;
  for (;;) {
    int rc = SynchronousSet(d);
    if (rc == SQLITE_OK) rc = DbStepFixed(d, kStBeginExclusive);
    if (rc == SQLITE_OK) {
      // Exclusive mode is switched on while the transaction holds the lock, so the commit keeps
      // the lock instead of giving it up. The result is a held file lock with no transaction open,
      // which leaves each write or batch free to start its own.
      rc = DbStepFixed(d, kStLockingExclusive);
      if (rc == SQLITE_OK) rc = DbStepFixed(d, kStCommit);
      if (rc == SQLITE_OK) {
        d->lock = kLockExclusive;
        return kDbOkay;
      }
      // The lock was reached but could not be kept: the transaction ends, and the next read in
      // normal mode gives the file back.
      if (!sqlite3_get_autocommit(d->h)) DbStepFixed(d, kStRollback);
      DbStepFixed(d, kStLockingNormal);
      DbStepFixed(d, kStTouch);
      return DbStatusFromSqlite(rc, false);
    }
    if (!sqlite3_get_autocommit(d->h)) DbStepFixed(d, kStRollback);
    if ((rc & 0xFF) != SQLITE_BUSY) return DbStatusFromSqlite(rc, false);
    if (NowMs() >= deadline) return kDbLocked;
    SleepMs(kRetryExclusiveMs);
  }
}

// Reads a number from dbmeta. Returns 0 on failure too, so callers must look at *status; a key
// without a row is kDbInvalidDatabase.
int64_t MetaGet(DbState* d, const char* key, DbStatus* status) {
  *status = kDbOkay;
  sqlite3_stmt* st = DbStatement(d, kStMetaGet, kFixedSql[kStMetaGet], status);
  if (!st) return 0;
  sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
  int rc = sqlite3_step(st);
  int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  if (rc != SQLITE_ROW) *status = rc == SQLITE_DONE ? kDbInvalidDatabase : DbStatusFromSqlite(rc, false);
  // A statement left on its row would keep a read open, so it is reset on every path once the
  // value has been copied out.
  sqlite3_reset(st);
  return v;
}

// Reads the schema stored in the file and derives the column layout.
DbStatus SchemaLoad(DbState* d) {
  // Needs a file lock, because it reads the file. SqliteLockGroup calls it after its first lock,
  // and once it has succeeded the schema is kept for the life of the connection.
  DbStatus s = kDbOkay;
  sqlite3_stmt* st = DbStatement(d, kStSchemaGet, kFixedSql[kStSchemaGet], &s);
  if (!st) return s;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    // The blob pointer is valid only until the statement is reset, so the text is parsed before
    // that. An empty blob gives a null pointer and counts as a bad dictionary.
    const char* text = static_cast<const char*>(sqlite3_column_blob(st, 0));
    int n = sqlite3_column_bytes(st, 0);
    s = text && n > 0 ? DbDictionaryRead(text, static_cast<size_t>(n), &d->schema) : kDbBadDictionary;
  } else {
    s = rc == SQLITE_DONE ? kDbBadDictionary : DbStatusFromSqlite(rc, false);
  }
  sqlite3_reset(st);
  if (s != kDbOkay) return s;

  // Derived afresh: a failed load may have been retried.
  const DbSchema& sc = d->schema;
  std::memset(d->memberSetCount, 0, sizeof d->memberSetCount);
  std::memset(d->needsColumn, 0, sizeof d->needsColumn);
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
  // Keys are numbered through all types in order. In the db_schema.h example CODE, MIN, ITEM and
  // KEY get slots 0 to 3, so keys is 4.
  int keys = 0;
  for (int t = 0; t < sc.typeCount; ++t)
    for (int k = 0; k < sc.types[t].fieldCount; ++k)
      if (sc.types[t].fields[k].key != kDbKeyNone) d->keySlot[t][k] = static_cast<uint16_t>(keys++);
  // Statement slots are numbered in one row: the fixed ones, then kTOpCount for each type,
  // kKOpCount for each key and kSOpCount for each set. slotKey and slotSet count from the start of
  // that row, while slotCount leaves out the fixed slots, because DbSlot keeps those in an array
  // of their own.
  d->slotKey = kStFixedCount + sc.typeCount * kTOpCount;
  d->slotSet = d->slotKey + keys * kKOpCount;
  d->slotCount = d->slotSet + sc.setCount * kSOpCount - kStFixedCount;
  // Room for at least one cursor, so a schema without keys does not ask for zero bytes, whose null
  // result would pass for a lack of memory.
  d->keys = static_cast<DbKeyCursor*>(MemAllocZero(sizeof(DbKeyCursor) * (keys ? keys : 1)));
  d->stmt = static_cast<sqlite3_stmt**>(MemAllocZero(sizeof(sqlite3_stmt*) * d->slotCount));
  if (!d->keys || !d->stmt) {
    MemFree(d->keys), MemFree(d->stmt);
    d->keys = nullptr, d->stmt = nullptr;
    return kDbNoMemory;
  }
  d->keyCount = keys;
  for (int i = 0; i < sc.setCount; ++i) {
    const DbSet& set = sc.sets[i];
    // setColumn is the set's place among the sets of its member type, and memberSets is the way
    // back. If sets 0 and 2 both have member type 1, their places are 0 and 1, and memberSets[1]
    // starts with 0, 2.
    d->setColumn[i] = d->memberSetCount[set.member];
    d->memberSets[set.member][d->memberSetCount[set.member]++] = static_cast<uint8_t>(i);
    if (set.order == kDbOrderAscending) d->needsColumn[set.member][set.orderField] = 1;
    // A set owned by the system record can have only one owner, the row with id 1, so it is
    // current from the start.
    if (d->systemType >= 0 && set.owner == d->systemType) d->sets[i].owner = DbAddressOf(d->systemType, 1);
  }
  // Set last, so a load that failed on the way is done again at the next lock.
  d->schemaLoaded = 1;
  return kDbOkay;
}

// Turns a type or set number into its index in d->entry: 10001 gives 1, 20001 gives 32 + 1 = 33.
// On an unknown number *entry is left alone.
bool NumberValid(const DbState* d, int16_t number, int* entry) {
  int t = DbSchemaTypeIndex(&d->schema, number);
  if (t >= 0) return *entry = t, true;
  int s = DbSchemaSetIndex(&d->schema, number);
  if (s >= 0) return *entry = kDbMaxRecordTypes + s, true;
  return false;
}

// Of the three open types only "s" can work under a shared lock; with the others SqliteLockGroup
// takes the exclusive lock whatever the requests say. Opening takes no lock and reads no schema.
DbStatus OpenAs(const char* name, const char* type, void** out) {
  if (!type || (std::strcmp(type, "s") != 0 && std::strcmp(type, "x") != 0 && std::strcmp(type, "o") != 0))
    return kDbInvalidLock;
  char path[kMaxPath + 8];
  if (!PathMake(path, sizeof path, name, ".db")) return name && *name ? kDbPathTooLong : kDbOpenError;

  // A look at the header, without any lock: an SQLite file in rollback mode
  // (bytes 18, 19), made by this engine in this format (user version at 60,
  // application id at 68, big-endian). None of these change after creation.
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kDbOpenError;
  unsigned char header[100];
  ssize_t got = pread(fd, header, sizeof header, 0);
  close(fd);
  // Reads four bytes as a big-endian number: 00 00 01 02 gives 258. The first byte is made
  // unsigned before the shift, so a value from 0x80 up does not run into a sign bit.
  auto be32 = [&](int at) {
    return static_cast<int64_t>(static_cast<uint32_t>(header[at]) << 24 | header[at + 1] << 16 | header[at + 2] << 8 |
                                header[at + 3]);
  };
  // A file shorter than 100 bytes fails on got. The 16 bytes compared are the 15 letters of the
  // text and the NUL that belongs to the signature.
  if (got != static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0 ||
      header[18] != 1 || header[19] != 1 || be32(60) != kDbFormat || be32(68) != kDbApplicationId)
    return kDbInvalidDatabase;

  auto* d = static_cast<DbState*>(MemAllocZero(sizeof(DbState)));
  if (!d) return kDbNoMemory;
  // One thread uses a connection: no mutex around each call.
  int rc = sqlite3_open_v2(path, &d->h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    // Without extended codes a unique key violation could not be told from other constraint
    // errors.
    sqlite3_extended_result_codes(d->h, 1);
    // Nothing here may read the file: that would need a lock.
    sqlite3_busy_timeout(d->h, 0);
    rc = Harden(d->h);
  }
  if (rc != SQLITE_OK) {
    // SQLite can hand out a connection even when the open fails, so it is closed here as well.
    sqlite3_close(d->h);
    MemFree(d);
    return rc == SQLITE_NOMEM ? kDbNoMemory : kDbOpenError;
  }
  d->openType = type[0];
  // The zeroed state needs these two: 0 would be a valid record type index, and an entry counts as
  // locked unless it is 'f'.
  d->cur.type = -1;
  EntriesFree(d);
  *out = d;
  return kDbOkay;
}

DbStatus CloseState(void* state) {
  // The order matters: dropping the lock rolls back an open batch and still uses the statements,
  // finalizing them lets the connection close, and only then is the memory given back. The state
  // is gone afterwards even when kDbCloseError is returned.
  auto* d = static_cast<DbState*>(state);
  if (!d) return kDbOkay;
  LockDrop(d);
  StatementsFinalize(d);
  int rc = sqlite3_close(d->h);
  MemFree(d->keys);
  MemFree(d->stmt);
  MemFree(d);
  return rc == SQLITE_OK ? kDbOkay : kDbCloseError;
}

// The entries share one file lock, which goes only with the last of them. Freeing the only 'x'
// while an 'r' remains keeps the exclusive lock; there is no step down to a shared one.
DbStatus FreeEntry(int db, int entry) {
  DbState* d = DbStateOf(db);
  if (!d) return kDbNotOpen;
  if (d->batch) return kDbFreeInBatch;
  d->entry[entry] = 'f';
  if (!EntriesAnyLocked(d)) LockDrop(d);
  return kDbOkay;
}

}  // namespace

// ---- Shared helpers -----------------------------------------------------------------------------------------------

DbState* DbStateOf(int db) { return static_cast<DbState*>(DbSlotState(db, &kDbSqliteBackend)); }

// Works on the primary code, the low byte; only the unique violation looks at the full one (2067,
// whose low byte is 19, SQLITE_CONSTRAINT). `writing` matters for I/O errors alone.
DbStatus DbStatusFromSqlite(int rc, bool writing) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return kDbOkay;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kDbLocked;
    case SQLITE_CONSTRAINT:
      return rc == SQLITE_CONSTRAINT_UNIQUE ? kDbDuplicate : kDbWriteError;
    case SQLITE_NOMEM:
      return kDbNoMemory;
    case SQLITE_FULL:
      return kDbNoSpace;
    case SQLITE_READONLY:
      return kDbReadOnlyFile;
    case SQLITE_CANTOPEN:
      return kDbOpenError;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_ERROR:
      return kDbInvalidDatabase;  // a missing table or column: not our file
    case SQLITE_IOERR:
      return writing ? kDbWriteError : kDbReadError;
    default:
      return kDbSystemError;
  }
}

sqlite3_stmt** DbSlot(DbState* d, int slot) {
  return slot < kStFixedCount ? &d->fixed[slot] : &d->stmt[slot - kStFixedCount];
}

// Compiles a slot's statement at first use and hands out the same one afterwards. sql is not
// looked at again, so a slot must stand for one fixed text. *status is written only on failure.
// The statement belongs to the slot: callers reset it, and StatementsFinalize frees it.
sqlite3_stmt* DbStatement(DbState* d, int slot, const char* sql, DbStatus* status) {
  sqlite3_stmt** st = DbSlot(d, slot);
  if (*st) return *st;
  int rc = sqlite3_prepare_v3(d->h, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(*st);
    *st = nullptr;
    *status = DbStatusFromSqlite(rc, false);
    return nullptr;
  }
  return *st;
}

// Runs a fixed statement to its end and returns an SQLite code, not a DbStatus.
int DbStepFixed(DbState* d, int slot) {
  DbStatus s;
  sqlite3_stmt* st = DbStatement(d, slot, kFixedSql[slot], &s);
  // A statement that could not be prepared must never read as success, so a connection that
  // reports no error still yields SQLITE_ERROR.
  if (!st) return sqlite3_errcode(d->h) == SQLITE_OK ? SQLITE_ERROR : sqlite3_extended_errcode(d->h);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  // The reset ends the statement's hold on the file and makes the slot ready for the next use; the
  // result was already taken from the step.
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Writes the counter d->seq back to dbmeta. It runs in whatever transaction is open, so the
// counter is kept or undone together with the rows written there.
DbStatus DbSeqStore(DbState* d) {
  DbStatus s = kDbOkay;
  sqlite3_stmt* st = DbStatement(d, kStMetaSet, kFixedSql[kStMetaSet], &s);
  if (!st) return s;
  sqlite3_bind_text(st, 1, "seq", -1, SQLITE_STATIC);
  sqlite3_bind_int64(st, 2, d->seq);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE ? kDbOkay : DbStatusFromSqlite(rc, true);
}

// A null state means the number names no open database here, so callers can pass the result of
// DbStateOf straight on.
DbStatus DbReadCheck(DbState* d) {
  if (!d) return kDbNotOpen;
  return d->lock == kLockNone ? kDbUnlocked : kDbOkay;
}

// Opens one write; after kDbOkay the caller must finish with DbWriteEnd. Outside a batch the
// savepoint starts a transaction of its own. Inside a batch nothing is opened, and the single
// writes stand or fall with the whole batch.
DbStatus DbWriteBegin(DbState* d) {
  if (!d) return kDbNotOpen;
  if (d->lock == kLockNone) return kDbUnlocked;
  if (d->lock != kLockExclusive) return kDbExclusiveNeeded;
  DbLiveReset(d);
  if (d->batch) return sqlite3_get_autocommit(d->h) ? kDbWriteError : kDbOkay;  // SQLite ended it
  int rc = DbStepFixed(d, kStSavepoint);
  return rc == SQLITE_OK ? kDbOkay : DbStatusFromSqlite(rc, true);
}

// Takes the result of the write and returns the final one. Inside a batch it undoes nothing.
DbStatus DbWriteEnd(DbState* d, DbStatus status) {
  if (d->batch) return status;
  if (status == kDbOkay) {
    // Releasing the outermost savepoint is the commit, so errors of the disk can first show up
    // here.
    int rc = DbStepFixed(d, kStRelease);
    if (rc == SQLITE_OK) return kDbOkay;
    status = DbStatusFromSqlite(rc, true);
    // A failed commit must not come back as success, nor as kDbDuplicate, which callers would read
    // as a key already taken.
    if (status == kDbOkay || status == kDbDuplicate) status = kDbWriteError;
  }
  // When autocommit is on again, SQLite has already rolled back and nothing is left to undo.
  // Otherwise ROLLBACK TO undoes the changes but keeps the savepoint open, so the release has to
  // follow; the plain rollback is the last resort.
  if (!sqlite3_get_autocommit(d->h)) {
    DbStepFixed(d, kStRollbackTo);
    DbStepFixed(d, kStRelease);
    if (!d->batch && !sqlite3_get_autocommit(d->h)) DbStepFixed(d, kStRollback);
  }
  return status;
}

// ---- Databases ----------------------------------------------------------------------------------------------------

DbStatus SqliteCreate(const char* name, const char* dictionary, size_t size) {
  // The dictionary is parsed and written out again, so the database and the .dbd file hold the
  // canonical text, not the caller's. The database is committed and closed before the .dbd file is
  // written.
  char dbPath[kMaxPath + 8], dictPath[kMaxPath + 8];
  if (!PathMake(dbPath, sizeof dbPath, name, ".db") || !PathMake(dictPath, sizeof dictPath, name, ".dbd"))
    return DbReport(kDbPathTooLong);
  // On the heap, as the struct is large: 32 types with 48 fields each come to about 68 KiB.
  auto* schema = static_cast<DbSchema*>(MemAlloc(sizeof(DbSchema)));
  auto* text = static_cast<char*>(MemAlloc(kDbMaxDictionaryBytes + 1));
  DbStatus s = schema && text ? kDbOkay : kDbNoMemory;
  if (s == kDbOkay) s = DbDictionaryRead(dictionary, size, schema);
  size_t len = 0;
  // A length of 0 means the text did not fit; the buffer has one byte more than the limit for the
  // NUL.
  if (s == kDbOkay && (len = DbDictionaryWrite(schema, text, kDbMaxDictionaryBytes + 1)) == 0) s = kDbBadDictionary;
  // Anything under the name, a dangling link included, is refused: the new
  // file is never made at a link's target.
  struct stat st;
  if (s == kDbOkay && lstat(dbPath, &st) == 0) s = kDbOpenError;
  if (s == kDbOkay) {
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(
        dbPath, &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_NOFOLLOW, nullptr);
    // SQLite makes it 0644 whatever the umask allows.
    if (rc == SQLITE_OK && chmod(dbPath, NewFileMode()) != 0) rc = SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) rc = Harden(h);
    if (rc == SQLITE_OK) rc = Exec(h, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK) rc = Exec(h, "BEGIN");
    // Tables, dictionary and system record go into one transaction, so the file holds all of them
    // or none.
    if (rc == SQLITE_OK) rc = SchemaCreate(h, *schema, text, len);
    if (rc == SQLITE_OK) rc = Exec(h, "COMMIT");
    if (rc != SQLITE_OK) s = DbStatusFromSqlite(rc, true);
    if (sqlite3_close(h) != SQLITE_OK && s == kDbOkay) s = kDbCloseError;
    if (s == kDbOkay) s = DictionaryFileWrite(dictPath, text, len);
    if (s != kDbOkay) unlink(dbPath);
  }
  MemFree(schema);
  MemFree(text);
  return DbReport(s);
}

// Frees every entry at once. Unlike the single frees it also works during a batch, which LockDrop
// then rolls back.
void SqliteRelease(int db) {
  if (DbState* d = DbStateOf(db)) {
    EntriesFree(d);
    LockDrop(d);
  }
}

// Null until the first successful lock, since the schema is read only then.
const DbSchema* SqliteSchemaOf(int db) {
  DbState* d = DbStateOf(db);
  return d && d->schemaLoaded ? &d->schema : nullptr;
}

// ---- Locks --------------------------------------------------------------------------------------------------------

DbStatus SqliteSetLockWait(int db, int seconds) {
  DbState* d = DbStateOf(db);
  if (!d) return DbReport(kDbNotOpen);
  // Seconds are held between 0 and kMaxLockWait: -5 becomes 0, 9999 becomes 3600.
  d->lockWait = seconds < 0 ? 0 : seconds > kMaxLockWait ? kMaxLockWait : seconds;
  return kDbOkay;
}

// Takes the file lock first, then reads what depends on it, and marks the entries last. There is
// one real lock for the whole file; the entries record which types and sets the program asked for.
DbStatus SqliteLockGroup(int db, int count, const DbLockRequest* requests) {
  DbState* d = DbStateOf(db);
  if (!d) return DbReport(kDbNotOpen);
  if (count <= 0 || count > kMaxLockRequests || !requests) return DbReport(kDbInvalidLock);
  // One 'x' in the group makes the lock exclusive for all of it.
  bool wantExclusive = d->openType != 's';
  for (int i = 0; i < count; ++i) {
    char m = requests[i].mode;
    if (m != 'r' && m != 'x') return DbReport(kDbInvalidLock);
    if (m == 'x') wantExclusive = true;
  }
  // The state on entry decides what must be read again below and whether a failure may give up the
  // file lock.
  uint8_t before = d->lock;
  if (before == kLockShared && wantExclusive) {
    LockDrop(d);
    DbStatus s = LockExclusive(d);
    if (s != kDbOkay) {
      // Back to the read lock the other entries hold.
      if (LockShared(d) != kDbOkay) EntriesFree(d);
      return DbReport(s);
    }
  } else if (before == kLockNone) {
    DbStatus s = wantExclusive ? LockExclusive(d) : LockShared(d);
    if (s != kDbOkay) return DbReport(s);
  }
  // The schema can be read only under a lock, so the requested numbers cannot be checked any
  // earlier.
  if (!d->schemaLoaded) {
    if (DbStatus s = SchemaLoad(d); s != kDbOkay) {
      LockDrop(d);
      return DbReport(s);
    }
  }
  // Other programs may have moved the counter on while this one had no exclusive lock, so it is
  // read again each time the lock is gained.
  if (d->lock == kLockExclusive && before != kLockExclusive) {
    DbStatus s;
    d->seq = MetaGet(d, "seq", &s);
    if (s != kDbOkay) {
      LockDrop(d);
      return DbReport(s);
    }
  }
  // Without a lock, records may have been changed or deleted by others, so the current positions
  // are checked before they are used again.
  if (before == kLockNone) DbCurrentRefresh(d);
  int entries[kMaxLockRequests];
  // All numbers are checked before one entry changes, so a bad number leaves the entries as they
  // were. The file lock is given up only if no earlier request still needs it.
  for (int i = 0; i < count; ++i) {
    if (!NumberValid(d, requests[i].number, &entries[i])) {
      if (!EntriesAnyLocked(d)) LockDrop(d);
      return DbReport(kDbBadNumber);
    }
  }
  // An entry never gets weaker: 'x' followed by a request for 'r' stays 'x', while 'r' followed by
  // 'x' becomes 'x'.
  for (int i = 0; i < count; ++i)
    if (d->entry[entries[i]] != 'x') d->entry[entries[i]] = requests[i].mode;
  return kDbOkay;
}

DbStatus SqliteFreeSetLock(int db, int16_t set) {
  DbState* d = DbStateOf(db);
  if (!d) return DbReport(kDbNotOpen);
  // No schema means no lock was ever granted, so there is nothing to free.
  if (!d->schemaLoaded) return kDbOkay;
  int s = DbSchemaSetIndex(&d->schema, set);
  if (s < 0) return DbReport(kDbInvalidSet);
  return DbReport(FreeEntry(db, kDbMaxRecordTypes + s));
}

DbStatus SqliteFreeRecordLock(int db, int16_t type) {
  DbState* d = DbStateOf(db);
  if (!d) return DbReport(kDbNotOpen);
  if (!d->schemaLoaded) return kDbOkay;
  int t = DbSchemaTypeIndex(&d->schema, type);
  if (t < 0) return DbReport(kDbInvalidRecord);
  return DbReport(FreeEntry(db, t));
}

// Reports the mode recorded for the entry, not the file lock: an entry can be 'r', or even 'f',
// while the file is held exclusively for others. Before the schema is loaded the answer is 'f' for
// any number.
DbStatus SqliteLockState(int db, int16_t number, char* state) {
  DbState* d = DbStateOf(db);
  if (!d) return DbReport(kDbNotOpen);
  if (!state) return DbReport(kDbInvalidPointer);
  *state = 'f';
  if (!d->schemaLoaded) return kDbOkay;
  int entry;
  if (!NumberValid(d, number, &entry)) return DbReport(kDbBadNumber);
  *state = d->entry[entry];
  return kDbOkay;
}

// ---- Batches ------------------------------------------------------------------------------------------------------

DbStatus SqliteBatchBegin(int db) {
  DbState* d = DbStateOf(db);
  if (!d) return DbReport(kDbNotOpen);
  if (d->batch) return DbReport(kDbBatchActive);
  if (d->lock != kLockExclusive) return DbReport(d->lock == kLockNone ? kDbUnlocked : kDbExclusiveNeeded);
  DbLiveReset(d);
  // Statement journals and sorts in memory, and a page cache the batch's
  // pages fit in; durability is the commit's, unchanged.
  int64_t kept = CacheSizeGet(d);
  DbStepFixed(d, kStBatchTempStore);
  int rc = DbStepFixed(d, kStBegin);
  if (rc != SQLITE_OK) {
    DbStepFixed(d, kStTempStoreDefault);
    return DbReport(DbStatusFromSqlite(rc, true));
  }
  // The negative value means KiB: -262144 is 256 MiB. The old size is kept only if the change
  // worked, so the restore undoes nothing that was not done.
  if (kept && CacheSizeSet(d, -kBatchCacheKiB) == SQLITE_OK) d->cacheSizeKept = kept;
  DbKnownOwnersForget(d);
  // From here on DbWriteBegin and DbWriteEnd open no savepoints of their own.
  d->batch = 1;
  d->seqDirty = 0;
  return kDbOkay;
}

DbStatus SqliteBatchEnd(int db, bool commit) {
  // A commit has three steps inside the transaction: build the indexes a bulk load left out, store
  // the counter, commit. If one fails, the whole batch is rolled back and its status returned.
  // Ending without commit returns kDbOkay.
  DbState* d = DbStateOf(db);
  if (!d) return DbReport(kDbNotOpen);
  if (!d->batch) return DbReport(kDbBatchNotActive);
  DbLiveReset(d);
  d->batch = 0;
  DbKnownOwnersForget(d);
  DbStatus s = kDbOkay;
  // SQLite may have rolled the batch back itself (a full disk, no memory).
  if (commit && sqlite3_get_autocommit(d->h)) s = kDbWriteError;
  if (commit && s == kDbOkay) s = BulkIndexesBuild(d);
  BulkForget(d);
  // Stored before the commit, so the counter and the rows numbered from it reach the file
  // together.
  if (commit && s == kDbOkay && d->seqDirty) s = DbSeqStore(d);
  d->seqDirty = 0;
  if (commit && s == kDbOkay) {
    int rc = DbStepFixed(d, kStCommit);
    if (rc != SQLITE_OK) s = DbStatusFromSqlite(rc, true);
    if (s == kDbOkay && rc != SQLITE_OK) s = kDbWriteError;
  }
  if (!commit || s != kDbOkay) {
    if (!sqlite3_get_autocommit(d->h)) DbStepFixed(d, kStRollback);
    // What the batch made may be gone: forget everything but the owners that
    // still exist.
    DbCurrentRefresh(d);
    // The counter in memory includes the undone work, so the stored value replaces it.
    DbStatus ms;
    d->seq = MetaGet(d, "seq", &ms);
  }
  BatchSettingsRestore(d);
  return DbReport(s);
}

// Drops the indexes of an empty type, so a load need not keep them up row by row. kDbOkay with *on
// false is a normal answer: the type has rows already or the batch has a bulk load on, and loading
// goes on with the indexes in place.
DbStatus SqliteBulkBegin(int db, int16_t type, bool* on) {
  if (on) *on = false;
  DbState* d = DbStateOf(db);
  if (!d) return DbReport(kDbNotOpen);
  if (!d->batch) return DbReport(kDbBatchNotActive);
  if (!on) return DbReport(kDbInvalidPointer);
  int t = DbSchemaTypeIndex(&d->schema, type);
  if (t < 0) return DbReport(kDbInvalidRecord);
  if (d->bulk) return kDbOkay;  // one type a batch
  DbLiveReset(d);
  char sql[160];
  std::snprintf(sql, sizeof sql, "SELECT 1 FROM r%d LIMIT 1", t);
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(d->h, sql, -1, &st, nullptr);
  // With LIMIT 1, ending without a row means the table is empty.
  bool empty = rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_DONE;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return DbReport(DbStatusFromSqlite(rc, false));
  if (!empty) return kDbOkay;  // the indexes are kept up as rows come

  // The type's indexes as the file holds them, so they are made again exactly.
  std::snprintf(sql, sizeof sql,
                "SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name='r%d' AND sql IS NOT NULL "
                "ORDER BY rowid",
                t);
  if ((rc = sqlite3_prepare_v2(d->h, sql, -1, &st, nullptr)) != SQLITE_OK)
    return DbReport(DbStatusFromSqlite(rc, false));
  DbStatus s = kDbOkay;
  // Room for the engine's own names at the limits: 48 keys and 32 sets give 80 texts such as DROP
  // INDEX "r31_k47"; with 21 bytes each, 1680 in all.
  char drops[4096] = "";
  // The indexes are only collected here and dropped after the statement is finalized, since SQLite
  // does not drop an index while a statement is still reading.
  while (s == kDbOkay && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    size_t n = text ? std::strlen(text) + 1 : 0;
    auto* grown = static_cast<char*>(MemRealloc(d->bulkIndexes, d->bulkIndexesSize + n));
    if (!grown || !name || !text) {
      s = grown ? kDbInvalidDatabase : kDbNoMemory;
      // The old block may have moved, so the new pointer is kept even on failure; BulkForget then
      // frees the right one.
      if (grown) d->bulkIndexes = grown;
      break;
    }
    d->bulkIndexes = grown;
    std::memcpy(d->bulkIndexes + d->bulkIndexesSize, text, n);
    d->bulkIndexesSize += n;
    size_t used = std::strlen(drops);
    std::snprintf(drops + used, sizeof drops - used, "DROP INDEX \"%s\";", name);
  }
  sqlite3_finalize(st);
  if (s == kDbOkay && rc != SQLITE_DONE) s = DbStatusFromSqlite(rc, false);
  // sqlite3_exec runs all statements of the list, where Exec would stop after the first. An empty
  // list is fine.
  if (s == kDbOkay && (rc = sqlite3_exec(d->h, drops, nullptr, nullptr, nullptr)) != SQLITE_OK)
    s = DbStatusFromSqlite(rc, true);
  if (s != kDbOkay) {
    // Dropped indexes come back with the batch's rollback.
    BulkForget(d);
    return DbReport(s);
  }
  d->bulk = 1;
  *on = true;
  return kDbOkay;
}

// Builds the indexes before the batch ends, so the rest of it can search by key again. Equal keys
// in a unique index show up here as kDbDuplicate. Without a bulk load it does nothing and returns
// kDbOkay.
DbStatus SqliteBulkEnd(int db) {
  DbState* d = DbStateOf(db);
  if (!d) return DbReport(kDbNotOpen);
  if (!d->batch) return DbReport(kDbBatchNotActive);
  return DbReport(BulkIndexesBuild(d));
}

// ---- Schema comparison --------------------------------------------------------------------------------------------

namespace {

// A copy of one row of sqlite_master, as SQLite's own text is valid only until the next step.
struct SchemaEntry {
  char type[16];
  char name[64];
  char* sql;  // MemAlloc'd; null for entries without text (automatic indexes)
};

void EntriesRelease(SchemaEntry* list, int n) {
  for (int i = 0; i < n; ++i) MemFree(list[i].sql);
  MemFree(list);
}

// Every entry of sqlite_master but SQLite's own (sqlite_*), ordered by name.
DbStatus EntriesRead(sqlite3* h, SchemaEntry** out, int* count) {
  *out = nullptr;
  *count = 0;
  // On success the caller owns *out and frees it with EntriesRelease; on failure the list is freed
  // here and *out stays null.
  sqlite3_stmt* st = nullptr;
  // '_' is a wildcard in LIKE, hence the escape. The filter leaves out entries SQLite names
  // itself, such as the automatic index behind the text primary key of dbmeta. The order is by
  // bytes, the same as the strcmp in the merge below.
  int rc = sqlite3_prepare_v2(
      h, "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name", -1,
      &st, nullptr);
  if (rc != SQLITE_OK) return DbStatusFromSqlite(rc, false);
  int capacity = 0;
  SchemaEntry* list = nullptr;
  DbStatus s = kDbOkay;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (*count == capacity) {
      // The list doubles as it grows: 64, 128, 256.
      int grown = capacity ? capacity * 2 : 64;
      auto* p = static_cast<SchemaEntry*>(MemRealloc(list, sizeof(SchemaEntry) * grown));
      if (!p) {
        s = kDbNoMemory;
        break;
      }
      list = p;
      capacity = grown;
    }
    // The entry is counted and zeroed before its text is allocated, so a failure halfway leaves a
    // null sql and EntriesRelease can handle the list as it stands.
    SchemaEntry& e = list[(*count)++];
    std::memset(&e, 0, sizeof e);
    auto text = [&](int col, char* buf, size_t size) {
      const unsigned char* t = sqlite3_column_text(st, col);
      std::snprintf(buf, size, "%s", t ? reinterpret_cast<const char*>(t) : "");
    };
    text(0, e.type, sizeof e.type);
    text(1, e.name, sizeof e.name);
    if (const unsigned char* sql = sqlite3_column_text(st, 2)) {
      size_t n = std::strlen(reinterpret_cast<const char*>(sql));
      e.sql = static_cast<char*>(MemAlloc(n + 1));
      if (!e.sql) {
        s = kDbNoMemory;
        break;
      }
      std::memcpy(e.sql, sql, n + 1);
    }
  }
  sqlite3_finalize(st);
  if (s == kDbOkay && rc != SQLITE_DONE) s = DbStatusFromSqlite(rc, false);
  if (s != kDbOkay) {
    EntriesRelease(list, *count);
    *count = 0;
    return s;
  }
  *out = list;
  return kDbOkay;
}

}  // namespace

DbStatus SqliteSchemaCompare(int db, void (*fn)(void* ctx, const char* what, const char* type, const char* name),
                             void* ctx, long* differences) {
  // Compares tables and indexes by their CREATE text, not the rows or the stored dictionary. Needs
  // at least a shared lock. fn may be null when only the count or the status is wanted.
  DbState* d = DbStateOf(db);
  if (DbStatus s = DbReadCheck(d); s != kDbOkay) return DbReport(s);
  if (differences) *differences = 0;
  DbLiveReset(d);
  // The schema the engine would create, made afresh in memory.
  sqlite3* expected = nullptr;
  if (sqlite3_open_v2(":memory:", &expected, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
    sqlite3_close(expected);
    return DbReport(kDbNoMemory);
  }
  auto* text = static_cast<char*>(MemAlloc(kDbMaxDictionaryBytes + 1));
  size_t len = text ? DbDictionaryWrite(&d->schema, text, kDbMaxDictionaryBytes + 1) : 0;
  int rc = text ? SchemaCreate(expected, d->schema, text, len) : SQLITE_NOMEM;
  MemFree(text);
  SchemaEntry *want = nullptr, *have = nullptr;
  int nWant = 0, nHave = 0;
  DbStatus s = rc == SQLITE_OK ? EntriesRead(expected, &want, &nWant) : DbStatusFromSqlite(rc, true);
  if (s == kDbOkay) s = EntriesRead(d->h, &have, &nHave);
  long found = 0;
  // Counts each difference and passes it on. An index under another name counts twice, once as
  // missing and once as extra.
  auto tell = [&](const char* what, const SchemaEntry& e) {
    ++found;
    if (fn) fn(ctx, what, e.type, e.name);
  };
  // Both lists are ordered by name: one merge finds what is missing, extra
  // or different.
  for (int i = 0, j = 0; s == kDbOkay && (i < nWant || j < nHave);) {
    // A list that has run out counts as the larger one, so the rest of the other is reported. With
    // want r0, r1 and have r1, r9: r0 is missing, r1 is compared, r9 is extra.
    int order = i == nWant ? 1 : j == nHave ? -1 : std::strcmp(want[i].name, have[j].name);
    if (order < 0) {
      tell("missing", want[i++]);
    } else if (order > 0) {
      tell("extra", have[j++]);
    } else {
      const char* a = want[i].sql ? want[i].sql : "";
      const char* b = have[j].sql ? have[j].sql : "";
      if (std::strcmp(want[i].type, have[j].type) != 0 || std::strcmp(a, b) != 0) tell("changed", have[j]);
      ++i, ++j;
    }
  }
  EntriesRelease(want, nWant);
  EntriesRelease(have, nHave);
  sqlite3_close(expected);
  // Still 0 when a read failed, as the merge did not run then; the status tells the two cases
  // apart.
  if (differences) *differences = found;
  if (s != kDbOkay) return DbReport(s);
  return found ? DbReport(kDbInconsistent) : kDbOkay;
}

// ---- The backend --------------------------------------------------------------------------------------------------

namespace {

// Maps the backend's one move call to the four key functions; a value other than first, last or
// next goes to the previous record.
DbStatus SqliteKeyMove(int db, int32_t field, int move) {
  switch (move) {
    case kDbMoveFirst:
      return SqliteKeyFirst(db, field);
    case kDbMoveLast:
      return SqliteKeyLast(db, field);
    case kDbMoveNext:
      return SqliteKeyNext(db, field);
    default:
      return SqliteKeyPrevious(db, field);
  }
}

DbStatus SqliteRecordMove(int db, int16_t type, bool first) {
  return first ? SqliteRecordFirst(db, type) : SqliteRecordNext(db, type);
}

DbStatus SqliteMemberMove(int db, int16_t set, bool first) {
  return first ? SqliteMemberFirst(db, set) : SqliteMemberNext(db, set);
}

}  // namespace

// Filled by position, so the order must be that of DbBackend's members. Swapping two functions of
// the same signature, such as SqliteFreeSetLock and SqliteFreeRecordLock, would compile without a
// word. The null entry is one this backend does not provide.
const DbBackend kDbSqliteBackend = {
    SqliteCreate,
    OpenAs,
    CloseState,
    nullptr,
    SqliteRelease,
    SqliteSchemaOf,
    SqliteSetLockWait,
    SqliteLockGroup,
    SqliteFreeSetLock,
    SqliteFreeRecordLock,
    SqliteLockState,
    SqliteKeyFind,
    SqliteKeyMove,
    SqliteRecordRead,
    SqliteRecordWrite,
    SqliteRecordCreate,
    SqliteRecordCreateConnected,
    SqliteRecordDelete,
    SqliteRecordMove,
    SqliteRecordCurrent,
    SqliteOwnerCheck,
    SqliteOwnerMake,
    SqliteOwnerFind,
    SqliteOwnerGet,
    SqliteOwnerPut,
    SqliteMemberMove,
    SqliteMemberCheck,
    SqliteMemberTake,
    SqliteMemberConnect,
    SqliteMemberDisconnect,
    SqliteCheck,
    SqliteSchemaCompare,
    SqliteBatchBegin,
    SqliteBatchEnd,
    SqliteBulkBegin,
    SqliteBulkEnd,
};

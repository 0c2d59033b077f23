// Keys, records and sets: the navigation and the changes, with currency.
//
// Walks step a prepared statement on while nothing else moved its cursor
// (`live`); any write resets every such statement, and the next step asks
// again from the place the cursor keeps. So a walk costs one step per record
// and still continues correctly after deletes and disconnects.
#include <cstdio>
#include <cstring>

#include "platform/dbengine/db_sqlite_impl.h"

namespace {

// Room for one statement's text. Cat cuts off whatever would pass this size instead of writing
// beyond the buffer, so a statement that names many columns has to fit in here.
constexpr size_t kSqlBytes = 4096;

// Statement slots lie in blocks, one block of kTOpCount per record type and, in the two functions
// below, one of kKOpCount per key and one of kSOpCount per set. A new operation must be counted in
// its constant, or its slot falls into the next block.
int SlotType(int t, int op) { return kSlotType + t * kTOpCount + op; }
// keySlot numbers the keys of the whole schema in one row, so the same number picks a key's
// statements here and its cursor in Key.
int SlotKey(const DbState* d, int t, int f, int op) { return d->slotKey + d->keySlot[t][f] * kKOpCount + op; }
int SlotSet(const DbState* d, int s, int op) { return d->slotSet + s * kSOpCount + op; }

DbKeyCursor& Key(DbState* d, int t, int k) { return d->keys[d->keySlot[t][k]]; }

// Appends formatted text at the NUL, so a buffer must start as an empty string. At most two
// numbers fit in a call, and a format that uses fewer ignores the rest. That is why some
// statements below are put together from two calls.
void Cat(char* buf, const char* fmt, int a = 0, int b = 0) {
  size_t n = std::strlen(buf);
  if (n < kSqlBytes) std::snprintf(buf + n, kSqlBytes - n, fmt, a, b);
}

// The columns every row read takes.
void ColumnsCat(const DbState*, int, char* sql) { Cat(sql, "id, buf"); }

// The key's columns: "fa, fb" (with DESC after each when asked).
void KeyColumnsCat(const DbField& f, int k, char* sql, const char* suffix) {
  // The format is built in two passes: the first puts in the separator and suffix and leaves %d
  // standing, the second puts in the field number. For part 1 with suffix " DESC" the first pass
  // gives ", f%d DESC", and field 5 then gives ", f5 DESC".
  char fmt[24];
  if (f.kind != kDbCompound) {
    std::snprintf(fmt, sizeof fmt, "f%%d%s", suffix);
    Cat(sql, fmt, k);
    return;
  }
  for (int p = 0; p < f.partCount; ++p) {
    std::snprintf(fmt, sizeof fmt, "%sf%%d%s", p ? ", " : "", suffix);
    Cat(sql, fmt, f.parts[p]);
  }
}

// ---- Values -------------------------------------------------------------------------------------------------------

// The parts of key field k as (kind, size) pairs, in order.
int KeyParts(const DbRecordType& type, int k, const DbField** parts) {
  const DbField& f = type.fields[k];
  if (f.kind != kDbCompound) {
    parts[0] = &f;
    return 1;
  }
  for (int p = 0; p < f.partCount; ++p) parts[p] = &type.fields[f.parts[p]];
  return f.partCount;
}

// Copies one field value, text only up to its NUL (zero after), so equal texts
// give equal bytes. Reads nothing beyond a text's NUL.
void ValueCopy(const DbField& f, const uint8_t* src, uint8_t* dst) {
  if (f.kind != kDbText) {
    std::memcpy(dst, src, f.size);
    return;
  }
  // A text of size 4 holding 'a', 'b', NUL, 'x' is copied as 'a', 'b', NUL, NUL. A text that fills
  // its whole field has no NUL and is copied complete.
  size_t i = 0;
  for (; i < f.size && src[i]; ++i) dst[i] = src[i];
  for (; i < f.size; ++i) dst[i] = 0;
}

// The packed value of key field k taken from a record buffer.
void KeyFromBuffer(const DbRecordType& type, int k, const uint8_t* buf, uint8_t* out) {
  const DbField* parts[kDbMaxKeyParts];
  int n = KeyParts(type, k, parts);
  for (int p = 0; p < n; ++p) {
    ValueCopy(*parts[p], buf + parts[p]->offset, out);
    out += parts[p]->size;
  }
}

// The packed value of key field k as a caller gives it.
void KeyFromCaller(const DbRecordType& type, int k, const uint8_t* value, uint8_t* out) {
  const DbField* parts[kDbMaxKeyParts];
  int n = KeyParts(type, k, parts);
  for (int p = 0; p < n; ++p) {
    ValueCopy(*parts[p], value, out);
    value += parts[p]->size;
    out += parts[p]->size;
  }
}

// Numbers are bound as numbers, so SQLite sorts them by value and a negative key comes before a
// positive one. Text and the remaining kinds go in as blobs, which SQLite compares byte by byte
// without a collation. The order of a key walk rests on this.
void ValueBind(sqlite3_stmt* st, int idx, const DbField& f, const uint8_t* p) {
  switch (f.kind) {
    case kDbLong: {
      // The bytes are copied into a local because p may point anywhere in a packed buffer and need
      // not be aligned for the type.
      int32_t v;
      std::memcpy(&v, p, 4);
      sqlite3_bind_int64(st, idx, v);
      break;
    }
    case kDbShort: {
      int16_t v;
      std::memcpy(&v, p, 2);
      sqlite3_bind_int64(st, idx, v);
      break;
    }
    case kDbDouble: {
      double v;
      std::memcpy(&v, p, 8);
      sqlite3_bind_double(st, idx, v);
      break;
    }
    default: {
      size_t n = f.size;
      if (f.kind == kDbText)
        for (n = 0; n < f.size && p[n]; ++n) {
        }
      // SQLite binds NULL when the blob pointer is null. A valid address with length 0 gives an
      // empty blob instead, which still takes part in comparisons, whereas NULL matches nothing.
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so a value on the caller's stack may go away
      // after the call.
      static const uint8_t kEmpty = 0;
      sqlite3_bind_blob(st, idx, n ? p : &kEmpty, static_cast<int>(n), SQLITE_TRANSIENT);
      break;
    }
  }
}

// Binds a packed key value from parameter idx on; returns the next parameter.
int KeyBind(sqlite3_stmt* st, int idx, const DbRecordType& type, int k, const uint8_t* value) {
  const DbField* parts[kDbMaxKeyParts];
  int n = KeyParts(type, k, parts);
  for (int p = 0; p < n; ++p) {
    ValueBind(st, idx++, *parts[p], value);
    value += parts[p]->size;
  }
  return idx;
}

// Binds the stored columns of a buffer from parameter idx on.
int ColumnsBind(const DbState* d, sqlite3_stmt* st, int idx, int t, const uint8_t* buf) {
  const DbRecordType& type = d->schema.types[t];
  for (int k = 0; k < type.fieldCount; ++k)
    if (d->needsColumn[t][k]) ValueBind(st, idx++, type.fields[k], buf + type.fields[k].offset);
  return idx;
}

// ---- Statements ---------------------------------------------------------------------------------------------------

sqlite3_stmt* TypeStatement(DbState* d, int t, int op, DbStatus* s) {
  int slot = SlotType(t, op);
  if (sqlite3_stmt* st = *DbSlot(d, slot)) return st;
  static char sql[kSqlBytes];
  // The buffer is static and still holds the text of the previous call, and Cat appends, so it has
  // to be emptied first.
  sql[0] = '\0';
  const DbRecordType& type = d->schema.types[t];
  switch (op) {
    case kTGet:
    case kTFirst:
    case kTNext:
      Cat(sql, "SELECT ");
      ColumnsCat(d, t, sql);
      Cat(sql, " FROM r%d", t);
      // kTFirst and kTNext carry no LIMIT, so that RecordMove can go on stepping the same
      // statement for the records that follow.
      Cat(sql, op == kTGet ? " WHERE id=?1" : op == kTNext ? " WHERE id>?1 ORDER BY id" : " ORDER BY id");
      break;
    case kTInsert:
    case kTInsertMember: {
      // The buffer and its key columns; a member insert names every
      // membership column too, NULL where the record is not connected.
      Cat(sql, "INSERT INTO r%d(buf", t);
      // n counts the parameters while the columns are named. For type 0 with stored field 1 and
      // membership in set 4, n goes 1, 2, 4 and the text becomes INSERT INTO r0(buf, f1, o4, q4)
      // VALUES(?1, ?2, ?3, ?4).
      int n = 1;
      for (int k = 0; k < type.fieldCount; ++k)
        if (d->needsColumn[t][k]) Cat(sql, ", f%d", k), ++n;
      if (op == kTInsertMember)
        for (int i = 0; i < d->memberSetCount[t]; ++i)
          Cat(sql, ", o%d, q%d", d->memberSets[t][i], d->memberSets[t][i]), n += 2;
      Cat(sql, ") VALUES(?1");
      for (int i = 2; i <= n; ++i) Cat(sql, ", ?%d", i);
      Cat(sql, ")");
      break;
    }
    case kTUpdate: {
      Cat(sql, "UPDATE r%d SET buf=?1", t);
      // ?1 is the buffer, so the first stored column gets ?2, and the row number takes the
      // parameter after the last column. SqliteRecordWrite gets that same number back from
      // ColumnsBind.
      int n = 1;
      for (int k = 0; k < type.fieldCount; ++k)
        if (d->needsColumn[t][k]) Cat(sql, ", f%d=?%d", k, ++n);
      Cat(sql, " WHERE id=?%d", n + 1);
      break;
    }
    case kTUpdateBuffer:
      Cat(sql, "UPDATE r%d SET buf=?1 WHERE id=?2", t);
      break;
    case kTExists:
      // The row's key only: no buffer is read.
      Cat(sql, "SELECT 1 FROM r%d WHERE id=?1", t);
      break;
    case kTMembership:
      // MembershipLoad reads these columns by position: id is column 0, then come an owner and a
      // sequence for each set, in memberSets order.
      Cat(sql, "SELECT id");
      for (int i = 0; i < d->memberSetCount[t]; ++i) Cat(sql, ", o%d, q%d", d->memberSets[t][i], d->memberSets[t][i]);
      Cat(sql, " FROM r%d WHERE id=?1", t);
      break;
    default:
      Cat(sql, "DELETE FROM r%d WHERE id=?1", t);
      break;
  }
  return DbStatement(d, slot, sql, s);
}

// Rows are ordered by the key's columns and then by id, so records with equal keys have a fixed
// order and a walk neither repeats nor skips one. For type 3 with a key of fields 2 and 5, kKNext
// gives WHERE (f2, f5, id) > (?1, ?2, ?3) ORDER BY f2, f5, id.
sqlite3_stmt* KeyStatement(DbState* d, int t, int k, int op, DbStatus* s) {
  int slot = SlotKey(d, t, k, op);
  if (sqlite3_stmt* st = *DbSlot(d, slot)) return st;
  static char sql[kSqlBytes];
  sql[0] = '\0';
  const DbField& f = d->schema.types[t].fields[k];
  int parts = f.kind == kDbCompound ? f.partCount : 1;
  Cat(sql, "SELECT ");
  ColumnsCat(d, t, sql);
  Cat(sql, " FROM r%d", t);
  if (op == kKFind) {
    Cat(sql, " WHERE ");
    for (int p = 0; p < parts; ++p)
      Cat(sql, p ? " AND f%d=?%d" : "f%d=?%d", f.kind == kDbCompound ? f.parts[p] : k, p + 1);
  } else if (op == kKNext || op == kKPrev) {
    Cat(sql, " WHERE (");
    KeyColumnsCat(f, k, sql, "");
    Cat(sql, op == kKNext ? ", id) > (" : ", id) < (");
    // The loop runs one past the parts, because the last parameter stands for the row number.
    for (int p = 1; p <= parts + 1; ++p) Cat(sql, p > 1 ? ", ?%d" : "?%d", p);
    Cat(sql, ")");
  }
  // Backward walks turn round every column, id included, so that they are the exact reverse of the
  // forward order. Leaving id ascending would break Previous among equal keys.
  bool desc = op == kKLast || op == kKPrev;
  Cat(sql, " ORDER BY ");
  KeyColumnsCat(f, k, sql, desc ? " DESC" : "");
  Cat(sql, desc ? ", id DESC" : ", id");
  // A find takes one row, the one with the lowest id among equal keys. The other operations stay
  // open-ended, since KeyMove keeps stepping them.
  if (op == kKFind) Cat(sql, " LIMIT 1");
  return DbStatement(d, slot, sql, s);
}

sqlite3_stmt* SetStatement(DbState* d, int s, int op, DbStatus* status) {
  int slot = SlotSet(d, s, op);
  if (sqlite3_stmt* st = *DbSlot(d, slot)) return st;
  static char sql[kSqlBytes];
  sql[0] = '\0';
  const DbSet& set = d->schema.sets[s];
  int m = set.member;
  switch (op) {
    case kSFirst:
    case kSNext:
      Cat(sql, "SELECT ");
      ColumnsCat(d, m, sql);
      // The sequence comes third, after id and buf, and MemberMove reads it as column 2.
      Cat(sql, ", q%d FROM r%d", s, m);
      Cat(sql, " WHERE o%d=?1", s);
      // Continues after the kept place. With sequences 5, 8 and 9 and the place at 8, kDbOrderLast
      // goes on to 9, while the descending order goes on to 5. In the ascending order the sequence
      // decides between members with equal field values.
      if (op == kSNext) {
        if (set.order == kDbOrderAscending)
          Cat(sql, " AND (f%d, q%d) > (?2, ?3)", set.orderField, s);
        else
          Cat(sql, set.order == kDbOrderLast ? " AND q%d > ?2" : " AND q%d < ?2", s);
      }
      if (set.order == kDbOrderAscending)
        Cat(sql, " ORDER BY f%d, q%d", set.orderField, s);
      else
        Cat(sql, set.order == kDbOrderLast ? " ORDER BY q%d" : " ORDER BY q%d DESC", s);
      break;
    case kSAny:
      // One row is enough to tell that an owner still has members, so nothing is counted and no
      // buffer is read.
      Cat(sql, "SELECT 1 FROM r%d WHERE o%d=?1 LIMIT 1", m, s);
      break;
    case kSConnect:
      Cat(sql, "UPDATE r%d SET o%d=?1, ", m, s), Cat(sql, "q%d=?2 WHERE id=?3", s);
      break;
    default:
      Cat(sql, "UPDATE r%d SET o%d=NULL, ", m, s), Cat(sql, "q%d=NULL WHERE id=?1", s);
      break;
  }
  return DbStatement(d, slot, sql, status);
}

// ---- Rows ---------------------------------------------------------------------------------------------------------

// Makes the row a statement stands on the current record of type t.
DbStatus RowTake(DbState* d, int t, sqlite3_stmt* st) {
  const DbRecordType& type = d->schema.types[t];
  int n = sqlite3_column_bytes(st, 1);
  const void* blob = sqlite3_column_blob(st, 1);
  if (n != type.size || (n && !blob)) return kDbReadError;
  DbCurrentRecord& c = d->cur;
  c.type = t;
  c.row = sqlite3_column_int64(st, 0);
  // What was known about memberships belonged to the previous record. Kept bits would make
  // MembershipLoad return that record's owners for this one.
  c.known = 0;
  if (n) std::memcpy(c.buf, blob, static_cast<size_t>(n));
  return kDbOkay;
}

// Makes the current record's membership in set s known.
DbStatus MembershipLoad(DbState* d, int s) {
  DbCurrentRecord& c = d->cur;
  // known has one bit for each set index: set 3 is tested with 8. The shift needs set indexes
  // below the width of an unsigned int.
  if (c.known & (1u << s)) return kDbOkay;
  DbStatus status = kDbOkay;
  sqlite3_stmt* st = TypeStatement(d, c.type, kTMembership, &status);
  if (!st) return status;
  sqlite3_bind_int64(st, 1, c.row);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    for (int i = 0; i < d->memberSetCount[c.type]; ++i) {
      int set = d->memberSets[c.type][i];
      // A NULL column is read as 0, so owner 0 means that the record is not connected in that set.
      c.owner[set] = static_cast<DbAddress>(sqlite3_column_int64(st, 1 + 2 * i));
      c.seq[set] = sqlite3_column_int64(st, 2 + 2 * i);
    }
    // One row answers for every set of the type, so all bits are set and later questions about
    // this record need no statement.
    c.known = ~0u;
  }
  sqlite3_reset(st);
  // SQLITE_DONE means that the current record's row is gone. That is a read error here, since the
  // record was read from this row before.
  return rc == SQLITE_ROW ? kDbOkay : rc == SQLITE_DONE ? kDbReadError : DbStatusFromSqlite(rc, false);
}

// Steps a statement and takes its row: kDbOkay, `none` when it has no row,
// or a failure. The statement is reset unless it stands on a row and `keep`.
DbStatus StepTake(DbState* d, int t, sqlite3_stmt* st, DbStatus none, bool keep) {
  int rc = sqlite3_step(st);
  DbStatus s = rc == SQLITE_ROW ? RowTake(d, t, st) : rc == SQLITE_DONE ? none : DbStatusFromSqlite(rc, false);
  // A statement left standing on a row keeps its read open, so only the walks ask to keep it, and
  // they record it as live so that it can be reset later. At the end or on a failure it is reset
  // in any case, and the caller must drop its live pointer.
  if (s != kDbOkay || !keep) sqlite3_reset(st);
  return s;
}

// Runs a write statement; kDbOkay when it changed a row.
DbStatus StepWrite(DbState* d, sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  // Clearing matters twice. The member insert leaves the parameters of unconnected sets unbound
  // and relies on them being NULL, and record buffers are bound with SQLITE_STATIC, so no pointer
  // to a caller's memory may stay behind in a cached statement.
  sqlite3_clear_bindings(st);
  if (rc != SQLITE_DONE) return DbStatusFromSqlite(rc, true);
  return kDbOkay;
}

// A row past the addressable ones was inserted: kDbRecordLimit. A single
// write's savepoint takes it back; in a batch it is deleted here.
DbStatus RowLimitUndo(DbState* d, int t, int64_t row) {
  if (!d->batch) return kDbRecordLimit;
  DbStatus s = kDbOkay;
  if (sqlite3_stmt* del = TypeStatement(d, t, kTDelete, &s)) {
    sqlite3_bind_int64(del, 1, row);
    s = StepWrite(d, del);
  }
  // Even when the delete works the caller gets kDbRecordLimit, so the create still fails. Another
  // status means that the delete itself failed.
  return s == kDbOkay ? kDbRecordLimit : s;
}

// Stores the key value along with the row, not just the row, so the walk can ask for what follows
// even after the record has been deleted or its key has changed.
void KeyPlace(DbState* d, int t, int k) {
  DbKeyCursor& c = Key(d, t, k);
  c.placed = 1;
  c.row = d->cur.row;
  KeyFromBuffer(d->schema.types[t], k, d->cur.buf, c.value);
}

// The set's current member and place become the current record, whose
// membership in the set is known.
void SetPlace(DbState* d, int s) {
  DbSetCurrency& sc = d->sets[s];
  const DbSet& set = d->schema.sets[s];
  sc.member = d->cur.row;
  sc.placed = 1;
  sc.seq = d->cur.seq[s];
  if (set.order == kDbOrderAscending) {
    const DbField& f = d->schema.types[set.member].fields[set.orderField];
    ValueCopy(f, d->cur.buf + f.offset, sc.value);
  }
}

// Resets the walk's statement but keeps the place, so the next step asks again from there.
void SetLiveReset(DbSetCurrency& sc) {
  if (sc.live) sqlite3_reset(sc.live);
  sc.live = nullptr;
}

void KeyLiveReset(DbKeyCursor& c) {
  if (c.live) sqlite3_reset(c.live);
  c.live = nullptr;
}

// Resolves a key field number for key calls.
DbStatus KeyField(DbState* d, int32_t field, int* t, int* k) {
  if (DbStatus s = DbReadCheck(d); s != kDbOkay) return s;
  if (!DbSchemaFieldIndex(&d->schema, field, t, k)) return kDbInvalidField;
  if (d->schema.types[*t].fields[*k].key == kDbKeyNone) return kDbNotKey;
  return kDbOkay;
}

DbStatus SetOf(DbState* d, int16_t set, int* s) {
  if (DbStatus st = DbReadCheck(d); st != kDbOkay) return st;
  *s = DbSchemaSetIndex(&d->schema, set);
  return *s < 0 ? kDbInvalidSet : kDbOkay;
}

DbStatus TypeOf(DbState* d, int16_t type, int* t) {
  *t = DbSchemaTypeIndex(&d->schema, type);
  return *t < 0 ? kDbInvalidRecord : kDbOkay;
}

// Reads the record at an address into the current record; kDbNotFound when
// no record is there.
DbStatus RecordAt(DbState* d, DbAddress a) {
  int t = DbAddressType(a);
  // Address 0 stands for no record throughout, and the type check keeps an address from outside
  // from indexing past the schema's types.
  if (a == 0 || t >= d->schema.typeCount) return kDbInvalidAddress;
  DbStatus s = kDbOkay;
  sqlite3_stmt* st = TypeStatement(d, t, kTGet, &s);
  if (!st) return s;
  sqlite3_bind_int64(st, 1, DbAddressRow(a));
  return StepTake(d, t, st, kDbNotFound, false);
}

// Whether a record exists, without touching currency.
bool RecordExists(DbState* d, DbAddress a) {
  // Unlike RecordAt this reads no buffer and leaves the current record alone. A failed statement
  // also gives false, so callers cannot tell a failure from a missing record.
  int t = DbAddressType(a);
  if (a == 0 || t >= d->schema.typeCount) return false;
  DbStatus s = kDbOkay;
  sqlite3_stmt* st = TypeStatement(d, t, kTExists, &s);
  if (!st) return false;
  sqlite3_bind_int64(st, 1, DbAddressRow(a));
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc == SQLITE_ROW;
}

// All four key movements end here. The walk goes on with its live statement when the direction is
// unchanged, and otherwise opens a new one from the kept value and row. At the end or on a failure
// neither cursor nor current record changes, so a later Next or Previous asks again from the last
// record reached.
DbStatus KeyMove(int db, int32_t field, int op) {
  DbState* d = DbStateOf(db);
  int t, k;
  if (DbStatus s = KeyField(d, field, &t, &k); s != kDbOkay) return DbReport(s);
  DbKeyCursor& c = Key(d, t, k);
  // Without a place there is nothing to continue from, so Next starts at the first record and
  // Previous at the last.
  if (op == kKNext && !c.placed) op = kKFirst;
  if (op == kKPrev && !c.placed) op = kKLast;
  int dir = op == kKFirst || op == kKNext ? 1 : -1;
  // A statement opened by First also serves Next, and one opened by Last serves Previous, because
  // they run the same way. After a turn the live statement would deliver the wrong side, so a new
  // one is opened.
  bool step = (op == kKNext || op == kKPrev) && c.live && c.liveDir == dir;
  sqlite3_stmt* st = c.live;
  if (!step) {
    KeyLiveReset(c);
    DbStatus s = kDbOkay;
    st = KeyStatement(d, t, k, op, &s);
    if (!st) return DbReport(s);
    if (op == kKNext || op == kKPrev) {
      int idx = KeyBind(st, 1, d->schema.types[t], k, c.value);
      sqlite3_bind_int64(st, idx, c.row);
    }
  }
  DbStatus s = StepTake(d, t, st, kDbEnd, true);
  // StepTake has already reset the statement, so only the pointer has to be dropped.
  if (s != kDbOkay) {
    c.live = nullptr;
    return DbReport(s);
  }
  c.live = st;
  c.liveDir = static_cast<int8_t>(dir);
  KeyPlace(d, t, k);
  return kDbOkay;
}

DbStatus MemberMove(int db, int16_t set, bool first) {
  DbState* d = DbStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  DbSetCurrency& sc = d->sets[s];
  if (!sc.owner) return DbReport(kDbNoCurrentOwner);
  const DbSet& def = d->schema.sets[s];
  // The place, not the current member, decides this: after a disconnect the member is 0 but the
  // place remains, and the walk goes on behind it.
  if (!sc.placed) first = true;
  sqlite3_stmt* st = sc.live;
  if (first || !st) {
    SetLiveReset(sc);
    DbStatus status = kDbOkay;
    st = SetStatement(d, s, first ? kSFirst : kSNext, &status);
    if (!st) return DbReport(status);
    // The owner is bound only when a statement is opened. A live one still runs for the old owner,
    // which is why each function that changes a set's owner resets the set's live statement.
    sqlite3_bind_int64(st, 1, sc.owner);
    if (!first) {
      if (def.order == kDbOrderAscending) {
        ValueBind(st, 2, d->schema.types[def.member].fields[def.orderField], sc.value);
        sqlite3_bind_int64(st, 3, sc.seq);
      } else {
        sqlite3_bind_int64(st, 2, sc.seq);
      }
    }
  }
  DbStatus status = StepTake(d, def.member, st, kDbEnd, true);
  if (status != kDbOkay) {
    sc.live = nullptr;
    return DbReport(status);
  }
  sc.live = st;
  // The row was found by its owner, so the membership in this set is known without a query.
  // RowTake has just cleared known, and only this set's bit is set, because the row tells nothing
  // about the others. SetPlace reads the sequence, so it has to come last.
  d->cur.owner[s] = sc.owner;
  d->cur.seq[s] = sqlite3_column_int64(st, 2);
  d->cur.known = 1u << s;
  SetPlace(d, s);
  return kDbOkay;
}

DbStatus RecordMove(int db, int16_t type, bool first) {
  DbState* d = DbStateOf(db);
  if (DbStatus s = DbReadCheck(d); s != kDbOkay) return DbReport(s);
  int t;
  if (DbStatus s = TypeOf(d, type, &t); s != kDbOkay) return DbReport(s);
  sqlite3_stmt* st = d->liveType[t];
  if (first || !st) {
    if (st) sqlite3_reset(st);
    d->liveType[t] = nullptr;
    DbStatus s = kDbOkay;
    // A type cursor of 0 means that no record of the type has been walked to yet, so Next begins
    // at the first. Otherwise the walk asks for ids above the last one reached, which works even
    // when that record is gone.
    st = TypeStatement(d, t, first || d->typeCursor[t] == 0 ? kTFirst : kTNext, &s);
    if (!st) return DbReport(s);
    if (!first && d->typeCursor[t]) sqlite3_bind_int64(st, 1, d->typeCursor[t]);
  }
  DbStatus s = StepTake(d, t, st, kDbEnd, true);
  if (s != kDbOkay) {
    d->liveType[t] = nullptr;
    return DbReport(s);
  }
  d->liveType[t] = st;
  d->typeCursor[t] = d->cur.row;
  return kDbOkay;
}

}  // namespace

// ---- Shared helpers -----------------------------------------------------------------------------------------------

void DbLiveReset(DbState* d) {
  for (sqlite3_stmt*& st : d->liveType) {
    if (st) sqlite3_reset(st);
    st = nullptr;
  }
  for (DbSetCurrency& sc : d->sets) SetLiveReset(sc);
  for (int i = 0; i < d->keyCount; ++i) KeyLiveReset(d->keys[i]);
}

// Brings currency back in line with the records that exist. The current record is read anew, which
// also forgets its known memberships, and is dropped when that fails. A set whose owner is gone
// loses member and place too, while a missing member alone leaves the place for Next.
void DbCurrentRefresh(DbState* d) {
  if (!d->schemaLoaded) return;
  if (d->cur.type >= 0 && RecordAt(d, DbAddressOf(d->cur.type, d->cur.row)) != kDbOkay) d->cur.type = -1;
  for (int s = 0; s < d->schema.setCount; ++s) {
    DbSetCurrency& sc = d->sets[s];
    if (sc.owner && !RecordExists(d, sc.owner)) sc.owner = 0, sc.member = 0, sc.placed = 0;
    if (sc.member && !RecordExists(d, DbAddressOf(d->schema.sets[s].member, sc.member))) sc.member = 0;
  }
}

// ---- Keys ---------------------------------------------------------------------------------------------------------

DbStatus SqliteKeyFind(int db, int32_t field, const void* value) {
  DbState* d = DbStateOf(db);
  int t, k;
  if (DbStatus s = KeyField(d, field, &t, &k); s != kDbOkay) return DbReport(s);
  if (!value) return DbReport(kDbInvalidPointer);
  DbKeyCursor& c = Key(d, t, k);
  // The find moves the cursor, so a live walk from the old place must not be continued.
  KeyLiveReset(c);
  const DbRecordType& type = d->schema.types[t];
  uint8_t packed[kDbMaxKeyBytes];
  KeyFromCaller(type, k, static_cast<const uint8_t*>(value), packed);
  DbStatus s = kDbOkay;
  sqlite3_stmt* st = KeyStatement(d, t, k, kKFind, &s);
  if (!st) return DbReport(s);
  KeyBind(st, 1, type, k, packed);
  s = StepTake(d, t, st, kDbNotFound, false);
  if (s == kDbOkay) {
    KeyPlace(d, t, k);
  } else if (s == kDbNotFound) {
    // Before the next greater value: row 0 sorts before every record of it.
    c.placed = 1;
    c.row = 0;
    // With keys 10, 20 and 30, a find for 15 leaves the place (15, 0). Next asks for more than
    // that and gets 20, Previous asks for less and gets 10. The current record stays what it was.
    std::memcpy(c.value, packed, type.fields[k].size);
  }
  return DbReport(s);
}

DbStatus SqliteKeyFirst(int db, int32_t field) { return KeyMove(db, field, kKFirst); }
DbStatus SqliteKeyLast(int db, int32_t field) { return KeyMove(db, field, kKLast); }
DbStatus SqliteKeyNext(int db, int32_t field) { return KeyMove(db, field, kKNext); }
DbStatus SqliteKeyPrevious(int db, int32_t field) { return KeyMove(db, field, kKPrev); }

// ---- Records ------------------------------------------------------------------------------------------------------

DbStatus SqliteRecordRead(int db, void* buf, size_t size) {
  DbState* d = DbStateOf(db);
  if (DbStatus s = DbReadCheck(d); s != kDbOkay) return DbReport(s);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  size_t n = d->schema.types[d->cur.type].size;
  // The buffer may be larger than the record but not smaller, and only the record's own size is
  // written.
  if (!buf || size < n) return DbReport(kDbInvalidPointer);
  if (n) std::memcpy(buf, d->cur.buf, n);
  return kDbOkay;
}

DbStatus SqliteRecordWrite(int db, const void* buf, size_t size) {
  DbState* d = DbStateOf(db);
  if (DbStatus s = DbReadCheck(d); s != kDbOkay) return DbReport(s);
  int t = d->cur.type;
  if (t < 0) return DbReport(kDbNoCurrentRecord);
  const DbRecordType& type = d->schema.types[t];
  if (type.system) return DbReport(kDbInvalidRecord);
  if (!buf || size < type.size) return DbReport(kDbInvalidPointer);
  if (DbStatus s = DbWriteBegin(d); s != kDbOkay) return DbReport(s);
  // Key and order columns are rewritten only when one changed: each rewrite
  // costs every index on them.
  bool columns = false;
  for (int k = 0; k < type.fieldCount && !columns; ++k) {
    const DbField& f = type.fields[k];
    // Raw bytes are compared, so a difference behind a text's NUL also counts as a change. That
    // costs only a needless rewrite of equal column values.
    columns = d->needsColumn[t][k] &&
              std::memcmp(d->cur.buf + f.offset, static_cast<const uint8_t*>(buf) + f.offset, f.size) != 0;
  }
  DbStatus s = kDbOkay;
  sqlite3_stmt* st = TypeStatement(d, t, columns ? kTUpdate : kTUpdateBuffer, &s);
  if (st) {
    sqlite3_bind_blob(st, 1, buf, type.size, SQLITE_STATIC);
    int idx = columns ? ColumnsBind(d, st, 2, t, static_cast<const uint8_t*>(buf)) : 2;
    sqlite3_bind_int64(st, idx, d->cur.row);
    s = StepWrite(d, st);
  }
  // DbWriteEnd is called even when the statement failed, since it closes what DbWriteBegin opened.
  // Its result decides, so the currency below changes only when the write has held.
  s = DbWriteEnd(d, s);
  if (s != kDbOkay) return DbReport(s);
  // The buffer must be replaced before the cursors are updated, because KeyPlace takes the new key
  // value from it.
  std::memcpy(d->cur.buf, buf, type.size);
  // Cursors standing on the record follow its new values.
  for (int k = 0; k < type.fieldCount; ++k)
    if (type.fields[k].key != kDbKeyNone && Key(d, t, k).placed && Key(d, t, k).row == d->cur.row) KeyPlace(d, t, k);
  // The sequence does not change in a write, so only the ordering value of an ascending set needs
  // to follow. Without it Next would go on from the record's former position.
  for (int i = 0; i < d->memberSetCount[t]; ++i) {
    int set = d->memberSets[t][i];
    const DbSet& def = d->schema.sets[set];
    if (d->sets[set].member == d->cur.row && def.order == kDbOrderAscending) {
      const DbField& f = type.fields[def.orderField];
      ValueCopy(f, d->cur.buf + f.offset, d->sets[set].value);
    }
  }
  return kDbOkay;
}

DbStatus SqliteRecordCreate(int db, int16_t type, const void* buf, size_t size) {
  DbState* d = DbStateOf(db);
  if (DbStatus s = DbReadCheck(d); s != kDbOkay) return DbReport(s);
  int t;
  if (DbStatus s = TypeOf(d, type, &t); s != kDbOkay) return DbReport(s);
  const DbRecordType& rt = d->schema.types[t];
  if (rt.system) return DbReport(kDbInvalidRecord);
  if (!buf || size < rt.size) return DbReport(kDbInvalidPointer);
  if (DbStatus s = DbWriteBegin(d); s != kDbOkay) return DbReport(s);
  DbStatus s = kDbOkay;
  sqlite3_stmt* st = TypeStatement(d, t, kTInsert, &s);
  if (st) {
    sqlite3_bind_blob(st, 1, buf, rt.size, SQLITE_STATIC);
    ColumnsBind(d, st, 2, t, static_cast<const uint8_t*>(buf));
    s = StepWrite(d, st);
  }
  // Read before DbWriteEnd, while the insert is still the last one. After a failed insert the
  // number belongs to an earlier row, and it goes unused because s is checked first.
  int64_t row = sqlite3_last_insert_rowid(d->h);
  if (s == kDbOkay && row > kDbMaxRow) s = RowLimitUndo(d, t, row);
  s = DbWriteEnd(d, s);
  if (s != kDbOkay) return DbReport(s);
  DbCurrentRecord& c = d->cur;
  c.type = t;
  c.row = row;
  // A new record is in no set, so all its memberships are known at once, with owner 0 for each.
  c.known = ~0u;
  std::memcpy(c.buf, buf, rt.size);
  for (int i = 0; i < d->memberSetCount[t]; ++i) {
    c.owner[d->memberSets[t][i]] = 0;
    c.seq[d->memberSets[t][i]] = 0;
  }
  return kDbOkay;
}

// Creates the record and connects it to the current owners of the given sets with a single insert.
// Every set is checked before the write begins, so a bad list changes nothing.
DbStatus SqliteRecordCreateConnected(int db, int16_t type, const void* buf, size_t size, int count,
                                     const int16_t* sets) {
  DbState* d = DbStateOf(db);
  if (DbStatus s = DbReadCheck(d); s != kDbOkay) return DbReport(s);
  int t;
  if (DbStatus s = TypeOf(d, type, &t); s != kDbOkay) return DbReport(s);
  const DbRecordType& rt = d->schema.types[t];
  if (rt.system) return DbReport(kDbInvalidRecord);
  if (!buf || size < rt.size || count < 0 || (count && !sets)) return DbReport(kDbInvalidPointer);
  // Sequence of each member set of the type, by its place; 0: not connected.
  int64_t seqOf[kDbMaxSets] = {};
  // Sequences are handed out from a local copy, and d->seq moves only after the insert. With
  // d->seq at 40 and two sets, they get 41 and 42.
  int64_t seq = d->seq;
  for (int i = 0; i < count; ++i) {
    int s = DbSchemaSetIndex(&d->schema, sets[i]);
    if (s < 0) return DbReport(kDbInvalidSet);
    if (d->schema.sets[s].member != t) return DbReport(kDbNotLegalMember);
    if (!d->sets[s].owner) return DbReport(kDbNoCurrentOwner);
    // A sequence already entered means that the set is listed twice. seqOf is indexed by the set's
    // place in memberSets, the order in which the insert names its columns.
    if (seqOf[d->setColumn[s]]) return DbReport(kDbAlreadyOwned);
    seqOf[d->setColumn[s]] = ++seq;
  }
  if (DbStatus s = DbWriteBegin(d); s != kDbOkay) return DbReport(s);
  DbStatus s = kDbOkay;
  sqlite3_stmt* st = TypeStatement(d, t, kTInsertMember, &s);
  if (st) {
    sqlite3_bind_blob(st, 1, buf, rt.size, SQLITE_STATIC);
    int idx = ColumnsBind(d, st, 2, t, static_cast<const uint8_t*>(buf));
    // idx advances by two for skipped sets as well, since the statement names the owner and
    // sequence columns of every set of the type.
    for (int i = 0; i < d->memberSetCount[t]; ++i, idx += 2) {
      if (!seqOf[i]) continue;  // unbound: NULL
      sqlite3_bind_int64(st, idx, d->sets[d->memberSets[t][i]].owner);
      sqlite3_bind_int64(st, idx + 1, seqOf[i]);
    }
    s = StepWrite(d, st);
  }
  int64_t row = sqlite3_last_insert_rowid(d->h);
  if (s == kDbOkay && row > kDbMaxRow) s = RowLimitUndo(d, t, row);
  int64_t before = d->seq;
  if (s == kDbOkay && seq != before) {
    d->seq = seq;
    if (d->batch)
      d->seqDirty = 1;
    else
      s = DbSeqStore(d);
  }
  s = DbWriteEnd(d, s);
  if (s != kDbOkay) {
    // Outside a batch the failed write is taken back, so the counter returns to its former value.
    if (!d->batch) d->seq = before;
    return DbReport(s);
  }
  DbCurrentRecord& c = d->cur;
  c.type = t;
  c.row = row;
  c.known = ~0u;
  std::memcpy(c.buf, buf, rt.size);
  for (int i = 0; i < d->memberSetCount[t]; ++i) {
    int set = d->memberSets[t][i];
    c.owner[set] = seqOf[i] ? d->sets[set].owner : 0;
    c.seq[set] = seqOf[i];
    if (seqOf[i]) {
      // SetPlace reads the current record, so it may only follow once row, buffer and this set's
      // sequence have been stored above.
      SetLiveReset(d->sets[set]);
      SetPlace(d, set);
    }
  }
  return kDbOkay;
}

DbStatus SqliteRecordDelete(int db) {
  DbState* d = DbStateOf(db);
  if (DbStatus s = DbReadCheck(d); s != kDbOkay) return DbReport(s);
  int t = d->cur.type;
  if (t < 0) return DbReport(kDbNoCurrentRecord);
  if (d->schema.types[t].system) return DbReport(kDbSystemRecord);
  if (DbStatus s = DbWriteBegin(d); s != kDbOkay) return DbReport(s);
  DbAddress self = DbAddressOf(t, d->cur.row);
  DbStatus s = kDbOkay;
  // A record that still owns members in some set may not be deleted, or their owner columns would
  // point to nothing. The first member found, or a failure, ends the loop.
  for (int i = 0; i < d->schema.setCount && s == kDbOkay; ++i) {
    if (d->schema.sets[i].owner != t) continue;
    sqlite3_stmt* st = SetStatement(d, i, kSAny, &s);
    if (!st) break;
    sqlite3_bind_int64(st, 1, self);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_ROW)
      s = kDbOwnerOfMembers;
    else if (rc != SQLITE_DONE)
      s = DbStatusFromSqlite(rc, false);
  }
  if (s == kDbOkay) {
    // The record's own memberships need no separate disconnect: they are columns of its row and go
    // with it.
    sqlite3_stmt* st = TypeStatement(d, t, kTDelete, &s);
    if (st) {
      sqlite3_bind_int64(st, 1, d->cur.row);
      s = StepWrite(d, st);
    }
  }
  s = DbWriteEnd(d, s);
  if (s != kDbOkay) return DbReport(s);
  // In a batch SqliteOwnerPut accepts remembered addresses without a query, so after a delete it
  // could otherwise accept the deleted record as an owner.
  DbKnownOwnersForget(d);
  for (int i = 0; i < d->schema.setCount; ++i) {
    DbSetCurrency& sc = d->sets[i];
    if (sc.owner == self) sc.owner = 0, sc.member = 0, sc.placed = 0;
    if (d->schema.sets[i].member == t && sc.member == d->cur.row) sc.member = 0;  // the place stays
  }
  // Key and type cursors are left alone. They hold values and row numbers rather than the record
  // itself, so their Next goes on behind the deleted record.
  d->cur.type = -1;
  return kDbOkay;
}

DbStatus SqliteRecordFirst(int db, int16_t type) { return RecordMove(db, type, true); }
DbStatus SqliteRecordNext(int db, int16_t type) { return RecordMove(db, type, false); }

DbStatus SqliteRecordCurrent(int db, DbAddress* address, int16_t* type) {
  DbState* d = DbStateOf(db);
  if (DbStatus s = DbReadCheck(d); s != kDbOkay) return DbReport(s);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  // Both results are optional: a null pointer just leaves that one out.
  if (address) *address = DbAddressOf(d->cur.type, d->cur.row);
  if (type) *type = static_cast<int16_t>(kDbFirstRecordType + d->cur.type);
  return kDbOkay;
}

// ---- Sets ---------------------------------------------------------------------------------------------------------

DbStatus SqliteOwnerCheck(int db, int16_t set) {
  DbState* d = DbStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  return d->cur.type == d->schema.sets[s].owner ? kDbOkay : DbReport(kDbNotLegalOwner);
}

DbStatus SqliteOwnerMake(int db, int16_t set) {
  // SqliteOwnerCheck has already passed its failure to DbReport, so it is returned as it is. Its
  // success also means that the set index used below is valid.
  if (DbStatus st = SqliteOwnerCheck(db, set); st != kDbOkay) return st;
  DbState* d = DbStateOf(db);
  DbSetCurrency& sc = d->sets[DbSchemaSetIndex(&d->schema, set)];
  SetLiveReset(sc);
  sc.owner = DbAddressOf(d->cur.type, d->cur.row);
  // A new owner has its own members, so the old place means nothing and the next member call
  // starts at the first.
  sc.member = 0;
  sc.placed = 0;
  return kDbOkay;
}

DbStatus SqliteOwnerFind(int db, int16_t set) {
  DbState* d = DbStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  if (d->cur.type != d->schema.sets[s].member) return DbReport(kDbNotLegalMember);
  if (DbStatus st = MembershipLoad(d, s); st != kDbOkay) return DbReport(st);
  DbAddress owner = d->cur.owner[s];
  if (!owner) return DbReport(kDbNotConnected);
  DbSetCurrency& sc = d->sets[s];
  SetLiveReset(sc);
  // The member's place first: reading the owner replaces the current record.
  DbSetCurrency saved = sc;
  // Afterwards the set stands on the member the owner was found from, so SqliteMemberNext goes on
  // with the members behind it.
  SetPlace(d, s);
  DbStatus st = RecordAt(d, owner);
  if (st != kDbOkay) {
    sc = saved;
    // The member names this owner, so its absence is an error in the data and not an ordinary
    // kDbNotFound.
    return DbReport(st == kDbNotFound ? kDbReadError : st);
  }
  sc.owner = owner;
  return kDbOkay;
}

DbStatus SqliteOwnerGet(int db, int16_t set, DbAddress* address) {
  DbState* d = DbStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (!address) return DbReport(kDbInvalidPointer);
  if (!d->sets[s].owner) return DbReport(kDbNoCurrentOwner);
  *address = d->sets[s].owner;
  return kDbOkay;
}

DbStatus SqliteOwnerPut(int db, int16_t set, DbAddress address) {
  DbState* d = DbStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (DbAddressType(address) != d->schema.sets[s].owner) return DbReport(kDbInvalidAddress);
  // In a batch an owner that was checked once is remembered in its slot, which saves a query for
  // each later put. A slot that holds another address does not count: the record is checked again
  // and takes the slot over.
  if (!d->batch || DbKnownOwnerSlot(d, address) != address) {
    if (!RecordExists(d, address)) return DbReport(kDbInvalidAddress);
    if (d->batch) DbKnownOwnerSlot(d, address) = address;
  }
  DbSetCurrency& sc = d->sets[s];
  SetLiveReset(sc);
  sc.owner = address;
  sc.member = 0;
  sc.placed = 0;
  return kDbOkay;
}

DbStatus SqliteMemberFirst(int db, int16_t set) { return MemberMove(db, set, true); }
DbStatus SqliteMemberNext(int db, int16_t set) { return MemberMove(db, set, false); }

DbStatus SqliteMemberCheck(int db, int16_t set) {
  DbState* d = DbStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  // Not being a member is an answer here and not a failure, so it is returned without DbReport.
  if (d->cur.type != d->schema.sets[s].member) return kDbNotMember;
  if (DbStatus st = MembershipLoad(d, s); st != kDbOkay) return DbReport(st);
  bool connected = d->cur.owner[s] != 0;
  return connected ? kDbOkay : kDbNotMember;
}

DbStatus SqliteMemberTake(int db, int16_t set) {
  DbState* d = DbStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  if (d->cur.type != d->schema.sets[s].member) return DbReport(kDbNotLegalMember);
  if (DbStatus st = MembershipLoad(d, s); st != kDbOkay) return DbReport(st);
  if (!d->cur.owner[s]) return DbReport(kDbNotConnected);
  DbSetCurrency& sc = d->sets[s];
  SetLiveReset(sc);
  // SetPlace leaves the owner out, so it is taken from the record's membership here. Together they
  // make the set stand on this record, as if a walk had reached it.
  sc.owner = d->cur.owner[s];
  SetPlace(d, s);
  return kDbOkay;
}

DbStatus SqliteMemberConnect(int db, int16_t set) {
  DbState* d = DbStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  if (d->cur.type != d->schema.sets[s].member) return DbReport(kDbNotLegalMember);
  DbSetCurrency& sc = d->sets[s];
  if (!sc.owner) return DbReport(kDbNoCurrentOwner);
  if (DbStatus st = MembershipLoad(d, s); st != kDbOkay) return DbReport(st);
  // A record has one owner column per set, so connecting it again would overwrite its present
  // owner. It has to be disconnected first.
  if (d->cur.owner[s]) return DbReport(kDbAlreadyOwned);
  if (DbStatus st = DbWriteBegin(d); st != kDbOkay) return DbReport(st);
  // Each connect takes a higher sequence than those before it, which gives the members of a set
  // their order. The counter itself moves only once the row has been written.
  int64_t seq = d->seq + 1;
  DbStatus st = kDbOkay;
  sqlite3_stmt* q = SetStatement(d, s, kSConnect, &st);
  if (q) {
    sqlite3_bind_int64(q, 1, sc.owner);
    sqlite3_bind_int64(q, 2, seq);
    sqlite3_bind_int64(q, 3, d->cur.row);
    st = StepWrite(d, q);
  }
  // A batch stores the sequence once, at its commit.
  if (st == kDbOkay) {
    d->seq = seq;
    if (d->batch)
      d->seqDirty = 1;
    else
      st = DbSeqStore(d);
  }
  st = DbWriteEnd(d, st);
  if (st != kDbOkay) {
    // The sequence goes back with the failed write, so the number can be given again.
    if (!d->batch) d->seq = seq - 1;
    return DbReport(st);
  }
  d->cur.owner[s] = sc.owner;
  d->cur.seq[s] = seq;
  SetPlace(d, s);
  return kDbOkay;
}

DbStatus SqliteMemberDisconnect(int db, int16_t set) {
  DbState* d = DbStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  DbSetCurrency& sc = d->sets[s];
  if (!sc.member) return DbReport(kDbNoCurrentMember);
  if (DbStatus st = DbWriteBegin(d); st != kDbOkay) return DbReport(st);
  DbStatus st = kDbOkay;
  sqlite3_stmt* q = SetStatement(d, s, kSDisconnect, &st);
  if (q) {
    // Works on the set's current member, which need not be the current record. Only when both are
    // the same row is the current record's membership updated below.
    sqlite3_bind_int64(q, 1, sc.member);
    st = StepWrite(d, q);
  }
  st = DbWriteEnd(d, st);
  if (st != kDbOkay) return DbReport(st);
  if (d->cur.type == d->schema.sets[s].member && d->cur.row == sc.member) {
    d->cur.owner[s] = 0;
    d->cur.known |= 1u << s;
  }
  // Since the member is now 0, a second disconnect in a row gives kDbNoCurrentMember until a
  // record is made the set's member again.
  sc.member = 0;  // the place stays for Next
  return kDbOkay;
}

// ---- Checking -----------------------------------------------------------------------------------------------------

namespace {

// Whether a stored column holds the value the buffer gives the field.
bool ColumnMatches(sqlite3_stmt* st, int col, const DbField& f, const uint8_t* buf) {
  const uint8_t* p = buf + f.offset;
  switch (f.kind) {
    case kDbLong: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return sqlite3_column_type(st, col) == SQLITE_INTEGER && sqlite3_column_int64(st, col) == v;
    }
    case kDbShort: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return sqlite3_column_type(st, col) == SQLITE_INTEGER && sqlite3_column_int64(st, col) == v;
    }
    case kDbDouble: {
      double v;
      std::memcpy(&v, p, 8);
      // SQLite stores NaN as NULL, and NaN is unequal even to itself, so such a value is checked
      // by the column's type.
      return v != v ? sqlite3_column_type(st, col) == SQLITE_NULL : sqlite3_column_double(st, col) == v;
    }
    default: {
      size_t n = f.size;
      if (f.kind == kDbText)
        for (n = 0; n < f.size && p[n]; ++n) {
        }
      const void* blob = sqlite3_column_blob(st, col);
      // The type is checked first because NULL and an empty blob both have length 0. For an empty
      // blob SQLite returns a null pointer, so memcmp is not reached then.
      return sqlite3_column_type(st, col) == SQLITE_BLOB && static_cast<size_t>(sqlite3_column_bytes(st, col)) == n &&
             (n == 0 || std::memcmp(blob, p, n) == 0);
    }
  }
}

// Serves two kinds of query. With integrity each row whose text is not "ok" counts as one problem,
// while otherwise the number in the first column is added. *count is only added to, so several
// runs can share one total.
DbStatus CheckRun(sqlite3* h, const char* sql, long* count, bool integrity) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return DbStatusFromSqlite(rc, false);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    if (integrity ? !(text && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0)
                  : sqlite3_column_int64(st, 0) != 0)
      *count += integrity ? 1 : sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? kDbOkay : DbStatusFromSqlite(rc, false);
}

}  // namespace

DbStatus SqliteCheck(int db, long* problems) {
  DbState* d = DbStateOf(db);
  if (DbStatus s = DbReadCheck(d); s != kDbOkay) return DbReport(s);
  // Ends the open walks before the check reads whole tables. They go on from their places
  // afterwards.
  DbLiveReset(d);
  long bad = 0;
  DbStatus s = CheckRun(d->h, "PRAGMA integrity_check", &bad, true);
  static char sql[kSqlBytes];
  const DbSchema& sc = d->schema;
  for (int t = 0; t < sc.typeCount && s == kDbOkay; ++t) {
    const DbRecordType& type = sc.types[t];
    sql[0] = '\0';
    Cat(sql, "SELECT buf");
    for (int k = 0; k < type.fieldCount; ++k)
      if (d->needsColumn[t][k]) Cat(sql, ", f%d", k);
    Cat(sql, " FROM r%d", t);
    // These statements are made for one check and finalized after it, so they take no slot.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(d->h, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
      s = DbStatusFromSqlite(rc, false);
      break;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* buf = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
      if (sqlite3_column_bytes(st, 0) != type.size || (type.size && !buf)) {
        ++bad;
        // Without a buffer of the right size its fields cannot be compared, so the row counts as
        // one problem and the rest are still checked.
        continue;
      }
      int col = 1;
      // col moves on only for fields with a stored column, because && stops before col++ for the
      // others. This keeps it in step with the column list selected above.
      for (int k = 0; k < type.fieldCount; ++k)
        if (d->needsColumn[t][k] && !ColumnMatches(st, col++, type.fields[k], buf)) ++bad;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) s = DbStatusFromSqlite(rc, false);
  }
  // Members whose owner is no record of the owner type; owners of the wrong type.
  for (int i = 0; i < sc.setCount && s == kDbOkay; ++i) {
    const DbSet& set = sc.sets[i];
    // An owner address has the type above bit 24 and the row below it: type 2, row 5 is 2 *
    // 16777216 + 5 = 33554437, which the query splits back into 2 and 5. A member is counted when
    // the type differs, the owner row is missing or its sequence is NULL.
    sql[0] = '\0';
    Cat(sql, "SELECT count(*) FROM r%d m", set.member);
    Cat(sql, " WHERE m.o%d IS NOT NULL AND (m.o%d >> 24", i, i);
    Cat(sql, " != %d OR NOT EXISTS (SELECT 1 FROM r%d", set.owner, set.owner);
    Cat(sql, " o WHERE o.id = (m.o%d & 16777215)) OR m.q%d IS NULL)", i, i);
    s = CheckRun(d->h, sql, &bad, false);
  }
  // The count is handed over even when a query failed; it then covers only what was checked up to
  // there.
  if (problems) *problems = bad;
  if (s != kDbOkay) return DbReport(s);
  return bad ? DbReport(kDbInconsistent) : kDbOkay;
}

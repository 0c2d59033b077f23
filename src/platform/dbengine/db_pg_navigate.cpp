// Keys, records and sets on the server, with the currency of the embedded
// backend.
//
// A walk reads ahead: the first step asks for a page of rows from the
// cursor's place on, and the steps after it take the page's rows one by one.
// A page shorter than asked for is the last one, so a walk ends without
// asking again; pages grow as a walk goes on. Any own write drops every page
// (nobody else writes while a lock is held), and the next step asks again
// from the place the cursor keeps.
#include <cstdio>
#include <cstring>

#include "platform/dbengine/db_pg_impl.h"
#include "platform/os/mem.h"

namespace {

// Cat takes this as the size of the buffer it is given, so a statement buffer passed to it must be
// exactly this long.
constexpr size_t kSqlBytes = 4096;
// Rows asked for by a walk's first page, and the most a page grows to. A set
// is mostly walked whole (a heading's items, an assembly's members), so its
// first page is larger; the server stops at the set's end anyway.
constexpr int kFirstPage = 16;
constexpr int kFirstSetPage = 128;
// PageNeeded multiplies the last page size by 8 up to this cap, so a key or type walk asks for 16,
// 128, 1024 and then 8192 rows, and a set walk for 128, 1024 and 8192. MemberCacheFill also uses
// it as the most member rows it accepts in one result.
constexpr int kMaxPage = 8192;

// Statement slots lie in blocks: the fixed ones, then kPgTOpCount slots for each type, with the
// key and set blocks starting at d->slotKey and d->slotSet. A slot must keep meaning one statement
// text, which holds because the texts below depend on nothing but the schema and the same indexes.
int SlotType(int t, int op) { return kPgFixedCount + t * kPgTOpCount + op; }
int SlotKey(const PgState* d, int t, int f, int op) { return d->slotKey + d->keySlot[t][f] * kPgKOpCount + op; }
int SlotSet(const PgState* d, int s, int op) { return d->slotSet + s * kPgSOpCount + op; }

// The keySlot entry means something for key fields alone, so callers check the field first,
// through KeyField or by comparing its key with kDbKeyNone.
PgKeyCursor& Key(PgState* d, int t, int k) { return d->keys[d->keySlot[t][k]]; }

// Appends at the terminator, so the buffer has to hold a string already; the builders set sql[0]
// to zero first. At most two numbers fit in one call, which is why longer statements are put
// together from several.
void Cat(char* buf, const char* fmt, int a = 0, int b = 0) {
  size_t n = std::strlen(buf);
  if (n < kSqlBytes) std::snprintf(buf + n, kSqlBytes - n, fmt, a, b);
}

// The format is made first and the column number filled in by Cat afterwards, since the suffix is
// text and Cat takes numbers alone. A compound key of fields 3 and 5 with the suffix " DESC" gives
// "f3 DESC, f5 DESC"; the suffix has to follow each column, because SQL applies a direction to one
// column at a time.
void KeyColumnsCat(const DbField& f, int k, char* sql, const char* suffix) {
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

// A simple key counts as a key of one part, so the callers need a single loop for both kinds. The
// parts array must have room for kDbMaxKeyParts entries.
int KeyParts(const DbRecordType& type, int k, const DbField** parts) {
  const DbField& f = type.fields[k];
  if (f.kind != kDbCompound) {
    parts[0] = &f;
    return 1;
  }
  for (int p = 0; p < f.partCount; ++p) parts[p] = &type.fields[f.parts[p]];
  return f.partCount;
}

// Packs a key from the fields' places in the record: the parts may lie apart there but stand end
// to end in the result. Text goes through PgValueCopy, so whatever follows its terminator in the
// record does not reach the key.
void KeyFromBuffer(const DbRecordType& type, int k, const uint8_t* buf, uint8_t* out) {
  const DbField* parts[kDbMaxKeyParts];
  int n = KeyParts(type, k, parts);
  for (int p = 0; p < n; ++p) {
    PgValueCopy(*parts[p], buf + parts[p]->offset, out);
    out += parts[p]->size;
  }
}

// Unlike KeyFromBuffer, the source is packed already, in part order and without the record's
// offsets. With parts of 4 and 30 bytes, the second is read from byte 4 on. The copy is still
// needed to clear the tails of text parts.
void KeyFromCaller(const DbRecordType& type, int k, const uint8_t* value, uint8_t* out) {
  const DbField* parts[kDbMaxKeyParts];
  int n = KeyParts(type, k, parts);
  for (int p = 0; p < n; ++p) {
    PgValueCopy(*parts[p], value, out);
    value += parts[p]->size;
    out += parts[p]->size;
  }
}

// Binds one parameter per part, in the order KeySql numbers them. The row, where the statement
// takes one, and the limit must be bound after this.
void KeyBind(PgParams* p, const DbRecordType& type, int k, const uint8_t* value) {
  const DbField* parts[kDbMaxKeyParts];
  int n = KeyParts(type, k, parts);
  for (int i = 0; i < n; ++i) {
    PgValueBind(p, *parts[i], value);
    value += parts[i]->size;
  }
}

// ---- Statements ---------------------------------------------------------------------------------------------------

// The text of a statement, made from schema numbers only, in a buffer that
// the next call reuses.
const char* TypeSql(const PgState* d, int t, int op) {
  static char sql[kSqlBytes];
  sql[0] = '\0';
  const DbRecordType& type = d->schema.types[t];
  switch (op) {
    case kPgTGet:
      Cat(sql, "SELECT id, buf FROM r%d WHERE id = $1", t);
      break;
    case kPgTFirst:
      Cat(sql, "SELECT id, buf FROM r%d ORDER BY id LIMIT $1", t);
      break;
    // Continuing by id instead of by a row count means the walk still goes on correctly when the
    // row it stands on has been deleted.
    case kPgTNext:
      Cat(sql, "SELECT id, buf FROM r%d WHERE id > $1 ORDER BY id LIMIT $2", t);
      break;
    case kPgTInsert:
    case kPgTInsertMember: {
      // The next row is the highest plus one (nobody else writes under the
      // exclusive lock); none past the addressable rows. A member insert
      // names every membership column and stores the connect sequence, as
      // one statement and so one transaction.
      int n = 1;
      // The sequence takes $1 here, so the buffer moves from $1 to $2, and n keeps the highest
      // number used so far. PostgreSQL carries out a data-changing WITH part even though the
      // INSERT never reads m.
      if (op == kPgTInsertMember) Cat(sql, "WITH m AS (UPDATE dbmeta SET v = $1 WHERE k = 'seq') "), ++n;
      Cat(sql, "INSERT INTO r%d(id, buf", t);
      for (int k = 0; k < type.fieldCount; ++k)
        if (d->needsColumn[t][k]) Cat(sql, ", f%d", k);
      if (op == kPgTInsertMember)
        for (int i = 0; i < d->memberSetCount[t]; ++i) Cat(sql, ", o%d, q%d", d->memberSets[t][i], d->memberSets[t][i]);
      Cat(sql, ") SELECT coalesce(max(id), 0) + 1, $%d", n);
      for (int k = 0; k < type.fieldCount; ++k)
        if (d->needsColumn[t][k]) Cat(sql, ", $%d", ++n);
      // Each membership takes an owner parameter and then a sequence parameter, in memberSets
      // order. PgRecordCreateConnected has to bind them in this same order, with two nulls for a
      // set that is not being connected.
      if (op == kPgTInsertMember)
        for (int i = 0; i < d->memberSetCount[t]; ++i) Cat(sql, ", $%d, $%d", n + 1, n + 2), n += 2;
      // An aggregate without GROUP BY gives exactly one row, even from an empty table, where the
      // new id becomes 0 + 1 = 1. HAVING removes that row when the highest id has reached
      // kPgMaxRow, so nothing is inserted or returned, and the callers read an empty result as
      // kDbRecordLimit.
      Cat(sql, " FROM r%d HAVING coalesce(max(id), 0) < %d RETURNING id", t, static_cast<int>(kPgMaxRow));
      break;
    }
    case kPgTUpdate: {
      Cat(sql, "UPDATE r%d SET buf = $1", t);
      int n = 1;
      for (int k = 0; k < type.fieldCount; ++k)
        if (d->needsColumn[t][k]) Cat(sql, ", f%d = $%d", k, ++n);
      // The row number comes last, after the buffer and the needed columns. With two such columns
      // they are $2 and $3 and the id is $4, which is the order PgRecordWrite binds.
      Cat(sql, " WHERE id = $%d", n + 1);
      break;
    }
    case kPgTUpdateBuffer:
      Cat(sql, "UPDATE r%d SET buf = $1 WHERE id = $2", t);
      break;
    case kPgTExists:
      Cat(sql, "SELECT 1 FROM r%d WHERE id = $1", t);
      break;
    // After the id come owner and sequence pairs in memberSets order, so pair i lies in result
    // columns 1 + 2 * i and 2 + 2 * i, where MembershipLoad looks for it.
    case kPgTMembership:
      Cat(sql, "SELECT id");
      for (int i = 0; i < d->memberSetCount[t]; ++i) Cat(sql, ", o%d, q%d", d->memberSets[t][i], d->memberSets[t][i]);
      Cat(sql, " FROM r%d WHERE id = $1", t);
      break;
    default:
      // Refused while it owns a member in any set: one statement, and a
      // second look only when nothing was deleted.
      Cat(sql, "DELETE FROM r%d WHERE id = $1", t);
      // The conditions share $2, the record's own address. The parameter appears only if the type
      // owns some set, so PgRecordDelete makes the same test before binding it; a mismatch would
      // give the statement the wrong number of parameters.
      for (int i = 0; i < d->schema.setCount; ++i)
        if (d->schema.sets[i].owner == t)
          Cat(sql, " AND NOT EXISTS (SELECT 1 FROM r%d WHERE o%d = $2)", d->schema.sets[i].member, i);
      Cat(sql, " RETURNING id");
      break;
  }
  return sql;
}

// Key walks are ordered by key and then id, so records with equal keys have a fixed order and none
// is skipped or repeated where a page ends. For a compound key of fields 3 and 5, kPgKNext reads
// WHERE (f3, f5, id) > ($1, $2, $3) ORDER BY f3, f5, id LIMIT $4.
const char* KeySql(const PgState* d, int t, int k, int op) {
  static char sql[kSqlBytes];
  sql[0] = '\0';
  const DbField& f = d->schema.types[t].fields[k];
  int parts = f.kind == kDbCompound ? f.partCount : 1;
  Cat(sql, "SELECT id, buf FROM r%d", t);
  int n = 0;
  // A find compares the key columns alone, so among duplicates the ORDER BY below makes it return
  // the lowest id. Stepping on from there then visits the other duplicates.
  if (op == kPgKFind) {
    Cat(sql, " WHERE ");
    for (int p = 0; p < parts; ++p)
      Cat(sql, p ? " AND f%d = $%d" : "f%d = $%d", f.kind == kDbCompound ? f.parts[p] : k, p + 1);
    n = parts;
  } else if (op == kPgKNext || op == kPgKPrev) {
    Cat(sql, " WHERE (");
    KeyColumnsCat(f, k, sql, "");
    Cat(sql, op == kPgKNext ? ", id) > (" : ", id) < (");
    for (int p = 1; p <= parts + 1; ++p) Cat(sql, p > 1 ? ", $%d" : "$%d", p);
    Cat(sql, ")");
    n = parts + 1;
  }
  bool desc = op == kPgKLast || op == kPgKPrev;
  Cat(sql, " ORDER BY ");
  KeyColumnsCat(f, k, sql, desc ? " DESC" : "");
  // The id must turn round together with the key columns. Otherwise a backward walk would pass
  // through equal keys in forward order and would not match the (key, id) < (...) comparison it
  // resumes with.
  Cat(sql, desc ? ", id DESC" : ", id");
  if (op == kPgKFind)
    Cat(sql, " LIMIT 1");
  else
    Cat(sql, " LIMIT $%d", n + 1);
  return sql;
}

// A set has one of three orders: by a member field with the connect sequence settling ties, by
// rising sequence (kDbOrderLast, newest at the end), or by falling sequence for the rest. Column o
// holds the owner's address and q the sequence. The order and the comparison that resumes a walk
// must always agree.
const char* SetSql(const PgState* d, int s, int op) {
  static char sql[kSqlBytes];
  sql[0] = '\0';
  const DbSet& set = d->schema.sets[s];
  int m = set.member;
  switch (op) {
    case kPgSFirst:
    case kPgSNext: {
      Cat(sql, "SELECT id, buf, q%d FROM r%d", s, m);
      Cat(sql, " WHERE o%d = $1", s);
      // The highest parameter number used so far, from which LIMIT takes its own. It is $2 for a
      // first page, $3 when resuming by sequence and $4 when resuming by field and sequence.
      int n = 1;
      if (op == kPgSNext) {
        if (set.order == kDbOrderAscending)
          Cat(sql, " AND (f%d, q%d) > ($2, $3)", set.orderField, s), n = 3;
        else
          Cat(sql, set.order == kDbOrderLast ? " AND q%d > $2" : " AND q%d < $2", s), n = 2;
      }
      if (set.order == kDbOrderAscending)
        Cat(sql, " ORDER BY f%d, q%d", set.orderField, s);
      else
        Cat(sql, set.order == kDbOrderLast ? " ORDER BY q%d" : " ORDER BY q%d DESC", s);
      Cat(sql, " LIMIT $%d", n + 1);
      break;
    }
    case kPgSAny:
      Cat(sql, "SELECT 1 FROM r%d WHERE o%d = $1 LIMIT 1", m, s);
      break;
    // The sequence stays in result column 2, as in the single-owner queries, so PgMemberMove can
    // read a row from either kind of page. The owner follows in column 3 for MemberCacheFill to
    // divide the rows by.
    case kPgSMany:
      // The members of many owners, each owner's in set order.
      Cat(sql, "SELECT id, buf, q%d, o%d", s, s), Cat(sql, " FROM r%d WHERE o%d = ANY($1)", m, s);
      if (set.order == kDbOrderAscending)
        Cat(sql, " ORDER BY o%d, f%d, ", s, set.orderField), Cat(sql, "q%d LIMIT $2", s);
      else
        Cat(sql, set.order == kDbOrderLast ? " ORDER BY o%d, q%d LIMIT $2" : " ORDER BY o%d, q%d DESC LIMIT $2", s, s);
      break;
    // The member and the stored sequence counter change in one statement, so the counter cannot
    // fall behind a sequence that is already in use.
    case kPgSConnect:
      Cat(sql, "WITH m AS (UPDATE dbmeta SET v = $2 WHERE k = 'seq') UPDATE r%d SET o%d = $1, ", m, s);
      Cat(sql, "q%d = $2 WHERE id = $3", s);
      break;
    // Owner and sequence are cleared together. PgCheck counts a row that has an owner but no
    // sequence as a problem.
    default:
      Cat(sql, "UPDATE r%d SET o%d = NULL, ", m, s), Cat(sql, "q%d = NULL WHERE id = $1", s);
      break;
  }
  return sql;
}

// ---- Rows ---------------------------------------------------------------------------------------------------------

DbStatus RowTake(PgState* d, int t, const PGresult* r, int row) {
  const DbRecordType& type = d->schema.types[t];
  int n = PQgetlength(r, row, 1);
  // Checked before anything is assigned, so a row of the wrong length leaves the current record as
  // it was. The type's size is what bounds the copy below.
  if (n != type.size || PQgetisnull(r, row, 1)) return kDbReadError;
  PgCurrentRecord& c = d->cur;
  c.type = t;
  c.row = PgInt(r, row, 0);
  // The owner and seq entries still belong to the previous record. Clearing the bits makes
  // MembershipLoad fetch them again before they are used.
  c.known = 0;
  if (n) std::memcpy(c.buf, PQgetvalue(r, row, 1), static_cast<size_t>(n));
  return kDbOkay;
}

// Each bit of c.known says that the owner and sequence for that set are loaded. One query brings
// them for all sets the type can be a member of, so asking about a second set costs nothing more.
DbStatus MembershipLoad(PgState* d, int s) {
  PgCurrentRecord& c = d->cur;
  if (c.known & (1u << s)) return kDbOkay;
  PgParams p{};
  p.Int4(static_cast<int32_t>(c.row));
  DbStatus status;
  PGresult* r = PgRun(d, SlotType(c.type, kPgTMembership), TypeSql(d, c.type, kPgTMembership), p, false, &status);
  if (!r) return status;
  bool found = PQntuples(r) == 1;
  if (found) {
    for (int i = 0; i < d->memberSetCount[c.type]; ++i) {
      int set = d->memberSets[c.type][i];
      c.owner[set] = static_cast<DbAddress>(PgInt(r, 0, 1 + 2 * i));
      c.seq[set] = PgInt(r, 0, 2 + 2 * i);
    }
    // This also marks sets in which the type cannot be a member, whose entries are not filled
    // here. Callers therefore compare the record's type with the set's member type before they
    // come here.
    c.known = ~0u;
  }
  PQclear(r);
  return found ? kDbOkay : kDbReadError;
}

// The place is a copy of the key value and the row, not a position in a page, so a walk can resume
// after its page has been dropped. The current record must be of type t.
void KeyPlace(PgState* d, int t, int k) {
  PgKeyCursor& c = Key(d, t, k);
  c.placed = 1;
  c.row = d->cur.row;
  KeyFromBuffer(d->schema.types[t], k, d->cur.buf, c.value);
}

// The current record must be a member of set s with its sequence already loaded. sc.owner is left
// alone, so a caller that changes owner has to set it as well. The field value is kept for
// ascending sets alone, since the other orders resume by sequence.
void SetPlace(PgState* d, int s) {
  PgSetCurrency& sc = d->sets[s];
  const DbSet& set = d->schema.sets[s];
  sc.member = d->cur.row;
  sc.placed = 1;
  sc.seq = d->cur.seq[s];
  if (set.order == kDbOrderAscending) {
    const DbField& f = d->schema.types[set.member].fields[set.orderField];
    PgValueCopy(f, d->cur.buf + f.offset, sc.value);
  }
}

// Turns the caller's field number into type and field indexes and refuses fields that are not
// keys. The indexes are to be used only after kDbOkay.
DbStatus KeyField(PgState* d, int32_t field, int* t, int* k) {
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return s;
  if (!DbSchemaFieldIndex(&d->schema, field, t, k)) return kDbInvalidField;
  if (d->schema.types[*t].fields[*k].key == kDbKeyNone) return kDbNotKey;
  return kDbOkay;
}

// Includes the read check, so the set functions need not make it themselves. TypeOf does not
// include it, and its callers run PgReadCheck first.
DbStatus SetOf(PgState* d, int16_t set, int* s) {
  if (DbStatus st = PgReadCheck(d); st != kDbOkay) return st;
  *s = DbSchemaSetIndex(&d->schema, set);
  return *s < 0 ? kDbInvalidSet : kDbOkay;
}

DbStatus TypeOf(PgState* d, int16_t type, int* t) {
  *t = DbSchemaTypeIndex(&d->schema, type);
  return *t < 0 ? kDbInvalidRecord : kDbOkay;
}

// On success the record becomes the current one; on a failure the previous current record stays.
// Address 0 stands for no record, and the type is checked before it is used to choose a table.
// Key, type and set cursors do not move.
DbStatus RecordAt(PgState* d, DbAddress a) {
  int t = PgAddressType(a);
  if (a == 0 || t >= d->schema.typeCount) return kDbInvalidAddress;
  PgParams p{};
  p.Int4(static_cast<int32_t>(PgAddressRow(a)));
  DbStatus s;
  PGresult* r = PgRun(d, SlotType(t, kPgTGet), TypeSql(d, t, kPgTGet), p, false, &s);
  if (!r) return s;
  s = PQntuples(r) == 1 ? RowTake(d, t, r, 0) : kDbNotFound;
  PQclear(r);
  return s;
}

// Leaves the current record alone. A failed query also gives false, so a caller that must tell it
// from a missing record has to look further, as PgOwnerPut does with d->lost.
bool RecordExists(PgState* d, DbAddress a) {
  int t = PgAddressType(a);
  if (a == 0 || t >= d->schema.typeCount) return false;
  PgParams p{};
  p.Int4(static_cast<int32_t>(PgAddressRow(a)));
  DbStatus s;
  PGresult* r = PgRun(d, SlotType(t, kPgTExists), TypeSql(d, t, kPgTExists), p, false, &s);
  bool found = r && PQntuples(r) == 1;
  // PQclear accepts the null result of a failed query.
  PQclear(r);
  return found;
}

// The next row of a page: kDbOkay with the row taken into the current record,
// or kDbEnd when the page holds no more.
DbStatus PageStep(PgState* d, int t, PgPage* page) {
  if (!page->res || page->next >= page->end) return kDbEnd;
  // The page moves on even if the row is then refused. The walks drop their page after such a
  // failure.
  return RowTake(d, t, page->res, page->next++);
}

// Whether a walk's next step needs a new page, and the size to ask for.
// False with *end set when the page was the walk's last.
bool PageNeeded(PgPage* page, int8_t dir, bool continuing, int* limit, bool* end, int first = kFirstPage) {
  *end = false;
  *limit = first;
  // A fresh start, a missing page and a change of direction all need a new query. The walk's own
  // saved place decides where that query begins, so the rows dropped here are not lost to it.
  if (!continuing || !page->res || page->dir != dir) {
    PgPageDrop(page);
    return true;
  }
  if (page->next < page->end) return false;
  // The page is dropped together with reporting the end, so another step after the end asks the
  // server again from the saved place instead of answering from old rows.
  if (page->final) {
    PgPageDrop(page);
    *end = true;
    return false;
  }
  *limit = page->limit * 8 < kMaxPage ? page->limit * 8 : kMaxPage;
  // The size has to be worked out before this line, because dropping the page resets its limit to
  // zero.
  PgPageDrop(page);
  return true;
}

// The page takes over the result, and PgPageDrop clears it later. Exactly 16 rows for a limit of
// 16 does not count as final: the next page is asked for, and if it comes back empty PageStep
// reports the end.
void PageKeep(PgPage* page, PGresult* r, int limit, int8_t dir) {
  page->res = r;
  page->next = 0;
  page->end = PQntuples(r);
  page->limit = limit;
  page->dir = dir;
  page->final = page->end < limit;
  page->shared = 0;
}

// Appends text to the bulk load.
bool BulkCat(PgState* d, const char* text, size_t n) {
  // Grows by doubling from 1 MiB until the text fits, so appending many small pieces rarely
  // reallocates. Pointer and capacity change only after the reallocation succeeded, which leaves
  // the earlier text usable when it fails.
  if (d->bulkSize + n > d->bulkCapacity) {
    size_t grown = d->bulkCapacity ? d->bulkCapacity * 2 : 1 << 20;
    while (grown < d->bulkSize + n) grown *= 2;
    auto* p = static_cast<char*>(MemRealloc(d->bulkText, grown));
    if (!p) return false;
    d->bulkText = p;
    d->bulkCapacity = grown;
  }
  std::memcpy(d->bulkText + d->bulkSize, text, n);
  d->bulkSize += n;
  return true;
}

// Writes bytes in the hex form of bytea. The text form of COPY takes a backslash as an escape, so
// two are written for the server to see one before the x.
bool BulkHex(PgState* d, const uint8_t* p, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  char chunk[512];
  size_t used = 0;
  if (!BulkCat(d, "\\\\x", 3)) return false;
  for (size_t i = 0; i < n; ++i) {
    chunk[used++] = kHex[p[i] >> 4];
    chunk[used++] = kHex[p[i] & 15];
    // The buffer length is even and digits are added in pairs, so the test meets the full size
    // exactly. A chunk covers 256 bytes.
    if (used == sizeof chunk) {
      if (!BulkCat(d, chunk, used)) return false;
      used = 0;
    }
  }
  return BulkCat(d, chunk, used);
}

bool BulkNumber(PgState* d, long long v) {
  char text[32];
  int n = std::snprintf(text, sizeof text, "%lld", v);
  return BulkCat(d, text, static_cast<size_t>(n));
}

bool BulkValue(PgState* d, const DbField& f, const uint8_t* p) {
  switch (f.kind) {
    case kDbLong: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return BulkNumber(d, v);
    }
    case kDbShort: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return BulkNumber(d, v);
    }
    case kDbDouble: {
      double v;
      std::memcpy(&v, p, 8);
      // A NaN goes into the column as NULL, which is what ColumnMatches expects for it.
      if (v != v) return BulkCat(d, "\\N", 2);
      char text[40];
      // Seventeen significant digits are enough for a double to come back from text with the same
      // value.
      int n = std::snprintf(text, sizeof text, "%.17g", v);
      return BulkCat(d, text, static_cast<size_t>(n));
    }
    default: {
      size_t n = f.size;
      // Text ends at the first zero byte or at the field's full size, since a value that fills its
      // field has no terminator.
      if (f.kind == kDbText)
        for (n = 0; n < f.size && p[n]; ++n) {
        }
      return BulkHex(d, p, n);
    }
  }
}

// One row of the bulk type, its id given here; `owners` and `seqs` by the
// type's member set places (0: not connected).
DbStatus BulkRow(PgState* d, int t, const uint8_t* buf, const DbAddress* owners, const int64_t* seqs, int64_t* row) {
  // Ids are handed out here without asking the server, so the addressable limit that the INSERT
  // statement enforces with HAVING has to be tested here.
  if (d->bulkNextId > kPgMaxRow) return kDbRecordLimit;
  const DbRecordType& type = d->schema.types[t];
  // Remembered so that a row which runs out of memory halfway can be taken off again. A partial
  // line left in the text would join up with the next row. The id is used up only on success.
  size_t before = d->bulkSize;
  bool ok = BulkNumber(d, d->bulkNextId) && BulkCat(d, "\t", 1) && BulkHex(d, buf, type.size);
  for (int k = 0; ok && k < type.fieldCount; ++k)
    if (d->needsColumn[t][k]) ok = BulkCat(d, "\t", 1) && BulkValue(d, type.fields[k], buf + type.fields[k].offset);
  // The arrays go by the set's place in memberSets, not by set number. Owner and sequence follow
  // the f columns as a pair, and an unconnected set gets two NULL marks, so each line has the same
  // number of columns.
  for (int i = 0; ok && i < d->memberSetCount[t]; ++i) {
    if (owners[i])
      ok = BulkCat(d, "\t", 1) && BulkNumber(d, owners[i]) && BulkCat(d, "\t", 1) && BulkNumber(d, seqs[i]);
    else
      ok = BulkCat(d, "\t\\N\t\\N", 6);
  }
  ok = ok && BulkCat(d, "\n", 1);
  if (!ok) {
    d->bulkSize = before;
    return kDbNoMemory;
  }
  *row = d->bulkNextId++;
  return kDbOkay;
}

// The current record becomes a record just created.
void CurrentCreated(PgState* d, int t, int64_t row, const void* buf) {
  PgCurrentRecord& c = d->cur;
  c.type = t;
  c.row = row;
  // Marks the memberships as known, with no owner for the sets reset below, so MembershipLoad does
  // not query for them. A bulk row has so far been added to the load text alone, and
  // PgRecordCreateConnected fills in its owners afterwards.
  c.known = ~0u;
  std::memcpy(c.buf, buf, d->schema.types[t].size);
  for (int i = 0; i < d->memberSetCount[t]; ++i) {
    c.owner[d->memberSets[t][i]] = 0;
    c.seq[d->memberSets[t][i]] = 0;
  }
}

// The owners a walk is about to visit after `owner`: the rest of a page that
// has just given `owner` (a key walk or record-type walk over the owner
// type, or a walk of a set the owner type is member of). Up to `max` rows
// into ids, `owner` first; 0 when no page stands there.
int OwnersAhead(PgState* d, DbAddress owner, int64_t* ids, int max) {
  int t = PgAddressType(owner);
  int64_t row = PgAddressRow(owner);
  auto from = [&](const PgPage& p) {
    // A page counts only if it walks forward, is not shared and gave exactly this row last, which
    // is the row before next. If 16 rows were read and next is 3, rows 2 to 15 give up to 14
    // owners, the current one first.
    if (!p.res || p.shared || p.dir != 1 || p.next < 1 || PgInt(p.res, p.next - 1, 0) != row) return 0;
    int n = 0;
    for (int i = p.next - 1; i < p.end && n < max; ++i) ids[n++] = PgAddressOf(t, PgInt(p.res, i, 0));
    return n;
  };
  int n = from(d->typePage[t]);
  for (int k = 0; !n && k < d->schema.types[t].fieldCount; ++k)
    if (d->schema.types[t].fields[k].key != kDbKeyNone) n = from(Key(d, t, k).page);
  for (int s = 0; !n && s < d->schema.setCount; ++s)
    if (d->schema.sets[s].member == t) n = from(d->sets[s].page);
  return n;
}

// Reads the members of the owners ahead into set s's cache in one query.
// False when there are too few owners ahead to be worth it, or the query
// failed (*status then says why).
bool MemberCacheFill(PgState* d, int s, DbAddress owner, DbStatus* status) {
  *status = kDbOkay;
  int64_t ids[kPgCacheOwners];
  int n = OwnersAhead(d, owner, ids, kPgCacheOwners);
  // With a single owner the ordinary set query does as well. *status is still kDbOkay here, which
  // tells PgMemberMove to go on with its own page and not to fail.
  if (n < 2) return false;
  PgMemberCacheDrop(d, s);
  PgParams p{};
  p.Int8Array(ids, n);
  // One row more than is accepted is asked for, so that 8193 rows show the result was cut, while
  // 8192 or fewer are complete.
  p.Int8(kMaxPage + 1);
  PGresult* r = PgRun(d, SlotSet(d, s, kPgSMany), SetSql(d, s, kPgSMany), p, false, status);
  if (!r) return false;
  PgMemberCache& mc = d->memberCache[s];
  mc.res = r;
  int rows = PQntuples(r);
  // A result cut by the limit is complete only below its last owner.
  bool cut = rows > kMaxPage;
  DbAddress last = rows ? static_cast<DbAddress>(PgInt(r, rows - 1, 3)) : 0;
  for (int i = 0; i < n; ++i) {
    DbAddress a = static_cast<DbAddress>(ids[i]);
    // The last owner in a cut result may have more members than were read, and those above it may
    // be missing altogether. They stay out of the cache, and PgMemberMove reads them page by page.
    if (cut && a >= last) continue;
    // Rows are ordered by owner: a binary search finds each owner's slice.
    int lo = 0, hi = rows;
    // Finds the first row whose owner is not below a. With owners 5, 5, 9, 9, 9 and a = 9 it stops
    // at 2 and the scan below ends at 5; for a = 7 both are 2, an empty slice.
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (static_cast<DbAddress>(PgInt(r, mid, 3)) < a)
        lo = mid + 1;
      else
        hi = mid;
    }
    int end = lo;
    while (end < rows && static_cast<DbAddress>(PgInt(r, end, 3)) == a) ++end;
    // An owner without members is entered too, with begin equal to end. Its walk then ends at once
    // without a query.
    mc.owners[mc.count] = a;
    mc.begin[mc.count] = lo;
    mc.end[mc.count] = end;
    ++mc.count;
  }
  return true;
}

// The owner's complete member list from the cache, as a final shared page.
bool MemberCacheTake(PgState* d, int s, DbAddress owner, PgPage* page) {
  PgMemberCache& mc = d->memberCache[s];
  for (int i = 0; i < mc.count; ++i) {
    if (mc.owners[i] != owner) continue;
    // The set's earlier page may own a result of its own, which must be released before the fields
    // are overwritten.
    PgPageDrop(page);
    page->res = mc.res;
    page->next = mc.begin[i];
    page->end = mc.end[i];
    page->limit = mc.end[i] - mc.begin[i] + 1;
    page->dir = 1;
    page->final = 1;
    // The result belongs to the cache and serves several owners, so PgPageDrop must not clear it.
    page->shared = 1;
    return true;
  }
  return false;
}

}  // namespace

// ---- Shared helpers -----------------------------------------------------------------------------------------------

void PgValueCopy(const DbField& f, const uint8_t* src, uint8_t* dst) {
  // Text is copied up to its terminator and the rest is filled with zeros, so equal strings give
  // equal bytes. In a field of 8, "AB" followed by leftovers becomes "AB" and six zeros.
  if (f.kind != kDbText) {
    std::memcpy(dst, src, f.size);
    return;
  }
  size_t i = 0;
  for (; i < f.size && src[i]; ++i) dst[i] = src[i];
  for (; i < f.size; ++i) dst[i] = 0;
}

// The values are read with memcpy because packed keys and record buffers need not be aligned. Each
// kind is bound in the width its column has, and text without its terminator or padding.
void PgValueBind(PgParams* p, const DbField& f, const uint8_t* v) {
  switch (f.kind) {
    case kDbLong: {
      int32_t x;
      std::memcpy(&x, v, 4);
      p->Int4(x);
      break;
    }
    case kDbShort: {
      int16_t x;
      std::memcpy(&x, v, 2);
      p->Int2(x);
      break;
    }
    case kDbDouble: {
      double x;
      std::memcpy(&x, v, 8);
      p->Float8(x);
      break;
    }
    default: {
      size_t n = f.size;
      if (f.kind == kDbText)
        for (n = 0; n < f.size && v[n]; ++n) {
        }
      p->Bytes(v, n);
      break;
    }
  }
}

// Goes through the fields in the order TypeSql lists the f columns for inserts and updates. If one
// order changes, the other has to change with it, or values land in the wrong columns.
void PgColumnsBind(const PgState* d, PgParams* p, int t, const uint8_t* buf) {
  const DbRecordType& type = d->schema.types[t];
  for (int k = 0; k < type.fieldCount; ++k)
    if (d->needsColumn[t][k]) PgValueBind(p, type.fields[k], buf + type.fields[k].offset);
}

// Resetting the whole page makes a second call harmless. A shared page is merely forgotten, since
// the member cache still owns its result.
void PgPageDrop(PgPage* page) {
  if (page->res && !page->shared) PQclear(page->res);
  *page = PgPage{};
}

void PgMemberCacheDrop(PgState* d, int s) {
  PgMemberCache& mc = d->memberCache[s];
  // The set's page may point into the cached result, so it has to go before that result is
  // cleared.
  if (d->sets[s].page.shared) PgPageDrop(&d->sets[s].page);
  if (mc.res) PQclear(mc.res);
  mc.res = nullptr;
  mc.count = 0;
}

// Only rows read ahead are released. The cursors keep their value, row and sequence, and the next
// step of a walk asks again from there.
void PgPagesDrop(PgState* d) {
  for (PgPage& p : d->typePage) PgPageDrop(&p);
  for (int s = 0; s < kDbMaxSets; ++s) {
    PgPageDrop(&d->sets[s].page);
    PgMemberCacheDrop(d, s);
  }
  for (int i = 0; i < d->keyCount; ++i) PgPageDrop(&d->keys[i].page);
}

// Reads the current record again, so its buffer matches the server, and drops set currencies whose
// records no longer exist.
void PgCurrentRefresh(PgState* d) {
  if (!d->schemaLoaded) return;
  if (d->cur.type >= 0 && RecordAt(d, PgAddressOf(d->cur.type, d->cur.row)) != kDbOkay) d->cur.type = -1;
  for (int s = 0; s < d->schema.setCount; ++s) {
    PgSetCurrency& sc = d->sets[s];
    if (sc.owner && !RecordExists(d, sc.owner)) sc.owner = 0, sc.member = 0, sc.placed = 0;
    // Losing the member does not clear sc.placed or the saved sequence, so the walk can still
    // continue from where the member stood. Losing the owner ends the walk altogether.
    if (sc.member && !RecordExists(d, PgAddressOf(d->schema.sets[s].member, sc.member))) sc.member = 0;
  }
}

// ---- Keys ---------------------------------------------------------------------------------------------------------

DbStatus PgKeyFind(int db, int32_t field, const void* value) {
  PgState* d = PgStateOf(db);
  int t, k;
  if (DbStatus s = KeyField(d, field, &t, &k); s != kDbOkay) return DbReport(s);
  if (!value) return DbReport(kDbInvalidPointer);
  PgKeyCursor& c = Key(d, t, k);
  // The find moves the cursor elsewhere, so rows read ahead from the old place no longer follow
  // it.
  PgPageDrop(&c.page);
  const DbRecordType& type = d->schema.types[t];
  uint8_t packed[kDbMaxKeyBytes];
  KeyFromCaller(type, k, static_cast<const uint8_t*>(value), packed);
  PgParams p{};
  KeyBind(&p, type, k, packed);
  DbStatus s;
  PGresult* r = PgRun(d, SlotKey(d, t, k, kPgKFind), KeySql(d, t, k, kPgKFind), p, false, &s);
  if (!r) return DbReport(s);
  s = PQntuples(r) == 1 ? RowTake(d, t, r, 0) : kDbNotFound;
  PQclear(r);
  if (s == kDbOkay) {
    KeyPlace(d, t, k);
  } else if (s == kDbNotFound) {
    // A miss still places the cursor, on the value sought with row 0, which sorts before real ids
    // as they start at 1. With keys 10, 20 and 30, a find of 25 fails, but the next step forward
    // gives 30 and a step back gives 20. The current record is not changed.
    c.placed = 1;
    c.row = 0;
    std::memcpy(c.value, packed, type.fields[k].size);
  }
  return DbReport(s);
}

DbStatus PgKeyMove(int db, int32_t field, int move) {
  PgState* d = PgStateOf(db);
  int t, k;
  if (DbStatus s = KeyField(d, field, &t, &k); s != kDbOkay) return DbReport(s);
  PgKeyCursor& c = Key(d, t, k);
  int op = move == kDbMoveFirst  ? kPgKFirst
           : move == kDbMoveLast ? kPgKLast
           : move == kDbMoveNext ? kPgKNext
                                 : kPgKPrev;
  // Without a place there is nothing to continue from, so a next step starts at the first record
  // and a previous step at the last.
  if (op == kPgKNext && !c.placed) op = kPgKFirst;
  if (op == kPgKPrev && !c.placed) op = kPgKLast;
  // A page serves one direction. Turning round makes PageNeeded drop it and query the other way
  // from the cursor's value and row, not from the end of what was read ahead.
  int8_t dir = op == kPgKFirst || op == kPgKNext ? 1 : -1;
  int limit;
  bool end;
  if (PageNeeded(&c.page, dir, op == kPgKNext || op == kPgKPrev, &limit, &end)) {
    PgParams p{};
    if (op == kPgKNext || op == kPgKPrev) {
      KeyBind(&p, d->schema.types[t], k, c.value);
      p.Int4(static_cast<int32_t>(c.row));
    }
    p.Int8(limit);
    DbStatus s;
    PGresult* r = PgRun(d, SlotKey(d, t, k, op), KeySql(d, t, k, op), p, false, &s);
    if (!r) return DbReport(s);
    PageKeep(&c.page, r, limit, dir);
  } else if (end) {
    // The cursor stays on the last record given, so a step in the other direction after the end
    // gives its neighbour.
    return kDbEnd;
  }
  DbStatus s = PageStep(d, t, &c.page);
  if (s != kDbOkay) {
    // Reached on an empty page or a row that RowTake refused. Without the drop the next step would
    // carry on within this page.
    PgPageDrop(&c.page);
    return DbReport(s);
  }
  KeyPlace(d, t, k);
  return kDbOkay;
}

// ---- Records ------------------------------------------------------------------------------------------------------

DbStatus PgRecordRead(int db, void* buf, size_t size) {
  PgState* d = PgStateOf(db);
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return DbReport(s);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  // Answered from the buffer held in the state, without a query. The caller's buffer may be larger
  // than the record but not smaller.
  size_t n = d->schema.types[d->cur.type].size;
  if (!buf || size < n) return DbReport(kDbInvalidPointer);
  if (n) std::memcpy(buf, d->cur.buf, n);
  return kDbOkay;
}

DbStatus PgRecordWrite(int db, const void* buf, size_t size) {
  PgState* d = PgStateOf(db);
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return DbReport(s);
  int t = d->cur.type;
  if (t < 0) return DbReport(kDbNoCurrentRecord);
  const DbRecordType& type = d->schema.types[t];
  if (type.system) return DbReport(kDbInvalidRecord);
  if (!buf || size < type.size) return DbReport(kDbInvalidPointer);
  if (DbStatus s = PgWriteCheck(d); s != kDbOkay) return DbReport(s);
  const auto* b = static_cast<const uint8_t*>(buf);
  bool columns = false;
  for (int k = 0; k < type.fieldCount && !columns; ++k) {
    const DbField& f = type.fields[k];
    // Compares the stored columns' bytes with the record as last read. If none differ, the shorter
    // statement writes the buffer and leaves the f columns out.
    columns = d->needsColumn[t][k] && std::memcmp(d->cur.buf + f.offset, b + f.offset, f.size) != 0;
  }
  int op = columns ? kPgTUpdate : kPgTUpdateBuffer;
  PgParams p{};
  p.Bytes(buf, type.size);
  if (columns) PgColumnsBind(d, &p, t, b);
  p.Int4(static_cast<int32_t>(d->cur.row));
  if (DbStatus s = PgRunDone(d, SlotType(t, op), TypeSql(d, t, op), p, true); s != kDbOkay) return DbReport(s);
  std::memcpy(d->cur.buf, buf, type.size);
  // A cursor standing on this record takes over its new key value. With the old value, the next
  // step would continue from where the record used to be in the key's order.
  for (int k = 0; k < type.fieldCount; ++k)
    if (type.fields[k].key != kDbKeyNone && Key(d, t, k).placed && Key(d, t, k).row == d->cur.row) KeyPlace(d, t, k);
  for (int i = 0; i < d->memberSetCount[t]; ++i) {
    int set = d->memberSets[t][i];
    const DbSet& def = d->schema.sets[set];
    // The same for an ascending set whose current member is this record: its saved field value
    // must follow the change, or the walk would resume at the old place.
    if (d->sets[set].member == d->cur.row && def.order == kDbOrderAscending) {
      const DbField& f = type.fields[def.orderField];
      PgValueCopy(f, d->cur.buf + f.offset, d->sets[set].value);
    }
  }
  return kDbOkay;
}

DbStatus PgRecordCreate(int db, int16_t type, const void* buf, size_t size) {
  PgState* d = PgStateOf(db);
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return DbReport(s);
  int t;
  if (DbStatus s = TypeOf(d, type, &t); s != kDbOkay) return DbReport(s);
  const DbRecordType& rt = d->schema.types[t];
  if (rt.system) return DbReport(kDbInvalidRecord);
  if (!buf || size < rt.size) return DbReport(kDbInvalidPointer);
  if (DbStatus s = PgWriteCheck(d); s != kDbOkay) return DbReport(s);
  int64_t row = 0;
  // During a bulk load of this type the row is added to the load text and no statement runs. The
  // zeroed arrays make each of its memberships NULL.
  if (d->bulk && d->bulkType == t) {
    DbAddress owners[kDbMaxSets] = {};
    int64_t seqs[kDbMaxSets] = {};
    if (DbStatus s = BulkRow(d, t, static_cast<const uint8_t*>(buf), owners, seqs, &row); s != kDbOkay)
      return DbReport(s);
  } else {
    PgParams p{};
    p.Bytes(buf, rt.size);
    PgColumnsBind(d, &p, t, static_cast<const uint8_t*>(buf));
    DbStatus s;
    PGresult* r = PgRun(d, SlotType(t, kPgTInsert), TypeSql(d, t, kPgTInsert), p, true, &s);
    if (!r) return DbReport(s);
    // An empty result means the HAVING condition found the table full.
    s = PQntuples(r) == 1 ? kDbOkay : kDbRecordLimit;
    if (s == kDbOkay) row = PgInt(r, 0, 0);
    PQclear(r);
    if (s != kDbOkay) return DbReport(s);
  }
  CurrentCreated(d, t, row, buf);
  return kDbOkay;
}

DbStatus PgRecordCreateConnected(int db, int16_t type, const void* buf, size_t size, int count, const int16_t* sets) {
  PgState* d = PgStateOf(db);
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return DbReport(s);
  int t;
  if (DbStatus s = TypeOf(d, type, &t); s != kDbOkay) return DbReport(s);
  const DbRecordType& rt = d->schema.types[t];
  if (rt.system) return DbReport(kDbInvalidRecord);
  if (!buf || size < rt.size || count < 0 || (count && !sets)) return DbReport(kDbInvalidPointer);
  int64_t seqOf[kDbMaxSets] = {};
  DbAddress ownerOf[kDbMaxSets] = {};
  // Counted in a local copy, so a refused argument or a failed insert leaves d->seq unchanged.
  // From d->seq = 40, two sets get 41 and 42, and 42 is what the insert stores in dbmeta.
  int64_t seq = d->seq;
  for (int i = 0; i < count; ++i) {
    int s = DbSchemaSetIndex(&d->schema, sets[i]);
    if (s < 0) return DbReport(kDbInvalidSet);
    if (d->schema.sets[s].member != t) return DbReport(kDbNotLegalMember);
    if (!d->sets[s].owner) return DbReport(kDbNoCurrentOwner);
    // setColumn gives the set's place among the type's member sets, by which both arrays are
    // indexed. A sequence already there means the caller named the set twice.
    if (seqOf[d->setColumn[s]]) return DbReport(kDbAlreadyOwned);
    seqOf[d->setColumn[s]] = ++seq;
    ownerOf[d->setColumn[s]] = d->sets[s].owner;
  }
  if (DbStatus s = PgWriteCheck(d); s != kDbOkay) return DbReport(s);
  int64_t row = 0;
  if (d->bulk && d->bulkType == t) {
    if (DbStatus s = BulkRow(d, t, static_cast<const uint8_t*>(buf), ownerOf, seqOf, &row); s != kDbOkay)
      return DbReport(s);
    // Bulk rows do not run the statement that stores the counter, so the change is only noted
    // here.
    if (seq != d->seq) d->seqDirty = 1;
  } else {
    PgParams p{};
    p.Int8(seq);
    p.Bytes(buf, rt.size);
    PgColumnsBind(d, &p, t, static_cast<const uint8_t*>(buf));
    for (int i = 0; i < d->memberSetCount[t]; ++i) {
      if (seqOf[i]) {
        p.Int8(ownerOf[i]);
        p.Int8(seqOf[i]);
      } else {
        p.Null(20);
        p.Null(20);
      }
    }
    DbStatus s;
    PGresult* r = PgRun(d, SlotType(t, kPgTInsertMember), TypeSql(d, t, kPgTInsertMember), p, true, &s);
    if (!r) return DbReport(s);
    s = PQntuples(r) == 1 ? kDbOkay : kDbRecordLimit;
    if (s == kDbOkay) row = PgInt(r, 0, 0);
    PQclear(r);
    if (s != kDbOkay) return DbReport(s);
  }
  d->seq = seq;
  CurrentCreated(d, t, row, buf);
  PgCurrentRecord& c = d->cur;
  // The arrays go by place and the current record by set number, hence the translation. SetPlace
  // reads c.seq, so it has to come after the assignments. It makes the new record the current
  // member of each set it was connected to.
  for (int i = 0; i < d->memberSetCount[t]; ++i) {
    int set = d->memberSets[t][i];
    c.owner[set] = ownerOf[i];
    c.seq[set] = seqOf[i];
    if (seqOf[i]) SetPlace(d, set);
  }
  return kDbOkay;
}

DbStatus PgRecordDelete(int db) {
  PgState* d = PgStateOf(db);
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return DbReport(s);
  int t = d->cur.type;
  if (t < 0) return DbReport(kDbNoCurrentRecord);
  if (d->schema.types[t].system) return DbReport(kDbSystemRecord);
  if (DbStatus s = PgWriteCheck(d); s != kDbOkay) return DbReport(s);
  DbAddress self = PgAddressOf(t, d->cur.row);
  bool owns = false;
  // Must agree with the condition under which TypeSql adds $2 to the DELETE. It also decides how a
  // delete that removed nothing is reported.
  for (int i = 0; i < d->schema.setCount; ++i) owns = owns || d->schema.sets[i].owner == t;
  PgParams p{};
  p.Int4(static_cast<int32_t>(d->cur.row));
  if (owns) p.Int8(self);
  DbStatus s;
  PGresult* r = PgRun(d, SlotType(t, kPgTDelete), TypeSql(d, t, kPgTDelete), p, true, &s);
  if (!r) return DbReport(s);
  bool deleted = PQntuples(r) == 1;
  PQclear(r);
  // Nothing deleted: the record owns members (it was read under the lock,
  // so it exists).
  if (!deleted) return DbReport(owns ? kDbOwnerOfMembers : kDbReadError);
  // PgOwnerPut accepts a remembered owner without a query, so an address that has just been
  // deleted must not remain among them.
  PgKnownOwnersForget(d);
  for (int i = 0; i < d->schema.setCount; ++i) {
    PgSetCurrency& sc = d->sets[i];
    // With its owner gone a set has no currency left. If just the member is gone, the place stays,
    // so a loop that deletes members one after another can keep asking for the next.
    if (sc.owner == self) sc.owner = 0, sc.member = 0, sc.placed = 0;
    if (d->schema.sets[i].member == t && sc.member == d->cur.row) sc.member = 0;
  }
  d->cur.type = -1;
  return kDbOkay;
}

DbStatus PgRecordMove(int db, int16_t type, bool first) {
  PgState* d = PgStateOf(db);
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return DbReport(s);
  int t;
  if (DbStatus s = TypeOf(d, type, &t); s != kDbOkay) return DbReport(s);
  PgPage& page = d->typePage[t];
  int limit;
  bool end;
  if (PageNeeded(&page, 1, !first, &limit, &end)) {
    // Ids start at 1, so a type cursor of 0 means the walk has not given a record yet, and a next
    // step then begins at the start.
    bool fromStart = first || d->typeCursor[t] == 0;
    int op = fromStart ? kPgTFirst : kPgTNext;
    PgParams p{};
    if (!fromStart) p.Int4(static_cast<int32_t>(d->typeCursor[t]));
    p.Int8(limit);
    DbStatus s;
    PGresult* r = PgRun(d, SlotType(t, op), TypeSql(d, t, op), p, false, &s);
    if (!r) return DbReport(s);
    PageKeep(&page, r, limit, 1);
  } else if (end) {
    return kDbEnd;
  }
  DbStatus s = PageStep(d, t, &page);
  if (s != kDbOkay) {
    PgPageDrop(&page);
    return DbReport(s);
  }
  // The walk keeps its own place apart from the current record, so reading other records between
  // two steps does not disturb it.
  d->typeCursor[t] = d->cur.row;
  return kDbOkay;
}

DbStatus PgRecordCurrent(int db, DbAddress* address, int16_t* type) {
  PgState* d = PgStateOf(db);
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return DbReport(s);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  if (address) *address = PgAddressOf(d->cur.type, d->cur.row);
  // Indexes count from 0, while callers know types by numbers that start at kDbFirstRecordType.
  if (type) *type = static_cast<int16_t>(kDbFirstRecordType + d->cur.type);
  return kDbOkay;
}

// ---- Sets ---------------------------------------------------------------------------------------------------------

DbStatus PgOwnerCheck(int db, int16_t set) {
  PgState* d = PgStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  return d->cur.type == d->schema.sets[s].owner ? kDbOkay : DbReport(kDbNotLegalOwner);
}

DbStatus PgOwnerMake(int db, int16_t set) {
  // A successful check also proves that the set number is valid, so the index looked up below
  // needs no test of its own.
  if (DbStatus st = PgOwnerCheck(db, set); st != kDbOkay) return st;
  PgState* d = PgStateOf(db);
  PgSetCurrency& sc = d->sets[DbSchemaSetIndex(&d->schema, set)];
  PgPageDrop(&sc.page);
  sc.owner = PgAddressOf(d->cur.type, d->cur.row);
  sc.member = 0;
  // Without a place, the next PgMemberMove starts at the first member whatever the caller asks
  // for.
  sc.placed = 0;
  return kDbOkay;
}

DbStatus PgOwnerFind(int db, int16_t set) {
  PgState* d = PgStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  if (d->cur.type != d->schema.sets[s].member) return DbReport(kDbNotLegalMember);
  if (DbStatus st = MembershipLoad(d, s); st != kDbOkay) return DbReport(st);
  DbAddress owner = d->cur.owner[s];
  if (!owner) return DbReport(kDbNotConnected);
  PgSetCurrency& sc = d->sets[s];
  PgPageDrop(&sc.page);
  // Copied after the page was dropped, so restoring it on failure cannot bring back a pointer to a
  // cleared result.
  PgSetCurrency saved = sc;
  // Has to run before RecordAt, which replaces the current record: the place is taken from the
  // member, and afterwards the owner is current.
  SetPlace(d, s);
  DbStatus st = RecordAt(d, owner);
  if (st != kDbOkay) {
    sc = saved;
    // The member names this owner, so a missing owner record is a fault in the data and is
    // reported as a read error, not as an ordinary miss.
    return DbReport(st == kDbNotFound ? kDbReadError : st);
  }
  sc.owner = owner;
  return kDbOkay;
}

DbStatus PgOwnerGet(int db, int16_t set, DbAddress* address) {
  PgState* d = PgStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (!address) return DbReport(kDbInvalidPointer);
  if (!d->sets[s].owner) return DbReport(kDbNoCurrentOwner);
  *address = d->sets[s].owner;
  return kDbOkay;
}

DbStatus PgOwnerPut(int db, int16_t set, DbAddress address) {
  PgState* d = PgStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (PgAddressType(address) != d->schema.sets[s].owner) return DbReport(kDbInvalidAddress);
  // In a batch, an owner already confirmed is remembered in its slot, so connecting many members
  // to it asks the server once. If the slot holds a different address, the record is looked up and
  // takes the slot over.
  if (!d->batch || PgKnownOwnerSlot(d, address) != address) {
    if (!RecordExists(d, address)) return DbReport(d->lost ? d->lost : kDbInvalidAddress);
    if (d->batch) PgKnownOwnerSlot(d, address) = address;
  }
  PgSetCurrency& sc = d->sets[s];
  PgPageDrop(&sc.page);
  sc.owner = address;
  sc.member = 0;
  sc.placed = 0;
  return kDbOkay;
}

DbStatus PgMemberMove(int db, int16_t set, bool first) {
  PgState* d = PgStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  PgSetCurrency& sc = d->sets[s];
  if (!sc.owner) return DbReport(kDbNoCurrentOwner);
  const DbSet& def = d->schema.sets[s];
  if (!sc.placed) first = true;
  int limit;
  bool end;
  if (first) {
    DbStatus st;
    // Tries the lists already cached, then fills the cache from the owners a walk is about to
    // visit. Walking the members of many owners in turn so takes one query for a group of them
    // instead of one for each.
    if (MemberCacheTake(d, s, sc.owner, &sc.page) ||
        (MemberCacheFill(d, s, sc.owner, &st) && MemberCacheTake(d, s, sc.owner, &sc.page))) {
      // PageNeeded drops the page at a fresh start, so the step must count as a continuation for
      // the cached page to be used.
      first = false;  // the page stands before the first member
    } else if (st != kDbOkay) {
      return DbReport(st);
    }
  }
  if (PageNeeded(&sc.page, 1, !first, &limit, &end, kFirstSetPage)) {
    int op = first ? kPgSFirst : kPgSNext;
    PgParams p{};
    // The order follows SetSql: the owner, the field value for ascending sets, the sequence, and
    // the limit last.
    p.Int8(sc.owner);
    if (!first) {
      if (def.order == kDbOrderAscending) PgValueBind(&p, d->schema.types[def.member].fields[def.orderField], sc.value);
      p.Int8(sc.seq);
    }
    p.Int8(limit);
    DbStatus st;
    PGresult* r = PgRun(d, SlotSet(d, s, op), SetSql(d, s, op), p, false, &st);
    if (!r) return DbReport(st);
    PageKeep(&sc.page, r, limit, 1);
  } else if (end) {
    return kDbEnd;
  }
  // Kept before the step because PageStep advances next, while the sequence still has to be read
  // from the row it took.
  PGresult* res = sc.page.res;
  int row = sc.page.next;
  DbStatus st = PageStep(d, def.member, &sc.page);
  if (st != kDbOkay) {
    PgPageDrop(&sc.page);
    return DbReport(st);
  }
  d->cur.owner[s] = sc.owner;
  d->cur.seq[s] = PgInt(res, row, 2);
  // The row brought the owner and sequence of this set alone, so just its bit is set. Other
  // memberships are loaded when asked for.
  d->cur.known = 1u << s;
  SetPlace(d, s);
  return kDbOkay;
}

DbStatus PgMemberCheck(int db, int16_t set) {
  PgState* d = PgStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  // A record that is not a member is an answer here and not an error, so it is returned without
  // DbReport.
  if (d->cur.type != d->schema.sets[s].member) return kDbNotMember;
  if (DbStatus st = MembershipLoad(d, s); st != kDbOkay) return DbReport(st);
  return d->cur.owner[s] != 0 ? kDbOkay : kDbNotMember;
}

// Makes the current record the set's current member and its owner the set's owner. Unlike
// PgOwnerFind it leaves the current record in place and does not read the owner.
DbStatus PgMemberTake(int db, int16_t set) {
  PgState* d = PgStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  if (d->cur.type != d->schema.sets[s].member) return DbReport(kDbNotLegalMember);
  if (DbStatus st = MembershipLoad(d, s); st != kDbOkay) return DbReport(st);
  if (!d->cur.owner[s]) return DbReport(kDbNotConnected);
  PgSetCurrency& sc = d->sets[s];
  PgPageDrop(&sc.page);
  sc.owner = d->cur.owner[s];
  SetPlace(d, s);
  return kDbOkay;
}

DbStatus PgMemberConnect(int db, int16_t set) {
  PgState* d = PgStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  if (d->cur.type < 0) return DbReport(kDbNoCurrentRecord);
  if (d->cur.type != d->schema.sets[s].member) return DbReport(kDbNotLegalMember);
  PgSetCurrency& sc = d->sets[s];
  if (!sc.owner) return DbReport(kDbNoCurrentOwner);
  if (DbStatus st = MembershipLoad(d, s); st != kDbOkay) return DbReport(st);
  if (d->cur.owner[s]) return DbReport(kDbAlreadyOwned);
  if (DbStatus st = PgWriteCheck(d); st != kDbOkay) return DbReport(st);
  // The new sequence is the highest so far, which puts the member last or first in sets ordered by
  // connection. d->seq takes it over only after the statement succeeded.
  int64_t seq = d->seq + 1;
  PgParams p{};
  p.Int8(sc.owner);
  p.Int8(seq);
  p.Int4(static_cast<int32_t>(d->cur.row));
  if (DbStatus st = PgRunDone(d, SlotSet(d, s, kPgSConnect), SetSql(d, s, kPgSConnect), p, true); st != kDbOkay)
    return DbReport(st);
  d->seq = seq;
  d->cur.owner[s] = sc.owner;
  d->cur.seq[s] = seq;
  SetPlace(d, s);
  return kDbOkay;
}

DbStatus PgMemberDisconnect(int db, int16_t set) {
  PgState* d = PgStateOf(db);
  int s;
  if (DbStatus st = SetOf(d, set, &s); st != kDbOkay) return DbReport(st);
  PgSetCurrency& sc = d->sets[s];
  // Works on the set's current member, which need not be the current record.
  if (!sc.member) return DbReport(kDbNoCurrentMember);
  if (DbStatus st = PgWriteCheck(d); st != kDbOkay) return DbReport(st);
  PgParams p{};
  p.Int4(static_cast<int32_t>(sc.member));
  if (DbStatus st = PgRunDone(d, SlotSet(d, s, kPgSDisconnect), SetSql(d, s, kPgSDisconnect), p, true); st != kDbOkay)
    return DbReport(st);
  // If both are the same record, its cached membership has to be corrected, or a later
  // PgMemberCheck would still find the old owner.
  if (d->cur.type == d->schema.sets[s].member && d->cur.row == sc.member) {
    d->cur.owner[s] = 0;
    d->cur.known |= 1u << s;
  }
  // The place and its sequence stay, so the walk goes on with the member after the one removed.
  sc.member = 0;
  return kDbOkay;
}

// ---- Checking -----------------------------------------------------------------------------------------------------

namespace {

// Whether a stored column (binary) holds the value the buffer gives the field.
bool ColumnMatches(const PGresult* r, int row, int col, const DbField& f, const uint8_t* buf) {
  const uint8_t* p = buf + f.offset;
  bool null = PQgetisnull(r, row, col);
  switch (f.kind) {
    case kDbLong: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return !null && PQgetlength(r, row, col) == 4 && PgInt(r, row, col) == v;
    }
    case kDbShort: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return !null && PQgetlength(r, row, col) == 2 && PgInt(r, row, col) == v;
    }
    case kDbDouble: {
      double v;
      std::memcpy(&v, p, 8);
      // NaN equals nothing, itself included, so a comparison would always fail; the column must be
      // NULL instead.
      if (v != v) return null;
      if (null || PQgetlength(r, row, col) != 8) return false;
      // PgInt gives the column's eight bytes as an integer, and copying its bits into a double
      // restores the value. Comparing as doubles lets 0.0 match -0.0.
      uint64_t u = static_cast<uint64_t>(PgInt(r, row, col));
      double got;
      std::memcpy(&got, &u, 8);
      return got == v;
    }
    default: {
      size_t n = f.size;
      if (f.kind == kDbText)
        for (n = 0; n < f.size && p[n]; ++n) {
        }
      return !null && static_cast<size_t>(PQgetlength(r, row, col)) == n &&
             (n == 0 || std::memcmp(PQgetvalue(r, row, col), p, n) == 0);
    }
  }
}

}  // namespace

DbStatus PgCheck(int db, long* problems) {
  PgState* d = PgStateOf(db);
  if (DbStatus s = PgReadCheck(d); s != kDbOkay) return DbReport(s);
  PgPagesDrop(d);
  long bad = 0;
  DbStatus s = kDbOkay;
  static char sql[kSqlBytes];
  const DbSchema& sc = d->schema;
  PgParams none{};
  for (int t = 0; t < sc.typeCount && s == kDbOkay; ++t) {
    const DbRecordType& type = sc.types[t];
    // Page by page in id order, so a large table is never held whole.
    int64_t after = 0;
    for (;;) {
      sql[0] = '\0';
      Cat(sql, "SELECT id, buf");
      for (int k = 0; k < type.fieldCount; ++k)
        if (d->needsColumn[t][k]) Cat(sql, ", f%d", k);
      Cat(sql, " FROM r%d WHERE id > ", t);
      char tail[64];
      // Cat takes int arguments, so the 64-bit id is formatted here. The result contains no
      // percent sign and can therefore be passed to Cat as a format. The limit must stay equal to
      // the 4096 tested at the end of the loop.
      std::snprintf(tail, sizeof tail, "%lld ORDER BY id LIMIT 4096", static_cast<long long>(after));
      Cat(sql, tail);
      // The last id is written into the text, which changes from page to page, so the query is
      // given no slot of its own.
      PGresult* r = PgRun(d, -1, sql, none, false, &s);
      if (!r) break;
      int rows = PQntuples(r);
      for (int i = 0; i < rows; ++i) {
        // Moved on before the row is judged, so a faulty row is counted once and not read again by
        // the next page.
        after = PgInt(r, i, 0);
        if (after < 1 || after > kPgMaxRow) ++bad;
        if (PQgetisnull(r, i, 1) || PQgetlength(r, i, 1) != type.size) {
          ++bad;
          continue;
        }
        const auto* buf = reinterpret_cast<const uint8_t*>(PQgetvalue(r, i, 1));
        // Must step through the result just as the SELECT list was built. The && below advances it
        // for needed columns alone, so it never counts a column that was not selected.
        int col = 2;
        for (int k = 0; k < type.fieldCount; ++k)
          if (d->needsColumn[t][k] && !ColumnMatches(r, i, col++, type.fields[k], buf)) ++bad;
      }
      PQclear(r);
      if (rows < 4096) break;
    }
  }
  for (int i = 0; i < sc.setCount && s == kDbOkay; ++i) {
    const DbSet& set = sc.sets[i];
    sql[0] = '\0';
    // An address holds the owner's type above bit 24 and its row in the low 24 bits, which
    // 16777215 masks. Type 3, row 5 is 50331653: shifted it gives 3, masked it gives 5. A member
    // is counted when the type is wrong, the owner row is missing or the sequence is NULL.
    Cat(sql, "SELECT count(*) FROM r%d m", set.member);
    Cat(sql, " WHERE m.o%d IS NOT NULL AND (m.o%d >> 24", i, i);
    Cat(sql, " <> %d OR NOT EXISTS (SELECT 1 FROM r%d", set.owner, set.owner);
    Cat(sql, " o WHERE o.id = (m.o%d & 16777215)) OR m.q%d IS NULL)", i, i);
    PGresult* r = PgRun(d, -1, sql, none, false, &s);
    if (!r) break;
    bad += static_cast<long>(PgInt(r, 0, 0));
    PQclear(r);
  }
  // Stored before the status is looked at, so after a failed query the caller still gets the count
  // reached up to then.
  if (problems) *problems = bad;
  if (s != kDbOkay) return DbReport(s);
  return bad ? DbReport(kDbInconsistent) : kDbOkay;
}

/*
 * Converts a database schema between its dictionary text and a DbSchema, and turns record, set and
 * field numbers into array indexes. Reading goes line by line: a list of record names up to an
 * empty line, then records each followed by their fields, then the sets. Each line is split into
 * words and handed to a parser that looks names up among what is already stored, so a thing must
 * be declared before it is used. Writing emits the same layout through a bounded buffer. Both
 * directions share the name, kind and key words, so a change to one needs the same change in the
 * other.
 */
#include "platform/dbengine/db_schema.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxLine = 255;
// The longest legal line is a compound field: name, "compound", key and the parts, which is 3 +
// kDbMaxKeyParts words. The one spare slot lets a line with one part too many reach FieldParse,
// which refuses it.
constexpr int kMaxWords = 4 + kDbMaxKeyParts;

// One line split into words at blanks and tabs; each word NUL-terminated.
struct Line {
  char text[kMaxLine + 1];
  // These point into text of the same object, so they hold only until the next LineNext on it, and
  // a copied Line would still point into the original.
  char* words[kMaxWords];
  int count;
};

// Takes the line at *pos; false at the end of the text or for a line that is
// too long or holds a NUL, a CR or too many words.
bool LineNext(const char* text, size_t size, size_t* pos, Line* line, bool* bad) {
  *bad = false;
  // False with *bad still false is the ordinary end of the text; the caller must look at *bad to
  // tell it from a refused line.
  if (*pos >= size) return false;
  const char* start = text + *pos;
  // The search is bounded by size, so the text needs no terminating NUL.
  const char* nl = static_cast<const char*>(std::memchr(start, '\n', size - *pos));
  // The last line must end with LF too: a dictionary is written whole.
  if (!nl) return *bad = true, false;
  size_t n = static_cast<size_t>(nl - start);
  *pos += n + 1;
  if (n > kMaxLine) return *bad = true, false;
  std::memcpy(line->text, start, n);
  line->text[n] = '\0';
  line->count = 0;
  // The word scan below stops at the first NUL, so one inside the line would silently hide the
  // rest of it.
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(line->text[i]);
    if (c == '\0' || c == '\r') return *bad = true, false;
  }
  char* p = line->text;
  for (;;) {
    while (*p == ' ' || *p == '\t') *p++ = '\0';
    if (!*p) break;
    // Tested before the store, so a full words array is never written past its end.
    if (line->count == kMaxWords) return *bad = true, false;
    line->words[line->count++] = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  return true;
}

// The length limit leaves room for the NUL, which is what lets callers copy strlen + 1 bytes into
// a name array of kDbNameBytes. Explicit ranges keep the result independent of the locale; a
// leading digit is allowed.
bool NameValid(const char* s) {
  size_t n = std::strlen(s);
  if (n == 0 || n >= static_cast<size_t>(kDbNameBytes)) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// A decimal number 0..max, digits only.
bool NumberRead(const char* s, long max, long* out) {
  if (!*s) return false;
  long v = 0;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
    v = v * 10 + (*s - '0');
    // Checking after each digit keeps v small however long the word is: with max 300, "3000" goes
    // 3, 30, 300 and fails at 3000. Leading zeros pass, so "007" reads as 7.
    if (v > max) return false;
  }
  *out = v;
  return true;
}

// Names compare case-sensitively, and the index returned is the one stored in compound parts and
// set order fields.
int FieldFind(const DbRecordType& t, const char* name) {
  for (int i = 0; i < t.fieldCount; ++i)
    if (std::strcmp(t.fields[i].name, name) == 0) return i;
  return -1;
}

int TypeFind(const DbSchema& s, const char* name) {
  for (int i = 0; i < s.typeCount; ++i)
    if (std::strcmp(s.types[i].name, name) == 0) return i;
  return -1;
}

// Writes *key only on a match, so a caller's zeroed key stays as it was otherwise.
bool KeyWord(const char* w, uint8_t* key) {
  if (std::strcmp(w, "unique") == 0) return *key = kDbKeyUnique, true;
  if (std::strcmp(w, "duplicates") == 0) return *key = kDbKeyDuplicates, true;
  return false;
}

// field: NAME KIND [BYTES] [unique|duplicates], or NAME compound KEY PART...
bool FieldParse(const Line& line, DbRecordType* t, uint16_t* used) {
  // A system record takes no fields at all. The type and *used change only after all checks have
  // passed, so a refused line leaves both untouched.
  if (t->system || t->fieldCount == kDbMaxFields || line.count < 2) return false;
  const char* name = line.words[0];
  if (!NameValid(name) || FieldFind(*t, name) >= 0) return false;
  DbField f{};
  std::memcpy(f.name, name, std::strlen(name) + 1);
  const char* kind = line.words[1];
  int next = 2;
  if (std::strcmp(kind, "compound") == 0) {
    f.kind = kDbCompound;
    if (line.count < 4 || !KeyWord(line.words[2], &f.key)) return false;
    unsigned total = 0;
    for (int w = 3; w < line.count; ++w) {
      if (f.partCount == kDbMaxKeyParts) return false;
      int part = FieldFind(*t, line.words[w]);
      // Parts must be plain fields declared earlier in the same record; a compound cannot contain
      // another compound.
      if (part < 0 || t->fields[part].kind == kDbCompound) return false;
      for (int p = 0; p < f.partCount; ++p)
        if (f.parts[p] == part) return false;
      f.parts[f.partCount++] = static_cast<uint8_t>(part);
      total += t->fields[part].size;
    }
    if (total > static_cast<unsigned>(kDbMaxKeyBytes)) return false;
    // The size is the sum of the parts, so a long plus a short gives 6. A compound owns no bytes
    // in the record: its offset stays 0 and *used does not move.
    f.size = static_cast<uint16_t>(total);
  } else {
    long size;
    if (std::strcmp(kind, "long") == 0) {
      f.kind = kDbLong, size = 4;
    } else if (std::strcmp(kind, "short") == 0) {
      f.kind = kDbShort, size = 2;
    } else if (std::strcmp(kind, "double") == 0) {
      f.kind = kDbDouble, size = 8;
    } else if (std::strcmp(kind, "text") == 0 || std::strcmp(kind, "bytes") == 0) {
      f.kind = kind[0] == 't' ? kDbText : kDbBytes;
      // Only text and bytes carry a length word, so the optional key word moves from index 2 to
      // index 3.
      if (line.count < 3 || !NumberRead(line.words[2], kDbMaxRecordBytes, &size) || size == 0) return false;
      next = 3;
    } else {
      return false;
    }
    // "code text 20 unique" has 4 words: next goes from 3 to 4 and matches the count. A word left
    // over after the key makes the line fail.
    if (next < line.count && !KeyWord(line.words[next++], &f.key)) return false;
    if (next != line.count) return false;
    if (f.key != kDbKeyNone && size > kDbMaxKeyBytes) return false;
    if (*used + size > t->size) return false;
    // Fields are packed in declaration order without padding: a short followed by a long puts the
    // long at offset 2.
    f.offset = *used;
    f.size = static_cast<uint16_t>(size);
    *used = static_cast<uint16_t>(*used + size);
  }
  t->fields[t->fieldCount++] = f;
  return true;
}

// set NAME OWNER MEMBER ascending FIELD | last | first
bool SetParse(const Line& line, DbSchema* s) {
  // The shortest form has five words, ending in "last" or "first"; "ascending" needs a sixth for
  // its field.
  if (s->setCount == kDbMaxSets || line.count < 5) return false;
  const char* name = line.words[1];
  if (!NameValid(name)) return false;
  for (int i = 0; i < s->setCount; ++i)
    if (std::strcmp(s->sets[i].name, name) == 0) return false;
  DbSet set{};
  std::memcpy(set.name, name, std::strlen(name) + 1);
  int owner = TypeFind(*s, line.words[2]);
  int member = TypeFind(*s, line.words[3]);
  // A record type cannot be both owner and member of one set, and a system record may only be an
  // owner.
  if (owner < 0 || member < 0 || owner == member || s->types[member].system) return false;
  set.owner = static_cast<uint8_t>(owner);
  set.member = static_cast<uint8_t>(member);
  const char* order = line.words[4];
  if (std::strcmp(order, "ascending") == 0) {
    if (line.count != 6) return false;
    int field = FieldFind(s->types[member], line.words[5]);
    if (field < 0) return false;
    const DbField& f = s->types[member].fields[field];
    // The ordering field must be a single plain field within the key size limit, though it needs
    // no key word of its own.
    if (f.kind == kDbCompound || f.size > kDbMaxKeyBytes) return false;
    set.order = kDbOrderAscending;
    set.orderField = static_cast<uint8_t>(field);
  } else if (std::strcmp(order, "last") == 0 || std::strcmp(order, "first") == 0) {
    if (line.count != 5) return false;
    set.order = order[0] == 'l' ? kDbOrderLast : kDbOrderFirst;
  } else {
    return false;
  }
  s->sets[s->setCount++] = set;
  return true;
}

// Appends printf-style text; false once the output is full.
struct Out {
  char* p;
  size_t size;
  size_t len;
  // Once set it stays set, so a shorter piece cannot be appended after one that was cut off.
  bool full;
};

void Put(Out* o, const char* fmt, const char* a, const char* b = "", const char* c = "", long n = 0) {
  if (o->full) return;
  int w = std::snprintf(o->p + o->len, o->size - o->len, fmt, a, b, c, n);
  // snprintf returns the length it wanted, without the NUL. With 10 bytes left, 9 characters fit
  // and 10 count as full.
  if (w < 0 || static_cast<size_t>(w) >= o->size - o->len) {
    o->full = true;
    return;
  }
  o->len += static_cast<size_t>(w);
}

const char* KindName(uint8_t kind) {
  switch (kind) {
    case kDbLong:
      return "long";
    case kDbShort:
      return "short";
    case kDbDouble:
      return "double";
    case kDbText:
      return "text";
    case kDbBytes:
      return "bytes";
    default:
      return "compound";
  }
}

// The leading blank is part of the result, so it can be appended straight after a kind, and a
// field without a key leaves no trailing blank.
const char* KeyName(uint8_t key) {
  return key == kDbKeyUnique ? " unique" : key == kDbKeyDuplicates ? " duplicates" : "";
}

}  // namespace

DbStatus DbDictionaryRead(const char* text, size_t size, DbSchema* out) {
  // Zeroed before the first check, since the parsers count up from 0. After a failure *out may
  // hold the part read so far, so use it only on kDbOkay.
  std::memset(out, 0, sizeof *out);
  if (!text || size > kDbMaxDictionaryBytes) return kDbBadDictionary;
  static thread_local Line line;
  size_t pos = 0;
  bool bad = false;

  // The name list, ended by an empty line.
  char names[kDbMaxRecordTypes][kDbNameBytes];
  int nameCount = 0;
  for (;;) {
    // Running out of text here is an error too, because the empty line that ends the list is
    // required. Comment lines are not accepted in this part.
    if (!LineNext(text, size, &pos, &line, &bad)) return kDbBadDictionary;
    if (line.count == 0) break;
    if (line.count != 1 || nameCount == kDbMaxRecordTypes || !NameValid(line.words[0])) return kDbBadDictionary;
    std::memcpy(names[nameCount++], line.words[0], std::strlen(line.words[0]) + 1);
  }

  DbRecordType* t = nullptr;
  uint16_t used = 0;
  // A record's fields must fill its declared size exactly: a long and a short need "record NAME
  // 6". A system record has size 0 and passes with no fields.
  auto recordEnd = [&]() { return !t || used == t->size; };
  while (LineNext(text, size, &pos, &line, &bad)) {
    // Comment lines have already been through LineNext, so its length and word limits apply to
    // them as well.
    if (line.count == 0 || line.words[0][0] == ';') continue;
    const char* w0 = line.words[0];
    // The first word decides the kind of line, so a field cannot be named "record" or "set".
    if (std::strcmp(w0, "record") == 0) {
      // A new record closes the one before it, and none may follow the first set.
      if (!recordEnd() || out->setCount > 0 || out->typeCount == kDbMaxRecordTypes) return kDbBadDictionary;
      if (line.count < 3 || line.count > 4 || !NameValid(line.words[1])) return kDbBadDictionary;
      if (TypeFind(*out, line.words[1]) >= 0) return kDbBadDictionary;
      long bytes;
      if (!NumberRead(line.words[2], kDbMaxRecordBytes, &bytes)) return kDbBadDictionary;
      bool system = line.count == 4;
      if (system && (std::strcmp(line.words[3], "system") != 0 || bytes != 0)) return kDbBadDictionary;
      if (!system && bytes == 0) return kDbBadDictionary;
      // At most one system record is allowed in a schema.
      if (system)
        for (int i = 0; i < out->typeCount; ++i)
          if (out->types[i].system) return kDbBadDictionary;
      t = &out->types[out->typeCount++];
      std::memcpy(t->name, line.words[1], std::strlen(line.words[1]) + 1);
      t->size = static_cast<uint16_t>(bytes);
      t->system = system ? 1 : 0;
      used = 0;
    } else if (std::strcmp(w0, "set") == 0) {
      if (!recordEnd() || !SetParse(line, out)) return kDbBadDictionary;
      // With no open record, later set lines pass recordEnd and a field line is refused.
      t = nullptr;
    } else {
      if (!t || out->setCount > 0 || !FieldParse(line, t, &used)) return kDbBadDictionary;
    }
  }
  // The loop ends the same way for a refused line and for the end of the text, so bad is tested
  // here. The last record may have no line after it to check its size, hence recordEnd again.
  if (bad || !recordEnd() || out->typeCount == 0) return kDbBadDictionary;

  // The name list must be the record types in number order.
  if (nameCount != out->typeCount) return kDbBadDictionary;
  // Record names are already known to be unique, so this match also rules out duplicates in the
  // list.
  for (int i = 0; i < nameCount; ++i)
    if (std::strcmp(names[i], out->types[i].name) != 0) return kDbBadDictionary;
  return kDbOkay;
}

size_t DbDictionaryWrite(const DbSchema* s, char* out, size_t size) {
  if (size == 0) return 0;
  Out o{out, size, 0, false};
  out[0] = '\0';
  for (int i = 0; i < s->typeCount; ++i) Put(&o, "%s\n", s->types[i].name);
  // The empty line that ends the name list; DbDictionaryRead fails without it.
  Put(&o, "%s\n", "");
  for (int i = 0; i < s->typeCount; ++i) {
    const DbRecordType& t = s->types[i];
    char bytes[16];
    std::snprintf(bytes, sizeof bytes, "%u", static_cast<unsigned>(t.size));
    Put(&o, "record %s %s%s\n", t.name, bytes, t.system ? " system" : "");
    for (int k = 0; k < t.fieldCount; ++k) {
      const DbField& f = t.fields[k];
      if (f.kind == kDbCompound) {
        Put(&o, "  %s compound%s", f.name, KeyName(f.key));
        // Parts are stored as field indexes and written as names. Fields go out in stored order,
        // so each part is declared before the compound that uses it.
        for (int p = 0; p < f.partCount; ++p) Put(&o, " %s", t.fields[f.parts[p]].name);
        Put(&o, "%s\n", "");
      } else if (f.kind == kDbText || f.kind == kDbBytes) {
        std::snprintf(bytes, sizeof bytes, "%u", static_cast<unsigned>(f.size));
        Put(&o, "  %s %s %s", f.name, KindName(f.kind), bytes);
        Put(&o, "%s\n", KeyName(f.key));
      } else {
        Put(&o, "  %s %s%s\n", f.name, KindName(f.kind), KeyName(f.key));
      }
    }
  }
  if (s->setCount) Put(&o, "%s\n", "");
  for (int i = 0; i < s->setCount; ++i) {
    const DbSet& set = s->sets[i];
    Put(&o, "set %s %s %s", set.name, s->types[set.owner].name, s->types[set.member].name);
    if (set.order == kDbOrderAscending)
      Put(&o, " ascending %s\n", s->types[set.member].fields[set.orderField].name);
    else
      Put(&o, " %s\n", set.order == kDbOrderLast ? "last" : "first");
  }
  // Zero means the text did not fit, though the buffer may hold a cut-off beginning. Otherwise the
  // length excludes the NUL.
  return o.full ? 0 : o.len;
}

// Numbers start at kDbFirstRecordType, which maps to index 0; a number outside the schema gives
// -1.
int DbSchemaTypeIndex(const DbSchema* s, int32_t number) {
  int32_t n = number - kDbFirstRecordType;
  return n >= 0 && n < s->typeCount ? static_cast<int>(n) : -1;
}

int DbSchemaSetIndex(const DbSchema* s, int32_t number) {
  int32_t n = number - kDbFirstSet;
  return n >= 0 && n < s->setCount ? static_cast<int>(n) : -1;
}

bool DbSchemaFieldIndex(const DbSchema* s, int32_t number, int* type, int* field) {
  // Division truncates toward zero, so -1 would give type 0 and field -1 and get past the
  // upper-bound tests below.
  if (number < 0) return false;
  // A field number is type index * 1000 + field index, both from 0: 2003 is field 3 of type 2.
  // *type and *field are written only on success.
  int32_t t = number / 1000, k = number % 1000;
  if (t >= s->typeCount || k >= s->types[t].fieldCount) return false;
  *type = static_cast<int>(t);
  *field = static_cast<int>(k);
  return true;
}

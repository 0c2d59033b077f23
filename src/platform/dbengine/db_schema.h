// The schema of a database: numbered record types with their fields and keys,
// and sets from an owner type to ordered members. It is written as a
// dictionary text; the same text is stored inside the database and, on
// creation, written beside it as NAME.dbd.
//
// Dictionary text (LF line ends, at most kDbMaxDictionaryBytes):
//
//   R_HEADING                         the record type names, one a line, in number order,
//   R_ITEM                            ended by an empty line (programs look for their
//   SYSTEM                            signature in this list)
//
//   record R_HEADING 40               record NAME BUFFER-BYTES [system]
//     CODE long unique                  field: NAME KIND [BYTES] [unique|duplicates]
//     NAME text 36                      kinds: long (4), short (2), double (8), text N, bytes N
//   record R_ITEM 14
//     MIN long duplicates
//     ITEM text 6 duplicates
//     PRICE bytes 4
//     KEY compound unique MIN ITEM      a compound key over earlier fields, sorted by its parts
//   record SYSTEM 0 system            the root record: exactly one, no buffer, never deleted
//
//   set SYSTEM_TO_HEADING SYSTEM R_HEADING ascending CODE     set NAME OWNER MEMBER ORDER
//   set HEADING_TO_ITEM R_HEADING R_ITEM last                 ORDER: ascending FIELD | last | first
//
// Lines starting with ';' and empty lines after the name list are ignored.
// Buffers are the fields in order, packed; BUFFER-BYTES must be their sum.
//
// Numbering: record type n (from 0, in order) is kDbFirstRecordType + n; field
// k of type n (from 0 within the record, compound keys counted in their place)
// is 1000 * n + k; set n is kDbFirstSet + n.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dbengine/db_status.h"

inline constexpr int16_t kDbFirstRecordType = 10000;
inline constexpr int16_t kDbFirstSet = 20000;

inline constexpr int kDbMaxRecordTypes = 32;
inline constexpr int kDbMaxFields = 48;  // per record type, compound keys included
inline constexpr int kDbMaxSets = 32;
inline constexpr int kDbMaxKeyParts = 4;
inline constexpr int kDbMaxRecordBytes = 4096;
inline constexpr int kDbMaxKeyBytes = 256;  // a key's value, compound parts together
inline constexpr int kDbNameBytes = 32;     // names: 1..31 letters, digits and '_'
inline constexpr size_t kDbMaxDictionaryBytes = 128 * 1024;

// Field kinds. Stored in the schema only in memory; the dictionary names them.
inline constexpr uint8_t kDbLong = 1;      // int32_t
inline constexpr uint8_t kDbShort = 2;     // int16_t
inline constexpr uint8_t kDbDouble = 3;    // IEEE 8 bytes
inline constexpr uint8_t kDbText = 4;      // text[n]: bytes up to the first NUL; keys compare them unsigned
inline constexpr uint8_t kDbBytes = 5;     // bytes[n]: all n bytes; keys compare them unsigned
inline constexpr uint8_t kDbCompound = 6;  // a key over other fields; no bytes of its own

inline constexpr uint8_t kDbKeyNone = 0;
inline constexpr uint8_t kDbKeyUnique = 1;
inline constexpr uint8_t kDbKeyDuplicates = 2;

// Set orders. Ties of an ascending order are broken by connect sequence, so
// members with equal values keep the order in which they were connected.
inline constexpr uint8_t kDbOrderAscending = 1;  // by a field of the member
inline constexpr uint8_t kDbOrderLast = 2;       // each new member last
inline constexpr uint8_t kDbOrderFirst = 3;      // each new member first

struct DbField {
  char name[kDbNameBytes];
  uint8_t kind;
  uint8_t key;                    // kDbKey...
  uint16_t offset;                // in the buffer; 0 for a compound key
  uint16_t size;                  // bytes in the buffer; for a compound key the sum of its parts
  uint8_t partCount;              // compound keys only
  uint8_t parts[kDbMaxKeyParts];  // field indexes within the record, in sort order
};

struct DbRecordType {
  char name[kDbNameBytes];
  uint16_t size;  // buffer bytes
  uint8_t system;
  uint8_t fieldCount;
  DbField fields[kDbMaxFields];
};

struct DbSet {
  char name[kDbNameBytes];
  uint8_t owner;       // record type index
  uint8_t member;      // record type index
  uint8_t order;       // kDbOrder...
  uint8_t orderField;  // field index in the member type (kDbOrderAscending)
};

struct DbSchema {
  uint8_t typeCount;
  uint8_t setCount;
  DbRecordType types[kDbMaxRecordTypes];
  DbSet sets[kDbMaxSets];
};

// Parses and checks a dictionary text into *out. Returns kDbOkay, or
// kDbBadDictionary for any text that is not a complete, consistent schema
// (*out is then unspecified). Never reads past text + size.
[[nodiscard]] DbStatus DbDictionaryRead(const char* text, size_t size, DbSchema* out);

// Writes the dictionary text of a schema (the canonical form of the text it was
// read from) into out, NUL-terminated. Returns the text's length without the
// NUL, or 0 when it does not fit into `size` bytes.
size_t DbDictionaryWrite(const DbSchema* schema, char* out, size_t size);

// Lookups by number; each returns -1 when the number names nothing.
int DbSchemaTypeIndex(const DbSchema* schema, int32_t typeNumber);
int DbSchemaSetIndex(const DbSchema* schema, int32_t setNumber);
// Field number 1000 * type + field -> the two indexes; false when it names nothing.
bool DbSchemaFieldIndex(const DbSchema* schema, int32_t fieldNumber, int* type, int* field);

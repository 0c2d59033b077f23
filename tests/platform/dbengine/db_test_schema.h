// A small schema for the engine's tests: groups owning parts and notes, parts
// owning notes, with unique, duplicate and compound keys and the three set
// orders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/dbengine/db_engine.h"

// The number after a record name is its size in bytes and must equal the packed struct below:
// R_PART is 4 + 6 + 8 + 2 + 10 = 30, with nothing added for the compound key. The ids below follow
// the order of records, fields and sets in this text.
inline constexpr char kTestDictionary[] =
    "R_GROUP\n"
    "R_PART\n"
    "R_NOTE\n"
    "SYSTEM\n"
    "\n"
    "record R_GROUP 24\n"
    "  G_CODE long unique\n"
    "  G_NAME text 20\n"
    "record R_PART 30\n"
    "  P_GROUP long duplicates\n"
    "  P_CODE text 6 duplicates\n"
    "  P_PRICE double\n"
    "  P_TAG short\n"
    "  P_DESC text 10\n"
    "  P_KEY compound unique P_GROUP P_CODE\n"
    "record R_NOTE 12\n"
    "  N_TEXT text 12 unique\n"
    "record SYSTEM 0 system\n"
    "\n"
    "set SYSTEM_TO_GROUP SYSTEM R_GROUP ascending G_CODE\n"
    "set GROUP_TO_PART R_GROUP R_PART ascending P_CODE\n"
    "set GROUP_TO_NOTE R_GROUP R_NOTE last\n"
    "set PART_TO_NOTE R_PART R_NOTE first\n";

// Ids count up from 10000 in dictionary order, so the third record, R_NOTE, is 10002. LockAll
// walks from T_GROUP to T_SYSTEM and relies on there being no gaps.
inline constexpr int16_t T_GROUP = 10000, T_PART = 10001, T_NOTE = 10002, T_SYSTEM = 10003;
inline constexpr int32_t G_CODE = 0, G_NAME = 1;
// A field id is 1000 times its record's position plus its own position, both from zero: P_KEY,
// sixth in the second record, is 1005.
inline constexpr int32_t P_GROUP = 1000, P_CODE = 1001, P_PRICE = 1002, P_TAG = 1003, P_DESC = 1004, P_KEY = 1005;
inline constexpr int32_t N_TEXT = 2000;
inline constexpr int16_t S_SYSTEM_GROUP = 20000, S_GROUP_PART = 20001, S_GROUP_NOTE = 20002, S_PART_NOTE = 20003;

struct TGroup {
  int32_t code;
  char name[20];
} __attribute__((packed));
static_assert(sizeof(TGroup) == 24);

struct TPart {
  int32_t group;
  char code[6];
  double price;
  int16_t tag;
  char desc[10];
} __attribute__((packed));
static_assert(sizeof(TPart) == 30 && offsetof(TPart, price) == 10 && offsetof(TPart, desc) == 20);

struct TNote {
  char text[12];
} __attribute__((packed));

inline TGroup MakeGroup(int32_t code, const char* name) {
  TGroup g{};
  g.code = code;
  std::strncpy(g.name, name, sizeof g.name);
  return g;
}

inline TPart MakePart(int32_t group, const char* code, double price = 0, int16_t tag = 0) {
  TPart p{};
  p.group = group;
  std::memcpy(p.code, code, strnlen(code, sizeof p.code));  // a full field has no NUL
  p.price = price;
  p.tag = tag;
  return p;
}

inline TNote MakeNote(const char* text) {
  TNote n{};
  // Twelve or more bytes fill the field and leave no NUL, so readers must bound the text by its
  // size.
  std::memcpy(n.text, text, strnlen(text, sizeof n.text));
  return n;
}

// Locks every record type and set of the test schema with `mode`.
inline DbStatus LockAll(int db, char mode) {
  // Four record types and four sets fill the eight slots exactly; another of either needs a larger
  // array.
  DbLockRequest all[8];
  int n = 0;
  for (int16_t t = T_GROUP; t <= T_SYSTEM; ++t) all[n++] = {t, mode};
  for (int16_t s = S_SYSTEM_GROUP; s <= S_PART_NOTE; ++s) all[n++] = {s, mode};
  return DbLockGroup(db, n, all);
}

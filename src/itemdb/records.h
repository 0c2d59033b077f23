// The item database schema: record types, fields, keys and sets as the numbers
// the engine is given, and the byte layout of every record buffer that the
// engine's read, write and create operations exchange.
//
// Pure data; may be included from any layer above the platform. The numbers
// and layouts are those of existing databases: do not renumber or reorder.
//
// Numbering
//   record type n (0..14, the order of kRecordTypeNames)   10000 + n
//   field k of record type n (k from 0 within the record)  1000 * n + k, a 32-bit value
//   set n                                                  20000 + n
// A compound key counts as a field of its record, numbered after the record's
// own fields: R_ITEM has 21 fields (0..20), so its key CODE is field 21, 8021.
// Field numbers and record type numbers overlap (TF0_CODE and R_DIVISION are
// both 10000; DIV_CODE is 0): they are told apart by the call they are passed to.
//
// Field kinds: long = int32_t; text[n] = n bytes, NUL-terminated when shorter,
// Windows-1252; double = IEEE 8 bytes; unit = a UnitField; words[n] = 2n bytes,
// kept here as bytes. Buffers are the fields in order, packed, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/units.h"

// ---- Record types -------------------------------------------------------------------------------------------------

inline constexpr int16_t kFirstRecordType = 10000;
inline constexpr int kRecordTypeCount = 15;

constexpr int16_t RecordTypeNumber(int n) { return static_cast<int16_t>(kFirstRecordType + n); }
constexpr int32_t FieldNumber(int16_t recordType, int k) { return 1000 * (recordType - kFirstRecordType) + k; }
constexpr int16_t SetNumber(int n) { return static_cast<int16_t>(20000 + n); }

inline constexpr int16_t R_DIVISION = RecordTypeNumber(0);       // CSI division heading
inline constexpr int16_t R_MAJOR_SECTION = RecordTypeNumber(1);  // CSI major section heading
inline constexpr int16_t R_MINOR_SECTION = RecordTypeNumber(2);  // CSI minor section heading
inline constexpr int16_t R_MAT_SPEC1 = RecordTypeNumber(3);      // "By Name" headings, level 1
inline constexpr int16_t R_MAT_SPEC2 = RecordTypeNumber(4);      // level 2
inline constexpr int16_t R_MAT_SPEC3 = RecordTypeNumber(5);      // level 3
inline constexpr int16_t R_MAT_CLASS = RecordTypeNumber(6);      // material class
inline constexpr int16_t R_JOB_COST = RecordTypeNumber(7);       // job cost category
inline constexpr int16_t R_ITEM = RecordTypeNumber(8);           // standard cost item
inline constexpr int16_t R_TARVIK_200 = RecordTypeNumber(9);     // holds the password record
inline constexpr int16_t R_TAKEFORM0 = RecordTypeNumber(10);     // takeoff formula, compact form
inline constexpr int16_t R_TAKEFORM = RecordTypeNumber(11);      // takeoff formula, full form
inline constexpr int16_t R_ASSEMBLY = RecordTypeNumber(12);      // assembly
inline constexpr int16_t R_ASSY_MEMBER = RecordTypeNumber(13);   // one member line of an assembly
inline constexpr int16_t SYSTEM = RecordTypeNumber(14);          // the engine's root record, no buffer

// The record type names in number order. The dictionary file NAME.dbd beside a
// database lists them, each followed by "\n"; the order is the numbering.
inline constexpr const char* kRecordTypeNames[kRecordTypeCount] = {
    "R_DIVISION",  "R_MAJOR_SECTION", "R_MINOR_SECTION", "R_MAT_SPEC1",   "R_MAT_SPEC2",
    "R_MAT_SPEC3", "R_MAT_CLASS",     "R_JOB_COST",      "R_ITEM",        "R_TARVIK_200",
    "R_TAKEFORM0", "R_TAKEFORM",      "R_ASSEMBLY",      "R_ASSY_MEMBER", "SYSTEM",
};

// A dictionary holding this sequence is of the current schema. One holding the
// older sequence is an earlier schema: never opened, only read as a merge source.
inline constexpr char kSchemaSignature[] = "R_TARVIK_200\n";
inline constexpr char kOldSchemaSignature[] = "R_TAKEOFF\nR_VENDOR\n";

// ---- Heading records: R_DIVISION .. R_MAT_SPEC3 (40 bytes) --------------------------------------------------------
//
//   OFFSET SIZE KIND      FIELD (per type)                                        KEY
//      0    4   long      DIV_CODE MAJ_CODE MIN_CODE MAT1_CODE MAT2_CODE MAT3_CODE  unique
//      4   36   text[36]  DIV_NAME MAJ_NAME MIN_NAME MAT1_NAME MAT2_NAME MAT3_NAME
struct DbHeading {
  int32_t code;
  char name[36];
} __attribute__((packed));
static_assert(sizeof(DbHeading) == 40);
static_assert(offsetof(DbHeading, code) == 0 && offsetof(DbHeading, name) == 4);

inline constexpr int32_t DIV_CODE = FieldNumber(R_DIVISION, 0);
inline constexpr int32_t DIV_NAME = FieldNumber(R_DIVISION, 1);
inline constexpr int32_t MAJ_CODE = FieldNumber(R_MAJOR_SECTION, 0);
inline constexpr int32_t MAJ_NAME = FieldNumber(R_MAJOR_SECTION, 1);
inline constexpr int32_t MIN_CODE = FieldNumber(R_MINOR_SECTION, 0);
inline constexpr int32_t MIN_NAME = FieldNumber(R_MINOR_SECTION, 1);
inline constexpr int32_t MAT1_CODE = FieldNumber(R_MAT_SPEC1, 0);
inline constexpr int32_t MAT1_NAME = FieldNumber(R_MAT_SPEC1, 1);
inline constexpr int32_t MAT2_CODE = FieldNumber(R_MAT_SPEC2, 0);
inline constexpr int32_t MAT2_NAME = FieldNumber(R_MAT_SPEC2, 1);
inline constexpr int32_t MAT3_CODE = FieldNumber(R_MAT_SPEC3, 0);
inline constexpr int32_t MAT3_NAME = FieldNumber(R_MAT_SPEC3, 1);

// ---- Named records: R_MAT_CLASS, R_JOB_COST (36 bytes) ------------------------------------------------------------
//
//   OFFSET SIZE KIND      FIELD              KEY
//      0   36   text[36]  MC_NAME / JC_NAME  unique
struct DbNamed {
  char name[36];
} __attribute__((packed));
static_assert(sizeof(DbNamed) == 36);

inline constexpr int32_t MC_NAME = FieldNumber(R_MAT_CLASS, 0);
inline constexpr int32_t JC_NAME = FieldNumber(R_JOB_COST, 0);

// ---- R_ITEM (214 bytes) -------------------------------------------------------------------------------------------
//
//   OFFSET SIZE KIND      FIELD              KEY         MEANING
//      0    4   long      MIN_SEC            duplicates  MIN_CODE of the owner in MINOR_TO_ITEM
//      4    6   text[6]   ITEM_CODE          duplicates  letters and digits
//     10    8   2 longs   PRICE_CODE1        none        price update code, compared half by half
//     18    4   long      PRICE_UPDATE_TIME  none        calendar seconds of the last price update; 0 never.
//                                                        Read through the unsigned time-stamp helper.
//     22    4   long      ITEM_SPARE         none
//     26   70   text[70]  DESCRIP            none
//     96    6   unit      TAKEOFF_UNIT       none
//    102    4   long      TAKEOFF_CODE       none        formula code; 0 none
//    106   12   text[12]  LABOR_MIX          none
//    118    8   double    LABOR_PROD         none        labor hours per takeoff unit
//    126    8   double    LABOR_RATE         none        per hour
//    134    6   unit      MAT_UNIT           none        material (order) unit
//    140    8   double    MAT_CONV           none        material units per takeoff unit
//    148    8   double    MAT_PRICE          none        per material unit
//    156    8   double    MAT_WASTE          none        percent
//    164    8   double    SUBCON_PRICE       none        subcontractor unit price
//    172   12   text[12]  EQUIP_MIX          none
//    184    8   double    EQUIP_PROD         none
//    192    8   double    EQUIP_RATE         none
//    200    6   unit      UNUSED_UNIT        none        not used; kept as read
//    206    8   double    OTHER_PRICE        none        other unit price
//   CODE, unique compound key: MIN_SEC then ITEM_CODE, both ascending; its
//   value is the first 10 bytes of the buffer (a DbItemKey).
struct DbItem {
  int32_t minSec;
  char itemCode[6];
  int32_t priceCode1[2];
  int32_t priceUpdateTime;
  int32_t spare;
  char descrip[70];
  UnitField takeoffUnit;
  int32_t takeoffCode;
  char laborMix[12];
  double laborProd;
  double laborRate;
  UnitField matUnit;
  double matConv;
  double matPrice;
  double matWaste;
  double subconPrice;
  char equipMix[12];
  double equipProd;
  double equipRate;
  UnitField unusedUnit;
  double otherPrice;
} __attribute__((packed));
static_assert(sizeof(DbItem) == 214);
static_assert(offsetof(DbItem, minSec) == 0 && offsetof(DbItem, itemCode) == 4);
static_assert(offsetof(DbItem, priceCode1) == 10 && offsetof(DbItem, priceUpdateTime) == 18);
static_assert(offsetof(DbItem, spare) == 22 && offsetof(DbItem, descrip) == 26);
static_assert(offsetof(DbItem, takeoffUnit) == 96 && offsetof(DbItem, takeoffCode) == 102);
static_assert(offsetof(DbItem, laborMix) == 106 && offsetof(DbItem, laborProd) == 118);
static_assert(offsetof(DbItem, laborRate) == 126 && offsetof(DbItem, matUnit) == 134);
static_assert(offsetof(DbItem, matConv) == 140 && offsetof(DbItem, matPrice) == 148);
static_assert(offsetof(DbItem, matWaste) == 156 && offsetof(DbItem, subconPrice) == 164);
static_assert(offsetof(DbItem, equipMix) == 172 && offsetof(DbItem, equipProd) == 184);
static_assert(offsetof(DbItem, equipRate) == 192 && offsetof(DbItem, unusedUnit) == 200);
static_assert(offsetof(DbItem, otherPrice) == 206);

// The value of the CODE key, and of the (AM_MIN_SEC, AM_ITEM_CODE) pair that
// opens an assembly member: (minor section, item code), which identifies an
// item everywhere.
struct DbItemKey {
  int32_t minSec;
  char itemCode[6];
} __attribute__((packed));
static_assert(sizeof(DbItemKey) == 10);
static_assert(offsetof(DbItemKey, minSec) == 0 && offsetof(DbItemKey, itemCode) == 4);

inline constexpr int32_t MIN_SEC = FieldNumber(R_ITEM, 0);
inline constexpr int32_t ITEM_CODE = FieldNumber(R_ITEM, 1);
inline constexpr int32_t PRICE_CODE1 = FieldNumber(R_ITEM, 2);
inline constexpr int32_t PRICE_UPDATE_TIME = FieldNumber(R_ITEM, 3);
inline constexpr int32_t ITEM_SPARE = FieldNumber(R_ITEM, 4);
inline constexpr int32_t DESCRIP = FieldNumber(R_ITEM, 5);
inline constexpr int32_t TAKEOFF_UNIT = FieldNumber(R_ITEM, 6);
inline constexpr int32_t TAKEOFF_CODE = FieldNumber(R_ITEM, 7);
inline constexpr int32_t LABOR_MIX = FieldNumber(R_ITEM, 8);
inline constexpr int32_t LABOR_PROD = FieldNumber(R_ITEM, 9);
inline constexpr int32_t LABOR_RATE = FieldNumber(R_ITEM, 10);
inline constexpr int32_t MAT_UNIT = FieldNumber(R_ITEM, 11);
inline constexpr int32_t MAT_CONV = FieldNumber(R_ITEM, 12);
inline constexpr int32_t MAT_PRICE = FieldNumber(R_ITEM, 13);
inline constexpr int32_t MAT_WASTE = FieldNumber(R_ITEM, 14);
inline constexpr int32_t SUBCON_PRICE = FieldNumber(R_ITEM, 15);
inline constexpr int32_t EQUIP_MIX = FieldNumber(R_ITEM, 16);
inline constexpr int32_t EQUIP_PROD = FieldNumber(R_ITEM, 17);
inline constexpr int32_t EQUIP_RATE = FieldNumber(R_ITEM, 18);
inline constexpr int32_t UNUSED_UNIT = FieldNumber(R_ITEM, 19);
inline constexpr int32_t OTHER_PRICE = FieldNumber(R_ITEM, 20);
inline constexpr int32_t CODE = FieldNumber(R_ITEM, 21);  // compound key, after the 21 fields

// ---- R_TARVIK_200 (260 bytes) -------------------------------------------------------------------------------------
//
//   OFFSET SIZE KIND       FIELD     KEY
//      0    4   long       T_CODE    unique
//      4  256   words[128] T_SECURE
// The password record is the one with T_CODE kPasswordTCode. Its T_SECURE holds
// the password from its start (a digest; the upper-case text in older
// databases), all zero when the database has no password.
struct DbSecure {
  int32_t code;
  uint8_t secure[256];
} __attribute__((packed));
static_assert(sizeof(DbSecure) == 260);
static_assert(offsetof(DbSecure, code) == 0 && offsetof(DbSecure, secure) == 4);

inline constexpr int32_t T_CODE = FieldNumber(R_TARVIK_200, 0);
inline constexpr int32_t T_SECURE = FieldNumber(R_TARVIK_200, 1);

inline constexpr int32_t kPasswordTCode = -2;

// ---- R_TAKEFORM0 (256 bytes) and R_TAKEFORM (768 bytes) -----------------------------------------------------------
//
//   OFFSET SIZE KIND        FIELD (compact / full)   KEY
//      0    4   long        TF0_CODE  / TF_CODE      unique, non-zero
//      4    4   long        TF0_FLAGS / TF_FLAGS     formula flags
//      8    4   long        TF0_SPARE / TF_SPARE     kept as read
//     12   36   text[36]    TF0_NAME  / TF_NAME
//     48    6   unit        TF0_UNIT  / TF_UNIT      result unit
//     54    2   16-bit      TF0_NVARS / TF_NVARS     number of variables
//     56  200   words[100]  TF0_BYTES                compiled formula, compact layout
//     56  712   words[356]  TF_BYTES                 compiled formula, full layout
// The two types share one code space: a code is in at most one of them. A
// formula whose flags carry kFormulaCompactFlag is kept as R_TAKEFORM0, any
// other as R_TAKEFORM. The full record has the layout of the formula image.
struct DbTakeForm0 {
  int32_t code;
  uint32_t flags;
  int32_t spare;
  char name[36];
  UnitField unit;
  uint16_t nVars;
  uint8_t bytes[200];
} __attribute__((packed));
static_assert(sizeof(DbTakeForm0) == 256);
static_assert(offsetof(DbTakeForm0, code) == 0 && offsetof(DbTakeForm0, flags) == 4);
static_assert(offsetof(DbTakeForm0, spare) == 8 && offsetof(DbTakeForm0, name) == 12);
static_assert(offsetof(DbTakeForm0, unit) == 48 && offsetof(DbTakeForm0, nVars) == 54);
static_assert(offsetof(DbTakeForm0, bytes) == 56);

struct DbTakeForm {
  int32_t code;
  uint32_t flags;
  int32_t spare;
  char name[36];
  UnitField unit;
  uint16_t nVars;
  uint8_t bytes[712];
} __attribute__((packed));
static_assert(sizeof(DbTakeForm) == 768);
static_assert(offsetof(DbTakeForm, code) == 0 && offsetof(DbTakeForm, flags) == 4);
static_assert(offsetof(DbTakeForm, spare) == 8 && offsetof(DbTakeForm, name) == 12);
static_assert(offsetof(DbTakeForm, unit) == 48 && offsetof(DbTakeForm, nVars) == 54);
static_assert(offsetof(DbTakeForm, bytes) == 56);

// Bit 8 of the flags' second 16-bit word: the formula is stored compact.
inline constexpr uint32_t kFormulaCompactFlag = 1u << 24;

inline constexpr int32_t TF0_CODE = FieldNumber(R_TAKEFORM0, 0);
inline constexpr int32_t TF0_FLAGS = FieldNumber(R_TAKEFORM0, 1);
inline constexpr int32_t TF0_SPARE = FieldNumber(R_TAKEFORM0, 2);
inline constexpr int32_t TF0_NAME = FieldNumber(R_TAKEFORM0, 3);
inline constexpr int32_t TF0_UNIT = FieldNumber(R_TAKEFORM0, 4);
inline constexpr int32_t TF0_NVARS = FieldNumber(R_TAKEFORM0, 5);
inline constexpr int32_t TF0_BYTES = FieldNumber(R_TAKEFORM0, 6);

inline constexpr int32_t TF_CODE = FieldNumber(R_TAKEFORM, 0);
inline constexpr int32_t TF_FLAGS = FieldNumber(R_TAKEFORM, 1);
inline constexpr int32_t TF_SPARE = FieldNumber(R_TAKEFORM, 2);
inline constexpr int32_t TF_NAME = FieldNumber(R_TAKEFORM, 3);
inline constexpr int32_t TF_UNIT = FieldNumber(R_TAKEFORM, 4);
inline constexpr int32_t TF_NVARS = FieldNumber(R_TAKEFORM, 5);
inline constexpr int32_t TF_BYTES = FieldNumber(R_TAKEFORM, 6);

// ---- R_ASSEMBLY (776 bytes) ---------------------------------------------------------------------------------------
//
//   OFFSET SIZE KIND        FIELD      KEY
//      0    6   text[6]     A_CODE     unique
//      6    2   16-bit      A_SPARE
//      8   70   text[70]    A_NAME
//     78    6   unit        A_UNIT
//     84  104   words[52]   A_BYTES    the assembly's compiled formula
//    188  588   words[294]  A_VARDATA  variables shared by the formula and every member
struct DbAssembly {
  char code[6];
  int16_t spare;
  char name[70];
  UnitField unit;
  uint8_t bytes[104];
  uint8_t varData[588];
} __attribute__((packed));
static_assert(sizeof(DbAssembly) == 776);
static_assert(offsetof(DbAssembly, code) == 0 && offsetof(DbAssembly, spare) == 6);
static_assert(offsetof(DbAssembly, name) == 8 && offsetof(DbAssembly, unit) == 78);
static_assert(offsetof(DbAssembly, bytes) == 84 && offsetof(DbAssembly, varData) == 188);

inline constexpr int32_t A_CODE = FieldNumber(R_ASSEMBLY, 0);
inline constexpr int32_t A_SPARE = FieldNumber(R_ASSEMBLY, 1);
inline constexpr int32_t A_NAME = FieldNumber(R_ASSEMBLY, 2);
inline constexpr int32_t A_UNIT = FieldNumber(R_ASSEMBLY, 3);
inline constexpr int32_t A_BYTES = FieldNumber(R_ASSEMBLY, 4);
inline constexpr int32_t A_VARDATA = FieldNumber(R_ASSEMBLY, 5);

// ---- R_ASSY_MEMBER (192 bytes), no key ----------------------------------------------------------------------------
//
//   OFFSET SIZE KIND        FIELD         MEANING
//      0    4   long        AM_MIN_SEC    with AM_ITEM_CODE: the CODE of the member's item
//      4    6   text[6]     AM_ITEM_CODE
//     10    2   16-bit      AM_GROUP      -1 the item is picked at takeoff; 0 fixed item
//     12   70   text[70]    AM_DESCRIP    also the member's formula name
//     82    6   unit        AM_UNIT       result unit of the member
//     88  104   words[52]   AM_BYTES      the member's compiled quantity formula
struct DbAssyMember {
  int32_t minSec;
  char itemCode[6];
  int16_t group;
  char descrip[70];
  UnitField unit;
  uint8_t bytes[104];
} __attribute__((packed));
static_assert(sizeof(DbAssyMember) == 192);
static_assert(offsetof(DbAssyMember, minSec) == 0 && offsetof(DbAssyMember, itemCode) == 4);
static_assert(offsetof(DbAssyMember, group) == 10 && offsetof(DbAssyMember, descrip) == 12);
static_assert(offsetof(DbAssyMember, unit) == 82 && offsetof(DbAssyMember, bytes) == 88);

inline constexpr int32_t AM_MIN_SEC = FieldNumber(R_ASSY_MEMBER, 0);
inline constexpr int32_t AM_ITEM_CODE = FieldNumber(R_ASSY_MEMBER, 1);
inline constexpr int32_t AM_GROUP = FieldNumber(R_ASSY_MEMBER, 2);
inline constexpr int32_t AM_DESCRIP = FieldNumber(R_ASSY_MEMBER, 3);
inline constexpr int32_t AM_UNIT = FieldNumber(R_ASSY_MEMBER, 4);
inline constexpr int32_t AM_BYTES = FieldNumber(R_ASSY_MEMBER, 5);

inline constexpr int16_t kAssyMemberPicked = -1;  // AM_GROUP: item chosen at takeoff ("Pick")

// ---- Buffer sizes -------------------------------------------------------------------------------------------------

// Buffer bytes of record type n (SYSTEM has none), in number order.
inline constexpr uint16_t kRecordBufferSizes[kRecordTypeCount] = {
    sizeof(DbHeading),   sizeof(DbHeading),  sizeof(DbHeading),  sizeof(DbHeading),    sizeof(DbHeading),
    sizeof(DbHeading),   sizeof(DbNamed),    sizeof(DbNamed),    sizeof(DbItem),       sizeof(DbSecure),
    sizeof(DbTakeForm0), sizeof(DbTakeForm), sizeof(DbAssembly), sizeof(DbAssyMember), 0,
};

// ---- Sets ---------------------------------------------------------------------------------------------------------
//
//   SET                      OWNER            MEMBER           ORDER
//   SYSTEM_TO_DIVISION       SYSTEM           R_DIVISION       DIV_CODE    never connected or read
//   SYSTEM_TO_MAT1           SYSTEM           R_MAT_SPEC1      MAT1_CODE   never connected or read
//   DIVISION_TO_MAJOR        R_DIVISION       R_MAJOR_SECTION  MAJ_CODE
//   MAJOR_TO_MINOR           R_MAJOR_SECTION  R_MINOR_SECTION  MIN_CODE
//   MINOR_TO_ITEM            R_MINOR_SECTION  R_ITEM           ITEM_CODE   MIN_SEC equals the owner's MIN_CODE
//   SPEC1_TO_SPEC2           R_MAT_SPEC1      R_MAT_SPEC2      MAT2_CODE
//   SPEC2_TO_SPEC3           R_MAT_SPEC2      R_MAT_SPEC3      MAT3_CODE
//   SPEC3_TO_ITEM            R_MAT_SPEC3      R_ITEM           ITEM_CODE   optional
//   CLASS_TO_ITEM            R_MAT_CLASS      R_ITEM           ITEM_CODE   optional
//   JOB_COST_TO_ITEM         R_JOB_COST       R_ITEM           ITEM_CODE   optional
//   MINOR_TO_ASSEMBLY        R_MINOR_SECTION  R_ASSEMBLY       A_CODE      never connected or read
//   ASSEMBLY_TO_ASSY_MEMBER  R_ASSEMBLY       R_ASSY_MEMBER    each new member last; member i is the i-th
// Orders are ascending. A heading that still owns members is never deleted;
// assembly members are deleted with their assembly.
inline constexpr int16_t SYSTEM_TO_DIVISION = SetNumber(0);
inline constexpr int16_t SYSTEM_TO_MAT1 = SetNumber(1);
inline constexpr int16_t DIVISION_TO_MAJOR = SetNumber(2);
inline constexpr int16_t MAJOR_TO_MINOR = SetNumber(3);
inline constexpr int16_t MINOR_TO_ITEM = SetNumber(4);
inline constexpr int16_t SPEC1_TO_SPEC2 = SetNumber(5);
inline constexpr int16_t SPEC2_TO_SPEC3 = SetNumber(6);
inline constexpr int16_t SPEC3_TO_ITEM = SetNumber(7);
inline constexpr int16_t CLASS_TO_ITEM = SetNumber(8);
inline constexpr int16_t JOB_COST_TO_ITEM = SetNumber(9);
inline constexpr int16_t MINOR_TO_ASSEMBLY = SetNumber(10);
inline constexpr int16_t ASSEMBLY_TO_ASSY_MEMBER = SetNumber(11);
inline constexpr int kSetCount = 12;

// The compiled formula: the token stream, its operands, the flags, and the
// two images a formula lives in (the 768-byte takeoff image and the 776-byte
// assembly image). The compiler, the printer, the evaluator and the item
// database all read and write these bytes; this header is the one place that
// says what they are.
//
// Stored layouts: do not renumber tokens, reorder fields or change sizes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/units.h"

// ---- Tokens -------------------------------------------------------------------------------------------------------
//
// A stream is bytes read front to back:
//   kTokVersion kTokStart <expression tokens in source order, infix> kTokEnd
// or the error form of a text that failed to compile:
//   kTokVersion kTokVersion "ERROR: " <source text> NUL   (cut to the capacity)
//
// The values are the stored bytes: the order of these constants is the order
// of the stored tokens. DO NOT RENUMBER.
//
// clang-format off
//                       NAME                    CODE   OPERAND BYTES     SOURCE
inline constexpr uint8_t kTokVersion           = 1;   //                  first byte; second byte of the error form
inline constexpr uint8_t kTokNothing           = 2;   //                  skipped by every reader
inline constexpr uint8_t kTokReal              = 3;   // 4: IEEE single   1.5  .25  1e-3
inline constexpr uint8_t kTokInt8              = 4;   // 1: unsigned      0..255
inline constexpr uint8_t kTokInt16             = 5;   // 2: unsigned LE   256..65535
inline constexpr uint8_t kTokInt32             = 6;   // 4: unsigned LE   65536..4294967295
inline constexpr uint8_t kTokIndex8            = 7;   // 1: unsigned      position in the called-formula list
inline constexpr uint8_t kTokIndex16           = 8;   // 2: unsigned LE   position 256 and above
inline constexpr uint8_t kTokPi                = 10;  //                  PI
inline constexpr uint8_t kTokStart             = 20;  //                  start of expression
inline constexpr uint8_t kTokEnd               = 21;  //                  end of expression
inline constexpr uint8_t kTokParen             = 22;  //                  "(" grouping
inline constexpr uint8_t kTokClose             = 23;  //                  ")" closing any parenthesis
inline constexpr uint8_t kTokFuncParen         = 24;  //                  "(" after a built-in function token
inline constexpr uint8_t kTokCallParen         = 25;  //                  "(" ending a formula call's operands
inline constexpr uint8_t kTokComma             = 26;  //                  ","
inline constexpr uint8_t kTokCall              = 27;  // tokens, below    Beam(...)
inline constexpr uint8_t kTokPower             = 28;  //                  ^
inline constexpr uint8_t kTokMul               = 29;  //                  *
inline constexpr uint8_t kTokDiv               = 30;  //                  /
inline constexpr uint8_t kTokAdd               = 31;  //                  +
inline constexpr uint8_t kTokSub               = 32;  //                  - binary
inline constexpr uint8_t kTokNeg               = 33;  //                  - prefix
inline constexpr uint8_t kTokEq                = 34;  //                  =
inline constexpr uint8_t kTokNe                = 35;  //                  <>
inline constexpr uint8_t kTokLt                = 36;  //                  <
inline constexpr uint8_t kTokGt                = 37;  //                  >
inline constexpr uint8_t kTokLe                = 38;  //                  <=
inline constexpr uint8_t kTokGe                = 39;  //                  >=
inline constexpr uint8_t kTokAndAnd            = 40;  //                  &&
inline constexpr uint8_t kTokOrOr              = 41;  //                  ||
inline constexpr uint8_t kTokBang              = 42;  //                  ! prefix
inline constexpr uint8_t kTokBangEq            = 43;  //                  !=
inline constexpr uint8_t kTokAnd               = 44;  //                  And
inline constexpr uint8_t kTokOr                = 45;  //                  Or
inline constexpr uint8_t kTokNot               = 46;  //                  Not prefix
inline constexpr uint8_t kTokUnit              = 47;  // tokens, below    12 [in]
inline constexpr uint8_t kTokFirstReservedOp   = 48;  //                  48-50 reserved operators: rejected (605)
inline constexpr uint8_t kTokLastReservedOp    = 50;  //
inline constexpr uint8_t kTokFirstFunction     = 51;  //                  51-74 built-in functions (kFormulaFunctionNames)
inline constexpr uint8_t kTokLastFunction      = 74;  //                        each always followed by kTokFuncParen
inline constexpr uint8_t kTokFirstReservedFunc = 75;  //                  75-81 reserved functions: rejected (605)
inline constexpr uint8_t kTokLastReservedFunc  = 81;  //
inline constexpr uint8_t kTokFirstVariable     = 82;  //                  82-101 variable 1-20, token = 81 + number;
inline constexpr uint8_t kTokLastVariable      = 101; //                         only 1-6 are ever created
// clang-format on
// Any other code is a corrupt token (606).
//
// Token groups that take operands:
//   kTokCall  kTokIndex8 p | kTokIndex16 p16   kTokInt32 code   kTokCallParen
//             p: 1-based position of the callee's name in the called-formula
//             list; code: the callee's formula code, 0 while unresolved,
//             overwritten in place when calls are checked (always 4 bytes).
//             Then the arguments separated by kTokComma, then kTokClose.
//   kTokUnit  kTokInt8 u   follows a number: u is the UnitCode of the number
//   function  kTokFuncParen, the arguments separated by kTokComma, kTokClose

// Built-in function tokens, in token order (kTokFirstFunction + i).
inline constexpr uint8_t kTokQuantity = 51;
inline constexpr uint8_t kTokSelect = 52;
inline constexpr uint8_t kTokMaximum = 53;
inline constexpr uint8_t kTokMinimum = 54;
inline constexpr uint8_t kTokSum = 55;
inline constexpr uint8_t kTokAverage = 56;
inline constexpr uint8_t kTokRound = 57;
inline constexpr uint8_t kTokRoundUp = 58;
inline constexpr uint8_t kTokRoundDown = 59;
inline constexpr uint8_t kTokSin = 60;
inline constexpr uint8_t kTokCos = 61;
inline constexpr uint8_t kTokTan = 62;
inline constexpr uint8_t kTokArcSin = 63;
inline constexpr uint8_t kTokArcCos = 64;
inline constexpr uint8_t kTokArcTan = 65;
inline constexpr uint8_t kTokAbs = 66;
inline constexpr uint8_t kTokSqrt = 67;
inline constexpr uint8_t kTokLog = 68;
inline constexpr uint8_t kTokLog10 = 69;
inline constexpr uint8_t kTokExp = 70;
inline constexpr uint8_t kTokRemainder = 71;
inline constexpr uint8_t kTokUnitSystem = 72;
inline constexpr uint8_t kTokSelectIf = 73;
inline constexpr uint8_t kTokUnitSelect = 74;

inline constexpr int kFormulaFunctionCount = kTokLastFunction - kTokFirstFunction + 1;  // 24
inline constexpr const char* kFormulaFunctionNames[kFormulaFunctionCount] = {
    "QUANTITY",  "SELECT", "MAXIMUM", "MINIMUM", "SUM",       "AVERAGE",    "ROUND",    "ROUNDUP",
    "ROUNDDOWN", "SIN",    "COS",     "TAN",     "ARCSIN",    "ARCCOS",     "ARCTAN",   "ABS",
    "SQRT",      "LOG",    "LOG10",   "EXP",     "REMAINDER", "UNITSYSTEM", "SELECTIF", "UNITSELECT",
};

// Bytes of operand that follow a token in the stream: 4 for kTokReal and
// kTokInt32, 2 for kTokInt16 and kTokIndex16, 1 for kTokInt8 and kTokIndex8,
// 0 for every other code (kTokCall and kTokUnit are followed by tokens).
constexpr int FormulaOperandSize(uint8_t token) {
  switch (token) {
    case kTokReal:
    case kTokInt32:
      return 4;
    case kTokInt16:
    case kTokIndex16:
      return 2;
    case kTokInt8:
    case kTokIndex8:
      return 1;
    default:
      return 0;
  }
}

constexpr bool FormulaTokenIsVariable(uint8_t token) { return token >= kTokFirstVariable && token <= kTokLastVariable; }
constexpr bool FormulaTokenIsFunction(uint8_t token) { return token >= kTokFirstFunction && token <= kTokLastFunction; }

// The constant PI as the stream means it (not full precision).
inline constexpr double kFormulaPi = 3.141592654;

// The text that opens the error form after its two marker bytes.
inline constexpr char kFormulaErrorPrefix[] = "ERROR: ";

// ---- Flags --------------------------------------------------------------------------------------------------------
// A 32-bit word, little-endian in storage.
inline constexpr uint32_t kFormulaSmartUnits = 1u << 0;      // convert variables to base units, result to the unit
inline constexpr uint32_t kFormulaVarsFixed = 1u << 16;      // the compiler may not create variables
inline constexpr uint32_t kFormulaHidden = 1u << 17;         // editor option
inline constexpr uint32_t kFormulaShortNames = 1u << 18;     // the printer writes variables as $1..$6
inline constexpr uint32_t kFormulaStoredCompact = 1u << 24;  // stored as R_TAKEFORM0; cleared after reading
inline constexpr uint32_t kFormulaAssembly = 1u << 25;       // assembly layout
inline constexpr uint32_t kFormulaAssemblyOwn = 1u << 26;    // the assembly's own formula (clear: a member)
inline constexpr uint32_t kFormulaModified = 1u << 31;       // in memory only; cleared after reading and saving

// ---- Capacities ---------------------------------------------------------------------------------------------------
inline constexpr int kFormulaNameSize = 36;  // names: at most 35 characters and a NUL
inline constexpr int kFormulaMaxNameLength = 35;
inline constexpr int kFormulaVariables = 6;           // variables a formula can have
inline constexpr int kFormulaMaxSourceLength = 1023;  // source texts the editors handle

// Full image (R_TAKEFORM): 9 variable entries (6 used), list 150, stream 182.
inline constexpr int kFormulaVarEntries = 9;
inline constexpr int kFormulaCalledSize = 150;
inline constexpr int kFormulaStreamSize = 182;
// Compact record (R_TAKEFORM0): 3 variable entries, list 36, stream 36.
inline constexpr int kCompactVarEntries = 3;
inline constexpr int kCompactCalledSize = 36;
inline constexpr int kCompactStreamSize = 36;
// Assembly formula and member expressions: list 36, stream 60.
inline constexpr int kAssemblyCalledSize = 36;
inline constexpr int kAssemblyStreamSize = 60;
inline constexpr int kAssemblyNameSize = 70;
inline constexpr int kAssemblyVarDataSize = 588;  // A_VARDATA: 14 entries of 42 bytes, the first 6 used

// ---- Variable entry (42 bytes) ------------------------------------------------------------------------------------
//   OFFSET SIZE MEANING
//      0   36   name, at most 35 characters, NUL-padded; empty: no variable
//     36    6   UnitField of the variable
// Variable n (1-based) is entry n - 1.
struct FormulaVariable {
  char name[kFormulaNameSize];
  UnitField unit;
} __attribute__((packed));
static_assert(sizeof(FormulaVariable) == 42);
static_assert(offsetof(FormulaVariable, name) == 0 && offsetof(FormulaVariable, unit) == 36);

// ---- FormulaRecord (768 bytes): the image of a takeoff formula -----------------------------------------------------
//   OFFSET SIZE MEANING
//      0    4   formula code (signed; 0: not yet numbered)
//      4    4   flags (kFormula...)
//      8    4   spare, kept as read
//     12   36   formula name, NUL-terminated
//     48    6   formula unit (UnitField)
//     54    2   number of variables
//     56  378   variable table: 9 entries of 42 bytes, the first 6 used; the
//               last 3 are neither read nor written by the compiler
//    434  150   called-formula list: NUL-terminated names ended by an empty
//               name (a second NUL); a call names its callee by position (1-based)
//    584    2   token stream length in bytes
//    586  182   token stream
// Bytes 56-767 are the record's TF_BYTES. The database record R_TAKEFORM is
// this image byte for byte.
struct FormulaRecord {
  int32_t code;
  uint32_t flags;
  int32_t spare;
  char name[kFormulaNameSize];
  UnitField unit;
  uint16_t nVars;
  FormulaVariable vars[kFormulaVarEntries];
  char called[kFormulaCalledSize];
  uint16_t streamLength;
  uint8_t stream[kFormulaStreamSize];
} __attribute__((packed));
static_assert(sizeof(FormulaRecord) == 768);
static_assert(offsetof(FormulaRecord, code) == 0 && offsetof(FormulaRecord, flags) == 4);
static_assert(offsetof(FormulaRecord, spare) == 8 && offsetof(FormulaRecord, name) == 12);
static_assert(offsetof(FormulaRecord, unit) == 48 && offsetof(FormulaRecord, nVars) == 54);
static_assert(offsetof(FormulaRecord, vars) == 56 && offsetof(FormulaRecord, called) == 434);
static_assert(offsetof(FormulaRecord, streamLength) == 584 && offsetof(FormulaRecord, stream) == 586);

// ---- TF0_BYTES (200 bytes): the compiled part of a compact record ---------------------------------------------------
//   OFFSET SIZE MEANING
//      0  126   variable table: 3 entries
//    126   36   called-formula list
//    162    2   token stream length
//    164   36   token stream
struct CompactFormulaBytes {
  FormulaVariable vars[kCompactVarEntries];
  char called[kCompactCalledSize];
  uint16_t streamLength;
  uint8_t stream[kCompactStreamSize];
} __attribute__((packed));
static_assert(sizeof(CompactFormulaBytes) == 200);
static_assert(offsetof(CompactFormulaBytes, called) == 126 && offsetof(CompactFormulaBytes, streamLength) == 162);
static_assert(offsetof(CompactFormulaBytes, stream) == 164);

// ---- A_BYTES and AM_BYTES (104 bytes): an assembly formula or member expression ------------------------------------
//   OFFSET SIZE MEANING
//      0    2   variable count (not used in AM_BYTES)
//      2    4   flags
//      6   36   called-formula list
//     42    2   token stream length
//     44   60   token stream
// The variables are the assembly's A_VARDATA, shared by every member.
struct AssemblyFormulaBytes {
  uint16_t nVars;
  uint32_t flags;
  char called[kAssemblyCalledSize];
  uint16_t streamLength;
  uint8_t stream[kAssemblyStreamSize];
} __attribute__((packed));
static_assert(sizeof(AssemblyFormulaBytes) == 104);
static_assert(offsetof(AssemblyFormulaBytes, flags) == 2 && offsetof(AssemblyFormulaBytes, called) == 6);
static_assert(offsetof(AssemblyFormulaBytes, streamLength) == 42 && offsetof(AssemblyFormulaBytes, stream) == 44);

// ---- AssemblyFormulaImage (776 bytes): the formula of an assembly or of one member --------------------------------
//   OFFSET SIZE MEANING
//      0    4   0 for the assembly's own formula, n for member n
//      4    4   flags: the stored flags with kFormulaVarsFixed and
//               kFormulaAssembly set, kFormulaAssemblyOwn for the assembly's
//               own formula, kFormulaModified clear
//      8    4   spare (zero)
//     12   70   name: A_NAME, or the member's AM_DESCRIP
//     82    6   unit: A_UNIT or AM_UNIT
//     88    2   variable count (from A_BYTES)
//     90  588   variable area (A_VARDATA): 42-byte entries, the first 6 used
//    678   36   called-formula list
//    714    2   token stream length
//    716   60   token stream
struct AssemblyFormulaImage {
  int32_t code;
  uint32_t flags;
  int32_t spare;
  char name[kAssemblyNameSize];
  UnitField unit;
  uint16_t nVars;
  uint8_t varData[kAssemblyVarDataSize];
  char called[kAssemblyCalledSize];
  uint16_t streamLength;
  uint8_t stream[kAssemblyStreamSize];
} __attribute__((packed));
static_assert(sizeof(AssemblyFormulaImage) == 776);
static_assert(offsetof(AssemblyFormulaImage, code) == 0 && offsetof(AssemblyFormulaImage, flags) == 4);
static_assert(offsetof(AssemblyFormulaImage, spare) == 8 && offsetof(AssemblyFormulaImage, name) == 12);
static_assert(offsetof(AssemblyFormulaImage, unit) == 82 && offsetof(AssemblyFormulaImage, nVars) == 88);
static_assert(offsetof(AssemblyFormulaImage, varData) == 90 && offsetof(AssemblyFormulaImage, called) == 678);
static_assert(offsetof(AssemblyFormulaImage, streamLength) == 714);
static_assert(offsetof(AssemblyFormulaImage, stream) == 716);

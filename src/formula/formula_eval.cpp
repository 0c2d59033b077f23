#include "formula/formula_eval.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formula/formula_args.h"
#include "formula/formula_builtins.h"
#include "formula/formula_cache.h"
#include "formula/formula_format.h"
#include "formula/formula_stream.h"
#include "formula/units.h"
#include "platform/os/format.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"

// Every operation is rounded on its own, whichever path computes it.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

// ---- The operator table -------------------------------------------------------------------------------------------
//
// One row per operator token (20-50) and function token (51-81). A token
// arriving from the stream first applies every waiting operator whose right
// precedence is >= its own left precedence, then waits on the operator stack
// itself. From tightest to loosest: unit of a number; negation (tighter than
// "^": -2^2 is 4); "^" (left-associative: 2^3^2 is 64); "*" "/"; "+" "-";
// comparisons; "!" "Not"; "&&" "And"; "||" "Or". Opening parentheses and calls
// wait with right precedence 2 until the ")" arrives; the ")" then waits with
// 14 and, applied by the next token, applies the opening token below it.
//
// Argument kinds:
//   1, 2   that many operands are popped (the last popped is the left one)
//   -1     works on the operator stack or the comma counter; pushes nothing
//   -2     argument list: comma counter + 1 arguments read in place, popped,
//          and the result pushed
//   -3     formula call

constexpr int8_t kKindStack = -1;
constexpr int8_t kKindList = -2;
constexpr int8_t kKindCall = -3;

struct OpRow {
  int8_t kind;
  uint8_t left;   // when the token arrives
  uint8_t right;  // while it waits on the operator stack
};

constexpr int kOpFirst = kTokStart;                            // 20
constexpr int kOpRows = kTokLastReservedFunc - kTokStart + 1;  // 62

constexpr OpRow kOps[kOpRows] = {
    //  kind        left right   token
    {kKindStack, 0, 0},   // 20  start
    {kKindStack, 0, 0},   // 21  end
    {kKindStack, 15, 2},  // 22  "(" grouping: no action when applied
    {kKindStack, 3, 14},  // 23  ")": applies the opening token below it
    {kKindStack, 15, 2},  // 24  "(" of a function: applies the function below it
    {kKindStack, 15, 2},  // 25  "(" of a call: applies the call below it
    {kKindStack, 4, 3},   // 26  ",": counts one more argument
    {kKindCall, 15, 2},   // 27  formula call
    {2, 12, 12},          // 28  ^
    {2, 11, 11},          // 29  *
    {2, 11, 11},          // 30  /   (a zero divisor gives kFormulaHuge)
    {2, 10, 10},          // 31  +
    {2, 10, 10},          // 32  -
    {1, 13, 12},          // 33  negation
    {2, 9, 9},            // 34  =
    {2, 9, 9},            // 35  <>
    {2, 9, 9},            // 36  <
    {2, 9, 9},            // 37  >
    {2, 9, 9},            // 38  <=
    {2, 9, 9},            // 39  >=
    {2, 6, 6},            // 40  &&
    {2, 5, 5},            // 41  ||
    {1, 8, 7},            // 42  !
    {2, 9, 9},            // 43  !=
    {2, 6, 6},            // 44  And
    {2, 5, 5},            // 45  Or
    {1, 8, 7},            // 46  Not
    {2, 13, 13},          // 47  unit of the number before it: to its base unit
    {1, 15, 15},          // 48  reserved: 605
    {1, 15, 15},          // 49  reserved: 605
    {1, 15, 15},          // 50  reserved: 605
    {1, 15, 2},           // 51  QUANTITY
    {kKindList, 15, 2},   // 52  SELECT
    {kKindList, 15, 2},   // 53  MAXIMUM
    {kKindList, 15, 2},   // 54  MINIMUM
    {kKindList, 15, 2},   // 55  SUM
    {kKindList, 15, 2},   // 56  AVERAGE
    {1, 15, 2},           // 57  ROUND
    {1, 15, 2},           // 58  ROUNDUP
    {1, 15, 2},           // 59  ROUNDDOWN
    {1, 15, 2},           // 60  SIN
    {1, 15, 2},           // 61  COS
    {1, 15, 2},           // 62  TAN
    {1, 15, 2},           // 63  ARCSIN
    {1, 15, 2},           // 64  ARCCOS
    {1, 15, 2},           // 65  ARCTAN
    {1, 15, 2},           // 66  ABS
    {1, 15, 2},           // 67  SQRT
    {1, 15, 2},           // 68  LOG
    {1, 15, 2},           // 69  LOG10
    {1, 15, 2},           // 70  EXP
    {2, 15, 2},           // 71  REMAINDER
    {1, 15, 2},           // 72  UNITSYSTEM (the argument is ignored)
    {kKindList, 15, 2},   // 73  SELECTIF
    {2, 15, 2},           // 74  UNITSELECT
    {1, 15, 15},          // 75  reserved: 605
    {1, 15, 15},          // 76
    {1, 15, 15},          // 77
    {1, 15, 15},          // 78
    {1, 15, 15},          // 79
    {1, 15, 15},          // 80
    {1, 15, 15},          // 81
};
static_assert(sizeof kOps / sizeof kOps[0] == kOpRows);
static_assert(kOps[kTokEnd - kOpFirst].left == 0 && kOps[kTokClose - kOpFirst].right == 14);
static_assert(kOps[kTokUnitSelect - kOpFirst].kind == 2 && kOps[kTokSelectIf - kOpFirst].kind == kKindList);

constexpr const OpRow& Op(uint8_t token) { return kOps[token - kOpFirst]; }

constexpr bool TokenIsReserved(uint8_t t) {
  return (t >= kTokFirstReservedOp && t <= kTokLastReservedOp) ||
         (t >= kTokFirstReservedFunc && t <= kTokLastReservedFunc);
}

// ---- Internal faults ----------------------------------------------------------------------------------------------
// Reported as 640 with the number as argument. Only a stream the compiler did
// not write reaches them.
constexpr Code kFaultOperatorsEmpty = 641;
constexpr Code kFaultOperandsEmpty = 642;
constexpr Code kFaultSlot = 643;     // argument, variable or frame slot out of range
constexpr Code kFaultPastEnd = 644;  // reading past the stream's capacity
constexpr Code kFaultKind = 645;     // unknown argument kind

constexpr bool CodeIsFault(Code c) { return c > kMsgEvaluatorInternal && c < kMsgWrongArgumentCount; }

// ---- The evaluation stack -----------------------------------------------------------------------------------------
//
// One block: operands grow up from byte 0 in 8-byte doubles, operators grow
// down from the top in 1-byte tokens; a push that would make them overlap
// fails with 652. A frame is the operand slot just below a formula's
// variables; it holds the distance in slots back to the previous frame, and
// variable n is the nth slot above it.

constexpr int kStackSlots = kFormulaEvalStackBytes / 8;
static_assert(kStackSlots * 8 == kFormulaEvalStackBytes);

struct Machine {
  double* slots;    // the block as operands
  uint8_t* bytes;   // the block as bytes
  double* sp;       // next free operand slot, while a slow path runs
  uint8_t* op;      // the operator on top, while a slow path runs
  int comma;        // argument separators applied since the last function application
  bool argsFilled;  // this evaluation has set the message argument slots
};

Machine g_m;

// One running token loop: the formula whose stream it reads and the part of
// the stacks it owns. It pops no operand below `floor` (its frame and
// variables) and no operator below its own start token at `opStart`.
struct Loop {
  const FormulaView* view;
  const uint8_t* stream;
  int capacity;
  int frame;    // slot of the frame
  int count;    // values above the frame: the variables
  int floor;    // frame + count + 1
  int opStart;  // offset of the loop's start token
};

// 1 when the formula's unit has selector Metric (UNITSYSTEM, UNITSELECT).
bool LoopMetric(const Loop& f) { return UnitFieldIsMetric(FormulaViewUnit(*f.view)) != 0; }

// By token, for the loop: the precedences (only 20-81 are used) and how the
// loop applies a waiting token itself.
enum FastKind : uint8_t {
  kFastNone,
  kFastMul,
  kFastAdd,
  kFastSub,
  kFastDiv,
  kFastOtherBinary,
  kFastUnit,
  kFastStart,
  kFastNeg,
  kFastClose,
  kFastComma,
};
struct Precedences {
  uint8_t left[256];
  uint8_t right[256];
  uint8_t fast[256];
};
constexpr Precedences PrecedencesBuild() {
  Precedences p{};
  for (int t = kOpFirst; t < kOpFirst + kOpRows; ++t) {
    p.left[t] = kOps[t - kOpFirst].left;
    p.right[t] = kOps[t - kOpFirst].right;
  }
  for (int t = kTokPower; t <= kTokOr; ++t) {
    if (t != kTokNeg && t != kTokBang && t != kTokNot) p.fast[t] = kFastOtherBinary;
  }
  p.fast[kTokMul] = kFastMul;
  p.fast[kTokAdd] = kFastAdd;
  p.fast[kTokSub] = kFastSub;
  p.fast[kTokDiv] = kFastDiv;
  p.fast[kTokUnit] = kFastUnit;
  p.fast[kTokStart] = kFastStart;
  p.fast[kTokNeg] = kFastNeg;
  p.fast[kTokClose] = kFastClose;
  p.fast[kTokComma] = kFastComma;
  return p;
}
constexpr Precedences kPrec = PrecedencesBuild();

// The factor that brings a value in the field's current unit to base units:
// the Metric code's when the selector is Metric, else the English code's
// (a custom unit has factor 1).
double SmartFactor(const UnitField& u) {
  return UnitCodeFactor(UnitFieldCurrentCode(u, UnitFieldIsMetric(u) ? kUnitWhichMetric : kUnitWhichEnglish));
}

// Argument slots are cleared only when a failure fills them, so a successful
// evaluation never touches them.
void ArgsBegin() {
  FormulaArgsClear();
  g_m.argsFilled = true;
}

void NameOf(const FormulaView& v, bool byCode, char (&out)[kFormulaNameSize]) {
  FormulaViewName(v, out, sizeof out);
  if (byCode && out[0] == '\0') Format(out, sizeof out, "<Formula %ld>", static_cast<long>(FormulaViewCode(v)));
}

// The failing formula's name as the first argument, unless the failure set
// the arguments itself.
void ArgsName(const FormulaView& v, bool byCode) {
  if (g_m.argsFilled) return;
  char name[kFormulaNameSize];
  NameOf(v, byCode, name);
  ArgsBegin();
  FormulaArgSet(0, name);
}

// 650: `callee` called with the wrong number of arguments from `v`.
Code WrongCount(const FormulaView& v, const char* callee, int expected) {
  char name[kFormulaNameSize];
  FormulaViewName(v, name, sizeof name);
  ArgsBegin();
  FormulaArgSet(0, name);
  FormulaArgSet(1, callee);
  FormulaArgSetNumber(2, expected);
  return kMsgWrongArgumentCount;
}

Code NotFound(int32_t code) {
  ArgsBegin();
  FormulaArgSetNumber(0, code);
  return kMsgFormulaCodeNotFound;
}


// ---- Recorded programs --------------------------------------------------------------------------------------------
//
// Over a given stream the token loop always applies the same operations in
// the same order: only the values differ. A successful run can therefore be
// recorded once, as a list of steps over numbered values, and the next
// evaluation of the same stream runs the steps instead of the token loop.
//
// Values 1..6 are the top formula's variables (after the Smart Units
// conversion); the others are constants of the stream and the results of
// steps, each written once. A step whose inputs are all constants is not
// recorded: its result, as the token loop computed it, becomes a constant.
// Calls are recorded inline: the callee's variables are the values of the
// caller's arguments.
//
// A program holds only runs that succeeded, so every failure, with its code
// and arguments, still comes from the token loop. It is used when the stream
// bytes up to the end token, the stream's capacity, the variable count, the
// Smart Units flag, the formula's unit (and with Smart Units the variables'
// units) match what it was recorded from, and, for a program with calls, the
// formula cache's stamp says no cached image changed since.
//
// Steps name their operands by value, or by 0 for the result of the step
// just before, which stays in a register; two arithmetic steps in a row, the
// second using the first's result, become one.

constexpr int kProgramSteps = 256;
constexpr int kProgramValues = 384;
constexpr int kProgramListArgs = 256;
constexpr int kProgramCallees = 8;
constexpr int kPrograms = 8;
constexpr int kFirstFreeValue = 1 + kFormulaVariables;

// While recording, a step's op is the token applied and its operands are
// values. Once the run succeeded, the steps are encoded for running: the
// arithmetic operators (* / + -) get step codes of their own, from 128 up.
//   kStepMul..kStepDiv + m   one operator; m: + 1 when the left operand is
//                            the previous step's result, + 2 the right one
//   kStepPair + 8f + 2g + o  two operators in one step: the result of first
//                            operator f on a and b, used only here, meets c
//                            under second operator g, on the left (o = 0)
//                            or the right (o = 1); c may be 0
// Operators numbered 0 *, 1 +, 2 -, 3 /. Any other step keeps its token, and
// an operand 0 is the previous step's result.
constexpr uint8_t kStepMul = 128;
constexpr uint8_t kStepAdd = kStepMul + 4;
constexpr uint8_t kStepSub = kStepMul + 8;
constexpr uint8_t kStepDiv = kStepMul + 12;
constexpr uint8_t kStepPair = kStepMul + 16;
static_assert(kStepMul > kTokLastVariable && kStepPair + 32 <= 256);

struct Step {
  uint8_t op;     // the token applied, or a step code
  uint8_t count;  // argument lists: the number of arguments
  uint16_t dst;
  uint16_t a;  // the (left) operand; argument lists: first entry in listArgs
  uint16_t b;  // the right operand
  uint16_t c;  // the third operand of a pair
};

struct ProgramCallee {
  int32_t code;
  int8_t slot;
};

struct Program {
  const uint8_t* stream;  // the top formula's stream; null: no program
  uint16_t capacity;
  uint16_t length;  // stream bytes compared, through the end token
  uint8_t vars;
  bool smart;
  uint8_t calleeCount;
  uint16_t stepCount;
  uint16_t result;         // the value that is the result
  uint32_t cacheStamp;     // the cache's stamp after the recorded run
  UnitField unit;          // the formula's unit
  UnitField varUnits[kFormulaVariables];  // with Smart Units, the variables' units
  double varFactors[kFormulaVariables];   // and their factors
  double unitFactor;                      // and the formula unit's
  ProgramCallee callees[kProgramCallees];
  uint8_t bytes[kFormulaStreamSize];  // the top stream's bytes
  Step steps[kProgramSteps];
  uint16_t listArgs[kProgramListArgs];
  double values[kProgramValues];
};

Program* g_programs;        // kPrograms of them, or null
bool g_programsTried;       // their allocation was attempted

// The state of a recording token loop: the value each operand slot holds.
struct Recorder {
  Program* program;
  bool failed;  // the run cannot be recorded; it goes on unrecorded
  uint16_t values;
  uint16_t listArgs;
  uint16_t result;  // the value a finished loop left, for its caller
  int length;       // the stream bytes a finished loop read
  uint16_t slot[kStackSlots];
  bool constant[kProgramValues];
};

Recorder* g_rec;  // set while a recording run is under way

uint16_t RecValue(bool constant) {
  Recorder& r = *g_rec;
  if (r.values >= kProgramValues) {
    r.failed = true;
    return 0;
  }
  r.constant[r.values] = constant;
  return r.values++;
}

uint16_t RecConstant(double x) {
  uint16_t i = RecValue(true);
  g_rec->program->values[i] = x;
  return i;
}

Step* RecStep(uint8_t op) {
  Recorder& r = *g_rec;
  Program& p = *r.program;
  if (p.stepCount >= kProgramSteps) {
    r.failed = true;
    return nullptr;
  }
  return &p.steps[p.stepCount++];
}

// Operand slot `at` now holds the result of `op` applied to the value it held
// (and, with `binary`, to the one in the slot above it); the result as the
// loop computed it is in the slot.
void RecApply(uint8_t op, int at, bool binary) {
  Recorder& r = *g_rec;
  const uint16_t a = r.slot[at];
  const uint16_t b = binary ? r.slot[at + 1] : 0;
  const bool constant = op == kTokUnitSystem || (r.constant[a] && (!binary || r.constant[b]));
  if (constant) {
    r.slot[at] = RecConstant(g_m.slots[at]);
    return;
  }
  const uint16_t dst = RecValue(false);
  Step* s = RecStep(op);
  if (!s) return;
  *s = {op, 0, dst, a, binary ? b : uint16_t{1}, 0};
  r.slot[at] = dst;
}

// Slot `at` now holds the value of argument-list function `op` over the
// `count` slots from `at` on.
void RecList(uint8_t op, int at, int count) {
  Recorder& r = *g_rec;
  bool constant = true;
  for (int i = 0; i < count; ++i) constant = constant && r.constant[r.slot[at + i]];
  if (constant) {
    r.slot[at] = RecConstant(g_m.slots[at]);
    return;
  }
  if (r.listArgs + count > kProgramListArgs) {
    r.failed = true;
    return;
  }
  const uint16_t first = r.listArgs;
  for (int i = 0; i < count; ++i) r.program->listArgs[r.listArgs++] = r.slot[at + i];
  const uint16_t dst = RecValue(false);
  Step* s = RecStep(op);
  if (!s) return;
  *s = {op, static_cast<uint8_t>(count), dst, first, 1, 0};
  r.slot[at] = dst;
}

// The number of an arithmetic operator token (0 *, 1 +, 2 -, 3 /), or -1.
int ArithmeticOf(uint8_t token) {
  switch (token) {
    case kTokMul:
      return 0;
    case kTokAdd:
      return 1;
    case kTokSub:
      return 2;
    case kTokDiv:
      return 3;
    default:
      return -1;
  }
}

// Encodes the recorded steps for running (see Step).
void ProgramEncode(Program& p) {
  // How often each value is read; 2 stands for more.
  uint8_t reads[kProgramValues] = {};
  auto read = [&](uint16_t i) { reads[i] = reads[i] < 2 ? reads[i] + 1 : 2; };
  for (int i = 0; i < p.stepCount; ++i) {
    const Step& s = p.steps[i];
    if (s.count) {
      for (int k = 0; k < s.count; ++k) read(p.listArgs[s.a + k]);
    } else {
      read(s.a);
      read(s.b);
    }
  }
  read(p.result);

  int n = 0;
  for (int i = 0; i < p.stepCount; ++i) {
    Step s = p.steps[i];
    const int f = ArithmeticOf(s.op);
    if (f >= 0 && i + 1 < p.stepCount && reads[s.dst] == 1) {
      const Step& t = p.steps[i + 1];
      const int g = ArithmeticOf(t.op);
      if (g >= 0 && (t.a == s.dst) != (t.b == s.dst)) {
        const bool right = t.b == s.dst;
        s = {static_cast<uint8_t>(kStepPair + 8 * f + 2 * g + (right ? 1 : 0)), 0, t.dst, s.a, s.b, right ? t.a : t.b};
        ++i;
      }
    }
    p.steps[n++] = s;
  }
  p.stepCount = static_cast<uint16_t>(n);

  // The previous step's result is named 0.
  for (int i = 1; i < n; ++i) {
    Step& s = p.steps[i];
    const uint16_t previous = p.steps[i - 1].dst;
    if (s.count) continue;
    if (s.op >= kStepPair) {
      if (s.a == previous) s.a = 0;
      if (s.b == previous) s.b = 0;
      if (s.c == previous) s.c = 0;
      continue;
    }
    if (s.a == previous) s.a = 0;
    if (s.b == previous) s.b = 0;
  }
  for (int i = 0; i < n; ++i) {
    Step& s = p.steps[i];
    const int f = ArithmeticOf(s.op);
    if (f >= 0) s.op = static_cast<uint8_t>(kStepMul + 4 * f + (s.a == 0 ? 1 : 0) + (s.b == 0 ? 2 : 0));
  }
}

Code Run(Loop& f, double* result);

// Applies a formula call: the slot below the k arguments holds the callee's
// code and becomes the callee's frame.
Code ApplyCall(const Loop& f) {
  Machine& m = g_m;
  int k = m.comma + 1;
  m.comma = 0;
  int frame = static_cast<int>(m.sp - m.slots) - k - 1;
  if (frame < f.floor) return kFaultSlot;
  double stored = m.slots[frame];
  int32_t code = stored >= INT32_MIN && stored <= INT32_MAX ? static_cast<int32_t>(stored) : 0;
  // A code computed from variables could name another callee next time.
  if (g_rec && !g_rec->constant[g_rec->slot[frame]]) g_rec->failed = true;
  if (code == 0) return NotFound(code);
  int slot;
  if (Code c = FormulaCacheLoad(code, &slot); c != kDone) {
    if (c == kMsgCallsTooComplex || c == kOutOfMemory) return c;
    return NotFound(code);
  }
  FormulaView callee = FormulaViewOfRecord(FormulaCacheRecord(slot));
  int n = FormulaViewVarCount(callee);
  if (k != n) {
    char name[kFormulaNameSize];
    NameOf(callee, true, name);
    FormulaCacheRelease(slot);
    return WrongCount(*f.view, name, n);
  }

  m.slots[frame] = frame - f.frame;  // the link back to the caller's frame
  Loop inner = {&callee, FormulaViewStream(callee), callee.streamSize, frame, k, frame + k + 1, 0};
  double r;
  Code c = Run(inner, &r);
  FormulaCacheRelease(slot);
  if (c != kDone) {
    if (!CodeIsFault(c)) ArgsName(callee, true);
    return c;
  }
  if (g_rec && !g_rec->failed) {
    Recorder& rec = *g_rec;
    Program& p = *rec.program;
    bool known = false;
    for (int i = 0; i < p.calleeCount; ++i) known = known || (p.callees[i].code == code && p.callees[i].slot == slot);
    if (!known && p.calleeCount >= kProgramCallees) rec.failed = true;
    if (!known && !rec.failed) p.callees[p.calleeCount++] = {code, static_cast<int8_t>(slot)};
    rec.slot[frame] = rec.result;
  }
  // The arguments arrived in the caller's units, so the result stays in them:
  // the callee's own Smart Units convert nothing in a call.
  m.sp = m.slots + frame;
  *m.sp++ = r;
  return kDone;
}

// The value of one-argument function t (51-72) at x; only UNITSYSTEM reads
// the loop.
inline double FunctionOne(const Loop* f, uint8_t t, double x) {
  switch (t) {
    case kTokQuantity:
      return FormulaQuantity(x);
    case kTokRound:
      return FormulaRound(x);
    case kTokRoundUp:
      return FormulaRoundUp(x);
    case kTokRoundDown:
      return FormulaRoundDown(x);
    case kTokSin:
      return FormulaSin(x);
    case kTokCos:
      return FormulaCos(x);
    case kTokTan:
      return FormulaTan(x);
    case kTokArcSin:
      return FormulaArcSin(x);
    case kTokArcCos:
      return FormulaArcCos(x);
    case kTokArcTan:
      return FormulaArcTan(x);
    case kTokAbs:
      return std::fabs(x);
    case kTokSqrt:
      return std::sqrt(x);
    case kTokLog:
      return FormulaLog(x);
    case kTokLog10:
      return FormulaLog10(x);
    case kTokExp:
      return std::exp(x);
    default:
      return LoopMetric(*f) ? 1 : 0;  // UNITSYSTEM: the argument is ignored
  }
}

// The value of argument-list function t over `count` arguments.
inline double FunctionList(uint8_t t, const double* a, int count) {
  switch (t) {
    case kTokSelect:
      return FormulaSelect(a, count);
    case kTokMaximum:
      return FormulaMaximum(a, count);
    case kTokMinimum:
      return FormulaMinimum(a, count);
    case kTokSum:
      return FormulaSum(a, count);
    case kTokAverage:
      return FormulaAverage(a, count);
    default:
      return FormulaSelectIf(a, count);
  }
}

// The value of x in the unit whose code was pushed as the number `code`, in
// base units; a number that names no table entry leaves x unchanged.
inline double UnitOfNumber(double x, double code) {
  return UnitCodeToBase(code >= 0 && code < kUnitTableSize ? static_cast<unsigned>(code) : kUnitTableSize, x);
}

// The value of binary operator `top` (fast kind `fast`) on l and r.
inline double Binary(uint8_t fast, uint8_t top, double l, double r) {
  switch (fast) {
    case kFastMul:
      return l * r;
    case kFastAdd:
      return l + r;
    case kFastSub:
      return l - r;
    case kFastDiv:
      return FormulaDivide(l, r);
    default:
      break;
  }
  switch (top) {
    case kTokPower:
      return std::pow(l, r);
    case kTokEq:
      return l == r ? 1 : 0;
    case kTokNe:
    case kTokBangEq:
      return l != r ? 1 : 0;
    case kTokLt:
      return l < r ? 1 : 0;
    case kTokGt:
      return l > r ? 1 : 0;
    case kTokLe:
      return l <= r ? 1 : 0;
    case kTokGe:
      return l >= r ? 1 : 0;
    case kTokAndAnd:
    case kTokAnd:
      return l != 0 && r != 0 ? 1 : 0;
    default:  // || Or
      return l != 0 || r != 0 ? 1 : 0;
  }
}

// Applies the waiting token t, already popped from the operator stack, on the
// stacks as m.sp and m.op give them: every token the loop does not apply
// itself.
Code Apply(const Loop& f, uint8_t t) {
  Machine& m = g_m;
  const OpRow& row = Op(t);
  if (TokenIsReserved(t)) return kMsgFormulaIncompatible;

  if (row.kind == kKindStack) {
    if (t == kTokComma) {
      ++m.comma;
    } else if (t == kTokClose || t == kTokFuncParen || t == kTokCallParen) {
      // ")" applies the opening token below it, which applies the function
      // or call below it: follow the chain, then apply what ends it. Taking
      // the loop's own start token leaves its operator stack empty.
      uint8_t below = t;
      do {
        if (m.op >= m.bytes + f.opStart) return kFaultOperatorsEmpty;
        below = *m.op++;
      } while (below == kTokClose || below == kTokFuncParen || below == kTokCallParen);
      return Apply(f, below);
    }
    return kDone;  // end, "(": nothing to do
  }
  if (row.kind == kKindCall) return ApplyCall(f);

  bool function = t >= kTokFirstFunction;
  int count = 0;
  if (function) {
    count = m.comma + 1;
    m.comma = 0;
    if (row.kind > 0 && count != row.kind) {
      return WrongCount(*f.view, kFormulaFunctionNames[t - kTokFirstFunction], row.kind);
    }
  }

  if (row.kind == kKindList) {
    if (m.sp - count < m.slots + f.floor) return kFaultSlot;
    double r = FunctionList(t, m.sp - count, count);
    m.sp -= count;
    *m.sp++ = r;
    if (g_rec) RecList(t, static_cast<int>(m.sp - 1 - m.slots), count);
    return kDone;
  }

  if (row.kind == 1) {
    if (m.sp <= m.slots + f.floor) return kFaultOperandsEmpty;
    double& x = m.sp[-1];
    if (t == kTokNeg) {
      x = -x;
    } else if (t == kTokBang || t == kTokNot) {
      x = x == 0 ? 1 : 0;
    } else {
      x = FunctionOne(&f, t, x);
    }
    if (g_rec) RecApply(t, static_cast<int>(m.sp - 1 - m.slots), false);
    return kDone;
  }

  if (row.kind == 2) {
    if (m.sp - 2 < m.slots + f.floor) return kFaultOperandsEmpty;
    double right = *--m.sp;
    double& x = m.sp[-1];
    double left = x;
    const uint8_t fast = kPrec.fast[t];
    const int at = static_cast<int>(m.sp - 1 - m.slots);
    if (fast >= kFastMul && fast <= kFastOtherBinary) {
      x = Binary(fast, t, left, right);
      if (g_rec) RecApply(t, at, true);
      return kDone;
    }
    switch (t) {
      case kTokUnit:
        x = UnitOfNumber(left, right);
        break;
      case kTokRemainder:
        x = FormulaRemainder(left, right);
        break;
      case kTokUnitSelect:
        x = LoopMetric(f) ? right : left;
        // The formula's unit system is part of what a program matches: the
        // choice is made once.
        if (g_rec) g_rec->slot[at] = g_rec->slot[LoopMetric(f) ? at + 1 : at];
        return kDone;
      default:
        return kFaultKind;
    }
    if (g_rec) RecApply(t, at, true);
    return kDone;
  }
  return kFaultKind;
}

// A little-endian operand (the host is little-endian, see code.h).
inline uint32_t ReadLe(const uint8_t* p, int size) {
  if (size == 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The token loop over one formula's stream. On success *result is the value
// left on top of the loop's operands and the loop's start token is gone.
//
// The stack tops live in registers; the tokens the loop does not apply itself
// go to Apply with the tops handed over through g_m.
Code Run(Loop& f, double* result) {
  const uint8_t* const s = f.stream;
  // A valid header passes inline; anything else gets its code from the one
  // validation every reader shares.
  if (FormulaViewStreamLength(*f.view) == 0 || s[0] != kTokVersion || s[1] == kTokVersion) {
    Code c = FormulaValidate(*f.view);
    if (c == kMsgFormulaEmpty) return kMsgFormulaNoExpression;
    if (c == kMsgFormulaHasError) return kMsgFormulaExpressionError;
    if (c != kDone) return c;
  }
  Machine& m = g_m;
  const double* const vars = m.slots + f.frame;  // variable n is vars[n]
  const unsigned count = static_cast<unsigned>(f.count);
  const double* const floor = m.slots + f.floor;
  const uint8_t* const end = s + f.capacity;
  double* sp = m.sp;
  uint8_t* op = m.op;
  int comma = m.comma;

  // The loop's own start token; the stream's, right after the version byte,
  // is the one it stands for.
  const uint8_t* p = s + (s[1] == kTokStart ? 2 : 1);
  if (op - 1 < reinterpret_cast<uint8_t*>(sp)) return kMsgCallsTooComplex;
  *--op = kTokStart;
  const uint8_t* const opStart = op;
  f.opStart = static_cast<int>(op - m.bytes);

  for (;;) {
    if (p >= end) return kFaultPastEnd;
    const uint8_t t = *p++;
    double x;

    if (t >= kTokStart) {
      if (t >= kTokFirstVariable) {
        const unsigned n = t - (kTokFirstVariable - 1);
        if (n > count) return t > kTokLastVariable ? kMsgFormulaCorruptToken : kFaultSlot;
        x = vars[n];
      } else {
        // An operator or function: apply what waits with a right precedence
        // of at least t's left precedence, then wait. The start token below
        // stops every token but the end (left precedence 0), which pops it
        // and ends the loop.
        const uint8_t left = kPrec.left[t];
        uint8_t top;
        while (kPrec.right[top = *op] >= left) {
          ++op;
          const uint8_t fast = kPrec.fast[top];
          if (fast >= kFastMul && fast <= kFastOtherBinary) {
            if (sp - 2 < floor) return kFaultOperandsEmpty;
            const double r = *--sp;
            sp[-1] = Binary(fast, top, sp[-1], r);
            if (g_rec) [[unlikely]]
              RecApply(top, static_cast<int>(sp - 1 - m.slots), true);
            continue;
          }
          if (fast == kFastClose) {
            // ")" applies the opening token below it, which applies the
            // function below it: grouping and one-argument functions here,
            // everything else in Apply.
            if (op >= opStart) return kFaultOperatorsEmpty;
            const uint8_t below = *op;
            if (below == kTokParen) {
              ++op;
              continue;
            }
            if (below == kTokFuncParen && op + 1 < opStart) {
              const uint8_t fn = op[1];
              const int kind = FormulaTokenIsFunction(fn) ? Op(fn).kind : 0;
              const int n = comma + 1;
              if (kind == 1 && n == 1 && sp > floor) {
                op += 2;
                comma = 0;
                sp[-1] = FunctionOne(&f, fn, sp[-1]);
                if (g_rec) [[unlikely]]
                  RecApply(fn, static_cast<int>(sp - 1 - m.slots), false);
                continue;
              }
              if (kind == kKindList && sp - n >= floor) {
                op += 2;
                comma = 0;
                const double r = FunctionList(fn, sp - n, n);
                sp -= n;
                *sp++ = r;
                if (g_rec) [[unlikely]]
                  RecList(fn, static_cast<int>(sp - 1 - m.slots), n);
                continue;
              }
            }
          } else if (fast == kFastComma) {
            ++comma;
            continue;
          } else if (fast == kFastUnit) {
            if (sp - 2 < floor) return kFaultOperandsEmpty;
            --sp;
            sp[-1] = UnitOfNumber(sp[-1], sp[0]);
            if (g_rec) [[unlikely]]
              RecApply(kTokUnit, static_cast<int>(sp - 1 - m.slots), true);
            continue;
          } else if (fast == kFastNeg) {
            if (sp <= floor) return kFaultOperandsEmpty;
            sp[-1] = -sp[-1];
            if (g_rec) [[unlikely]]
              RecApply(kTokNeg, static_cast<int>(sp - 1 - m.slots), false);
            continue;
          }
          if (fast == kFastStart) {
            if (sp <= floor) return kFaultOperandsEmpty;
            *result = sp[-1];
            if (g_rec) [[unlikely]] {
              g_rec->result = g_rec->slot[sp - 1 - m.slots];
              g_rec->length = static_cast<int>(p - s);
            }
            m.sp = sp;
            m.op = op;
            m.comma = comma;
            return kDone;
          }
          m.sp = sp;
          m.op = op;
          m.comma = comma;
          if (Code c = Apply(f, top); c != kDone) [[unlikely]]
            return c;
          sp = m.sp;
          op = m.op;
          comma = m.comma;
        }
        if (op - 1 < reinterpret_cast<uint8_t*>(sp)) return kMsgCallsTooComplex;
        *--op = t;
        continue;
      }
    } else {
      switch (t) {
        case kTokInt8:
          if (p >= end) return kFaultPastEnd;
          x = *p++;
          break;
        case kTokNothing:
          continue;
        case kTokReal: {
          if (end - p < 4) return kFaultPastEnd;
          uint32_t bits = ReadLe(p, 4);
          float v;
          std::memcpy(&v, &bits, 4);
          x = v;
          p += 4;
          break;
        }
        case kTokInt16:
        case kTokInt32: {
          int size = FormulaOperandSize(t);
          if (end - p < size) return kFaultPastEnd;
          x = ReadLe(p, size);
          p += size;
          break;
        }
        case kTokIndex8:
        case kTokIndex16: {
          int size = FormulaOperandSize(t);
          if (end - p < size) return kFaultPastEnd;
          p += size;
          continue;
        }
        case kTokPi:
          x = kFormulaPi;
          break;
        default:
          return kMsgFormulaCorruptToken;
      }
    }
    if (reinterpret_cast<uint8_t*>(sp + 1) > op) return kMsgCallsTooComplex;
    if (g_rec) [[unlikely]] {
      const int at = static_cast<int>(sp - m.slots);
      g_rec->slot[at] = t >= kTokFirstVariable ? g_rec->slot[f.frame + (t - (kTokFirstVariable - 1))] : RecConstant(x);
    }
    *sp++ = x;
  }
}

// ---- Running a program --------------------------------------------------------------------------------------------

// The program slot for a stream: by the stream's address.
Program* ProgramSlot(const uint8_t* stream) {
  const uint64_t h = (reinterpret_cast<uintptr_t>(stream) >> 3) * 0x9E3779B97F4A7C15ull;
  return &g_programs[h >> 61];
}
static_assert(kPrograms == 8);

// Whether the unit field stored at `at` is `u` (read in place: no copy).
inline bool UnitSame(const UnitField& u, const void* at) {
  static_assert(sizeof u == 6);
  uint32_t a, b;
  uint16_t c, d;
  std::memcpy(&a, &u, 4);
  std::memcpy(&b, at, 4);
  std::memcpy(&c, reinterpret_cast<const uint8_t*>(&u) + 4, 2);
  std::memcpy(&d, static_cast<const uint8_t*>(at) + 4, 2);
  return ((a ^ b) | (c ^ d)) == 0;
}

// Whether the n bytes at a and b are the same. Streams are short: whole
// 16-byte blocks, the last one ending at n; below 16 bytes two words.
inline bool BytesSame(const uint8_t* a, const uint8_t* b, int n) {
  auto word = [](const uint8_t* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
  };
  if (n < 8) {
    uint64_t diff = 0;
    for (int i = 0; i < n; ++i) diff |= a[i] ^ b[i];
    return diff == 0;
  }
  if (n <= 16) return ((word(a) ^ word(b)) | (word(a + n - 8) ^ word(b + n - 8))) == 0;
#if defined(__SSE2__)
  auto block = [](const uint8_t* x, const uint8_t* y) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(u, v)) == 0xFFFF;
  };
  if (!block(a + n - 16, b + n - 16)) return false;
  for (int i = 0; i + 16 < n; i += 16) {
    if (!block(a + i, b + i)) return false;
  }
  return true;
#else
  uint64_t diff = word(a + n - 8) ^ word(b + n - 8);
  for (int i = 0; i + 8 < n; i += 8) diff |= word(a + i) ^ word(b + i);
  return diff == 0;
#endif
}

// The matching program for `v`, or null.
inline Program* ProgramFind(const FormulaView& v, int n, bool smart) {
  if (!g_programs) return nullptr;
  const uint8_t* s = FormulaViewStream(v);
  Program& p = *ProgramSlot(s);
  if (p.stream != s || p.capacity != v.streamSize || p.vars != n || p.smart != smart) return nullptr;
  if (!UnitSame(p.unit, v.base + v.unitAt) || FormulaViewStreamLength(v) == 0) return nullptr;
  if (!BytesSame(p.bytes, s, p.length)) return nullptr;
  if (smart) {
    for (int i = 1; i <= n; ++i) {
      if (!UnitSame(p.varUnits[i - 1], FormulaViewVarField(v, i) + kFormulaNameSize)) return nullptr;
    }
  }
  if (p.calleeCount != 0 && p.cacheStamp != FormulaCacheStamp()) return nullptr;
  return &p;
}

// An argument-list step: its arguments gathered, out of the loop's way.
[[gnu::noinline]] double ProgramList(const Program& p, const Step& s) {
  double args[kProgramListArgs];
  for (int i = 0; i < s.count; ++i) args[i] = p.values[p.listArgs[s.a + i]];
  return FunctionList(s.op, args, s.count);
}

// Any step but the arithmetic ones, on its operand values.
[[gnu::noinline]] double ProgramOther(const Program& p, const Step& s, double a, double b) {
  switch (s.op) {
    case kTokPower:
    case kTokEq:
    case kTokNe:
    case kTokLt:
    case kTokGt:
    case kTokLe:
    case kTokGe:
    case kTokAndAnd:
    case kTokOrOr:
    case kTokBangEq:
    case kTokAnd:
    case kTokOr:
      return Binary(kFastOtherBinary, s.op, a, b);
    case kTokUnit:
      return UnitOfNumber(a, b);
    case kTokRemainder:
      return FormulaRemainder(a, b);
    case kTokNeg:
      return -a;
    case kTokBang:
    case kTokNot:
      return a == 0 ? 1 : 0;
    case kTokSelect:
    case kTokMaximum:
    case kTokMinimum:
    case kTokSum:
    case kTokAverage:
    case kTokSelectIf:
      return ProgramList(p, s);
    default:  // a one-argument function other than UNITSYSTEM
      return FunctionOne(nullptr, s.op, a);
  }
}

// The program's result for the variable values in values[1..6].
[[gnu::always_inline]] inline double ProgramRun(Program& p) {
  double* const x = p.values;
  const Step* s = p.steps;
  const Step* const end = s + p.stepCount;
  double r = 0;  // the previous step's result
  for (; s != end; ++s) {
    switch (s->op) {
      // Each way of naming the two operands, for one operator.
#define TARVIK_ARITHMETIC(code, value)     \
  case code: {                             \
    const double a = x[s->a], b = x[s->b]; \
    r = value;                             \
    break;                                 \
  }                                        \
  case code + 1: {                         \
    const double a = r, b = x[s->b];       \
    r = value;                             \
    break;                                 \
  }                                        \
  case code + 2: {                         \
    const double a = x[s->a], b = r;       \
    r = value;                             \
    break;                                 \
  }                                        \
  case code + 3: {                         \
    const double a = r, b = r;             \
    r = value;                             \
    break;                                 \
  }
      TARVIK_ARITHMETIC(kStepMul, a * b)
      TARVIK_ARITHMETIC(kStepAdd, a + b)
      TARVIK_ARITHMETIC(kStepSub, a - b)
      TARVIK_ARITHMETIC(kStepDiv, FormulaDivide(a, b))
#undef TARVIK_ARITHMETIC
      // A pair: m from the first operator, then m with c.
#define TARVIK_PAIR(f, first, g, second)                         \
  case kStepPair + 8 * f + 2 * g: {                              \
    const double a = s->a ? x[s->a] : r, b = s->b ? x[s->b] : r; \
    const double m = first;                                      \
    const double c = s->c ? x[s->c] : r;                         \
    {                                                            \
      const double a = m, b = c;                                 \
      r = second;                                                \
    }                                                            \
    break;                                                       \
  }                                                              \
  case kStepPair + 8 * f + 2 * g + 1: {                          \
    const double a = s->a ? x[s->a] : r, b = s->b ? x[s->b] : r; \
    const double m = first;                                      \
    const double c = s->c ? x[s->c] : r;                         \
    {                                                            \
      const double a = c, b = m;                                 \
      r = second;                                                \
    }                                                            \
    break;                                                       \
  }
#define TARVIK_PAIRS(f, first)                         \
  TARVIK_PAIR(f, first, 0, a * b)                      \
  TARVIK_PAIR(f, first, 1, a + b)                      \
  TARVIK_PAIR(f, first, 2, a - b)                      \
  TARVIK_PAIR(f, first, 3, FormulaDivide(a, b))
      TARVIK_PAIRS(0, a * b)
      TARVIK_PAIRS(1, a + b)
      TARVIK_PAIRS(2, a - b)
      TARVIK_PAIRS(3, FormulaDivide(a, b))
#undef TARVIK_PAIRS
#undef TARVIK_PAIR
      // The usual one-argument functions, without the call.
      case kTokRoundUp:
        r = FormulaRoundUp(s->a ? x[s->a] : r);
        break;
      case kTokRoundDown:
        r = FormulaRoundDown(s->a ? x[s->a] : r);
        break;
      case kTokRound:
        r = FormulaRound(s->a ? x[s->a] : r);
        break;
      case kTokQuantity:
        r = FormulaQuantity(s->a ? x[s->a] : r);
        break;
      case kTokNeg:
        r = -(s->a ? x[s->a] : r);
        break;
      default:
        r = ProgramOther(p, *s, s->a ? x[s->a] : r, s->b ? x[s->b] : r);
        break;
    }
    x[s->dst] = r;
  }
  return x[p.result];
}

// Evaluates through a matching program; false when there is none.
inline bool EvaluateByProgram(const FormulaView& v, double* block) {
  const bool smart = (FormulaViewFlags(v) & kFormulaSmartUnits) != 0;
  const int n = FormulaViewVarCount(v);
  Program* p = ProgramFind(v, n, smart);
  if (!p) return false;
  // One value at a time: the caller has just stored them one at a time, and
  // a wider load over two such stores waits for both to reach the cache.
  const volatile double* const in = block;
  if (smart) {
    for (int i = 1; i <= n; ++i) p->values[i] = in[i] * p->varFactors[i - 1];
    block[0] = ProgramRun(*p) / p->unitFactor;
  } else {
    for (int i = 1; i <= n; ++i) p->values[i] = in[i];
    block[0] = ProgramRun(*p);
  }
  return true;
}

// Reads the stream; with `record`, records a successful run as the stream's
// program.
[[gnu::noinline]] Code EvaluateStream(const FormulaView& v, double* block, bool record) {
  Machine& m = g_m;
  const uint32_t flags = FormulaViewFlags(v);
  const bool smart = (flags & kFormulaSmartUnits) != 0;
  const int n = FormulaViewVarCount(v);

  // Without the program block (no memory) every evaluation reads the stream.
  Program* program = nullptr;
  if (record) {
    if (!g_programsTried) {
      g_programsTried = true;
      g_programs = static_cast<Program*>(MemAllocZero(sizeof(Program) * kPrograms));
    }
    if (g_programs) {
      // This run replaces whatever the slot held.
      program = ProgramSlot(FormulaViewStream(v));
      program->stream = nullptr;
    }
  }

  m.op = m.bytes + kFormulaEvalStackBytes;
  m.comma = 0;
  m.argsFilled = false;

  // The frame slot (no previous frame), then the variables.
  m.slots[0] = 0;
  for (int i = 1; i <= n; ++i) {
    double x = block[i];
    if (smart) x *= SmartFactor(FormulaViewVarUnit(v, i));
    m.slots[i] = x;
  }
  m.sp = m.slots + n + 1;

  Recorder rec;
  if (program) {
    program->stepCount = 0;
    program->calleeCount = 0;
    rec.program = program;
    rec.failed = false;
    rec.values = kFirstFreeValue;
    rec.listArgs = 0;
    for (int i = 0; i < kFirstFreeValue; ++i) {
      rec.slot[i] = static_cast<uint16_t>(i);
      rec.constant[i] = false;
    }
    g_rec = &rec;
  }
  Loop top = {&v, FormulaViewStream(v), v.streamSize, 0, n, n + 1, 0};
  double r;
  Code c = Run(top, &r);
  g_rec = nullptr;
  if (c == kDone) {
    // A callee pushed out of the cache by a later one would be read again
    // next time: such a run is not kept.
    for (int i = 0; program && !rec.failed && i < program->calleeCount; ++i) {
      if (!FormulaCacheHolds(program->callees[i].code, program->callees[i].slot)) rec.failed = true;
    }
    if (program && !rec.failed) {
      Program& p = *program;
      std::memcpy(p.bytes, top.stream, rec.length);
      p.length = static_cast<uint16_t>(rec.length);
      p.capacity = v.streamSize;
      p.vars = static_cast<uint8_t>(n);
      p.smart = smart;
      p.result = rec.result;
      p.cacheStamp = FormulaCacheStamp();
      p.unit = FormulaViewUnit(v);
      p.unitFactor = SmartFactor(p.unit);
      for (int i = 1; i <= n; ++i) {
        p.varUnits[i - 1] = FormulaViewVarUnit(v, i);
        p.varFactors[i - 1] = SmartFactor(p.varUnits[i - 1]);
      }
      ProgramEncode(p);
      p.stream = top.stream;
    }
    block[0] = smart ? r / SmartFactor(FormulaViewUnit(v)) : r;
    return kDone;
  }
  if (CodeIsFault(c)) {
    ArgsBegin();
    FormulaArgSetNumber(0, c);
    return kMsgEvaluatorInternal;
  }
  ArgsName(v, false);
  return c;
}

// The stack block, allocated at the first evaluation.
bool StackReady() {
  if (g_m.bytes) return true;
  g_m.bytes = static_cast<uint8_t*>(MemAlloc(kFormulaEvalStackBytes));
  g_m.slots = reinterpret_cast<double*>(g_m.bytes);
  return g_m.bytes != nullptr;
}

}  // namespace

Code FormulaEvaluate(const FormulaView& v, double* block) {
  // A program exists only after a run on the stack block, and goes with it.
  if (EvaluateByProgram(v, block)) return kDone;
  if (!StackReady()) return kOutOfMemory;
  return EvaluateStream(v, block, true);
}

Code FormulaEvaluateStream(const FormulaView& v, double* block) {
  if (!StackReady()) return kOutOfMemory;
  return EvaluateStream(v, block, false);
}

Code FormulaCheckAndEvaluate(const FormulaView& v, double* block) {
  FormulaArgsClear();
  if (Code c = FormulaCheckCalls(v, kCheckRecursive); c != kDone) return c;
  return FormulaEvaluate(v, block);
}

void FormulaEvalRelease() {
  MemFree(g_m.bytes);
  g_m = {};
  MemFree(g_programs);
  g_programs = nullptr;
  g_programsTried = false;
}

#include "formula/formula_eval.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "formula/formula_args.h"
#include "formula/formula_builtins.h"
#include "formula/formula_cache.h"
#include "formula/formula_format.h"
#include "formula/formula_stream.h"
#include "formula/units.h"
#include "platform/os/format.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"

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
  double* slots;   // the block as operands
  uint8_t* bytes;  // the block as bytes
  int sp;          // operand slots in use
  int op;          // byte offset of the operator on top; kFormulaEvalStackBytes when none
  int comma;       // argument separators applied since the last function application
};

Machine g_m;

// One running token loop: the formula whose stream it reads and the part of
// the stacks it owns. It pops no operand below `floor` (its frame and
// variables) and no operator at or above `opFloor` (its caller's).
struct Loop {
  const FormulaView* view;
  const uint8_t* stream;
  int capacity;
  int frame;    // slot of the frame
  int count;    // values above the frame: the variables
  int floor;    // frame + count + 1
  int opFloor;  // operator offset when the loop started
  bool metric;  // the formula's unit has selector Metric
};

// The factor that brings a value in the field's current unit to base units:
// the Metric code's when the selector is Metric, else the English code's
// (a custom unit has factor 1).
double SmartFactor(const UnitField& u) {
  return UnitCodeFactor(UnitFieldCurrentCode(u, UnitFieldIsMetric(u) ? kUnitWhichMetric : kUnitWhichEnglish));
}

// The formula's name into the first argument slot when it is still empty; a
// callee without a name is named by its code.
void NameFailure(const FormulaView& v) {
  if (!FormulaArgIsEmpty(0)) return;
  char name[kFormulaNameSize];
  FormulaViewName(v, name, sizeof name);
  FormulaArgSet(0, name);
}

void NameCallee(const FormulaView& v, char (&out)[kFormulaNameSize]) {
  FormulaViewName(v, out, sizeof out);
  if (out[0] == '\0') Format(out, sizeof out, "<Formula %ld>", static_cast<long>(FormulaViewCode(v)));
}

// 650: `callee` called with the wrong number of arguments from `v`.
Code WrongCount(const FormulaView& v, const char* callee, int expected) {
  char name[kFormulaNameSize];
  FormulaViewName(v, name, sizeof name);
  FormulaArgSet(0, name);
  FormulaArgSet(1, callee);
  FormulaArgSetNumber(2, expected);
  return kMsgWrongArgumentCount;
}

inline Code Push(double x) {
  Machine& m = g_m;
  if ((m.sp + 1) * 8 > m.op) return kMsgCallsTooComplex;
  m.slots[m.sp++] = x;
  return kDone;
}

inline Code PushOp(uint8_t t) {
  Machine& m = g_m;
  if (m.op - 1 < m.sp * 8) return kMsgCallsTooComplex;
  m.bytes[--m.op] = t;
  return kDone;
}

Code Run(const Loop& f, double* result);

// Applies a formula call: the slot below the k arguments holds the callee's
// code and becomes the callee's frame.
Code ApplyCall(const Loop& f) {
  Machine& m = g_m;
  int k = m.comma + 1;
  m.comma = 0;
  int frame = m.sp - k - 1;
  if (frame < f.floor) return kFaultSlot;
  double stored = m.slots[frame];
  int32_t code = stored >= INT32_MIN && stored <= INT32_MAX ? static_cast<int32_t>(stored) : 0;
  if (code == 0) {
    FormulaArgSetNumber(0, code);
    return kMsgFormulaCodeNotFound;
  }
  int slot;
  if (Code c = FormulaCacheLoad(code, &slot); c != kDone) {
    if (c == kMsgCallsTooComplex || c == kOutOfMemory) return c;
    FormulaArgSetNumber(0, code);
    return kMsgFormulaCodeNotFound;
  }
  FormulaView callee = FormulaViewOfRecord(FormulaCacheRecord(slot));
  int n = FormulaViewVarCount(callee);
  if (k != n) {
    char name[kFormulaNameSize];
    NameCallee(callee, name);
    FormulaCacheRelease(slot);
    return WrongCount(*f.view, name, n);
  }

  m.slots[frame] = frame - f.frame;  // the link back to the caller's frame
  Loop inner = {&callee,
                FormulaViewStream(callee),
                callee.streamSize,
                frame,
                k,
                frame + k + 1,
                m.op,
                UnitFieldIsMetric(FormulaViewUnit(callee)) != 0};
  double r;
  Code c = Run(inner, &r);
  FormulaCacheRelease(slot);
  if (c != kDone) {
    if (!CodeIsFault(c) && FormulaArgIsEmpty(0)) {
      char name[kFormulaNameSize];
      NameCallee(callee, name);
      FormulaArgSet(0, name);
    }
    return c;
  }
  // The arguments arrived in the caller's units, so the result stays in them:
  // the callee's own Smart Units convert nothing in a call.
  m.sp = frame;
  m.slots[m.sp++] = r;
  return kDone;
}

// Applies the waiting token t, already popped from the operator stack.
Code Apply(const Loop& f, uint8_t t) {
  Machine& m = g_m;
  const OpRow& row = Op(t);
  if (TokenIsReserved(t)) return kMsgFormulaIncompatible;

  if (row.kind == kKindStack) {
    if (t == kTokComma) {
      ++m.comma;
    } else if (t == kTokClose || t == kTokFuncParen || t == kTokCallParen) {
      // ")" applies the opening token below it, which applies the function
      // or call below it: follow the chain, then apply what ends it.
      uint8_t below = t;
      do {
        if (m.op >= f.opFloor) return kFaultOperatorsEmpty;
        below = m.bytes[m.op++];
      } while (below == kTokClose || below == kTokFuncParen || below == kTokCallParen);
      return Apply(f, below);
    }
    return kDone;  // start, end, "(": nothing to do
  }
  if (row.kind == kKindCall) return ApplyCall(f);

  bool function = t >= kTokFirstFunction;
  int count = 0;
  if (function) {
    count = m.comma + 1;
    m.comma = 0;
    if (row.kind > 0 && count != row.kind)
      return WrongCount(*f.view, kFormulaFunctionNames[t - kTokFirstFunction], row.kind);
  }

  if (row.kind == kKindList) {
    if (m.sp - count < f.floor) return kFaultSlot;
    const double* a = m.slots + m.sp - count;
    double r;
    switch (t) {
      case kTokSelect:
        r = FormulaSelect(a, count);
        break;
      case kTokMaximum:
        r = FormulaMaximum(a, count);
        break;
      case kTokMinimum:
        r = FormulaMinimum(a, count);
        break;
      case kTokSum:
        r = FormulaSum(a, count);
        break;
      case kTokAverage:
        r = FormulaAverage(a, count);
        break;
      case kTokSelectIf:
        r = FormulaSelectIf(a, count);
        break;
      default:
        return kFaultKind;
    }
    m.sp -= count;
    m.slots[m.sp++] = r;
    return kDone;
  }

  if (row.kind == 1) {
    if (m.sp <= f.floor) return kFaultOperandsEmpty;
    double& x = m.slots[m.sp - 1];
    switch (t) {
      case kTokNeg:
        x = -x;
        break;
      case kTokBang:
      case kTokNot:
        x = x == 0 ? 1 : 0;
        break;
      case kTokQuantity:
        x = FormulaQuantity(x);
        break;
      case kTokRound:
        x = FormulaRound(x);
        break;
      case kTokRoundUp:
        x = FormulaRoundUp(x);
        break;
      case kTokRoundDown:
        x = FormulaRoundDown(x);
        break;
      case kTokSin:
        x = FormulaSin(x);
        break;
      case kTokCos:
        x = FormulaCos(x);
        break;
      case kTokTan:
        x = FormulaTan(x);
        break;
      case kTokArcSin:
        x = FormulaArcSin(x);
        break;
      case kTokArcCos:
        x = FormulaArcCos(x);
        break;
      case kTokArcTan:
        x = FormulaArcTan(x);
        break;
      case kTokAbs:
        x = std::fabs(x);
        break;
      case kTokSqrt:
        x = std::sqrt(x);
        break;
      case kTokLog:
        x = FormulaLog(x);
        break;
      case kTokLog10:
        x = FormulaLog10(x);
        break;
      case kTokExp:
        x = std::exp(x);
        break;
      case kTokUnitSystem:
        x = f.metric ? 1 : 0;
        break;
      default:
        return kFaultKind;
    }
    return kDone;
  }

  if (row.kind == 2) {
    if (m.sp - 2 < f.floor) return kFaultOperandsEmpty;
    double right = m.slots[--m.sp];
    double& x = m.slots[m.sp - 1];
    double left = x;
    switch (t) {
      case kTokPower:
        x = std::pow(left, right);
        break;
      case kTokMul:
        x = left * right;
        break;
      case kTokDiv:
        x = FormulaDivide(left, right);
        break;
      case kTokAdd:
        x = left + right;
        break;
      case kTokSub:
        x = left - right;
        break;
      case kTokEq:
        x = left == right ? 1 : 0;
        break;
      case kTokNe:
      case kTokBangEq:
        x = left != right ? 1 : 0;
        break;
      case kTokLt:
        x = left < right ? 1 : 0;
        break;
      case kTokGt:
        x = left > right ? 1 : 0;
        break;
      case kTokLe:
        x = left <= right ? 1 : 0;
        break;
      case kTokGe:
        x = left >= right ? 1 : 0;
        break;
      case kTokAndAnd:
      case kTokAnd:
        x = left != 0 && right != 0 ? 1 : 0;
        break;
      case kTokOrOr:
      case kTokOr:
        x = left != 0 || right != 0 ? 1 : 0;
        break;
      case kTokUnit: {
        // The code was pushed as a number; anything that names no table
        // entry leaves the value unchanged.
        unsigned code = right >= 0 && right < kUnitTableSize ? static_cast<unsigned>(right) : kUnitTableSize;
        x = UnitCodeToBase(code, left);
        break;
      }
      case kTokRemainder:
        x = FormulaRemainder(left, right);
        break;
      case kTokUnitSelect:
        x = f.metric ? right : left;
        break;
      default:
        return kFaultKind;
    }
    return kDone;
  }
  return kFaultKind;
}

uint32_t ReadLe(const uint8_t* p, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The token loop over one formula's stream. On success *result is the value
// left on top of the loop's operands.
Code Run(const Loop& f, double* result) {
  Machine& m = g_m;
  const uint8_t* s = f.stream;
  const int capacity = f.capacity;

  if (Code c = FormulaValidate(*f.view); c != kDone) {
    if (c == kMsgFormulaEmpty) return kMsgFormulaNoExpression;
    if (c == kMsgFormulaHasError) return kMsgFormulaExpressionError;
    return c;
  }

  // The loop's own start token; the stream's, right after the version byte,
  // is the one it stands for.
  int pos = 1;
  if (pos < capacity && s[pos] == kTokStart) ++pos;
  if (Code c = PushOp(kTokStart); c != kDone) return c;

  for (;;) {
    if (pos >= capacity) return kFaultPastEnd;
    uint8_t t = s[pos++];

    if (t >= kTokFirstVariable) {
      if (t > kTokLastVariable) return kMsgFormulaCorruptToken;
      int n = t - (kTokFirstVariable - 1);
      if (n > f.count) return kFaultSlot;
      if (Code c = Push(m.slots[f.frame + n]); c != kDone) return c;
      continue;
    }

    if (t < kTokStart) {
      double x;
      switch (t) {
        case kTokNothing:
          continue;
        case kTokReal: {
          if (capacity - pos < 4) return kFaultPastEnd;
          uint32_t bits = ReadLe(s + pos, 4);
          float v;
          std::memcpy(&v, &bits, 4);
          x = v;
          pos += 4;
          break;
        }
        case kTokInt8:
        case kTokInt16:
        case kTokInt32: {
          int size = FormulaOperandSize(t);
          if (capacity - pos < size) return kFaultPastEnd;
          x = ReadLe(s + pos, size);
          pos += size;
          break;
        }
        case kTokIndex8:
        case kTokIndex16: {
          int size = FormulaOperandSize(t);
          if (capacity - pos < size) return kFaultPastEnd;
          pos += size;
          continue;
        }
        case kTokPi:
          x = kFormulaPi;
          break;
        default:
          return kMsgFormulaCorruptToken;
      }
      if (Code c = Push(x); c != kDone) return c;
      continue;
    }

    // An operator or function: apply what waits with a right precedence of
    // at least t's left precedence; popping the start token ends the loop.
    const int left = Op(t).left;
    for (;;) {
      if (m.op >= f.opFloor) return kFaultOperatorsEmpty;
      uint8_t top = m.bytes[m.op];
      if (Op(top).right < left) break;
      ++m.op;
      if (top == kTokStart) {
        if (m.sp <= f.floor) return kFaultOperandsEmpty;
        *result = m.slots[m.sp - 1];
        return kDone;
      }
      if (Code c = Apply(f, top); c != kDone) return c;
    }
    if (Code c = PushOp(t); c != kDone) return c;
  }
}

}  // namespace

Code FormulaEvaluate(const FormulaView& v, double* block) {
  FormulaArgsClear();
  Machine& m = g_m;
  if (!m.bytes) {
    m.bytes = static_cast<uint8_t*>(MemAlloc(kFormulaEvalStackBytes));
    if (!m.bytes) return kOutOfMemory;
    m.slots = reinterpret_cast<double*>(m.bytes);
  }
  m.sp = 0;
  m.op = kFormulaEvalStackBytes;
  m.comma = 0;

  // The frame slot (no previous frame), then the variables.
  const uint32_t flags = FormulaViewFlags(v);
  const bool smart = (flags & kFormulaSmartUnits) != 0;
  const int n = FormulaViewVarCount(v);
  m.slots[m.sp++] = 0;
  for (int i = 1; i <= n; ++i) {
    double x = block[i];
    if (smart) x *= SmartFactor(FormulaViewVarUnit(v, i));
    m.slots[m.sp++] = x;
  }

  const UnitField unit = FormulaViewUnit(v);
  Loop top = {
      &v, FormulaViewStream(v), v.streamSize, 0, n, n + 1, kFormulaEvalStackBytes, UnitFieldIsMetric(unit) != 0};
  double r;
  Code c = Run(top, &r);
  m.sp = 0;
  m.op = kFormulaEvalStackBytes;
  if (c == kDone) {
    block[0] = smart ? r / SmartFactor(unit) : r;
    return kDone;
  }
  if (CodeIsFault(c)) {
    FormulaArgsClear();
    FormulaArgSetNumber(0, c);
    return kMsgEvaluatorInternal;
  }
  NameFailure(v);
  return c;
}

Code FormulaCheckAndEvaluate(const FormulaView& v, double* block) {
  FormulaArgsClear();
  if (Code c = FormulaCheckCalls(v, kCheckRecursive); c != kDone) return c;
  return FormulaEvaluate(v, block);
}

void FormulaEvalRelease() {
  MemFree(g_m.bytes);
  g_m = {};
}

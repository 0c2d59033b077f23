#include "formula/formula_eval.h"

#include <cstdint>
#include <cstring>

#include "formula/formula_args.h"
#include "formula/formula_cache.h"
#include "formula/formula_format.h"
#include "formula/formula_operators.h"
#include "formula/formula_program.h"
#include "formula/formula_stream.h"
#include "formula/units.h"
#include "platform/os/format.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"

// Every operation is rounded on its own, as a prepared program rounds it.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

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
// variables (it holds the distance in slots back to the previous frame), and
// variable n is the nth slot above it.

struct Machine {
  double* slots;    // the block as operands
  uint8_t* bytes;   // the block as bytes
  double* sp;       // next free operand slot
  uint8_t* op;      // the operator on top
  int comma;        // argument separators applied since the last function application
  bool argsFilled;  // this evaluation has set the message argument slots
  bool translate;   // this evaluation is translated into a program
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
  int read;     // when the loop ended: the stream bytes it read
  bool metric;  // the formula's unit has selector Metric (UNITSYSTEM, UNITSELECT)
};

bool ViewMetric(const FormulaView& v) { return UnitFieldIsMetric(FormulaViewUnit(v)) != 0; }

int At(const double* slot) { return static_cast<int>(slot - g_m.slots); }

bool OperandRoom() { return reinterpret_cast<uint8_t*>(g_m.sp + 1) <= g_m.op; }
bool OperatorRoom() { return g_m.op - 1 >= reinterpret_cast<uint8_t*>(g_m.sp); }

// ---- Message arguments --------------------------------------------------------------------------------------------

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
[[nodiscard]] Code WrongCount(const FormulaView& v, const char* callee, int expected) {
  char name[kFormulaNameSize];
  FormulaViewName(v, name, sizeof name);
  ArgsBegin();
  FormulaArgSet(0, name);
  FormulaArgSet(1, callee);
  FormulaArgSetNumber(2, expected);
  return kMsgWrongArgumentCount;
}

[[nodiscard]] Code NotFound(int32_t code) {
  ArgsBegin();
  FormulaArgSetNumber(0, code);
  return kMsgFormulaCodeNotFound;
}

// ---- Applying operators -------------------------------------------------------------------------------------------

[[nodiscard]] Code Run(Loop& f, double* result);

// call -> the slot below the k arguments holds the callee's code and becomes
// the callee's frame; the callee's stream runs on the same stacks, and its
// result replaces the code and the arguments.
[[nodiscard]] Code ApplyCall(const Loop& f) {
  Machine& m = g_m;
  const int k = m.comma + 1;
  m.comma = 0;
  const int frame = At(m.sp) - k - 1;
  if (frame < f.floor) return kFaultSlot;
  const double stored = m.slots[frame];
  const int32_t code = stored >= INT32_MIN && stored <= INT32_MAX ? static_cast<int32_t>(stored) : 0;
  if (m.translate) FormulaProgramCallBegin(frame);
  if (code == 0) return NotFound(code);
  int slot;
  if (Code c = FormulaCacheLoad(code, &slot); c != kDone) {
    if (c == kMsgCallsTooComplex || c == kOutOfMemory) return c;
    return NotFound(code);
  }
  FormulaView callee = FormulaViewOfRecord(FormulaCacheRecord(slot));
  const int n = FormulaViewVarCount(callee);
  if (k != n) {
    char name[kFormulaNameSize];
    NameOf(callee, true, name);
    FormulaCacheRelease(slot);
    return WrongCount(*f.view, name, n);
  }

  m.slots[frame] = frame - f.frame;  // the link back to the caller's frame
  Loop inner = {&callee, FormulaViewStream(callee), callee.streamSize, frame, k, frame + k + 1, 0,
                0,       ViewMetric(callee)};
  double r;
  const Code c = Run(inner, &r);
  FormulaCacheRelease(slot);
  if (c != kDone) {
    if (!CodeIsFault(c)) ArgsName(callee, true);
    return c;
  }
  // The arguments arrived in the caller's units, so the result stays in them:
  // the callee's own Smart Units convert nothing in a call.
  if (m.translate) FormulaProgramCallEnd(frame, At(m.sp), code, slot, r);
  m.sp = m.slots + frame;
  *m.sp++ = r;
  return kDone;
}

// Applies token t, just popped from the operator stack, by its row of the
// operator table.
[[nodiscard]] Code Apply(const Loop& f, uint8_t t) {
  Machine& m = g_m;
  if (FormulaOperatorIsReserved(t)) return kMsgFormulaIncompatible;
  const FormulaOperator& row = FormulaOperatorOf(t);
  const double* const floor = m.slots + f.floor;

  if (row.kind == kOpKindStack) {
    if (t == kTokComma) {
      ++m.comma;
    } else if (t == kTokClose || t == kTokFuncParen || t == kTokCallParen) {
      // ")" applies the opening token below it, which applies the function
      // or call below it: follow the chain, then apply what ends it. Taking
      // the loop's own start token leaves its operator stack empty.
      uint8_t below;
      do {
        if (m.op >= m.bytes + f.opStart) return kFaultOperatorsEmpty;
        below = *m.op++;
      } while (below == kTokClose || below == kTokFuncParen || below == kTokCallParen);
      return Apply(f, below);
    }
    return kDone;  // "(": nothing to do
  }
  if (row.kind == kOpKindCall) return ApplyCall(f);

  int count = row.kind;
  if (t >= kTokFirstFunction) {
    count = m.comma + 1;
    m.comma = 0;
    if (row.kind > 0 && count != row.kind) {
      return WrongCount(*f.view, kFormulaFunctionNames[t - kTokFirstFunction], row.kind);
    }
  }

  if (row.kind == kOpKindList) {
    if (m.sp - count < floor) return kFaultSlot;
    const double value = FormulaListValue(t, m.sp - count, count);
    m.sp -= count;
    *m.sp++ = value;
  } else if (row.kind == 1) {
    if (m.sp <= floor) return kFaultOperandsEmpty;
    m.sp[-1] = FormulaOperatorValue(t, m.sp[-1], 0, f.metric);
  } else if (row.kind == 2) {
    if (m.sp - 2 < floor) return kFaultOperandsEmpty;
    m.sp[-2] = FormulaOperatorValue(t, m.sp[-2], m.sp[-1], f.metric);
    --m.sp;
  } else {
    return kFaultKind;
  }
  if (m.translate) FormulaProgramApply(t, At(m.sp) - 1, count, f.metric, m.sp[-1]);
  return kDone;
}

// ---- Reading a stream ---------------------------------------------------------------------------------------------

// A little-endian operand of 1, 2 or 4 bytes (the host is little-endian, see
// code.h).
uint32_t ReadLe(const uint8_t* p, int size) {
  uint32_t v = 0;
  std::memcpy(&v, p, size);
  return v;
}

// The token loop over one formula's stream. On success *result is the value
// left on top of the loop's operands and the loop's start token is gone.
//   operand   push its value
//   operator  apply every waiting operator whose right precedence is at least
//             its left one, then wait; popping the start token ends the loop
[[nodiscard]] Code Run(Loop& f, double* result) {
  const uint8_t* const s = f.stream;
  switch (FormulaValidate(*f.view)) {
    case kDone:
      break;
    case kMsgFormulaEmpty:
      return kMsgFormulaNoExpression;
    case kMsgFormulaHasError:
      return kMsgFormulaExpressionError;
    default:
      return kMsgFormulaIncompatible;
  }
  Machine& m = g_m;
  const uint8_t* const end = s + f.capacity;

  // The loop's own start token; the stream's, right after the version byte,
  // is the one it stands for.
  const uint8_t* p = s + (s[1] == kTokStart ? 2 : 1);
  if (!OperatorRoom()) return kMsgCallsTooComplex;
  *--m.op = kTokStart;
  f.opStart = static_cast<int>(m.op - m.bytes);

  for (;;) {
    if (p >= end) return kFaultPastEnd;
    const uint8_t t = *p++;
    double x;
    if (t >= kTokFirstVariable) {
      const int n = t - (kTokFirstVariable - 1);
      if (n > f.count) return t > kTokLastVariable ? kMsgFormulaCorruptToken : kFaultSlot;
      x = m.slots[f.frame + n];
      if (!OperandRoom()) return kMsgCallsTooComplex;
      if (m.translate) FormulaProgramPushSlot(At(m.sp), f.frame + n, x);
      *m.sp++ = x;
      continue;
    }
    if (t >= kTokStart) {
      const uint8_t left = FormulaOperatorOf(t).left;
      while (FormulaOperatorOf(*m.op).right >= left) {
        const uint8_t top = *m.op++;
        if (top == kTokStart) {
          if (m.sp <= m.slots + f.floor) return kFaultOperandsEmpty;
          *result = m.sp[-1];
          f.read = static_cast<int>(p - s);
          return kDone;
        }
        if (Code c = Apply(f, top); c != kDone) return c;
      }
      if (!OperatorRoom()) return kMsgCallsTooComplex;
      *--m.op = t;
      continue;
    }
    switch (t) {
      case kTokNothing:
        continue;
      case kTokIndex8:
      case kTokIndex16: {
        const int size = FormulaOperandSize(t);
        if (end - p < size) return kFaultPastEnd;
        p += size;
        continue;
      }
      case kTokReal: {
        if (end - p < 4) return kFaultPastEnd;
        const uint32_t bits = ReadLe(p, 4);
        float v;
        std::memcpy(&v, &bits, 4);
        x = v;
        p += 4;
        break;
      }
      case kTokInt8:
      case kTokInt16:
      case kTokInt32: {
        const int size = FormulaOperandSize(t);
        if (end - p < size) return kFaultPastEnd;
        x = ReadLe(p, size);
        p += size;
        break;
      }
      case kTokPi:
        x = kFormulaPi;
        break;
      default:
        return kMsgFormulaCorruptToken;
    }
    if (!OperandRoom()) return kMsgCallsTooComplex;
    if (m.translate) FormulaProgramPushConstant(At(m.sp), x);
    *m.sp++ = x;
  }
}

// Evaluates the top formula by reading its stream; with `translate`, a
// successful run is kept as the stream's program.
[[nodiscard]] Code EvaluateStream(const FormulaView& v, double* block, bool translate) {
  Machine& m = g_m;
  const bool smart = (FormulaViewFlags(v) & kFormulaSmartUnits) != 0;
  const int n = FormulaViewVarCount(v);

  m.op = m.bytes + kFormulaEvalStackBytes;
  m.comma = 0;
  m.argsFilled = false;

  // The frame slot (no previous frame), then the variables.
  m.slots[0] = 0;
  for (int i = 1; i <= n; ++i) {
    double x = block[i];
    if (smart) x *= FormulaSmartFactor(FormulaViewVarUnit(v, i));
    m.slots[i] = x;
  }
  m.sp = m.slots + n + 1;

  if (translate) FormulaProgramBegin(v);
  m.translate = FormulaProgramTranslating();
  Loop top = {&v, FormulaViewStream(v), v.streamSize, 0, n, n + 1, 0, 0, ViewMetric(v)};
  double r;
  const Code c = Run(top, &r);
  if (c == kDone) {
    if (translate) FormulaProgramEnd(v, top.read, At(g_m.sp) - 1);
    block[0] = smart ? r / FormulaSmartFactor(FormulaViewUnit(v)) : r;
    return kDone;
  }
  if (translate) FormulaProgramCancel();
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
  if (FormulaProgramEvaluate(v, block)) return kDone;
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
  FormulaProgramsRelease();
}

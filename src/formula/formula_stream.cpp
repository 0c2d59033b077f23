#include "formula/formula_stream.h"

#include "formula/formula_args.h"
#include "formula/formula_cache.h"
#include "formula/formula_loader.h"
#include "formula/formula_walk.h"
#include "platform/os/message_ids.h"

namespace {

FormulaWalk WalkOf(const FormulaView& v) { return {FormulaViewStream(v), v.streamSize, 1}; }

// A token that a reader of a valid stream accepts (reserved operators and
// functions included: the evaluator refuses those itself).
bool TokenKnown(uint8_t t) {
  return t == kTokNothing || (t >= kTokReal && t <= kTokIndex16) || t == kTokPi ||
         (t >= kTokStart && t <= kTokLastReservedFunc) || FormulaTokenIsVariable(t);
}

// Visits every token after the version byte up to the end token. False when a
// token is unknown or the stream runs past its capacity.
template <typename Visit>
bool StreamEach(const FormulaView& v, Visit visit) {
  if (FormulaValidate(v) != kDone) return false;
  FormulaWalk w = WalkOf(v);
  uint8_t t;
  uint32_t operand;
  while (FormulaWalkNext(&w, &t, &operand)) {
    if (t == kTokEnd) return true;
    if (!TokenKnown(t)) return false;
    // Passes the offset of the token byte. The walk already stands after the operand: a token at 5
    // with a two-byte operand leaves pos at 8, and 8 - 1 - 2 is 5.
    visit(t, w.pos - 1 - FormulaOperandSize(t));
  }
  return false;
}

void ArgSetFormulaName(const FormulaView& v) {
  // The innermost failing formula sets the name first, and its callers, unwinding, leave it alone.
  // Argument 0 must therefore be empty before a check starts.
  if (!FormulaArgIsEmpty(0)) return;
  char name[kAssemblyNameSize + 1];
  FormulaViewName(v, name, sizeof name);
  FormulaArgSet(0, name);
}

[[nodiscard]] Code CheckCalls(const FormulaView& v, int mode, int depth, int* highest);

// The call at the walk's position (just after kTokCall): its list position
// and code operands; resolves and, in the recursive mode, checks the callee.
[[nodiscard]] Code CheckOneCall(const FormulaView& v, FormulaWalk* w, int mode, int depth) {
  uint8_t t;
  uint32_t position;
  uint32_t stored;
  if (!FormulaWalkNext(w, &t, &position) || (t != kTokIndex8 && t != kTokIndex16)) return kMsgCorruptFormulaRef;
  int codeAt = w->pos + 1;
  if (!FormulaWalkNext(w, &t, &stored) || t != kTokInt32) return kMsgCorruptFormulaRef;
  if (mode == kCheckNoResolve || (mode == kCheckResolveNew && stored != 0)) return kDone;
  if (mode == kCheckRecursive && depth >= kFormulaCallDepth) return kMsgCallsTooDeep;

  char callee[kFormulaNameSize];
  if (!FormulaViewCalledName(v, static_cast<int>(position), callee)) return kMsgCorruptFormulaRef;
  int32_t code = 0;
  Code c = FormulaFindByName(callee, &code);
  if (c == kNotFound || (c == kDone && code == 0)) {
    ArgSetFormulaName(v);
    FormulaArgSet(1, callee);
    return kMsgCalledFormulaMissing;
  }
  if (c != kDone) return c;
  if (std::memcmp(FormulaViewStream(v) + codeAt, &code, 4) != 0) {
    std::memcpy(FormulaViewStream(v) + codeAt, &code, 4);
    FormulaCacheTouched();  // the image may be a cached callee's
  }
  if (mode != kCheckRecursive) return kDone;

  // The callee comes from the formula cache, where the evaluation finds it
  // next; its slot stays in use while its own calls are checked.
  int slot;
  c = FormulaCacheLoad(code, &slot);
  if (c != kDone) {
    if (c < kFirstMessage) {
      ArgSetFormulaName(v);
      FormulaArgSet(1, callee);
      return kMsgCalledFormulaMissing;
    }
    return c;
  }
  c = CheckCalls(FormulaViewOfRecord(FormulaCacheRecord(slot)), mode, depth + 1, nullptr);
  FormulaCacheRelease(slot);
  return c;
}

[[nodiscard]] Code CheckCalls(const FormulaView& v, int mode, int depth, int* highest) {
  Code c = FormulaValidate(v);
  if (c == kMsgFormulaEmpty) c = kMsgFormulaNoExpression;
  if (c == kMsgFormulaHasError) c = kMsgFormulaExpressionError;
  FormulaWalk w = WalkOf(v);
  int top = 0;
  while (c == kDone) {
    uint8_t t;
    uint32_t operand;
    if (!FormulaWalkNext(&w, &t, &operand)) {
      c = kMsgFormulaCorruptToken;
    } else if (t == kTokEnd) {
      break;
    } else if (t == kTokCall) {
      c = CheckOneCall(v, &w, mode, depth);
    } else if (FormulaTokenIsVariable(t)) {
      if (t - kTokFirstVariable + 1 > top) top = t - kTokFirstVariable + 1;
    } else if (!TokenKnown(t)) {
      c = kMsgFormulaCorruptToken;
    }
  }
  if (highest) *highest = top;
  if (c != kDone) ArgSetFormulaName(v);
  return c;
}

}  // namespace

// The order matters: the length comes before any byte is read, and a second version byte means an
// error text only after a correct first one.
Code FormulaValidate(const FormulaView& v) {
  if (FormulaViewStreamLength(v) == 0) return kMsgFormulaEmpty;
  const uint8_t* s = FormulaViewStream(v);
  if (s[0] != kTokVersion) return kMsgFormulaIncompatible;
  if (s[1] == kTokVersion) return kMsgFormulaHasError;
  return kDone;
}

Code FormulaCheckCalls(const FormulaView& v, int mode, int* highest) { return CheckCalls(v, mode, 0, highest); }

Code FormulaUsesVariable(const FormulaView& v, int n) {
  bool used = false;
  // n counts from 1. A broken stream gives kNotFound even if the variable was seen before the
  // break.
  if (!StreamEach(v, [&](uint8_t t, int) { used |= t == kTokFirstVariable - 1 + n; })) return kNotFound;
  return used ? kDone : kNotFound;
}

void FormulaRenumberAfterDelete(const FormulaView& v, int n) {
  uint8_t* s = FormulaViewStream(v);
  const int deleted = kTokFirstVariable - 1 + n;
  FormulaWalk w = WalkOf(v);
  if (FormulaValidate(v) != kDone) return;
  uint8_t t;
  uint32_t operand;
  while (FormulaWalkNext(&w, &t, &operand) && t != kTokEnd && TokenKnown(t)) {
    if (!FormulaTokenIsVariable(t)) continue;
    if (t == deleted) {
      // PI has no operand, like the variable it replaces, so no bytes move. Deleting variable 2
      // turns $1 + $2 * $3 into $1 + PI * $2.
      s[w.pos - 1] = kTokPi;
    } else if (t > deleted) {
      s[w.pos - 1] = t - 1;
    }
  }
}

int FormulaHighestVariable(const FormulaView& v) {
  int top = 0;
  bool ok = StreamEach(v, [&](uint8_t t, int) {
    if (FormulaTokenIsVariable(t) && t - kTokFirstVariable + 1 > top) top = t - kTokFirstVariable + 1;
  });
  // 0 means either no variables or a stream that could not be walked to its end.
  return ok ? top : 0;
}

uint32_t FormulaVariablesUsed(const FormulaView& v) {
  uint32_t flags = FormulaViewFlags(v);
  if ((flags & kFormulaAssembly) && !(flags & kFormulaAssemblyOwn)) {
    uint32_t bits = 0;
    bool ok = StreamEach(v, [&](uint8_t t, int) {
      if (FormulaTokenIsVariable(t)) bits |= 1u << (t - kTokFirstVariable);
    });
    return ok ? bits : 0;  // an unreadable stream uses no variable, as FormulaUsesVariable says
  }
  return (1u << FormulaViewVarCount(v)) - 1;
}

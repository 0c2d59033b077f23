#include "formula/formula_program.h"

#include <cassert>
#include <cstring>

#include "formula/formula_cache.h"
#include "formula/formula_listing.h"
#include "formula/formula_operators.h"
#include "platform/os/format.h"
#include "platform/os/mem.h"

// Every operation is rounded on its own, as the stream reader rounds it.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

// ---- The program --------------------------------------------------------------------------------------------------

// Values of a program, by number: the stack positions of the reader
// (0..kFormulaStackSlots - 1: the frame, the variables, then what the stream
// computes) and after them the constants.
constexpr int kProgramConstants = 256;
constexpr int kFirstConstant = kFormulaStackSlots;
constexpr int kProgramValues = kFirstConstant + kProgramConstants;
static_assert(kProgramValues * 8 < UINT16_MAX);

// A step's code: the token of an operator or function of kind 1 or 2 (its
// value by FormulaOperatorValue), or one of these two, which take codes below
// every operator's.
constexpr uint8_t kStepCopy = kTokStart;  // x[dst] = a
constexpr uint8_t kStepList = kTokEnd;    // x[dst] = list function b over x[a] .. x[a + extra - 1]
static_assert(kStepList < kTokPower);

// While translating, operands name values by number. A kept program names
// them as the loop reads them: 0 is the result of the step before, which the
// loop keeps at hand (position 0, the frame, is never an operand); anything
// else is the value's byte offset in the values.
//   FIELD  OPERATOR                      COPY          LIST
struct Step {
  uint8_t code;
  uint8_t extra;  // 1 when the formula's unit is Metric                 the argument count
  uint16_t a;     // the operand, or the left one   the value copied    the first argument
  uint16_t b;     // the right operand (kind 2)                         the function's token
  uint16_t dst;   // the position the reader left the value at (a byte offset once kept)
};
static_assert(sizeof(Step) == 8);

constexpr int kPrograms = 8;
constexpr int kProgramSteps = 256;
constexpr int kProgramCallees = kFormulaCacheSlots;

struct Callee {
  int32_t code;
  int slot;
};

inline uint64_t Word(const uint8_t* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// What a run depended on besides the stream bytes, in two words: the stream
// length as stored, the variable count, the Smart Units flag, the formula's
// unit, the stream's capacity, and a mark that a program is kept (a zero key
// never matches a view).
struct Key {
  uint64_t a, b;
  bool operator==(const Key& o) const { return ((a ^ o.a) | (b ^ o.b)) == 0; }
};

inline Key KeyOf(const FormulaView& v, int n, bool smart) {
  static_assert(sizeof(UnitField) == 6);
  uint32_t unitLow;
  uint16_t unitHigh;
  std::memcpy(&unitLow, v.base + v.unitAt, 4);
  std::memcpy(&unitHigh, v.base + v.unitAt + 4, 2);
  const uint64_t length = static_cast<uint16_t>(FormulaViewStreamLength(v));
  return {length | static_cast<uint64_t>(n) << 16 | static_cast<uint64_t>(smart) << 24 |
              static_cast<uint64_t>(unitLow) << 32,
          unitHigh | static_cast<uint64_t>(v.streamSize) << 16 | uint64_t{1} << 32};
}

struct Program {
  Key key;  // zero while no program is kept
  uint8_t calleeCount;
  uint16_t length;  // the stream bytes the reader read
  uint16_t stepCount;
  uint16_t constantCount;
  uint16_t result;                        // the value that is the result
  uint32_t cacheStamp;                    // with callees: the formula cache's change counter
  UnitField varUnits[kFormulaVariables];  // with Smart Units
  double varFactors[kFormulaVariables];   // with Smart Units
  double unitFactor;                      // with Smart Units
  Callee callees[kProgramCallees];
  uint8_t bytes[kFormulaStreamSize];
  Step steps[kProgramSteps];
  double values[kProgramValues];  // the variables are written in at each run
};

Program* g_programs;  // kPrograms of them, or null

// ---- Finding a stream's program ------------------------------------------------------------------------------------

// Where the program of a stream is kept: by its first 16 bytes (within the
// capacity of every view) and the key.
inline int ProgramIndex(const uint8_t* s, const Key& k) {
  const uint64_t h = (Word(s) * 0x9E3779B97F4A7C15ull) ^ (Word(s + 8) + k.a) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<int>(h >> 61);
}
static_assert(kPrograms == 8);

// Whether the unit fields at a and b are the same.
inline bool UnitSame(const void* a, const void* b) {
  static_assert(sizeof(UnitField) == 6);
  uint32_t a4, b4;
  uint16_t a2, b2;
  std::memcpy(&a4, a, 4);
  std::memcpy(&b4, b, 4);
  std::memcpy(&a2, static_cast<const char*>(a) + 4, 2);
  std::memcpy(&b2, static_cast<const char*>(b) + 4, 2);
  return a4 == b4 && a2 == b2;
}

// Whether the n bytes at a and b are the same.
inline bool BytesSame(const uint8_t* a, const uint8_t* b, int n) {
  if (n < 8) {
    for (int i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  for (int i = 0; i + 8 < n; i += 8) {
    if (Word(a + i) != Word(b + i)) return false;
  }
  return Word(a + n - 8) == Word(b + n - 8);
}

// Whether program p was made from a run over the same stream bytes and
// what else the run depended on.
inline bool ProgramMatches(const Program& p, const FormulaView& v, const Key& key, int n, bool smart) {
  // The key holds the capacity: the program's bytes lie within it.
  if (!(p.key == key) || !BytesSame(p.bytes, FormulaViewStream(v), p.length)) return false;
  if (smart) {
    for (int i = 1; i <= n; ++i) {
      if (!UnitSame(&p.varUnits[i - 1], FormulaViewVarField(v, i) + kFormulaNameSize)) return false;
    }
  }
  return p.calleeCount == 0 || p.cacheStamp == FormulaCacheStamp();
}

Program* g_last;  // the program found or kept last, tried first

// The program for the view, or null.
inline Program* ProgramFind(const FormulaView& v, int n, bool smart) {
  if (!g_programs || v.streamSize < 16) return nullptr;
  const Key key = KeyOf(v, n, smart);
  // The same formula evaluated again, the common case, is found without
  // waiting for the hash.
  if (ProgramMatches(*g_last, v, key, n, smart)) return g_last;
  Program& p = g_programs[ProgramIndex(FormulaViewStream(v), key)];
  if (!ProgramMatches(p, v, key, n, smart)) return nullptr;
  g_last = &p;
  return &p;
}

// ---- The stack loop -----------------------------------------------------------------------------------------------

// A kept step's operand: the previous step's result `r`, or a value.
[[gnu::always_inline]] inline double Operand(uint16_t o, double r, const double* x) {
  if (o == 0) return r;
  double v;
  std::memcpy(&v, reinterpret_cast<const char*>(x) + o, sizeof v);
  return v;
}

// Runs the steps over the values, the variables written in; returns the
// result.
[[gnu::always_inline]] inline double ProgramRun(Program& p) {
  double* const x = p.values;
  char* const bytes = reinterpret_cast<char*>(x);
  double r = 0;
  for (const Step *s = p.steps, *end = p.steps + p.stepCount; s != end; ++s) {
    if (s->code < kTokPower) [[unlikely]] {
      if (s->code == kStepCopy) {
        r = Operand(s->a, r, x);
      } else {
        r = FormulaListValue(static_cast<uint8_t>(s->b), x + s->a / sizeof(double), s->extra);
      }
    } else {
      // Translation writes only operators of kind 1 or 2 here.
      if (s->code > kTokLastFunction) __builtin_unreachable();
      r = FormulaOperatorValue(s->code, Operand(s->a, r, x), Operand(s->b, r, x), s->extra != 0);
    }
    std::memcpy(bytes + s->dst, &r, sizeof r);
  }
  return Operand(p.result, r, x);
}

// ---- Translation --------------------------------------------------------------------------------------------------

struct Translation {
  Program* program;  // null: not translating
  Key key;           // the program's, once kept
  bool failed;       // the run cannot be kept; it goes on untranslated
  // By stack position: the value that holds what the reader has there. A
  // position holds its own value, a constant, or (a variable of a callee)
  // the value of the argument, always one at or below the position.
  uint16_t value[kFormulaStackSlots];
};

Translation g_tr;

bool Active() { return g_tr.program && !g_tr.failed; }

void Fail() { g_tr.failed = true; }

bool Room(int at) {
  if (at < 0 || at >= kFormulaStackSlots) Fail();
  return Active();
}

bool IsConstant(int value) { return value >= kFirstConstant; }

void StepAdd(const Step& step) {
  Program& p = *g_tr.program;
  if (p.stepCount >= kProgramSteps) return Fail();
  p.steps[p.stepCount++] = step;
}

// Position `at` now holds constant x.
void ConstantAt(int at, double x) {
  Program& p = *g_tr.program;
  if (p.constantCount >= kProgramConstants) return Fail();
  p.values[kFirstConstant + p.constantCount] = x;
  g_tr.value[at] = static_cast<uint16_t>(kFirstConstant + p.constantCount++);
}

// Position `at` now holds its own value, copied from value `from`.
void CopyTo(int at, int from) {
  StepAdd({kStepCopy, 0, static_cast<uint16_t>(from), 0, static_cast<uint16_t>(at)});
  g_tr.value[at] = static_cast<uint16_t>(at);
}

// Turns the kept steps' value numbers into what the loop reads (see Step).
void ProgramEncode(Program& p, int result) {
  // A constant copied to a position no other step writes is put there once
  // (the constant arguments of a list).
  uint8_t writes[kFormulaStackSlots] = {};
  for (int i = 0; i < p.stepCount; ++i) writes[p.steps[i].dst] = writes[p.steps[i].dst] ? 2 : 1;
  int kept = 0;
  for (int i = 0; i < p.stepCount; ++i) {
    const Step& s = p.steps[i];
    if (s.code == kStepCopy && IsConstant(s.a) && writes[s.dst] == 1) {
      p.values[s.dst] = p.values[s.a];
    } else {
      p.steps[kept++] = s;
    }
  }
  p.stepCount = static_cast<uint16_t>(kept);

  int previous = -1;  // the value the step before wrote
  auto operand = [&](int value) -> uint16_t {
    if (value == previous) return 0;
    return static_cast<uint16_t>(value * 8);
  };
  for (int i = 0; i < p.stepCount; ++i) {
    Step& s = p.steps[i];
    if (s.code == kStepList) {
      s.a = static_cast<uint16_t>(s.a * 8);  // the arguments are values at their positions
    } else {
      s.a = operand(s.a);
      s.b = operand(s.b);
    }
    previous = s.dst;
    s.dst = static_cast<uint16_t>(s.dst * 8);
  }
  p.result = operand(result);
}

}  // namespace

double FormulaSmartFactor(const UnitField& u) {
  return UnitCodeFactor(UnitFieldCurrentCode(u, UnitFieldIsMetric(u) ? kUnitWhichMetric : kUnitWhichEnglish));
}

bool FormulaProgramEvaluate(const FormulaView& v, double* block) {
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

void FormulaProgramBegin(const FormulaView& v) {
  g_tr.program = nullptr;
  if (v.streamSize < 16 || v.streamSize > kFormulaStreamSize) return;
  if (!g_programs) {
    g_programs = static_cast<Program*>(MemAllocZero(sizeof(Program) * kPrograms));
    if (!g_programs) return;
    g_last = g_programs;
  }
  const uint8_t* s = FormulaViewStream(v);
  const int n = FormulaViewVarCount(v);
  const Key key = KeyOf(v, n, (FormulaViewFlags(v) & kFormulaSmartUnits) != 0);
  Program& p = g_programs[ProgramIndex(s, key)];
  p.key = {};
  p.stepCount = 0;
  p.constantCount = 0;
  p.calleeCount = 0;
  g_tr.key = key;
  g_tr.program = &p;
  g_tr.failed = false;
  for (int i = 0; i <= n; ++i) g_tr.value[i] = static_cast<uint16_t>(i);
}

bool FormulaProgramTranslating() { return g_tr.program != nullptr; }

void FormulaProgramPushConstant(int at, double x) {
  if (Room(at)) ConstantAt(at, x);
}

void FormulaProgramPushSlot(int at, int from, double) {
  if (Room(at) && Room(from)) g_tr.value[at] = g_tr.value[from];
}

void FormulaProgramApply(uint8_t token, int at, int count, bool metric, double value) {
  if (!Room(at) || !Room(at + count - 1)) return;
  bool constant = true;
  for (int i = 0; i < count; ++i) constant = constant && IsConstant(g_tr.value[at + i]);
  if (constant) return ConstantAt(at, value);
  const uint16_t dst = static_cast<uint16_t>(at);
  if (FormulaOperatorOf(token).kind == kOpKindList) {
    if (count > UINT8_MAX) return Fail();
    // The arguments side by side at their own positions.
    for (int i = 0; i < count; ++i) {
      if (g_tr.value[at + i] != at + i) CopyTo(at + i, g_tr.value[at + i]);
    }
    StepAdd({kStepList, static_cast<uint8_t>(count), dst, token, dst});
  } else {
    const uint16_t a = g_tr.value[at];
    StepAdd({token, static_cast<uint8_t>(metric ? 1 : 0), a, count == 2 ? g_tr.value[at + 1] : a, dst});
  }
  g_tr.value[at] = dst;
}

void FormulaProgramCallBegin(int frame) {
  if (Room(frame) && !IsConstant(g_tr.value[frame])) Fail();
}

void FormulaProgramCallEnd(int frame, int depth, int32_t code, int slot, double) {
  if (!Room(frame) || !Room(depth - 1)) return;
  Program& p = *g_tr.program;
  bool known = false;
  for (int i = 0; i < p.calleeCount; ++i) known = known || (p.callees[i].code == code && p.callees[i].slot == slot);
  if (!known) {
    if (p.calleeCount >= kProgramCallees) return Fail();
    p.callees[p.calleeCount++] = {code, slot};
  }
  // The result moves down to the frame; a value above the frame is written
  // over by what the caller computes next. The step that computed it last
  // writes it to the frame instead (nothing above the frame is read again),
  // any other is copied.
  const uint16_t result = g_tr.value[depth - 1];
  if (IsConstant(result) || result <= frame) {
    g_tr.value[frame] = result;
  } else if (p.stepCount > 0 && p.steps[p.stepCount - 1].dst == result) {
    p.steps[p.stepCount - 1].dst = static_cast<uint16_t>(frame);
    g_tr.value[frame] = static_cast<uint16_t>(frame);
  } else {
    CopyTo(frame, result);
  }
}

void FormulaProgramEnd(const FormulaView& v, int length, int at) {
  Program* program = g_tr.program;
  g_tr.program = nullptr;
  if (!program || g_tr.failed || at < 0 || at >= kFormulaStackSlots) return;
  Program& p = *program;
  // A callee pushed out of the cache by a later one is read again by the
  // next run, which then sees an edit of it: such a run is not kept.
  for (int i = 0; i < p.calleeCount; ++i) {
    if (!FormulaCacheHolds(p.callees[i].code, p.callees[i].slot)) return;
  }
  p.cacheStamp = FormulaCacheStamp();
  if (p.calleeCount != 0 && p.cacheStamp == 0) return;
  assert(length > 0 && length <= v.streamSize);
  std::memcpy(p.bytes, FormulaViewStream(v), length);
  p.length = static_cast<uint16_t>(length);
  const int n = FormulaViewVarCount(v);
  p.unitFactor = FormulaSmartFactor(FormulaViewUnit(v));
  for (int i = 1; i <= n; ++i) {
    p.varUnits[i - 1] = FormulaViewVarUnit(v, i);
    p.varFactors[i - 1] = FormulaSmartFactor(p.varUnits[i - 1]);
  }
  ProgramEncode(p, g_tr.value[at]);
  p.key = g_tr.key;
  g_last = &p;
}

void FormulaProgramCancel() { g_tr.program = nullptr; }

void FormulaProgramsRelease() {
  MemFree(g_programs);
  g_programs = nullptr;
  g_last = nullptr;
  g_tr.program = nullptr;
}

size_t FormulaProgramList(const FormulaView& v, char* out, size_t size) {
  if (size > 0) out[0] = '\0';
  const Program* p = ProgramFind(v, FormulaViewVarCount(v), (FormulaViewFlags(v) & kFormulaSmartUnits) != 0);
  if (!p || size == 0) return 0;
  // An operand as "r" (the step before's result), "in<n>" (a variable of
  // the caller's block), "x<position>" or the constant "c<value>".
  auto name = [p](int o, char(&text)[32]) {
    if (o == 0) {
      Format(text, sizeof text, "r");
    } else if (o & 1) {
      Format(text, sizeof text, "in%d", o / 8);
    } else if (IsConstant(o / 8)) {
      Format(text, sizeof text, "c%.9g", p->values[o / 8]);
    } else {
      Format(text, sizeof text, "x%d", o / 8);
    }
    return text;
  };
  size_t at = 0;
  for (int i = 0; i <= p->stepCount; ++i) {
    char word[128], a[32], b[32], d[32];
    size_t n;
    if (i == p->stepCount) {
      n = Format(word, sizeof word, "result %s", name(p->result, a));
    } else {
      const Step& s = p->steps[i];
      name(s.dst, d);
      if (s.code == kStepCopy) {
        n = Format(word, sizeof word, "%s = %s;", d, name(s.a, a));
      } else if (s.code == kStepList) {
        n = Format(word, sizeof word, "%s = %s %s..%d;", d, FormulaTokenWord(static_cast<uint8_t>(s.b)), name(s.a, a),
                   s.a / 8 + s.extra - 1);
      } else if (FormulaOperatorOf(s.code).kind == 1) {
        n = Format(word, sizeof word, "%s = %s %s;", d, FormulaTokenWord(s.code), name(s.a, a));
      } else {
        n = Format(word, sizeof word, "%s = %s %s %s;", d, FormulaTokenWord(s.code), name(s.a, a), name(s.b, b));
      }
    }
    if (at + (at ? 1 : 0) + n >= size) break;
    if (at) out[at++] = ' ';
    std::memcpy(out + at, word, n + 1);
    at += n;
  }
  return at;
}

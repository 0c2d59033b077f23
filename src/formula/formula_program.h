// Prepared formulas: a stream translated once into a small program, which
// later evaluations of the same stream run with one loop over its steps
// instead of reading the stream again.
//
// The stream reader of the evaluator is the one translator: while it reads a
// stream it reports each value it pushes and each operator it applies, and
// when the run succeeds the steps are kept as the stream's program. Over a
// given stream the reader always applies the same operators in the same
// order (only the values differ), so the program computes what the reader
// computes, bit for bit, through the same operator values
// (formula_operators.h). A program is only made from a run that succeeded:
// every failure, with its code and arguments, comes from reading the stream.
//
// The program is the reader's postfix order with the pushes taken out. Its
// values are numbered by the reader's operand stack positions (the frame at
// 0, the variables at 1..n, then what the stream computes, each at the
// position the reader leaves it at), followed by the constants. A step names
// the values its operands are, so that a variable or a constant is never
// copied onto a stack:
//   STEP          EFFECT
//   <operator>    x[dst] = FormulaOperatorValue(operator, x[a], x[b])
//   list          x[dst] = FormulaListValue(function, x[a] .. x[a + count - 1])
//   copy          x[dst] = x[a]
// A formula call is translated inline: the callee's variables are the values
// of the caller's arguments, and its result becomes the value at the call's
// position. An operator whose operands are all constants is not kept as a
// step: its value, as the reader computed it, becomes a constant.
//
// The programs are kept beside the formula cache, 8 of them, in one block
// allocated at the first translation and kept until FormulaProgramsRelease.
// A program is found by the content of the stream, never by its address: it
// is used when the stream bytes the reader read, the stored length, the
// variable count, the Smart Units flag, the formula's unit (with Smart Units
// also the variables' units) are the same as when it was made, and, when it
// holds calls, the formula cache's change counter has not moved since.
//
// Program-wide and single-threaded, like the evaluator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/formula_eval.h"
#include "formula/formula_view.h"
#include "formula/units.h"

// Operand slots of the evaluation stack, and so of a program's stack.
inline constexpr int kFormulaStackSlots = kFormulaEvalStackBytes / 8;
static_assert(kFormulaStackSlots * 8 == kFormulaEvalStackBytes);

// The factor that brings a value in the field's current unit to base units
// (Smart Units): the Metric code's when the selector is Metric, else the
// English code's (a custom unit has factor 1).
double FormulaSmartFactor(const UnitField& u);

// ---- Running ------------------------------------------------------------------------------------------------------

// Evaluates the view through its program when one matches: true with the
// result in block[0] (as FormulaEvaluate gives it); false when there is
// none, and nothing was changed.
bool FormulaProgramEvaluate(const FormulaView& v, double* block);

// ---- Translating --------------------------------------------------------------------------------------------------
// The reader calls these while it reads a stream, with `at` the operand
// position it writes. Between FormulaProgramBegin and FormulaProgramEnd (or
// FormulaProgramCancel) FormulaProgramTranslating() is true.

// Starts translating a run of the top formula `v` (replacing the program kept
// for its stream, if any). Does nothing when the program block cannot be had.
void FormulaProgramBegin(const FormulaView& v);
bool FormulaProgramTranslating();

// The reader pushed constant x (from the stream) at `at`.
void FormulaProgramPushConstant(int at, double x);
// The reader pushed a copy of the value x at position `from` (a variable).
void FormulaProgramPushSlot(int at, int from, double x);
// The reader applied operator or function `token` to the `count` values from
// `at` on, leaving `value` at `at`; `metric` as FormulaOperatorValue takes it.
void FormulaProgramApply(uint8_t token, int at, int count, bool metric, double value);
// A call is about to run with its callee's code at `frame`: a code computed
// from variables could name another callee next time, so such a run is not
// kept.
void FormulaProgramCallBegin(int frame);
// The call of `code` (loaded in cache slot `slot`) returned: the values from
// `frame` up to `depth` - 1 (the code, the arguments, whatever the callee
// left, its result last) were replaced by `value` at `frame`.
void FormulaProgramCallEnd(int frame, int depth, int32_t code, int slot, double value);

// The run of `v` succeeded after reading `length` stream bytes, its result
// at position `at`: keeps the program, unless something could not be
// translated or a callee it holds has since left the cache (it will be read
// again next time).
void FormulaProgramEnd(const FormulaView& v, int length, int at);
// The run failed: nothing is kept.
void FormulaProgramCancel();

// Frees the program block; the next translation allocates it again.
void FormulaProgramsRelease();

// ---- For tests ----------------------------------------------------------------------------------------------------

// Lists the program kept for the view's stream, one step after another
// ("x9 = * x1 c0.3048;"), into `out` (capacity `size`, always
// terminated when size > 0); returns the length, 0 when there is none.
size_t FormulaProgramList(const FormulaView& v, char* out, size_t size);

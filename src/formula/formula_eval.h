// The formula evaluator: the value of a compiled formula from the values of
// its variables.
//
// The stored infix stream is interpreted directly, with operator precedence
// applied while reading: doubles on an operand stack, token codes on an
// operator stack, both in one 2096-byte block kept for the life of the
// program. A formula call runs the callee's stream on the same stacks with a
// frame of its own; callees come from the formula cache.
//
// Every operator is applied through the operator table (formula_operators.h).
// A successful run is translated into a prepared program (formula_program.h),
// which the next evaluations of the same stream content run instead, as long
// as the callees are still the ones in the cache. Failures always come from
// reading the stream, so their codes and arguments are the same either way.
//
// Program-wide and single-threaded: one evaluation at a time.
#pragma once

#include "formula/formula_view.h"
#include "platform/os/code.h"

// Slots of an evaluation block: the result, then one per variable.
inline constexpr int kFormulaEvalSlots = 1 + kFormulaVariables;

// Bytes of the evaluation stack block shared by every evaluation.
inline constexpr int kFormulaEvalStackBytes = 2096;

// Evaluates the formula. `block` has kFormulaEvalSlots doubles (at least one
// more than the formula's variable count): slots 1..n hold the values of
// variables 1..n, each in the current unit of that variable.
//   0: slot 0 holds the result (with Smart Units in the formula's unit).
//   a message number: slot 0 is not written; the message argument slots hold
//     the message's arguments (the first, when the message has no argument of
//     its own, the name of the formula that failed). Internal faults of the
//     stream's structure are 640 with their own number (641-645) as argument.
//   65280: the stack block could not be allocated.
// Calls are not resolved here: run FormulaCheckAndEvaluate unless the calls
// were checked in mode 3 since the stream last changed.
[[nodiscard]] Code FormulaEvaluate(const FormulaView& v, double* block);

// FormulaEvaluate without recorded programs: the stream read every time.
// For tests that compare the two.
[[nodiscard]] Code FormulaEvaluateStream(const FormulaView& v, double* block);

// What callers run: the recursive call check (which resolves every call and
// enforces the depth limit of 8, message 639), then the evaluation when the
// check succeeds. The check writes the resolved callee codes into the stream.
// Results as FormulaCheckCalls, then as FormulaEvaluate.
[[nodiscard]] Code FormulaCheckAndEvaluate(const FormulaView& v, double* block);

// Frees the stack block and the programs; the next evaluation allocates them
// again. For leak checks and tests; never during an evaluation.
void FormulaEvalRelease();

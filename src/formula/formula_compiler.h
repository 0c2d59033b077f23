// The formula compiler: source text in, token stream, variable table and
// called-formula list of a formula view out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/formula_view.h"
#include "platform/os/code.h"

// Where in the source text the offending token lies: offsets of its first
// character and one past its last (both equal to the text's length for the
// end of the text).
struct FormulaErrorRange {
  int start;
  int end;
};

// Compiles `text` into the view.
//   0: the stream holds version, start, the expression's tokens and end; the
//      called-formula list names every callee; variables met for the first time
//      were added to the table; the variable count was raised to the highest
//      variable the text refers to (never lowered).
//   600: the text is empty (or blank); the stream is left empty (length 0).
//   any other message number: the stream holds the error form ("ERROR: " and
//      the text, cut to the capacity when it does not fit), the
//      first message argument slot holds the offending token's text and
//      *range its position. Variables created before the error stay.
// The message argument slots are cleared first. `range` may be null.
[[nodiscard]] Code FormulaCompile(const FormulaView& v, const char* text, FormulaErrorRange* range);

// The stored form of a number text as the compiler emits it: an integer in
// the shortest of kTokInt8, kTokInt16 and kTokInt32, or kTokReal and the
// single-precision bits. A text without "." or exponent is an integer; one
// beyond 32 bits is read as a real; a real with a single value that is whole
// (below 2^31) is stored as that integer. Writes the token and its operand
// into `out` and returns their byte count, or 0 for a number out of the
// single-precision range (message 613). Locale-independent.
int FormulaNumberEncode(const char* text, size_t length, uint8_t (&out)[5]);

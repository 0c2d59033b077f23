// A readable listing of a compiled stream, one word per token with its
// operands: the oracle of the formula tests and a debugging aid.
//
//   '12 [ft] * Width'  ->  "ver start int8 12 unit ft end"  (and so on)
//
// Words: ver start end nop real <%.9g> int8|int16|int32 <n> idx8|idx16 <n>
// pi ( ) (f (c , call ^ * / + - neg = <> < > <= >= && || ! != and or not
// unit <name or ?n> op?<n> <FUNCTION> fn?<n> $<n>; the error form lists as
// error "<text>"; an unknown code as bad <n>, which ends the listing, as does
// running past the stream (cut).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/formula_view.h"

// Lists `size` bytes of `stream` into `out` (capacity `capacity`, always
// terminated when capacity > 0). Returns the length stored.
size_t FormulaListStream(const uint8_t* stream, size_t size, char* out, size_t capacity);

// The listing's word of an operator or function token without its operands
// ("*", "neg", "unit", "ROUND"), "?" for any other.
const char* FormulaTokenWord(uint8_t t);

// Lists the view's stream (up to its capacity; nothing when its length is 0).
size_t FormulaList(const FormulaView& v, char* out, size_t capacity);

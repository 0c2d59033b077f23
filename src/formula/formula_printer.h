// The formula printer: a compiled formula back to canonical source text that
// compiles to the same stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/formula_view.h"
#include "platform/os/code.h"

// Prints the formula into `out` (capacity `size`, NUL included; always
// terminated when size > 0) and stores the text's length in *length (may be
// null). `width` of 36 or more breaks lines ("\r\n") so that each stays near
// the width, and ends the text with "\r\n"; below 36 there is no breaking.
// Returns 0; 600 (nothing printed), 602 (the stored "ERROR: " text printed),
// 605 (a wrong version: nothing printed; a reserved operator or function
// token: printed as "?Operator?" or "?Function?" and printing goes on), 606 (a corrupt token: printing stops there),
// 620 (a call whose position is beyond the list) or 617 (the text was cut at the capacity). Never changes the formula.
[[nodiscard]] Code FormulaPrint(const FormulaView& v, char* out, size_t size, int width, size_t* length = nullptr);

// The name of built-in function token 51-74, or "?Function?".
const char* FormulaFunctionName(unsigned token);

// The name of the formula with `code` read through the loader, or
// "<Formula %ld>" with the code when it has no name or cannot be read.
void FormulaDisplayName(int32_t code, char* out, size_t size);

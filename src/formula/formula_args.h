// The message argument slots: three texts of up to 35 characters that carry
// the arguments of the last formula message. The compiler, the call checker,
// the printer and the evaluator fill them; the message's "%s" and "%d"
// placeholders take them in order.
//
// Program-wide and single-threaded, like the evaluator they serve.
#pragma once

#include <cstddef>

#include "platform/os/code.h"

inline constexpr int kFormulaArgCount = 3;
inline constexpr int kFormulaArgSize = 36;  // 35 characters and a NUL

// Empties all three slots.
void FormulaArgsClear();
// Sets slot `slot` (0..2) to `text`, cut to 35 characters (null: empty).
void FormulaArgSet(int slot, const char* text);
// Sets slot `slot` to the decimal text of `value`.
void FormulaArgSetNumber(int slot, long value);
// The text of slot `slot` ("" for a slot out of range).
const char* FormulaArg(int slot);
inline bool FormulaArgIsEmpty(int slot) { return FormulaArg(slot)[0] == '\0'; }

// The message text of `code` with its placeholders filled from the slots in
// order: a text conversion takes the slot's text, a number conversion the
// slot read as a number. Into `out` (capacity `size`); returns the length.
size_t FormulaMessageFormat(char* out, size_t size, Code code);

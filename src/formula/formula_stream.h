// Walking a compiled stream: validation, the call check that resolves calls
// to other formulas, and the small queries the editors and the takeoff run
// over a compiled formula.
//
// Every walk is bounded by the view's stream capacity; a stream without its
// end token, or with an operand running past the capacity, is corrupt.
#pragma once

#include <cstdint>

#include "formula/formula_view.h"
#include "platform/os/code.h"

// Validates the stream header: 0; 600 (no expression: length 0); 602 (the
// stored error form); 605 (a first byte other than the version).
[[nodiscard]] Code FormulaValidate(const FormulaView& v);

// Call check modes.
inline constexpr int kCheckNoResolve = 0;    // validate only
inline constexpr int kCheckResolveNew = 1;   // resolve calls whose stored code is 0
inline constexpr int kCheckResolveAll = 2;   // re-resolve every call
inline constexpr int kCheckRecursive = 3;    // re-resolve every call and check each callee the same way
inline constexpr int kFormulaCallDepth = 8;  // levels of calls allowed below a formula

// Walks the stream, validates every token and resolves formula calls as
// `mode` says, writing found codes into the stream in place. Returns 0, or
// 653 (no expression), 654 (error form), 605 (version), 606 (corrupt token or
// no end token), 620 (a call's list position is beyond the list), 619 (callee
// not found: arguments this formula's name and the callee's), 639 (more than
// 8 levels of calls), or a failure of the loader or the formula cache (652,
// 65280). In mode 3 the callees are read through the formula cache. On failure the first
// message argument slot, when still empty, receives this formula's name.
// *highest (may be null) receives the highest variable number referenced.
[[nodiscard]] Code FormulaCheckCalls(const FormulaView& v, int mode, int* highest = nullptr);

// 0 when variable n is referenced; kNotFound when it is not or the stream
// cannot be read.
[[nodiscard]] Code FormulaUsesVariable(const FormulaView& v, int n);

// After variable n was deleted: references to variables above n are lowered
// by one; a reference to n itself becomes PI. Stops at the end token (or the
// first corrupt token); changes nothing else.
void FormulaRenumberAfterDelete(const FormulaView& v, int n);

// The highest variable number the stream refers to (0 for none or an
// unreadable stream).
int FormulaHighestVariable(const FormulaView& v);

// Bit n-1 set for each variable n the takeoff must ask for: for an assembly
// member expression (kFormulaAssembly set, kFormulaAssemblyOwn clear) the
// variables its stream refers to (none when the stream cannot be read); for
// any other formula its variables 1 to the variable count.
uint32_t FormulaVariablesUsed(const FormulaView& v);

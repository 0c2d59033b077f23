// The formula cache: the images of called formulas, read through the loader
// once and kept for the calls that follow.
//
// Eight slots of one 768-byte FormulaRecord each, with two marks: loaded (the
// slot holds the formula of its code) and in use (a call of that formula is
// running; a count, so a formula active in two nested calls stays in use
// until the outer call ends). A slot in use is never reused, so a view made
// over its image stays valid until its release.
//
// The block is allocated at the first load and kept until FormulaCacheEmpty.
// When the loader reports a database change the loaded marks of every slot
// not in use are dropped, so edited formulas are read again.
//
// Program-wide and single-threaded, like the evaluator.
#pragma once

#include <cstdint>

#include "formula/formula_format.h"
#include "platform/os/code.h"

inline constexpr int kFormulaCacheSlots = 8;

// Loads the formula with `code` for a call and marks its slot in use.
//   0: *slot is the slot (0..7); its image stays put until FormulaCacheRelease.
//   kNotFound or a message number: the loader could not read it (the slot
//     taken for it is left empty).
//   652: every slot is in use.
//   65280: the cache could not be allocated.
[[nodiscard]] Code FormulaCacheLoad(int32_t code, int* slot);

// The image in a slot returned by FormulaCacheLoad and not yet released.
FormulaRecord* FormulaCacheRecord(int slot);

// A number that changes whenever an image in the cache may have changed: a
// formula read into a slot, slots emptied, a database change reported (also
// one the cache has not yet acted on), or FormulaCacheTouched. While it stays
// the same, every loaded slot keeps its formula and bytes, and a load of a
// loaded formula answers its slot without reading.
uint32_t FormulaCacheStamp();

// True when `slot` holds the formula with `code` for the loader's current
// generation, so that loading `code` would answer that slot without reading.
bool FormulaCacheHolds(int32_t code, int slot);

// Someone changed bytes of a formula image that may be in the cache (the
// call check writing a resolved code): advances the stamp.
void FormulaCacheTouched();

// Ends one use of the slot; the formula stays loaded for the next call.
void FormulaCacheRelease(int slot);

// Drops every formula and frees the block. Slots still in use keep the block
// alive: then only the slots not in use are emptied.
void FormulaCacheEmpty();

// Slots holding a formula (for tests and diagnostics).
int FormulaCacheLoadedCount();

// The loader: how the formula code finds other formulas. Calls are resolved
// by name, called formulas are read by code, and both go through the loader
// that the item database installs when it opens. Tests install an in-memory
// table. With no loader installed there are no formulas: every name and code
// is not found.
//
// The loader also carries the database-changed notification: whoever keeps
// formula images read through it (the evaluator's formula cache) watches it
// and empties itself, so that edited or replaced formulas are read again.
#pragma once

#include <cstdint>

#include "formula/formula_format.h"
#include "platform/os/code.h"

struct FormulaLoader {
  void* ctx;
  // Finds the formula named `name` (compared without regard to case) in the
  // open database. 0 with *code set; kNotFound; or a message number.
  Code (*findByName)(void* ctx, const char* name, int32_t* code);
  // Reads the formula with `code` into *out as a full 768-byte image (a
  // compact record widened, bit 24 and bit 31 cleared). 0; kNotFound; or a
  // message number (the database's read failure).
  Code (*readByCode)(void* ctx, int32_t code, FormulaRecord* out);
};

// Installs `loader` (copied); null removes it. Either way the database is
// taken to have changed, and the watchers run.
void FormulaLoaderSet(const FormulaLoader* loader);

// Through the installed loader. Without one: kNotFound.
[[nodiscard]] Code FormulaFindByName(const char* name, int32_t* code);
[[nodiscard]] Code FormulaReadByCode(int32_t code, FormulaRecord* out);

// ---- Database-changed notification --------------------------------------------------------------------------------

// Registers `fn(ctx)` to run whenever the database changes. At most
// kFormulaLoaderWatchers watchers; registering the same pair twice keeps one.
// Returns 0, or kNotDone when the list is full.
inline constexpr int kFormulaLoaderWatchers = 8;
[[nodiscard]] Code FormulaLoaderWatch(void (*fn)(void* ctx), void* ctx);
void FormulaLoaderUnwatch(void (*fn)(void* ctx), void* ctx);

// The database's formulas changed (a formula saved, deleted or imported, the
// database opened or closed): runs every watcher and advances the generation.
void FormulaLoaderChanged();

// A number that changes with every FormulaLoaderChanged, for holders that
// would rather check than be called.
uint32_t FormulaLoaderGeneration();

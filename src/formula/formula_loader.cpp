/*
 * Routes formula lookups through two hooks that answer kNotFound until a loader is installed.
 * FormulaLoaderSet copies the loader into g_loader and points both hooks at that copy, then
 * reports a database change, which advances the generation and calls the registered watchers.
 */
#include "formula/formula_loader.h"

#include "platform/os/hook.h"

namespace {

// The loader's two operations are hooks, so CoreInit returns to "no
// database" between runs.
Hook<Code(const char* name, int32_t* code)> g_hookFormulaFindByName("FormulaFindByName",
                                                                    [](void*, const char*, int32_t*) -> Code {
                                                                      return kNotFound;
                                                                    });
Hook<Code(int32_t code, FormulaRecord* out)> g_hookFormulaReadByCode("FormulaReadByCode",
                                                                     [](void*, int32_t, FormulaRecord*) -> Code {
                                                                       return kNotFound;
                                                                     });

FormulaLoader g_loader;

struct Watcher {
  void (*fn)(void* ctx);
  void* ctx;
};
// A slot with a null fn is free. Unwatching clears a slot in place, so free slots can lie between
// used ones.
Watcher g_watchers[kFormulaLoaderWatchers];
// Wraps around in the end, so compare it for equality, not for order.
uint32_t g_generation;

}  // namespace

void FormulaLoaderSet(const FormulaLoader* loader) {
  if (loader) {
    // The hooks keep a pointer to this copy, so the caller's struct may go away; what its ctx
    // points to must stay valid while installed.
    g_loader = *loader;
    g_hookFormulaFindByName.Set(
        [](void* ctx, const char* name, int32_t* code) {
          const FormulaLoader* l = static_cast<const FormulaLoader*>(ctx);
          return l->findByName ? l->findByName(l->ctx, name, code) : kNotFound;
        },
        &g_loader);
    g_hookFormulaReadByCode.Set(
        [](void* ctx, int32_t code, FormulaRecord* out) {
          const FormulaLoader* l = static_cast<const FormulaLoader*>(ctx);
          return l->readByCode ? l->readByCode(l->ctx, code, out) : kNotFound;
        },
        &g_loader);
  } else {
    g_hookFormulaFindByName.Reset();
    g_hookFormulaReadByCode.Reset();
  }
  // Comes after the hooks are switched, so a watcher that looks up a formula already gets the new
  // loader's answer.
  FormulaLoaderChanged();
}

Code FormulaFindByName(const char* name, int32_t* code) {
  *code = 0;
  return g_hookFormulaFindByName(name ? name : "", code);
}

Code FormulaReadByCode(int32_t code, FormulaRecord* out) { return g_hookFormulaReadByCode(code, out); }

Code FormulaLoaderWatch(void (*fn)(void* ctx), void* ctx) {
  Watcher* free = nullptr;
  for (Watcher& w : g_watchers) {
    // The search cannot stop at the first free slot, as the pair may sit further on: with A, B, C
    // registered and A removed, registering C again must find slot 2, not fill slot 0.
    if (w.fn == fn && w.ctx == ctx) return kDone;
    if (!w.fn && !free) free = &w;
  }
  if (!free) return kNotDone;
  *free = {fn, ctx};
  return kDone;
}

void FormulaLoaderUnwatch(void (*fn)(void* ctx), void* ctx) {
  for (Watcher& w : g_watchers) {
    if (w.fn == fn && w.ctx == ctx) w = {};
  }
}

void FormulaLoaderChanged() {
  // Advanced first, so watchers that ask for the generation see the new number.
  ++g_generation;
  for (const Watcher& w : g_watchers) {
    if (w.fn) w.fn(w.ctx);
  }
}

uint32_t FormulaLoaderGeneration() { return g_generation; }

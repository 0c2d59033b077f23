// Evaluating typical takeoff formulas, against muparser evaluating the same
// expressions with bound variables in the same run.
// Peer: muparser. Run: build/bench/bench/formula/formula_eval_bench
//
// For each formula three figures: our evaluation alone (FormulaEvaluate on a
// checked stream, which after the first run replays the program recorded for
// the stream), the call check plus evaluation that callers run
// (FormulaCheckAndEvaluate), and muparser's Eval of the parsed expression;
// BM_EvaluateStream is the evaluation that reads the stream every time. A
// formula call is given to muparser as the inlined expression; units and
// Smart Units as multiplications by the unit factors. The counter allocs is
// heap allocations per evaluation, counted by the allocator replaced below.
// BM_Ratio runs both sides in turn and reports speed = peer time / our time.
#include <benchmark/benchmark.h>
#include <muParser.h>
#include <strings.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "formula/formula_compiler.h"
#include "formula/formula_eval.h"
#include "formula/formula_format.h"
#include "formula/formula_loader.h"
#include "formula/formula_stream.h"
#include "formula/formula_view.h"
#include "formula/units.h"
#include "platform/os/core_init.h"

// ---- Counting allocator -------------------------------------------------------------------------------------------
// Every heap allocation of the process passes here: malloc (which MemAlloc
// uses) and operator new (which muparser uses).

std::atomic<long> g_allocs{0};

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t n, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);

extern "C" void* malloc(size_t size) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t n, size_t size) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t size) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}

void* operator new(size_t size) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
extern "C" void __libc_free(void* p);
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }

namespace {

// ---- The formulas -------------------------------------------------------------------------------------------------

struct Var {
  const char* name;  // in the peer's syntax
  double value;
  const char* unit;  // of our variable, for Smart Units
};

struct Case {
  const char* label;
  const char* ours;
  const char* peer;
  bool smart;
  const char* unit;  // of our formula
  Var vars[kFormulaVariables];
};

// The library the calls reach: Wall calls Area, so a call of Wall is two
// levels deep.
struct LibraryFormula {
  const char* name;
  const char* text;
};
constexpr LibraryFormula kLibrary[] = {
    {"Area", "L * W"},
    {"Wall", "Area(Len, Ht) - Openings"},
};

// Our variables are created in the order of the text, which is the order of
// `vars`.
const Case kCases[] = {
    {"area_less_openings",
     "Length * Height - Doors * 21 - Windows * 15",
     "Length*Height-Doors*21-Windows*15",
     false,
     "",
     {{"Length", 120}, {"Height", 8}, {"Doors", 2}, {"Windows", 4}}},
    {"studs_roundup",
     "ROUNDUP({Wall Length} * 12 / 16) + 1",
     "ROUNDUP(Wall_Length*12/16)+1",
     false,
     "",
     {{"Wall_Length", 37.5}}},
    {"select_chain",
     "SELECT(Type, 16, 24, 32) * Length + SELECTIF(Height > 10, 3, Height > 8, 2, 1, 1)",
     "SELECT(Type,16,24,32)*Length+SELECTIF(Height>10,3,Height>8,2,1,1)",
     false,
     "",
     {{"Type", 1}, {"Length", 40}, {"Height", 9}}},
    {"units_in_brackets",
     "12 [in] * Width + 6 [in] * Height + 2 [ft]",
     "12*in*Width+6*in*Height+2*ft",
     false,
     "",
     {{"Width", 10}, {"Height", 8}}},
    {"smart_units",
     "L * W + Trim * 0.5 [ft]",
     "(L*ft)*(W*ft)/sqft+(Trim*ft)*(0.5*ft)/sqft",
     true,
     "sqft",
     {{"L", 12, "ft"}, {"W", 10, "ft"}, {"Trim", 44, "ft"}}},
    {"call_two_deep",
     "Wall(Length, Height, Openings) * 2",
     "(Length*Height-Openings)*2",
     false,
     "",
     {{"Length", 40}, {"Height", 8}, {"Openings", 21}}},
};
constexpr int kCaseCount = sizeof kCases / sizeof kCases[0];

// ---- Our side -----------------------------------------------------------------------------------------------------

FormulaRecord g_library[2];

Code FindByName(void*, const char* name, int32_t* code) {
  for (const FormulaRecord& r : g_library) {
    if (strcasecmp(r.name, name) == 0) {
      *code = r.code;
      return kDone;
    }
  }
  return kNotFound;
}

Code ReadByCode(void*, int32_t code, FormulaRecord* out) {
  for (const FormulaRecord& r : g_library) {
    if (r.code == code) {
      *out = r;
      return kDone;
    }
  }
  return kNotFound;
}

UnitField UnitOf(const char* name) {
  UnitField u = {};
  if (name && *name) {
    UnitCode code = UnitCodeFromName(name);
    u.english = code;
    u.metric = UnitCodeCounterpart(code);
  }
  return u;
}

void SetUpLibrary() {
  static bool done = false;
  if (done) return;
  done = true;
  CoreInit();
  FormulaLoader loader = {nullptr, &FindByName, &ReadByCode};
  FormulaLoaderSet(&loader);
  for (int i = 0; i < 2; ++i) {
    std::memset(&g_library[i], 0, sizeof g_library[i]);
    g_library[i].code = 101 + i;
    std::strcpy(g_library[i].name, kLibrary[i].name);
    if (FormulaCompile(FormulaViewOfRecord(&g_library[i]), kLibrary[i].text, nullptr) != kDone) std::abort();
  }
  for (FormulaRecord& r : g_library) (void)FormulaCheckCalls(FormulaViewOfRecord(&r), kCheckResolveAll);
}

struct Ours {
  FormulaRecord record;
  FormulaView view;
  double block[kFormulaEvalSlots];
};

bool OursMake(const Case& c, Ours* o) {
  SetUpLibrary();
  std::memset(&o->record, 0, sizeof o->record);
  std::strcpy(o->record.name, c.label);
  o->record.code = 1;
  o->view = FormulaViewOfRecord(&o->record);
  if (FormulaCompile(o->view, c.ours, nullptr) != kDone) return false;
  if (c.smart) o->record.flags |= kFormulaSmartUnits;
  o->record.unit = UnitOf(c.unit);
  std::memset(o->block, 0, sizeof o->block);
  for (int i = 0; i < kFormulaVariables && c.vars[i].name; ++i) {
    o->block[i + 1] = c.vars[i].value;
    FormulaViewSetVarUnit(o->view, i + 1, UnitOf(c.vars[i].unit));
  }
  return FormulaCheckAndEvaluate(o->view, o->block) == kDone;
}

// ---- The peer -----------------------------------------------------------------------------------------------------

double PeerRoundUp(double x) { return std::ceil(x); }

double PeerSelect(const double* a, int n) {
  if (n < 2) return 0;
  double i = std::trunc(a[0]);
  if (!(i > 0)) return a[1];
  if (i >= n - 2) return a[n - 1];
  return a[1 + static_cast<int>(i)];
}

double PeerSelectIf(const double* a, int n) {
  for (int i = 0; i + 1 < n; i += 2)
    if (a[i] != 0) return a[i + 1];
  return 0;
}

struct Peer {
  mu::Parser parser;
  double vars[kFormulaVariables];
};

void PeerMake(const Case& c, Peer* p) {
  p->parser.DefineFun("ROUNDUP", PeerRoundUp);
  p->parser.DefineFun("SELECT", PeerSelect);
  p->parser.DefineFun("SELECTIF", PeerSelectIf);
  p->parser.DefineConst("in", UnitCodeFactor(UnitCodeFromName("in")));
  p->parser.DefineConst("ft", UnitCodeFactor(UnitCodeFromName("ft")));
  p->parser.DefineConst("sqft", UnitCodeFactor(UnitCodeFromName("sqft")));
  for (int i = 0; i < kFormulaVariables && c.vars[i].name; ++i) {
    p->vars[i] = c.vars[i].value;
    p->parser.DefineVar(c.vars[i].name, &p->vars[i]);
  }
  p->parser.SetExpr(c.peer);
  p->parser.Eval();
}

// ---- Benchmarks ---------------------------------------------------------------------------------------------------

void Report(benchmark::State& state, long allocs) {
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

void BM_Evaluate(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.label);
  static Ours o;
  if (!OursMake(c, &o)) {
    state.SkipWithError("our formula does not evaluate");
    return;
  }
  double base = o.block[1];
  long before = g_allocs.load();
  for (auto _ : state) {
    o.block[1] += 1;
    Code code = FormulaEvaluate(o.view, o.block);
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(o.block[0]);
  }
  Report(state, g_allocs.load() - before);
  o.block[1] = base;
}

void BM_EvaluateStream(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.label);
  static Ours o;
  if (!OursMake(c, &o)) {
    state.SkipWithError("our formula does not evaluate");
    return;
  }
  long before = g_allocs.load();
  for (auto _ : state) {
    o.block[1] += 1;
    Code code = FormulaEvaluateStream(o.view, o.block);
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(o.block[0]);
  }
  Report(state, g_allocs.load() - before);
}

void BM_CheckAndEvaluate(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.label);
  static Ours o;
  if (!OursMake(c, &o)) {
    state.SkipWithError("our formula does not evaluate");
    return;
  }
  long before = g_allocs.load();
  for (auto _ : state) {
    o.block[1] += 1;
    Code code = FormulaCheckAndEvaluate(o.view, o.block);
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(o.block[0]);
  }
  Report(state, g_allocs.load() - before);
}

void BM_PeerMuparser(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.label);
  Peer p;
  try {
    PeerMake(c, &p);
  } catch (const mu::Parser::exception_type& e) {
    state.SkipWithError(e.GetMsg().c_str());
    return;
  }
  long before = g_allocs.load();
  for (auto _ : state) {
    p.vars[0] += 1;
    double r = p.parser.Eval();
    benchmark::DoNotOptimize(r);
  }
  Report(state, g_allocs.load() - before);
}

// Both sides in turn on the same formula, in batches, so that both see the
// same machine load: ours_ns and peer_ns per evaluation, and speed = peer
// time / our time (above 1: ours is faster).
void BM_Ratio(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.label);
  static Ours o;
  Peer p;
  if (!OursMake(c, &o)) {
    state.SkipWithError("our formula does not evaluate");
    return;
  }
  PeerMake(c, &p);
  constexpr int kBatch = 1000;
  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) {
      o.block[1] += 1;
      Code code = FormulaEvaluate(o.view, o.block);
      benchmark::DoNotOptimize(code);
      benchmark::DoNotOptimize(o.block[0]);
    }
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) {
      p.vars[0] += 1;
      double r = p.parser.Eval();
      benchmark::DoNotOptimize(r);
    }
    auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double, std::nano>(t1 - t0).count();
    peer += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations()) * kBatch;
  state.counters["ours_ns"] = ours / n;
  state.counters["peer_ns"] = peer / n;
  state.counters["speed"] = peer / ours;
}

// Both sides must compute the same values, or the comparison means nothing.
void BM_SameResults(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kCaseCount; ++i) {
      Ours o;
      Peer p;
      if (!OursMake(kCases[i], &o)) std::abort();
      PeerMake(kCases[i], &p);
      double peer = p.parser.Eval();
      if (std::fabs(o.block[0] - peer) > 1e-9 * std::fmax(1, std::fabs(peer))) {
        state.SkipWithError((std::string("results differ: ") + kCases[i].label).c_str());
        return;
      }
    }
  }
}

BENCHMARK(BM_SameResults)->Iterations(1);
BENCHMARK(BM_Evaluate)->DenseRange(0, kCaseCount - 1);
BENCHMARK(BM_EvaluateStream)->DenseRange(0, kCaseCount - 1);
BENCHMARK(BM_CheckAndEvaluate)->DenseRange(0, kCaseCount - 1);
BENCHMARK(BM_PeerMuparser)->DenseRange(0, kCaseCount - 1);
BENCHMARK(BM_Ratio)->DenseRange(0, kCaseCount - 1);

}  // namespace

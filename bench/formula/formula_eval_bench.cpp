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
// BM_Paired is the comparison: both sides alternately in one loop, with the
// ratio peer time / our time of each pair reported as median, min and max.
// The other rows time one side alone and are kept for reference.
#include <benchmark/benchmark.h>
#include <muParser.h>
#include <strings.h>

#include <algorithm>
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

// Product and peer alternately inside one loop: each pair is a batch of our
// evaluations and then a batch of the peer's on the same formula, timed one
// after the other, so that both see the same machine load. The ratio of a
// pair is peer time / our time (above 1: ours is faster); the counters give
// its median, min and max over every pair, the median time per evaluation of
// each side, and the heap allocations per evaluation of each side.
void BM_Paired(benchmark::State& state) {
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
  const size_t pairs = static_cast<size_t>(state.max_iterations);
  std::vector<double> ratio, ours, peer;
  ratio.reserve(pairs);
  ours.reserve(pairs);
  peer.reserve(pairs);
  long oursAllocs = 0;
  long peerAllocs = 0;
  for (auto _ : state) {
    const long a0 = g_allocs.load();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) {
      o.block[1] += 1;
      Code code = FormulaEvaluate(o.view, o.block);
      benchmark::DoNotOptimize(code);
      benchmark::DoNotOptimize(o.block[0]);
    }
    const auto t1 = std::chrono::steady_clock::now();
    const long a1 = g_allocs.load();
    for (int i = 0; i < kBatch; ++i) {
      p.vars[0] += 1;
      double r = p.parser.Eval();
      benchmark::DoNotOptimize(r);
    }
    const auto t2 = std::chrono::steady_clock::now();
    const long a2 = g_allocs.load();
    oursAllocs += a1 - a0;
    peerAllocs += a2 - a1;
    const double us = std::chrono::duration<double, std::nano>(t1 - t0).count();
    const double them = std::chrono::duration<double, std::nano>(t2 - t1).count();
    if (ratio.size() < pairs) {
      ratio.push_back(them / us);
      ours.push_back(us / kBatch);
      peer.push_back(them / kBatch);
    }
  }
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double evaluations = static_cast<double>(state.iterations()) * kBatch;
  state.counters["ours_ns"] = median(ours);
  state.counters["peer_ns"] = median(peer);
  state.counters["ratio_median"] = median(ratio);
  state.counters["ratio_min"] = ratio.empty() ? 0 : ratio.front();
  state.counters["ratio_max"] = ratio.empty() ? 0 : ratio.back();
  state.counters["ours_allocs"] = static_cast<double>(oursAllocs) / evaluations;
  state.counters["peer_allocs"] = static_cast<double>(peerAllocs) / evaluations;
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
BENCHMARK(BM_Paired)->DenseRange(0, kCaseCount - 1)->Iterations(3000);

}  // namespace

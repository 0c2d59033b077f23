// Compiling typical takeoff formulas, against muparser parsing the same
// expressions (written in its syntax) in the same run.
// Peer: muparser. Run: build/bench/bench/formula/formula_compile_bench
//
// muparser parses when an expression is first evaluated, so its figure is
// SetExpr plus the first Eval; BM_PeerMuparserEvalOnly gives the evaluation
// part of that, to take away when comparing parse work alone.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstring>

#include "formula/formula_compiler.h"
#include "formula/formula_format.h"
#include "formula/formula_view.h"
#include "platform/os/core_init.h"

namespace {

struct Pair {
  const char* ours;
  const char* peer;
};

// The same expressions in both languages. Names with blanks are written
// with "_" for the peer, units as a multiplied constant.
constexpr Pair kFormulas[] = {
    {"Length * Width / 144", "Length*Width/144"},
    {"ROUNDUP(Wall Length / 16 [in]) + 1", "ROUNDUP(Wall_Length/16*in)+1"},
    {"(Length + Width) * 2 * Height - Door Count * 21", "(Length+Width)*2*Height-Door_Count*21"},
    {"MAXIMUM(Length, Width) * SQRT(Area) + ABS(Offset)", "max(Length,Width)*sqrt(Area)+abs(Offset)"},
    {"Area * (1 + Waste / 100)", "Area*(1+Waste/100)"},
    {"SUM(Length, Width, Height, 2.5) / AVERAGE(Length, Width)", "sum(Length,Width,Height,2.5)/avg(Length,Width)"},
    {"Length * Height - 3.5 * 6.8 * Doors - 3 * 4 * Windows", "Length*Height-3.5*6.8*Doors-3*4*Windows"},
    {"ROUND(Length / 1.33 + 0.5) * Height", "ROUND(Length/1.33+0.5)*Height"},
    {"Run * SIN(45) + Rise * COS(30)", "Run*sin(45)+Rise*cos(30)"},
    {"(Length > 10) * Length + (Length <= 10) * 10", "(Length>10)*Length+(Length<=10)*10"},
};
constexpr int kCount = sizeof kFormulas / sizeof kFormulas[0];

void BM_FormulaCompile(benchmark::State& state) {
  CoreInit();
  FormulaRecord blank;
  std::memset(&blank, 0, sizeof blank);
  FormulaRecord record;
  for (auto _ : state) {
    for (const Pair& p : kFormulas) {
      std::memcpy(&record, &blank, sizeof record);
      FormulaView v = FormulaViewOfRecord(&record);
      Code c = FormulaCompile(v, p.ours, nullptr);
      if (c != kDone) state.SkipWithError("compile failed");
      benchmark::DoNotOptimize(record);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FormulaCompile);

double Ceil(double x) { return std::ceil(x); }
double Round(double x) { return std::floor(x + 0.5); }

struct Peer {
  mu::Parser parser;
  double vars[12] = {12, 8, 9, 10, 2, 30, 5, 3, 4, 6, 7, 1};
  Peer() {
    const char* names[] = {"Length", "Width", "Height", "Wall_Length", "Door_Count", "Area",
                           "Offset", "Waste", "Doors",  "Windows",     "Run",        "Rise"};
    for (int i = 0; i < 12; ++i) parser.DefineVar(names[i], &vars[i]);
    parser.DefineConst("in", 0.0254);
    parser.DefineFun("ROUNDUP", Ceil);
    parser.DefineFun("ROUND", Round);
  }
};

void BM_PeerMuparserParse(benchmark::State& state) {
  Peer peer;
  for (auto _ : state) {
    for (const Pair& p : kFormulas) {
      peer.parser.SetExpr(p.peer);
      benchmark::DoNotOptimize(peer.parser.Eval());
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PeerMuparserParse);

void BM_PeerMuparserEvalOnly(benchmark::State& state) {
  Peer peer;
  mu::Parser parsers[kCount];
  for (int i = 0; i < kCount; ++i) {
    parsers[i] = peer.parser;
    parsers[i].SetExpr(kFormulas[i].peer);
    parsers[i].Eval();
  }
  for (auto _ : state) {
    for (mu::Parser& p : parsers) benchmark::DoNotOptimize(p.Eval());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PeerMuparserEvalOnly);

}  // namespace

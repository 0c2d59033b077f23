// The evaluator on arbitrary stored formulas: any token stream, flags, units,
// variable count and values, in both image layouts, with two formulas of the
// input callable by code (1 and 2, so calls and recursion are reached). Only
// the evaluator's own codes may come back, an internal fault only as 640 with
// its number, and nothing may be read or written out of bounds. A second
// evaluation with other values, through the program the first one recorded,
// must give what reading the stream gives.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formula/formula_args.h"
#include "formula/formula_eval.h"
#include "formula/formula_loader.h"
#include "formula/formula_view.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"

namespace {

FormulaRecord g_callee[2];

Code ReadByCode(void*, int32_t code, FormulaRecord* out) {
  if (code != 1 && code != 2) return kNotFound;
  *out = g_callee[code - 1];
  return kDone;
}

Code FindByName(void*, const char*, int32_t* code) {
  *code = 1;
  return kDone;
}

// The input read front to back; bytes past its end read as zero.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at;
  void Take(void* out, size_t n) {
    size_t have = at < size ? size - at : 0;
    size_t k = n < have ? n : have;
    if (k) std::memcpy(out, data + at, k);
    std::memset(static_cast<uint8_t*>(out) + k, 0, n - k);
    at += n;
  }
  uint8_t Byte() {
    uint8_t b;
    Take(&b, 1);
    return b;
  }
};

// One formula: flags 4, unit 6, variable count 1 (0-9), six variable units
// 36, stored length 1, n 1, then n stream bytes (at most 182). The rest of the
// record stays zero.
void FillRecord(Input& in, FormulaRecord* r, int32_t code) {
  std::memset(r, 0, sizeof *r);
  r->code = code;
  in.Take(&r->flags, 4);
  in.Take(&r->unit, sizeof r->unit);
  r->nVars = in.Byte() % 10;
  for (int i = 0; i < kFormulaVariables; ++i) in.Take(&r->vars[i].unit, sizeof r->vars[i].unit);
  r->streamLength = in.Byte();
  size_t n = in.Byte() % (kFormulaStreamSize + 1);
  in.Take(r->stream, n);
  r->name[0] = 'F';
  r->name[1] = static_cast<char>('0' + code);
}

bool Allowed(Code c) {
  switch (c) {
    case kDone:
    case kMsgFormulaIncompatible:
    case kMsgFormulaCorruptToken:
    case kMsgWrongArgumentCount:
    case kMsgFormulaCodeNotFound:
    case kMsgCallsTooComplex:
    case kMsgFormulaNoExpression:
    case kMsgFormulaExpressionError:
    case kOutOfMemory:
      return true;
    case kMsgEvaluatorInternal: {
      long n = std::strtol(FormulaArg(0), nullptr, 10);
      return n >= 641 && n <= 645;
    }
    default:
      return false;
  }
}

std::string Args() { return std::string(FormulaArg(0)) + "|" + FormulaArg(1) + "|" + FormulaArg(2); }

// FormulaEvaluate (by a recorded program when one matches) gives what
// reading the stream gives; a NaN is any NaN.
void SameBothWays(const FormulaView& v, const double* values) {
  double fast[kFormulaEvalSlots];
  double slow[kFormulaEvalSlots];
  std::memcpy(fast, values, sizeof fast);
  std::memcpy(slow, values, sizeof slow);
  FormulaArgsClear();
  Code want = FormulaEvaluateStream(v, slow);
  std::string wantArgs = Args();
  FormulaArgsClear();
  Code got = FormulaEvaluate(v, fast);
  if (got != want || Args() != wantArgs) abort();
  if (!(std::isnan(fast[0]) && std::isnan(slow[0])) && std::memcmp(&fast[0], &slow[0], 8) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    CoreInit();
    FormulaLoader loader = {nullptr, &FindByName, &ReadByCode};
    FormulaLoaderSet(&loader);
    return true;
  }();
  (void)ready;
  Input in = {data, size, 0};

  // The block's seven values first, then the formula and its two callees.
  double block[kFormulaEvalSlots];
  in.Take(block, sizeof block);
  const double before = block[0];
  FormulaRecord top;
  FillRecord(in, &top, 7);
  FillRecord(in, &g_callee[0], 1);
  FillRecord(in, &g_callee[1], 2);
  FormulaLoaderChanged();  // the callees are new: empty the cache

  FormulaView v = FormulaViewOfRecord(&top);
  Code c = FormulaEvaluate(v, block);
  if (!Allowed(c)) abort();
  if (c != kDone && std::memcmp(&block[0], &before, sizeof before) != 0) abort();

  // Again with other values: a program recorded by the first run must give
  // what reading the stream gives, failures and their arguments included.
  double values[kFormulaEvalSlots];
  in.Take(values, sizeof values);
  SameBothWays(v, values);

  // The same pieces in an assembly image: a 60-byte stream capacity.
  AssemblyFormulaImage a = {};
  a.flags = top.flags;
  a.unit = top.unit;
  a.nVars = top.nVars;
  std::memcpy(a.varData, top.vars, sizeof a.varData < sizeof top.vars ? sizeof a.varData : sizeof top.vars);
  std::memcpy(a.stream, top.stream, sizeof a.stream);
  a.streamLength = top.streamLength;
  c = FormulaEvaluate(FormulaViewOfAssembly(&a), block);
  if (!Allowed(c)) abort();

  // As callers run it: the recursive call check first (it resolves every
  // call to code 1), then the evaluation.
  c = FormulaCheckAndEvaluate(v, block);
  if (!Allowed(c) && c != kMsgCalledFormulaMissing && c != kMsgCorruptFormulaRef && c != kMsgCallsTooDeep) abort();
  // The check rewrote call codes, in the callees' cached images too.
  SameBothWays(v, values);
  return 0;
}

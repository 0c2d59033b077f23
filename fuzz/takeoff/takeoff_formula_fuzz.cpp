// The pane's set-up and display on arbitrary formula images and assembly
// buffers: the image put into a buffer of arbitrary bytes, a pane state whose
// view record came from outside (any tag, any image offset), the Smart Units
// switch, the display (names without NUL, variable counts above 6) and the
// evaluation. Never a crash; every shown text ends inside its field.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formula/formula_format.h"
#include "platform/os/core_init.h"
#include "takeoff/takeoff_assembly.h"
#include "takeoff/takeoff_formula.h"

namespace {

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

void Ended(const char* text, size_t size) {
  if (strnlen(text, size) >= size) abort();
}

void Show(const FormulaView* v) {
  TakeoffDisplay d;
  TakeoffFormulaDisplay(v, &d);
  Ended(d.name, sizeof d.name);
  Ended(d.resultUnit, sizeof d.resultUnit);
  for (const auto& var : d.vars) {
    Ended(var.name, sizeof var.name);
    Ended(var.unit, sizeof var.unit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    CoreInit();
    return true;
  }();
  (void)ready;
  Input in{data, size, 0};
  static uint8_t buffer[kTakeoffBufferSize];
  uint8_t mode = in.Byte();
  TakeoffPaneState s{};
  s.unitSystem = in.Byte() & 1;
  in.Take(&s.eval, sizeof s.eval);
  if (mode & 1) {
    AssemblyFormulaImage image;
    in.Take(&image, sizeof image);
    if (!TakeoffAssemblyImagePut(&s, buffer, sizeof buffer, image)) abort();
  } else {
    FormulaRecord record;
    in.Take(&record, sizeof record);
    if (!TakeoffFormulaPut(&s, buffer, sizeof buffer, record)) abort();
  }
  // The rest of the buffer as it came.
  in.Take(buffer, kTakeoffImageAt);
  // A view record written from outside.
  if (mode & 2) in.Take(&s.view, sizeof s.view);
  FormulaView v;
  bool have = TakeoffViewMake(s, buffer, sizeof buffer, &v);
  if (have) {
    TakeoffFormulaUnitsApply(&s, v);
    Show(&v);
    char text[300];
    Code c = TakeoffFormulaEvaluate(&s, v, text, sizeof text);
    if (c != kDone) Ended(text, sizeof text);
    double result;
    std::memcpy(&result, &s.eval[0], sizeof result);
    char shown[64];
    TakeoffResultText(result, shown, sizeof shown);
  } else {
    Show(nullptr);
  }
  // The assembly side over the arbitrary buffer.
  char name[80];
  TakeoffAssemblyText(buffer, sizeof buffer, mode >> 2, name, sizeof name);
  Ended(name, sizeof name);
  AssemblyFormulaImage member;
  (void)TakeoffAssemblyMember(buffer, sizeof buffer, mode >> 2, &member);
  return 0;
}

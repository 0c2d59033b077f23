// The calculator's line of text, arbitrary bytes: never a crash (nesting is
// bounded), and a value given is finite and formats into its buffer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calc_expr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  double v = 0;
  if (!CalcEvaluate(text.c_str(), &v)) return 0;
  if (!std::isfinite(v)) std::abort();
  char out[32];
  CalcFormat(v, out, sizeof out);
  if (strnlen(out, sizeof out) >= sizeof out) std::abort();
  return 0;
}

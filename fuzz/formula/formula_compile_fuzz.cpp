// The compiler on arbitrary text of up to 1023 characters: never a crash,
// the stream within its capacity, and a formula that compiles prints as
// text that compiles back to the same stream (plain, with line breaks, and
// with Short Names).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formula/formula_compiler.h"
#include "formula/formula_listing.h"
#include "formula/formula_printer.h"
#include "formula/formula_stream.h"
#include "formula/formula_view.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"

namespace {

bool SameStream(const FormulaView& a, const FormulaView& b) {
  int n = FormulaViewStreamLength(a);
  return n == FormulaViewStreamLength(b) && std::memcmp(FormulaViewStream(a), FormulaViewStream(b), n) == 0;
}

// Prints `v` and compiles the text into a copy of the image; the streams
// must agree.
template <typename Image>
void CheckRoundTrip(const Image& image, FormulaView (*viewOf)(Image*), uint32_t extraFlags, int width) {
  Image original = image;
  FormulaView v = viewOf(&original);
  FormulaViewSetFlags(v, FormulaViewFlags(v) | extraFlags);
  static char text[4096];
  if (FormulaPrint(v, text, sizeof text, width) != kDone) abort();
  Image again = original;
  FormulaView w = viewOf(&again);
  if (FormulaCompile(w, text, nullptr) != kDone) abort();
  if (!SameStream(v, w)) abort();
}

template <typename Image>
void Run(const char* text, FormulaView (*viewOf)(Image*), uint32_t flags) {
  Image image;
  std::memset(&image, 0, sizeof image);
  FormulaView v = viewOf(&image);
  FormulaViewSetFlags(v, flags);
  FormulaErrorRange range{-1, -1};
  Code c = FormulaCompile(v, text, &range);
  int length = FormulaViewStreamLength(v);
  if (length > v.streamSize) abort();
  char listing[2048];
  FormulaList(v, listing, sizeof listing);
  int textLength = static_cast<int>(std::strlen(text));
  if (c == kDone) {
    if (FormulaValidate(v) != kDone || FormulaCheckCalls(v, kCheckNoResolve) != kDone) abort();
    CheckRoundTrip(image, viewOf, 0, 0);
    CheckRoundTrip(image, viewOf, 0, 80);
    CheckRoundTrip(image, viewOf, kFormulaShortNames, 0);
  } else if (c == kMsgFormulaEmpty) {
    if (length != 0) abort();
  } else {
    if (FormulaValidate(v) != kMsgFormulaHasError) abort();
    if (range.start < 0 || range.start > range.end || range.end > textLength) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (CoreInit(), true);
  (void)ready;
  if (size > kFormulaMaxSourceLength) size = kFormulaMaxSourceLength;
  char text[kFormulaMaxSourceLength + 1];
  std::memcpy(text, data, size);
  text[size] = '\0';
  Run<FormulaRecord>(text, FormulaViewOfRecord, 0);
  Run<AssemblyFormulaImage>(text, FormulaViewOfAssembly, kFormulaAssembly);
  return 0;
}

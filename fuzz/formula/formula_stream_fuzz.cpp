// Formula records as read from a database: any bytes, as a compact or a full
// record or as assembly bytes, widened into an image and then validated,
// checked, listed, printed and queried. Never a crash or a read outside the
// image, and printing never changes the formula. Besides:
//   - the variable queries agree with each other and with the call check:
//     the highest variable, the variables used one by one, and the set of
//     variables an assembly member asks for;
//   - a stream that validates and prints as text that compiles: the stream
//     compiled from that text prints as text that compiles to it again, and
//     prints the same again;
//   - a stream in the compiler's own form (well formed, no call, numbers in
//     their shortest form, variables the printer names unambiguously)
//     prints as text that compiles back to the very same bytes.
// The last must catch a printer that writes one operator as another: with
// " <= " printed for ">=" it aborts within seconds.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "formula/formula_compiler.h"
#include "formula/formula_image.h"
#include "formula/formula_lexer.h"
#include "formula/formula_listing.h"
#include "formula/formula_printer.h"
#include "formula/formula_stream.h"
#include "formula/formula_view.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

// ---- The variable queries -----------------------------------------------------------------------------------------

void CheckVariableQueries(const FormulaView& v) {
  int highest = -1;
  const Code walked = FormulaCheckCalls(v, kCheckNoResolve, &highest);
  if (highest < 0 || highest > 20) abort();
  uint32_t used = 0;
  int top = 0;
  for (int n = 1; n <= 20; ++n) {
    const Code c = FormulaUsesVariable(v, n);
    if (c != kDone && c != kNotFound) abort();
    if (c == kDone) {
      used |= 1u << (n - 1);
      top = n;
    }
  }
  if (top != FormulaHighestVariable(v)) abort();
  const uint32_t flags = FormulaViewFlags(v);
  const bool member = (flags & kFormulaAssembly) && !(flags & kFormulaAssemblyOwn);
  const uint32_t asked = FormulaVariablesUsed(v);
  if (member && asked != used) abort();
  if (!member && asked != (1u << FormulaViewVarCount(v)) - 1) abort();
  // A stream the call check walks to its end is one every query reads.
  if (walked == kDone && top != highest) abort();
}

// ---- The compiler's own form --------------------------------------------------------------------------------------

// Reads a stream token by token by the compiler's grammar.
struct Grammar {
  const uint8_t* s;
  int size;
  int pos;

  int Peek() const { return pos < size ? s[pos] : -1; }
  bool Take(int t) {
    if (Peek() != t) return false;
    ++pos;
    return true;
  }

  static bool Binary(int t) {
    return (t >= kTokPower && t <= kTokSub) || (t >= kTokEq && t <= kTokOrOr) || t == kTokBangEq || t == kTokAnd ||
           t == kTokOr;
  }

  // An integer or real in the form the compiler writes it.
  bool Number() {
    const int t = Peek();
    const int n = t >= 0 ? FormulaOperandSize(static_cast<uint8_t>(t)) : 0;
    if ((t != kTokReal && t != kTokInt8 && t != kTokInt16 && t != kTokInt32) || pos + 1 + n > size) return false;
    uint32_t x = 0;
    std::memcpy(&x, s + pos + 1, n);
    pos += 1 + n;
    if (t == kTokInt16) return x >= 256;
    if (t == kTokInt32) return x >= 65536;
    if (t == kTokInt8) return true;
    float f;
    std::memcpy(&f, &x, 4);
    const bool whole = f < 2147483648.0f && f == std::trunc(f);
    return std::isnormal(f) && f > 0 && !whole;
  }

  // primary -> function "(" arguments ")" | variable | PI | number ["[" unit "]"]
  bool Primary() {
    const int t = Peek();
    if (t >= kTokFirstFunction && t <= kTokLastFunction) {
      ++pos;
      if (!Take(kTokFuncParen) || !Expression()) return false;
      while (Take(kTokComma)) {
        if (!Expression()) return false;
      }
      return Take(kTokClose);
    }
    if (t >= kTokFirstVariable && t < kTokFirstVariable + kFormulaVariables) return ++pos, true;
    if (t == kTokPi) return ++pos, true;
    if (!Number()) return false;
    if (!Take(kTokUnit)) return true;
    if (!Take(kTokInt8) || Peek() < 0) return false;
    const uint8_t unit = s[pos++];
    const char* name = UnitCodeName(unit);
    return name[0] != '\0' && UnitCodeFromName(name) == unit;
  }

  // expression -> "(" expression ")" [tail] | prefix expression | primary [tail]
  // tail -> binary expression
  bool Expression() {
    const int t = Peek();
    if (t == kTokNeg || t == kTokBang || t == kTokNot) return ++pos, Expression();
    if (Take(kTokParen)) {
      if (!Expression() || !Take(kTokClose)) return false;
    } else if (!Primary()) {
      return false;
    }
    if (Binary(Peek())) return ++pos, Expression();
    return true;
  }
};

// Whether the printer names variable n so that the compiler finds n again.
bool VariablePrintsBack(const FormulaView& v, int n) {
  char name[kFormulaNameSize];
  FormulaViewVarName(v, n, name);
  // Printed as $n, which names entry n, or creates it unless variables are fixed.
  const bool fixed = (FormulaViewFlags(v) & kFormulaVarsFixed) != 0;
  if (FormulaViewFlags(v) & kFormulaShortNames) return !(fixed && name[0] == '\0');
  if (name[0] == '\0') return !fixed;
  const size_t length = std::strlen(name);
  if (name[0] == '$' || FormulaIsBlank(name[0]) || FormulaIsBlank(name[length - 1]) || std::strchr(name, '}')) {
    return false;
  }
  for (int other = 1; other <= kFormulaVariables; ++other) {
    char second[kFormulaNameSize];
    FormulaViewVarName(v, other, second);
    if (other != n && TextCompareNoCase(name, second) == 0) return false;
  }
  return true;
}

// The length of the stream through its end token when it is in the
// compiler's own form, else 0.
int OwnFormLength(const FormulaView& v) {
  const uint8_t* s = FormulaViewStream(v);
  Grammar g{s, v.streamSize, 2};
  if (FormulaViewStreamLength(v) == 0 || s[0] != kTokVersion || s[1] != kTokStart) return 0;
  if (!g.Expression() || !g.Take(kTokEnd)) return 0;
  // Operand bytes may look like tokens here; that only makes the test stricter.
  auto keyword = [](uint8_t t) { return t == kTokAnd || t == kTokOr || t == kTokNot; };
  auto name = [&](uint8_t t) {
    if (t == kTokPi || FormulaTokenIsFunction(t) || keyword(t)) return true;
    if (!FormulaTokenIsVariable(t) || (FormulaViewFlags(v) & kFormulaShortNames)) return false;
    // A variable past the sixth has no entry to read: it prints as "$?".
    if (t >= kTokFirstVariable + kFormulaVariables) return false;
    char text[kFormulaNameSize];
    FormulaViewVarName(v, t - kTokFirstVariable + 1, text);
    return text[0] != '\0';
  };
  for (int i = 2; i < g.pos; ++i) {
    if (FormulaTokenIsVariable(s[i]) && s[i] < kTokFirstVariable + kFormulaVariables &&
        !VariablePrintsBack(v, s[i] - kTokFirstVariable + 1)) {
      return 0;
    }
    // The compiler never writes a keyword next to a name or another keyword,
    // nor before a number: "Not PI", "a And b", "Not Not" and "Not 12" are
    // names.
    auto number = [](uint8_t t) { return t >= kTokReal && t <= kTokInt32; };
    if (keyword(s[i]) && (name(s[i - 1]) || (i + 1 < g.pos && (name(s[i + 1]) || number(s[i + 1]))))) return 0;
  }
  return g.pos;
}

// ---- Printing and compiling ---------------------------------------------------------------------------------------

// Prints the image's formula and compiles the text into a copy of the image:
// true with the copy when both succeed.
template <typename Image>
bool PrintCompile(const Image& image, FormulaView (*viewOf)(Image*), int width, char (&text)[8192], Image* out) {
  Image original = image;
  if (FormulaPrint(viewOf(&original), text, sizeof text, width) != kDone) return false;
  *out = image;
  return FormulaCompile(viewOf(out), text, nullptr) == kDone;
}

bool SameBytes(const FormulaView& a, const FormulaView& b, int n) {
  return n == FormulaViewStreamLength(b) && std::memcmp(FormulaViewStream(a), FormulaViewStream(b), n) == 0;
}

template <typename Image>
void CheckPrintCompile(const Image& image, FormulaView (*viewOf)(Image*)) {
  Image copy = image;
  const FormulaView v = viewOf(&copy);
  if (FormulaValidate(v) != kDone) return;
  const int own = OwnFormLength(v);
  for (int width : {0, 80}) {
    static char first[8192], second[8192], third[8192];
    Image once, twice, thrice;
    if (!PrintCompile(image, viewOf, width, first, &once)) continue;
    if (own && !SameBytes(v, viewOf(&once), own)) abort();
    // What the compiler wrote prints as text that compiles to the same
    // stream and prints the same again.
    if (!PrintCompile(once, viewOf, width, second, &twice)) abort();
    const FormulaView w = viewOf(&once);
    if (!SameBytes(w, viewOf(&twice), FormulaViewStreamLength(w))) abort();
    if (!PrintCompile(twice, viewOf, width, third, &thrice) || std::strcmp(second, third) != 0) abort();
  }
}

template <typename Image>
void Exercise(Image& image, FormulaView (*viewOf)(Image*)) {
  const FormulaView v = viewOf(&image);
  CheckVariableQueries(v);
  CheckPrintCompile(image, viewOf);

  static uint8_t before[sizeof(AssemblyFormulaImage)];
  static_assert(sizeof(Image) <= sizeof before);
  std::memcpy(before, &image, sizeof image);
  char text[1024];
  size_t length = 0;
  (void)FormulaPrint(v, text, sizeof text, 80, &length);
  if (length >= sizeof text || text[length] != '\0') abort();
  (void)FormulaPrint(v, text, 7, 0, &length);
  if (length >= 7) abort();
  if (std::memcmp(before, &image, sizeof image) != 0) abort();

  char listing[2048];
  FormulaList(v, listing, sizeof listing);
  char name[kFormulaNameSize];
  for (int p = 0; p < 40; ++p) FormulaViewCalledName(v, p, name);
  // The recursive check resolves calls (none can be found: no database).
  int highest = 0;
  (void)FormulaCheckCalls(v, kCheckRecursive, &highest);
  if (highest < 0 || highest > 20) abort();
  FormulaRenumberAfterDelete(v, 1 + before[0] % 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (CoreInit(), true);
  (void)ready;
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 3;
  ++data;
  --size;
  if (kind == 0) {
    DbTakeForm0 record = {};
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    FormulaRecord image;
    FormulaRecordFromCompact(record, &image);
    Exercise(image, FormulaViewOfRecord);
    FormulaRecordFitsCompact(image);
  } else if (kind == 1) {
    DbTakeForm record = {};
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    FormulaRecord image;
    FormulaRecordFromFull(record, &image);
    Exercise(image, FormulaViewOfRecord);
    if (FormulaRecordFitsCompact(image)) {
      DbTakeForm0 compact;
      FormulaRecordToCompact(image, &compact);
    }
  } else {
    DbAssembly assembly = {};
    DbAssyMember member = {};
    std::memcpy(&assembly, data, size < sizeof assembly ? size : sizeof assembly);
    if (size > sizeof assembly)
      std::memcpy(&member, data + sizeof assembly,
                  size - sizeof assembly < sizeof member ? size - sizeof assembly : sizeof member);
    AssemblyFormulaImage image;
    AssemblyImageMake(assembly, size > sizeof assembly ? &member : nullptr, 1, &image);
    Exercise(image, FormulaViewOfAssembly);
    (void)AssemblyImageStore(image, &assembly, size > sizeof assembly ? &member : nullptr);
  }
  return 0;
}

// The printer writes one piece of text per token. Where the plain pieces
// would read back as something else, it writes a form that reads back as
// the same token:
//   - reals with as many digits as their single value needs (six when that
//     is enough);
//   - names in braces when they do not read back as themselves: names with
//     other characters (a "}" doubled inside the braces), names that are And, Or, Not or PI, a variable whose
//     name is another variable's positional name, a call named like a
//     built-in function;
//   - names in braces around And and Or and after Not, which would otherwise
//     run into the keyword ("a And b" is one name);
//   - a number after a keyword in a form that starts with "." (".5e1"), for
//     the same reason.
#include "formula/formula_printer.h"

#include <charconv>
#include <cstring>
#include <initializer_list>

#include "formula/formula_compiler.h"
#include "formula/formula_lexer.h"
#include "formula/formula_loader.h"
#include "formula/formula_stream.h"
#include "formula/formula_walk.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

struct Printer {
  char* out;
  size_t size;
  size_t length;
  int width;
  int running;  // characters on the current line, for line breaking
  Code result;

  void Raw(const char* s, size_t n) {
    if (size == 0) return;
    size_t room = size - 1 - length;
    if (n > room) {
      n = room;
      if (result == kDone) result = kMsgFormulaTextFull;
    }
    std::memcpy(out + length, s, n);
    length += n;
    out[length] = '\0';
  }
  void Piece(const char* s) { Piece(s, std::strlen(s)); }
  void Piece(const char* s, size_t n) {
    if (width >= 36) {
      running += static_cast<int>(n);
      if (running > width) {
        Raw("\r\n", 2);
        running = 0;
      }
    }
    Raw(s, n);
  }
  void Fail(Code c) {
    if (result == kDone) result = c;
  }
};

// What a binary or prefix operator prints as.
const char* OperatorText(uint8_t t) {
  switch (t) {
    case kTokParen:
    case kTokFuncParen:
    case kTokCallParen:
      return "(";
    case kTokClose:
      return ")";
    case kTokComma:
      return ", ";
    case kTokPower:
      return "^";
    case kTokMul:
      return " * ";
    case kTokDiv:
      return " / ";
    case kTokAdd:
      return " + ";
    case kTokSub:
      return " - ";
    case kTokNeg:
      return "-";
    case kTokEq:
      return " = ";
    case kTokNe:
      return " <> ";
    case kTokLt:
      return " < ";
    case kTokGt:
      return " > ";
    case kTokLe:
      return " <= ";
    case kTokGe:
      return " >= ";
    case kTokAndAnd:
      return " && ";
    case kTokOrOr:
      return " || ";
    case kTokBang:
      return " ! ";
    case kTokBangEq:
      return " != ";
    case kTokAnd:
      return " And ";
    case kTokOr:
      return " Or ";
    case kTokNot:
      return "Not ";
    default:
      return nullptr;
  }
}

bool IsKeyword(uint8_t t) { return t == kTokAnd || t == kTokOr || t == kTokNot; }

// True when `name` reads back as this same plain name: a letter, then name
// characters, no trailing blank, and not a word the lexer takes for
// something else.
bool ReadsAsName(const char* name, bool call) {
  size_t n = std::strlen(name);
  if (n == 0 || !FormulaIsLetter(static_cast<unsigned char>(name[0])) || FormulaIsBlank(name[n - 1])) return false;
  for (size_t i = 0; i < n; ++i)
    if (!FormulaIsNameChar(static_cast<unsigned char>(name[i]))) return false;
  for (const char* word : {"And", "Or", "Not", "PI"})
    if (TextCompareNoCase(name, word) == 0) return false;
  if (call) {
    for (const char* function : kFormulaFunctionNames)
      if (TextCompareNoCase(name, function) == 0) return false;
  }
  return true;
}

void PrintName(Printer* p, const char* name, bool braced) {
  if (!braced) return p->Piece(name);
  // A "}" of the name is written twice inside the braces.
  char text[2 * kAssemblyNameSize + 3];
  size_t n = 0;
  text[n++] = '{';
  for (const char* c = name; *c && n + 3 < sizeof text; ++c) {
    text[n++] = *c;
    if (*c == '}') text[n++] = '}';
  }
  text[n++] = '}';
  text[n] = '\0';
  p->Piece(text, n);
}

// "d.ddde±x" (scientific form) as ".dddde(x+1)", the same value written
// to start with ".".
void Dotted(const char* sci, char (&out)[40]) {
  const char* e = std::strchr(sci, 'e');
  char mantissa[24];
  size_t m = 0;
  for (const char* s = sci; *s && s != e && m + 1 < sizeof mantissa; ++s)
    if (*s != '.') mantissa[m++] = *s;
  mantissa[m] = '\0';
  int exponent = 0;
  if (e) std::from_chars(e + 1 + (e[1] == '+'), e + std::strlen(e), exponent);
  Format(out, sizeof out, ".%se%d", mantissa, exponent + 1);
}

// The number token `t` with its operand as text into `text`: the fewest
// digits (six at least, as "%g" gives) that read back as the same token.
// After a keyword the text starts with "." so that the keyword's word ends
// before it.
void NumberText(uint8_t t, uint32_t operand, bool afterKeyword, char (&text)[40]) {
  uint8_t want[5] = {t};
  int wantSize = 1 + FormulaOperandSize(t);
  std::memcpy(want + 1, &operand, wantSize - 1);
  auto readsBack = [&](const char* s) {
    uint8_t got[5];
    int n = FormulaNumberEncode(s, std::strlen(s), got);
    return n == wantSize && std::memcmp(got, want, n) == 0;
  };
  float f = 0;
  std::memcpy(&f, &operand, 4);
  double value = t == kTokReal ? static_cast<double>(f) : static_cast<double>(operand);

  if (t == kTokReal) {
    for (int digits = 6; digits <= 17; ++digits) {
      *std::to_chars(text, text + sizeof text - 1, f, std::chars_format::general, digits).ptr = '\0';
      if (readsBack(text)) break;
    }
  } else {
    Format(text, sizeof text, "%lu", static_cast<unsigned long>(operand));
  }
  if (!afterKeyword) return;
  for (int digits = 0; digits <= 16; ++digits) {
    char sci[40];
    *std::to_chars(sci, sci + sizeof sci - 1, value, std::chars_format::scientific, digits).ptr = '\0';
    char dotted[40];
    Dotted(sci, dotted);
    if (readsBack(dotted)) {
      TextCopy(text, sizeof text, dotted);
      return;
    }
  }
}

// The next token after `w`'s position that prints something (skipping nothing tokens), or -1.
int NextToken(FormulaWalk w) {
  while (FormulaWalkPeek(w) == kTokNothing) ++w.pos;
  return FormulaWalkPeek(w);
}

}  // namespace

Code FormulaPrint(const FormulaView& v, char* out, size_t size, int width, size_t* length) {
  Printer p{out, size, 0, width, 0, kDone};
  if (size > 0) out[0] = '\0';
  const uint8_t* s = FormulaViewStream(v);
  Code header = FormulaValidate(v);
  if (header == kMsgFormulaHasError) {
    size_t n = 0;
    while (2 + n < v.streamSize && s[2 + n] != '\0') ++n;
    p.Raw(reinterpret_cast<const char*>(s + 2), n);
    p.Fail(kMsgFormulaHasError);
  } else if (header != kDone) {
    p.Fail(header);
  } else {
    const bool shortNames = FormulaViewFlags(v) & kFormulaShortNames;
    FormulaWalk w{s, v.streamSize, 1};
    bool afterKeyword = false;  // the last piece was And, Or or Not
    bool ended = false;
    uint8_t t;
    uint32_t operand;
    while (!ended && FormulaWalkNext(&w, &t, &operand)) {
      bool keyword = false;
      if (t == kTokEnd) {
        ended = true;
        break;
      } else if (t == kTokStart || t == kTokNothing) {
        keyword = afterKeyword;
      } else if (t == kTokReal || t == kTokInt8 || t == kTokInt16 || t == kTokInt32) {
        char text[40];
        NumberText(t, operand, afterKeyword, text);
        p.Piece(text);
      } else if (t == kTokPi) {
        p.Piece("PI");
      } else if (const char* op = OperatorText(t)) {
        p.Piece(op);
        keyword = IsKeyword(t);
      } else if (t == kTokCall) {
        uint8_t sub;
        uint32_t position = 0;
        uint32_t code;
        FormulaWalk at = w;
        if (FormulaWalkNext(&at, &sub, &position) && (sub == kTokIndex8 || sub == kTokIndex16)) {
          w = at;
          if (FormulaWalkPeek(w) == kTokInt32 && FormulaWalkNext(&at, &sub, &code)) w = at;
        }
        char name[kFormulaNameSize];
        if (FormulaViewCalledName(v, static_cast<int>(position), name)) {
          PrintName(&p, name, afterKeyword || !ReadsAsName(name, true));
        } else {
          p.Fail(kMsgCorruptFormulaRef);
        }
      } else if (t == kTokUnit) {
        uint8_t sub;
        uint32_t unit = 0;
        FormulaWalk at = w;
        if (FormulaWalkPeek(w) == kTokInt8 && FormulaWalkNext(&at, &sub, &unit)) w = at;
        const char* name = UnitCodeName(unit);
        char text[16];
        size_t n = Format(text, sizeof text, " [%s]", *name ? name : "????");
        p.Piece(text, n);
      } else if (t >= kTokFirstReservedOp && t <= kTokLastReservedOp) {
        // A token of a later version: shown in place, and the formula is
        // incompatible as the evaluator finds it.
        p.Piece("?Operator?");
        p.Fail(kMsgFormulaIncompatible);
      } else if (FormulaTokenIsFunction(t)) {
        char text[16];
        size_t n = Format(text, sizeof text, "%s ", kFormulaFunctionNames[t - kTokFirstFunction]);
        p.Piece(text, n);
      } else if (t >= kTokFirstReservedFunc && t <= kTokLastReservedFunc) {
        p.Piece("?Function?");
        p.Fail(kMsgFormulaIncompatible);
      } else if (FormulaTokenIsVariable(t)) {
        const int n = t - kTokFirstVariable + 1;
        char positional[4] = {'$', n <= kFormulaVariables ? static_cast<char>('0' + n) : '?', '\0', '\0'};
        char name[kFormulaNameSize] = "";
        if (n <= kFormulaVariables && !shortNames) FormulaViewVarName(v, n, name);
        if (name[0] == '\0' || std::strcmp(name, positional) == 0) {
          p.Piece(positional);
        } else {
          int next = NextToken(w);
          bool braced = afterKeyword || next == kTokAnd || next == kTokOr || !ReadsAsName(name, false);
          PrintName(&p, name, braced);
        }
      } else {
        p.Fail(kMsgFormulaCorruptToken);
        break;
      }
      afterKeyword = keyword;
    }
    if (!ended && p.result == kDone) p.Fail(kMsgFormulaCorruptToken);
    if (width >= 36) p.Raw("\r\n", 2);
  }
  if (length) *length = p.length;
  return p.result;
}

const char* FormulaFunctionName(unsigned token) {
  if (token >= kTokFirstFunction && token <= kTokLastFunction) return kFormulaFunctionNames[token - kTokFirstFunction];
  return "?Function?";
}

void FormulaDisplayName(int32_t code, char* out, size_t size) {
  FormulaRecord record;
  if (FormulaReadByCode(code, &record) == kDone && record.name[0] != '\0') {
    TextCopyN(out, size, record.name, TextFieldLength(record.name, sizeof record.name));
    return;
  }
  Format(out, size, "<Formula %ld>", static_cast<long>(code));
}

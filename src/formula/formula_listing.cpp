/*
 * Turns a compiled formula stream into one line of space-separated words, walking it token by
 * token and appending to a bounded buffer. Tokens with a fixed word are looked up first; the rest
 * are formatted from their operand or their distance from the first code of their group. Listing
 * stops at the end token, at an unknown code or where the walk can read no further, so damaged
 * streams still give the words before the damage. The step listing of prepared programs takes its
 * operator words from the same table.
 */
#include "formula/formula_listing.h"

#include <cstring>

#include "formula/formula_walk.h"
#include "platform/os/format.h"

namespace {

// Words of the tokens without operands; null where the token has a word built
// from its operand or is unknown.
const char* TokenWord(uint8_t t) {
  switch (t) {
    case kTokNothing:
      return "nop";
    case kTokPi:
      return "pi";
    case kTokStart:
      return "start";
    case kTokEnd:
      return "end";
    case kTokParen:
      return "(";
    case kTokClose:
      return ")";
    case kTokFuncParen:
      return "(f";
    case kTokCallParen:
      return "(c";
    case kTokComma:
      return ",";
    case kTokCall:
      return "call";
    case kTokPower:
      return "^";
    case kTokMul:
      return "*";
    case kTokDiv:
      return "/";
    case kTokAdd:
      return "+";
    case kTokSub:
      return "-";
    case kTokNeg:
      return "neg";
    case kTokEq:
      return "=";
    case kTokNe:
      return "<>";
    case kTokLt:
      return "<";
    case kTokGt:
      return ">";
    case kTokLe:
      return "<=";
    case kTokGe:
      return ">=";
    case kTokAndAnd:
      return "&&";
    case kTokOrOr:
      return "||";
    case kTokBang:
      return "!";
    case kTokBangEq:
      return "!=";
    case kTokAnd:
      return "and";
    case kTokOr:
      return "or";
    case kTokNot:
      return "not";
    default:
      return nullptr;
  }
}

// Appends to a caller's buffer and cuts what does not fit. While cap > 0, len stays at most cap -
// 1, so the subtraction in Add cannot wrap and the terminator has room. With cap 8 and "ver"
// stored, Word("start") adds the blank (len 4), finds room for 3 and leaves "ver sta".
struct Out {
  char* p;
  size_t cap;
  size_t len;
  void Word(const char* w) {
    if (len > 0) Add(" ");
    Add(w);
  }
  void Add(const char* s) {
    size_t n = std::strlen(s);
    if (cap == 0) return;
    size_t room = cap - 1 - len;
    if (n > room) n = room;
    std::memcpy(p + len, s, n);
    len += n;
    p[len] = '\0';
  }
};

}  // namespace

size_t FormulaListStream(const uint8_t* stream, size_t size, char* out, size_t capacity) {
  Out o{out, capacity, 0};
  if (capacity > 0) out[0] = '\0';
  if (size == 0) return 0;
  char word[64];
  // A doubled version byte marks the error form, whose message follows as plain text instead of
  // tokens. The copy ends at a NUL, at the stream's end or when the local buffer is full, so the
  // message needs no terminator of its own.
  if (size >= 2 && stream[0] == kTokVersion && stream[1] == kTokVersion) {
    char text[kFormulaStreamSize + 1];
    size_t n = 0;
    while (2 + n < size && n + 1 < sizeof text && stream[2 + n] != '\0') ++n;
    std::memcpy(text, stream + 2, n);
    text[n] = '\0';
    o.Word("error \"");
    o.Add(text);
    o.Add("\"");
    return o.len;
  }
  if (stream[0] != kTokVersion) {
    Format(word, sizeof word, "version?%u", stream[0]);
    o.Word(word);
    return o.len;
  }
  o.Word("ver");
  // The walk starts at 1 because byte 0 is the version already checked.
  FormulaWalk w{stream, static_cast<int>(size), 1};
  uint8_t t;
  uint32_t operand;
  while (true) {
    if (!FormulaWalkNext(&w, &t, &operand)) {
      o.Word("cut");
      break;
    }
    if (const char* fixed = TokenWord(t)) {
      o.Word(fixed);
      if (t == kTokEnd) break;
      continue;
    }
    if (t == kTokReal) {
      float f;
      // The operand carries the bits of a single, so they are copied, not converted; nine
      // significant digits tell any two singles apart.
      std::memcpy(&f, &operand, 4);
      Format(word, sizeof word, "real %.9g", static_cast<double>(f));
    } else if (t == kTokInt8 || t == kTokInt16 || t == kTokInt32) {
      // The width comes from the token's distance to the first of its group (8 << 0 is 8, 8 << 1
      // is 16), which relies on these codes being consecutive.
      Format(word, sizeof word, "int%d %lu", 8 << (t - kTokInt8), static_cast<unsigned long>(operand));
    } else if (t == kTokIndex8 || t == kTokIndex16) {
      Format(word, sizeof word, "idx%d %lu", 8 << (t - kTokIndex8), static_cast<unsigned long>(operand));
    } else if (t == kTokUnit) {
      // The unit's code rides in the int8 that follows: list them as one.
      uint32_t unit;
      // The step is tried on a copy, so w moves on only when an int8 follows. Otherwise "unit"
      // stands alone and the next token is listed in its own turn.
      FormulaWalk peek = w;
      if (FormulaWalkPeek(w) == kTokInt8 && FormulaWalkNext(&peek, &t, &unit)) {
        w = peek;
        const char* name = UnitCodeName(unit);
        if (*name) {
          Format(word, sizeof word, "unit %s", name);
        } else {
          Format(word, sizeof word, "unit ?%lu", static_cast<unsigned long>(unit));
        }
      } else {
        Format(word, sizeof word, "unit");
      }
    } else if (t >= kTokFirstReservedOp && t <= kTokLastReservedOp) {
      Format(word, sizeof word, "op?%u", t);
    } else if (FormulaTokenIsFunction(t)) {
      Format(word, sizeof word, "%s", kFormulaFunctionNames[t - kTokFirstFunction]);
    } else if (t >= kTokFirstReservedFunc && t <= kTokLastReservedFunc) {
      Format(word, sizeof word, "fn?%u", t);
    } else if (FormulaTokenIsVariable(t)) {
      Format(word, sizeof word, "$%d", t - kTokFirstVariable + 1);
    } else {
      Format(word, sizeof word, "bad %u", t);
      o.Word(word);
      break;
    }
    o.Word(word);
  }
  return o.len;
}

const char* FormulaTokenWord(uint8_t t) {
  if (const char* fixed = TokenWord(t)) return fixed;
  if (FormulaTokenIsFunction(t)) return kFormulaFunctionNames[t - kTokFirstFunction];
  return t == kTokUnit ? "unit" : "?";
}

size_t FormulaList(const FormulaView& v, char* out, size_t capacity) {
  // A stored length of 0 lists nothing; any other value passes the whole capacity, leaving the end
  // token to stop the listing.
  size_t size = FormulaViewStreamLength(v) == 0 ? 0 : v.streamSize;
  return FormulaListStream(FormulaViewStream(v), size, out, capacity);
}

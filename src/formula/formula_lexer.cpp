#include "formula/formula_lexer.h"

#include <cstring>

#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

// Fills the token's text from src[start, end) (cut to 35 characters).
void SetText(FormulaLexToken* tok, const char* src, int start, int end) {
  // The length is that of the source range and can exceed the text, which is cut: a 50-character
  // name has length 50 but 35 characters of text.
  tok->length = end - start;
  TextCopyN(tok->text, sizeof tok->text, src + start, end - start);
}

// An error token: its range and, as its text, the source from `start` on (at
// most 35 characters), which is what the messages quote ("starting at: %s").
[[nodiscard]] Code Fail(FormulaLexToken* tok, Code code, const char* src, int start, int end) {
  tok->start = start;
  tok->end = end;
  TextCopy(tok->text, sizeof tok->text, src + start);
  tok->length = static_cast<int>(std::strlen(tok->text));
  return code;
}

bool CallFollows(const char* src, int pos) {
  while (FormulaIsBlank(src[pos])) ++pos;
  // This only looks ahead: the blanks and the parenthesis stay in the source for the next call.
  return src[pos] == '(';
}

//      CHARACTERS      TOKEN
//      ^ * / + - = ,   one-character operators and the separator
//      ( )             parentheses
//      != !            kTokBangEq, kTokBang
//      <> <= <         kTokNe, kTokLe, kTokLt
//      >= >            kTokGe, kTokGt
//      && ||           kTokAndAnd, kTokOrOr (a single & or | is garbage)
// Returns false for a character that starts no operator.
bool LexOperator(const char* src, int* pos, FormulaLexToken* tok) {
  const char c = src[*pos];
  // FormulaLex has already handled the terminating NUL, so this reads at most that NUL.
  const char next = src[*pos + 1];
  int width = 1;
  tok->kind = kLexOperator;
  switch (c) {
    case '^':
      tok->op = kTokPower;
      break;
    case '*':
      tok->op = kTokMul;
      break;
    case '/':
      tok->op = kTokDiv;
      break;
    case '+':
      tok->op = kTokAdd;
      break;
    case '-':
      // A minus gets the binary code even in prefix position, since nothing here knows the token
      // before it.
      tok->op = kTokSub;
      break;
    case '=':
      tok->op = kTokEq;
      break;
    case ',':
      tok->kind = kLexComma;
      break;
    case '(':
      tok->kind = kLexOpen;
      break;
    case ')':
      tok->kind = kLexClose;
      break;
    case '!':
      tok->op = next == '=' ? kTokBangEq : kTokBang;
      width = next == '=' ? 2 : 1;
      break;
    case '<':
      // The longer operator wins: "<=5" gives kTokLe with width 2, "<5" gives kTokLt with width 1.
      // A blank between the characters makes two tokens.
      tok->op = next == '>' ? kTokNe : next == '=' ? kTokLe : kTokLt;
      width = next == '>' || next == '=' ? 2 : 1;
      break;
    case '>':
      tok->op = next == '=' ? kTokGe : kTokGt;
      width = next == '=' ? 2 : 1;
      break;
    case '&':
    case '|':
      // The position has not moved yet, so FormulaLex can report a lone "&" or "|" as garbage at
      // its own place.
      if (next != c) return false;
      tok->op = c == '&' ? kTokAndAnd : kTokOrOr;
      width = 2;
      break;
    default:
      return false;
  }
  tok->start = *pos;
  tok->end = *pos + width;
  SetText(tok, src, tok->start, tok->end);
  *pos += width;
  return true;
}

// name -> letter {letter | digit | "_" | blank | "'" | '"'}, trailing blanks dropped;
// exactly And, Or or Not (any case) is that operator.
void LexName(const char* src, int* pos, FormulaLexToken* tok) {
  int start = *pos;
  int end = start;
  while (FormulaIsNameChar(static_cast<unsigned char>(src[end]))) ++end;
  *pos = end;
  while (end > start && FormulaIsBlank(src[end - 1])) --end;
  // The token ends before the trailing blanks but the position is already behind them: "Wall
  // Height * 2" gives the text "Wall Height" and goes on at the "*".
  tok->start = start;
  tok->end = end;
  SetText(tok, src, start, end);
  tok->kind = kLexName;
  tok->callFollows = CallFollows(src, *pos);
  // Blanks belong to names, so a keyword counts only when it is the whole run: "(A) And (B)"
  // yields the operator, while "A And B" is one name.
  if (tok->length <= 3) {
    static constexpr struct {
      const char* word;
      uint8_t op;
    } kKeywords[] = {{"And", kTokAnd}, {"Or", kTokOr}, {"Not", kTokNot}};
    for (const auto& k : kKeywords) {
      if (TextCompareNoCase(tok->text, k.word) == 0) {
        // callFollows keeps its value, so for "Not (A)" it is true on an operator token; check the
        // kind first.
        tok->kind = kLexOperator;
        tok->op = k.op;
      }
    }
  }
}

// number -> digits ["." digits] [("e" | "E") ["+" | "-"] digit {digit}]
//         | "." digit {digit} [exponent]
void LexNumber(const char* src, int* pos, FormulaLexToken* tok) {
  int p = *pos;
  bool integer = true;
  while (FormulaIsDigit(src[p])) ++p;
  if (src[p] == '.') {
    integer = false;
    ++p;
    while (FormulaIsDigit(src[p])) ++p;
  }
  if (src[p] == 'e' || src[p] == 'E') {
    int q = p + 1;
    if (src[q] == '+' || src[q] == '-') ++q;
    // The exponent is taken only when a digit follows: "2e3" is one number, while "2e+" stops
    // after the 2 and leaves "e+" for the next calls.
    if (FormulaIsDigit(src[q])) {
      while (FormulaIsDigit(src[q])) ++q;
      p = q;
      integer = false;
    }
  }
  tok->kind = kLexNumber;
  // This describes the notation, not the value: "3." and "2e3" are not integers here.
  tok->isInteger = integer;
  tok->start = *pos;
  tok->end = p;
  SetText(tok, src, *pos, p);
  *pos = p;
}

}  // namespace

bool FormulaIsLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  if (c < 0x80) return false;
  // The code page's letters: those with a case partner, and sharp s.
  char ch = static_cast<char>(c);
  // Sharp s is named separately because it has no single-character upper case in the code page for
  // the case test to find.
  return TextUpperChar(ch) != ch || TextLowerChar(ch) != ch || c == 0xDF;
}

Code FormulaLex(const char* src, int* pos, FormulaLexToken* tok) {
  std::memset(tok, 0, sizeof *tok);
  int p = *pos;
  while (FormulaIsBlank(static_cast<unsigned char>(src[p]))) ++p;
  *pos = p;
  const unsigned char c = static_cast<unsigned char>(src[p]);
  tok->start = tok->end = p;

  if (c == '\0') {
    tok->kind = kLexEnd;
    return kDone;
  }
  if (FormulaIsLetter(c)) {
    LexName(src, pos, tok);
    return kDone;
  }
  if (FormulaIsDigit(c) || (c == '.' && FormulaIsDigit(src[p + 1]))) {
    LexNumber(src, pos, tok);
    return kDone;
  }
  if (LexOperator(src, pos, tok)) return kDone;

  switch (c) {
    case '$': {
      // $1 .. $6; anything else after the "$" is a bad name.
      int end = p + 1;
      while (FormulaIsNameChar(static_cast<unsigned char>(src[end])) && !FormulaIsBlank(src[end])) ++end;
      if (src[p + 1] >= '1' && src[p + 1] <= '6' && !FormulaIsDigit(src[p + 2])) {
        tok->kind = kLexPositional;
        tok->position = src[p + 1] - '0';
        tok->start = p;
        tok->end = p + 2;
        SetText(tok, src, p, p + 2);
        *pos = p + 2;
        return kDone;
      }
      if (end == p + 1 && src[end] != '\0') ++end;
      Code code = Fail(tok, kMsgBadVariableName, src, p, end);
      TextCopyN(tok->text, sizeof tok->text, src + p, end - p);
      return code;
    }
    case '{': {
      // braced -> "{" text "}", the text's leading and trailing blanks
      // dropped; inside the braces "}}" stands for one "}" (a text that
      // held "}}" there never compiled, so no stored text changes meaning)
      int close = p + 1;
      while (src[close] != '\0' && !(src[close] == '}' && src[close + 1] != '}')) close += src[close] == '}' ? 2 : 1;
      if (src[close] == '\0') return Fail(tok, kMsgMissingBrace, src, p, p + 1);
      int after = close + 1;
      int start = p + 1;
      int end = close;
      while (start < end && FormulaIsBlank(src[start])) ++start;
      while (end > start && FormulaIsBlank(src[end - 1])) --end;
      if (start == end) {
        Code code = Fail(tok, kMsgBadVariableName, src, p, after);
        TextCopyN(tok->text, sizeof tok->text, src + p, after - p);
        return code;
      }
      tok->kind = kLexBraced;
      tok->start = p;
      tok->end = after;
      int length = 0;
      for (int i = start; i < end; ++i, ++length) {
        if (length < kFormulaMaxNameLength) tok->text[length] = src[i];
        if (src[i] == '}') ++i;
      }
      tok->text[length < kFormulaMaxNameLength ? length : kFormulaMaxNameLength] = '\0';
      tok->length = length;
      *pos = after;
      tok->callFollows = CallFollows(src, after);
      return kDone;
    }
    case '[': {
      // unit -> "[" {blank} letter-or-digit {letter-or-digit} {blank} "]"
      int q = p + 1;
      while (FormulaIsBlank(src[q])) ++q;
      int start = q;
      while (FormulaIsLetter(static_cast<unsigned char>(src[q])) || FormulaIsDigit(src[q])) ++q;
      int end = q;
      while (FormulaIsBlank(src[q])) ++q;
      if (src[q] != ']') return Fail(tok, kMsgMissingBracket, src, p, p + 1);
      tok->kind = kLexUnit;
      tok->start = start;
      tok->end = end;
      SetText(tok, src, start, end);
      *pos = q + 1;
      return kDone;
    }
    case ']':
      return Fail(tok, kMsgUnexpectedBracket, src, p, p + 1);
    case '}':
      return Fail(tok, kMsgUnexpectedBrace, src, p, p + 1);
    default:
      return Fail(tok, kMsgFormulaGarbage, src, p, p + 1);
  }
}

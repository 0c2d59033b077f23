// The formula lexer: one token of source text at a time. Used by the
// compiler; the character classes are shared with the printer, which must
// write names the lexer reads back as the same names.
#pragma once

#include <cstdint>

#include "formula/formula_format.h"
#include "platform/os/code.h"

enum FormulaLexKind : uint8_t {
  kLexEnd,         // end of the text
  kLexName,        // a plain name (not And, Or, Not)
  kLexBraced,      // a {braced} name: never a keyword, PI, positional name or built-in function
  kLexPositional,  // $1 .. $6
  kLexNumber,
  kLexUnit,      // [name]
  kLexOperator,  // op holds the token code; "-" is kTokSub, "!" kTokBang
  kLexOpen,      // (
  kLexClose,     // )
  kLexComma,     // ,
};

struct FormulaLexToken {
  FormulaLexKind kind;
  uint8_t op;        // kLexOperator: the token code
  bool callFollows;  // names: the next character after blanks is "("
  bool isInteger;    // numbers: no "." and no exponent
  int position;      // kLexPositional: 1..6
  int start;         // source range of the token (names: trailing blanks excluded)
  int end;
  int length;                   // characters of the name, unit name or number text (may exceed 35)
  char text[kFormulaNameSize];  // that text, cut to 35 characters
};

// Reads the token at *pos (after blanks, tabs and line ends) into *tok and
// moves *pos past it. Returns 0, or the message number of a lexical error
// (603, 604, 607, 608, 609, 610) with tok->start/end and tok->text set to the
// offending text.
[[nodiscard]] Code FormulaLex(const char* src, int* pos, FormulaLexToken* tok);

// Character classes. Blanks (space, tab, line ends) separate tokens and
// belong to names, which drop their trailing blanks: "Wall Length" is one
// name, and so is "a And b".
bool FormulaIsLetter(unsigned char c);
inline bool FormulaIsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool FormulaIsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool FormulaIsNameChar(unsigned char c) {
  return FormulaIsLetter(c) || FormulaIsDigit(c) || FormulaIsBlank(c) || c == '_' || c == '\'' || c == '"';
}

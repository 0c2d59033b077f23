// Tokens of the resource script: numbers, string literals (adjacent ones are
// joined by the parser), names and single punctuation characters. Comments
// (// and /* */) and #include lines are handled here, so the parser sees one
// stream of tokens with the file and line each came from.
#pragma once

#include <string>
#include <vector>

struct RcToken {
  enum Kind { kEnd, kNumber, kString, kName, kPunct } kind;
  std::string text;     // a string's bytes are Windows-1252 after unescaping
  long value = 0;       // for numbers
  bool isLong = false;  // a number written with an L suffix
  std::string file;
  int line = 0;
};

// Reads `path` and every file it includes. On failure returns false with
// "file:line: reason" in *error.
bool RcLex(const std::string& path, std::vector<RcToken>* tokens, std::string* error);

// Lexes `text` as if read from `path`; #include is refused (used where the
// script comes from outside, as in the fuzz harness).
bool RcLexText(const std::string& path, const std::string& text, std::vector<RcToken>* tokens, std::string* error);

// What the resource compiler reads from a script, section by section.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "rc_lexer.h"

struct RcScript {
  std::map<long, std::string> strings;  // string table: id to Windows-1252 text
};

// The parser's position in the token stream, with the error of the first failure.
struct RcParser {
  const std::vector<RcToken>* tokens;
  size_t pos = 0;
  std::string error;

  const RcToken& Peek() const { return (*tokens)[pos]; }
  const RcToken& Take() { return (*tokens)[pos < tokens->size() - 1 ? pos++ : pos]; }
  bool IsName(const char* name) const { return Peek().kind == RcToken::kName && Peek().text == name; }
  bool IsPunct(char c) const { return Peek().kind == RcToken::kPunct && Peek().text[0] == c; }
  bool Fail(const RcToken& at, const std::string& why) {
    if (error.empty()) error = at.file + ":" + std::to_string(at.line) + ": " + why;
    return false;
  }
  // BEGIN or '{'.
  bool TakeOpen() {
    if (IsName("BEGIN") || IsPunct('{')) return Take(), true;
    return Fail(Peek(), "expected BEGIN");
  }
  bool AtClose() const { return IsName("END") || IsPunct('}'); }
};

// script -> { stringtable }
// Parses the whole token stream; on failure *error is "file:line: reason".
bool RcParse(const std::vector<RcToken>& tokens, RcScript* script, std::string* error);

// stringtable -> STRINGTABLE BEGIN { number [,] literal {literal} } END
bool RcParseStringTable(RcParser* p, RcScript* script);
// Writes the string table as C++ data for the core library.
bool RcWriteStrings(const RcScript& script, const std::string& path, std::string* error);

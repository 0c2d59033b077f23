// What the resource compiler reads from a script, section by section.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rc_lexer.h"

// A resource's type or name: a number, or (when `name` is not empty) a name
// kept in upper case, as names are matched without regard to case.
struct RcName {
  uint16_t id = 0;
  std::string name;
  bool operator<(const RcName& o) const { return name != o.name ? name < o.name : id < o.id; }
  bool operator==(const RcName& o) const { return id == o.id && name == o.name; }
  std::string Text() const { return name.empty() ? std::to_string(id) : name; }
};

// One compiled resource: its type, its name and its block in the layout of
// platform/os/resource_format.h (raw bytes for data resources).
struct RcResource {
  RcName type;
  RcName name;
  std::vector<uint8_t> data;
};

struct RcScript {
  std::map<long, std::string> strings;                        // string table: id to Windows-1252 text
  std::map<std::pair<RcName, RcName>, RcResource> resources;  // by (type, name)
};

// Reads a file a resource names (an image, a data file); false when it cannot.
using RcFileReader = std::function<bool(const std::string& path, std::string* bytes)>;
// The default reader: the file system.
bool RcReadFile(const std::string& path, std::string* bytes);

// A field of a FILTER catalogue, which later filters' columns name.
struct RcFilterField {
  std::string label;
  int16_t width = 0;
  uint16_t flags = 0;
  struct {
    int16_t fieldOffset, fieldSize, type, format;
  } binding{};
};

// The parser's position in the token stream, with the error of the first failure.
struct RcParser {
  const std::vector<RcToken>* tokens;
  size_t pos = 0;
  std::string error;
  RcFileReader readFile = RcReadFile;
  int depth = 0;                            // nesting of expressions and popups, bounded against runaway input
  std::vector<RcFilterField> filterFields;  // the catalogue fields defined so far

  const RcToken& Peek() const { return (*tokens)[pos]; }
  const RcToken& PeekAt(size_t ahead) const {
    return (*tokens)[pos + ahead < tokens->size() ? pos + ahead : tokens->size() - 1];
  }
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
  // Takes a ',' when one is next.
  void SkipComma() {
    if (IsPunct(',')) Take();
  }
  // Takes a ',' or fails with "expected ',' after <what>".
  bool TakeComma(const char* what) {
    if (IsPunct(',')) return Take(), true;
    return Fail(Peek(), std::string("expected ',' after ") + what);
  }
};

// script -> { stringtable | resource }
// resource -> name type ...
// Parses the whole token stream; on failure *error is "file:line: reason".
bool RcParse(const std::vector<RcToken>& tokens, RcScript* script, std::string* error,
             const RcFileReader& readFile = RcReadFile);

// stringtable -> STRINGTABLE BEGIN { number [,] literal {literal} } END
bool RcParseStringTable(RcParser* p, RcScript* script);
// Writes the string table as C++ data for the core library.
bool RcWriteStrings(const RcScript& script, const std::string& path, std::string* error);
// Writes every other resource as C++ data: the blocks and the directory.
bool RcWriteData(const RcScript& script, const std::string& path, std::string* error);

// A readable listing of one compiled resource, read back from its block.
std::string RcListResource(const RcResource& res);

// Section parsers; each starts after "name TYPE" and fills `data`.
bool RcParseMenu(RcParser* p, std::vector<uint8_t>* data);
bool RcParseDialog(RcParser* p, std::vector<uint8_t>* data);
bool RcParseAccelerators(RcParser* p, std::vector<uint8_t>* data);
// ICON, BITMAP and CURSOR: `type` is kResIcon, kResBitmap or kResCursor.
bool RcParseImage(RcParser* p, uint16_t type, std::vector<uint8_t>* data);
// RCDATA and named types: a file, or BEGIN { number | literal } END.
bool RcParseRawData(RcParser* p, std::vector<uint8_t>* data);
// A FILTER written as a layout (BEGIN NAME ...), see rc_filter.cpp.
bool RcParseFilter(RcParser* p, uint16_t number, std::vector<uint8_t>* data);

// Checks image file bytes and finds their size (and an XPM's hotspot, -1
// when it has none). False with the reason in *why.
bool RcImageCheckPng(const std::string& bytes, int* width, int* height, std::string* why);
bool RcImageCheckXpm(const std::string& bytes, int* width, int* height, int* hotX, int* hotY, std::string* why);

// Expressions: numbers and constant names (WS_CHILD, VK_F1, IDOK, ...)
// combined with | + - & ~ and parentheses.
// expr -> term { ('|' | '+' | '-' | '&') term };  term -> ['~' | '-'] (number | name | '(' expr ')')
bool RcParseExpr(RcParser* p, long* value);
// A style: expr parts joined by '|', each may be preceded by NOT, which
// removes its bits. *set gets the bits named, *clear the bits removed.
bool RcParseStyle(RcParser* p, uint32_t* set, uint32_t* clear);
// The value of a constant name, or false.
bool RcConstant(const std::string& name, long* value);
// A number that must lie in [lo, hi].
bool RcParseInt(RcParser* p, const char* what, long lo, long hi, long* value);

// Appends a packed struct's bytes.
template <typename T>
void RcAppend(std::vector<uint8_t>* out, const T& value) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&value);
  out->insert(out->end(), b, b + sizeof value);
}
// Texts of a block: appended after the fixed part; offsets are from the block's start.
struct RcTextPool {
  std::string bytes;
  uint32_t Add(uint32_t base, const std::string& text) {
    uint32_t at = base + static_cast<uint32_t>(bytes.size());
    bytes += text;
    bytes += '\0';
    return at;
  }
};

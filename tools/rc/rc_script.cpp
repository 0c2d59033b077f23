/*
 * Turns the token stream into an RcScript, handing each section to the parser for its type and
 * filing the block it returns under (type, name). RcParse tells string tables from named
 * resources, and ParseResource reads the name and type and picks the section parser. One RcParser
 * carries the position, the first error and the filter catalogue through the whole run, so
 * sections are read in script order and the first failure ends the parse.
 */
#include "rc_script.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/os/resource_format.h"

namespace {

// Loading options of the old format; they mean nothing here.
bool IsMemoryOption(const RcToken& t) {
  static const char* const kOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED",  "PRELOAD",
                                         "LOADONCALL",  "PURE",     "IMPURE", "SHARED"};
  // A quoted string that happens to spell an option is not one.
  if (t.kind != RcToken::kName) return false;
  for (const char* o : kOptions)
    if (t.text == o) return true;
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// name -> number | identifier
bool ParseName(RcParser* p, const char* what, RcName* out) {
  const RcToken& t = p->Take();
  if (t.kind == RcToken::kNumber) {
    // Checked before the cast to 16 bits, which would turn 65537 into 1. Zero is refused because a
    // named RcName keeps id 0.
    if (t.value < 1 || t.value > 65535) return p->Fail(t, std::string(what) + " number out of range (1..65535)");
    out->id = static_cast<uint16_t>(t.value);
    return true;
  }
  if (t.kind == RcToken::kName) {
    out->name = Upper(t.text);
    return true;
  }
  return p->Fail(t, std::string("expected a ") + what + " number or name, found '" + t.text + "'");
}

bool ParseResource(RcParser* p, RcScript* script) {
  // Kept so that a duplicate is reported at the resource's name, not where its body ends.
  const RcToken& at = p->Peek();
  RcResource res;
  if (!ParseName(p, "resource", &res.name)) return false;
  const RcToken& kind = p->Peek();
  if (kind.kind != RcToken::kName)
    return p->Fail(kind, "expected a resource type after " + res.name.Text() + ", found '" + kind.text + "'");
  p->Take();
  while (IsMemoryOption(p->Peek())) p->Take();
  bool ok;
  const std::string& k = kind.text;
  if (k == "MENU" || k == "MENUEX") {
    res.type.id = kResMenu;
    ok = RcParseMenu(p, &res.data);
  } else if (k == "DIALOG" || k == "DIALOGEX") {
    res.type.id = kResDialog;
    ok = RcParseDialog(p, &res.data);
  } else if (k == "ACCELERATORS") {
    res.type.id = kResAccelerator;
    ok = RcParseAccelerators(p, &res.data);
  } else if (k == "ICON" || k == "BITMAP" || k == "CURSOR") {
    res.type.id = k == "ICON" ? kResIcon : k == "BITMAP" ? kResBitmap : kResCursor;
    ok = RcParseImage(p, res.type.id, &res.data);
  } else if (k == "RCDATA") {
    res.type.id = kResData;
    ok = RcParseRawData(p, &res.data);
  } else if (k == "STRINGTABLE" || k == "BEGIN" || k == "END") {
    // Without this branch these words would fall through to the last one and be accepted as
    // user-named types.
    ok = p->Fail(kind, "'" + k + "' cannot be a resource type");
  } else if (Upper(k) == "FILTER" && p->IsName("BEGIN") && p->PeekAt(1).kind == RcToken::kName &&
             p->PeekAt(1).text == "NAME") {
    res.type.name = Upper(k);
    ok = RcParseFilter(p, res.name.id, &res.data);
  } else {
    res.type.name = Upper(k);
    ok = RcParseRawData(p, &res.data);
  }
  if (!ok) return false;
  // Copied out first, because res is moved into the map below.
  auto key = std::make_pair(res.type, res.name);
  if (script->resources.count(key)) return p->Fail(at, k + " " + res.name.Text() + " is defined twice");
  script->resources.emplace(key, std::move(res));
  return true;
}

}  // namespace

// Binary mode keeps the bytes exact. An empty file succeeds with empty bytes, since the failed
// insertion marks buf and not in.
bool RcReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  *bytes = buf.str();
  return static_cast<bool>(in) || in.eof();
}

// The tokens must end with a kEnd token: it stops the loop, and Peek does no bounds check.
bool RcParse(const std::vector<RcToken>& tokens, RcScript* script, std::string* error, const RcFileReader& readFile) {
  RcParser p{&tokens};
  p.readFile = readFile;
  while (p.Peek().kind != RcToken::kEnd) {
    bool ok;
    // Tested first, as STRINGTABLE is itself a name and would otherwise be read as a resource's
    // name.
    if (p.IsName("STRINGTABLE")) {
      ok = RcParseStringTable(&p, script);
    } else if (p.Peek().kind == RcToken::kNumber || p.Peek().kind == RcToken::kName) {
      ok = ParseResource(&p, script);
    } else {
      ok = p.Fail(p.Peek(), "unknown resource statement '" + p.Peek().text + "'");
    }
    if (!ok) {
      *error = p.error;
      // Sections read before the failure remain in *script.
      return false;
    }
  }
  return true;
}

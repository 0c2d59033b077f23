#include "rc_script.h"

bool RcParse(const std::vector<RcToken>& tokens, RcScript* script, std::string* error) {
  RcParser p{&tokens};
  while (p.Peek().kind != RcToken::kEnd) {
    bool ok;
    if (p.IsName("STRINGTABLE")) {
      ok = RcParseStringTable(&p, script);
    } else {
      ok = p.Fail(p.Peek(), "unknown resource statement '" + p.Peek().text + "'");
    }
    if (!ok) {
      *error = p.error;
      return false;
    }
  }
  return true;
}

// ACCELERATORS sections, compiled to the accelerator table of resource_format.h.
#include <cctype>
#include <set>

#include "platform/os/resource_format.h"
#include "rc_script.h"

namespace {

// event -> literal ("a", "^C") | expr
// Gives the key, and whether it may only be a character.
bool ParseEvent(RcParser* p, long* key, bool* isChar, bool* isVkName) {
  // Sorts the event into its two forms. A string literal gives a character code here; everything
  // else is read as an expression, so VK_ names get their values from the constant table. Only the
  // first token decides isVkName.
  const RcToken& t = p->Peek();
  *isChar = false;
  *isVkName = t.kind == RcToken::kName && t.text.rfind("VK_", 0) == 0;
  if (t.kind != RcToken::kString) return RcParseInt(p, "key", 0, 65535, key);
  p->Take();
  const std::string& s = t.text;
  // The caret form folds to upper case and subtracts '@': "^Z" and "^z" both give 90 - 64 = 26. A
  // lone "^" has size 1 and falls through to the plain character case below.
  if (s.size() == 2 && s[0] == '^') {
    unsigned char c = static_cast<unsigned char>(toupper(static_cast<unsigned char>(s[1])));
    if (c < '@' || c > '_') return p->Fail(t, "'^' needs a letter");
    *key = c - '@';
    *isChar = true;
    return true;
  }
  if (s.size() != 1) return p->Fail(t, "a key is one character or '^' and a letter");
  *key = static_cast<unsigned char>(s[0]);
  return true;
}

}  // namespace

// accelerators -> ACCELERATORS BEGIN { event , id {, ASCII | VIRTKEY | NOINVERT | ALT | SHIFT | CONTROL} } END
bool RcParseAccelerators(RcParser* p, std::vector<uint8_t>* data) {
  const RcToken& open = p->Peek();
  if (!p->TakeOpen()) return false;
  std::vector<AccelTplEntry> entries;
  // Modifier bits and key together identify an entry. NOINVERT and the command number stay out of
  // it, so two entries that differ only in those count as duplicates.
  std::set<std::pair<uint8_t, uint16_t>> seen;
  while (!p->AtClose()) {
    const RcToken& at = p->Peek();
    if (at.kind == RcToken::kEnd) return p->Fail(open, "ACCELERATORS without END");
    long key, cmd;
    bool isChar, isVkName;
    if (!ParseEvent(p, &key, &isChar, &isVkName)) return false;
    if (!p->TakeComma("the key")) return false;
    if (!RcParseInt(p, "command number", 0, 65535, &cmd)) return false;
    uint8_t flags = 0;
    bool ascii = false;
    while (p->IsPunct(',')) {
      p->Take();
      const RcToken& o = p->Take();
      if (o.kind != RcToken::kName) return p->Fail(o, "expected an accelerator option, found '" + o.text + "'");
      if (o.text == "VIRTKEY") {
        flags |= kAccelTplVirtKey;
      } else if (o.text == "ASCII") {
        // ASCII is the default and sets no bit in the entry; it is remembered only to refuse a mix
        // with VIRTKEY.
        ascii = true;
      } else if (o.text == "NOINVERT") {
        flags |= kAccelTplNoInvert;
      } else if (o.text == "ALT") {
        flags |= kAccelTplAlt;
      } else if (o.text == "SHIFT") {
        flags |= kAccelTplShift;
      } else if (o.text == "CONTROL") {
        flags |= kAccelTplControl;
      } else {
        return p->Fail(o, "unknown accelerator option '" + o.text + "'");
      }
    }
    // Options may come in any order, so their combinations can be judged only after the whole list
    // is read.
    bool virt = flags & kAccelTplVirtKey;
    if (virt && ascii) return p->Fail(at, "an accelerator is ASCII or VIRTKEY, not both");
    if (virt && isChar) return p->Fail(at, "a '^' key cannot be VIRTKEY");
    if (!virt && (flags & (kAccelTplShift | kAccelTplControl))) return p->Fail(at, "SHIFT and CONTROL need VIRTKEY");
    if (!virt && isVkName) return p->Fail(at, "a VK_ key needs VIRTKEY");
    if (virt && at.kind == RcToken::kString) {
      // A character names its key: letters by their capital, digits as they are.
      if (!isalnum(static_cast<int>(key))) return p->Fail(at, "VIRTKEY with a character needs a letter or digit");
      // Folding has to come before the duplicate test: "a" and "A" with VIRTKEY both become 65 and
      // collide.
      key = toupper(static_cast<int>(key));
    }
    if (!virt && key > 255) return p->Fail(at, "a character key is below 256");
    uint8_t kind = flags & (kAccelTplVirtKey | kAccelTplShift | kAccelTplControl | kAccelTplAlt);
    if (!seen.insert({kind, static_cast<uint16_t>(key)}).second) return p->Fail(at, "this key is defined twice");
    entries.push_back(AccelTplEntry{flags, 0, static_cast<uint16_t>(key), static_cast<uint16_t>(cmd)});
  }
  p->Take();  // END
  if (entries.empty()) return p->Fail(open, "ACCELERATORS has no entries");
  // The last entry carries the end mark, which is why an empty table is refused first. Nothing
  // reaches data until the whole section has parsed.
  entries.back().flags |= kAccelTplLast;
  for (const AccelTplEntry& e : entries) RcAppend(data, e);
  return true;
}

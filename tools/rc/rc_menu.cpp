// MENU sections, compiled to the menu template of resource_format.h.
#include "platform/os/resource_format.h"
#include "rc_script.h"

namespace {

// Limits the recursion of ParseItems. Popups may be nested eight deep, and a ninth level is
// refused.
constexpr int kMaxPopupDepth = 8;

// A menu is first held as a tree, because its total item count must be known before the first text
// offset can be written.
struct MenuNode {
  uint16_t flags = 0;
  uint16_t id = 0;
  std::string text;
  std::vector<MenuNode> items;
};

// option -> CHECKED | GRAYED | INACTIVE | MENUBARBREAK | MENUBREAK | HELP
bool ParseOptions(RcParser* p, uint16_t* flags) {
  for (;;) {
    // Remembers the place before an optional comma. Without a comma, a token that is no option
    // simply ends the list and is left for the caller.
    size_t save = p->pos;
    p->SkipComma();
    const RcToken& t = p->Peek();
    uint16_t bit = 0;
    if (t.kind == RcToken::kName) {
      if (t.text == "CHECKED") bit = kMenuTplChecked;
      if (t.text == "GRAYED") bit = kMenuTplGrayed;
      if (t.text == "INACTIVE") bit = kMenuTplInactive;
      if (t.text == "MENUBARBREAK") bit = kMenuTplBarBreak;
      if (t.text == "MENUBREAK") bit = kMenuTplBreak;
      if (t.text == "HELP") bit = kMenuTplHelp;
    }
    if (!bit) {
      if (p->pos != save && !(t.kind == RcToken::kName && (t.text == "MENUITEM" || t.text == "POPUP")))
        return p->Fail(t, "unknown menu option '" + t.text + "'");
      p->pos = save;
      return true;
    }
    p->Take();
    *flags |= bit;
  }
}

// items -> BEGIN { MENUITEM SEPARATOR | MENUITEM literal [,] id {option} | POPUP literal {option} items } END
bool ParseItems(RcParser* p, std::vector<MenuNode>* out) {
  const RcToken& open = p->Peek();
  if (!p->TakeOpen()) return false;
  while (!p->AtClose()) {
    const RcToken& t = p->Take();
    MenuNode node;
    if (t.kind == RcToken::kName && t.text == "MENUITEM") {
      if (p->IsName("SEPARATOR")) {
        p->Take();
        // A separator has neither text nor number, so it is stored at once and skips the checks
        // below.
        node.flags = kMenuTplSeparator;
        out->push_back(std::move(node));
        continue;
      }
      if (p->Peek().kind != RcToken::kString) return p->Fail(p->Peek(), "expected the item's text or SEPARATOR");
      while (p->Peek().kind == RcToken::kString) node.text += p->Take().text;
      p->SkipComma();
      long id;
      if (!RcParseInt(p, "command number", 0, 65535, &id)) return false;
      node.id = static_cast<uint16_t>(id);
      if (!ParseOptions(p, &node.flags)) return false;
    } else if (t.kind == RcToken::kName && t.text == "POPUP") {
      if (p->Peek().kind != RcToken::kString) return p->Fail(p->Peek(), "expected the popup's text");
      while (p->Peek().kind == RcToken::kString) node.text += p->Take().text;
      if (!ParseOptions(p, &node.flags)) return false;
      node.flags |= kMenuTplPopup;
      if (p->depth >= kMaxPopupDepth) return p->Fail(t, "popups nested too deeply");
      // The counter lives in the parser and is shared with other nested constructs, so it is
      // lowered again before the result is tested, on failure too.
      ++p->depth;
      bool ok = ParseItems(p, &node.items);
      --p->depth;
      if (!ok) return false;
      // A reader of the block takes the record after a popup as its first child. An empty popup
      // would therefore swallow the items that follow it.
      if (node.items.empty()) return p->Fail(t, "popup \"" + node.text + "\" has no items");
    } else if (t.kind == RcToken::kEnd) {
      // The end of input is reported at the opening BEGIN, which is more use than the last line of
      // the script.
      return p->Fail(open, "menu without END");
    } else {
      return p->Fail(t, "expected MENUITEM, POPUP or END, found '" + t.text + "'");
    }
    // Texts are stored with a terminating NUL, so one inside the text would cut it short for
    // readers.
    if (node.text.find('\0') != std::string::npos) return p->Fail(t, "menu text contains a NUL");
    out->push_back(std::move(node));
  }
  p->Take();  // END
  return true;
}

size_t CountItems(const std::vector<MenuNode>& items) {
  size_t n = items.size();
  for (const MenuNode& m : items) n += CountItems(m.items);
  return n;
}

// Writes the tree in depth-first order, each popup directly followed by its items, while the texts
// collect in the pool. The last item of each list gets the end flag, which is how readers find the
// end of a level.
void Flatten(const std::vector<MenuNode>& items, uint32_t base, RcTextPool* pool, std::vector<uint8_t>* out) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuNode& m = items[i];
    MenuTplItem rec{};
    rec.flags = static_cast<uint16_t>(m.flags | (i + 1 == items.size() ? kMenuTplEnd : 0));
    rec.id = m.id;
    rec.text = (m.flags & kMenuTplSeparator) ? 0 : pool->Add(base, m.text);
    RcAppend(out, rec);
    Flatten(m.items, base, pool, out);
  }
}

}  // namespace

// The block is the header, all the item records, then the texts. `data` must be empty on entry
// because the text offsets count from the start of the block.
bool RcParseMenu(RcParser* p, std::vector<uint8_t>* data) {
  const RcToken& at = p->Peek();
  std::vector<MenuNode> items;
  if (!ParseItems(p, &items)) return false;
  if (items.empty()) return p->Fail(at, "menu has no items");
  size_t count = CountItems(items);
  if (count > 0xFFFF) return p->Fail(at, "menu has too many items");
  MenuTplHeader header{static_cast<uint16_t>(count), 0};
  RcAppend(data, header);
  // The texts begin after the last record: with three items the first offset is sizeof header + 3
  // * sizeof(MenuTplItem). This is why counting comes before Flatten.
  uint32_t base = static_cast<uint32_t>(sizeof header + count * sizeof(MenuTplItem));
  RcTextPool pool;
  Flatten(items, base, &pool, data);
  data->insert(data->end(), pool.bytes.begin(), pool.bytes.end());
  return true;
}

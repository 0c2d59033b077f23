// DIALOG sections, compiled to the dialog template of resource_format.h.
#include <cctype>

#include "platform/os/resource_format.h"
#include "rc_script.h"

namespace {

// These masks overlap: kWsCaption contains the kWsBorder bit, so setting a caption also sets a
// border.
constexpr uint32_t kWsPopup = 0x80000000u, kWsChild = 0x40000000u, kWsVisible = 0x10000000u, kWsCaption = 0x00C00000u,
                   kWsBorder = 0x00800000u, kWsSysMenu = 0x00080000u, kWsGroup = 0x00020000u, kWsTabStop = 0x00010000u,
                   kDsSetFont = 0x40u;
constexpr int kMaxItems = 255;

// The shorthand control statements: their class and default style.
struct ControlKind {
  const char* keyword;
  const char* className;
  uint32_t style;
  // Says which operand comes before the id: kText takes a string, name or number, kNoText takes
  // none, and kIcon takes one like kText but may leave out the size.
  enum Form { kText, kNoText, kIcon } form;
};
const ControlKind kKinds[] = {
    {"LTEXT", "STATIC", 0x0 | kWsGroup, ControlKind::kText},
    {"RTEXT", "STATIC", 0x2 | kWsGroup, ControlKind::kText},
    {"CTEXT", "STATIC", 0x1 | kWsGroup, ControlKind::kText},
    {"PUSHBUTTON", "BUTTON", 0x0 | kWsTabStop, ControlKind::kText},
    {"DEFPUSHBUTTON", "BUTTON", 0x1 | kWsTabStop, ControlKind::kText},
    {"PUSHBOX", "BUTTON", 0xA | kWsTabStop, ControlKind::kText},
    {"CHECKBOX", "BUTTON", 0x2 | kWsTabStop, ControlKind::kText},
    {"AUTOCHECKBOX", "BUTTON", 0x3 | kWsTabStop, ControlKind::kText},
    {"STATE3", "BUTTON", 0x5 | kWsTabStop, ControlKind::kText},
    {"AUTO3STATE", "BUTTON", 0x6 | kWsTabStop, ControlKind::kText},
    {"RADIOBUTTON", "BUTTON", 0x4 | kWsTabStop, ControlKind::kText},
    {"AUTORADIOBUTTON", "BUTTON", 0x9 | kWsTabStop, ControlKind::kText},
    {"GROUPBOX", "BUTTON", 0x7, ControlKind::kText},
    {"EDITTEXT", "EDIT", 0x0 | kWsBorder | kWsTabStop, ControlKind::kNoText},
    {"LISTBOX", "LISTBOX", 0x1 | kWsBorder, ControlKind::kNoText},
    {"COMBOBOX", "COMBOBOX", 0x1 | kWsTabStop, ControlKind::kNoText},
    {"SCROLLBAR", "SCROLLBAR", 0x0, ControlKind::kNoText},
    {"ICON", "STATIC", 0x3, ControlKind::kIcon},
};

// The standard classes may be written as names in CONTROL statements.
const char* const kClassNames[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"};

// A control as parsed; packed into a DlgTplItem when the block is written.
struct Control {
  uint32_t style = 0, exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  // Text is either a number in textId or a string in text. hasText tells them apart, since an
  // empty string literal is a valid text too.
  uint16_t id = 0, textId = 0;
  std::string className;
  std::string text;
  bool hasText = false;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// The range check makes the narrowing cast lossless.
bool ParseCoord(RcParser* p, const char* what, int16_t* out) {
  long v;
  if (!RcParseInt(p, what, -32768, 32767, &v)) return false;
  *out = static_cast<int16_t>(v);
  return true;
}

// x, y, cx, cy
bool ParseRect(RcParser* p, int16_t* x, int16_t* y, int16_t* cx, int16_t* cy) {
  return ParseCoord(p, "x", x) && p->TakeComma("x") && ParseCoord(p, "y", y) && p->TakeComma("y") &&
         ParseCoord(p, "width", cx) && p->TakeComma("width") && ParseCoord(p, "height", cy);
}

// Adjacent literals are joined, so "ab" "cd" gives "abcd". At least one is required, and the NUL
// check runs on the joined result.
bool ParseText(RcParser* p, std::string* text) {
  if (p->Peek().kind != RcToken::kString) return p->Fail(p->Peek(), "expected a string literal");
  text->clear();
  while (p->Peek().kind == RcToken::kString) *text += p->Take().text;
  if (text->find('\0') != std::string::npos) return p->Fail(p->Peek(), "text contains a NUL");
  return true;
}

bool ParseId(RcParser* p, uint16_t* id) {
  long v;
  // The id -1, which IDC_STATIC stands for, is stored as 65535, so the two spellings give the same
  // id.
  if (!RcParseInt(p, "control id", -1, 65535, &v)) return false;
  *id = static_cast<uint16_t>(v);
  return true;
}

// [, style [, exstyle]] with the style added to `*style` (NOT removes).
bool ParseTailStyles(RcParser* p, uint32_t* style, uint32_t* exStyle) {
  // Both styles are optional, but an extended style can only follow a style. The parsed masks
  // adjust the defaults passed in: a PUSHBUTTON starts at 0x50010000, and "NOT WS_TABSTOP" takes
  // it to 0x50000000.
  if (!p->IsPunct(',')) return true;
  p->Take();
  uint32_t set, clear;
  if (!RcParseStyle(p, &set, &clear)) return false;
  *style = (*style & ~clear) | set;
  if (!p->IsPunct(',')) return true;
  p->Take();
  if (!RcParseStyle(p, &set, &clear)) return false;
  *exStyle = (*exStyle & ~clear) | set;
  return true;
}

// An icon's or control's text may be a resource number or name instead.
bool ParseTextOrOrdinal(RcParser* p, Control* c) {
  const RcToken& t = p->Peek();
  if (t.kind == RcToken::kString) {
    c->hasText = true;
    return ParseText(p, &c->text);
  }
  long unused;
  // A name found in the constant table is left for the integer parser, so IDOK becomes the number
  // 1. Any other name is a resource name and is stored in capitals as text.
  if (t.kind == RcToken::kName && !RcConstant(t.text, &unused)) {
    p->Take();
    c->hasText = true;
    c->text = Upper(t.text);
    return true;
  }
  long v;
  if (!RcParseInt(p, "resource number", 0, 65535, &v)) return false;
  c->textId = static_cast<uint16_t>(v);
  return true;
}

// control -> CONTROL text, id, class, style, x, y, cx, cy [, exstyle]
//          | kind text, id, x, y, cx, cy [, style [, exstyle]]
//          | kind id, x, y, cx, cy [, style [, exstyle]]
//          | ICON text, id, x, y [, cx, cy [, style [, exstyle]]]
bool ParseControl(RcParser* p, Control* c) {
  const RcToken& kw = p->Take();
  // Every control starts as a visible child, 0x50000000, before its own styles are applied.
  uint32_t style = kWsChild | kWsVisible;
  uint32_t exStyle = 0;
  Control& r = *c;
  if (kw.kind == RcToken::kName && kw.text == "CONTROL") {
    if (!ParseTextOrOrdinal(p, c) || !p->TakeComma("the text") || !ParseId(p, &r.id) || !p->TakeComma("the id"))
      return false;
    // The class is a single token, so adjacent literals are not joined here. A quoted class keeps
    // its spelling, while a bare name is capitalised and must be one of kClassNames.
    const RcToken& cls = p->Take();
    if (cls.kind == RcToken::kString) {
      c->className = cls.text;
    } else if (cls.kind == RcToken::kName) {
      c->className = Upper(cls.text);
      bool known = false;
      for (const char* n : kClassNames) known |= c->className == n;
      if (!known) return p->Fail(cls, "unknown control class '" + cls.text + "' (quote the program's own classes)");
    } else {
      return p->Fail(cls, "expected a control class, found '" + cls.text + "'");
    }
    if (c->className.empty() || c->className.find('\0') != std::string::npos) return p->Fail(cls, "bad control class");
    uint32_t set, clear;
    if (!p->TakeComma("the class") || !RcParseStyle(p, &set, &clear)) return false;
    // The generic form adds no group or tab stop default of its own. "NOT WS_VISIBLE" as the style
    // leaves 0x40000000.
    style = (style & ~clear) | set;
    if (!p->TakeComma("the style") || !ParseRect(p, &r.x, &r.y, &r.cx, &r.cy)) return false;
    if (p->IsPunct(',')) {
      p->Take();
      if (!RcParseStyle(p, &set, &clear)) return false;
      exStyle = set & ~clear;
    }
  } else {
    const ControlKind* kind = nullptr;
    if (kw.kind == RcToken::kName)
      for (const ControlKind& k : kKinds)
        if (kw.text == k.keyword) kind = &k;
    if (!kind) return p->Fail(kw, "expected a control statement or END, found '" + kw.text + "'");
    c->className = kind->className;
    // The keyword's bits join the common ones: LTEXT becomes 0x50020000, which explicit styles at
    // the end of the statement may still change.
    style |= kind->style;
    if (kind->form == ControlKind::kText) {
      if (!ParseTextOrOrdinal(p, c) || !p->TakeComma("the text")) return false;
    } else if (kind->form == ControlKind::kIcon) {
      if (!ParseTextOrOrdinal(p, c) || !p->TakeComma("the icon")) return false;
    }
    if (!ParseId(p, &r.id) || !p->TakeComma("the id")) return false;
    if (kind->form == ControlKind::kIcon) {
      if (!ParseCoord(p, "x", &r.x) || !p->TakeComma("x") || !ParseCoord(p, "y", &r.y)) return false;
      // A comma after y must introduce the size, so an icon that gives a style has to give width
      // and height first. Without them cx and cy stay 0.
      if (p->IsPunct(',')) {
        p->Take();
        if (!ParseCoord(p, "width", &r.cx) || !p->TakeComma("width") || !ParseCoord(p, "height", &r.cy)) return false;
      }
    } else if (!ParseRect(p, &r.x, &r.y, &r.cx, &r.cy)) {
      return false;
    }
    if (!ParseTailStyles(p, &style, &exStyle)) return false;
  }
  r.style = style;
  r.exStyle = exStyle;
  return true;
}

}  // namespace

// dialog -> DIALOG x, y, cx, cy { STYLE style | EXSTYLE style | CAPTION literal | FONT size, literal
//                                | CLASS literal | MENU name } BEGIN { control } END
bool RcParseDialog(RcParser* p, std::vector<uint8_t>* data) {
  // Zeroed at the start, so fields whose statements are absent, such as the menu number or the
  // font size, remain 0.
  DlgTplHeader h{};
  int16_t x, y, cx, cy;
  if (!ParseRect(p, &x, &y, &cx, &cy)) return false;
  h.x = x, h.y = y, h.cx = cx, h.cy = cy;
  // The default applies only when there is no STYLE statement. STYLE replaces this value rather
  // than adding to it, unlike the styles of a control.
  uint32_t style = kWsPopup | kWsBorder | kWsSysMenu;
  bool hasCaption = false, hasFont = false, hasMenuName = false, hasClass = false;
  std::string caption, face, menuName, className;
  for (;;) {
    const RcToken& t = p->Peek();
    // Header statements may come in any order and end at the first token that cannot be one. A
    // closing token also stops the loop, so TakeOpen gets to judge it.
    if (t.kind != RcToken::kName || p->AtClose() || t.text == "BEGIN") break;
    p->Take();
    uint32_t set, clear;
    if (t.text == "STYLE") {
      if (!RcParseStyle(p, &set, &clear)) return false;
      style = set & ~clear;
    } else if (t.text == "EXSTYLE") {
      if (!RcParseStyle(p, &set, &clear)) return false;
      h.exStyle = set & ~clear;
    } else if (t.text == "CAPTION") {
      if (!ParseText(p, &caption)) return false;
      hasCaption = true;
    } else if (t.text == "FONT") {
      long size;
      if (!RcParseInt(p, "font size", 1, 72, &size) || !p->TakeComma("the font size") || !ParseText(p, &face))
        return false;
      if (face.empty()) return p->Fail(t, "FONT needs a face name");
      h.pointSize = static_cast<uint16_t>(size);
      hasFont = true;
    } else if (t.text == "CLASS") {
      if (!ParseText(p, &className)) return false;
      if (className.empty()) return p->Fail(t, "CLASS needs a name");
      hasClass = true;
    } else if (t.text == "MENU") {
      const RcToken& m = p->Take();
      // Only a single number token counts here, not an expression, and a name is taken as a menu
      // name even if the constant table knows it. Zero is refused, as it is the value the field
      // has when no menu number is given.
      if (m.kind == RcToken::kNumber && m.value >= 1 && m.value <= 65535) {
        h.menuId = static_cast<uint16_t>(m.value);
      } else if (m.kind == RcToken::kName) {
        menuName = Upper(m.text);
        hasMenuName = true;
      } else {
        return p->Fail(m, "expected a menu number or name");
      }
    } else {
      return p->Fail(t, "unknown dialog statement '" + t.text + "'");
    }
  }
  // Applied after the loop so that a STYLE placed after CAPTION or FONT cannot drop these bits.
  // With the default style, a caption gives 0x80880000 | 0x00C00000 = 0x80C80000.
  if (hasCaption) style |= kWsCaption;
  if (hasFont) style |= kDsSetFont;
  h.style = style;

  // Kept so that a missing END is reported at the opening of the block instead of at the end of
  // the script.
  const RcToken& open = p->Peek();
  if (!p->TakeOpen()) return false;
  std::vector<Control> controls;
  while (!p->AtClose()) {
    if (p->Peek().kind == RcToken::kEnd) return p->Fail(open, "DIALOG without END");
    // Checked before parsing, so the 255th control is accepted and the 256th is refused at its own
    // first token.
    if (controls.size() == kMaxItems) return p->Fail(p->Peek(), "a dialog has at most 255 controls");
    Control c;
    if (!ParseControl(p, &c)) return false;
    controls.push_back(std::move(c));
  }
  p->Take();  // END

  h.itemCount = static_cast<uint16_t>(controls.size());
  // The block is laid out as header, item records, then texts, so this is where the texts begin.
  // It depends on the final number of controls, which is why they are all parsed before any text
  // is added to the pool.
  uint32_t base = static_cast<uint32_t>(sizeof h + controls.size() * sizeof(DlgTplItem));
  RcTextPool pool;
  // The caption is added even if none was given; the other three only when their statement was
  // seen.
  h.caption = pool.Add(base, caption);
  if (hasFont) h.fontFace = pool.Add(base, face);
  if (hasMenuName) h.menuName = pool.Add(base, menuName);
  if (hasClass) h.className = pool.Add(base, className);
  std::vector<DlgTplItem> recs;
  for (const Control& c : controls) {
    DlgTplItem r{};
    r.style = c.style, r.exStyle = c.exStyle;
    r.x = c.x, r.y = c.y, r.cx = c.cx, r.cy = c.cy;
    r.id = c.id, r.textId = c.textId;
    r.className = pool.Add(base, c.className);
    // Without a string text the field stays 0 and textId holds the number, or 0 for kinds that
    // take no text.
    if (c.hasText) r.text = pool.Add(base, c.text);
    recs.push_back(r);
  }
  // This order must match the one base was computed for. As the appends come last, a failed parse
  // leaves data unchanged.
  RcAppend(data, h);
  for (const DlgTplItem& r : recs) RcAppend(data, r);
  data->insert(data->end(), pool.bytes.begin(), pool.bytes.end());
  return true;
}

// Constant expressions of the script and the names they may use. The values
// are the platform's usual ones, the same the window layer defines.
#include <cstring>

#include "rc_script.h"

namespace {

// One row of the name table; names are compared exactly as spelled.
struct Constant {
  const char* name;
  long value;
};

// Named separately because the combined styles below reuse them. WS_MINIMIZEBOX shares its bit
// with WS_GROUP, and WS_MAXIMIZEBOX with WS_TABSTOP, so setting or clearing one of a pair does the
// same to the other.
constexpr long kWsOverlapped = 0, kWsPopup = 0x80000000L, kWsCaption = 0x00C00000L, kWsBorder = 0x00800000L,
               kWsSysMenu = 0x00080000L, kWsThickFrame = 0x00040000L, kWsMinimizeBox = 0x00020000L,
               kWsMaximizeBox = 0x00010000L, kWsVScroll = 0x00200000L;

// clang-format off
const Constant kConstants[] = {
    // Window styles
    {"WS_OVERLAPPED", kWsOverlapped},  {"WS_POPUP", kWsPopup},         {"WS_CHILD", 0x40000000L},
    {"WS_CHILDWINDOW", 0x40000000L},   {"WS_MINIMIZE", 0x20000000L},   {"WS_ICONIC", 0x20000000L},
    {"WS_VISIBLE", 0x10000000L},       {"WS_DISABLED", 0x08000000L},   {"WS_CLIPSIBLINGS", 0x04000000L},
    {"WS_CLIPCHILDREN", 0x02000000L},  {"WS_MAXIMIZE", 0x01000000L},   {"WS_CAPTION", kWsCaption},
    {"WS_BORDER", kWsBorder},          {"WS_DLGFRAME", 0x00400000L},   {"WS_VSCROLL", kWsVScroll},
    {"WS_HSCROLL", 0x00100000L},       {"WS_SYSMENU", kWsSysMenu},     {"WS_THICKFRAME", kWsThickFrame},
    {"WS_SIZEBOX", kWsThickFrame},     {"WS_GROUP", 0x00020000L},      {"WS_TABSTOP", 0x00010000L},
    {"WS_MINIMIZEBOX", kWsMinimizeBox}, {"WS_MAXIMIZEBOX", kWsMaximizeBox},
    {"WS_OVERLAPPEDWINDOW", kWsOverlapped | kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox},
    {"WS_POPUPWINDOW", kWsPopup | kWsBorder | kWsSysMenu},
    // Extended window styles
    {"WS_EX_DLGMODALFRAME", 0x0001},   {"WS_EX_NOPARENTNOTIFY", 0x0004}, {"WS_EX_TOPMOST", 0x0008},
    {"WS_EX_ACCEPTFILES", 0x0010},     {"WS_EX_TRANSPARENT", 0x0020},
    // Dialog styles
    {"DS_ABSALIGN", 0x01},   {"DS_SYSMODAL", 0x02},   {"DS_3DLOOK", 0x04},     {"DS_LOCALEDIT", 0x20},
    {"DS_SETFONT", 0x40},    {"DS_MODALFRAME", 0x80}, {"DS_NOIDLEMSG", 0x100}, {"DS_CENTER", 0x800},
    // Buttons
    {"BS_PUSHBUTTON", 0x0},  {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2},  {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5},        {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
    {"BS_USERBUTTON", 0x8},  {"BS_AUTORADIOBUTTON", 0x9}, {"BS_PUSHBOX", 0xA}, {"BS_OWNERDRAW", 0xB},
    {"BS_LEFTTEXT", 0x20},
    // Edit controls
    {"ES_LEFT", 0x0},        {"ES_CENTER", 0x1},      {"ES_RIGHT", 0x2},       {"ES_MULTILINE", 0x4},
    {"ES_UPPERCASE", 0x8},   {"ES_LOWERCASE", 0x10},  {"ES_PASSWORD", 0x20},   {"ES_AUTOVSCROLL", 0x40},
    {"ES_AUTOHSCROLL", 0x80}, {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800},
    {"ES_WANTRETURN", 0x1000},
    // Static controls
    {"SS_LEFT", 0x0},        {"SS_CENTER", 0x1},      {"SS_RIGHT", 0x2},       {"SS_ICON", 0x3},
    {"SS_BLACKRECT", 0x4},   {"SS_GRAYRECT", 0x5},    {"SS_WHITERECT", 0x6},   {"SS_BLACKFRAME", 0x7},
    {"SS_GRAYFRAME", 0x8},   {"SS_WHITEFRAME", 0x9},  {"SS_SIMPLE", 0xB},      {"SS_LEFTNOWORDWRAP", 0xC},
    {"SS_NOPREFIX", 0x80},
    // List boxes
    {"LBS_NOTIFY", 0x1},     {"LBS_SORT", 0x2},       {"LBS_NOREDRAW", 0x4},   {"LBS_MULTIPLESEL", 0x8},
    {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
    {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
    {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
    {"LBS_STANDARD", 0x1 | 0x2 | kWsVScroll | kWsBorder},
    // Combo boxes
    {"CBS_SIMPLE", 0x1},     {"CBS_DROPDOWN", 0x2},   {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
    {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80}, {"CBS_SORT", 0x100},
    {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_DISABLENOSCROLL", 0x800},
    // Scroll bars
    {"SBS_HORZ", 0x0},       {"SBS_VERT", 0x1},       {"SBS_TOPALIGN", 0x2},   {"SBS_LEFTALIGN", 0x2},
    {"SBS_BOTTOMALIGN", 0x4}, {"SBS_RIGHTALIGN", 0x4}, {"SBS_SIZEBOX", 0x8},
    // Dialog answers and the id of controls nobody asks for
    {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6}, {"IDNO", 7},
    {"IDC_STATIC", -1},
    // Virtual keys
    {"VK_BACK", 0x08},    {"VK_TAB", 0x09},     {"VK_CLEAR", 0x0C},   {"VK_RETURN", 0x0D},  {"VK_SHIFT", 0x10},
    {"VK_CONTROL", 0x11}, {"VK_MENU", 0x12},    {"VK_PAUSE", 0x13},   {"VK_CAPITAL", 0x14}, {"VK_ESCAPE", 0x1B},
    {"VK_SPACE", 0x20},   {"VK_PRIOR", 0x21},   {"VK_NEXT", 0x22},    {"VK_END", 0x23},     {"VK_HOME", 0x24},
    {"VK_LEFT", 0x25},    {"VK_UP", 0x26},      {"VK_RIGHT", 0x27},   {"VK_DOWN", 0x28},    {"VK_SELECT", 0x29},
    {"VK_PRINT", 0x2A},   {"VK_EXECUTE", 0x2B}, {"VK_SNAPSHOT", 0x2C}, {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E},
    {"VK_HELP", 0x2F},
    {"VK_NUMPAD0", 0x60}, {"VK_NUMPAD1", 0x61}, {"VK_NUMPAD2", 0x62}, {"VK_NUMPAD3", 0x63}, {"VK_NUMPAD4", 0x64},
    {"VK_NUMPAD5", 0x65}, {"VK_NUMPAD6", 0x66}, {"VK_NUMPAD7", 0x67}, {"VK_NUMPAD8", 0x68}, {"VK_NUMPAD9", 0x69},
    {"VK_MULTIPLY", 0x6A}, {"VK_ADD", 0x6B},    {"VK_SEPARATOR", 0x6C}, {"VK_SUBTRACT", 0x6D}, {"VK_DECIMAL", 0x6E},
    {"VK_DIVIDE", 0x6F},
    {"VK_F1", 0x70},  {"VK_F2", 0x71},  {"VK_F3", 0x72},  {"VK_F4", 0x73},  {"VK_F5", 0x74},  {"VK_F6", 0x75},
    {"VK_F7", 0x76},  {"VK_F8", 0x77},  {"VK_F9", 0x78},  {"VK_F10", 0x79}, {"VK_F11", 0x7A}, {"VK_F12", 0x7B},
    {"VK_F13", 0x7C}, {"VK_F14", 0x7D}, {"VK_F15", 0x7E}, {"VK_F16", 0x7F},
    {"VK_NUMLOCK", 0x90}, {"VK_SCROLL", 0x91},
};
// clang-format on

constexpr int kMaxDepth = 32;

// Declared ahead because ParseNested and ParseTerm call each other.
bool ParseTerm(RcParser* p, long* value);

// Runs one nested term with the depth counted.
bool ParseNested(RcParser* p, long* value, bool expr) {
  // Each unary operator and each parenthesis passes through here, which bounds the recursion on a
  // deeply nested script. The counter lives in the parser, so it holds across the mutual calls.
  if (p->depth >= kMaxDepth) return p->Fail(p->Peek(), "expression nested too deeply");
  ++p->depth;
  bool ok = expr ? RcParseExpr(p, value) : ParseTerm(p, value);
  // Restored before the result is looked at, so the count stays balanced on failure too.
  --p->depth;
  return ok;
}

bool ParseTerm(RcParser* p, long* value) {
  if (p->IsPunct('~') || p->IsPunct('-')) {
    char op = p->Take().text[0];
    long v;
    // The operand is a single term, so unary operators bind tighter than binary ones: "~1 & 3" is
    // (-2) & 3 = 2, not ~(1 & 3) = -2.
    if (!ParseNested(p, &v, false)) return false;
    *value = op == '~' ? ~v : -v;
    return true;
  }
  if (p->IsPunct('(')) {
    p->Take();
    // Parentheses restart the full expression grammar, so '|' is allowed inside them even where
    // the caller treats it as a separator.
    if (!ParseNested(p, value, true)) return false;
    if (!p->IsPunct(')')) return p->Fail(p->Peek(), "expected ')'");
    p->Take();
    return true;
  }
  // The token is consumed even when it turns out to be wrong; the error is reported at it.
  const RcToken& t = p->Take();
  if (t.kind == RcToken::kNumber) return *value = t.value, true;
  if (t.kind == RcToken::kName) {
    if (RcConstant(t.text, value)) return true;
    return p->Fail(t, "unknown name '" + t.text + "'");
  }
  return p->Fail(t, "expected a number, found '" + t.text + "'");
}

// Values are kept to 32 bits, as the styles they build.
long Wrap(long long v) { return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(v))); }

}  // namespace

// Leaves *value alone when the name is unknown, so callers can also use it just to test whether a
// name is a constant.
bool RcConstant(const std::string& name, long* value) {
  for (const Constant& c : kConstants) {
    if (name == c.name) return *value = c.value, true;
  }
  return false;
}

// Operators have no precedence and apply from left to right: "1 | 2 & 4" is (1 | 2) & 4 = 0, where
// C would give 1. Parentheses are needed for another grouping.
bool RcParseExpr(RcParser* p, long* value) {
  long v;
  if (!ParseTerm(p, &v)) return false;
  for (;;) {
    // "x -1" lexes as a name and a negative number: that is a subtraction.
    if (p->Peek().kind == RcToken::kNumber && p->Peek().text[0] == '-') {
      // The token's value already carries its sign, so it is added: "5 -1" gives 5 + (-1) = 4.
      v = Wrap(static_cast<long long>(v) + p->Take().value);
      continue;
    }
    // Any other token, such as a comma or ')', ends the expression and is left for the caller.
    if (!(p->IsPunct('|') || p->IsPunct('+') || p->IsPunct('-') || p->IsPunct('&'))) break;
    char op = p->Take().text[0];
    long r;
    if (!ParseTerm(p, &r)) return false;
    switch (op) {
      case '|':
        v |= r;
        break;
      case '&':
        v &= r;
        break;
      case '+':
        // Computed in long long and then cut to 32 signed bits, so 0x7FFFFFFF + 1 becomes
        // -2147483648 without overflowing. The '|' and '&' cases need no such step, as they cannot
        // overflow.
        v = Wrap(static_cast<long long>(v) + r);
        break;
      default:
        v = Wrap(static_cast<long long>(v) - r);
        break;
    }
  }
  *value = v;
  return true;
}

// Builds two masks that never share a bit: each part enters one and leaves the other, so the last
// mention of a bit wins. "WS_VISIBLE | NOT WS_VISIBLE" ends with the bit in clear, and the reverse
// order ends with it in set. Callers with defaults apply both masks to them.
bool RcParseStyle(RcParser* p, uint32_t* set, uint32_t* clear) {
  *set = 0;
  *clear = 0;
  for (;;) {
    // NOT covers the whole part up to the next '|'. "NOT WS_BORDER | WS_GROUP" clears one bit and
    // sets the other, while "NOT (WS_BORDER | WS_GROUP)" clears both.
    bool remove = p->IsName("NOT");
    if (remove) p->Take();
    long v;
    if (!ParseTerm(p, &v)) return false;
    // Within one part, arithmetic binds as in an expression.
    while (p->IsPunct('+') || p->IsPunct('&') || (p->IsPunct('-'))) {
      char op = p->Take().text[0];
      long r;
      if (!ParseTerm(p, &r)) return false;
      // Since '|' only separates parts here, it binds loosest: "1 | 2 & 4" sets 1 | (2 & 4) = 1,
      // while RcParseExpr yields 0 for the same text.
      v = op == '&' ? (v & r) : Wrap(op == '+' ? static_cast<long long>(v) + r : static_cast<long long>(v) - r);
    }
    if (remove) {
      *clear |= static_cast<uint32_t>(v);
      *set &= ~static_cast<uint32_t>(v);
    } else {
      *set |= static_cast<uint32_t>(v);
      *clear &= ~static_cast<uint32_t>(v);
    }
    // A comma or other token ends the style unread. After a '|' another part is required, so a
    // trailing '|' fails in ParseTerm.
    if (!p->IsPunct('|')) return true;
    p->Take();
  }
}

bool RcParseInt(RcParser* p, const char* what, long lo, long hi, long* value) {
  // Remembered before parsing so that a range error points at the start of the expression, not
  // past its end.
  const RcToken& at = p->Peek();
  if (!RcParseExpr(p, value)) return false;
  // Both bounds are included. Callers choose them to fit the narrower type they store into, and
  // must not use *value after a failure, since it may already hold the rejected number.
  if (*value < lo || *value > hi)
    return p->Fail(at, std::string(what) + " out of range (" + std::to_string(lo) + ".." + std::to_string(hi) + ")");
  return true;
}

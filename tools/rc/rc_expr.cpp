// Constant expressions of the script and the names they may use, with the
// values the window layer's headers give them. Those headers (win_styles.h,
// win_keys.h, controls.h, dialog.h, listbox.h, combobox.h and what they
// include) are plain C++ without the toolkit, so this compiler builds without it.
#include <cstring>

#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/win_keys.h"
#include "platform/ui/win_styles.h"
#include "rc_script.h"

namespace {

// One row of the name table. Rows are compared by exact spelling, so a name the headers define but
// the table lacks is still an unknown name to the script.
struct Constant {
  const char* name;
  long value;
};

// The value comes from the window layer's own headers; only the name is
// written here, once.
#define RC_CONSTANT(name) \
  { #name, static_cast<long>(name) }

// clang-format off
const Constant kConstants[] = {
    // Window styles
    RC_CONSTANT(WS_OVERLAPPED), RC_CONSTANT(WS_POPUP), RC_CONSTANT(WS_CHILD), RC_CONSTANT(WS_CHILDWINDOW),
    RC_CONSTANT(WS_MINIMIZE), RC_CONSTANT(WS_ICONIC), RC_CONSTANT(WS_VISIBLE), RC_CONSTANT(WS_DISABLED),
    RC_CONSTANT(WS_CLIPSIBLINGS), RC_CONSTANT(WS_CLIPCHILDREN), RC_CONSTANT(WS_MAXIMIZE), RC_CONSTANT(WS_CAPTION),
    RC_CONSTANT(WS_BORDER), RC_CONSTANT(WS_DLGFRAME), RC_CONSTANT(WS_VSCROLL), RC_CONSTANT(WS_HSCROLL),
    RC_CONSTANT(WS_SYSMENU), RC_CONSTANT(WS_THICKFRAME), RC_CONSTANT(WS_SIZEBOX), RC_CONSTANT(WS_GROUP),
    RC_CONSTANT(WS_TABSTOP), RC_CONSTANT(WS_MINIMIZEBOX), RC_CONSTANT(WS_MAXIMIZEBOX),
    RC_CONSTANT(WS_OVERLAPPEDWINDOW), RC_CONSTANT(WS_POPUPWINDOW),
    // Extended window styles
    RC_CONSTANT(WS_EX_DLGMODALFRAME), RC_CONSTANT(WS_EX_NOPARENTNOTIFY), RC_CONSTANT(WS_EX_TOPMOST),
    RC_CONSTANT(WS_EX_ACCEPTFILES), RC_CONSTANT(WS_EX_TRANSPARENT),
    // Dialog styles
    RC_CONSTANT(DS_ABSALIGN), RC_CONSTANT(DS_SYSMODAL), RC_CONSTANT(DS_3DLOOK), RC_CONSTANT(DS_LOCALEDIT),
    RC_CONSTANT(DS_SETFONT), RC_CONSTANT(DS_MODALFRAME), RC_CONSTANT(DS_NOIDLEMSG), RC_CONSTANT(DS_CENTER),
    // Buttons
    RC_CONSTANT(BS_PUSHBUTTON), RC_CONSTANT(BS_DEFPUSHBUTTON), RC_CONSTANT(BS_CHECKBOX), RC_CONSTANT(BS_AUTOCHECKBOX),
    RC_CONSTANT(BS_RADIOBUTTON), RC_CONSTANT(BS_3STATE), RC_CONSTANT(BS_AUTO3STATE), RC_CONSTANT(BS_GROUPBOX),
    RC_CONSTANT(BS_USERBUTTON), RC_CONSTANT(BS_AUTORADIOBUTTON), RC_CONSTANT(BS_PUSHBOX), RC_CONSTANT(BS_OWNERDRAW),
    RC_CONSTANT(BS_LEFTTEXT),
    // Edit controls
    RC_CONSTANT(ES_LEFT), RC_CONSTANT(ES_CENTER), RC_CONSTANT(ES_RIGHT), RC_CONSTANT(ES_MULTILINE),
    RC_CONSTANT(ES_UPPERCASE), RC_CONSTANT(ES_LOWERCASE), RC_CONSTANT(ES_PASSWORD), RC_CONSTANT(ES_AUTOVSCROLL),
    RC_CONSTANT(ES_AUTOHSCROLL), RC_CONSTANT(ES_NOHIDESEL), RC_CONSTANT(ES_OEMCONVERT), RC_CONSTANT(ES_READONLY),
    RC_CONSTANT(ES_WANTRETURN),
    // Static controls
    RC_CONSTANT(SS_LEFT), RC_CONSTANT(SS_CENTER), RC_CONSTANT(SS_RIGHT), RC_CONSTANT(SS_ICON),
    RC_CONSTANT(SS_BLACKRECT), RC_CONSTANT(SS_GRAYRECT), RC_CONSTANT(SS_WHITERECT), RC_CONSTANT(SS_BLACKFRAME),
    RC_CONSTANT(SS_GRAYFRAME), RC_CONSTANT(SS_WHITEFRAME), RC_CONSTANT(SS_SIMPLE), RC_CONSTANT(SS_LEFTNOWORDWRAP),
    RC_CONSTANT(SS_NOPREFIX),
    // List boxes
    RC_CONSTANT(LBS_NOTIFY), RC_CONSTANT(LBS_SORT), RC_CONSTANT(LBS_NOREDRAW), RC_CONSTANT(LBS_MULTIPLESEL),
    RC_CONSTANT(LBS_OWNERDRAWFIXED), RC_CONSTANT(LBS_OWNERDRAWVARIABLE), RC_CONSTANT(LBS_HASSTRINGS),
    RC_CONSTANT(LBS_USETABSTOPS), RC_CONSTANT(LBS_NOINTEGRALHEIGHT), RC_CONSTANT(LBS_MULTICOLUMN),
    RC_CONSTANT(LBS_WANTKEYBOARDINPUT), RC_CONSTANT(LBS_EXTENDEDSEL), RC_CONSTANT(LBS_DISABLENOSCROLL),
    RC_CONSTANT(LBS_STANDARD),
    // Combo boxes
    RC_CONSTANT(CBS_SIMPLE), RC_CONSTANT(CBS_DROPDOWN), RC_CONSTANT(CBS_DROPDOWNLIST),
    RC_CONSTANT(CBS_OWNERDRAWFIXED), RC_CONSTANT(CBS_OWNERDRAWVARIABLE), RC_CONSTANT(CBS_AUTOHSCROLL),
    RC_CONSTANT(CBS_OEMCONVERT), RC_CONSTANT(CBS_SORT), RC_CONSTANT(CBS_HASSTRINGS),
    RC_CONSTANT(CBS_NOINTEGRALHEIGHT), RC_CONSTANT(CBS_DISABLENOSCROLL),
    // Scroll bars
    RC_CONSTANT(SBS_HORZ), RC_CONSTANT(SBS_VERT), RC_CONSTANT(SBS_TOPALIGN), RC_CONSTANT(SBS_LEFTALIGN),
    RC_CONSTANT(SBS_BOTTOMALIGN), RC_CONSTANT(SBS_RIGHTALIGN), RC_CONSTANT(SBS_SIZEBOX),
    // Dialog answers and the id of controls nobody asks for
    RC_CONSTANT(IDOK), RC_CONSTANT(IDCANCEL), RC_CONSTANT(IDABORT), RC_CONSTANT(IDRETRY), RC_CONSTANT(IDIGNORE),
    RC_CONSTANT(IDYES), RC_CONSTANT(IDNO), RC_CONSTANT(IDC_STATIC),
    // Virtual keys
    RC_CONSTANT(VK_BACK), RC_CONSTANT(VK_TAB), RC_CONSTANT(VK_CLEAR), RC_CONSTANT(VK_RETURN), RC_CONSTANT(VK_SHIFT),
    RC_CONSTANT(VK_CONTROL), RC_CONSTANT(VK_MENU), RC_CONSTANT(VK_PAUSE), RC_CONSTANT(VK_CAPITAL),
    RC_CONSTANT(VK_ESCAPE), RC_CONSTANT(VK_SPACE), RC_CONSTANT(VK_PRIOR), RC_CONSTANT(VK_NEXT), RC_CONSTANT(VK_END),
    RC_CONSTANT(VK_HOME), RC_CONSTANT(VK_LEFT), RC_CONSTANT(VK_UP), RC_CONSTANT(VK_RIGHT), RC_CONSTANT(VK_DOWN),
    RC_CONSTANT(VK_SELECT), RC_CONSTANT(VK_PRINT), RC_CONSTANT(VK_EXECUTE), RC_CONSTANT(VK_SNAPSHOT),
    RC_CONSTANT(VK_INSERT), RC_CONSTANT(VK_DELETE), RC_CONSTANT(VK_HELP), RC_CONSTANT(VK_NUMPAD0),
    RC_CONSTANT(VK_NUMPAD1), RC_CONSTANT(VK_NUMPAD2), RC_CONSTANT(VK_NUMPAD3), RC_CONSTANT(VK_NUMPAD4),
    RC_CONSTANT(VK_NUMPAD5), RC_CONSTANT(VK_NUMPAD6), RC_CONSTANT(VK_NUMPAD7), RC_CONSTANT(VK_NUMPAD8),
    RC_CONSTANT(VK_NUMPAD9), RC_CONSTANT(VK_MULTIPLY), RC_CONSTANT(VK_ADD), RC_CONSTANT(VK_SEPARATOR),
    RC_CONSTANT(VK_SUBTRACT), RC_CONSTANT(VK_DECIMAL), RC_CONSTANT(VK_DIVIDE), RC_CONSTANT(VK_F1), RC_CONSTANT(VK_F2),
    RC_CONSTANT(VK_F3), RC_CONSTANT(VK_F4), RC_CONSTANT(VK_F5), RC_CONSTANT(VK_F6), RC_CONSTANT(VK_F7),
    RC_CONSTANT(VK_F8), RC_CONSTANT(VK_F9), RC_CONSTANT(VK_F10), RC_CONSTANT(VK_F11), RC_CONSTANT(VK_F12),
    RC_CONSTANT(VK_F13), RC_CONSTANT(VK_F14), RC_CONSTANT(VK_F15), RC_CONSTANT(VK_F16), RC_CONSTANT(VK_NUMLOCK),
    RC_CONSTANT(VK_SCROLL),
};
// clang-format on

#undef RC_CONSTANT

// Deepest p->depth that ParseNested will reach. Each open '(', '~' or '-' holds one level, so from
// depth 0 the 32nd is accepted and the 33rd refused, before the recursion can exhaust the stack.
constexpr int kMaxDepth = 32;

// Declared ahead because ParseNested and ParseTerm call each other.
bool ParseTerm(RcParser* p, long* value);

// Runs one nested term with the depth counted.
bool ParseNested(RcParser* p, long* value, bool expr) {
  // Tested before the count goes up, so a refusal leaves the depth as it was.
  if (p->depth >= kMaxDepth) return p->Fail(p->Peek(), "expression nested too deeply");
  ++p->depth;
  bool ok = expr ? RcParseExpr(p, value) : ParseTerm(p, value);
  // Undone on failure too, which keeps the counter balanced whatever the inner parse returned.
  --p->depth;
  return ok;
}

// Reads one operand: a prefixed term, a parenthesised expression, a number or a constant name. On
// failure *value may already be written, as when the closing ')' is missing.
bool ParseTerm(RcParser* p, long* value) {
  // The prefix covers just the term after it: "~1 & 4" is (~1) & 4 = 4, not ~(1 & 4) = -1. The
  // operand is parsed through ParseNested because a long run of prefixes recurses as deeply as
  // parentheses do.
  if (p->IsPunct('~') || p->IsPunct('-')) {
    char op = p->Take().text[0];
    long v;
    if (!ParseNested(p, &v, false)) return false;
    *value = op == '~' ? ~v : -v;
    return true;
  }
  // Inside parentheses a full expression is allowed again, which is how a script overrides the
  // left-to-right order of RcParseExpr.
  if (p->IsPunct('(')) {
    p->Take();
    if (!ParseNested(p, value, true)) return false;
    if (!p->IsPunct(')')) return p->Fail(p->Peek(), "expected ')'");
    p->Take();
    return true;
  }
  // The token is consumed before its kind is known, so a failure leaves the position after it; the
  // error still names this token, since the reference points into the token vector and not at the
  // parser's position.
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

// Linear search, case-sensitive. *value is left alone when the name is not found.
bool RcConstant(const std::string& name, long* value) {
  for (const Constant& c : kConstants) {
    if (name == c.name) return *value = c.value, true;
  }
  return false;
}

// Evaluates strictly left to right with no precedence between the operators: "1 | 1 + 1" is (1 |
// 1) + 1 = 2, where C would give 3. It stops at the first token that cannot continue the
// expression, such as a comma, and leaves it for the caller. *value is written only on success.
bool RcParseExpr(RcParser* p, long* value) {
  long v;
  if (!ParseTerm(p, &v)) return false;
  for (;;) {
    // "x -1" lexes as a name and a negative number: that is a subtraction.
    if (p->Peek().kind == RcToken::kNumber && p->Peek().text[0] == '-') {
      // The token's value already carries its minus sign, so it is added: "10 -1" becomes 10 +
      // (-1) = 9. A number without the sign is not taken here and ends the expression.
      v = Wrap(static_cast<long long>(v) + p->Take().value);
      continue;
    }
    if (!(p->IsPunct('|') || p->IsPunct('+') || p->IsPunct('-') || p->IsPunct('&'))) break;
    char op = p->Take().text[0];
    long r;
    // The right side is a single term, not a whole expression; that makes the operators group to
    // the left, so 10 - 3 - 2 is 5 and not 9.
    if (!ParseTerm(p, &r)) return false;
    switch (op) {
      case '|':
        v |= r;
        break;
      case '&':
        v &= r;
        break;
      case '+':
        // Widened before adding, so that the sum does not overflow where long has 32 bits; Wrap
        // then folds it, 2147483647 + 1 giving -2147483648.
        v = Wrap(static_cast<long long>(v) + r);
        break;
      // Only '-' can arrive here, as the test above lets just four operators through.
      default:
        v = Wrap(static_cast<long long>(v) - r);
        break;
    }
  }
  *value = v;
  return true;
}

// Splits a style into bits to add and bits to remove, for the caller to apply to its defaults.
// Parts take effect in order and the later one wins: "3 | NOT 1" ends with set 2 and clear 1, "NOT
// 1 | 3" with set 3 and clear 0. On failure both masks may hold the parts read so far.
bool RcParseStyle(RcParser* p, uint32_t* set, uint32_t* clear) {
  *set = 0;
  *clear = 0;
  for (;;) {
    // Must be checked before ParseTerm, which would look NOT up as a constant and report an
    // unknown name. It governs the whole part, so "NOT 1 + 2" removes 3.
    bool remove = p->IsName("NOT");
    if (remove) p->Take();
    long v;
    if (!ParseTerm(p, &v)) return false;
    // Within one part, arithmetic binds as in an expression.
    while (p->IsPunct('+') || p->IsPunct('&') || (p->IsPunct('-'))) {
      // '|' is kept out of this loop because it separates the parts. Hence "1 | 1 + 1" sets 1 | 2
      // = 3 here, while RcParseExpr makes it 2.
      char op = p->Take().text[0];
      long r;
      if (!ParseTerm(p, &r)) return false;
      v = op == '&' ? (v & r) : Wrap(op == '+' ? static_cast<long long>(v) + r : static_cast<long long>(v) - r);
    }
    // Each part enters one mask and leaves the other, so no bit is ever in both.
    if (remove) {
      *clear |= static_cast<uint32_t>(v);
      *set &= ~static_cast<uint32_t>(v);
    } else {
      *set |= static_cast<uint32_t>(v);
      *clear &= ~static_cast<uint32_t>(v);
    }
    // Anything but '|' ends the style and stays in the stream for the caller.
    if (!p->IsPunct('|')) return true;
    p->Take();
  }
}

// Both bounds are inclusive. *value is written before the range test, so it must not be used after
// a failure.
bool RcParseInt(RcParser* p, const char* what, long lo, long hi, long* value) {
  // Remembered before parsing, so a range error points at the start of the expression and not at
  // the token after it.
  const RcToken& at = p->Peek();
  if (!RcParseExpr(p, value)) return false;
  if (*value < lo || *value > hi)
    return p->Fail(at, std::string(what) + " out of range (" + std::to_string(lo) + ".." + std::to_string(hi) + ")");
  return true;
}

/*
 * Turns a toolkit key into a Windows virtual key and works out the character and the lParam that
 * go with it. KeyFromQt computes letters, digits and function keys from their ranges and looks the
 * rest up in two constant tables. The virtual key it returns is what KeyChar expects, and its
 * extended flag is what KeyLParam packs into the message. The functions keep no state, so a result
 * depends only on the arguments.
 */
#include "platform/ui/key_table.h"

#include <Qt>

#include "platform/os/text.h"
#include "platform/ui/win_keys.h"

namespace {

// The tables are searched from the top and the first row with a matching `qt` wins, so a second
// row for the same key in one table would have no effect.
struct Row {
  int qt;
  UINT vk;
  bool extended;
};

// Keys whose code does not follow from a character.
// clang-format off
constexpr Row kKeys[] = {
  {Qt::Key_Escape, VK_ESCAPE, false},   {Qt::Key_Tab, VK_TAB, false},         {Qt::Key_Backtab, VK_TAB, false},
  {Qt::Key_Backspace, VK_BACK, false},  {Qt::Key_Return, VK_RETURN, false},   {Qt::Key_Enter, VK_RETURN, true},
  {Qt::Key_Insert, VK_INSERT, true},    {Qt::Key_Delete, VK_DELETE, true},    {Qt::Key_Pause, VK_PAUSE, false},
  {Qt::Key_Print, VK_SNAPSHOT, true},   {Qt::Key_Clear, VK_CLEAR, false},     {Qt::Key_Home, VK_HOME, true},
  {Qt::Key_End, VK_END, true},          {Qt::Key_Left, VK_LEFT, true},        {Qt::Key_Up, VK_UP, true},
  {Qt::Key_Right, VK_RIGHT, true},      {Qt::Key_Down, VK_DOWN, true},        {Qt::Key_PageUp, VK_PRIOR, true},
  {Qt::Key_PageDown, VK_NEXT, true},    {Qt::Key_Shift, VK_SHIFT, false},     {Qt::Key_Control, VK_CONTROL, false},
  {Qt::Key_Alt, VK_MENU, false},        {Qt::Key_AltGr, VK_MENU, true},       {Qt::Key_CapsLock, VK_CAPITAL, false},
  {Qt::Key_NumLock, VK_NUMLOCK, true},  {Qt::Key_ScrollLock, VK_SCROLL, false}, {Qt::Key_Space, VK_SPACE, false},
  {Qt::Key_Help, VK_HELP, false},       {Qt::Key_Menu, 0x5D, true},
  // Shifted symbols name their unshifted key.
  {Qt::Key_Exclam, '1', false},         {Qt::Key_At, '2', false},             {Qt::Key_NumberSign, '3', false},
  {Qt::Key_Dollar, '4', false},         {Qt::Key_Percent, '5', false},        {Qt::Key_AsciiCircum, '6', false},
  {Qt::Key_Ampersand, '7', false},      {Qt::Key_Asterisk, '8', false},       {Qt::Key_ParenLeft, '9', false},
  {Qt::Key_ParenRight, '0', false},
  {Qt::Key_Semicolon, VK_OEM_1, false}, {Qt::Key_Colon, VK_OEM_1, false},
  {Qt::Key_Equal, VK_OEM_PLUS, false},  {Qt::Key_Plus, VK_OEM_PLUS, false},
  {Qt::Key_Comma, VK_OEM_COMMA, false}, {Qt::Key_Less, VK_OEM_COMMA, false},
  {Qt::Key_Minus, VK_OEM_MINUS, false}, {Qt::Key_Underscore, VK_OEM_MINUS, false},
  {Qt::Key_Period, VK_OEM_PERIOD, false}, {Qt::Key_Greater, VK_OEM_PERIOD, false},
  {Qt::Key_Slash, VK_OEM_2, false},     {Qt::Key_Question, VK_OEM_2, false},
  {Qt::Key_QuoteLeft, VK_OEM_3, false}, {Qt::Key_AsciiTilde, VK_OEM_3, false},
  {Qt::Key_BracketLeft, VK_OEM_4, false}, {Qt::Key_BraceLeft, VK_OEM_4, false},
  {Qt::Key_Backslash, VK_OEM_5, false}, {Qt::Key_Bar, VK_OEM_5, false},
  {Qt::Key_BracketRight, VK_OEM_6, false}, {Qt::Key_BraceRight, VK_OEM_6, false},
  {Qt::Key_Apostrophe, VK_OEM_7, false}, {Qt::Key_QuoteDbl, VK_OEM_7, false},
};

// The keypad: with Num Lock on it sends digits and operators; with Num Lock
// off its navigation keys are the non-extended forms.
constexpr Row kKeypad[] = {
  {Qt::Key_Asterisk, VK_MULTIPLY, false}, {Qt::Key_Plus, VK_ADD, false},     {Qt::Key_Minus, VK_SUBTRACT, false},
  {Qt::Key_Period, VK_DECIMAL, false},    {Qt::Key_Comma, VK_DECIMAL, false}, {Qt::Key_Slash, VK_DIVIDE, true},
  {Qt::Key_Enter, VK_RETURN, true},       {Qt::Key_Return, VK_RETURN, true},  {Qt::Key_Insert, VK_INSERT, false},
  {Qt::Key_Delete, VK_DELETE, false},     {Qt::Key_Home, VK_HOME, false},     {Qt::Key_End, VK_END, false},
  {Qt::Key_Left, VK_LEFT, false},         {Qt::Key_Up, VK_UP, false},         {Qt::Key_Right, VK_RIGHT, false},
  {Qt::Key_Down, VK_DOWN, false},         {Qt::Key_PageUp, VK_PRIOR, false},  {Qt::Key_PageDown, VK_NEXT, false},
  {Qt::Key_Clear, VK_CLEAR, false},
};
// clang-format on

}  // namespace

// The keypad has to be tried first because some keys are in both tables: Key_Asterisk is
// VK_MULTIPLY on the keypad but '8' elsewhere. A keypad key that kKeypad lacks falls through to
// the general rules.
KeyCode KeyFromQt(int qtKey, bool keypad) {
  if (keypad) {
    // Key_5 from the keypad becomes VK_NUMPAD0 + 5; without the keypad flag the same key becomes
    // '5' below.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return {static_cast<UINT>(VK_NUMPAD0 + (qtKey - Qt::Key_0)), false};
    for (const Row& r : kKeypad)
      if (r.qt == qtKey) return {r.vk, r.extended};
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return {static_cast<UINT>('A' + (qtKey - Qt::Key_A)), false};
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return {static_cast<UINT>('0' + (qtKey - Qt::Key_0)), false};
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return {static_cast<UINT>(VK_F1 + (qtKey - Qt::Key_F1)), false};
  for (const Row& r : kKeys)
    if (r.qt == qtKey) return {r.vk, r.extended};
  // A virtual key of 0 tells the caller that the key has no translation.
  return {0, false};
}

// The virtual key is judged before the text, so keys with a fixed answer give it whatever text the
// toolkit attached to the event.
int KeyChar(UINT vk, uint32_t text, bool ctrl) {
  switch (vk) {
    case VK_BACK:
      return 8;
    case VK_TAB:
      return ctrl ? -1 : 9;
    case VK_RETURN:
      return ctrl ? 10 : 13;
    case VK_ESCAPE:
      return 27;
    // Navigation and modifier keys make no character, even when the event carries text.
    case VK_DELETE:
    case VK_INSERT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CLEAR:
      return -1;
    default:
      break;
  }
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return -1;
  // Ctrl with a letter makes the control codes 1 to 26, so Ctrl+C gives 'C' - 'A' + 1 = 3,
  // whatever the text says.
  if (ctrl && vk >= 'A' && vk <= 'Z') return static_cast<int>(vk - 'A' + 1);
  if (text == 0 || text == 0x7F) return -1;
  // Other control codes count only when Ctrl is held: text 0x1B with Ctrl gives 27, without it -1.
  if (text < 0x20) return ctrl ? static_cast<int>(text) : -1;
  return TextCharFromUnicode(text);
}

// The low word is a repeat count of 1 and the scan code takes bits 16 to 23. Releasing a plain key
// with scan code 0x1E gives 0xC01E0001.
LPARAM KeyLParam(unsigned scan, bool extended, bool alt, bool repeat, bool up) {
  uint32_t v = 1u | ((scan & 0xFFu) << 16);
  if (extended) v |= 1u << 24;
  if (alt) v |= 1u << 29;
  // Bit 30 says the key was down before this message, which holds for a repeat and for every
  // release.
  if (repeat || up) v |= 1u << 30;
  if (up) v |= 1u << 31;
  return static_cast<LPARAM>(v);
}

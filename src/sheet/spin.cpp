// The Spin control: its state in a local block kept in the window's extra
// bytes, one handler per message, and the three-dimensional look drawn with
// the system's button colours.
#include "sheet/spin.h"

#include <cstdio>
#include <cstring>

#include "platform/os/profile.h"
#include "platform/os/program_ini.h"
#include "platform/ui/gdi.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/win_keys.h"
#include "platform/ui/window.h"

namespace {

// Runs a numeric field whose window procedure locks the state, hands it to a handler and unlocks
// it again. Mouse, timer, keys, SPIN_SETVALUE and SPIN_SETRANGE change the value through ValueSet,
// which keeps it in range, repaints and tells the parent. A press on an arrow steps at once and
// starts a timer that goes on stepping until release. The state lives from WM_CREATE to
// WM_DESTROY; outside that span, messages that need it go to DefWindowProc.
constexpr int kTextSize = 64;
constexpr UINT kRepeatTimer = 1;

// Allocated zero-filled, so a new control starts with value 0, empty texts and no arrow pressed
// (kSpinPartNone is 0).
struct SpinState {
  int32_t value, minimum, maximum;
  char text[kTextSize], text2[kTextSize], text3[kTextSize];
  int32_t focusPart;
  LONG_PTR word;
  int32_t pressed;  // the arrow held down, kSpinPartNone when none
  // 0 during the long first delay, 1 once OnTimer has switched to the short period.
  int32_t repeating;
};

// Null without a block. Each non-null result holds a lock that the caller must give back with one
// Release.
SpinState* State(HWND h) {
  auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, 0));
  return mem ? static_cast<SpinState*>(LocalLock(mem)) : nullptr;
}
void Release(HWND h) {
  if (auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, 0))) LocalUnlock(mem);
}

// SendMessage returns only after the parent has handled the notice. The control number is in
// wParam, the window in the low word of lParam and the code in the high word.
void Notify(HWND h, WORD code) {
  HWND parent = GetParent(h);
  if (parent) SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(h)), MAKELPARAM(h, code));
}

int RepeatMs() {
  int speed = GetProfileInt(kWinIniSectionWindows, kWinIniKeyKeyboardSpeed, kKeyboardSpeedDefault);
  return speed > 0 ? speed : kKeyboardSpeedDefault;
}

// The arrows' column: as wide as two thirds of the height, at the right.
RECT ArrowRect(HWND h, int part) {
  RECT c;
  GetClientRect(h, &c);
  // For a client area 100 wide and 24 high, w is 24 * 2 / 3 + 4 = 20 and mid is 12: the up arrow
  // takes x 80 to 100, y 0 to 12, the down arrow y 12 to 24.
  int w = (c.bottom - c.top) * 2 / 3 + 4;
  int mid = (c.top + c.bottom) / 2;
  RECT r{c.right - w, part == kSpinPartUp ? c.top : mid, c.right, part == kSpinPartUp ? mid : c.bottom};
  return r;
}

int PartAt(HWND h, POINT p) {
  for (int part : {kSpinPartUp, kSpinPartDown}) {
    RECT r = ArrowRect(h, part);
    // PtInRect leaves out the right and bottom edges, so a point on the middle line belongs to the
    // down arrow alone.
    if (PtInRect(&r, p)) return part;
  }
  return kSpinPartNone;
}

// Sets the value (clamped); repaints and notifies when it changed or when
// `always` says so.
void ValueSet(HWND h, SpinState* s, int32_t v, bool always) {
  if (v < s->minimum) v = s->minimum;
  if (v > s->maximum) v = s->maximum;
  bool changed = v != s->value;
  // Stored before Notify, so a parent that asks for the value while handling the notice gets the
  // new one.
  s->value = v;
  if (changed || always) {
    InvalidateRect(h, nullptr, TRUE);
    Notify(h, SPINN_VALUE);
  }
}

// At a limit the clamped value equals the old one, so holding the arrow there neither repaints nor
// notifies.
void Step(HWND h, SpinState* s, int part) { ValueSet(h, s, s->value + (part == kSpinPartUp ? 1 : -1), false); }

void Frame(HDC dc, const RECT& r, bool pressed) {
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &r, face);
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 1, r.top);
  SelectObject(dc, dark);
  // LineTo leaves its end point undrawn but moves there, so the dark pen carries on from the top
  // right corner without a new MoveToEx.
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left, r.bottom - 1);
  // A pen must not be deleted while selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

void Arrow(HDC dc, const RECT& r, bool up, bool enabled) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int half = (r.bottom - r.top) / 4;
  if (half < 2) half = 2;
  POINT tri[3];
  // With r from (80, 0) to (100, 12), the centre is (90, 6) and half is 3: the up triangle has its
  // base from (87, 7) to (93, 7) and its tip at (90, 4).
  if (up)
    tri[0] = {cx - half, cy + half / 2}, tri[1] = {cx + half, cy + half / 2}, tri[2] = {cx, cy - half / 2 - 1};
  else
    tri[0] = {cx - half, cy - half / 2}, tri[1] = {cx + half, cy - half / 2}, tri[2] = {cx, cy + half / 2 + 1};
  COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  HBRUSH brush = CreateSolidBrush(c);
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
  Polygon(dc, tri, 3);
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(brush);
  DeleteObject(pen);
}

LRESULT OnPaint(HWND h) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even without state; otherwise the area would stay invalid and
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(h, &ps);
  SpinState* s = State(h);
  RECT c;
  GetClientRect(h, &c);
  RECT up = ArrowRect(h, kSpinPartUp), down = ArrowRect(h, kSpinPartDown);
  RECT field{c.left, c.top, up.left, c.bottom};
  FillRect(dc, &field, GetSysColorBrush(COLOR_WINDOW));
  Frame(dc, field, true);
  if (s) {
    char text[kTextSize + 16];
    // The longest line fits: 11 characters of number, a space, 63 of text and the terminator make
    // 76 of the 80 bytes.
    snprintf(text, sizeof text, "%d %s", s->value, s->text);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT inner{field.left + 3, field.top, field.right - 2, field.bottom};
    DrawText(dc, text, -1, &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    bool enabled = IsWindowEnabled(h) != 0;
    Frame(dc, up, s->pressed == kSpinPartUp);
    Frame(dc, down, s->pressed == kSpinPartDown);
    Arrow(dc, up, true, enabled && s->value < s->maximum);
    Arrow(dc, down, false, enabled && s->value > s->minimum);
    if (GetFocus() == h) {
      RECT focus{field.left + 2, field.top + 2, field.right - 2, field.bottom - 2};
      DrawFocusRect(dc, &focus);
    }
    Release(h);
  }
  EndPaint(h, &ps);
  return 0;
}

LRESULT OnCreate(HWND h) {
  HLOCAL mem = LocalAlloc(LHND, sizeof(SpinState));
  if (!mem) return -1;
  // The handle must be in the window before State is called, because State finds the block through
  // it.
  SetWindowLongPtr(h, 0, static_cast<LONG_PTR>(mem));
  if (SpinState* s = State(h)) {
    // The largest value a signed 16-bit word can carry in SPIN_SETRANGE; the range starts as
    // 0..32767.
    s->maximum = 0x7FFF;
    Release(h);
  }
  return 0;
}

LRESULT OnDestroy(HWND h) {
  KillTimer(h, kRepeatTimer);
  if (auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, 0))) LocalFree(mem);
  // Cleared so that State gives null for messages that still arrive after WM_DESTROY.
  SetWindowLongPtr(h, 0, 0);
  return 0;
}

// A null text empties the slot, and one longer than 63 characters is cut. Just the first text is
// drawn, so the callers ask for a repaint for that one alone.
void TextSet(HWND h, SpinState* s, char* slot, LPARAM l, bool repaint) {
  const char* text = reinterpret_cast<const char*>(l);
  snprintf(slot, kTextSize, "%s", text ? text : "");
  if (repaint) InvalidateRect(h, nullptr, TRUE);
  (void)s;
}

// `size` includes the terminator, and the result counts what was copied, not the full length: "of
// 05" with size 4 gives "of " and 3.
LRESULT TextGet(const char* slot, WPARAM size, LPARAM l) {
  char* out = reinterpret_cast<char*>(l);
  if (!out || size == 0) return 0;
  size_t n = strnlen(slot, size - 1);
  memcpy(out, slot, n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT OnButtonDown(HWND h, SpinState* s, LPARAM l) {
  int part = PartAt(h, MAKEPOINT(l));
  SetFocus(h);
  if (part == kSpinPartNone) return 0;
  s->pressed = part;
  s->repeating = 0;
  // With the mouse captured, the button's release reaches this window even when the pointer has
  // left it, so the repeat ends.
  SetCapture(h);
  Step(h, s, part);
  // Step repaints only when the value changes; the pressed look must also show at a limit.
  InvalidateRect(h, nullptr, TRUE);
  SetTimer(h, kRepeatTimer, static_cast<UINT>(10 * RepeatMs()), nullptr);
  return 0;
}

LRESULT OnButtonUp(HWND h, SpinState* s) {
  if (s->pressed == kSpinPartNone) return 0;
  s->pressed = kSpinPartNone;
  KillTimer(h, kRepeatTimer);
  ReleaseCapture();
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnTimer(HWND h, SpinState* s) {
  // A tick already on its way when the button went up must not step again.
  if (s->pressed == kSpinPartNone) {
    KillTimer(h, kRepeatTimer);
    return 0;
  }
  if (!s->repeating) {
    s->repeating = 1;
    // Setting a timer with the same number replaces the running one: a speed of 31 gives 310 ms
    // once, then 31 ms.
    SetTimer(h, kRepeatTimer, static_cast<UINT>(RepeatMs()), nullptr);
  }
  Step(h, s, s->pressed);
  return 0;
}

// Gives -1 for other keys, which tells SpinProc to pass them to DefWindowProc.
LRESULT OnKeyDown(HWND h, SpinState* s, WPARAM key) {
  if (key == VK_UP || key == VK_DOWN) {
    int part = key == VK_UP ? kSpinPartUp : kSpinPartDown;
    if (s->focusPart != part) {
      s->focusPart = part;
      Notify(h, SPINN_FOCUSPART);
    }
    Step(h, s, part);  // held keys repeat through the keyboard's own auto-repeat
    return 0;
  }
  return -1;
}

LRESULT SpinProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate(h);
    case WM_DESTROY:
      return OnDestroy(h);
    case WM_PAINT:
      return OnPaint(h);
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move between its controls.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
  }
  SpinState* s = State(h);
  if (!s) return DefWindowProc(h, msg, w, l);
  LRESULT r = 0;
  switch (msg) {
    case SPIN_SETTEXT:
      TextSet(h, s, s->text, l, true);
      break;
    case SPIN_GETTEXT:
      r = TextGet(s->text, w, l);
      break;
    case SPIN_SETTEXT2:
      TextSet(h, s, s->text2, l, false);
      break;
    case SPIN_GETTEXT2:
      r = TextGet(s->text2, w, l);
      break;
    case SPIN_SETTEXT3:
      TextSet(h, s, s->text3, l, false);
      break;
    case SPIN_GETTEXT3:
      r = TextGet(s->text3, w, l);
      break;
    case SPIN_SETVALUE:
      ValueSet(h, s, static_cast<int32_t>(static_cast<int16_t>(LOWORD(w))), true);
      break;
    case SPIN_GETVALUE:
      r = s->value;
      break;
    case SPIN_SETFOCUSPART:
      s->focusPart = static_cast<int32_t>(w);
      Notify(h, SPINN_FOCUSPART);
      break;
    case SPIN_GETFOCUSPART:
      r = s->focusPart;
      break;
    case SPIN_SETRANGE: {
      r = MAKELRESULT(static_cast<uint16_t>(s->minimum), static_cast<uint16_t>(s->maximum));
      int32_t lo = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l)));
      int32_t hi = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l)));
      // A reversed range shrinks to its minimum: 5 and 2 become 5..5. ValueSet relies on minimum
      // <= maximum.
      if (hi < lo) hi = lo;
      s->minimum = lo;
      s->maximum = hi;
      ValueSet(h, s, s->value, false);
      // The greying of the arrows depends on the range, so a repaint is due even when the value
      // stayed.
      InvalidateRect(h, nullptr, TRUE);
      break;
    }
    case SPIN_GETRANGE:
      r = MAKELRESULT(static_cast<uint16_t>(s->minimum), static_cast<uint16_t>(s->maximum));
      break;
    case SPIN_SETWORD:
      r = s->word;
      s->word = static_cast<LONG_PTR>(w);
      break;
    case SPIN_GETWORD:
      r = s->word;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      r = OnButtonDown(h, s, l);
      break;
    case WM_LBUTTONUP:
      r = OnButtonUp(h, s);
      break;
    case WM_TIMER:
      r = OnTimer(h, s);
      break;
    case WM_KEYDOWN:
      r = OnKeyDown(h, s, w);
      if (r < 0) {
        // This return bypasses the common Release below, so the lock is given back here.
        Release(h);
        return DefWindowProc(h, msg, w, l);
      }
      break;
    default:
      Release(h);
      return DefWindowProc(h, msg, w, l);
  }
  Release(h);
  return r;
}

}  // namespace

BOOL SpinRegister(HINSTANCE instance) {
  WNDCLASS existing{};
  if (GetClassInfo(instance, kSpinClass, &existing)) return TRUE;
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &SpinProc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kSpinClass;
  return RegisterClass(&wc) ? TRUE : FALSE;
}

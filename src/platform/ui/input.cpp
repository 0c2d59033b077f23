// Toolkit events for our windows become messages in our queue, each with a
// copy of its event: keys through the key table to the focus window, mouse
// events to the window under the pointer or the capture window.
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/os/tick.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/key_table.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

namespace {

// The buttons are the state after the event, as Qt reports it: a press includes its own button and
// a release no longer does.
WPARAM MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  WPARAM k = 0;
  if (b & Qt::LeftButton) k |= MK_LBUTTON;
  if (b & Qt::RightButton) k |= MK_RBUTTON;
  if (b & Qt::MiddleButton) k |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) k |= MK_SHIFT;
  if (m & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

void Modifiers(InputRecord* rec, Qt::KeyboardModifiers m) {
  rec->shift = (m & Qt::ShiftModifier) != 0;
  rec->ctrl = (m & Qt::ControlModifier) != 0;
  rec->alt = (m & Qt::AltModifier) != 0;
}

// Returns true on each path, also where no message is made, so the toolkit does not act on keys
// meant for our windows.
bool KeyEvent(QObject* receiver, HWND h, QKeyEvent* e) {
  bool up = e->type() == QEvent::KeyRelease;
  if (up && e->isAutoRepeat()) return true;  // auto-repeat sends presses only
  KeyCode kc = KeyFromQt(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
  Qt::KeyboardModifiers mods = e->modifiers();
  // The modifier keys themselves: Qt reports the state after the event.
  bool alt = (mods & Qt::AltModifier) != 0;
  bool ctrl = (mods & Qt::ControlModifier) != 0;
  if (kc.vk == VK_MENU) alt = !up;
  if (kc.vk == VK_CONTROL) ctrl = !up;
  // Updated before the exits below, so the asynchronous state follows the key even when its
  // message is dropped.
  KeyAsyncSet(kc.vk, !up);
  // Keys go to the focus window; with none, to the active window as system keys.
  HWND target = GetFocus();
  bool noFocus = target == 0;
  if (noFocus) target = GetActiveWindow();
  if (!target) target = h;
  if (!WndAcceptsInput(target)) return true;
  // Alt+F gives a system key message, while Ctrl+Alt+Q stays an ordinary one because Ctrl cancels
  // the Alt rule. F10 and Alt itself are system keys in both directions.
  bool sys = noFocus || (alt && !ctrl) || kc.vk == VK_F10 || (kc.vk == VK_MENU);
  UINT msg = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
  // Native codes under X11 are 8 above the keyboard's own, so 38 becomes 30. Smaller values would
  // wrap around below zero and give 0 instead.
  unsigned scan = e->nativeScanCode() >= 8 ? (e->nativeScanCode() - 8) : 0;
  MSG m{target, msg, kc.vk, KeyLParam(scan, kc.extended, alt, e->isAutoRepeat(), up), TickGet(), {}, 0};
  QPoint p = QCursor::pos();
  m.pt = POINT{p.x(), p.y()};
  InputRecord rec;
  // The toolkit's event is gone once this handler returns, but the message is handled later from
  // the queue, so the record owns a clone.
  rec.copy.reset(e->clone());
  rec.receiver = receiver;
  Modifiers(&rec, mods);
  // The record takes the corrected state of a modifier key's own press or release, so it agrees
  // with the message beside it.
  if (kc.vk == VK_MENU) rec.alt = alt;
  if (kc.vk == VK_CONTROL) rec.ctrl = ctrl;
  if (kc.vk == VK_SHIFT) rec.shift = !up;
  // Only a press makes a character; a release leaves ch at -1.
  if (!up) {
    QString t = e->text();
    uint32_t cp = t.isEmpty() ? 0 : t.at(0).unicode();
    // A character beyond 16 bits comes as two units that must be joined: D83D and DE00 give the
    // code point 1F600.
    if (!t.isEmpty() && t.at(0).isHighSurrogate() && t.size() > 1) cp = QChar::surrogateToUcs4(t.at(0), t.at(1));
    // Ctrl together with Alt does not count as Ctrl here, so characters typed with both keys held
    // keep their text.
    rec.ch = KeyChar(kc.vk, cp, ctrl && !alt);
  }
  // A key with no virtual key of its own (a letter outside the US layout)
  // still comes as a pair of key messages with code 0 when it makes text.
  if (kc.vk == 0 && e->text().isEmpty()) return true;
  InputPush(m, std::move(rec));
  return true;
}

bool MouseEvent(QObject* receiver, HWND h, QMouseEvent* e) {
  // A capture window gets the mouse wherever the pointer is, and the test for accepting input
  // applies only without capture.
  HWND target = GetCapture() ? GetCapture() : h;
  if (!GetCapture() && !WndAcceptsInput(target)) return true;
  Wnd* w = WndGet(target);
  if (!w) return true;
  UINT msg;
  Qt::MouseButton b = e->button();
  // Each button's messages are numbered in the order down, up, double click, so the cases below
  // add 1 or 2: a right release is WM_RBUTTONDOWN + 1, which is WM_RBUTTONUP.
  int base = b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      msg = base;
      break;
    case QEvent::MouseButtonRelease:
      msg = base + 1;
      break;
    case QEvent::MouseButtonDblClick:
      // A window class without CS_DBLCLKS gets the second press of a double click as a plain
      // press.
      msg = (w->cls->style & CS_DBLCLKS) ? base + 2 : base;
      break;
    default:
      msg = WM_MOUSEMOVE;
      break;
  }
  // Further buttons fell into the left button's numbers above and must be dropped here, or they
  // would act as left clicks.
  if (msg != WM_MOUSEMOVE && b != Qt::LeftButton && b != Qt::RightButton && b != Qt::MiddleButton) return true;
  QPoint g = e->globalPosition().toPoint();
  POINT sp{g.x(), g.y()};
  // When the position was changed, the message carries the changed one and the real pointer is
  // moved there too, except on the offscreen platform.
  if (CursorConfine(&sp)) {
    g = QPoint(sp.x, sp.y);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) QCursor::setPos(g);
  }
  POINT pt = sp;
  // lParam is relative to the target, while the message's pt stays in screen coordinates. Under
  // capture the values can be negative: -5 is packed as 0xFFFB, so readers must sign-extend each
  // half.
  ScreenToClient(target, &pt);
  MSG m{target,
        msg,
        MouseKeys(e->buttons(), e->modifiers()),
        MAKELPARAM(static_cast<unsigned>(pt.x), static_cast<unsigned>(pt.y)),
        TickGet(),
        {g.x(), g.y()},
        0};
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) KeyAsyncSet(VK_LBUTTON, true);
  if (msg == WM_LBUTTONUP) KeyAsyncSet(VK_LBUTTON, false);
  if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK) KeyAsyncSet(VK_RBUTTON, true);
  if (msg == WM_RBUTTONUP) KeyAsyncSet(VK_RBUTTON, false);
  InputRecord rec;
  rec.copy.reset(e->clone());
  rec.receiver = receiver;
  Modifiers(&rec, e->modifiers());
  InputPush(m, std::move(rec));
  return true;
}

bool WheelEvent(QObject* receiver, HWND h, QWheelEvent* e) {
  // The wheel follows the focus and not the pointer; the window under the pointer gets it only
  // when none has the focus.
  HWND target = GetFocus() ? GetFocus() : h;
  if (!WndAcceptsInput(target)) return true;
  int delta = e->angleDelta().y();
  // A purely sideways turn has no vertical part; it is taken but makes no message.
  if (delta == 0) return true;
  QPoint g = e->globalPosition().toPoint();
  // One notch is 120 in Qt and in the message alike. The signed value fills the high word, so -120
  // is packed as 0xFF88. Unlike the button messages, lParam holds screen coordinates.
  MSG m{target,
        WM_MOUSEWHEEL,
        MAKEWPARAM(static_cast<unsigned>(MouseKeys(e->buttons(), e->modifiers())),
                   static_cast<unsigned>(static_cast<int16_t>(delta))),
        MAKELPARAM(static_cast<unsigned>(g.x()), static_cast<unsigned>(g.y())),
        TickGet(),
        {g.x(), g.y()},
        0};
  InputRecord rec;
  rec.copy.reset(e->clone());
  rec.receiver = receiver;
  Modifiers(&rec, e->modifiers());
  InputPush(m, std::move(rec));
  return true;
}

bool InputMethodEvent(QObject* receiver, HWND h, QInputMethodEvent* e) {
  HWND target = GetFocus() ? GetFocus() : h;
  if (!WndAcceptsInput(target)) return true;
  // Only committed text counts; text still being composed makes no messages.
  QString s = e->commitString();
  for (QChar c : s) {
    int ch = KeyChar(0, c.unicode(), false);
    if (ch < 0) continue;
    // Goes in directly as WM_CHAR, with a repeat count of 1, because no key press stands behind it
    // that could be translated. For the same reason its record has no event copy.
    MSG m{target, WM_CHAR, static_cast<WPARAM>(ch), 1, TickGet(), {}, 0};
    InputRecord rec;
    rec.receiver = receiver;
    InputPush(m, std::move(rec));
  }
  return true;
}

}  // namespace

bool InputFromEvent(QObject* receiver, QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    // The window manager activated one of our top-level windows (a click on
    // it): make it ours too, through the queue.
    auto* ww = dynamic_cast<WndWidget*>(receiver);
    // Nothing is queued when the window is active already. The result is false either way, so the
    // toolkit still does its own activation.
    if (ww && ww->isWindow() && WndGet(ww->hwnd()) && GetActiveWindow() != ww->hwnd())
      WndQueueInput(ww->hwnd(), WM_NULL, 0, 0x7A63);  // marker handled by the loop
    return false;
  }
  HWND h = WndFromWidget(receiver);
  // Without a window of ours under the event, only a move or release during capture is taken: a
  // drag that left the window must still follow the pointer and see its end.
  if (!h && !(GetCapture() && (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease)))
    return false;
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return KeyEvent(receiver, h, static_cast<QKeyEvent*>(e));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return MouseEvent(receiver, h, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
      return WheelEvent(receiver, h, static_cast<QWheelEvent*>(e));
    case QEvent::InputMethod:
      return InputMethodEvent(receiver, h, static_cast<QInputMethodEvent*>(e));
    default:
      return false;
  }
}

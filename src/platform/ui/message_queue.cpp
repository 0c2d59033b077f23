// The queue and the loop: posted and input messages, WM_PAINT from update
// regions, coalesced timers, waiting in the toolkit, the busy pump.
#include "platform/ui/message_queue.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <algorithm>
#include <deque>

#include "platform/os/tick.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/key_table.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

namespace {

// Holds posted messages and input in two queues and hands them out one at a time, making up paint
// and timer messages on demand. GetMessage, PeekMessage and WaitMessage all read through Fetch;
// when it finds nothing they let the toolkit process events, during which new input is queued. A
// message carries the id of its InputRecord, by which TranslateMessage finds the character and
// DispatchMessage the record being handled. While the toolkit runs a loop of its own, ForeignPump
// does the fetching and dispatching instead. The state is file-level and has no locks, so
// everything must run on one thread.
std::deque<MSG> g_posted;
std::deque<MSG> g_input;
// A deque, because adding at the back and removing at the front leave pointers to the other
// records valid; g_current points into it.
std::deque<InputRecord> g_records;  // the last few input records
constexpr size_t kRecordsKept = 64;
DWORD g_nextInputId = 1;
const InputRecord* g_current = nullptr;
const QEvent* g_replaying = nullptr;
int g_procDepth = 0;
int g_loopDepth = 0;
MSG g_last{};
uint8_t g_keys[256];       // as of the message being handled: bit 7 down, bit 0 toggled
uint8_t g_asyncKeys[256];  // as events arrive
bool g_sessionEnd = false;
QTimer* g_wakeTimer = nullptr;
int g_inWait = 0;     // inside our own wait in the toolkit
int g_inForeign = 0;  // inside ForeignPump

struct Timer {
  HWND hwnd;
  UINT id;
  UINT elapse;
  TIMERPROC proc;
  uint32_t due;
};
std::vector<Timer> g_timers;
UINT g_nextTimerId = 0x7000;

int g_busy = 0;
// An activation by the window manager, queued by the input side.
constexpr LPARAM kActivateMarker = 0x7A63;
uint32_t g_busyLastPump = 0;

bool RangeMatch(UINT msg, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return msg >= first && msg <= last;
}

bool WindowMatch(HWND msgWnd, HWND filter) {
  if (!filter) return true;
  return msgWnd == filter || IsChild(filter, msgWnd);
}

bool Match(const MSG& m, HWND filter, UINT first, UINT last) {
  if (m.message == WM_QUIT) return filter == 0 && RangeMatch(WM_QUIT, first, last);
  return WindowMatch(m.hwnd, filter) && RangeMatch(m.message, first, last);
}

void KeySet(uint8_t* keys, UINT vk, bool down) {
  vk &= 0xFF;
  // The toggle bit flips only when the key goes from up to down, so auto-repeat does not disturb
  // it. From 0, a press gives 0x81, a repeat keeps 0x81, the release gives 0x01, and the next
  // press gives 0x80.
  if (down && !(keys[vk] & 0x80)) keys[vk] ^= 1;
  keys[vk] = static_cast<uint8_t>((keys[vk] & 1) | (down ? 0x80 : 0));
}

// The key state follows a message when it is taken from the queue.
void KeyStateFromInput(const MSG& m, const InputRecord* rec) {
  // The modifiers are set first, as they were when the event arrived; the message's own key
  // follows and has the last word.
  if (rec) {
    KeySet(g_keys, VK_SHIFT, rec->shift);
    KeySet(g_keys, VK_CONTROL, rec->ctrl);
    KeySet(g_keys, VK_MENU, rec->alt);
  }
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      KeySet(g_keys, static_cast<UINT>(m.wParam), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      KeySet(g_keys, static_cast<UINT>(m.wParam), false);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      KeySet(g_keys, VK_LBUTTON, (m.wParam & MK_LBUTTON) != 0);
      KeySet(g_keys, VK_RBUTTON, (m.wParam & MK_RBUTTON) != 0);
      KeySet(g_keys, VK_MBUTTON, (m.wParam & MK_MBUTTON) != 0);
      break;
    default:
      break;
  }
}

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MBUTTONDBLCLK; }
bool IsButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
         m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

// A mouse message taken from the queue: hit test, cursor, activation. Returns
// false when the click only activated the window and is eaten.
bool MouseRoute(MSG* m) {
  HWND h = m->hwnd;
  if (GetCapture() == h) return true;
  LRESULT hit =
      SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<unsigned>(m->pt.x), static_cast<unsigned>(m->pt.y)));
  // Each message sent here may destroy the window, so the handle is looked up again before it is
  // used further.
  if (!WndGet(h)) return false;
  SendMessage(h, WM_SETCURSOR, static_cast<WPARAM>(h), MAKELPARAM(static_cast<unsigned>(hit), m->message));
  if (!WndGet(h)) return false;
  if (IsButtonDown(m->message)) {
    HWND top = WindowTopLevel(h);
    if (top != GetActiveWindow()) {
      LRESULT ma = SendMessage(h, WM_MOUSEACTIVATE, static_cast<WPARAM>(top),
                               MAKELPARAM(static_cast<unsigned>(hit), m->message));
      // Activating and eating are separate choices: MA_ACTIVATEANDEAT does both,
      // MA_NOACTIVATEANDEAT only drops the click, and MA_NOACTIVATE lets it through without
      // activating.
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) SetActiveWindow(top);
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
      if (!WndGet(h)) return false;
    }
  }
  if (hit != HTCLIENT) {
    // The non-client messages follow the same order as the client ones, so the distance from
    // WM_MOUSEMOVE carries over: WM_LBUTTONDOWN, one above it, becomes WM_NCLBUTTONDOWN. The hit
    // code replaces the key flags, and the position is in screen coordinates.
    m->message = m->message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m->wParam = static_cast<WPARAM>(hit);
    m->lParam = MAKELPARAM(static_cast<unsigned>(m->pt.x), static_cast<unsigned>(m->pt.y));
  }
  return true;
}

void SessionEndRun() {
  // Cleared first, because a procedure called below may run a loop of its own, and its Fetch would
  // otherwise start the whole round again.
  g_sessionEnd = false;
  std::vector<HWND> tops;
  for (HWND h : WndAll())
    if (!(GetWindowLong(h, GWL_STYLE) & WS_CHILD)) tops.push_back(h);
  bool ok = true;
  // The handles were copied beforehand since a procedure may destroy windows. One refusal does not
  // stop the asking, and every window still alive then learns the outcome.
  for (HWND h : tops)
    if (IsWindow(h) && !SendMessage(h, WM_QUERYENDSESSION, 0, 0)) ok = false;
  for (HWND h : tops)
    if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, ok ? TRUE : FALSE, 0);
  if (ok) PostQuitMessage(0);
}

bool Fetch(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  // Dead windows are freed only when no procedure is on the stack, since one further up might
  // still be using its window.
  if (remove && g_procDepth == 0) WndFreeDead();
  if (remove && g_sessionEnd) SessionEndRun();
  for (auto it = g_posted.begin(); it != g_posted.end(); ++it) {
    if (!Match(*it, filter, first, last)) continue;
    *out = *it;
    if (remove) g_posted.erase(it);
    return true;
  }
  for (auto it = g_input.begin(); it != g_input.end();) {
    if (!Match(*it, filter, first, last)) {
      ++it;
      continue;
    }
    MSG m = *it;
    if (!remove) {
      *out = m;
      return true;
    }
    // The message is taken out before anything is sent, and `m` is a copy, because the procedures
    // called by the routing below may add or remove queued input. That would invalidate `it`, so
    // each path that drops the message starts again from the front.
    g_input.erase(it);
    if (!WndGet(m.hwnd)) {
      it = g_input.begin();
      continue;
    }
    if (m.message == WM_NULL && m.lParam == kActivateMarker) {
      // Only when the toolkit still has it active: activations we asked for
      // ourselves arrive late and must not undo a later one.
      Wnd* w = WndGet(m.hwnd);
      if (GetActiveWindow() != m.hwnd && IsWindowVisible(m.hwnd) && w->widget && w->widget->isActiveWindow())
        SetActiveWindow(m.hwnd);
      it = g_input.begin();
      continue;
    }
    KeyStateFromInput(m, InputFind(m.input));
    if (IsMouseMessage(m.message) && !MouseRoute(&m)) {
      it = g_input.begin();
      continue;
    }
    *out = m;
    return true;
  }
  if (RangeMatch(WM_PAINT, first, last)) {
    for (HWND h : WndAll()) {
      Wnd* w = WndGet(h);
      // Paint messages are not stored: the same window is reported again until its update region
      // is empty and its internal paint flag is clear.
      if (!w || (w->update.isEmpty() && !w->internalPaint) || !WindowMatch(h, filter) || !IsWindowVisible(h)) continue;
      *out = MSG{h, WM_PAINT, 0, 0, TickGet(), {}, 0};
      return true;
    }
  }
  if (RangeMatch(WM_TIMER, first, last)) {
    uint32_t now = TickGet();
    for (Timer& t : g_timers) {
      // The signed difference survives the wrap of the 32-bit tick count: with now 0xFFFFFFF0 and
      // due 0x10 it is -32, so the timer is not yet due, although now is the larger number.
      if (static_cast<int32_t>(now - t.due) < 0 || !WindowMatch(t.hwnd, filter)) continue;
      *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, {}, 0};
      // Counting from now rather than from the old due time merges missed ticks: a 100 ms timer
      // read 350 ms late gives one message, not several.
      if (remove) t.due = now + t.elapse;
      return true;
    }
  }
  return false;
}

void ForeignPump();

void ArmWakeTimer() {
  if (g_timers.empty()) return;
  uint32_t now = TickGet();
  int32_t soonest = INT32_MAX;
  for (const Timer& t : g_timers) soonest = std::min(soonest, static_cast<int32_t>(t.due - now));
  if (!g_wakeTimer) {
    g_wakeTimer = new QTimer();
    g_wakeTimer->setSingleShot(true);
    g_wakeTimer->setTimerType(Qt::PreciseTimer);
    // In our own wait this timeout only has to end the blocking call, and ForeignPump returns at
    // once. In a loop of the toolkit's it does the real work.
    QObject::connect(g_wakeTimer, &QTimer::timeout, [] { ForeignPump(); });
  }
  g_wakeTimer->start(std::max(0, soonest));
}

void WaitInToolkit() {
  ArmWakeTimer();
  ++g_inWait;
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  --g_inWait;
  // Qt does not carry out deferred deletions when processEvents is called repeatedly without an
  // event loop, so they are sent explicitly. This waits until no window procedure is running, as
  // one could still be using the widget.
  if (g_procDepth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A loop the toolkit runs itself (its file dialog, a popup menu) is about
// to wait: our posted messages, paints and due timers must still run. Events
// processed outside our own waiting and outside the busy pump can only come
// from such a loop.
void ForeignPump() {
  if (g_inWait || g_busy || g_inForeign) return;
  ++g_inForeign;
  MSG m;
  for (int n = 0; n < 256 && Fetch(&m, 0, 0, 0, true); ++n) {
    if (m.message == WM_QUIT) {
      g_posted.push_front(m);  // for our own loop
      // The program ends: the toolkit's own dialog or popup is closed, so
      // that its loop returns to ours.
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* modal = QApplication::activeModalWidget(); modal && !WndFromWidget(modal)) modal->close();
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  --g_inForeign;
  ArmWakeTimer();
}

void ForeignAboutToBlock() {
  if (g_inWait || g_busy || g_inForeign) return;
  MSG m;
  // The end of the session is served here too, so a signal ends the program
  // while the toolkit's own dialog is up.
  if (g_sessionEnd || (Fetch(&m, 0, 0, 0, false) && m.message != WM_QUIT))
    QTimer::singleShot(0, [] { ForeignPump(); });
  else
    ArmWakeTimer();
}

}  // namespace

// ---------------------------------------------------------------------------
// Input records

void InputPush(const MSG& msg, InputRecord rec) {
  rec.id = g_nextInputId++;
  // 0 means "no record" to InputFind, so the counter skips it when it wraps.
  if (g_nextInputId == 0) g_nextInputId = 1;
  MSG m = msg;
  m.input = rec.id;
  g_records.push_back(std::move(rec));
  // Moves coalesce: a move not yet read is replaced by the newer one.
  if (m.message == WM_MOUSEMOVE && !g_input.empty() && g_input.back().message == WM_MOUSEMOVE &&
      g_input.back().hwnd == m.hwnd && g_input.back().wParam == m.wParam)
    g_input.back() = m;
  else
    g_input.push_back(m);
  // Keep the last few, and every record a queued message still refers to
  // (type-ahead during long work keeps its characters).
  auto referenced = [](DWORD id) {
    for (const MSG& q : g_input)
      if (q.input == id) return true;
    for (const MSG& q : g_posted)
      if (q.input == id) return true;
    return false;
  };
  // Trimming stops at the first record still in use, so a long type-ahead can hold more than
  // kRecordsKept. Posted messages count too, since a WM_CHAR made by TranslateMessage carries its
  // key's id.
  while (g_records.size() > kRecordsKept && &g_records.front() != g_current && !referenced(g_records.front().id))
    g_records.pop_front();
  QueueWake();
}

const InputRecord* InputFind(DWORD id) {
  if (!id) return nullptr;
  for (const InputRecord& r : g_records)
    if (r.id == id) return &r;
  return nullptr;
}

const InputRecord* InputCurrent() { return g_current; }

bool InputReplay(HWND hwnd, UINT msg) {
  Wnd* w = WndGet(hwnd);
  const InputRecord* rec = g_current;
  if (!w || !w->native || !rec || !rec->copy || !rec->receiver) return false;
  const QEvent* saved = g_replaying;
  // The replayed event is recognised by its address, through InputIsReplay. The former value is
  // restored afterwards so that replays can nest. Outside DispatchMessage g_current is null and
  // there is nothing to replay.
  g_replaying = rec->copy.get();
  QCoreApplication::sendEvent(rec->receiver.data(), rec->copy.get());
  g_replaying = saved;
  return true;
}

bool InputIsReplay(const QEvent* e) { return e && e == g_replaying; }

void KeyAsyncSet(UINT vk, bool down) { KeySet(g_asyncKeys, vk, down); }

// Does nothing when there is no dispatcher yet, and each call adds another connection, so it
// should be called once, after the application object exists.
void QueueWatchForeignLoops() {
  if (auto* d = QAbstractEventDispatcher::instance())
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [] { ForeignAboutToBlock(); });
}

void QueueWake() {
  if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

// Only notes the request and wakes the loop; the windows are asked later, from the next Fetch that
// removes messages.
void SessionEndRequest() {
  g_sessionEnd = true;
  QueueWake();
}

void WndQueueInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, msg, wParam, lParam, TickGet(), {}, 0};
  QPoint p = QCursor::pos();
  m.pt = POINT{p.x(), p.y()};
  g_input.push_back(m);
  QueueWake();
}

// ---------------------------------------------------------------------------
// Sending and posting

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = WndGet(hwnd);
  if (!w || !w->proc) return 0;
  // The procedure may destroy its own window, so the pointer is copied out and `w` is not touched
  // after the call.
  WNDPROC proc = w->proc;
  ++g_procDepth;
  LRESULT r = proc(hwnd, msg, wParam, lParam);
  --g_procDepth;
  return r;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  UiStart();
  if (hwnd && !WndGet(hwnd)) return FALSE;
  QPoint p = QCursor::pos();
  g_posted.push_back(MSG{hwnd, msg, wParam, lParam, TickGet(), {p.x(), p.y()}, 0});
  QueueWake();
  return TRUE;
}

BOOL PostThreadMessage(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessage(0, msg, wParam, lParam); }

void PostQuitMessage(int exitCode) { PostMessage(0, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

// ---------------------------------------------------------------------------
// The loop

BOOL GetMessage(MSG* out, HWND hwnd, UINT first, UINT last) {
  UiStart();
  ++g_loopDepth;
  MSG m{};
  while (!Fetch(&m, hwnd, first, last, true)) WaitInToolkit();
  --g_loopDepth;
  g_last = m;
  if (out) *out = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* out, HWND hwnd, UINT first, UINT last, UINT flags) {
  UiStart();
  MSG m{};
  bool remove = (flags & PM_REMOVE) != 0;
  if (!Fetch(&m, hwnd, first, last, remove)) {
    // Let the toolkit deliver what is waiting, then look once more.
    if (!(flags & PM_NOYIELD)) {
      // g_inWait marks this as our own processing, so ForeignPump does not dispatch messages
      // behind the caller's back.
      ++g_inWait;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      --g_inWait;
    }
    if (!Fetch(&m, hwnd, first, last, remove)) return FALSE;
  }
  if (remove) g_last = m;
  if (out) *out = m;
  return TRUE;
}

BOOL WaitMessage() {
  UiStart();
  MSG m{};
  while (!Fetch(&m, 0, 0, 0, false)) WaitInToolkit();
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const InputRecord* rec = InputFind(msg->input);
  if (!rec || rec->ch < 0) return FALSE;
  // Fetch reads posted messages before input, and the front of that queue comes first of all.
  // Keeping the key's input id lets the character's handler reach the same record.
  UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The character comes next, before any other input.
  g_posted.push_front(
      MSG{msg->hwnd, charMsg, static_cast<WPARAM>(rec->ch), msg->lParam, msg->time, msg->pt, msg->input});
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // This comes before the window check because a timer with a procedure may have no window.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), TickGet());
    return 0;
  }
  if (!WndGet(msg->hwnd)) return 0;
  // Saved and restored because the procedure may run a nested loop that dispatches other input.
  const InputRecord* saved = g_current;
  g_current = InputFind(msg->input);
  LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  g_current = saved;
  if ((msg->message == WM_HSCROLL || msg->message == WM_VSCROLL) && HIWORD(static_cast<uintptr_t>(msg->lParam)) == 0)
    WndSyncScrollBar(msg->hwnd, msg->message == WM_HSCROLL ? SB_HORZ : SB_VERT);
  return r;
}

BOOL UiRunNestedLoop(const bool* done, bool (*filter)(MSG* msg, void* ctx), void* ctx) {
  MSG m{};
  // `done` is tested only between messages, so whoever sets it outside a dispatched message must
  // also cause one to arrive. With a null `done` only WM_QUIT ends the loop, and it is posted
  // again with the same exit code.
  while (!(done && *done)) {
    if (!GetMessage(&m, 0, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return FALSE;
    }
    if (filter && filter(&m, ctx)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return TRUE;
}

DWORD GetMessageTime() { return g_last.time; }
DWORD GetMessagePos() { return MAKELONG(static_cast<unsigned>(g_last.pt.x), static_cast<unsigned>(g_last.pt.y)); }
BOOL InSendMessage() { return FALSE; }

SHORT GetKeyState(int vk) {
  uint8_t k = g_keys[vk & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) { return (g_asyncKeys[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0; }

int UiLoopDepth() { return g_loopDepth; }

// ---------------------------------------------------------------------------
// Timers

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
  UiStart();
  if (hwnd && !WndGet(hwnd)) return 0;
  // Without a window the caller's id is ignored and a new one is made, so each such call creates a
  // separate timer. With a window, the same id resets the existing timer.
  if (!hwnd) id = ++g_nextTimerId;
  if (elapse == 0) elapse = 1;
  uint32_t due = TickGet() + elapse;
  for (Timer& t : g_timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = due;
      QueueWake();
      // 0 is kept for failure, so a timer with id 0 reports 1; it is still stored under 0, and
      // KillTimer needs that 0.
      return id ? id : 1;
    }
  g_timers.push_back(Timer{hwnd, id, elapse, proc, due});
  QueueWake();
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  auto it =
      std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == g_timers.end()) return FALSE;
  g_timers.erase(it);
  // A WM_TIMER of this timer that is already queued is not delivered.
  return TRUE;
}

// Expects a real window: a null handle would also remove thread messages such as WM_QUIT and every
// windowless timer.
void QueueForgetWindow(HWND hwnd) {
  g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 g_timers.end());
  g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                 g_posted.end());
  g_input.erase(std::remove_if(g_input.begin(), g_input.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                g_input.end());
}

// ---------------------------------------------------------------------------
// The busy pump

void UiBusyBegin() {
  UiStart();
  if (g_busy++ == 0) {
    CursorBusy(true);
    // Starting the clock here means the first pump acts no sooner than 40 ms after the work began.
    g_busyLastPump = TickGet();
  }
}

void UiBusyPump() {
  if (!g_busy) return;
  uint32_t now = TickGet();
  // Frequent calls are cheap: after a pump at 1000, a call at 1020 returns here and one at 1045
  // goes on.
  if (TickElapsed(g_busyLastPump, now) < 40) return;
  g_busyLastPump = now;
  // Paints of stored images and the cursor only: input goes into our queue
  // as type-ahead (the application's notify sees to it) and nothing of ours
  // is dispatched.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool UiBusyActive() { return g_busy > 0; }

void UiBusyEnd() {
  // A surplus End is ignored, so the count does not drop below zero and a later Begin still shows
  // the hourglass.
  if (g_busy > 0 && --g_busy == 0) CursorBusy(false);
}

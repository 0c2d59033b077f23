// Window classes and windows: the handle table, creation and destruction,
// show states, geometry, relatives, text, slots, enabling, focus, capture.
// The system metrics are in system_params.cpp, the rectangle calls in
// rect.cpp.
#include "platform/ui/window.h"

#include <QPointer>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/os/text.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/handle_table.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_app.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

// Turns the program's window calls into records in a handle table, each paired with a toolkit
// widget, and tells window procedures of changes by messages. CreateWindowEx builds record and
// widget, WndRelayout derives the client area from the window rectangle, and SetWindowPos and
// ShowWindow change them later. The globals below hold the live windows, classes, focus, active
// window and capture. A handler may destroy its window during a message, so much of the code looks
// the handle up again afterwards. Destroyed records and widgets are parked until WndFreeDead runs.
bool (*g_wndMenuKey)(HWND top, UINT msg, WPARAM wParam, LPARAM lParam) = nullptr;
// The hooks for class menus, attaching and detaching stay null until something sets them, and the
// code below tests each one before calling it.
HMENU (*g_wndClassMenu)(HINSTANCE instance, const char* name, uintptr_t menuId) = nullptr;
void (*g_wndMenuAttach)(HWND hwnd, HMENU menu) = nullptr;
void (*g_wndMenuDetach)(HWND hwnd, HMENU menu) = nullptr;

namespace {

// 1022 windows at once; 15 generations.
// Never destroyed: windows may live until exit, and stay reachable.
HandleTable<Wnd, 10, 0>& g_windows = *new HandleTable<Wnd, 10, 0>();
// Holds live handles only: Unlink takes a window out before its handle leaves the table. That is
// why some loops below use WndGet's result without a null test.
std::vector<HWND> g_all;  // creation order
// Records are held by pointer so that a class keeps its address when the vector grows; Wnd::cls
// points straight at them.
std::vector<std::unique_ptr<WndClassRec>>& g_classes = *new std::vector<std::unique_ptr<WndClassRec>>();
uint32_t g_serial = 0;
// 0 means none. Unlink clears whichever of these still names the window that goes away.
HWND g_focus = 0, g_active = 0, g_capture = 0;
// A focus change asked for while one is being made runs after it.
int g_focusChanging = 0;
// One request is kept, not a list: a later SetFocus made during the same change replaces the
// earlier one.
bool g_focusPending = false;
HWND g_focusPendingTo = 0;
// Widgets and records of destroyed windows, freed at loop depth 0.
std::vector<QPointer<QWidget>> g_deadWidgets;
// Takes ownership of the records that CreateWindowEx released to the table. A handler further up
// the call stack may still hold a pointer to such a record.
std::vector<std::unique_ptr<Wnd>> g_deadWnds;
int g_cascade = 0;

// Names are compared without regard to case; a null name finds nothing.
WndClassRec* ClassFind(const char* name) {
  if (!name) return nullptr;
  for (auto& c : g_classes)
    if (TextCompareNoCase(c->name.c_str(), name) == 0) return c.get();
  return nullptr;
}

bool IsChildStyle(const Wnd* w) { return (w->style & WS_CHILD) != 0; }
bool Shown(const Wnd* w) { return (w->style & WS_VISIBLE) != 0; }

// Places the toolkit widget where the record says.
void ApplyGeometry(Wnd* w) {
  // A child's rectangle is relative to its parent's client area, but its widget is placed relative
  // to the parent's whole widget, so the parent's client origin is added. A child at (10,5) in a
  // parent whose client starts at (3,23) is placed at (13,28).
  if (!w->widget) return;
  QRect r = w->rect;
  if (IsChildStyle(w)) {
    if (Wnd* p = WndGet(w->parent)) r.translate(WndClientOrigin(p));
  }
  w->widget->PlaceQuietly(QRect(r.topLeft(), QSize(std::max(0, r.width()), std::max(0, r.height()))));
}

LRESULT SizeType(const Wnd* w) { return w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED; }

// A minimized window reports a size of 0 by 0, whatever client size its record still holds.
void SendSize(HWND h) {
  Wnd* w = WndGet(h);
  if (!w) return;
  int cx = w->minimized ? 0 : w->client.width(), cy = w->minimized ? 0 : w->client.height();
  SendMessage(h, WM_SIZE, static_cast<WPARAM>(SizeType(w)), MAKELPARAM(cx, cy));
}

// Reports the client area's corner, not the window's: on the screen for a top-level window, in the
// parent's client area for a child. The cast keeps the low 16 bits, so x = -5 travels as 0xFFFB
// and GET_X_LPARAM reads -5 again.
void SendMove(HWND h) {
  Wnd* w = WndGet(h);
  if (!w) return;
  QPoint p = w->rect.topLeft() + w->client.topLeft();
  SendMessage(h, WM_MOVE, 0, MAKELPARAM(static_cast<unsigned>(p.x()), static_cast<unsigned>(p.y())));
}

// Lists a window before its children, depth first, so the root is entry 0; EnumChildWindows relies
// on that to skip it.
void CollectTree(HWND h, std::vector<HWND>* out) {
  out->push_back(h);
  if (Wnd* w = WndGet(h))
    for (HWND c : std::vector<HWND>(w->children)) CollectTree(c, out);
}

// A window counts as inside its own tree. The climb stops at the first window without WS_CHILD, so
// owned windows are not part of their owner's tree.
bool InTree(HWND root, HWND h) {
  for (Wnd* w = WndGet(h); w; w = IsChildStyle(w) ? WndGet(w->parent) : nullptr)
    if (w->hwnd == root) return true;
  return false;
}

// The next top-level window to activate when `gone` stops being active: its
// owner when shown and enabled, else the most recent shown top-level window.
HWND NextActive(HWND gone) {
  Wnd* g = WndGet(gone);
  if (g && g->owner) {
    Wnd* o = WndGet(g->owner);
    if (o && Shown(o) && !(o->style & WS_DISABLED) && !o->destroying) return o->hwnd;
  }
  // Walks from the newest created window to the oldest; the order of past activation plays no
  // part.
  for (auto it = g_all.rbegin(); it != g_all.rend(); ++it) {
    Wnd* w = WndGet(*it);
    if (w && *it != gone && !IsChildStyle(w) && Shown(w) && !w->destroying && !w->noActivate) return *it;
  }
  return 0;
}

// Sends WM_DESTROY to a parent before its children, so the parent's handler can still reach its
// controls. The child list is copied because handlers may destroy children while the loop runs.
void SendDestroy(HWND h) {
  SendMessage(h, WM_DESTROY, 0, 0);
  if (Wnd* w = WndGet(h))
    for (HWND c : std::vector<HWND>(w->children)) {
      if (Wnd* cw = WndGet(c)) cw->destroying = true;
      SendDestroy(c);
    }
}

// The second half of destruction, run in the opposite order: children get WM_NCDESTROY and leave
// the table before their parent. The copy of the child list is needed because each child removes
// itself from that list below.
void Unlink(HWND h) {
  Wnd* w = WndGet(h);
  if (!w) return;
  for (HWND c : std::vector<HWND>(w->children)) Unlink(c);
  SendMessage(h, WM_NCDESTROY, 0, 0);
  // WM_NCDESTROY is the last message sent from here; the lookup stops the cleanup if the handler
  // already caused it.
  w = WndGet(h);
  if (!w) return;
  if (w->menu && !IsChildStyle(w) && g_wndMenuDetach) g_wndMenuDetach(h, w->menu);
  QueueForgetWindow(h);
  CaretWindowGone(h);
  if (Wnd* p = WndGet(w->parent); p && IsChildStyle(w)) {
    auto& ch = p->children;
    ch.erase(std::remove(ch.begin(), ch.end(), h), ch.end());
  }
  // Must precede the removal from the handle table, because the loops over this list expect each
  // entry to resolve.
  g_all.erase(std::remove(g_all.begin(), g_all.end(), h), g_all.end());
  if (g_focus == h) g_focus = 0;
  if (g_capture == h) g_capture = 0;
  if (g_active == h) g_active = 0;
  g_windows.Remove(h);
  // The record stays allocated after its handle is gone, since callers up the stack may still be
  // using the pointer.
  g_deadWnds.emplace_back(w);
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

Wnd* WndGet(HWND hwnd) { return hwnd ? g_windows.Get(hwnd) : nullptr; }
const std::vector<HWND>& WndAll() { return g_all; }

// Climbs from any toolkit object to the window that holds it. `child` is the object the climb came
// through, which shows whether it entered by way of a scroll bar or the menu bar; those give 0,
// while a native control's widget gives its window.
HWND WndFromWidget(const QObject* o) {
  const QObject* child = nullptr;
  for (; o; child = o, o = o->parent()) {
    if (auto* ww = dynamic_cast<const WndWidget*>(o)) {
      Wnd* w = WndGet(ww->hwnd());
      if (!w) return 0;
      // The non-client widgets (scroll bars, menu bar) handle their own input.
      if (child && (child == w->sb[0].bar || child == w->sb[1].bar || child == w->menuBar)) return 0;
      return w->hwnd;
    }
  }
  return 0;
}

// The corner is relative to the window's own top left corner, not to the screen.
QPoint WndClientOrigin(const Wnd* w) { return w->client.topLeft(); }

void WndFreeDead() {
  // Deleting a widget also deletes its toolkit children, some of which may be in this list too.
  // Their QPointer then turns null, and the test skips them.
  for (auto& p : g_deadWidgets)
    if (p) delete p.data();
  g_deadWidgets.clear();
  g_deadWnds.clear();
}

// Asks the window for its client rectangle and fits bars, native widget, children and surface to
// it. It does nothing before `created` is set. Callers pass sendSize = false when they report the
// size themselves, as CreateWindowEx does, or leave it to WM_WINDOWPOSCHANGED, as SetWindowPos
// does.
void WndRelayout(HWND h, bool sendSize) {
  Wnd* w = WndGet(h);
  if (!w || !w->created) return;
  QRect old = w->client;
  // Edges are left + width and top + height because QRect::right() and bottom() lie one pixel
  // inside the RECT convention.
  RECT r{w->rect.left(), w->rect.top(), w->rect.left() + w->rect.width(), w->rect.top() + w->rect.height()};
  SendMessage(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  w = WndGet(h);
  if (!w) return;
  // The answer comes in parent coordinates and is stored relative to the window's corner. A window
  // at (100,50) that answers (103,73)-(397,247) gets a client area at (3,23) of 294 by 174. A
  // rectangle turned inside out becomes empty.
  QRect c(r.left - w->rect.left(), r.top - w->rect.top(), std::max<LONG>(0, r.right - r.left),
          std::max<LONG>(0, r.bottom - r.top));
  w->client = c;
  int cxv = GetSystemMetrics(SM_CXVSCROLL), cyh = GetSystemMetrics(SM_CYHSCROLL);
  for (int bar = 0; bar < 2; ++bar) {
    bool on = (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    QScrollBar* sb = w->sb[bar].bar;
    // A bar whose style bit is off is hidden but kept, so it can be shown again without being made
    // anew.
    if (!on) {
      if (sb) sb->hide();
      continue;
    }
    if (!sb) {
      WndSyncScrollBar(h, bar);  // makes it
      sb = w->sb[bar].bar;
      if (!sb) continue;
    }
    // QRect::right() is the last column inside, so the bar starts one further: a client area from
    // 0 with width 100 has right() = 99 and its bar at x = 100.
    if (bar == SB_VERT)
      sb->setGeometry(c.right() + 1, c.top(), cxv, c.height());
    else
      sb->setGeometry(c.left(), c.bottom() + 1, c.width(), cyh);
    sb->show();
  }
  if (w->menuBar) w->menuBar->setGeometry(0, 0, w->rect.width(), w->menuBarHeight);
  if (w->native) w->native->setGeometry(c);
  // Children are stored relative to the client origin, so their widgets need moving only when that
  // origin moves.
  if (c.topLeft() != old.topLeft())
    for (HWND ch : w->children)
      if (Wnd* cw = WndGet(ch)) ApplyGeometry(cw);
  if (c.size() != old.size() && w->surface) {
    SurfaceResize(w->surface.get(), c.width(), c.height(), 0xFFFFFFFFu);
    // Without the redraw styles only newly uncovered strips are marked: growing from 100 by 50 to
    // 120 by 50 marks columns 100 to 119. Shrinking leaves nothing to mark. With either style the
    // whole client area is marked.
    bool whole = (w->cls->style & (CS_HREDRAW | CS_VREDRAW)) != 0;
    QRegion fresh = whole ? QRegion(0, 0, c.width(), c.height())
                          : QRegion(0, 0, c.width(), c.height()) - QRegion(0, 0, old.width(), old.height());
    if (!fresh.isEmpty()) {
      w->update += fresh;
      w->erase = true;
    }
  }
  if (w->widget) w->widget->update();
  if (sendSize && c.size() != old.size()) SendSize(h);
}

// The height is stored before the relayout, which sizes the bar with it. A null bar resets the
// height to 0. The toolkit hides a widget when it gets a new parent, hence the show at the end.
void WndSetMenuBar(HWND h, QWidget* bar, int height) {
  Wnd* w = WndGet(h);
  if (!w) return;
  w->menuBar = bar;
  w->menuBarHeight = bar ? height : 0;
  if (bar && w->widget) bar->setParent(w->widget);
  WndRelayout(h, true);
  if (bar) bar->show();
}

// Takes a rectangle in client coordinates, moves it to widget coordinates and clips it, so the
// frame around the client area is not repainted.
void WndShowImage(Wnd* w, const QRect& r) {
  if (w->widget) w->widget->update(r.translated(w->client.topLeft()) & w->client);
}

// ---------------------------------------------------------------------------
// Classes

ATOM RegisterClass(const WNDCLASS* wc) {
  UiStart();
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return 0;
  if (ClassFind(wc->lpszClassName)) return 0;
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 4096 || wc->cbWndExtra > 4096) return 0;
  auto c = std::make_unique<WndClassRec>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->wndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // The menu field holds either a string or a small number in place of a pointer. Values up to
  // 0xFFFF are kept as a numeric id and must not be read as text.
  uintptr_t menu = reinterpret_cast<uintptr_t>(wc->lpszMenuName);
  if (menu > 0xFFFF)
    c->menuName = wc->lpszMenuName;
  else
    c->menuId = menu;
  c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  g_classes.push_back(std::move(c));
  // The count already includes the new class, so the first one registered gets 0xC001 and success
  // is not 0.
  return static_cast<ATOM>(0xC000 + g_classes.size());
}

WndClassRec* WndClassFind(const char* name) { return ClassFind(name); }

// Refused while a live window uses the class, because each window holds a plain pointer to the
// class record.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  WndClassRec* c = ClassFind(className);
  if (!c) return FALSE;
  for (HWND h : g_all)
    if (WndGet(h)->cls == c) return FALSE;
  g_classes.erase(std::find_if(g_classes.begin(), g_classes.end(), [c](auto& p) { return p.get() == c; }));
  return TRUE;
}

// The name pointers handed out belong to the class record and last only as long as the class stays
// registered.
BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out) {
  UiStart();
  WndClassRec* c = ClassFind(className);
  if (!c || !out) return FALSE;
  *out = WNDCLASS{c->style,       c->proc,       static_cast<int>(c->extra.size()),
                  c->wndExtra,    c->instance,   c->icon,
                  c->cursor,      c->background, c->menuName.empty() ? nullptr : c->menuName.c_str(),
                  c->name.c_str()};
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR out, int size) {
  Wnd* w = WndGet(hwnd);
  if (!w || !out || size <= 0) return 0;
  return static_cast<int>(TextCopy(out, static_cast<size_t>(size), w->cls->name.c_str()));
}

namespace {

template <typename T>
bool SlotRead(const std::vector<uint8_t>& bytes, int index, T* out) {
  // The whole value must fit: in 8 extra bytes a 4-byte read at offset 4 works, an 8-byte read
  // there fails. A failure leaves `out` as the caller set it, which is why the callers start from
  // 0.
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > bytes.size()) return false;
  // Copied bytewise because a program may choose an offset that is not aligned for the type.
  memcpy(out, bytes.data() + index, sizeof(T));
  return true;
}
template <typename T>
bool SlotWrite(std::vector<uint8_t>& bytes, int index, T value, T* old) {
  // The read does two jobs: it checks the range and fetches the old value, so a refused write
  // changes nothing.
  if (!SlotRead(bytes, index, old)) return false;
  memcpy(bytes.data() + index, &value, sizeof(T));
  return true;
}

// Serves the negative indexes, which name fields of the class record instead of extra bytes. It
// returns the value from before the call. Sizes and the module are read-only here, and an unknown
// index gives 0.
LONG_PTR ClassSpecial(WndClassRec* c, int index, bool set, LONG_PTR value) {
  LONG_PTR old = 0;
  switch (index) {
    case GCL_HBRBACKGROUND:
      old = c->background;
      if (set) c->background = static_cast<HBRUSH>(value);
      break;
    case GCL_HCURSOR:
      old = c->cursor;
      if (set) c->cursor = static_cast<HCURSOR>(value);
      break;
    case GCL_HICON:
      old = c->icon;
      if (set) c->icon = static_cast<HICON>(value);
      break;
    case GCL_STYLE:
      old = c->style;
      if (set) c->style = static_cast<UINT>(value);
      break;
    case GCL_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(c->proc);
      // A null procedure is ignored. A new one affects only windows created later, since
      // CreateWindowEx copies it into each window.
      if (set && value) c->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GCL_CBWNDEXTRA:
      old = c->wndExtra;
      break;
    case GCL_CBCLSEXTRA:
      old = static_cast<LONG_PTR>(c->extra.size());
      break;
    case GCL_HMODULE:
      old = c->instance;
      break;
    default:
      break;
  }
  return old;
}

}  // namespace

// The Word, Long and LongPtr calls differ in slot width for indexes from 0 up: 2 bytes, 4 bytes
// and pointer size. Reading a slot out of range gives 0.
WORD GetClassWord(HWND hwnd, int index) {
  Wnd* w = WndGet(hwnd);
  if (!w) return 0;
  if (index < 0) return static_cast<WORD>(ClassSpecial(w->cls, index, false, 0));
  WORD v = 0;
  SlotRead(w->cls->extra, index, &v);
  return v;
}
WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Wnd* w = WndGet(hwnd);
  if (!w) return 0;
  if (index < 0) return static_cast<WORD>(ClassSpecial(w->cls, index, true, value));
  WORD old = 0;
  SlotWrite(w->cls->extra, index, value, &old);
  return old;
}
LONG_PTR GetClassLong(HWND hwnd, int index) {
  Wnd* w = WndGet(hwnd);
  if (!w) return 0;
  if (index < 0) return ClassSpecial(w->cls, index, false, 0);
  int32_t v = 0;
  SlotRead(w->cls->extra, index, &v);
  // The 32-bit slot value is sign-extended to pointer size: stored 0xFFFFFFFF comes back as -1.
  return v;
}
LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value) {
  Wnd* w = WndGet(hwnd);
  if (!w) return 0;
  // Named class fields take the value at full width here, so a procedure pointer passes whole;
  // only the extra bytes below are limited to 32 bits.
  if (index < 0) return ClassSpecial(w->cls, index, true, value);
  int32_t old = 0;
  SlotWrite(w->cls->extra, index, static_cast<int32_t>(value), &old);
  return old;
}
LONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Wnd* w = WndGet(hwnd);
  if (!w) return 0;
  if (index < 0) return ClassSpecial(w->cls, index, false, 0);
  LONG_PTR v = 0;
  SlotRead(w->cls->extra, index, &v);
  return v;
}
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Wnd* w = WndGet(hwnd);
  if (!w) return 0;
  if (index < 0) return ClassSpecial(w->cls, index, true, value);
  LONG_PTR old = 0;
  SlotWrite(w->cls->extra, index, value, &old);
  return old;
}

// ---------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR text, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  UiStart();
  WndClassRec* cls = ClassFind(className);
  if (!cls) return 0;
  Wnd* pw = WndGet(parent);
  bool child = (style & WS_CHILD) != 0;
  // A child needs a live parent. A top-level window may have none, but a handle that no longer
  // resolves is refused as well.
  if (child && !pw) return 0;
  if (parent && !pw) return 0;

  auto owned = std::make_unique<Wnd>();
  Wnd* w = owned.get();
  // If the table has no room, `owned` still holds the record and frees it on return. Only after
  // success is it released to the table.
  HWND h = g_windows.Add(w);
  if (!h) return 0;
  owned.release();
  w->hwnd = h;
  w->cls = cls;
  w->proc = cls->proc;
  // The show bits are held back so that the window starts out hidden and normal. The ShowWindow
  // call at the end reads them from the `style` argument and makes the real change, with its
  // messages.
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->exStyle = exStyle;
  w->instance = instance;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  w->serial = ++g_serial;
  w->topmost = (exStyle & WS_EX_TOPMOST) != 0;
  // The same argument means two things: a child's id, or a top-level window's menu.
  if (child) {
    w->parent = parent;
    w->id = static_cast<int>(menuOrId);
  } else {
    // If the given window is itself a child, its top-level ancestor becomes the owner.
    w->owner = pw ? WindowTopLevel(parent) : 0;
    w->menu = menuOrId;
  }
  if (child) {
    // CW_USEDEFAULT in x or cx decides the pair; y or cy is then ignored.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
  } else {
    QRect work = UiWorkRect();
    if (x == CW_USEDEFAULT) {
      // Each defaulted window is placed 24 pixels further right and down, starting over after
      // eight. With g_cascade at 3 the offset is 24 * 3 + 16 = 88, and with it at 8 it is 16
      // again.
      x = work.left() + 24 * (g_cascade % 8) + 16;
      y = work.top() + 24 * (g_cascade % 8) + 16;
      ++g_cascade;
    }
    if (cx == CW_USEDEFAULT) {
      cx = work.width() * 3 / 4;
      cy = work.height() * 3 / 4;
    }
  }
  w->rect = QRect(x, y, std::max(0, cx), std::max(0, cy));
  w->normalRect = w->rect;

  Qt::WindowFlags flags = child ? Qt::Widget : Qt::Window;
  // WS_CAPTION covers several bits, so the full mask is compared. A top-level window with only
  // some of them gets no frame from the toolkit.
  if (!child && (style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
  if (!child && w->topmost) flags |= Qt::WindowStaysOnTopHint;
  w->widget = new WndWidget(h, child ? pw->widget : nullptr, flags);
  // Hidden until ShowWindow: the toolkit would show a child with its parent.
  if (child) w->widget->setVisible(false);
  // Otherwise the toolkit could end the application when its last window closes.
  if (!child) w->widget->setAttribute(Qt::WA_QuitOnClose, false);
  // Only a placeholder: the first WndRelayout resizes it to the real client area.
  w->surface = SurfaceCreate(1, 1, false, 0xFFFFFFFFu);
  if (cls->makeWidget) w->native = cls->makeWidget(h, w->widget);
  // The window joins the lists before its first message, so handlers can already find it through
  // its parent or by enumeration.
  if (child) pw->children.push_back(h);
  g_all.push_back(h);
  if (text) w->text = text;
  ApplyGeometry(w);
  if (!child) {
    // The class menu is used only when the caller passed no menu.
    if (!w->menu && g_wndClassMenu && (!cls->menuName.empty() || cls->menuId))
      w->menu = g_wndClassMenu(instance, cls->menuName.empty() ? nullptr : cls->menuName.c_str(), cls->menuId);
    if (w->menu && g_wndMenuAttach) g_wndMenuAttach(h, w->menu);
  }

  // Carries the resolved position and size but the style as the caller gave it, with WS_VISIBLE
  // still in it.
  CREATESTRUCT cs{param, instance, menuOrId, parent, cy, cx, y, x, static_cast<LONG>(style), text, className, exStyle};
  if (!child) {
    MINMAXINFO mmi{};
    QRect scr = UiScreenRect();
    mmi.ptMaxSize = POINT{scr.width(), scr.height()};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  // A result of 0 refuses the window. DestroyWindow then runs the full teardown, so the window
  // still gets WM_DESTROY and WM_NCDESTROY.
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return 0;
  }
  if (!(w = WndGet(h))) return 0;
  // From here WndRelayout works; until now it returned at once. The size is not reported yet, so
  // that this function sends its first WM_SIZE after WM_CREATE.
  w->created = true;
  WndRelayout(h, false);
  if (!WndGet(h)) return 0;
  // Only -1 refuses the window here, unlike WM_NCCREATE, where 0 does.
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return 0;
  }
  if (!WndGet(h)) return 0;
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<unsigned>(w->id)), static_cast<LPARAM>(h));
  SendSize(h);
  SendMove(h);
  if (!WndGet(h)) return 0;
  if (style & WS_VISIBLE) {
    int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(h, cmd);
  }
  // Showing the window runs handlers too, so the handle is checked once more before it is given
  // out.
  return WndGet(h) ? h : 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR text, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menuOrId,
                  HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, text, style, x, y, cx, cy, parent, menuOrId, instance, param);
}

BOOL DestroyWindow(HWND h) {
  Wnd* w = WndGet(h);
  // The flag stops a second call from within the handlers below; that call gets FALSE.
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  // Owned windows go first.
  if (!IsChildStyle(w))
    for (HWND o : std::vector<HWND>(g_all)) {
      Wnd* ow = WndGet(o);
      if (ow && !IsChildStyle(ow) && ow->owner == h) DestroyWindow(o);
    }
  w = WndGet(h);
  if (!w) return TRUE;
  std::vector<HWND> tree;
  CollectTree(h, &tree);
  // Marks the whole tree before any message goes out, so that SetFocus refuses these windows and a
  // nested DestroyWindow on one of them returns at once.
  for (HWND t : tree)
    if (Wnd* tw = WndGet(t)) tw->destroying = true;
  if (g_capture && InTree(h, g_capture)) ReleaseCapture();
  if (g_focus && InTree(h, g_focus)) {
    // The focus is cleared before the message, so a handler that calls GetFocus sees none.
    HWND f = g_focus;
    g_focus = 0;
    SendMessage(f, WM_KILLFOCUS, 0, 0);
  }
  if (Shown(w) && w->widget) {
    w->style &= ~WS_VISIBLE;
    w->widget->hide();
  }
  if (g_active == h) {
    // Cleared first, so that SetActiveWindow finds no previous window and sends no deactivation
    // messages to the one being destroyed.
    g_active = 0;
    if (HWND next = NextActive(h)) SetActiveWindow(next);
  }
  // A child tells its parent unless it was created with WS_EX_NOPARENTNOTIFY or the parent is
  // being destroyed as well.
  if (Wnd* p = WndGet(w->parent); p && IsChildStyle(w) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && !p->destroying)
    SendMessage(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<unsigned>(w->id)),
                static_cast<LPARAM>(h));
  // Fetched before Unlink, after which the handle no longer leads to the record.
  QPointer<QWidget> widget = WndGet(h) ? WndGet(h)->widget : nullptr;
  SendDestroy(h);
  Unlink(h);
  if (widget) {
    widget->hide();
    // Only the root's widget is queued, because the widgets of its children are deleted with it.
    // Deletion waits, as this call may come from inside one of that widget's own events.
    g_deadWidgets.push_back(widget);
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return WndGet(hwnd) != nullptr; }

// ---------------------------------------------------------------------------
// Show states

namespace {

// WM_SHOWWINDOW, the visible bit and the repaint apply only to a hidden window; activation applies
// to one already visible too.
void MakeShown(HWND h, bool activate) {
  Wnd* w = WndGet(h);
  if (!w) return;
  if (!Shown(w)) {
    SendMessage(h, WM_SHOWWINDOW, TRUE, 0);
    w = WndGet(h);
    if (!w) return;
    w->style |= WS_VISIBLE;
    if (!IsChildStyle(w)) {
      w->widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
      if (w->owner) {
        Wnd* o = WndGet(w->owner);
        if (o && o->widget) {
          // winId() makes the toolkit create the native window, without which windowHandle() may
          // be null. The link to the owner is set before showing, so the desktop treats the window
          // as belonging to it from the start.
          w->widget->winId();
          o->widget->winId();
          if (w->widget->windowHandle() && o->widget->windowHandle())
            w->widget->windowHandle()->setTransientParent(o->widget->windowHandle());
        }
      }
    }
    w->widget->show();
    InvalidateRect(h, nullptr, TRUE);
  }
  if (activate && !IsChildStyle(w)) SetActiveWindow(h);
}

// Hiding a child that holds the focus passes it to the top-level window. Hiding the active window
// passes activation on through SetActiveWindow, which also takes the focus away.
void MakeHidden(HWND h) {
  Wnd* w = WndGet(h);
  if (!w || !Shown(w)) return;
  SendMessage(h, WM_SHOWWINDOW, FALSE, 0);
  w = WndGet(h);
  if (!w) return;
  w->style &= ~WS_VISIBLE;
  w->widget->hide();
  if (g_focus && InTree(h, g_focus)) {
    if (IsChildStyle(w)) SetFocus(WindowTopLevel(h));
  }
  if (g_active == h) {
    HWND next = NextActive(h);
    if (next)
      SetActiveWindow(next);
    else {
      // With no window to take over, the active window and the focus are dropped by hand.
      HWND old = g_active;
      g_active = 0;
      SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
      if (g_focus && InTree(old, g_focus)) {
        HWND f = g_focus;
        g_focus = 0;
        SendMessage(f, WM_KILLFOCUS, 0, 0);
      }
    }
  }
}

}  // namespace

// Returns whether the window had its visible bit before the call, not whether the call succeeded.
BOOL ShowWindow(HWND h, int cmd) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  BOOL was = Shown(w) ? TRUE : FALSE;
  bool top = !IsChildStyle(w);
  switch (cmd) {
    case SW_HIDE:
      MakeHidden(h);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      if (!w->minimized) {
        // The rectangle to return to is saved only from the normal state. When going from
        // maximized to minimized, the one saved earlier must survive.
        if (!w->maximized) w->normalRect = w->rect;
        w->minimized = true;
        w->maximized = false;
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        // Only SW_SHOWMINIMIZED activates; the other two minimizing commands show the window
        // without that.
        MakeShown(h, cmd == SW_SHOWMINIMIZED);
        if ((w = WndGet(h)) && top) w->widget->showMinimized();
        SendSize(h);
      } else {
        MakeShown(h, cmd == SW_SHOWMINIMIZED);
      }
      if (cmd == SW_MINIMIZE && g_active == h && (w = WndGet(h))) {
        // A minimized window keeps no focus.
        if (g_focus && InTree(h, g_focus)) {
          HWND f = g_focus;
          g_focus = 0;
          // Remembered so that WndActivated can return the focus to the same control later.
          w->lastFocus = f;
          SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
      }
      break;
    case SW_SHOWMAXIMIZED:
      if (!w->maximized) {
        if (!w->minimized) w->normalRect = w->rect;
        // Set before SetWindowPos below, which overwrites normalRect for a window in the normal
        // state and would lose the place to restore to.
        w->maximized = true;
        w->minimized = false;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        // A top-level window fills the work area; a child fills its parent's client area from
        // (0,0).
        QRect r = top ? UiWorkRect() : QRect();
        if (!top)
          if (Wnd* p = WndGet(w->parent)) r = QRect(QPoint(0, 0), p->client.size());
        MakeShown(h, true);
        if ((w = WndGet(h)) && top) {
          w->widget->setWindowState(Qt::WindowMaximized);
        }
        SetWindowPos(h, 0, r.x(), r.y(), r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        MakeShown(h, true);
      }
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
      if (w->minimized || w->maximized) {
        bool wasMax = w->maximized;
        w->minimized = w->maximized = false;
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        MakeShown(h, cmd != SW_SHOWNOACTIVATE);
        if ((w = WndGet(h)) && top) w->widget->setWindowState(Qt::WindowNoState);
        if ((w = WndGet(h))) {
          QRect r = w->normalRect;
          // Minimizing leaves the stored rectangle alone, so after a plain minimize SetWindowPos
          // would see no change of size. SendSize then reports the restored state directly.
          if (wasMax || r != w->rect)
            SetWindowPos(h, 0, r.x(), r.y(), r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
          else
            SendSize(h);
        }
      } else {
        MakeShown(h, cmd != SW_SHOWNOACTIVATE);
      }
      break;
    case SW_SHOWNA:
      MakeShown(h, false);
      break;
    case SW_SHOW:
    case SW_SHOWDEFAULT:
    default:
      MakeShown(h, true);
      break;
  }
  return was;
}

// A window is visible only if every ancestor up to its top-level window is shown too; a shown
// child of a hidden parent gives FALSE.
BOOL IsWindowVisible(HWND h) {
  for (Wnd* w = WndGet(h); w; w = IsChildStyle(w) ? WndGet(w->parent) : nullptr) {
    if (!Shown(w)) return FALSE;
    if (!IsChildStyle(w)) return TRUE;
  }
  return FALSE;
}
BOOL IsIconic(HWND h) {
  Wnd* w = WndGet(h);
  return w && w->minimized;
}
BOOL IsZoomed(HWND h) {
  Wnd* w = WndGet(h);
  return w && w->maximized;
}
BOOL OpenIcon(HWND h) {
  if (!IsIconic(h)) return FALSE;
  ShowWindow(h, SW_RESTORE);
  return TRUE;
}
// Minimizes the window; it neither destroys it nor sends WM_CLOSE.
BOOL CloseWindow(HWND h) {
  if (!WndGet(h)) return FALSE;
  ShowWindow(h, SW_MINIMIZE);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Geometry

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  WINDOWPOS wp{h, after, x, y, cx, cy, flags};
  // Current values fill the fields that are not to change, so the handler and the code below can
  // treat all four as meaningful.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.x();
    wp.y = w->rect.y();
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.width();
    wp.cy = w->rect.height();
  }
  SendMessage(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!(w = WndGet(h))) return FALSE;
  // Built from `wp`, not from the arguments, because the handler may have edited the position or
  // size. Negative sizes become 0.
  QRect next(wp.x, wp.y, std::max(0, wp.cx), std::max(0, wp.cy));
  QRect oldClient = w->client;
  QPoint oldOrigin = w->rect.topLeft() + w->client.topLeft();
  bool changed = next != w->rect;
  w->rect = next;
  // While minimized or maximized the saved normal rectangle is left alone, so a later restore
  // still finds it.
  if (!w->minimized && !w->maximized) w->normalRect = next;
  if (changed) ApplyGeometry(w);
  if (!(wp.flags & SWP_NOZORDER) && w->widget) {
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      bool on = after == HWND_TOPMOST;
      if (!IsChildStyle(w) && on != w->topmost) {
        w->topmost = on;
        if (on)
          w->exStyle |= WS_EX_TOPMOST;
        else
          w->exStyle &= ~WS_EX_TOPMOST;
        // Changing a window flag makes the toolkit hide the widget, so one that was visible must
        // be shown again.
        bool vis = w->widget->isVisible();
        w->widget->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (vis) w->widget->show();
      }
      w->widget->raise();
    } else if (after == HWND_BOTTOM) {
      w->widget->lower();
    } else if (after == HWND_TOP) {
      w->widget->raise();
    } else if (Wnd* a = WndGet(after); a && a->widget && a->widget->parentWidget() == w->widget->parentWidget()) {
      w->widget->stackUnder(a->widget);
    }
  }
  if (changed || (wp.flags & SWP_FRAMECHANGED)) WndRelayout(h, false);
  if (!(w = WndGet(h))) return FALSE;
  // These two bits carry the result to WndPosChanged. A pure move sets only 0x0800, so WM_MOVE is
  // sent and WM_SIZE is not.
  if (w->client.size() == oldClient.size()) wp.flags |= 0x0800;                  // the client size did not change
  if (w->rect.topLeft() + w->client.topLeft() == oldOrigin) wp.flags |= 0x1000;  // nor its position
  if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
  if (!(flags & SWP_NOACTIVATE) && !IsChildStyle(w) && Shown(w)) SetActiveWindow(h);
  if (WndGet(h)) SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

// The part of WM_WINDOWPOSCHANGED that DefWindowProc does.
void WndPosChanged(HWND h, const WINDOWPOS* wp) {
  // A clear bit means that something changed. The client area is what counts, so a new frame alone
  // can cause either message.
  if (!(wp->flags & 0x1000)) SendMove(h);
  if (!(wp->flags & 0x0800)) SendSize(h);
}

// Keeps stacking and activation as they are; with `repaint` the whole client area is invalidated,
// even if nothing moved.
BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
  if (!SetWindowPos(h, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE)) return FALSE;
  if (repaint) InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

BOOL GetWindowRect(HWND h, RECT* out) {
  Wnd* w = WndGet(h);
  if (!w || !out) return FALSE;
  QPoint p = w->rect.topLeft();
  // The result is in screen coordinates. A child's corner is stored in its parent's client area,
  // so it is converted from there.
  if (IsChildStyle(w)) {
    POINT pt{p.x(), p.y()};
    ClientToScreen(w->parent, &pt);
    p = QPoint(pt.x, pt.y);
  }
  *out = RECT{p.x(), p.y(), p.x() + w->rect.width(), p.y() + w->rect.height()};
  return TRUE;
}

// The client rectangle starts at (0,0), so right and bottom are its width and height.
BOOL GetClientRect(HWND h, RECT* out) {
  Wnd* w = WndGet(h);
  if (!w || !out) return FALSE;
  *out = RECT{0, 0, w->client.width(), w->client.height()};
  return TRUE;
}

namespace {
// The screen position of a window's client origin, from our own records.
QPoint ClientOriginOnScreen(const Wnd* w) {
  // Adds up each level's window corner and client offset. A child at (10,5) with client offset
  // (1,1), in a window at (100,50) with client offset (3,23), has its origin at (114,79).
  QPoint p = w->rect.topLeft() + w->client.topLeft();
  while (IsChildStyle(w)) {
    w = WndGet(w->parent);
    if (!w) break;
    p += w->rect.topLeft() + w->client.topLeft();
  }
  return p;
}
}  // namespace

BOOL ClientToScreen(HWND h, POINT* pt) {
  Wnd* w = WndGet(h);
  if (!w || !pt) return FALSE;
  QPoint o = ClientOriginOnScreen(w);
  pt->x += o.x();
  pt->y += o.y();
  return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* pt) {
  Wnd* w = WndGet(h);
  if (!w || !pt) return FALSE;
  QPoint o = ClientOriginOnScreen(w);
  pt->x -= o.x();
  pt->y -= o.y();
  return TRUE;
}

// A handle of 0 stands for the screen, whose origin is (0,0). From origin (114,79) to origin
// (103,73) each point moves by (11,6), and that shift is also the packed result. A dead handle
// gives 0 and leaves the points alone.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  QPoint a, b;
  if (from) {
    Wnd* w = WndGet(from);
    if (!w) return 0;
    a = ClientOriginOnScreen(w);
  }
  if (to) {
    Wnd* w = WndGet(to);
    if (!w) return 0;
    b = ClientOriginOnScreen(w);
  }
  QPoint d = a - b;
  for (UINT i = 0; i < count; ++i) {
    pts[i].x += d.x();
    pts[i].y += d.y();
  }
  return static_cast<int>(MAKELONG(static_cast<unsigned>(d.x()), static_cast<unsigned>(d.y())));
}

BOOL AdjustWindowRect(RECT* r, DWORD style, BOOL menu) {
  if (!r) return FALSE;
  // True for windows whose frame lies inside our own rectangle: children, and popups without a
  // full caption. Other windows get their frame from the toolkit outside the rectangle, so nothing
  // is added for them.
  bool own = (style & WS_CHILD) || ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION);
  // WS_CAPTION is the mask of both frame bits, so each comparison means exactly one is set. A
  // popup with WS_BORDER turns (0,0,100,50) into (-1,-1,101,51).
  if (own && (style & WS_CAPTION) == WS_BORDER)
    InflateRect(r, 1, 1);
  else if (own && (style & WS_CAPTION) == WS_DLGFRAME)
    InflateRect(r, 3, 3);
  if (menu) r->top -= GetSystemMetrics(SM_CYMENU);
  return TRUE;
}

BOOL BringWindowToTop(HWND h) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  if (w->widget) w->widget->raise();
  if (!IsChildStyle(w) && Shown(w)) SetActiveWindow(h);
  return TRUE;
}

// The point is in the parent's client coordinates. Outside the client area the result is 0; inside
// it, but on no shown child, it is the parent itself.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Wnd* w = WndGet(parent);
  if (!w) return 0;
  if (pt.x < 0 || pt.y < 0 || pt.x >= w->client.width() || pt.y >= w->client.height()) return 0;
  // Later children lie below earlier ones only when restacked; the toolkit
  // knows the real stacking, so ask it among our children.
  for (HWND c : w->children) {
    Wnd* cw = WndGet(c);
    if (cw && Shown(cw) && cw->rect.contains(QPoint(pt.x, pt.y))) return c;
  }
  return parent;
}

HWND WindowFromPoint(POINT sp) {
  for (auto it = g_all.rbegin(); it != g_all.rend(); ++it) {
    Wnd* w = WndGet(*it);
    if (!w || IsChildStyle(w) || !Shown(w)) continue;
    if (!QRect(w->rect).contains(QPoint(sp.x, sp.y))) continue;
    HWND h = *it;
    // Descends one level per turn until no child contains the point. The screen point is converted
    // afresh each time, because each level has its own client origin.
    for (;;) {
      POINT p = sp;
      ScreenToClient(h, &p);
      HWND c = ChildWindowFromPoint(h, p);
      if (!c || c == h) break;
      h = c;
    }
    return h;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Relatives and ids

HWND GetParent(HWND h) {
  Wnd* w = WndGet(h);
  if (!w) return 0;
  return IsChildStyle(w) ? w->parent : w->owner;
}

HWND SetParent(HWND h, HWND np) {
  Wnd* w = WndGet(h);
  Wnd* p = WndGet(np);
  // Only children can move, and not into their own tree: InTree also catches a window given as its
  // own parent, which would make a cycle.
  if (!w || !IsChildStyle(w) || !p || InTree(h, np)) return 0;
  HWND old = w->parent;
  if (Wnd* o = WndGet(old))
    o->children.erase(std::remove(o->children.begin(), o->children.end(), h), o->children.end());
  w->parent = np;
  p->children.push_back(h);
  // The toolkit hides a widget when its parent changes, so a shown window has to be shown again.
  // Its rectangle is kept and now counts from the new parent's client area.
  bool vis = Shown(w);
  w->widget->setParent(p->widget);
  ApplyGeometry(w);
  if (vis) w->widget->show();
  return old;
}

// Siblings come in list order: a parent's child list, or for top-level windows the order of
// creation. Raising a window does not change either list.
HWND GetWindow(HWND h, UINT cmd) {
  Wnd* w = WndGet(h);
  if (!w) return 0;
  if (cmd == GW_OWNER) return IsChildStyle(w) ? 0 : w->owner;
  if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  std::vector<HWND> sibs;
  if (IsChildStyle(w)) {
    if (Wnd* p = WndGet(w->parent)) sibs = p->children;
  } else {
    for (HWND t : g_all)
      if (!IsChildStyle(WndGet(t))) sibs.push_back(t);
  }
  auto it = std::find(sibs.begin(), sibs.end(), h);
  switch (cmd) {
    case GW_HWNDFIRST:
      return sibs.empty() ? 0 : sibs.front();
    case GW_HWNDLAST:
      return sibs.empty() ? 0 : sibs.back();
    case GW_HWNDNEXT:
      // Stepping past either end gives 0; there is no wrap-around.
      return (it == sibs.end() || it + 1 == sibs.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV:
      return (it == sibs.end() || it == sibs.begin()) ? 0 : *(it - 1);
    default:
      return 0;
  }
}

HWND GetTopWindow(HWND h) {
  if (!h) {
    for (HWND t : g_all)
      if (!IsChildStyle(WndGet(t))) return t;
    return 0;
  }
  return GetWindow(h, GW_CHILD);
}

BOOL IsChild(HWND parent, HWND h) {
  if (!WndGet(parent) || parent == h) return FALSE;
  return InTree(parent, h) ? TRUE : FALSE;
}

// There is no desktop window; 0 also stands for the screen in MapWindowPoints.
HWND GetDesktopWindow() { return 0; }

// A null class or text matches anything. Class names ignore case, while the text must match
// exactly.
HWND FindWindow(LPCSTR className, LPCSTR text) {
  for (HWND h : g_all) {
    Wnd* w = WndGet(h);
    if (!w || IsChildStyle(w) || w->destroying) continue;
    if (className && TextCompareNoCase(w->cls->name.c_str(), className) != 0) continue;
    if (text && w->text != text) continue;
    return h;
  }
  return 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // Works on a copy, so the callback may create or destroy windows: those gone by their turn are
  // skipped, and new ones are not visited.
  for (HWND h : std::vector<HWND>(g_all)) {
    Wnd* w = WndGet(h);
    if (!w || IsChildStyle(w) || w->destroying) continue;
    if (!proc(h, lParam)) return FALSE;
  }
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc || !WndGet(parent)) return FALSE;
  std::vector<HWND> tree;
  CollectTree(parent, &tree);
  // Starts at 1 because entry 0 is the parent itself. Grandchildren and deeper windows are visited
  // too.
  for (size_t i = 1; i < tree.size(); ++i)
    if (WndGet(tree[i]) && !proc(tree[i], lParam)) return FALSE;
  return TRUE;
}

int GetDlgCtrlID(HWND h) {
  Wnd* w = WndGet(h);
  return w && IsChildStyle(w) ? w->id : 0;
}

// Looks at direct children only, and the first in list order wins when two share an id.
HWND GetDlgItem(HWND parent, int id) {
  Wnd* p = WndGet(parent);
  if (!p) return 0;
  for (HWND c : p->children)
    if (Wnd* cw = WndGet(c); cw && cw->id == id) return c;
  return 0;
}

HWND WindowTopLevel(HWND h) {
  Wnd* w = WndGet(h);
  while (w && IsChildStyle(w)) {
    Wnd* p = WndGet(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->hwnd : 0;
}

// ---------------------------------------------------------------------------
// Text

BOOL SetWindowText(HWND h, LPCSTR text) {
  if (!WndGet(h)) return FALSE;
  return SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}
int GetWindowText(HWND h, LPSTR out, int size) {
  if (!WndGet(h) || !out || size <= 0) return 0;
  return static_cast<int>(SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}
int GetWindowTextLength(HWND h) {
  if (!WndGet(h)) return 0;
  return static_cast<int>(SendMessage(h, WM_GETTEXTLENGTH, 0, 0));
}

// The text half of DefWindowProc's WM_SETTEXT: keeps it and shows it as the
// title of a top-level window.
void WndStoreText(Wnd* w, const char* text) {
  w->text = text ? text : "";
  if (!IsChildStyle(w) && w->widget) {
    // Allows three UTF-8 bytes per stored byte and one spare: 10 bytes of text give a buffer of
    // 31. The length is then capped at 30, so the spare byte does not get into the title.
    std::string u(w->text.size() * 3 + 1, '\0');
    size_t n = TextToUtf8(w->text.data(), w->text.size(), u.data(), u.size());
    u.resize(std::min(n, u.size() - 1));
    w->widget->setWindowTitle(QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size())));
  }
}

// ---------------------------------------------------------------------------
// Window slots

namespace {
// The counterpart of ClassSpecial for one window. It returns the old value, and an unknown index
// gives 0.
LONG_PTR WindowSpecial(HWND h, Wnd* w, int index, bool set, LONG_PTR value) {
  LONG_PTR old = 0;
  switch (index) {
    case GWL_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      // Replaces the procedure of this window alone; others of its class keep theirs. A null value
      // is ignored.
      if (set && value) w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_STYLE: {
      old = static_cast<LONG_PTR>(w->style);
      if (set) {
        // Shown and disabled states change only through their calls.
        DWORD keep = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE | WS_CHILD;
        // Takes the protected bits from the present style and the rest from the caller, so a value
        // without WS_VISIBLE does not hide the window.
        DWORD next = (static_cast<DWORD>(value) & ~keep) | (w->style & keep);
        bool frame = ((next ^ w->style) & (WS_BORDER | WS_DLGFRAME | WS_HSCROLL | WS_VSCROLL)) != 0;
        // Stored before the relayout, which reads the scroll bar bits from it.
        w->style = next;
        if (frame) WndRelayout(h, true);
      }
      break;
    }
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(w->exStyle);
      if (set) w->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_ID:
      old = w->id;
      if (set) w->id = static_cast<int>(value);
      break;
    case GWL_USERDATA:
      old = w->userData;
      if (set) w->userData = value;
      break;
    case GWL_HINSTANCE:
      old = w->instance;
      if (set) w->instance = static_cast<HINSTANCE>(value);
      break;
    case GWL_HWNDPARENT:
      old = IsChildStyle(w) ? w->parent : w->owner;
      // Changes the owner of a top-level window only. A child's parent changes through SetParent,
      // which also moves the widget and the child lists.
      if (set && !IsChildStyle(w)) w->owner = static_cast<HWND>(value);
      break;
    default:
      break;
  }
  return old;
}
}  // namespace

// These calls follow the class versions: negative indexes go to WindowSpecial, others read or
// write 2, 4 or pointer-size bytes of the window's own extra space.
WORD GetWindowWord(HWND h, int index) {
  Wnd* w = WndGet(h);
  if (!w) return 0;
  if (index < 0) return static_cast<WORD>(WindowSpecial(h, w, index, false, 0));
  WORD v = 0;
  SlotRead(w->extra, index, &v);
  return v;
}
WORD SetWindowWord(HWND h, int index, WORD value) {
  Wnd* w = WndGet(h);
  if (!w) return 0;
  if (index < 0) return static_cast<WORD>(WindowSpecial(h, w, index, true, value));
  WORD old = 0;
  SlotWrite(w->extra, index, value, &old);
  return old;
}
LONG_PTR GetWindowLong(HWND h, int index) {
  Wnd* w = WndGet(h);
  if (!w) return 0;
  if (index < 0) return WindowSpecial(h, w, index, false, 0);
  int32_t v = 0;
  SlotRead(w->extra, index, &v);
  return v;
}
LONG_PTR SetWindowLong(HWND h, int index, LONG_PTR value) {
  Wnd* w = WndGet(h);
  if (!w) return 0;
  if (index < 0) return WindowSpecial(h, w, index, true, value);
  int32_t old = 0;
  SlotWrite(w->extra, index, static_cast<int32_t>(value), &old);
  return old;
}
LONG_PTR GetWindowLongPtr(HWND h, int index) {
  Wnd* w = WndGet(h);
  if (!w) return 0;
  if (index < 0) return WindowSpecial(h, w, index, false, 0);
  LONG_PTR v = 0;
  SlotRead(w->extra, index, &v);
  return v;
}
LONG_PTR SetWindowLongPtr(HWND h, int index, LONG_PTR value) {
  Wnd* w = WndGet(h);
  if (!w) return 0;
  if (index < 0) return WindowSpecial(h, w, index, true, value);
  LONG_PTR old = 0;
  SlotWrite(w->extra, index, value, &old);
  return old;
}

// Calls the given procedure directly, so code that replaced a window's procedure can pass messages
// on to the old one.
LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  return proc(h, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Enabling

BOOL EnableWindow(HWND h, BOOL enable) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  BOOL was = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Nothing to do when the state already fits: enabling (1) a window that was not disabled (!0 =
  // 1) compares equal, and so does disabling (0) one that was (!1 = 0).
  if (!!enable == !was) return was;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  // Input to the window and its children stops in our notify
  // (WndAcceptsInput); owned top-level windows are not its children and stay
  // live. The toolkit's own disabling is left to a control's widget, for its
  // look: a disabled owner does not grey what it holds.
  if (w->native) w->native->setEnabled(enable != 0);
  // A disabled window can hold neither the focus nor the capture, and this also covers its
  // children.
  if (!enable && g_focus && InTree(h, g_focus)) {
    HWND f = g_focus;
    g_focus = 0;
    SendMessage(f, WM_KILLFOCUS, 0, 0);
  }
  if (!enable && g_capture && InTree(h, g_capture)) ReleaseCapture();
  if (WndGet(h)) SendMessage(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was;
}

// Looks at the window's own bit only; WndAcceptsInput takes the ancestors into account.
BOOL IsWindowEnabled(HWND h) {
  Wnd* w = WndGet(h);
  return w && !(w->style & WS_DISABLED);
}

// Whether input may reach the window: it and every ancestor enabled.
bool WndAcceptsInput(HWND h) {
  for (Wnd* w = WndGet(h); w; w = IsChildStyle(w) ? WndGet(w->parent) : nullptr)
    if (w->style & WS_DISABLED) return false;
  return WndGet(h) != nullptr;
}

// ---------------------------------------------------------------------------
// Focus, activation, capture

namespace {

// The new focus is stored before any message, so handlers already see it through GetFocus. While
// the counter is above 0, SetFocus only notes its request, which keeps the pairs of messages from
// nesting.
void FocusChange(HWND to) {
  HWND from = g_focus;
  if (from == to) return;
  ++g_focusChanging;
  g_focus = to;
  if (to) {
    HWND top = WindowTopLevel(to);
    if (Wnd* t = WndGet(top)) t->lastFocus = to;
  }
  if (from && WndGet(from)) SendMessage(from, WM_KILLFOCUS, static_cast<WPARAM>(to), 0);
  // The handler of WM_KILLFOCUS may have destroyed or disabled the new window, which clears
  // g_focus; it then gets no WM_SETFOCUS.
  if (to && g_focus == to && WndGet(to)) {
    Wnd* w = WndGet(to);
    if (w->widget) {
      // A control drawn by a toolkit widget needs the keyboard focus on that inner widget.
      QWidget* target = w->native ? w->native : w->widget;
      target->setFocus(Qt::OtherFocusReason);
    }
    SendMessage(to, WM_SETFOCUS, static_cast<WPARAM>(from), 0);
  }
  --g_focusChanging;
}

}  // namespace

// Returns the window that had the focus before, or 0 when the target is dead or being destroyed. A
// request made during a focus change is deferred.
HWND SetFocus(HWND h) {
  HWND prev = g_focus;
  if (h && !WndGet(h)) return 0;
  if (h && WndGet(h)->destroying) return 0;
  if (g_focusChanging) {
    g_focusPending = true;
    g_focusPendingTo = h;
    return prev;
  }
  if (h) {
    HWND top = WindowTopLevel(h);
    // A window inside a minimized top-level window does not get the focus.
    if (IsIconic(top)) return prev;
    if (top != g_active) {
      // Activation comes first, and its handlers may set the focus or destroy the target. If they
      // already focused it, FocusChange finds nothing to do.
      SetActiveWindow(top);
      if (!WndGet(h)) return prev;
    }
  }
  FocusChange(h);
  // Runs the requests noted by handlers, including those made during this loop. The flag is
  // cleared first, so a request for a dead window is dropped and the loop can end.
  while (g_focusPending) {
    g_focusPending = false;
    HWND next = g_focusPendingTo;
    if (next && !WndGet(next)) continue;
    FocusChange(next);
  }
  return prev;
}

HWND GetFocus() { return g_focus; }

// Takes a top-level window, or 0 to leave none active; a child or dead handle gives 0 and changes
// nothing. The old window loses the focus and is told before g_active changes, so its handlers
// still see it as active.
HWND SetActiveWindow(HWND h) {
  HWND prev = g_active;
  Wnd* w = WndGet(h);
  if (h && (!w || IsChildStyle(w))) return 0;
  if (h == g_active) return prev;
  if (prev && WndGet(prev)) {
    if (g_focus && InTree(prev, g_focus)) {
      // Saved for WndActivated, which puts the focus back on this control when the window becomes
      // active again.
      if (Wnd* pw = WndGet(prev)) pw->lastFocus = g_focus;
      HWND f = g_focus;
      g_focus = 0;
      SendMessage(f, WM_KILLFOCUS, static_cast<WPARAM>(0), 0);
    }
    SendMessage(prev, WM_NCACTIVATE, FALSE, 0);
    SendMessage(prev, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(h));
  }
  g_active = h;
  if (h && (w = WndGet(h))) {
    if (w->widget && w->widget->isVisible()) {
      w->widget->raise();
      w->widget->activateWindow();
    }
    SendMessage(h, WM_NCACTIVATE, TRUE, 0);
    // The high word tells the handler that the window is minimized.
    SendMessage(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(h) ? 1 : 0), static_cast<LPARAM>(prev));
  }
  return prev;
}

HWND GetActiveWindow() { return g_active; }

// DefWindowProc's WM_ACTIVATE: the focus returns to where it was.
void WndActivated(HWND h, bool active) {
  if (!active || IsIconic(h) || g_active != h) return;
  Wnd* w = WndGet(h);
  if (!w) return;
  HWND f = w->lastFocus;
  // Falls back to the window itself if the remembered control is gone, has moved to another tree,
  // is disabled or is hidden.
  if (!f || !WndGet(f) || !InTree(h, f) || !WndAcceptsInput(f) || !IsWindowVisible(f)) f = h;
  // A focus that a handler has already put inside this window is left there.
  if (!g_focus || !InTree(h, g_focus)) SetFocus(f);
}

// Returns the earlier holder; a dead handle leaves the capture as it was.
HWND SetCapture(HWND h) {
  HWND prev = g_capture;
  Wnd* w = WndGet(h);
  if (!w) return prev;
  g_capture = h;
  if (w->widget) w->widget->grabMouse();
  return prev;
}

BOOL ReleaseCapture() {
  if (!g_capture) return TRUE;
  HWND h = g_capture;
  // Cleared before the toolkit lets go of the mouse, so events during the release already find no
  // capture. With no capture held the call still returns TRUE.
  g_capture = 0;
  if (Wnd* w = WndGet(h); w && w->widget) w->widget->releaseMouse();
  return TRUE;
}

HWND GetCapture() { return g_capture; }

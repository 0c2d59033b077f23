// Cursors: the standard shapes, the one shape shown (an override cursor
// entry, set once and changed in place), and the hourglass of long work.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <map>

#include "platform/ui/gdi_object.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace {

std::map<uintptr_t, HCURSOR> g_standard;
HCURSOR g_current = 0;
bool g_overridden = false;
// Counts hides minus shows: the pointer is blank while this is above zero. ShowCursor reports it
// with the sign turned round.
int g_hidden = 0;
bool g_busy = false;
bool g_clipped = false;
RECT g_clip{};

Qt::CursorShape ShapeOf(uintptr_t id) {
  switch (id) {
    case IDC_IBEAM:
      return Qt::IBeamCursor;
    case IDC_WAIT:
      return Qt::WaitCursor;
    case IDC_CROSS:
      return Qt::CrossCursor;
    case IDC_UPARROW:
      return Qt::UpArrowCursor;
    case IDC_SIZE:
    case IDC_SIZEALL:
      return Qt::SizeAllCursor;
    case IDC_SIZENWSE:
      return Qt::SizeFDiagCursor;
    case IDC_SIZENESW:
      return Qt::SizeBDiagCursor;
    case IDC_SIZEWE:
      return Qt::SizeHorCursor;
    case IDC_SIZENS:
      return Qt::SizeVerCursor;
    case IDC_NO:
      return Qt::ForbiddenCursor;
    case IDC_APPSTARTING:
      return Qt::BusyCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// Qt keeps override cursors on a stack. Only the first call pushes an entry and later ones replace
// it, so the stack doesn't grow with each change of shape.
void Show(const QCursor& c) {
  if (!g_overridden) {
    QGuiApplication::setOverrideCursor(c);
    g_overridden = true;
  } else {
    QGuiApplication::changeOverrideCursor(c);
  }
}

// Picks the shape by precedence: the hourglass beats everything, then a positive hide count or a
// missing cursor gives a blank pointer, and otherwise the current cursor shows.
void Apply() {
  if (g_busy) {
    Show(QCursor(Qt::WaitCursor));
    return;
  }
  GdiCursor* c = GdiGetCursor(g_current);
  if (g_hidden > 0 || !c)
    Show(QCursor(Qt::BlankCursor));
  else
    Show(c->cursor);
}

}  // namespace

HCURSOR CursorCreate(const QCursor& shape) {
  auto* c = new GdiCursor();
  c->cursor = shape;
  return GdiAdd(c);
}

HCURSOR (*g_cursorFromResource)(LPCSTR name) = nullptr;

HCURSOR LoadCursor(HINSTANCE instance, uintptr_t id) {
  UiStart();
  // Ids outside the standard range go to the resource hook as a name pointer; without a hook the
  // result is 0.
  if (instance != 0 || id < IDC_ARROW || id > IDC_APPSTARTING)
    return g_cursorFromResource ? g_cursorFromResource(reinterpret_cast<LPCSTR>(id)) : 0;
  auto it = g_standard.find(id);
  if (it != g_standard.end()) return it->second;
  HCURSOR h = CursorCreate(QCursor(ShapeOf(id)));
  // The stock mark makes DestroyCursor refuse this handle, which keeps the cached entry valid for
  // later loads.
  if (GdiObj* o = GdiGet(h)) o->stock = true;
  g_standard[id] = h;
  return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
  UiStart();
  HCURSOR prev = g_current;
  // An unknown handle changes nothing, while 0 is accepted and blanks the pointer.
  if (cursor && !GdiGetCursor(cursor)) return prev;
  g_current = cursor;
  Apply();
  return prev;
}

HCURSOR GetCursor() { return g_current; }

BOOL DestroyCursor(HCURSOR cursor) {
  GdiCursor* c = GdiGetCursor(cursor);
  if (!c || c->stock) return FALSE;
  // Drops the current handle before it is freed, so that Apply and GetCursor don't go on using it.
  if (g_current == cursor) g_current = 0;
  GdiFree(cursor);
  return TRUE;
}

BOOL GetCursorPos(POINT* out) {
  if (!out) return FALSE;
  QPoint p = QCursor::pos();
  *out = POINT{p.x(), p.y()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return TRUE;
}

int ShowCursor(BOOL show) {
  // Calls nest: two hides take the count to 2 and return -2, and it needs two shows before the
  // pointer is visible again.
  g_hidden += show ? -1 : 1;
  Apply();
  return -g_hidden;
}

BOOL ClipCursor(const RECT* r) {
  // A null, empty or reversed rectangle lifts the confinement. A stored one is therefore at least
  // one pixel each way, which the clamp in CursorConfine relies on.
  g_clipped = r && r->right > r->left && r->bottom > r->top;
  if (g_clipped) g_clip = *r;
  return TRUE;
}

BOOL GetClipCursor(RECT* out) {
  if (!out) return FALSE;
  if (g_clipped) {
    *out = g_clip;
  } else {
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    *out = RECT{0, 0, cx, cy};
  }
  return TRUE;
}

// A pointer position moved into the clip rectangle; true when it was outside.
bool CursorConfine(POINT* p) {
  if (!g_clipped) return false;
  // Right and bottom are exclusive: with a clip from 0 to 100, an x of 250 becomes 99.
  POINT q{std::clamp<LONG>(p->x, g_clip.left, g_clip.right - 1), std::clamp<LONG>(p->y, g_clip.top, g_clip.bottom - 1)};
  bool moved = q.x != p->x || q.y != p->y;
  *p = q;
  return moved;
}

void CursorBusy(bool on) {
  // A plain switch, not a count: one call with false ends the hourglass. A cursor set in the
  // meantime is only remembered, and appears then.
  g_busy = on;
  Apply();
}

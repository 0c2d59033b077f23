// Update regions, WM_PAINT's contexts, window contexts and scrolling the
// retained image.
#include <QWidget>
#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

namespace {

// RECT's right and bottom lie one past the last pixel, while a QRect built from two points
// includes both corners. {0, 0, 10, 5} gives the corners (0,0) and (9,4), so width 10 and height
// 5.
QRect ToQ(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
QRect ClientArea(const Wnd* w) { return QRect(0, 0, w->client.width(), w->client.height()); }

// Adds the part of `rgn` inside the client area to the update region; an area wholly outside
// changes nothing. A false `erase` leaves an earlier erase request standing. The queue is woken so
// that a waiting message loop can notice the new work.
void Invalidate(HWND h, const QRegion& rgn, bool erase) {
  Wnd* w = WndGet(h);
  if (!w) return;
  QRegion r = rgn & ClientArea(w);
  if (r.isEmpty()) return;
  w->update += r;
  if (erase) w->erase = true;
  QueueWake();
}

}  // namespace

BOOL InvalidateRect(HWND h, const RECT* r, BOOL erase) {
  if (!h) {
    for (HWND t : WndAll()) InvalidateRect(t, nullptr, erase);
    return TRUE;
  }
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  Invalidate(h, r ? QRegion(ToQ(*r)) : QRegion(ClientArea(w)), erase != 0);
  return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* r) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  if (r)
    w->update -= QRegion(ToQ(*r));
  else
    w->update = QRegion();
  // With nothing left to paint, the internal flag must go too, or UpdateWindow would still send
  // WM_PAINT.
  if (w->update.isEmpty()) {
    w->erase = false;
    w->internalPaint = false;
  }
  return TRUE;
}

BOOL InvalidateRgn(HWND h, HRGN rgn, BOOL erase) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  GdiRegion* g = GdiGetRegion(rgn);
  Invalidate(h, g ? g->region : QRegion(ClientArea(w)), erase != 0);
  return TRUE;
}

BOOL ValidateRgn(HWND h, HRGN rgn) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  GdiRegion* g = GdiGetRegion(rgn);
  if (g)
    w->update -= g->region;
  else
    w->update = QRegion();
  return TRUE;
}

// Sends WM_PAINT directly instead of queuing it, so the window procedure has run before the
// return. TRUE says that the window exists, not that it painted.
BOOL UpdateWindow(HWND h) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  if ((!w->update.isEmpty() || w->internalPaint) && IsWindowVisible(h)) SendMessage(h, WM_PAINT, 0, 0);
  return TRUE;
}

// The region wins over the rectangle, and with neither the whole client area is taken. Immediate
// painting comes last, after the other flags have changed the update state.
BOOL RedrawWindow(HWND h, const RECT* r, HRGN rgn, UINT flags) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  QRegion area = ClientArea(w);
  if (GdiRegion* g = GdiGetRegion(rgn))
    area = g->region;
  else if (r)
    area = QRegion(ToQ(*r));
  if (flags & RDW_INVALIDATE) Invalidate(h, area, (flags & RDW_ERASE) != 0);
  if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  if (flags & RDW_VALIDATE) {
    w->update -= area;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    if (flags & RDW_NOERASE) w->erase = false;
  }
  if (flags & RDW_ALLCHILDREN)
    for (HWND c : std::vector<HWND>(w->children)) RedrawWindow(c, nullptr, 0, flags & ~RDW_UPDATENOW);
  if (flags & RDW_UPDATENOW) UpdateWindow(h);
  return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* out, BOOL erase) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  QRect b = w->update.boundingRect();
  if (out) *out = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  // The erase is done at once, clipped to the update region, which itself stays pending for
  // BeginPaint. The flag is cleared before the message goes out, so BeginPaint does not erase a
  // second time.
  if (erase && w->erase && !b.isEmpty()) {
    HDC dc = GetDC(h);
    if (GdiDc* d = GdiGetDc(dc)) {
      d->paint = w->update;
      d->clipDirty = true;
    }
    w->erase = false;
    SendMessage(h, WM_ERASEBKGND, dc, 0);
    ReleaseDC(h, dc);
  }
  return b.isEmpty() ? FALSE : TRUE;
}

BOOL ScrollWindow(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip) {
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  QRect area = ClientArea(w);
  QRect src = scroll ? ToQ(*scroll) & area : area;
  QRect cl = clip ? ToQ(*clip) & area : area;
  // `dst` is where moved pixels land. In a 100 by 100 client area scrolled by dy = -10 it is rows
  // 0 to 89, copied from rows 10 to 99; rows 90 to 99 are uncovered and join the update region.
  QRect dst = src.translated(dx, dy) & src & cl;
  if (w->surface && !dst.isEmpty()) {
    Surface* s = w->surface.get();
    SurfaceFlush(s);
    QImage& img = s->image;
    QRect from = dst.translated(-dx, -dy);
    int rowBytes = dst.width() * 4;
    // Rows in the order that never reads a row already overwritten.
    if (dy > 0) {
      for (int y = dst.height() - 1; y >= 0; --y)
        memmove(img.scanLine(dst.top() + y) + dst.left() * 4, img.constScanLine(from.top() + y) + from.left() * 4,
                static_cast<size_t>(rowBytes));
    } else {
      for (int y = 0; y < dst.height(); ++y)
        memmove(img.scanLine(dst.top() + y) + dst.left() * 4, img.constScanLine(from.top() + y) + from.left() * 4,
                static_cast<size_t>(rowBytes));
    }
  }
  // The update region inside the scrolled part moves along; what the move
  // uncovered needs painting.
  QRegion moving = w->update & src & cl;
  w->update = (w->update - moving) + (moving.translated(dx, dy) & src & cl);
  QRegion uncovered = QRegion(src & cl) - QRegion(dst);
  if (!uncovered.isEmpty()) {
    w->update += uncovered;
    w->erase = true;
    QueueWake();
  }
  // The screen's copy moves too, so only what was uncovered is shown anew.
  if (w->widget && !dst.isEmpty() && w->widget->isVisible())
    w->widget->scroll(dx, dy, (src & cl).translated(w->client.topLeft()));
  else
    WndShowImage(w, src & cl);
  // Without `scroll` the whole client area moves, so the child windows move along. The loop runs
  // over a copy of the list, so a change to the children during SetWindowPos cannot disturb it.
  if (!scroll)
    for (HWND c : std::vector<HWND>(w->children)) {
      Wnd* cw = WndGet(c);
      if (cw)
        SetWindowPos(c, 0, cw->rect.x() + dx, cw->rect.y() + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Contexts of windows

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
  Wnd* w = WndGet(h);
  if (!w || !ps) return 0;
  memset(ps, 0, sizeof(*ps));
  // The update state is taken and cleared before WM_ERASEBKGND goes out, so an area invalidated
  // during erasing or painting stays pending for the next WM_PAINT.
  QRegion region = w->update & ClientArea(w);
  bool erase = w->erase;
  w->update = QRegion();
  w->erase = false;
  w->internalPaint = false;
  HDC dc = DcCreateForWindow(h, w->surface, ClientArea(w));
  GdiDc* d = GdiGetDc(dc);
  if (!d) return 0;
  d->paint = region;
  d->clipDirty = true;
  QRect b = region.boundingRect();
  ps->hdc = dc;
  ps->rcPaint = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  ps->fErase = FALSE;
  // A nonzero answer means that the background was erased; otherwise fErase tells the painter to
  // do it.
  if (erase && !region.isEmpty()) ps->fErase = SendMessage(h, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
  return dc;
}

// Shows the painted rectangle and frees the context that BeginPaint made. The context is freed
// even when the window has gone in the meantime.
BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  if (Wnd* w = WndGet(h)) {
    const RECT& r = ps->rcPaint;
    WndShowImage(w, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  }
  if (GdiDc* d = GdiGetDc(ps->hdc)) SurfaceFlush(d->surface.get());
  GdiFree(ps->hdc);
  return TRUE;
}

HDC GetDC(HWND h) {
  if (!h) {
    // The screen's context, for measuring: what is drawn goes nowhere.
    static SurfaceRef& screen = *new SurfaceRef(SurfaceCreate(1, 1, false, 0xFFFFFFFFu));
    return DcCreateForWindow(0, screen, QRect(0, 0, 1, 1));
  }
  Wnd* w = WndGet(h);
  if (!w) return 0;
  return DcCreateForWindow(h, w->surface, ClientArea(w));
}

// Goes by the window recorded in the context, not by `h`. What was drawn is not tracked, so the
// whole client area is shown again. Memory contexts are refused with 0 and not freed.
int ReleaseDC(HWND h, HDC hdc) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || d->memory) return 0;
  if (Wnd* w = WndGet(d->hwnd)) WndShowImage(w, ClientArea(w));
  SurfaceFlush(d->surface.get());
  GdiFree(hdc);
  return 1;
}

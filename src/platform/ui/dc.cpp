// Device contexts: window and memory contexts, their attributes, selected
// objects, saved states and clipping, and the painter that carries them.
#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/gdi_object.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/print.h"
#include "platform/ui/printer_dc.h"
#include "platform/ui/wnd.h"

namespace {

// Versions are unique over the whole run, so a painter's state can never be
// mistaken for that of a newer context at the same address.
uint32_t g_version = 0;
// The one 1x1 bitmap that new memory contexts start with, made on first use.
HBITMAP g_defaultBitmap = 0;

// Must follow a change to the clip, the surface or a selected object. The new version makes
// DcPainter load clip and font into the painter again, and the dirty flag makes DcUpdateClip
// recompute the region.
void Touch(GdiDc* d) {
  d->version = ++g_version;
  d->clipDirty = true;
}

void DefaultObjects(GdiDc* d) {
  d->st.pen = GetStockObject(BLACK_PEN);
  d->st.brush = GetStockObject(WHITE_BRUSH);
  d->st.font = GetStockObject(SYSTEM_FONT);
  // Each object counts how many current and saved states hold it; Unselect takes these counts
  // back.
  for (HGDIOBJ h : {d->st.pen, d->st.brush, d->st.font})
    if (GdiObj* o = GdiGet(h)) ++o->selected;
}

void Unselect(HGDIOBJ h) {
  if (GdiObj* o = GdiGet(h); o && o->selected > 0) --o->selected;
}

}  // namespace

HDC DcCreateForWindow(HWND hwnd, const SurfaceRef& surface, const QRect& bounds) {
  auto* d = new GdiDc();
  d->hwnd = hwnd;
  d->surface = surface;
  d->bounds = bounds;
  DefaultObjects(d);
  Touch(d);
  HDC h = GdiAdd(d);
  return h;
}

// The context passed in plays no part: the new one begins on the default bitmap until SelectObject
// gives it another.
HDC CreateCompatibleDC(HDC) {
  UiStart();
  if (!g_defaultBitmap) {
    g_defaultBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
    // Being stock exempts this bitmap from the rule in SelectObject that a bitmap is in one memory
    // context at most.
    if (GdiObj* o = GdiGet(g_defaultBitmap)) o->stock = true;
  }
  auto* d = new GdiDc();
  d->memory = true;
  GdiBitmap* bm = GdiGetBitmap(g_defaultBitmap);
  d->surface = bm->surface;
  d->st.bitmap = g_defaultBitmap;
  d->bounds = QRect(0, 0, 1, 1);
  DefaultObjects(d);
  Touch(d);
  return GdiAdd(d);
}

BOOL DeleteDC(HDC hdc) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  // Printer and window contexts have their own ways to end; what follows is for memory contexts.
  if (d->printer) return PrinterDcDelete(hdc);
  if (!d->memory) return ReleaseDC(d->hwnd, hdc);
  for (HGDIOBJ h : {d->st.pen, d->st.brush, d->st.font, d->st.bitmap}) Unselect(h);
  // SaveDC counted the objects once more for each saved level, so those counts go back too.
  for (const DcState& s : d->saved)
    for (HGDIOBJ h : {s.pen, s.brush, s.font, s.bitmap}) Unselect(h);
  SurfaceFlush(d->surface.get());
  GdiFree(hdc);
  return TRUE;
}

int SaveDC(HDC hdc) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return 0;
  d->saved.push_back(d->st);
  // The copy holds its objects as well, so an object stays counted as selected even after another
  // replaces it in the current state.
  for (HGDIOBJ h : {d->st.pen, d->st.brush, d->st.font, d->st.bitmap})
    if (GdiObj* o = GdiGet(h)) ++o->selected;
  // Levels count from 1, so the new depth is also the number RestoreDC takes to return to this
  // state.
  return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  int n = static_cast<int>(d->saved.size());
  // Negative numbers count back from the newest level: with three saved, -1 becomes 3 and -3
  // becomes 1, while -4 becomes 0 and is refused.
  if (saved < 0) saved = n + 1 + saved;
  if (saved < 1 || saved > n) return FALSE;
  for (HGDIOBJ h : {d->st.pen, d->st.brush, d->st.font, d->st.bitmap}) Unselect(h);
  // Releases only the levels above the one restored. That level's own counts pass to the current
  // state, so nothing is counted again. With three saved and level 2 wanted, index 2 is released,
  // index 1 becomes current and one level remains.
  for (int i = n - 1; i >= saved; --i)
    for (HGDIOBJ h : {d->saved[i].pen, d->saved[i].brush, d->saved[i].font, d->saved[i].bitmap}) Unselect(h);
  d->st = d->saved[saved - 1];
  d->saved.resize(saved - 1);
  // The restored state may name another bitmap, so the surface and bounds have to follow it.
  if (d->memory)
    if (GdiBitmap* bm = GdiGetBitmap(d->st.bitmap)) {
      d->surface = bm->surface;
      d->bounds = QRect(QPoint(0, 0), bm->surface->image.size());
    }
  Touch(d);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  UiStart();
  GdiDc* d = GdiGetDc(hdc);
  if (d && d->printer) return PrinterDeviceCaps(d, index);
  QScreen* scr = QGuiApplication::primaryScreen();
  QSize size = scr ? scr->geometry().size() : QSize(1024, 768);
  bool mono = d && d->surface && d->surface->mono;
  switch (index) {
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZRES:
      return size.width();
    case VERTRES:
      return size.height();
    case HORZSIZE:
      // Millimetres at 96 dots per inch: 25.4 / 96 equals 254 / 960, so 1920 pixels give 508.
      return size.width() * 254 / 960;
    case VERTSIZE:
      return size.height() * 254 / 960;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case BITSPIXEL:
      return mono ? 1 : 24;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return mono ? 2 : -1;
    case NUMBRUSHES:
    case NUMPENS:
      return -1;
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      // The diagonal of the 36 by 36 aspect: 36 times the square root of 2 is about 50.9.
      return 51;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_STRETCHBLT;
    case LINECAPS:
      return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
    case SIZEPALETTE:
    case NUMRESERVED:
      return 0;
    case COLORRES:
      return 24;
    case DRIVERVERSION:
      return 0x300;
    default:
      return 0;
  }
}

HWND WindowFromDC(HDC hdc) {
  GdiDc* d = GdiGetDc(hdc);
  return d ? d->hwnd : 0;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  GdiDc* d = GdiGetDc(hdc);
  GdiObj* o = GdiGet(obj);
  if (!d || !o) return 0;
  HGDIOBJ* slot = nullptr;
  switch (o->kind) {
    case GdiKind::Pen:
      slot = &d->st.pen;
      break;
    case GdiKind::Brush:
      slot = &d->st.brush;
      break;
    case GdiKind::Font:
      slot = &d->st.font;
      break;
    case GdiKind::Bitmap: {
      // Only memory contexts take bitmaps; a window's or printer's surface can't be swapped.
      if (!d->memory) return 0;
      auto* bm = static_cast<GdiBitmap*>(o);
      // A bitmap is in one memory context at most.
      if (o->selected > 0 && obj != d->st.bitmap && !o->stock) return 0;
      SurfaceFlush(d->surface.get());
      slot = &d->st.bitmap;
      d->surface = bm->surface;
      d->bounds = QRect(QPoint(0, 0), bm->surface->image.size());
      break;
    }
    case GdiKind::Region:
      // A region isn't held as a selected object: its shape becomes the clip, and the result is
      // the kind of region, not an old handle.
      return static_cast<HGDIOBJ>(SelectClipRgn(hdc, obj));
    default:
      return 0;
  }
  HGDIOBJ old = *slot;
  // Selecting the object already in place must not raise its count, since only one Unselect will
  // follow.
  if (old != obj) {
    Unselect(old);
    ++o->selected;
    *slot = obj;
  }
  Touch(d);
  return old;
}

// ---------------------------------------------------------------------------
// Clipping

void DcUpdateClip(GdiDc* d) {
  if (!d->clipDirty) return;
  d->clipDirty = false;
  // The effective clip, in device coordinates, is the surface bounds cut by the paint region, if
  // there is one, and by the program's own clip, if set.
  QRegion r(d->bounds);
  if (d->paint) r &= *d->paint;
  if (d->st.hasClip) r &= d->st.clip;
  // An empty region also passes as a rectangle here, so the functions that report the kind of
  // region test for empty first.
  d->clipIsRect = r.rectCount() <= 1;
  d->clipRect = r.boundingRect();
  d->clipRgn = r;
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return ERROR;
  if (GdiRegion* g = GdiGetRegion(rgn)) {
    d->st.hasClip = true;
    d->st.clip = g->region;
  } else {
    // A handle that isn't a region, 0 included, removes the program's clip; the bounds and paint
    // region still apply.
    d->st.hasClip = false;
    d->st.clip = QRegion();
  }
  Touch(d);
  DcUpdateClip(d);
  return d->clipRgn.isEmpty() ? NULLREGION : d->clipIsRect ? SIMPLEREGION : COMPLEXREGION;
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return ERROR;
  // The origin turns logical into device coordinates. A reversed rectangle gets size 0, which
  // leaves an empty clip.
  QRect q = QRect(l, t, std::max(0, r - l), std::max(0, b - t)).translated(d->st.org);
  QRegion base = d->st.hasClip ? d->st.clip : QRegion(d->bounds);
  d->st.clip = base & QRegion(q);
  d->st.hasClip = true;
  Touch(d);
  DcUpdateClip(d);
  return d->clipRgn.isEmpty() ? NULLREGION : d->clipIsRect ? SIMPLEREGION : COMPLEXREGION;
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return ERROR;
  QRect q = QRect(l, t, std::max(0, r - l), std::max(0, b - t)).translated(d->st.org);
  // With no clip set there is nothing to cut from, so the whole bounds stand in. A rectangle of
  // size 0 takes nothing away.
  QRegion base = d->st.hasClip ? d->st.clip : QRegion(d->bounds);
  d->st.clip = base - QRegion(q);
  d->st.hasClip = true;
  Touch(d);
  DcUpdateClip(d);
  return d->clipRgn.isEmpty() ? NULLREGION : d->clipIsRect ? SIMPLEREGION : COMPLEXREGION;
}

int GetClipBox(HDC hdc, RECT* out) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !out) return ERROR;
  DcUpdateClip(d);
  // Back to logical coordinates. QRect's right and bottom are the last pixels inside, hence the +
  // 1: ten pixels from 0 have right() 9 and are reported as 0 to 10.
  QRect b = d->clipRect.translated(-d->st.org);
  *out = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  return d->clipRgn.isEmpty() ? NULLREGION : d->clipIsRect ? SIMPLEREGION : COMPLEXREGION;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  DcUpdateClip(d);
  return d->clipRgn.contains(QPoint(x, y) + d->st.org);
}

BOOL RectVisible(HDC hdc, const RECT* r) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !r) return FALSE;
  DcUpdateClip(d);
  QRect q(r->left, r->top, r->right - r->left, r->bottom - r->top);
  return d->clipRgn.intersects(q.translated(d->st.org));
}

// ---------------------------------------------------------------------------
// Attributes

#define DC_ATTR(Set, Get, Type, field) \
  Type Set(HDC hdc, Type v) {          \
    GdiDc* d = GdiGetDc(hdc);          \
    if (!d) return 0;                  \
    Type old = d->st.field;            \
    d->st.field = v;                   \
    return old;                        \
  }                                    \
  Type Get(HDC hdc) {                  \
    GdiDc* d = GdiGetDc(hdc);          \
    return d ? d->st.field : 0;        \
  }

// Each setter returns the previous value, or 0 for a bad handle. None calls Touch, because
// DcPainter carries only clip and font over to the painter.
DC_ATTR(SetTextColor, GetTextColor, COLORREF, textColor)
DC_ATTR(SetBkColor, GetBkColor, COLORREF, bkColor)
DC_ATTR(SetBkMode, GetBkMode, int, bkMode)
DC_ATTR(SetROP2, GetROP2, int, rop2)
DC_ATTR(SetTextAlign, GetTextAlign, UINT, align)
#undef DC_ATTR

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  if (old) *old = POINT{d->st.org.x(), d->st.org.y()};
  // The clip is kept in device coordinates, so moving the origin doesn't shift it and no Touch is
  // needed.
  d->st.org = QPoint(x, y);
  return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  if (old) *old = POINT{d->st.brushOrg.x(), d->st.brushOrg.y()};
  d->st.brushOrg = QPoint(x, y);
  return TRUE;
}

// ---------------------------------------------------------------------------

QPainter* DcPainter(GdiDc* d) {
  if (d->printer) PrinterPoll(d);
  DcUpdateClip(d);
  Surface* s = d->surface.get();
  QPainter* p = SurfacePainter(s);
  // The painter belongs to the surface, and several contexts may draw on one surface. Clip is set
  // again when another context used it last, when this one has changed, or when the surface marks
  // its clip stale.
  if (s->stateOwner != d || s->stateVersion != d->version || s->clipStale) {
    if (d->clipIsRect)
      p->setClipRect(d->clipRect);
    else
      p->setClipRegion(d->clipRgn);
    s->clipStale = false;
    s->stateOwner = d;
    s->stateVersion = d->version;
  }
  // The version alone will do here, as no two contexts share one. The font has its own check, so a
  // stale clip by itself doesn't set the font again.
  if (s->fontVersion != d->version) {
    p->setFont(DcFont(d)->font);
    s->fontVersion = d->version;
  }
  return p;
}

// The drawing objects: the handle table, stock objects, pens, brushes,
// bitmaps, regions, selecting and deleting, and the pinned system colours.
#include "platform/ui/gdi_object.h"

#include <QApplication>
#include <QPalette>
#include <cstring>

#include "platform/ui/handle_table.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace {

// 2046 objects at once; 7 generations (a freed slot waits for all others).
// Never destroyed: objects may live until exit, and stay reachable.
HandleTable<GdiObj, 11, 2>& g_gdi = *new HandleTable<GdiObj, 11, 2>();
// Slots 0 to 8 are filled by StockInit. The font indexes are answered by FontStock instead, so
// their slots here stay 0, as do 9 and DEFAULT_PALETTE.
HGDIOBJ g_stock[18];
// Filled one colour at a time by GetSysColorBrush; 0 means not made yet.
HBRUSH g_sysBrush[COLOR_COUNT];

// The downcast relies on each constructor setting the kind that matches its type. A handle that is
// stale or of another kind gives null, so callers need only one test.
template <typename T>
T* GetKind(HGDIOBJ h, GdiKind k) {
  GdiObj* o = g_gdi.Get(h);
  return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}

// Marks the object so that DeleteObject reports success on it without freeing it; the shared
// handle then survives a program that deletes whatever it was given.
HGDIOBJ MakeStock(HGDIOBJ h) {
  if (GdiObj* o = g_gdi.Get(h)) o->stock = true;
  return h;
}

// The high byte of the colour is dropped, so lbColor is plain 0x00BBGGRR. Only hatched brushes get
// a pattern image here; solid and null ones are described by lb alone.
HBRUSH MakeBrush(UINT style, COLORREF c, int hatch) {
  auto* b = new GdiBrush();
  b->lb = LOGBRUSH{style, c & 0xFFFFFFu, static_cast<uintptr_t>(hatch)};
  if (style == BS_HATCHED) {
    // 8 x 8 monochrome pattern: the hatch lines 0 (brush colour), the rest 1.
    b->pattern = QImage(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool on = false;
        switch (hatch) {
          case HS_HORIZONTAL:
            on = y == 4;
            break;
          case HS_VERTICAL:
            on = x == 4;
            break;
          // With y downwards, x == y runs from the top left to the bottom right; HS_BDIAGONAL
          // mirrors it, passing through (7, 0) and (0, 7).
          case HS_FDIAGONAL:
            on = x == y;
            break;
          case HS_BDIAGONAL:
            on = x == 7 - y;
            break;
          case HS_CROSS:
            on = x == 4 || y == 4;
            break;
          default:
            on = x == y || x == 7 - y;
            break;
        }
        b->pattern.setPixel(x, y, on ? ColorToRgb(c) : 0xFFFFFFFFu);
      }
    // The pattern already holds real colours, so it must not be recoloured with the context's text
    // and background colours as a monochrome one is.
    b->monoPattern = false;
  }
  return GdiAdd(b);
}

// One filled slot stands for the whole set, so the objects are made on the first call and shared
// from then on.
void StockInit() {
  if (g_stock[BLACK_BRUSH]) return;
  g_stock[WHITE_BRUSH] = MakeStock((CreateSolidBrush(RGB(255, 255, 255))));
  g_stock[LTGRAY_BRUSH] = MakeStock((CreateSolidBrush(RGB(192, 192, 192))));
  g_stock[GRAY_BRUSH] = MakeStock((CreateSolidBrush(RGB(128, 128, 128))));
  g_stock[DKGRAY_BRUSH] = MakeStock((CreateSolidBrush(RGB(64, 64, 64))));
  g_stock[BLACK_BRUSH] = MakeStock((CreateSolidBrush(RGB(0, 0, 0))));
  LOGBRUSH nb{BS_NULL, 0, 0};
  g_stock[NULL_BRUSH] = MakeStock((CreateBrushIndirect(&nb)));
  g_stock[WHITE_PEN] = MakeStock((CreatePen(PS_SOLID, 0, RGB(255, 255, 255))));
  g_stock[BLACK_PEN] = MakeStock((CreatePen(PS_SOLID, 0, RGB(0, 0, 0))));
  g_stock[NULL_PEN] = MakeStock((CreatePen(PS_NULL, 0, 0)));
}

}  // namespace

GdiObj* GdiGet(HGDIOBJ h) { return g_gdi.Get(h); }
GdiPen* GdiGetPen(HGDIOBJ h) { return GetKind<GdiPen>(h, GdiKind::Pen); }
GdiBrush* GdiGetBrush(HGDIOBJ h) { return GetKind<GdiBrush>(h, GdiKind::Brush); }
GdiFont* GdiGetFont(HGDIOBJ h) { return GetKind<GdiFont>(h, GdiKind::Font); }
GdiBitmap* GdiGetBitmap(HGDIOBJ h) { return GetKind<GdiBitmap>(h, GdiKind::Bitmap); }
GdiRegion* GdiGetRegion(HGDIOBJ h) { return GetKind<GdiRegion>(h, GdiKind::Region); }
GdiDc* GdiGetDc(HDC h) { return GetKind<GdiDc>(h, GdiKind::Dc); }
GdiCursor* GdiGetCursor(HCURSOR h) { return GetKind<GdiCursor>(h, GdiKind::Cursor); }

// Takes ownership in every case. After a 0 result the object is gone, so a caller must not touch
// its pointer again.
HGDIOBJ GdiAdd(GdiObj* obj) {
  if (!obj) return 0;
  HGDIOBJ h = g_gdi.Add(obj);
  if (!h) {
    delete obj;
    return 0;
  }
  obj->handle = h;
  return h;
}

// Makes no check for stock or selected objects; DeleteObject does that before it calls here. The
// virtual destructor releases what the concrete type holds.
void GdiFree(HGDIOBJ h) {
  GdiObj* o = g_gdi.Get(h);
  if (!o) return;
  // The handle leaves the table first, so it can't lead to an object that is being destroyed.
  g_gdi.Remove(h);
  delete o;
}

HGDIOBJ GetStockObject(int index) {
  UiStart();
  StockInit();
  if (index < 0 || index > DEFAULT_GUI_FONT) return 0;
  // DEFAULT_PALETTE (15) lies between the font indexes 10 to 17 and has to be left out of the
  // range; it falls through to its empty slot and gives 0.
  if (index >= OEM_FIXED_FONT && index != DEFAULT_PALETTE) return FontStock(index);
  return g_stock[index];
}

// Contexts and cursors share the table but are refused here. The stock test comes before the
// selection test, so a stock object gives TRUE even while it is selected, whereas an ordinary one
// gives FALSE until no context holds it.
BOOL DeleteObject(HGDIOBJ h) {
  GdiObj* o = g_gdi.Get(h);
  if (!o || o->kind == GdiKind::Dc || o->kind == GdiKind::Cursor) return FALSE;
  if (o->stock) return TRUE;
  if (o->selected > 0) return FALSE;
  GdiFree(h);
  return TRUE;
}

int GetObject(HGDIOBJ h, int size, LPVOID out) {
  GdiObj* o = g_gdi.Get(h);
  if (!o) return 0;
  // A null `out` asks for the size of the structure. Otherwise at most `size` bytes are written,
  // so a short buffer receives the first part of the structure and the count tells how much.
  auto copy = [&](const void* src, int n) {
    if (!out) return n;
    int m = std::min(n, size);
    if (m > 0) memcpy(out, src, static_cast<size_t>(m));
    return m;
  };
  switch (o->kind) {
    case GdiKind::Pen:
      return copy(&static_cast<GdiPen*>(o)->lp, sizeof(LOGPEN));
    case GdiKind::Brush:
      return copy(&static_cast<GdiBrush*>(o)->lb, sizeof(LOGBRUSH));
    case GdiKind::Font:
      return copy(&static_cast<GdiFont*>(o)->lf, sizeof(LOGFONT));
    case GdiKind::Bitmap: {
      auto* b = static_cast<GdiBitmap*>(o);
      BITMAP bm{0,
                b->surface->image.width(),
                b->surface->image.height(),
                0,
                1,
                static_cast<WORD>(b->surface->mono ? 1 : 32),
                nullptr};
      // Monochrome rows are reported padded to 16 bits, the layout CreateBitmap reads: a width of
      // 17 gives (32 / 16) * 2 = 4 bytes, against 17 * 4 = 68 for a colour bitmap.
      bm.bmWidthBytes = b->surface->mono ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
      return copy(&bm, sizeof(BITMAP));
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Pens and brushes

HPEN CreatePen(int style, int width, COLORREF color) {
  UiStart();
  auto* p = new GdiPen();
  // A negative width becomes 0, and the style is stored without a check.
  p->lp = LOGPEN{static_cast<UINT>(style), POINT{width < 0 ? 0 : width, 0}, color & 0xFFFFFFu};
  return GdiAdd(p);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  UiStart();
  return MakeBrush(BS_SOLID, color, 0);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  UiStart();
  return MakeBrush(BS_HATCHED, color, hatch);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  GdiBitmap* bm = GdiGetBitmap(bitmap);
  if (!bm) return 0;
  auto* b = new GdiBrush();
  // The bitmap's handle is kept only for GetObject to report. The pixels are copied below, so
  // later drawing into the bitmap, or deleting it, leaves the brush as it is.
  b->lb = LOGBRUSH{BS_PATTERN, 0, bitmap};
  SurfaceFlush(bm->surface.get());
  QImage src = bm->surface->image;
  b->pattern = QImage(8, 8, QImage::Format_RGB32);
  // A bitmap smaller than 8 x 8 is repeated: with a width of 3, column 7 takes source column 7 % 3
  // = 1. CreateBitmap refuses empty sizes, which keeps the divisor above 0.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) b->pattern.setPixel(x, y, src.pixel(x % src.width(), y % src.height()));
  b->monoPattern = bm->surface->mono;
  return GdiAdd(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return 0;
  switch (lb->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED:
      return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
      // For this style lbHatch carries a bitmap handle, not a hatch number, just as
      // CreatePatternBrush stores it.
      return CreatePatternBrush(static_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: {
      auto* b = new GdiBrush();
      b->lb = LOGBRUSH{BS_NULL, 0, 0};
      return GdiAdd(b);
    }
    default:
      return 0;
  }
}

HBRUSH GetSysColorBrush(int index) {
  UiStart();
  if (index < 0 || index >= COLOR_COUNT) return 0;
  if (!g_sysBrush[index]) {
    // The colour is read once and the brush kept, so a palette change after the first use would
    // not reach it. Marking it as stock keeps a caller's DeleteObject from leaving a dead handle
    // in the cache.
    g_sysBrush[index] = CreateSolidBrush(GetSysColor(index));
    if (GdiObj* o = GdiGet(g_sysBrush[index])) o->stock = true;
  }
  return g_sysBrush[index];
}

// Values from 1 to COLOR_COUNT are taken as a colour index + 1 before the table is consulted, so
// COLOR_WINDOW + 1 gives the window colour's brush. 0 and larger values pass through unchecked.
HBRUSH BrushResolve(HBRUSH brush) {
  if (brush >= 1 && brush <= COLOR_COUNT) return GetSysColorBrush(brush - 1);
  return brush;
}

// `out` is written only on success; an invalid handle gives false too.
bool BrushSolidColor(HBRUSH brush, COLORREF* out) {
  GdiBrush* b = GdiGetBrush(BrushResolve(brush));
  if (!b || b->lb.lbStyle != BS_SOLID) return false;
  *out = b->lb.lbColor;
  return true;
}

// ---------------------------------------------------------------------------
// Bitmaps

HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bitsPerPixel, const void* bits) {
  // The area limit applies on top of the side limits: 8192 x 8192 is exactly 2^26 pixels and
  // passes, 8192 x 8193 is refused.
  UiStart();
  // At most 64 million pixels (256 MB): more is refused, not half made.
  if (cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767 || static_cast<int64_t>(cx) * cy > (int64_t{1} << 26)) return 0;
  bool mono = planes * bitsPerPixel == 1;
  auto* b = new GdiBitmap();
  b->surface = SurfaceCreate(cx, cy, mono, 0xFF000000u);
  // QImage reports a failed allocation as a null image. The object isn't in the table yet, so it
  // is deleted directly.
  if (b->surface->image.isNull()) {
    delete b;
    return 0;
  }
  if (bits) {
    const auto* p = static_cast<const uint8_t*>(bits);
    QImage& img = b->surface->image;
    if (mono) {
      int stride = ((cx + 15) / 16) * 2;
      for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
          // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right
          // by 7 - 2 = 5.
          bool one = (p[y * stride + x / 8] >> (7 - x % 8)) & 1;
          img.setPixel(x, y, one ? 0xFFFFFFFFu : 0xFF000000u);
        }
    } else if (bitsPerPixel == 32) {
      for (int y = 0; y < cy; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < cx; ++x) {
          uint32_t v;
          // Copied bytewise because the caller's buffer need not be aligned for 32-bit reads. The
          // value is in the image's own 0xRRGGBB order, not COLORREF's, so red and blue aren't
          // swapped; the top byte is replaced to make the pixel opaque.
          memcpy(&v, p + (static_cast<size_t>(y) * cx + x) * 4, 4);
          row[x] = 0xFF000000u | (v & 0xFFFFFFu);
        }
      }
    }
  }
  return GdiAdd(b);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  GdiDc* d = GdiGetDc(hdc);
  // Only a memory context can lead to a monochrome bitmap. One that still has its initial 1 x 1
  // bitmap does so, which is why callers wanting colour pass a window's context; an invalid handle
  // gives colour as well.
  bool mono = d && d->memory && d->surface && d->surface->mono;
  return CreateBitmap(cx, cy, 1, mono ? 1 : 32, nullptr);
}

BOOL GetBitmapDimension(HBITMAP bitmap, SIZE* out) {
  GdiBitmap* b = GdiGetBitmap(bitmap);
  if (!b || !out) return FALSE;
  *out = SIZE{b->surface->image.width(), b->surface->image.height()};
  return TRUE;
}

// ---------------------------------------------------------------------------
// Regions

HRGN CreateRectRgn(int l, int t, int r, int b) {
  UiStart();
  auto* g = new GdiRegion();
  // An empty or inverted rectangle still gives a valid handle, to an empty region, which can serve
  // as the destination of CombineRgn. Right and bottom are exclusive: (2, 3, 10, 8) is 8 wide and
  // 5 high.
  if (r > l && b > t) g->region = QRegion(l, t, r - l, b - t);
  return GdiAdd(g);
}

HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : 0; }

namespace {
// Classifies by the number of rectangles the region is made of: an L shape needs two and is
// complex. An empty region gives 1, distinct from ERROR, which is 0.
int Kind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace

// `dst` must be an existing region, and its old content is replaced. `b` is ignored for RGN_COPY
// and may then be 0.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  GdiRegion* d = GdiGetRegion(dst);
  GdiRegion* ra = GdiGetRegion(a);
  GdiRegion* rb = GdiGetRegion(b);
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  // Works on a copy, so `dst` may be the same region as `a` or `b`, and an unknown mode leaves
  // `dst` unchanged.
  QRegion x = ra->region;
  switch (mode) {
    case RGN_AND:
      x = x & rb->region;
      break;
    case RGN_OR:
      x = x | rb->region;
      break;
    case RGN_XOR:
      x = x ^ rb->region;
      break;
    case RGN_DIFF:
      x = x - rb->region;
      break;
    case RGN_COPY:
      break;
    default:
      return ERROR;
  }
  d->region = x;
  return Kind(x);
}

BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  GdiRegion* g = GdiGetRegion(rgn);
  if (!g) return FALSE;
  g->region = (r > l && b > t) ? QRegion(l, t, r - l, b - t) : QRegion();
  return TRUE;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  GdiRegion* g = GdiGetRegion(rgn);
  if (!g) return ERROR;
  g->region.translate(dx, dy);
  return Kind(g->region);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  GdiRegion* g = GdiGetRegion(rgn);
  return g && g->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN rgn, RECT* out) {
  GdiRegion* g = GdiGetRegion(rgn);
  if (!g || !out) return ERROR;
  // QRect's right() and bottom() are the last pixels inside, hence the + 1 to get exclusive edges:
  // left 2 and width 8 give right() = 9 and a RECT right of 10.
  QRect b = g->region.boundingRect();
  *out = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  return Kind(g->region);
}

// Compares the areas covered, not the handles, so two empty regions are equal. An invalid handle
// gives FALSE, even when compared with itself.
BOOL EqualRgn(HRGN a, HRGN b) {
  GdiRegion* ra = GdiGetRegion(a);
  GdiRegion* rb = GdiGetRegion(b);
  return ra && rb && ra->region == rb->region;
}

// ---------------------------------------------------------------------------
// System colours: the Fusion style's standard light palette, pinned.

QColor SysColorQ(int index) {
  // Start-up has to come first, since the colours are read from the application's palette.
  UiStart();
  const QPalette& p = QApplication::palette();
  switch (index) {
    case COLOR_SCROLLBAR:
      return p.color(QPalette::Active, QPalette::Mid);
    case COLOR_BACKGROUND:
      return p.color(QPalette::Active, QPalette::Dark);
    case COLOR_ACTIVECAPTION:
      return p.color(QPalette::Active, QPalette::Highlight);
    case COLOR_INACTIVECAPTION:
      return p.color(QPalette::Active, QPalette::Mid);
    case COLOR_MENU:
      return p.color(QPalette::Active, QPalette::Window);
    case COLOR_WINDOW:
      return p.color(QPalette::Active, QPalette::Base);
    case COLOR_WINDOWFRAME:
      return QColor(0, 0, 0);
    case COLOR_MENUTEXT:
      return p.color(QPalette::Active, QPalette::WindowText);
    case COLOR_WINDOWTEXT:
      return p.color(QPalette::Active, QPalette::Text);
    case COLOR_CAPTIONTEXT:
      return p.color(QPalette::Active, QPalette::HighlightedText);
    case COLOR_ACTIVEBORDER:
      return p.color(QPalette::Active, QPalette::Window);
    case COLOR_INACTIVEBORDER:
      return p.color(QPalette::Active, QPalette::Window);
    case COLOR_APPWORKSPACE:
      return p.color(QPalette::Active, QPalette::Mid);
    case COLOR_HIGHLIGHT:
      return p.color(QPalette::Active, QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT:
      return p.color(QPalette::Active, QPalette::HighlightedText);
    case COLOR_BTNFACE:
      return p.color(QPalette::Active, QPalette::Button);
    case COLOR_BTNSHADOW:
      return p.color(QPalette::Active, QPalette::Dark);
    // The one entry taken from the disabled group; the other palette lookups use the active one.
    case COLOR_GRAYTEXT:
      return p.color(QPalette::Disabled, QPalette::Text);
    case COLOR_BTNTEXT:
      return p.color(QPalette::Active, QPalette::ButtonText);
    case COLOR_INACTIVECAPTIONTEXT:
      return p.color(QPalette::Active, QPalette::WindowText);
    case COLOR_BTNHIGHLIGHT:
      return p.color(QPalette::Active, QPalette::Light);
    // An unknown index gives black, not an error, so GetSysColor returns 0 for it.
    default:
      return QColor(0, 0, 0);
  }
}

// Goes through the QColor channels because COLORREF has red in the low byte, the reverse of QRgb;
// alpha is dropped.
COLORREF GetSysColor(int index) {
  QColor c = SysColorQ(index);
  return RGB(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()), static_cast<unsigned>(c.blue()));
}

// Pixels, lines, shapes, fills and raster operations. Plain copies and solid
// fills go through the painter; every other raster operation is computed on
// the pixels, bit for bit, so XOR and inverting are exact and undo themselves.
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/ui/gdi_object.h"
#include "platform/ui/printer_dc.h"
#include "platform/ui/wnd.h"

namespace {

// Colours are handled as the low 24 bits. Pixels are masked with this before an operation and get
// 0xFF put back in the top byte when stored, so the complements inside a raster operation never
// reach that byte. It also serves as white on monochrome surfaces.
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// A ternary raster operation on 24-bit colours: the truth-table byte is
// indexed by pattern (4), source (2) and destination (1) bits.
inline uint32_t Rop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  // Every set table bit adds one combination of pattern, source and destination, worked on all 24
  // bits at once. Table 0xCC has bits 2, 3, 6 and 7, the indices with the source bit set, so the
  // result is the source; 0x5A has bits 1, 3, 4 and 6 and gives pattern XOR destination.
  for (int i = 0; i < 8; ++i)
    if (table & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & kRgbMask;
}
// A binary one (ROP2 codes 1..16, code - 1 indexed by pen (2) and destination (1)).
inline uint32_t Rop2(int code, uint32_t p, uint32_t d) {
  // Code 7 gives table 6, bits 1 and 2: pen without destination or destination without pen, which
  // is XOR. Code 13 gives table 12, bits 2 and 3, which is the pen alone.
  unsigned table = static_cast<unsigned>(code - 1) & 0xF;
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i)
    if (table & (1u << i)) r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
  return r & kRgbMask;
}

uint32_t MonoOf(uint32_t rgb) {
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // The weights add up to 100, so white scores 25500 and the threshold is exactly half. Grey 128
  // scores 12800 and becomes white, grey 127 scores 12700 and becomes black.
  return (r * 30 + g * 59 + b * 11) >= 12750 ? kRgbMask : 0;
}

// A colour as the surface stores it (monochrome surfaces take the nearer of
// black and white).
uint32_t SurfaceColor(const Surface* s, COLORREF c) {
  uint32_t rgb = ColorToRgb(c) & kRgbMask;
  return s->mono ? MonoOf(rgb) : rgb;
}

// Calls f(rect) for each clip rectangle meeting `r` (device coordinates),
// with the painter ended so the pixels are ours.
template <typename F>
void ForClip(GdiDc* d, const QRect& r, F f) {
  if (DcIsPrinter(d)) return;  // a printer has no pixels to combine
  // The clip fields read below are only current after this call, so it comes before the first test
  // of clipRect.
  DcUpdateClip(d);
  if (!d->clipRect.intersects(r)) return;
  SurfaceFlush(d->surface.get());
  if (d->clipIsRect) {
    f(r & d->clipRect);
    return;
  }
  // The rectangles of a QRegion do not overlap, so f meets a pixel at most once. XOR and inverting
  // depend on that, since a second pass would undo the first.
  for (const QRect& c : d->clipRgn)
    if (QRect x = r & c; !x.isEmpty()) f(x);
}

// A brush reduced to what a pixel loop needs. The image is borrowed from the brush object, so a
// Pattern must not outlive its brush. The defaults describe solid black, which the blits fall back
// on when there is no usable brush.
struct Pattern {
  bool solid = true;
  uint32_t color = 0;
  const QImage* image = nullptr;
  bool mono = false;
  uint32_t fg = 0, bg = kRgbMask;  // a monochrome pattern's 0 and 1
  QPoint org;
  uint32_t At(int x, int y) const {
    if (solid) return color;
    // The tile is 8 by 8 and repeats from the brush origin. Masking with 7 also wraps correctly to
    // the left of and above the origin: an offset of -1 gives column 7.
    uint32_t v = image->pixel((x - org.x()) & 7, (y - org.y()) & 7) & kRgbMask;
    return mono ? (v ? bg : fg) : v;
  }
};

// Returns false, with `out` untouched, for an unknown brush or a null one; the caller decides
// whether that means drawing nothing or black. Colours are converted for the destination surface
// here, so the pixel loops need no monochrome case of their own.
bool PatternOf(GdiDc* d, HBRUSH brush, Pattern* out) {
  GdiBrush* b = GdiGetBrush(BrushResolve(brush));
  if (!b || b->lb.lbStyle == BS_NULL) return false;
  out->org = d->st.brushOrg;
  if (b->lb.lbStyle == BS_SOLID) {
    out->solid = true;
    out->color = SurfaceColor(d->surface.get(), b->lb.lbColor);
    return true;
  }
  out->solid = false;
  out->image = &b->pattern;
  out->mono = b->monoPattern;
  out->fg = SurfaceColor(d->surface.get(), d->st.textColor);
  out->bg = SurfaceColor(d->surface.get(), d->st.bkColor);
  return true;
}

// The destination pixels of `r` combined with a pattern, no source.
void PatternRop(GdiDc* d, const QRect& r, const Pattern& pat, uint8_t table) {
  // The source is passed as 0, so only tables that do not depend on the source belong here. The
  // pattern is read at surface coordinates, which keeps the tiles aligned across separate clip
  // rectangles.
  ForClip(d, r, [&](const QRect& c) {
    QImage& img = d->surface->image;
    for (int y = c.top(); y <= c.bottom(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
      for (int x = c.left(); x <= c.right(); ++x)
        row[x] = 0xFF000000u | Rop3(table, pat.At(x, y), 0, row[x] & kRgbMask);
    }
  });
}

// Fills with the brush under the context's ROP2 (shapes' interiors).
void FillRop2(GdiDc* d, const QRect& r, HBRUSH brush) {
  Pattern pat;
  if (r.isEmpty() || !PatternOf(d, brush, &pat)) return;
  int rop = d->st.rop2;
  if (rop == R2_NOP) return;
  // Only a plain solid copy can go to the painter. Patterns and the other ROP2 codes need the old
  // pixel and take the loop below.
  if (rop == R2_COPYPEN && pat.solid) {
    QPainter* p = DcPainter(d);
    p->fillRect(r, QColor::fromRgb(0xFF000000u | pat.color));
    return;
  }
  ForClip(d, r, [&](const QRect& c) {
    QImage& img = d->surface->image;
    for (int y = c.top(); y <= c.bottom(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
      for (int x = c.left(); x <= c.right(); ++x) row[x] = 0xFF000000u | Rop2(rop, pat.At(x, y), row[x] & kRgbMask);
    }
  });
}

// One-pixel pens: which pixels of a styled line are drawn (index along it).
bool PenOn(int style, int i) {
  // Runs in pixels: dash is 18 on and 6 off; dot is 3 and 3; dash-dot is 12 on, 3 off, 3 on, 6
  // off; dash-dot-dot is 12 on, then 3 off and 3 on twice. The index starts at 0 for each call of
  // Line, so the pattern restarts at every segment of a polyline.
  switch (style) {
    case PS_DASH:
      return (i % 24) < 18;
    case PS_DOT:
      return (i % 6) < 3;
    case PS_DASHDOT:
      return (i % 24) < 12 || ((i % 24) >= 15 && (i % 24) < 18);
    case PS_DASHDOTDOT:
      return (i % 24) < 12 || ((i % 24) >= 15 && (i % 24) < 18) || ((i % 24) >= 21);
    default:
      return true;
  }
}

// A line from (x0, y0) up to, not including, (x1, y1); device coordinates.
void Line(GdiDc* d, int x0, int y0, int x1, int y1) {
  GdiPen* pen = GdiGetPen(d->st.pen);
  if (!pen || pen->lp.lopnStyle == PS_NULL || d->st.rop2 == R2_NOP) return;
  if (x0 == x1 && y0 == y1) return;
  int style = static_cast<int>(pen->lp.lopnStyle);
  int width = pen->lp.lopnWidth.x;
  uint32_t color = SurfaceColor(d->surface.get(), pen->lp.lopnColor);
  if (width > 1 && d->st.rop2 == R2_COPYPEN) {
    QPainter* p = DcPainter(d);
    p->setPen(QPen(QColor::fromRgb(0xFF000000u | color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // The painter's pen has just been replaced, so the surface's mark for it is cleared. The same
    // goes for each place below that calls setPen.
    d->surface->penSet = false;
    p->setBrush(Qt::NoBrush);
    p->drawLine(x0, y0, x1, y1);
    return;
  }
  bool plain = style == PS_SOLID || style == PS_INSIDEFRAME;
  if (plain && d->st.rop2 == R2_COPYPEN && (x0 == x1 || y0 == y1)) {
    QRect r;
    // The start point is drawn and the end point is not, in both directions. From y 5 to y 2 the
    // pixels are 5, 4 and 3, so the rectangle starts at y1 + 1 = 3 with height 3.
    if (x0 == x1)
      r = y1 > y0 ? QRect(x0, y0, 1, y1 - y0) : QRect(x0, y1 + 1, 1, y0 - y1);
    else
      r = x1 > x0 ? QRect(x0, y0, x1 - x0, 1) : QRect(x1 + 1, y0, x0 - x1, 1);
    DcPainter(d)->fillRect(r, QColor::fromRgb(0xFF000000u | color));
    return;
  }
  if (DcIsPrinter(d)) {
    // A printer draws plain lines only: styled and raster-operation lines
    // go out as solid ones in the pen's colour.
    if (d->st.rop2 != R2_COPYPEN) return;
    QPainter* p = DcPainter(d);
    p->setPen(QPen(QColor::fromRgb(0xFF000000u | color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    d->surface->penSet = false;
    p->drawLine(x0, y0, x1, y1);
    return;
  }
  // Bresenham, end point left out; each pixel through the ROP2.
  QRect box = QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)));
  DcUpdateClip(d);
  if (!d->clipRect.intersects(box)) return;
  SurfaceFlush(d->surface.get());
  QImage& img = d->surface->image;
  uint32_t gap = SurfaceColor(d->surface.get(), d->st.bkColor);
  // The gaps of a styled line are painted in the background colour when the background mode is
  // OPAQUE, and go through the same ROP2 as the dashes. Otherwise they keep the old pixels.
  bool opaqueGaps = !plain && d->st.bkMode == OPAQUE;
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  // dy is held negative, so err is the sum of both distances. From (0, 0) to (4, 2), dx is 4, dy
  // is -2 and err starts at 2; the pixels drawn are (0, 0), (1, 1), (2, 1) and (3, 2).
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  int x = x0, y = y0;
  // The end is tested before drawing, which is what leaves the last pixel out. The clip is tested
  // per pixel, and i advances for clipped pixels too, so clipping does not shift the dash pattern.
  for (int i = 0; !(x == x1 && y == y1); ++i) {
    bool on = PenOn(style, i);
    if ((on || opaqueGaps) && (d->clipIsRect ? d->clipRect.contains(x, y) : d->clipRgn.contains(QPoint(x, y)))) {
      auto* px = reinterpret_cast<uint32_t*>(img.scanLine(y)) + x;
      *px = 0xFF000000u | Rop2(d->st.rop2, on ? color : gap, *px & kRgbMask);
    }
    // Both tests must use the error as it was before this step, hence the copy: err changes in the
    // first branch.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

QRect DevRect(GdiDc* d, int l, int t, int r, int b) {
  // Edges may come in either order: 10, 10, 4, 6 becomes left 4, top 6, width 6, height 4. The
  // right and bottom edges given are exclusive, while right() and bottom() of the result name the
  // last pixel inside, which is why the loops here run with <=.
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRect(l, t, r - l, b - t).translated(d->st.org);
}

QRect DevRect(GdiDc* d, const RECT* r) { return DevRect(d, r->left, r->top, r->right, r->bottom); }

}  // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || DcIsPrinter(d)) return CLR_INVALID;
  QPoint p = QPoint(x, y) + d->st.org;
  uint32_t c = SurfaceColor(d->surface.get(), color);
  // Stays false when the clip leaves the pixel out, and the call then answers CLR_INVALID. On
  // success the colour returned is the one stored, so a monochrome surface reports black or white.
  bool done = false;
  ForClip(d, QRect(p, QSize(1, 1)), [&](const QRect&) {
    reinterpret_cast<uint32_t*>(d->surface->image.scanLine(p.y()))[p.x()] = 0xFF000000u | c;
    done = true;
  });
  return done ? ColorFromRgb(c) : CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || DcIsPrinter(d)) return CLR_INVALID;
  QPoint p = QPoint(x, y) + d->st.org;
  DcUpdateClip(d);
  // Reading is limited by the surface's bounds and not by the clip, so a pixel that cannot be
  // drawn on at the moment can still be read.
  if (!d->bounds.contains(p)) return CLR_INVALID;
  SurfaceFlush(d->surface.get());
  return ColorFromRgb(d->surface->image.pixel(p));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  if (old) *old = POINT{d->st.pos.x(), d->st.pos.y()};
  // The position is kept without the origin, which LineTo adds when it draws. A change of origin
  // between the two calls therefore moves the starting point as well.
  d->st.pos = QPoint(x, y);
  return TRUE;
}

DWORD MoveTo(HDC hdc, int x, int y) {
  POINT old{};
  if (!MoveToEx(hdc, x, y, &old)) return 0;
  // x goes in the low word and y in the high word, 16 bits each. A return of 0 can mean the
  // position (0, 0) as well as a bad context.
  return MAKELONG(static_cast<unsigned>(old.x), static_cast<unsigned>(old.y));
}

BOOL LineTo(HDC hdc, int x, int y) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  QPoint a = d->st.pos + d->st.org, b = QPoint(x, y) + d->st.org;
  Line(d, a.x(), a.y(), b.x(), b.y());
  // The new position is stored even when nothing was drawn, as with a null pen. The pixel at the
  // end is left to the next LineTo, so joined lines do not draw a joint twice under XOR.
  d->st.pos = QPoint(x, y);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !pts || count < 2) return FALSE;
  QPoint o = d->st.org;
  // The last point itself is not drawn, and the context's current position is neither used nor
  // moved.
  for (int i = 1; i < count; ++i)
    Line(d, pts[i - 1].x + o.x(), pts[i - 1].y + o.y(), pts[i].x + o.x(), pts[i].y + o.y());
  return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  QRect q = DevRect(d, l, t, r, b);
  GdiPen* pen = GdiGetPen(d->st.pen);
  bool outline = pen && pen->lp.lopnStyle != PS_NULL;
  if (!outline) {
    // Without a pen the shape is one pixel smaller on the right and bottom.
    FillRop2(d, q.adjusted(0, 0, -1, -1), d->st.brush);
    return TRUE;
  }
  // The interior leaves out the one-pixel outline on all sides, so no pixel gets both brush and
  // pen. At two pixels or less there is no interior.
  if (q.width() > 2 && q.height() > 2) FillRop2(d, q.adjusted(1, 1, -1, -1), d->st.brush);
  int x0 = q.left(), y0 = q.top(), x1 = q.right(), y1 = q.bottom();
  if (q.width() <= 0 || q.height() <= 0) return TRUE;
  // One row or column is a single line, made one longer because Line omits its end. Width 1 and
  // height 5 from (3, 2) has its last pixel at y 6, so the line runs to y 7.
  if (q.width() == 1 || q.height() == 1) {
    Line(d, x0, y0, x1 + (q.height() == 1 ? 1 : 0), y1 + (q.width() == 1 ? 1 : 0));
    return TRUE;
  }
  // The four sides without sharing a corner pixel, so XOR outlines are exact.
  Line(d, x0, y0, x1, y0);
  // A rectangle of 4 by 3 pixels gives sides of 3, 2, 3 and 2 pixels, 10 in all, the size of its
  // outline.
  Line(d, x1, y0, x1, y1);
  Line(d, x1, y1, x0, y1);
  Line(d, x0, y1, x0, y0);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  QRect q = DevRect(d, l, t, r, b);
  QPainter* p = DcPainter(d);
  GdiPen* pen = GdiGetPen(d->st.pen);
  COLORREF bc;
  if (pen && pen->lp.lopnStyle != PS_NULL)
    p->setPen(QPen(QColor::fromRgb(ColorToRgb(pen->lp.lopnColor)), std::max<int>(1, pen->lp.lopnWidth.x)));
  else
    p->setPen(Qt::NoPen);
  d->surface->penSet = false;
  if (BrushSolidColor(d->st.brush, &bc))
    p->setBrush(QColor::fromRgb(ColorToRgb(bc)));
  else
    p->setBrush(Qt::NoBrush);
  // With a pen, Qt's outline reaches one pixel beyond the rectangle's width and height, so one is
  // taken off to stay inside the exclusive right and bottom edges.
  p->drawEllipse(q.adjusted(0, 0, -1, -1));
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !pts || count < 2) return FALSE;
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(pts[i].x, pts[i].y) + d->st.org;
  QPainter* p = DcPainter(d);
  GdiPen* pen = GdiGetPen(d->st.pen);
  COLORREF bc;
  // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling. drawPolygon joins the last
  // point to the first, so the caller need not repeat it.
  if (pen && pen->lp.lopnStyle != PS_NULL)
    p->setPen(QPen(QColor::fromRgb(ColorToRgb(pen->lp.lopnColor)), 0));
  else
    p->setPen(Qt::NoPen);
  d->surface->penSet = false;
  if (BrushSolidColor(d->st.brush, &bc))
    p->setBrush(QColor::fromRgb(ColorToRgb(bc)));
  else
    p->setBrush(Qt::NoBrush);
  p->drawPolygon(poly);
  return TRUE;
}

int FillRect(HDC hdc, const RECT* r, HBRUSH brush) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !r) return 0;
  QRect q = DevRect(d, r);
  // An empty rectangle counts as success before the brush is looked at; only a missing context,
  // rectangle or usable brush gives 0.
  if (q.isEmpty()) return 1;
  Pattern pat;
  if (!PatternOf(d, brush, &pat)) return 0;
  if (pat.solid)
    DcPainter(d)->fillRect(q, QColor::fromRgb(0xFF000000u | pat.color));
  else
    PatternRop(d, q, pat, 0xF0);
  return 1;
}

int FrameRect(HDC hdc, const RECT* r, HBRUSH brush) {
  if (!r || r->right <= r->left || r->bottom <= r->top) return 0;
  // Top and bottom take the full width and the sides only the rows between them. For {0, 0, 4, 3}
  // that is 4 + 4 + 1 + 1 = 10 pixels.
  RECT s[4] = {{r->left, r->top, r->right, r->top + 1},
               {r->left, r->bottom - 1, r->right, r->bottom},
               {r->left, r->top + 1, r->left + 1, r->bottom - 1},
               {r->right - 1, r->top + 1, r->right, r->bottom - 1}};
  // Strips without area have to be skipped here. In a frame one pixel high the side strips run
  // from top + 1 to bottom - 1, which is upside down, and FillRect would swap those edges and
  // paint them.
  for (const RECT& x : s)
    if (x.right > x.left && x.bottom > x.top && !FillRect(hdc, &x, brush)) return 0;
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* r) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !r || DcIsPrinter(d)) return FALSE;
  ForClip(d, DevRect(d, r), [&](const QRect& c) {
    QImage& img = d->surface->image;
    for (int y = c.top(); y <= c.bottom(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
      // XOR with the mask flips the colour bits and leaves the top byte as it is, so a second call
      // on the same area restores it. On a monochrome surface black and white change places.
      for (int x = c.left(); x <= c.right(); ++x) row[x] ^= kRgbMask;
    }
  });
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* r) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !r || DcIsPrinter(d)) return FALSE;
  QRect q = DevRect(d, r);
  if (q.isEmpty()) return TRUE;
  // Every other pixel of the outline, inverted; corners once.
  DcUpdateClip(d);
  SurfaceFlush(d->surface.get());
  QImage& img = d->surface->image;
  auto flip = [&](int x, int y) {
    // The dots lie where x + y is even in surface coordinates, not counted from the rectangle's
    // corner. Drawing the same rectangle again flips the same pixels and removes it.
    if ((x + y) & 1) return;
    if (!(d->clipIsRect ? d->clipRect.contains(x, y) : d->clipRgn.contains(QPoint(x, y)))) return;
    reinterpret_cast<uint32_t*>(img.scanLine(y))[x] ^= kRgbMask;
  };
  for (int x = q.left(); x <= q.right(); ++x) {
    flip(x, q.top());
    // In a rectangle one row high the top and bottom are the same row, and a second flip would
    // cancel the first. The check on the right column below does the same for one column.
    if (q.bottom() != q.top()) flip(x, q.bottom());
  }
  for (int y = q.top() + 1; y < q.bottom(); ++y) {
    flip(q.left(), y);
    if (q.right() != q.left()) flip(q.right(), y);
  }
  return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  GdiDc* d = GdiGetDc(hdc);
  GdiRegion* g = GdiGetRegion(rgn);
  if (!d || !g) return FALSE;
  for (const QRect& q : g->region) {
    QRect x = q.translated(d->st.org);
    // QRect names the last pixel inside and RECT the first one outside, hence the + 1. The origin
    // is taken off again because FillRect adds it.
    RECT r{x.left() - d->st.org.x(), x.top() - d->st.org.y(), x.right() + 1 - d->st.org.x(),
           x.bottom() + 1 - d->st.org.y()};
    FillRect(hdc, &r, brush);
  }
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  GdiRegion* g = GdiGetRegion(rgn);
  if (!GdiGetDc(hdc) || !g) return FALSE;
  for (const QRect& q : g->region) {
    // No origin is added, since InvertRect does that. The region's rectangles do not overlap, so
    // no pixel is inverted back.
    RECT r{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
    InvertRect(hdc, &r);
  }
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  GdiDc* d = GdiGetDc(hdc);
  return d ? FillRgn(hdc, rgn, d->st.brush) : FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  // A negative width or height extends the other way: x 10 with cx -4 covers pixels 6 to 9.
  QRect q = DevRect(d, x, y, x + cx, y + cy);
  uint8_t table = static_cast<uint8_t>((rop >> 16) & 0xFF);
  Pattern pat;
  // A missing or null brush counts as black instead of ending the call, because tables such as
  // 0x55 (invert) or 0xFF (white) do not need one.
  if (!PatternOf(d, d->st.brush, &pat)) {
    pat.solid = true;
    pat.color = 0;
  }
  if (table == 0xF0 && pat.solid) {
    DcPainter(d)->fillRect(q, QColor::fromRgb(0xFF000000u | pat.color));
    return TRUE;
  }
  if (DcIsPrinter(d)) return FALSE;
  PatternRop(d, q, pat, table);
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) {
  // The next test compares the table's entries with the source bit set against those without it.
  // For 0x55 both sides are 0x11, so the source is not read; for 0xCC they are 0x33 and 0. As this
  // runs before the source context is looked up, `src` may be 0 for the former.
  uint8_t table = static_cast<uint8_t>((rop >> 16) & 0xFF);
  // Operations that do not read the source are pattern blits.
  if (((table >> 2) & 0x33) == (table & 0x33)) return PatBlt(dst, x, y, cx, cy, rop);
  GdiDc* d = GdiGetDc(dst);
  GdiDc* s = GdiGetDc(src);
  if (!d || !s || cx <= 0 || cy <= 0) return d && s;
  // A printer takes plain copies of bitmaps and gives none.
  if (DcIsPrinter(s) || (DcIsPrinter(d) && table != 0xCC)) return FALSE;
  QPoint sOrg = QPoint(sx, sy) + s->st.org;
  QRect q = QRect(x, y, cx, cy).translated(d->st.org);
  // Only the part whose source lies inside the source surface.
  QRect srcArea = QRect(sOrg, QSize(cx, cy)) & s->bounds;
  // Clipping the source moves the destination with it. With no origins, x 5, sx -2 and cx 10, the
  // source keeps columns 0 to 7 and the destination becomes 7 to 14; pixels 5 and 6 stay as they
  // were.
  q &= srcArea.translated(q.topLeft() - sOrg);
  if (q.isEmpty()) return TRUE;
  SurfaceFlush(s->surface.get());
  // Copy the source first: source and destination may be one image.
  QImage from = s->surface->image.copy(QRect(sOrg + (q.topLeft() - (QPoint(x, y) + d->st.org)), q.size()));
  // Between the two kinds of surface, a monochrome 0 becomes the destination's text colour and 1
  // its background colour. The other way, pixels equal to the source context's background colour
  // become white and the rest black.
  bool monoToColor = s->surface->mono && !d->surface->mono;
  bool colorToMono = !s->surface->mono && d->surface->mono;
  uint32_t fg = SurfaceColor(d->surface.get(), d->st.textColor), bg = SurfaceColor(d->surface.get(), d->st.bkColor);
  uint32_t srcBk = ColorToRgb(s->st.bkColor) & kRgbMask;
  Pattern pat;
  // The upper half of the table holds for pattern bit 1, the lower for 0; when they are equal the
  // brush has no effect. 0xCC needs no brush, 0xB8 does.
  bool usesPattern = ((table >> 4) & 0x0F) != (table & 0x0F);
  if (usesPattern && !PatternOf(d, d->st.brush, &pat)) pat.color = 0;
  if (DcIsPrinter(d)) {
    if (monoToColor) {
      // The painter draws the copy as it is, so a monochrome source must get its two colours
      // first. `from` is a private copy, so the source is not changed.
      for (int yy = 0; yy < from.height(); ++yy) {
        auto* row = reinterpret_cast<uint32_t*>(from.scanLine(yy));
        for (int xx = 0; xx < from.width(); ++xx) row[xx] = 0xFF000000u | ((row[xx] & kRgbMask) ? bg : fg);
      }
    }
    DcPainter(d)->drawImage(q.topLeft(), from);
    return TRUE;
  }
  // With no conversion and no combining, rows are copied whole at 4 bytes a pixel. `from` starts
  // at the top left of q, so its rows and columns are counted from there.
  if (table == 0xCC && !monoToColor && !colorToMono) {
    ForClip(d, q, [&](const QRect& c) {
      QImage& img = d->surface->image;
      for (int yy = c.top(); yy <= c.bottom(); ++yy)
        memcpy(img.scanLine(yy) + c.left() * 4, from.constScanLine(yy - q.top()) + (c.left() - q.left()) * 4,
               static_cast<size_t>(c.width()) * 4);
    });
    return TRUE;
  }
  ForClip(d, q, [&](const QRect& c) {
    QImage& img = d->surface->image;
    for (int yy = c.top(); yy <= c.bottom(); ++yy) {
      auto* row = reinterpret_cast<uint32_t*>(img.scanLine(yy));
      const auto* srow = reinterpret_cast<const uint32_t*>(from.constScanLine(yy - q.top()));
      for (int xx = c.left(); xx <= c.right(); ++xx) {
        uint32_t sv = srow[xx - q.left()] & kRgbMask;
        if (monoToColor)
          sv = sv ? bg : fg;
        else if (colorToMono)
          sv = sv == srcBk ? kRgbMask : 0;
        uint32_t pv = usesPattern ? pat.At(xx, yy) : 0;
        row[xx] = 0xFF000000u | Rop3(table, pv, sv, row[xx] & kRgbMask);
      }
    }
  });
  return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, DWORD rop) {
  if (cx == scx && cy == scy) return BitBlt(dst, x, y, cx, cy, src, sx, sy, rop);
  GdiDc* d = GdiGetDc(dst);
  GdiDc* s = GdiGetDc(src);
  if (!d || !s || scx <= 0 || scy <= 0 || cx <= 0 || cy <= 0 || DcIsPrinter(s)) return FALSE;
  SurfaceFlush(s->surface.get());
  QImage part = s->surface->image.copy(QRect(QPoint(sx, sy) + s->st.org, QSize(scx, scy)));
  // The fast transformation picks existing pixels and blends none. Blending would add greys to a
  // monochrome source and spoil the exact match with the background colour in BitBlt.
  QImage scaled = part.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // Blit the scaled copy through a temporary memory context.
  HDC tmp = CreateCompatibleDC(0);
  HBITMAP bm = CreateBitmap(cx, cy, 1, 32, nullptr);
  if (GdiBitmap* b = GdiGetBitmap(bm)) {
    b->surface->image = scaled.convertToFormat(QImage::Format_RGB32);
    b->surface->mono = s->surface->mono;
  }
  HGDIOBJ old = SelectObject(tmp, bm);
  if (GdiDc* t = GdiGetDc(tmp)) t->st.bkColor = s->st.bkColor;
  BitBlt(dst, x, y, cx, cy, tmp, 0, 0, rop);
  // The bitmap is taken out of the context before either is deleted, since GDI does not delete a
  // bitmap that is still selected.
  SelectObject(tmp, old);
  DeleteDC(tmp);
  DeleteObject(bm);
  return TRUE;
}

// The drawing objects behind the GDI handles (pens, brushes, fonts, bitmaps,
// regions, device contexts, cursors), kept in one handle table so a handle of
// the wrong kind is refused like a stale one.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/surface.h"

enum class GdiKind : uint8_t { Pen, Brush, Font, Bitmap, Region, Dc, Cursor };

struct GdiObj {
  explicit GdiObj(GdiKind k) : kind(k) {}
  virtual ~GdiObj() = default;
  GdiKind kind;
  HGDIOBJ handle = 0;
  bool stock = false;  // never deleted
  int selected = 0;    // contexts it is selected into
};

struct GdiPen : GdiObj {
  GdiPen() : GdiObj(GdiKind::Pen) {}
  LOGPEN lp{};
};

struct GdiBrush : GdiObj {
  GdiBrush() : GdiObj(GdiKind::Brush) {}
  LOGBRUSH lb{};
  // An 8 x 8 pattern for hatched and pattern brushes; a monochrome pattern
  // takes the context's text (0 bits) and background (1 bits) colours.
  QImage pattern;
  bool monoPattern = false;
};

struct GdiFont : GdiObj {
  GdiFont() : GdiObj(GdiKind::Font) {}
  LOGFONT lf{};
  QFont font;
  std::optional<QFontMetrics> metrics;
  TEXTMETRIC tm{};
};

struct GdiBitmap : GdiObj {
  GdiBitmap() : GdiObj(GdiKind::Bitmap) {}
  SurfaceRef surface;
};

struct GdiRegion : GdiObj {
  GdiRegion() : GdiObj(GdiKind::Region) {}
  QRegion region;
};

struct GdiCursor : GdiObj {
  GdiCursor() : GdiObj(GdiKind::Cursor) {}
  QCursor cursor;
};

// The state SaveDC keeps.
struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  COLORREF textColor = 0, bkColor = 0xFFFFFF;
  int bkMode = OPAQUE, rop2 = R2_COPYPEN;
  UINT align = 0;
  QPoint org, brushOrg;
  QPoint pos;  // current position for MoveTo/LineTo
  bool hasClip = false;
  QRegion clip;  // the selected clip region, device coordinates
};

struct PrinterJob;

struct GdiDc : GdiObj {
  GdiDc() : GdiObj(GdiKind::Dc) {}
  SurfaceRef surface;
  HWND hwnd = 0;                  // a window's context
  bool memory = false;            // a memory context (draws into its bitmap)
  PrinterJob* printer = nullptr;  // a printer context (owned; see printer_dc.cpp)
  DcState st;
  std::vector<DcState> saved;
  QRect bounds;                  // drawable part of the surface
  std::optional<QRegion> paint;  // BeginPaint's update region
  // The effective clip: bounds ∩ paint ∩ clip, kept as a rectangle when it
  // is one (the common case) and as a region otherwise.
  bool clipDirty = true;
  bool clipIsRect = true;
  QRect clipRect;
  QRegion clipRgn;
  uint32_t version = 1;  // bumped when the clip or the font changes
};

// Lookups that refuse handles of other kinds.
GdiObj* GdiGet(HGDIOBJ h);
GdiPen* GdiGetPen(HGDIOBJ h);
GdiBrush* GdiGetBrush(HGDIOBJ h);
GdiFont* GdiGetFont(HGDIOBJ h);
GdiBitmap* GdiGetBitmap(HGDIOBJ h);
GdiRegion* GdiGetRegion(HGDIOBJ h);
GdiDc* GdiGetDc(HDC h);
GdiCursor* GdiGetCursor(HCURSOR h);
// Stores a new object and returns its handle (0 when the table is full, in
// which case the object is freed).
HGDIOBJ GdiAdd(GdiObj* obj);
// Frees the object and refuses its handle.
void GdiFree(HGDIOBJ h);

// A cursor handle of a toolkit cursor shape (with its hotspot).
HCURSOR CursorCreate(const QCursor& shape);
// Hook for the resource layer: the cursor of a resource name or number, for
// LoadCursor with a cursor that is not one of the standard shapes.
extern HCURSOR (*g_cursorFromResource)(LPCSTR name);

// A window context (used by BeginPaint and GetDC).
HDC DcCreateForWindow(HWND hwnd, const SurfaceRef& surface, const QRect& bounds);
// Recomputes the effective clip when needed.
void DcUpdateClip(GdiDc* dc);
// The surface's painter carrying this context's clip, font and origin.
QPainter* DcPainter(GdiDc* dc);

// Colour helpers: COLORREF (0x00BBGGRR) to and from the image's 0xFFRRGGBB.
inline QRgb ColorToRgb(COLORREF c) { return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }
inline COLORREF ColorFromRgb(QRgb c) { return ((c >> 16) & 0xFFu) | (c & 0xFF00u) | ((c & 0xFFu) << 16); }
// The colour a brush paints with (a handle or a system colour index + 1);
// false for a null or patterned brush.
bool BrushSolidColor(HBRUSH brush, COLORREF* out);
// The brush a class background or FillRect argument stands for.
HBRUSH BrushResolve(HBRUSH brush);
// The font of a handle, the system font when 0 or not a font.
GdiFont* FontResolve(HFONT font);
// A colour from the pinned palette.
QColor SysColorQ(int index);

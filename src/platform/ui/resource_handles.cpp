// Resource images decoded for the toolkit, and LoadBitmap, LoadIcon and the
// resource cursors: handles of the window layer's drawing objects made from
// them.
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <cstring>

#include "platform/os/resource.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/resource_image.h"

// Decodes image resources and makes bitmap, icon and cursor handles from them. ResourceImageLoad
// is the shared decoder; LoadBitmap and CursorFromResource pass its image on to become a drawing
// object registered with GdiAdd. Icons go another way: LoadIcon keeps a copy in the g_icons table,
// IconGet resolves the handle and DestroyIcon frees the slot.
bool ResourceImageLoad(uint16_t type, LPCSTR name, QImage* out, QPoint* hotspot) {
  const ResourceEntry* e = ResourceFind(MAKEINTRESOURCE(type), name);
  if (!e || e->size < sizeof(ImageTplHeader)) return false;
  ImageTplHeader h;
  std::memcpy(&h, e->data, sizeof h);
  const char* format = h.format == kImageTplPng ? "PNG" : h.format == kImageTplXpm ? "XPM" : nullptr;
  if (!format) return false;
  QImage img;
  if (!img.loadFromData(e->data + sizeof h, static_cast<int>(e->size - sizeof h), format)) return false;
  if (img.width() != h.width || img.height() != h.height) return false;
  *out = img.convertToFormat(QImage::Format_ARGB32);
  if (hotspot) *hotspot = QPoint(h.hotX, h.hotY);
  return true;
}

namespace {

constexpr int kIndexBits = 8;
constexpr unsigned kSlots = 1u << kIndexBits;

// Icons: (generation << kIndexBits) | index, index 0 unused, as the menus.
struct IconSlot {
  // Null marks a free slot.
  QImage* image = nullptr;
  uint16_t gen = 1;
};
IconSlot g_icons[kSlots];

QImage* IconGet(HICON h) {
  unsigned i = h & (kSlots - 1);
  // A handle whose slot was freed since fails on the generation: slot 3 first gives 0x103, after
  // DestroyIcon it gives 0x203, and 0x103 is refused.
  if (i == 0 || g_icons[i].gen != (h >> kIndexBits)) return nullptr;
  return g_icons[i].image;
}

}  // namespace

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name) {
  QImage img;
  return ResourceImageLoad(kResBitmap, name, &img) ? BitmapFromImage(img) : 0;
}

HBITMAP BitmapFromImage(const QImage& img) {
  GdiBitmap* bm = new GdiBitmap;
  bm->surface = SurfaceCreate(img.width(), img.height(), false, 0xFFFFFFFFu);
  {
    // Painted over the white surface, so transparent pixels end up white; the block ends the
    // painter before the bitmap is handed out.
    QPainter p(&bm->surface->image);
    p.drawImage(0, 0, img);
  }
  return GdiAdd(bm);
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  QImage img;
  if (!ResourceImageLoad(kResIcon, name, &img)) return 0;
  // Slots 1 to 255 can be in use at once; with all of them taken the result is 0.
  for (unsigned i = 1; i < kSlots; ++i) {
    if (!g_icons[i].image) {
      g_icons[i].image = new QImage(img);
      return static_cast<HICON>((g_icons[i].gen << kIndexBits) | i);
    }
  }
  return 0;
}

BOOL DestroyIcon(HICON h) {
  QImage* img = IconGet(h);
  if (!img) return FALSE;
  unsigned i = h & (kSlots - 1);
  g_icons[i].image = nullptr;
  // The generation has the 8 bits above the index, so it runs from 1 to 255 and returns to 1,
  // never 0.
  g_icons[i].gen = static_cast<uint16_t>(g_icons[i].gen + 1u < (1u << (16 - kIndexBits)) ? g_icons[i].gen + 1 : 1);
  delete img;
  return TRUE;
}

bool IconImage(HICON h, QImage* out) {
  QImage* img = IconGet(h);
  if (!img) return false;
  *out = *img;
  return true;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON h) {
  QImage* img = IconGet(h);
  GdiDc* dc = GdiGetDc(hdc);
  if (!img || !dc) return FALSE;
  DcUpdateClip(dc);
  QPainter* p = DcPainter(dc);
  if (!p) return FALSE;
  p->drawImage(x, y, *img);
  return TRUE;
}

HCURSOR CursorFromResource(LPCSTR name) {
  QImage img;
  QPoint hot;
  return ResourceImageLoad(kResCursor, name, &img, &hot) ? CursorFromImage(img, hot) : 0;
}

HCURSOR CursorFromImage(const QImage& img, QPoint hot) {
  GdiCursor* c = new GdiCursor;
  c->cursor = QCursor(QPixmap::fromImage(img), hot.x(), hot.y());
  return GdiAdd(c);
}

/*
 * Opens a surface's painter on demand, closes it before direct pixel access, and forgets the
 * cached clip, font and pen state at both points.
 */
#include "platform/ui/surface.h"

SurfaceRef SurfaceCreate(int cx, int cy, bool mono, QRgb fill) {
  auto s = std::make_shared<Surface>();
  s->image = QImage(cx > 0 ? cx : 1, cy > 0 ? cy : 1, QImage::Format_RGB32);
  s->image.fill(fill);
  s->mono = mono;
  return s;
}

QPainter* SurfacePainter(Surface* s) {
  if (!s->painter.isActive()) {
    if (s->device && s->deviceOpen)
      s->painter.begin(s->device);
    else
      s->painter.begin(&s->image);
    s->stateOwner = nullptr;
    s->fontVersion = 0;
    s->penSet = false;
  }
  return &s->painter;
}

void SurfaceFlush(Surface* s) {
  // Ending a printer's painter would end its document.
  if (s->device && s->deviceOpen) return;
  if (s->painter.isActive()) s->painter.end();
  s->stateOwner = nullptr;
  s->fontVersion = 0;
  s->penSet = false;
}

void SurfaceResize(Surface* s, int cx, int cy, QRgb fill) {
  if (cx < 1) cx = 1;
  if (cy < 1) cy = 1;
  if (s->image.width() == cx && s->image.height() == cy) return;
  SurfaceFlush(s);
  QImage next(cx, cy, QImage::Format_RGB32);
  next.fill(fill);
  int w = std::min(cx, s->image.width()), h = std::min(cy, s->image.height());
  // Format_RGB32 takes 4 bytes a pixel; rows are copied singly because their strides can differ.
  for (int y = 0; y < h; ++y) memcpy(next.scanLine(y), s->image.constScanLine(y), static_cast<size_t>(w) * 4);
  s->image = std::move(next);
}

// The pixels a device context draws into: a window's retained client image or
// a memory bitmap. One painter at most is open on the image; it is begun on
// the first drawing call and ended before anything touches the pixels
// directly (raster operations, scrolling, resizing, copying to the screen).
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <memory>

struct Surface {
  QImage image;  // Format_RGB32; a monochrome surface holds only black and white
  QPainter painter;
  // A printer's surface: while a document is open the painter draws on the
  // device and stays open across flushes (ending it would end the document);
  // otherwise it draws into the 1 x 1 image, which nothing shows.
  QPaintDevice* device = nullptr;
  bool deviceOpen = false;
  bool mono = false;
  // The context whose clip and font the painter carries, and its state version.
  const void* stateOwner = nullptr;
  uint32_t stateVersion = 0;
  // A call set a clip of its own: the context's clip must be set again.
  bool clipStale = false;
  // The font the painter has (a context state version), and its pen colour.
  uint32_t fontVersion = 0;
  QRgb penColor = 0;
  bool penSet = false;
  // Changed pixels since the window last asked the screen to show them.
  QRect dirty;
};
using SurfaceRef = std::shared_ptr<Surface>;

SurfaceRef SurfaceCreate(int cx, int cy, bool mono, QRgb fill);
// The open painter, begun when needed.
QPainter* SurfacePainter(Surface* s);
// Ends the painter so the pixels can be used directly (a printer's painter
// stays open while its document is).
void SurfaceFlush(Surface* s);
// Gives the image a new size keeping the pixels of the common top-left part;
// new pixels are `fill`.
void SurfaceResize(Surface* s, int cx, int cy, QRgb fill);

/*
 * Turns a resource entry into a 32-bit image: a fixed header comes first, the PNG or XPM bytes
 * follow it, and the caller's image and hotspot are written only after every check has passed.
 */
#include "platform/ui/resource_image.h"

#include <cstring>

#include "platform/os/resource.h"

bool ResourceImageLoad(uint16_t type, LPCSTR name, QImage* out, QPoint* hotspot) {
  const ResourceEntry* e = ResourceFind(MAKEINTRESOURCE(type), name);
  if (!e || e->size < sizeof(ImageTplHeader)) return false;
  ImageTplHeader h;
  // Copied out, so the resource bytes need not be aligned for the header type.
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

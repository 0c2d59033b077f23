// Images of the program's resources (icons, bitmaps, cursors): decoded for
// the toolkit, and the handle-making calls built on that.
#pragma once

#include <QImage>
#include <QPoint>

#include "platform/os/resource.h"  // MAKEINTRESOURCE
#include "platform/ui/win_types.h"

// Decodes image resource `name` (MAKEINTRESOURCE or a name) of `type`
// (kResIcon, kResBitmap or kResCursor) into a 32-bit ARGB image, with the
// hotspot of a cursor (0, 0 for the others). False when there is no such
// resource or it does not decode to the size it was compiled with.
bool ResourceImageLoad(uint16_t type, LPCSTR name, QImage* out, QPoint* hotspot = nullptr);

// A colour bitmap of bitmap resource `name`, or 0. Transparent pixels are
// white (bitmaps have no transparency; a mask is drawn as its own picture).
// Freed with DeleteObject.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

// Icon resource `name`, or 0. Icons keep their transparency.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DestroyIcon(HICON icon);
// Draws the icon with its top-left corner at x, y.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
// The icon's image (for a window's icon or a static control), or false.
bool IconImage(HICON icon, QImage* out);

// A cursor of cursor resource `name` with its hotspot, or 0: what
// LoadCursor gives for a cursor of the resources.
HCURSOR CursorFromResource(LPCSTR name);

// The handles behind LoadBitmap and CursorFromResource, from a decoded image.
HBITMAP BitmapFromImage(const QImage& image);
HCURSOR CursorFromImage(const QImage& image, QPoint hotspot);

// Images of the program's resources (icons, bitmaps, cursors), decoded for
// the toolkit. The handle-making calls (LoadIcon, LoadBitmap, LoadCursor)
// build on this.
#pragma once

#include <QImage>
#include <QPoint>

#include "platform/ui/win_types.h"

// Decodes image resource `name` (MAKEINTRESOURCE or a name) of `type`
// (kResIcon, kResBitmap or kResCursor) into a 32-bit ARGB image, with the
// hotspot of a cursor (0, 0 for the others). False when there is no such
// resource or it does not decode to the size it was compiled with.
bool ResourceImageLoad(uint16_t type, LPCSTR name, QImage* out, QPoint* hotspot = nullptr);

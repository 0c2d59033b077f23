// A tracking line or frame (column resizing, splitters) shown inverted over a
// window and every child it holds, toolkit controls included: it lives on a
// raised overlay above them, not in any retained image, so it never needs to
// be erased by drawing it again.
#pragma once

#include "platform/ui/win_types.h"

// Shows the rectangle `r` (client coordinates of `hwnd`) inverted; a null or
// empty rectangle removes it. FALSE for a dead window.
BOOL WindowTrackRect(HWND hwnd, const RECT* r);

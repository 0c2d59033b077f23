// Saving what a window shows (its non-client parts, its image and its
// children) as a PNG file, for tests and for people to look at.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

// Writes the window's picture to `path` (UTF-8). 0 when written, 2 for a dead
// window, 8 when the file could not be written.
Code WindowSaveImage(HWND hwnd, const char* path);

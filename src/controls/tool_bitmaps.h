// The toolbar's image strips "VIEWS", "CMDS" and "FILTERS", drawn by the
// program: each image a small picture over a two-line caption on the
// button face colour, which groups drawn masked take as transparent (the
// strip's top-left pixel): text edges smoothed into it blend with the face.
#pragma once

#include "platform/ui/win_types.h"

inline constexpr int kToolViewImageWidth = 50;  // views and filters: 61 x 72 buttons
inline constexpr int kToolCmdImageWidth = 54;   // commands: 65 x 72 buttons
inline constexpr int kToolImageHeight = 61;
inline constexpr int kToolViewImages = 3;
inline constexpr int kToolCmdImages = 10;
inline constexpr int kToolFilterImages = 6;

// The strip of that name ("VIEWS", "CMDS", "FILTERS"; case ignored), a new
// bitmap the caller deletes; 0 for another name or when drawing fails.
HBITMAP ToolBitmapCreate(const char* name);

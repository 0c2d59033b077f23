// Choosing a font: a small dialog of our own (face, style, size and a
// sample) that keeps the size inside the range the caller asks for.
//
// The faces are the installed families that write Latin text; with
// CF_FIXEDPITCHONLY only fixed-pitch ones. Printer fonts are the same faces
// (printing draws with the screen's fonts). A size typed outside
// [nSizeMin, nSizeMax] (with CF_LIMITSIZE) or not a number is refused with a
// message and the dialog stays. On OK the LOGFONT gets the face, the weight,
// italic and the character height of the size (negative, 96 pixels an
// inch); iPointSize is the size in tenths of a point. FALSE for Cancel.
#pragma once

#include "platform/ui/window.h"

// clang-format off
enum : DWORD {
  CF_SCREENFONTS = 0x1, CF_PRINTERFONTS = 0x2, CF_BOTH = 0x3, CF_SHOWHELP = 0x4,
  CF_INITTOLOGFONTSTRUCT = 0x40, CF_USESTYLE = 0x80, CF_EFFECTS = 0x100, CF_APPLY = 0x200,
  CF_ANSIONLY = 0x400, CF_NOVECTORFONTS = 0x800, CF_NOSIMULATIONS = 0x1000, CF_LIMITSIZE = 0x2000,
  CF_FIXEDPITCHONLY = 0x4000, CF_WYSIWYG = 0x8000, CF_FORCEFONTEXIST = 0x10000, CF_SCALABLEONLY = 0x20000,
  CF_TTONLY = 0x40000, CF_NOFACESEL = 0x80000, CF_NOSTYLESEL = 0x100000, CF_NOSIZESEL = 0x200000,
};
enum : WORD {
  BOLD_FONTTYPE = 0x0100, ITALIC_FONTTYPE = 0x0200, REGULAR_FONTTYPE = 0x0400,
  SCREEN_FONTTYPE = 0x2000, PRINTER_FONTTYPE = 0x4000,
};
// The controls of the dialog, for programs (and tests) that drive it.
enum : int { kFontFaceId = 0x470, kFontStyleId = 0x471, kFontSizeId = 0x472, kFontSampleId = 0x444 };
// clang-format on

struct CHOOSEFONT {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONT* lpLogFont;
  int iPointSize;  // out: tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  void* lpfnHook;         // unused
  LPCSTR lpTemplateName;  // unused
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  int nSizeMin, nSizeMax;  // points, with CF_LIMITSIZE
};

BOOL ChooseFont(CHOOSEFONT* cf);

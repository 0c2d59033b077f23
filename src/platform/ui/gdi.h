// Drawing: device contexts of windows and of memory bitmaps, drawing objects
// (pens, brushes, fonts, bitmaps, regions), raster operations, lines, shapes,
// text and clipping. Coordinates are device pixels (the mapping mode is the
// text mode: one unit a pixel, y downwards).
//
// A window of our own class draws into its retained image: what is drawn
// stays until drawn over, so inverting and XOR drawing work anywhere.
#pragma once

#include "platform/ui/win_types.h"

// clang-format off
// Stock objects
enum : int {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
  NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
  OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17,
};
// Ternary raster operations (BitBlt, PatBlt): the low byte of the high word
// is the truth table over pattern (0xF0), source (0xCC) and destination (0xAA).
enum : DWORD {
  SRCCOPY = 0x00CC0020u, SRCPAINT = 0x00EE0086u, SRCAND = 0x008800C6u, SRCINVERT = 0x00660046u,
  SRCERASE = 0x00440328u, NOTSRCCOPY = 0x00330008u, NOTSRCERASE = 0x001100A6u, MERGECOPY = 0x00C000CAu,
  MERGEPAINT = 0x00BB0226u, PATCOPY = 0x00F00021u, PATPAINT = 0x00FB0A09u, PATINVERT = 0x005A0049u,
  DSTINVERT = 0x00550009u, BLACKNESS = 0x00000042u, WHITENESS = 0x00FF0062u,
};
// Binary raster operations for pens (SetROP2)
enum : int {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
  R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
  R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};
// Background modes
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// Pen styles
enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6 };
// Brush styles and hatches
enum : UINT { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
// Font weights, pitch and family, character sets, quality
enum : int {
  FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500, FW_SEMIBOLD = 600,
  FW_BOLD = 700, FW_HEAVY = 900,
};
enum : BYTE {
  DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2,
  FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50,
  ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255,
  DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2,
};
// Text alignment (SetTextAlign)
enum : UINT {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
  TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24,
};
// ExtTextOut options
enum : UINT { ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004 };
// DrawText formats
enum : UINT {
  DT_TOP = 0x0000, DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_RIGHT = 0x0002, DT_VCENTER = 0x0004,
  DT_BOTTOM = 0x0008, DT_WORDBREAK = 0x0010, DT_SINGLELINE = 0x0020, DT_EXPANDTABS = 0x0040,
  DT_TABSTOP = 0x0080, DT_NOCLIP = 0x0100, DT_EXTERNALLEADING = 0x0200, DT_CALCRECT = 0x0400,
  DT_NOPREFIX = 0x0800, DT_INTERNAL = 0x1000,
};
// Region results and combination modes
enum : int { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// GetDeviceCaps
enum : int {
  DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
  BITSPIXEL = 12, PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMFONTS = 22, NUMCOLORS = 24,
  ASPECTX = 40, ASPECTY = 42, ASPECTXY = 44, LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104,
  NUMRESERVED = 106, COLORRES = 108, RASTERCAPS = 38,
};
enum : int { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2 };
enum : int { RC_BITBLT = 0x0001, RC_BITMAP64 = 0x0008, RC_STRETCHBLT = 0x0800 };
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
// clang-format on

// Device contexts. A window's context draws into its retained image (client
// coordinates, clipped to the client area); BeginPaint's is further clipped
// to the update region, which it validates. Release every context you get.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// A memory context: draws into the bitmap selected into it (initially a 1 x 1
// monochrome one). `like` may be 0.
HDC CreateCompatibleDC(HDC like);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);  // -1: the last saved state
int GetDeviceCaps(HDC hdc, int index);
HWND WindowFromDC(HDC hdc);

// Objects. SelectObject returns the object of the same kind it replaces (for
// a region: the region kind); a stock object is never deleted. Deleting an
// object selected into a context is refused.
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, LPVOID out);  // LOGFONT, LOGPEN, LOGBRUSH or BITMAP
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);  // 8 x 8 from the bitmap's top-left
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
HBRUSH GetSysColorBrush(int index);  // owned by the system
// Bitmaps: `planes` * `bitsPerPixel` of 1 makes a monochrome bitmap (rows of
// `bits` padded to 16 bits, bit 7 first, 1 white); anything else a colour one.
HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);  // colour unless the context's bitmap is monochrome
BOOL GetBitmapDimension(HBITMAP bitmap, SIZE* out);
// Fonts. A LOGFONT height keeps its old meaning: positive is the cell height
// (ascent + descent), negative the character height, 0 a default.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* lf);
// Regions.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
int GetRgnBox(HRGN rgn, RECT* out);
BOOL EqualRgn(HRGN a, HRGN b);

// Clipping. SelectClipRgn copies the region (0 removes the clip region).
int SelectClipRgn(HDC hdc, HRGN rgn);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, RECT* out);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* r);

// Attributes. Each setter returns the previous value.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);  // shifts every coordinate drawn
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old);

// Pixels, lines and shapes. Lines leave out their end point; rectangles
// cover left..right-1, top..bottom-1. The pen and fill follow the ROP2 mode.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
DWORD MoveTo(HDC hdc, int x, int y);  // returns the old position as MAKELONG(x, y)
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* pts, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Polygon(HDC hdc, const POINT* pts, int count);
int FillRect(HDC hdc, const RECT* r, HBRUSH brush);  // a brush or a system colour index + 1
int FrameRect(HDC hdc, const RECT* r, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* r);
BOOL DrawFocusRect(HDC hdc, const RECT* r);  // dotted, XOR: drawing it twice removes it
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL InvertRgn(HDC hdc, HRGN rgn);
BOOL PaintRgn(HDC hdc, HRGN rgn);
BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop);
// Copies between contexts with a ternary raster operation. From a
// monochrome source to colour, 0 bits take the destination's text colour and
// 1 bits its background colour; from colour to monochrome, pixels of the
// source's background colour become 1, the rest 0.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, DWORD rop);

// Text. Strings are Windows-1252; `count` -1 means up to the NUL.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
// `rect` with ETO_OPAQUE is filled with the background colour, with
// ETO_CLIPPED clips the text; `dx` (may be null) gives each character's advance.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx);
// Draws formatted text in the rectangle. '&' marks the next character as
// underlined and "&&" is one '&' (unless DT_NOPREFIX). DT_CALCRECT only
// measures, setting the rectangle's right and bottom. Returns the text height.
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* out);
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);  // MAKELONG(cx, cy)
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* out);
int GetTextFace(HDC hdc, int size, LPSTR out);
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths);

// The basic types of the window layer: integers of fixed width, the 16-bit
// handles, the pointer-sized message parameters, the old packings, and the
// plain records that window procedures and drawing calls exchange.
//
// No Qt type appears here: everything above platform/ui sees only these.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using BOOL = int;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Message parameters and results are pointer-sized: window extra slots,
// class slots and message parameters that carry pointers hold them whole.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// Handles are 16-bit values of a handle table (index and generation, see
// handle_table.h); 0 is "no handle". So MAKELONG(hwnd, code) packs a window
// and a code into one 32-bit value exactly as the old packing did.
using HANDLE = uint16_t;
using HWND = uint16_t;
using HDC = uint16_t;
using HGDIOBJ = uint16_t;
using HFONT = uint16_t;
using HBRUSH = uint16_t;
using HPEN = uint16_t;
using HBITMAP = uint16_t;
using HRGN = uint16_t;
using HCURSOR = uint16_t;
using HICON = uint16_t;
using HMENU = uint16_t;
using HACCEL = uint16_t;
using HGLOBAL = uint16_t;
using HLOCAL = uint16_t;
using HINSTANCE = uint16_t;
using HMODULE = uint16_t;
using HPALETTE = uint16_t;

// The old packings, written once. LOWORD/HIWORD take the low 32 bits of a
// pointer-sized parameter.
constexpr DWORD MAKELONG(unsigned lo, unsigned hi) {
  return static_cast<DWORD>((lo & 0xFFFFu) | ((hi & 0xFFFFu) << 16));
}
constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFFu); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFFu); }
constexpr WORD MAKEWORD(unsigned lo, unsigned hi) { return static_cast<WORD>((lo & 0xFFu) | ((hi & 0xFFu) << 8)); }
constexpr BYTE LOBYTE(unsigned v) { return static_cast<BYTE>(v & 0xFFu); }
constexpr BYTE HIBYTE(unsigned v) { return static_cast<BYTE>((v >> 8) & 0xFFu); }
constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
constexpr LRESULT MAKELRESULT(unsigned lo, unsigned hi) { return static_cast<LRESULT>(MAKELONG(lo, hi)); }
// Signed coordinates packed into a parameter (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp))); }

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
  return static_cast<COLORREF>((r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFFu); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFFu); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFFu); }

struct POINT {
  LONG x, y;
};
struct SIZE {
  LONG cx, cy;
};
struct RECT {
  LONG left, top, right, bottom;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

// A point packed into a parameter: MAKELONG(x, y) with 16-bit signed parts.
constexpr POINT MAKEPOINT(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

using WNDPROC = LRESULT (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND hwnd, UINT msg, UINT idEvent, DWORD time);

// One message of the queue. `input` links an input message to the copy of
// the toolkit event it came from (0 for every other message); TranslateMessage
// and DefWindowProc use it.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD input;
};
using LPMSG = MSG*;

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;  // bytes; pointer-sized slots are read with Get/SetClassLong
  int cbWndExtra;  // bytes; offsets that hold pointers must leave 8 bytes
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;  // a brush, or a system colour index + 1
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;  // for a child: its id
  HWND hwndParent;
  int cy, cx, y, x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x, y, cx, cy;
  UINT flags;
};

struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // true when the background still needs erasing
  RECT rcPaint;
  BOOL fRestore, fIncUpdate;
  BYTE rgbReserved[16];
};

// Scroll bar state of SetScrollInfo/GetScrollInfo.
struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin, nMax;
  UINT nPage;
  int nPos, nTrackPos;
};

struct LOGFONT {
  LONG lfHeight;  // > 0: cell height; < 0: character height; 0: default
  LONG lfWidth;
  LONG lfEscapement, lfOrientation;
  LONG lfWeight;  // 400 normal, 700 bold
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet;
  BYTE lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
  char lfFaceName[32];
};

struct TEXTMETRIC {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
  LONG tmAveCharWidth, tmMaxCharWidth, tmWeight, tmOverhang;
  LONG tmDigitizedAspectX, tmDigitizedAspectY;
  BYTE tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
  BYTE tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
};

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  uintptr_t lbHatch;
};

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};

struct BITMAP {
  LONG bmType, bmWidth, bmHeight, bmWidthBytes;
  WORD bmPlanes, bmBitsPixel;
  LPVOID bmBits;
};

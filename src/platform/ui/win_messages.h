// The message numbers, with the values the program's code has always used,
// and the codes carried in their parameters. Every message the layer knows
// is here; private messages of our classes start at WM_USER.
#pragma once

#include "platform/ui/win_types.h"

// clang-format off
enum : UINT {
  WM_NULL              = 0x0000,
  WM_CREATE            = 0x0001,
  WM_DESTROY           = 0x0002,
  WM_MOVE              = 0x0003,
  WM_SIZE              = 0x0005,
  WM_ACTIVATE          = 0x0006,
  WM_SETFOCUS          = 0x0007,
  WM_KILLFOCUS         = 0x0008,
  WM_ENABLE            = 0x000A,
  WM_SETREDRAW         = 0x000B,
  WM_SETTEXT           = 0x000C,
  WM_GETTEXT           = 0x000D,
  WM_GETTEXTLENGTH     = 0x000E,
  WM_PAINT             = 0x000F,
  WM_CLOSE             = 0x0010,
  WM_QUERYENDSESSION   = 0x0011,
  WM_QUIT              = 0x0012,
  WM_QUERYOPEN         = 0x0013,
  WM_ERASEBKGND        = 0x0014,
  WM_SYSCOLORCHANGE    = 0x0015,
  WM_ENDSESSION        = 0x0016,
  WM_SHOWWINDOW        = 0x0018,
  WM_CTLCOLOR          = 0x0019,  // wParam HDC, lParam MAKELONG(control, CTLCOLOR_*)
  WM_WININICHANGE      = 0x001A,
  WM_ACTIVATEAPP       = 0x001C,
  WM_FONTCHANGE        = 0x001D,
  WM_TIMECHANGE        = 0x001E,
  WM_CANCELMODE        = 0x001F,
  WM_SETCURSOR         = 0x0020,  // wParam window under the cursor, lParam MAKELONG(hit code, mouse message)
  WM_MOUSEACTIVATE     = 0x0021,  // wParam top-level window, lParam MAKELONG(hit code, mouse message)
  WM_CHILDACTIVATE     = 0x0022,
  WM_GETMINMAXINFO     = 0x0024,
  WM_DRAWITEM          = 0x002B,
  WM_MEASUREITEM       = 0x002C,
  WM_DELETEITEM        = 0x002D,
  WM_VKEYTOITEM        = 0x002E,
  WM_CHARTOITEM        = 0x002F,
  WM_SETFONT           = 0x0030,  // wParam HFONT, lParam redraw flag
  WM_GETFONT           = 0x0031,
  WM_QUERYDRAGICON     = 0x0037,
  WM_COMPAREITEM       = 0x0039,
  WM_WINDOWPOSCHANGING = 0x0046,
  WM_WINDOWPOSCHANGED  = 0x0047,
  WM_NCCREATE          = 0x0081,
  WM_NCDESTROY         = 0x0082,
  WM_NCCALCSIZE        = 0x0083,  // lParam RECT* in parent coordinates: window rectangle in, client rectangle out
  WM_NCHITTEST         = 0x0084,  // lParam MAKELONG(screen x, screen y); result HT*
  WM_NCPAINT           = 0x0085,
  WM_NCACTIVATE        = 0x0086,
  WM_GETDLGCODE        = 0x0087,
  WM_NCMOUSEMOVE       = 0x00A0,
  WM_NCLBUTTONDOWN     = 0x00A1,
  WM_NCLBUTTONUP       = 0x00A2,
  WM_NCLBUTTONDBLCLK   = 0x00A3,
  WM_NCRBUTTONDOWN     = 0x00A4,
  WM_NCRBUTTONUP       = 0x00A5,
  WM_NCRBUTTONDBLCLK   = 0x00A6,
  WM_NCMBUTTONDOWN     = 0x00A7,
  WM_NCMBUTTONUP       = 0x00A8,
  WM_NCMBUTTONDBLCLK   = 0x00A9,
  WM_KEYFIRST          = 0x0100,
  WM_KEYDOWN           = 0x0100,
  WM_KEYUP             = 0x0101,
  WM_CHAR              = 0x0102,
  WM_DEADCHAR          = 0x0103,
  WM_SYSKEYDOWN        = 0x0104,
  WM_SYSKEYUP          = 0x0105,
  WM_SYSCHAR           = 0x0106,
  WM_SYSDEADCHAR       = 0x0107,
  WM_KEYLAST           = 0x0108,
  WM_INITDIALOG        = 0x0110,
  WM_COMMAND           = 0x0111,  // wParam id, lParam MAKELONG(control, notification code)
  WM_SYSCOMMAND        = 0x0112,
  WM_TIMER             = 0x0113,  // wParam timer id, lParam TIMERPROC or 0
  WM_HSCROLL           = 0x0114,  // wParam SB_* code, lParam MAKELONG(position, scroll bar control)
  WM_VSCROLL           = 0x0115,
  WM_INITMENU          = 0x0116,
  WM_INITMENUPOPUP     = 0x0117,
  WM_MENUSELECT        = 0x011F,
  WM_MENUCHAR          = 0x0120,
  WM_ENTERIDLE         = 0x0121,
  WM_MOUSEFIRST        = 0x0200,
  WM_MOUSEMOVE         = 0x0200,  // wParam MK_* keys, lParam MAKELONG(client x, client y)
  WM_LBUTTONDOWN       = 0x0201,
  WM_LBUTTONUP         = 0x0202,
  WM_LBUTTONDBLCLK     = 0x0203,
  WM_RBUTTONDOWN       = 0x0204,
  WM_RBUTTONUP         = 0x0205,
  WM_RBUTTONDBLCLK     = 0x0206,
  WM_MBUTTONDOWN       = 0x0207,
  WM_MBUTTONUP         = 0x0208,
  WM_MBUTTONDBLCLK     = 0x0209,
  WM_MOUSEWHEEL        = 0x020A,  // wParam MAKELONG(MK_* keys, signed delta), lParam screen point
  WM_MOUSELAST         = 0x020A,
  WM_PARENTNOTIFY      = 0x0210,
  WM_ENTERMENULOOP     = 0x0211,
  WM_EXITMENULOOP      = 0x0212,
  WM_MDICREATE         = 0x0220,
  WM_DROPFILES         = 0x0233,
  WM_CUT               = 0x0300,
  WM_COPY              = 0x0301,
  WM_PASTE             = 0x0302,
  WM_CLEAR             = 0x0303,
  WM_UNDO              = 0x0304,
  WM_RENDERFORMAT      = 0x0305,
  WM_RENDERALLFORMATS  = 0x0306,
  WM_DESTROYCLIPBOARD  = 0x0307,
  WM_PALETTECHANGED    = 0x0311,
  WM_USER              = 0x0400,
};

// WM_SIZE wParam
enum : UINT { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2, SIZE_MAXSHOW = 3, SIZE_MAXHIDE = 4 };

// WM_ACTIVATE wParam (low word)
enum : UINT { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// WM_MOUSEACTIVATE results
enum : LRESULT { MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4 };

// WM_NCHITTEST results
enum : LRESULT {
  HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3,
  HTSIZE = 4, HTMENU = 5, HTHSCROLL = 6, HTVSCROLL = 7, HTMINBUTTON = 8, HTMAXBUTTON = 9,
  HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15,
  HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17, HTBORDER = 18,
};

// Mouse message wParam: the keys and buttons held
enum : UINT { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008, MK_MBUTTON = 0x0010 };
constexpr int WHEEL_DELTA = 120;

// WM_GETDLGCODE results
enum : LRESULT {
  DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004, DLGC_WANTMESSAGE = 0x0004,
  DLGC_HASSETSEL = 0x0008, DLGC_DEFPUSHBUTTON = 0x0010, DLGC_UNDEFPUSHBUTTON = 0x0020,
  DLGC_RADIOBUTTON = 0x0040, DLGC_WANTCHARS = 0x0080, DLGC_STATIC = 0x0100, DLGC_BUTTON = 0x2000,
};

// WM_HSCROLL / WM_VSCROLL codes
enum : UINT {
  SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
  SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8,
};

// WM_CTLCOLOR lParam high word
enum : UINT {
  CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3, CTLCOLOR_DLG = 4,
  CTLCOLOR_SCROLLBAR = 5, CTLCOLOR_STATIC = 6,
};

// WM_SYSCOMMAND wParam
enum : UINT {
  SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_NEXTWINDOW = 0xF040,
  SC_CLOSE = 0xF060, SC_KEYMENU = 0xF100, SC_RESTORE = 0xF120, SC_TASKLIST = 0xF130,
};

// WM_ENDSESSION / WM_QUERYENDSESSION lParam
enum : LPARAM { ENDSESSION_LOGOFF = static_cast<LPARAM>(0x80000000u) };

// The key message lParam: repeat count in bits 0-15, scan code 16-23, the
// extended-key bit 24, Alt held 29, previous state 30, released 31.
enum : DWORD {
  KF_EXTENDED = 0x0100, KF_ALTDOWN = 0x2000, KF_REPEAT = 0x4000, KF_UP = 0x8000,  // in HIWORD(lParam)
};

// The old packings of WM_COMMAND, WM_xSCROLL and WM_CTLCOLOR, written once.
constexpr WPARAM CommandWParam(UINT id) { return static_cast<WPARAM>(id & 0xFFFFu); }
constexpr LPARAM CommandLParam(HWND control, UINT code) { return MAKELPARAM(control, code); }
constexpr UINT CommandId(WPARAM wParam) { return LOWORD(wParam); }
constexpr HWND CommandControl(LPARAM lParam) { return LOWORD(static_cast<uintptr_t>(lParam)); }
constexpr UINT CommandCode(LPARAM lParam) { return HIWORD(static_cast<uintptr_t>(lParam)); }

constexpr LPARAM ScrollLParam(int pos, HWND bar) { return MAKELPARAM(static_cast<unsigned>(pos), bar); }
constexpr int ScrollPos(LPARAM lParam) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))); }
constexpr HWND ScrollBarControl(LPARAM lParam) { return HIWORD(static_cast<uintptr_t>(lParam)); }

constexpr LPARAM CtlColorLParam(HWND control, UINT type) { return MAKELPARAM(control, type); }
constexpr HWND CtlColorControl(LPARAM lParam) { return LOWORD(static_cast<uintptr_t>(lParam)); }
constexpr UINT CtlColorType(LPARAM lParam) { return HIWORD(static_cast<uintptr_t>(lParam)); }
// clang-format on

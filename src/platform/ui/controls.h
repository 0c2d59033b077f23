// The built-in control classes BUTTON, EDIT, STATIC and SCROLLBAR: their
// styles, messages and notifications with the usual values.
//
// Each wraps a toolkit widget (STATIC and group boxes are drawn by us); the
// control's procedure turns messages into widget calls, and the widget's
// signals come back to the parent as WM_COMMAND (or WM_xSCROLL)
// notifications. A subclass procedure (SetWindowLong GWL_WNDPROC) sees every
// message first; what it passes on with CallWindowProc reaches the widget.
// A class made from one of these with GetClassInfo and RegisterClass (a
// superclass) works the same: the widget is made by the control procedure.
// Plain C++ without the toolkit: the resource compiler takes its constants
// from here.
#pragma once

#include "platform/ui/window.h"

// Registers the four classes; further calls do nothing. The dialog calls do
// it themselves.
void UiControlsRegister();

// clang-format off
// Styles are plain constants, so they combine with the WS_ styles.
// BUTTON styles (the low four bits are the kind)
constexpr DWORD BS_PUSHBUTTON = 0x0; constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2; constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4; constexpr DWORD BS_3STATE = 0x5; constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7; constexpr DWORD BS_USERBUTTON = 0x8;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9; constexpr DWORD BS_PUSHBOX = 0xA;
constexpr DWORD BS_OWNERDRAW = 0xB; constexpr DWORD BS_TYPEMASK = 0xF; constexpr DWORD BS_LEFTTEXT = 0x20;
// BUTTON messages and notifications
enum : UINT {
  BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
  BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5,
};
enum : UINT { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8 };
enum : UINT {
  BN_CLICKED = 0, BN_PAINT = 1, BN_HILITE = 2, BN_UNHILITE = 3, BN_DISABLE = 4, BN_DOUBLECLICKED = 5,
};

// EDIT styles
constexpr DWORD ES_LEFT = 0x0000; constexpr DWORD ES_CENTER = 0x0001; constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004; constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010; constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040; constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100; constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800; constexpr DWORD ES_WANTRETURN = 0x1000;
// EDIT messages. Positions and lengths are in bytes of the control's
// Windows-1252 text, where a multi-line control's line end counts as CR LF.
enum : UINT {
  EM_GETSEL = 0x00B0,          // wParam DWORD* start, lParam DWORD* end (may be null); MAKELONG(start, end)
  EM_SETSEL = 0x00B1,          // wParam start, lParam end; end -1 the end of the text; start -1 no selection
  EM_GETRECT = 0x00B2, EM_SCROLLCARET = 0x00B7,
  EM_GETMODIFY = 0x00B8, EM_SETMODIFY = 0x00B9, EM_GETLINECOUNT = 0x00BA,
  EM_LINEINDEX = 0x00BB,       // wParam line (-1 the caret's): its first position
  EM_LINELENGTH = 0x00C1,      // wParam a position: the length of its line
  EM_REPLACESEL = 0x00C2,      // lParam text; undoable
  EM_GETLINE = 0x00C4,         // wParam line, lParam buffer whose first WORD is its size; no NUL added
  EM_LIMITTEXT = 0x00C5,       // wParam bytes (0: the largest)
  EM_CANUNDO = 0x00C6, EM_UNDO = 0x00C7, EM_LINEFROMCHAR = 0x00C9,
  EM_SETPASSWORDCHAR = 0x00CC, EM_EMPTYUNDOBUFFER = 0x00CD, EM_SETREADONLY = 0x00CF,
  EM_GETLIMITTEXT = 0x00D5,
};
enum : UINT {
  EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
  EN_ERRSPACE = 0x0500, EN_MAXTEXT = 0x0501, EN_HSCROLL = 0x0601, EN_VSCROLL = 0x0602,
};

// STATIC styles and messages
constexpr DWORD SS_LEFT = 0x0; constexpr DWORD SS_CENTER = 0x1; constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3; constexpr DWORD SS_BLACKRECT = 0x4; constexpr DWORD SS_GRAYRECT = 0x5;
constexpr DWORD SS_WHITERECT = 0x6; constexpr DWORD SS_BLACKFRAME = 0x7; constexpr DWORD SS_GRAYFRAME = 0x8;
constexpr DWORD SS_WHITEFRAME = 0x9; constexpr DWORD SS_SIMPLE = 0xB;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC; constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
enum : UINT { STM_SETICON = 0x0170, STM_GETICON = 0x0171 };

// SCROLLBAR styles and messages (SetScrollPos & co. with SB_CTL go through these)
constexpr DWORD SBS_HORZ = 0x0; constexpr DWORD SBS_VERT = 0x1;
constexpr DWORD SBS_TOPALIGN = 0x2; constexpr DWORD SBS_LEFTALIGN = 0x2;
constexpr DWORD SBS_BOTTOMALIGN = 0x4; constexpr DWORD SBS_RIGHTALIGN = 0x4; constexpr DWORD SBS_SIZEBOX = 0x8;
enum : UINT {
  SBM_SETPOS = 0x00E0,        // wParam position, lParam redraw; the previous position
  SBM_GETPOS = 0x00E1,
  SBM_SETRANGE = 0x00E2,      // wParam min, lParam max
  SBM_GETRANGE = 0x00E3,      // wParam int* min, lParam int* max
  SBM_ENABLE_ARROWS = 0x00E4, SBM_SETSCROLLINFO = 0x00E9, SBM_GETSCROLLINFO = 0x00EA,
};
// clang-format on

// The COMBOBOX class: styles, messages and notifications with their usual
// values.
//
// CBS_SIMPLE shows its list under the edit field all the time; CBS_DROPDOWN
// has an edit field and a list that drops down; CBS_DROPDOWNLIST drops its
// list under a face that shows the selected item. The list works as a
// LISTBOX's does (items with values, sorting, owner drawing with
// ODT_COMBOBOX; an owner-drawn drop-down list has its closed face drawn by the
// parent too, with ODS_COMBOBOXEDIT in the item state). A template's height
// is the height with the list dropped; the closed control is as high as its
// face.
//
// The edit field takes what the user types and nothing else: the control
// never adds what was typed to the list and never completes it from the
// list. CB_LIMITTEXT limits what the user can type (Windows-1252 bytes).
// Notifications for what the user does: CBN_SELCHANGE, CBN_EDITUPDATE then
// CBN_EDITCHANGE, CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDOK, CBN_DBLCLK (simple
// only), and always CBN_SETFOCUS/CBN_KILLFOCUS.
// Plain C++ without the toolkit: the resource compiler takes its constants
// from here.
#pragma once

#include "platform/ui/listbox.h"

// clang-format off
constexpr DWORD CBS_SIMPLE = 0x0001; constexpr DWORD CBS_DROPDOWN = 0x0002; constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_TYPEMASK = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010; constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040; constexpr DWORD CBS_OEMCONVERT = 0x0080; constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200; constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;

enum : UINT {
  CB_GETEDITSEL = 0x0140,      // wParam DWORD* start, lParam DWORD* end (may be null); MAKELONG(start, end)
  CB_LIMITTEXT = 0x0141,       // wParam bytes (0: the largest); CB_ERR without an edit field
  CB_SETEDITSEL = 0x0142,      // lParam MAKELONG(start, end); start -1 no selection, end -1 the end
  CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147,
  CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B,
  CB_FINDSTRING = 0x014C, CB_SELECTSTRING = 0x014D,
  CB_SETCURSEL = 0x014E,       // wParam index (-1 none: the edit field is emptied)
  CB_SHOWDROPDOWN = 0x014F,    // wParam show
  CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151,
  CB_GETDROPPEDCONTROLRECT = 0x0152,  // lParam RECT*: the dropped list on the screen
  CB_SETITEMHEIGHT = 0x0153,   // wParam -1 the closed face, else an item
  CB_GETITEMHEIGHT = 0x0154,
  CB_SETEXTENDEDUI = 0x0155, CB_GETEXTENDEDUI = 0x0156, CB_GETDROPPEDSTATE = 0x0157,
  CB_FINDSTRINGEXACT = 0x0158,
};
enum : LRESULT { CB_OKAY = 0, CB_ERR = -1, CB_ERRSPACE = -2 };
enum : UINT {
  CBN_ERRSPACE = 0xFFFF, CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4,
  CBN_EDITCHANGE = 5, CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9,
  CBN_SELENDCANCEL = 10,
};
// clang-format on

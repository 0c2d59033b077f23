// The LISTBOX class: styles, messages and notifications with their usual
// values, and the owner-drawn item records shared with COMBOBOX.
//
// A list box holds items of a Windows-1252 text and a pointer-sized item
// value each. Without LBS_HASSTRINGS an owner-drawn list keeps no text: the
// value given to LB_ADDSTRING is the item's value, and a sorted list asks
// the parent to order items with WM_COMPAREITEM. Owner-drawn lists ask the
// parent for item heights with WM_MEASUREITEM (a fixed list once, when it is
// created, so a dialog's procedure answers it before WM_INITDIALOG; a
// variable list for each item as it is added) and have the parent draw each
// item with WM_DRAWITEM. Selection notifications (LBN_SELCHANGE,
// LBN_DBLCLK) go to the parent only for what the user does and only with
// LBS_NOTIFY; the program's own LB_ calls notify nothing.
// Plain C++ without the toolkit: the resource compiler takes its constants
// from here.
#pragma once

#include "platform/ui/controls.h"

// clang-format off
constexpr DWORD LBS_NOTIFY = 0x0001; constexpr DWORD LBS_SORT = 0x0002; constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008; constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020; constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080; constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200; constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800; constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

enum : UINT {
  LB_ADDSTRING = 0x0180,       // lParam text (or the value without strings); the new index
  LB_INSERTSTRING = 0x0181,    // wParam index (-1 the end), lParam text; never sorted
  LB_DELETESTRING = 0x0182,    // wParam index; the count left
  LB_RESETCONTENT = 0x0184,
  LB_SETSEL = 0x0185,          // multiple selection: wParam select, lParam index (-1 all)
  LB_SETCURSEL = 0x0186,       // single selection: wParam index (-1 none); LB_ERR for -1
  LB_GETSEL = 0x0187,          // wParam index: > 0 when selected
  LB_GETCURSEL = 0x0188,       // the selected index (the caret in a multiple-selection list), LB_ERR for none
  LB_GETTEXT = 0x0189,         // wParam index, lParam buffer (the value without strings); the length
  LB_GETTEXTLEN = 0x018A,
  LB_GETCOUNT = 0x018B,
  LB_SELECTSTRING = 0x018C,    // wParam start, lParam prefix: finds and selects (single selection)
  LB_GETTOPINDEX = 0x018E,
  LB_FINDSTRING = 0x018F,      // wParam start (-1 the beginning): first item after it whose text begins with lParam
  LB_GETSELCOUNT = 0x0190,     // multiple selection only
  LB_GETSELITEMS = 0x0191,     // wParam room, lParam int array: the selected indexes in order; the count
  LB_SETTABSTOPS = 0x0192,
  LB_SETTOPINDEX = 0x0197,
  LB_GETITEMRECT = 0x0198,     // wParam index, lParam RECT*: client coordinates
  LB_GETITEMDATA = 0x0199, LB_SETITEMDATA = 0x019A,
  LB_SELITEMRANGE = 0x019B,    // wParam select, lParam MAKELONG(first, last)
  LB_SETANCHORINDEX = 0x019C, LB_GETANCHORINDEX = 0x019D,
  LB_SETCARETINDEX = 0x019E, LB_GETCARETINDEX = 0x019F,
  LB_SETITEMHEIGHT = 0x01A0,   // wParam index (any for a fixed list), lParam height
  LB_GETITEMHEIGHT = 0x01A1,
  LB_FINDSTRINGEXACT = 0x01A2, // as LB_FINDSTRING, the whole text without regard to case
};
enum : LRESULT { LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2 };
enum : UINT {
  LBN_ERRSPACE = 0xFFFE, LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5,
};

// Owner-drawn items (list boxes, combo boxes)
enum : UINT { ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : UINT {
  ODS_SELECTED = 0x0001, ODS_GRAYED = 0x0002, ODS_DISABLED = 0x0004, ODS_CHECKED = 0x0008, ODS_FOCUS = 0x0010,
  ODS_COMBOBOXEDIT = 0x1000,  // the closed face of a combo box
};
// clang-format on

// WM_MEASUREITEM lParam: the parent fills itemHeight (and may fill itemWidth).
struct MEASUREITEMSTRUCT {
  UINT CtlType, CtlID;
  UINT itemID;  // 0 for a fixed list; (UINT)-1 for a combo box's closed face
  UINT itemWidth, itemHeight;
  uintptr_t itemData;
};
// WM_DRAWITEM lParam: the parent draws the item into hDC inside rcItem.
struct DRAWITEMSTRUCT {
  UINT CtlType, CtlID;
  UINT itemID;  // (UINT)-1 for an empty list or an empty closed face
  UINT itemAction, itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  uintptr_t itemData;
};
// WM_COMPAREITEM lParam: the parent returns -1, 0 or 1 as item 1 sorts
// before, with or after item 2 (item 1 is the one being added, its itemID1 -1).
struct COMPAREITEMSTRUCT {
  UINT CtlType, CtlID;
  HWND hwndItem;
  UINT itemID1;
  uintptr_t itemData1;
  UINT itemID2;
  uintptr_t itemData2;
};
// WM_DELETEITEM lParam: an owner-drawn item leaves the list.
struct DELETEITEMSTRUCT {
  UINT CtlType, CtlID, itemID;
  HWND hwndItem;
  uintptr_t itemData;
};

// Registers LISTBOX and COMBOBOX (the dialog calls do it themselves through
// the controls' registration); further calls do nothing.
void UiListControlsRegister();

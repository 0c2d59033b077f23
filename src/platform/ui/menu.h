// Menus: menu bars and popup menus held in a handle table, built from the
// resources or item by item, and shown with the toolkit's menus.
//
// Item texts are Windows-1252. '&' marks the item's letter ("&&" is one
// '&'); a '\t' sets the text after it apart as the key hint shown at the
// right. No toolkit shortcut is ever made from either: keys reach the menu
// only through the window's WM_SYSCHAR and TranslateAccelerator.
//
// Every call refuses a handle that is not a live menu: it returns 0, FALSE
// or -1 as documented and does nothing.
#pragma once

#include "platform/os/resource.h"  // MAKEINTRESOURCE
#include "platform/ui/win_types.h"

// clang-format off
enum : UINT {
  MF_INSERT = 0x0000, MF_CHANGE = 0x0080, MF_APPEND = 0x0100, MF_DELETE = 0x0200, MF_REMOVE = 0x1000,
  MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400,
  MF_SEPARATOR = 0x0800, MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002,
  MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008, MF_USECHECKBITMAPS = 0x0200,
  MF_STRING = 0x0000, MF_BITMAP = 0x0004, MF_OWNERDRAW = 0x0100, MF_POPUP = 0x0010,
  MF_MENUBARBREAK = 0x0020, MF_MENUBREAK = 0x0040, MF_UNHILITE = 0x0000, MF_HILITE = 0x0080,
  MF_SYSMENU = 0x2000, MF_HELP = 0x4000, MF_MOUSESELECT = 0x8000,
};
// TrackPopupMenu
enum : UINT {
  TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_LEFTALIGN = 0x0000, TPM_CENTERALIGN = 0x0004,
  TPM_RIGHTALIGN = 0x0008, TPM_TOPALIGN = 0x0000, TPM_VCENTERALIGN = 0x0010, TPM_BOTTOMALIGN = 0x0020,
  TPM_NONOTIFY = 0x0080, TPM_RETURNCMD = 0x0100,
};
// clang-format on
constexpr UINT kMenuNoItem = 0xFFFFFFFFu;  // the -1 of the state calls

// Creation. A menu made by CreateMenu is a bar, by CreatePopupMenu a popup;
// both can hold any items. DestroyMenu destroys the popups the menu holds.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// The menu `name` (MAKEINTRESOURCE or a name) of the program's resources, or
// 0. LoadMenuIndirect builds one from a menu template block of `size` bytes
// (0 for a malformed block).
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU LoadMenuIndirect(const void* block, size_t size);

// Items. `idOrPopup` is the command number, or with MF_POPUP the popup's
// handle (the menu then owns it). `position` is a command number with
// MF_BYCOMMAND (searched through the popups too) or a 0-based index with
// MF_BYPOSITION; InsertMenu at an index past the end appends. DeleteMenu
// destroys the popup an item holds, RemoveMenu only takes it out.
BOOL AppendMenu(HMENU menu, UINT flags, uintptr_t idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, uintptr_t idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, uintptr_t idOrPopup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

// State. Both return the item's previous state bits, or kMenuNoItem when
// there is no such item. `enable` is MF_ENABLED, MF_GRAYED or MF_DISABLED;
// `check` MF_CHECKED or MF_UNCHECKED; either ORed with MF_BYCOMMAND/BYPOSITION.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);

// Reading. GetMenuItemCount: -1 for a bad handle. GetMenuItemID: the item's
// command, 0 for a separator, kMenuNoItem for a popup or a bad position.
// GetMenuState: the item's MF_ bits; for a popup the low byte holds them and
// the high byte its item count; kMenuNoItem when there is no such item.
// GetMenuString copies the text (cut to `size` with its NUL) and returns its
// length; with a null `out` it returns the whole length.
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR out, int size, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);

// The menu bar of a top-level window. SetMenu replaces the bar (0 removes
// it; the old menu is not destroyed) and resizes the client area. Changes to
// the bar's own items show after DrawMenuBar; popups are read each time they
// open. A window's bar is destroyed with the window.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);

// Shows a popup at screen point x, y and runs it until the user chooses or
// cancels. The owner gets WM_INITMENUPOPUP for every popup before it opens;
// a chosen item sends WM_COMMAND (menu id, lParam 0) to the owner, unless
// TPM_RETURNCMD asks for the command as the result instead (0 when
// cancelled). Without TPM_RETURNCMD the result is TRUE when shown.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

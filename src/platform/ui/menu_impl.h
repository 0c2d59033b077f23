// The menus' data, shared by the menu calls, the toolkit side that shows
// them and the accelerators. Not for use above platform/ui.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/win_types.h"

struct MenuItem {
  UINT flags = 0;    // MF_ state and kind bits (never MF_BYPOSITION)
  UINT id = 0;       // command number; 0 for separators and popups
  HMENU popup = 0;   // the popup an MF_POPUP item opens, owned by this menu
  std::string text;  // Windows-1252, with '&' letters and an optional '\t' hint
};

struct Menu {
  bool isPopup = false;
  std::vector<MenuItem> items;
  HWND window = 0;  // the window whose bar this is, or 0
};

// The menu of a live handle, or null.
Menu* MenuGet(HMENU menu);

// Where an item is: the menu that holds it and its index there. By command
// the search goes depth first through the popups, as the calls do.
struct MenuPlace {
  HMENU menu = 0;
  int index = -1;
};
bool MenuFind(HMENU menu, UINT item, UINT flags, MenuPlace* out);

// The chain of popups from `menu` down to the item with command `id`:
// path[0] is a popup of `menu`, each next one a popup of the one before, the
// last the popup that holds the item; positions[k] is path[k]'s index in its
// parent. False when the command is not in the menu; an item of `menu`
// itself gives an empty path.
bool MenuPathTo(HMENU menu, UINT id, std::vector<HMENU>* path, std::vector<int>* positions);

// The letter an item's text marks with '&' (upper case), or 0.
char MenuItemLetter(const std::string& text);

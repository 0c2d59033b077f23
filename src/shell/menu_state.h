// The menu state routine: whenever a popup of the main menu opens, its
// items are enabled, grayed and checked from the program's state. A popup
// is known by the command of its first item; commands without an operation
// in this program stay grayed.
#pragma once

#include "platform/ui/window.h"

// The edit-state bits of the Edit popup.
inline constexpr unsigned kEditCanUndo = 1;
inline constexpr unsigned kEditCanDelete = 2;
inline constexpr unsigned kEditCanCopy = 4;
inline constexpr unsigned kEditCanPaste = 8;

void UpdateMenuPopup(HMENU popup);

// What the focused window can do of undo, delete, copy and paste (the bits
// above): the grid (or its in-cell editor) answers itself, an edit control
// by its selection, undo buffer and the clipboard; any other window nothing.
unsigned MenuEditState(HWND focus);

// Whether a toolbar command button's command can run now, by the rules of
// its menu item: Print with an estimate outside the Estimate Sheet view, the
// markups and bonds with an estimate, Edit Items with a database, the
// digitizer in the Item Takeoff view; any command without an operation not.
bool MenuCommandEnabled(UINT command);

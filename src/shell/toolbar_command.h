// The main window's toolbar: Tool&bar (command 490) makes or destroys it,
// and the shell keeps it told of the view, the filter and which command
// buttons can run.
#pragma once

#include <cstddef>

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

// Command 490: creates the toolbar when there is none (told the current view
// and filter at once), else destroys it; the menu item's check mark and the
// "View" flag bit 0 follow, and the window is laid out again. 65280 when the
// toolbar cannot be made.
[[nodiscard]] Code ToolbarToggle(HWND main);

// Tell a shown toolbar the view, the filter, or the command buttons' state
// (by the menu rules of the current view). Nothing without a toolbar.
void ToolbarViewTell(int view);
void ToolbarFilterTell(int number);
void ToolbarStateRefresh();

// The text the status bar shows while the pointer rests on a toolbar button
// that stands for `command`: the command's menu text without "&" (empty for
// 0 or a command not in the menu).
void ToolbarHoverText(HWND main, UINT command, char* out, size_t size);
// The toolbar reports the button under the resting pointer (0: it left):
// its text shows over the whole status bar, silently, until the pointer
// leaves; not while the bar shows an error, nor without a bar.
void ToolbarHover(HWND main, UINT command);
// The hover text shown over the status bar, "" when none.
void ToolbarHoverShown(char* out, size_t size);

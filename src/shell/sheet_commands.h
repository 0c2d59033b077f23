// The Edit menu's commands on the estimate sheet in the main window: Fill
// Down (220), Modify Cells (221), and the refusal of every edit of the sheet
// while gross costs show (message 138, "Cannot %s while showing Gross Costs").
#pragma once

#include "platform/os/code.h"
#include "platform/ui/window.h"

// The main window's message that shows a refusal after the grid's work is
// done: wParam what was refused (kRefuse...).
inline constexpr UINT kMainGrossRefused = 9300;

// What was refused; each names the words message 138 quotes.
inline constexpr int kRefuseTyping = 0;  // "edit the spreadsheet"
inline constexpr int kRefuseCut = 1;
inline constexpr int kRefuseCopy = 2;
inline constexpr int kRefusePaste = 3;
inline constexpr int kRefuseDelete = 4;
inline constexpr int kRefuseUndo = 5;
inline constexpr int kRefuseFillDown = 6;
inline constexpr int kRefuseModify = 7;

// Fill Down: the current cell's text into every other row of the selection
// in its column, each stored as if typed. kDone; kNotDone without a real
// current cell or a row to fill; 138 (shown) while gross costs show.
Code SheetFillDownCommand(HWND main);

// Modify Cells: dialog 16 for the current cell's column, then every row of
// the selection (the current one included) changed by the chosen mode.
// kDone, kCancelled, kNotDone without a real current cell, 138 (shown) while
// gross costs show, 32 for a mode that does not exist, or a conversion's
// code; a failure has been shown.
Code SheetModifyCommand(HWND main);

// True when Edit command `command` (200..204) is meant for the sheet's grid
// while gross costs show: message 138 has then been shown and the command
// goes no further.
bool SheetEditRefused(HWND main, UINT command);

// From inside the grid's work: posts one refusal to the grid's parent (a
// refusal already on its way is not posted again).
void SheetRefusalPost(HWND grid, int what);
// The handler of kMainGrossRefused: shows message 138 for `what`.
void SheetRefusalShow(HWND main, int what);

// PercentDone: a progress bar (window class "PercentDone") holding one value
// from 0 to 100, filled in proportion in the active caption colour (or the
// brush the parent answers to WM_CTLCOLOR, when it differs from the window
// background) with its window text centred. Clicks notify the parent with
// WM_COMMAND, code 0 for a click and 1 for a double click.
#pragma once

#include "platform/ui/win_types.h"

// clang-format off
enum : UINT {
  PDM_SETVALUE = 1024,  // wParam value (above 100 is 100, below 0 is 0); the text "%d%%" unless PDS_NOTEXT
  PDM_ADDVALUE = 1025,  // wParam added to the value, as PDM_SETVALUE
  PDM_GETVALUE = 1026,
};
enum : DWORD { PDS_NOTEXT = 0x0004 };  // the window text is the owner's
enum : WORD { PDN_CLICKED = 0, PDN_DBLCLK = 1 };
// clang-format on

inline constexpr char kPercentDoneClass[] = "PercentDone";

// Registers the class (once; later calls do nothing). FALSE when it cannot.
BOOL PercentDoneRegister(HINSTANCE instance);

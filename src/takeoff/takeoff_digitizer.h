// What the digitizer's command asks of the takeoff pane.
#pragma once

#include "platform/ui/win_types.h"

// True when the pane's current row holds an item whose takeoff quantity can
// be changed (an item, or an assembly row with its assembly index).
bool TakeoffPaneCurrentTakesQuantity(HWND pane);

// The Item Takeoff view's pane in the main window: made on the first use of
// the view and kept, told about the grid's notifications, and answered by
// the shell for what it asks (the estimate, gross costs, the quantity
// column, the status bar, messages, the pending row refresh).
#pragma once

#include "platform/ui/win_types.h"

struct MSG;

// Makes the pane the first time (remembering its height) and attaches the
// grid; later calls post it a refresh. The pane, or 0 when it cannot be made.
HWND TakeoffViewPane(HWND main);

// Grid notification `code` in view 2: codes 1, 7 and 8 go to the pane.
void TakeoffViewGridNotify(UINT code);

// The message loop's filter in view 2 (after the accelerators). True when
// the pane took the message.
bool TakeoffViewKeyFilter(MSG* m);

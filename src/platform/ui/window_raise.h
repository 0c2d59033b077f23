// Bringing the program to the front when the user starts it again.
#pragma once

#include "platform/ui/win_types.h"

// Restores `top` when it is minimized and raises it, then raises every other
// shown top-level window of the program above it (dialogs, message boxes and
// notes stay on top of the window they belong to), and activates the modal
// one when there is one, else `top`.
void UiWindowRaise(HWND top);

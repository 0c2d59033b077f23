// Putting a window on the screen now, in the middle of work that does not
// return to the loop: its pending WM_PAINT is served and its image shown
// before the call returns. No input, timer or posted message is dispatched.
#pragma once

#include "platform/ui/win_types.h"

void UiScreenFlush(HWND hwnd);

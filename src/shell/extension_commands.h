// The Interface menu's "&Digitizer..." and "&Calculator..." commands.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

// Both show their own failures and return the code (kDone when the module
// was shown or not available).
Code ExtensionDigitizerCommand(HWND main);
Code ExtensionCalculatorCommand(HWND main);

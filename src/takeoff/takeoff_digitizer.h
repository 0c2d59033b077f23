// The takeoff pane's messages for extension modules (a digitizer): pushing
// a measured quantity through Add or Subtract, converting a measurement for
// the current formula, showing and evaluating the formula in the module's
// dialog, and reaching the current row's item and the pane state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/win_types.h"
#include "sdk/tarvik_module.h"
#include "takeoff/takeoff_digitizer_state.h"

inline constexpr UINT kPaneModuleFirst = 1128, kPaneModuleLast = 1143;

// True when the pane's current row holds an item whose takeoff quantity can
// be changed (an item, or an assembly row with its assembly index).
bool TakeoffPaneCurrentTakesQuantity(HWND pane);

// Messages 1128..1143 of the pane; its procedure's answer (DWL_MSGRESULT is
// set to the result).
LRESULT TakeoffPaneModuleMessage(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// The takeoff pane's messages for extension modules (a digitizer): pushing
// a measured quantity through Add or Subtract, converting a measurement for
// the current formula, showing and evaluating the formula in the module's
// dialog, and reaching the current row's item and the pane state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/win_types.h"
#include "sdk/tarvik_module.h"
#include "takeoff/takeoff_pane_state.h"

inline constexpr UINT kPaneModuleFirst = 1128, kPaneModuleLast = 1143;

// The bytes of the pane state a module may address: everything before the
// pane's own fields.
inline constexpr size_t kPaneModuleStateSize = offsetof(TakeoffPaneState, pane);

// True when the pane's current row holds an item whose takeoff quantity can
// be changed (an item, or an assembly row with its assembly index).
bool TakeoffPaneCurrentTakesQuantity(HWND pane);

// Messages 1136 (toState false) and 1137 (true): copies `length` bytes between
// the state at `offset` and `data`. Nothing is copied unless the whole range
// lies within the module's part of the state; the assembly buffer's handle is
// never written. True when copied.
bool TakeoffStateCopy(TakeoffPaneState* state, uint16_t offset, uint16_t length, uint8_t* data, bool toState);

// 1129's arithmetic: a measurement `m` taken as m / 12 feet for lengths and
// m / 12 square feet for areas, then given in `unit`'s code for `system`
// (0 English, 1 Metric). *mode receives the unit's digitizer mode.
double TakeoffMeasureFor(double m, const UnitField& unit, uint16_t system, int16_t* mode);

// Messages 1128..1143 of the pane; its procedure's answer (DWL_MSGRESULT is
// set to the result).
LRESULT TakeoffPaneModuleMessage(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

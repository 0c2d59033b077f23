// What the takeoff pane's module messages compute without a window: the
// module's part of the pane state and a measurement converted for a unit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/units.h"
#include "takeoff/takeoff_pane_state.h"

// The bytes of the pane state a module may address: everything before the
// pane's own fields.
inline constexpr size_t kPaneModuleStateSize = offsetof(TakeoffPaneState, pane);

// Messages 1136 (toState false) and 1137 (true): copies `length` bytes between
// the state at `offset` and `data`. Nothing is copied unless the whole range
// lies within the module's part of the state; the assembly buffer's handle is
// never written. True when copied.
bool TakeoffStateCopy(TakeoffPaneState* state, uint16_t offset, uint16_t length, uint8_t* data, bool toState);

// 1129's arithmetic: a measurement `m` taken as m / 12 feet for lengths and
// m / 12 square feet for areas, then given in `unit`'s code for `system`
// (0 English, 1 Metric). *mode receives the unit's digitizer mode.
double TakeoffMeasureFor(double m, const UnitField& unit, uint16_t system, int16_t* mode);

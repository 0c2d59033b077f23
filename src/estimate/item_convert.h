// Converting an estimate item's takeoff or material unit between the English
// and the Metric system, rescaling its figures so that the item means what it
// meant: the same material in its order units, the same costs, unit prices
// per the new unit.
#pragma once

#include <cstdint>

#include "estimate/item.h"
#include "platform/os/code.h"

inline constexpr int kItemConvertTakeoff = 0;   // the takeoff unit
inline constexpr int kItemConvertMaterial = 1;  // the material (order) unit

// Switches the chosen unit of `item` to `target` (0 English, 1 Metric), as
// UnitFieldConvert decides (a custom unit may ask the user), and rescales:
//   takeoff unit, factor r (new units per old unit): quantity * r; labor and
//     equipment productivities, subcontractor and other unit prices / r; the
//     material conversion / r, or, without a material unit, the material
//     price / r (the material is then counted in the takeoff unit); every
//     cost is derived again.
//   material unit: material quantity * r, material price / r, conversion * r;
//     the costs stay as they are.
// A conversion that comes out at 1 within rounding, between units of the same
// name, is stored as 1, and 1 is stored as 0 (none).
// kTrue when the item changed (kItemChanged set); kNotDone when nothing
// changed; kCancelled or kOutOfMemory, with *abort set and the item unchanged,
// when the user cancelled or the conversion memory could not be read.
[[nodiscard]] Code ItemConvertUnit(EstItem* item, int target, int which, bool* abort);

// Converts a new item into `unitSystem` when its coded takeoff unit shows the
// other system: the takeoff unit, then, unless that was abandoned, the
// material unit. A custom takeoff unit is left alone. The code of the first
// conversion that stopped, else kDone.
[[nodiscard]] Code ItemConvertUnitsToSystem(EstItem* item, uint16_t unitSystem);

// ItemConvertToSystem: moving a new item's units into the program's unit system.
#include "estimate/item.h"

void ItemConvertToSystem(EstItem* item, uint16_t unitSystem) {
  // Only a coded takeoff unit belongs to a system; a custom unit is kept as typed.
  if (UnitFieldIsCustom(item->takeoffUnit)) return;
  // Rescaling the quantities and prices is the unit conversion's work (the
  // takeoff unit first, then the material unit unless the first was
  // abandoned); without it the item keeps the units of its database item.
  (void)unitSystem;
}

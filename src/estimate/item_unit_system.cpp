// ItemConvertToSystem: moving a new item's units into the program's unit system.
#include "estimate/item.h"
#include "estimate/item_convert.h"

void ItemConvertToSystem(EstItem* item, uint16_t unitSystem) {
  // Only a coded takeoff unit belongs to a system; a custom unit is kept as typed.
  if (UnitFieldIsCustom(item->takeoffUnit)) return;
  // A conversion the user cancels leaves the rest of the item as it is.
  (void)ItemConvertUnitsToSystem(item, unitSystem);
}

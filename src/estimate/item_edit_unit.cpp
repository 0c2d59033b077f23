// ItemFieldEditUnit: setting a unit field from a typed unit name.
#include <cstring>

#include "estimate/item_edit.h"

Code ItemFieldEditUnit(EstItem* item, const ItemField& field, const char* text) {
  if (field.width != sizeof(UnitField) || field.offset + sizeof(UnitField) > sizeof(EstItem)) return kNotDone;
  // A name starting with byte 1 or 2 cannot be stored: it would read as a coded unit.
  if (text != nullptr && (text[0] == '\x01' || text[0] == '\x02')) return kNotDone;
  auto* bytes = reinterpret_cast<unsigned char*>(item) + field.offset;
  UnitField unit;
  std::memcpy(&unit, bytes, sizeof unit);
  // A table unit takes its own system (a unit of both systems follows the
  // program's); any other name is kept as a custom unit.
  UnitFieldSetFromName(&unit, kUnitHowOwn, text);
  std::memcpy(bytes, &unit, sizeof unit);
  if (field.offset == kOffMatUnit) ItemSetField(item, kOffMatUnit, 0.0);
  return kDone;
}

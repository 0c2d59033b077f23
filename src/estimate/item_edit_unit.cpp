// ItemFieldEditUnit: setting a unit field from a typed unit name.
#include "estimate/item_edit.h"

Code ItemFieldEditUnit(EstItem* item, const ItemField& field, const char* text) {
  // Parsing a unit name into a UnitField (a unit of both systems when it is
  // one) belongs to the unit code; until it is wired in here, unit fields are
  // not set by typing. When set, Materials Units runs
  // ItemSetField(item, kOffMatUnit, 0.0) for the material rule.
  (void)item;
  (void)field;
  (void)text;
  return kNotDone;
}

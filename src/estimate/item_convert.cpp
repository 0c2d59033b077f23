#include "estimate/item_convert.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "formula/unit_convert.h"

namespace {

// A conversion this close to 1 between units of one name is 1 computed with
// rounding (0.3048 / 0.3048 may not give exactly 1 for every pair).
constexpr double kConvUnitTolerance = 1e-9;

double ConvSettle(double conv, bool namesEqual) {
  if (namesEqual && std::fabs(conv - 1) <= kConvUnitTolerance) conv = 1;
  return conv == 1 ? 0 : conv;  // 0 means "none": one order unit per takeoff unit
}

void RescaleTakeoff(EstItem* item, double r, bool namesEqual, bool noMaterialUnit) {
  double quantity = item->quantity * r;
  item->laborProd = item->laborProd / r;
  item->equipProd = item->equipProd / r;
  item->subUnitPrice = item->subUnitPrice / r;
  item->otherUnitPrice = item->otherUnitPrice / r;
  if (noMaterialUnit) {
    // The material is counted in the takeoff unit itself: its conversion
    // still relates two units that changed together, and its price is now
    // per the new unit.
    item->matPrice = item->matPrice / r;
  } else {
    double conv = item->matConv == 0 ? 1 : item->matConv;
    item->matConv = ConvSettle(conv / r, namesEqual);
  }
  ItemSetField(item, kOffQuantity, quantity);
}

void RescaleMaterial(EstItem* item, double r, bool namesEqual) {
  item->matQuantity = item->matQuantity * r;
  item->matPrice = item->matPrice / r;
  double conv = item->matConv == 0 ? 1 : item->matConv;
  item->matConv = ConvSettle(conv * r, namesEqual);
  item->flags = static_cast<int16_t>(item->flags | kItemChanged);
}

// The system a coded field shows: its selector, where 2 means the program's.
int FieldSystem(const UnitField& field) { return field.selector == kUnitBoth ? UnitSystemGet() : field.selector; }

}  // namespace

Code ItemConvertUnit(EstItem* item, int target, int which, bool* abort) {
  assert(which == kItemConvertTakeoff || which == kItemConvertMaterial);
  bool takeoff = which == kItemConvertTakeoff;
  UnitField chosen = takeoff ? item->takeoffUnit : item->matUnit;
  char otherName[kUnitNameSize];
  UnitFieldCurrentName(takeoff ? item->matUnit : item->takeoffUnit, kUnitWhichOwn, otherName);
  bool noMaterialUnit = ItemUnitIsEmpty(item->matUnit);

  double r = 1;
  Code c = UnitFieldConvert(&chosen, target, &r);
  if (c == kCancelled || c == kOutOfMemory) {
    *abort = true;
    return c;
  }
  if (c != kTrue) return kNotDone;

  if (takeoff)
    item->takeoffUnit = chosen;
  else
    item->matUnit = chosen;
  char newName[kUnitNameSize];
  UnitFieldCurrentName(chosen, kUnitWhichOwn, newName);
  bool namesEqual = std::strcmp(newName, otherName) == 0;
  if (takeoff)
    RescaleTakeoff(item, r, namesEqual, noMaterialUnit);
  else
    RescaleMaterial(item, r, namesEqual);
  return kTrue;
}

Code ItemConvertUnitsToSystem(EstItem* item, uint16_t unitSystem) {
  UnitField unit = item->takeoffUnit;
  if (UnitFieldIsCustom(unit) || FieldSystem(unit) == unitSystem) return kDone;
  int target = unitSystem == kUnitMetric ? kUnitMetric : kUnitEnglish;
  bool abort = false;
  Code c = ItemConvertUnit(item, target, kItemConvertTakeoff, &abort);
  if (abort) return c;
  c = ItemConvertUnit(item, target, kItemConvertMaterial, &abort);
  return abort ? c : kDone;
}

// Only a coded takeoff unit belongs to a system; a custom unit is kept as typed.
void ItemConvertToSystem(EstItem* item, uint16_t unitSystem) {
  if (UnitFieldIsCustom(item->takeoffUnit)) return;
  // A conversion the user cancels leaves the rest of the item as it is.
  (void)ItemConvertUnitsToSystem(item, unitSystem);
}

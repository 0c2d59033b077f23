// ItemSetField: the cost rules of an estimate item.
//
// Q below is the takeoff quantity when the call starts. Every test against 0
// is an exact comparison of a double with 0.0; no value is rounded.
#include "estimate/item.h"

namespace {

// The material rule: material quantity and total from the quantity `q`,
// conversion, waste and price. An item with an empty material unit, no waste
// and no price has no material at all, so its material quantity stays 0.
void MaterialRule(EstItem* item, double q) {
  double base;
  if (item->matConv != 0.0) {
    base = q * item->matConv;
  } else if (ItemUnitIsEmpty(item->matUnit) && item->matWaste == 0.0 && item->matPrice == 0.0) {
    base = 0.0;
  } else {
    base = q;
  }
  item->matQuantity = base * (item->matWaste * 0.01 + 1.0);
  item->matTotal = item->matQuantity * item->matPrice;
}

void SetQuantity(EstItem* item, double q) {
  item->quantity = q;
  item->laborHours = q * item->laborProd;
  item->laborTotal = item->laborRate * item->laborHours;
  item->equipHours = q * item->equipProd;
  item->equipTotal = item->equipRate * item->equipHours;
  item->subTotal = q * item->subUnitPrice;
  MaterialRule(item, q);
  item->otherTotal = q * item->otherUnitPrice;
}

void SetLaborTotal(EstItem* item, double total, double q) {
  item->laborTotal = total;
  if (item->laborRate != 0.0) item->laborHours = total / item->laborRate;
  if (q != 0.0) item->laborProd = item->laborHours / q;
}

void SetEquipTotal(EstItem* item, double total, double q) {
  item->equipTotal = total;
  if (item->equipRate != 0.0) item->equipHours = total / item->equipRate;
  if (q != 0.0) item->equipProd = item->equipHours / q;
}

// A subcontractor or other total typed on an item without a quantity makes the
// quantity 1, so that the total has a unit price. Nothing is re-derived from the
// new quantity except that the subcontractor unit price, which the closing step
// leaves alone, follows its total like every other unit price: otherwise an item
// could show a subcontractor unit price that its totals do not contain.
double QuantityForTotal(EstItem* item, double q) {
  if (q != 0.0) return q;
  item->quantity = 1.0;
  item->subUnitPrice = item->subTotal;
  return 1.0;
}

// Grand total, then the unit prices from the quantity now in the item. With no
// quantity the subcontractor and other unit prices keep their values, so that a
// price typed before the quantity is not lost.
void DeriveTotals(EstItem* item) {
  item->grandTotal = item->laborTotal + item->matTotal + item->subTotal + item->equipTotal + item->otherTotal;
  double q = item->quantity;
  if (q != 0.0) {
    item->laborUnitPrice = item->laborTotal / q;
    item->matUnitPrice = item->matTotal / q;
    item->equipUnitPrice = item->equipTotal / q;
    item->otherUnitPrice = item->otherTotal / q;
    item->totalUnitPrice = item->grandTotal / q;
  } else {
    item->laborUnitPrice = 0.0;
    item->matUnitPrice = 0.0;
    item->equipUnitPrice = 0.0;
    item->totalUnitPrice = 0.0;
  }
}

}  // namespace

void ItemDeriveTotals(EstItem* item) { DeriveTotals(item); }

void ItemSetField(EstItem* item, int fieldOffset, double value) {
  const double q = item->quantity;
  switch (fieldOffset) {
    case kOffQuantity:
      SetQuantity(item, value);
      break;

    case kOffLaborProd:
      item->laborProd = value;
      item->laborHours = q * value;
      item->laborTotal = item->laborHours * item->laborRate;
      break;
    case kOffLaborUnitPrice:
      item->laborUnitPrice = value;
      SetLaborTotal(item, value * q, q);
      break;
    case kOffLaborHours:
      item->laborHours = value;
      item->laborProd = q != 0.0 ? value / q : 0.0;
      item->laborTotal = value * item->laborRate;
      break;
    case kOffLaborRate:
      item->laborRate = value;
      item->laborTotal = value * item->laborHours;
      break;
    case kOffLaborTotal:
      SetLaborTotal(item, value, q);
      break;

    case kOffMatWaste:
      item->matWaste = value;
      MaterialRule(item, q);
      break;
    case kOffMatUnit:  // the caller has set the unit
      MaterialRule(item, q);
      break;
    case kOffMatConv:
      item->matConv = value;
      MaterialRule(item, q);
      break;
    case kOffMatQuantity: {
      item->matQuantity = value;
      double base = item->matConv != 0.0 ? q * item->matConv : q;
      if (q != 0.0 && base != 0.0) item->matWaste = (value / base - 1.0) * 100.0;
      item->matTotal = value * item->matPrice;
      break;
    }
    case kOffMatPrice:
      item->matPrice = value;
      item->matTotal = item->matQuantity * value;
      break;
    case kOffMatTotal:
      item->matTotal = value;
      if (item->matQuantity != 0.0) item->matPrice = value / item->matQuantity;
      break;

    case kOffSubUnitPrice:
      item->subUnitPrice = value;
      item->subTotal = value * q;
      break;
    case kOffSubTotal: {
      item->subTotal = value;
      double quantity = QuantityForTotal(item, q);
      item->subUnitPrice = value / quantity;
      break;
    }

    case kOffEquipProd:
      item->equipProd = value;
      item->equipHours = value * q;
      item->equipTotal = item->equipHours * item->equipRate;
      break;
    case kOffEquipUnitPrice:
      item->equipUnitPrice = value;
      SetEquipTotal(item, value * q, q);
      break;
    case kOffEquipHours:
      item->equipHours = value;
      item->equipProd = q != 0.0 ? value / q : 0.0;
      item->equipTotal = value * item->equipRate;
      break;
    case kOffEquipRate:
      item->equipRate = value;
      item->equipTotal = value * item->equipHours;
      break;
    case kOffEquipTotal:
      SetEquipTotal(item, value, q);
      break;

    case kOffOtherUnitPrice:
      item->otherUnitPrice = value;
      item->otherTotal = value * q;
      break;
    case kOffOtherTotal: {
      item->otherTotal = value;
      double quantity = QuantityForTotal(item, q);
      item->otherUnitPrice = value / quantity;
      break;
    }

    default:  // the grand total, the total unit price and every other offset
      break;
  }
  DeriveTotals(item);
  item->flags = static_cast<int16_t>(item->flags | kItemChanged);
}

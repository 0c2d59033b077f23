/*
 * Works out an item's new quantity from a base, a takeoff value and the ratio between their units,
 * and sets it with ItemSetField. Checks that can end the call come before the first write, so a
 * false return leaves both item and base unchanged.
 */
#include "takeoff/takeoff_add.h"

#include <cstring>

#include "estimate/item.h"
#include "platform/os/message_ids.h"
#include "takeoff/takeoff_pane_state.h"

bool TakeoffItemTakesQuantity(const EstItem& item) {
  if (item.recordType == kItemRecordType) return true;
  if (item.recordType != kAssemblyRecordType) return false;
  int16_t index;
  std::memcpy(&index, reinterpret_cast<const uint8_t*>(&item) + kOffAssemblyIndex, sizeof index);
  return index != 0;
}

bool TakeoffValueAdd(EstItem* item, double* base, double value, const UnitField& resultUnit, int member, uint8_t flags,
                     TakeoffUnitAsk ask, void* ctx) {
  if (!TakeoffItemTakesQuantity(*item)) return false;
  double quantity = item->quantity;
  // Compared before the units are, so a takeoff that changes nothing raises no question.
  if (*base + value == quantity) return false;
  double factor = 1;
  // A quiet push keeps factor at 1 even when the units differ.
  bool quiet = (flags & kPaneFlagPushed) && !(flags & kPaneFlagAskUnit);
  UnitField itemUnit = item->takeoffUnit;
  if (!quiet && !UnitsEquivalent(itemUnit, resultUnit)) {
    char itemName[kUnitNameSize], resultName[kUnitNameSize];
    UnitFieldCurrentName(itemUnit, kUnitWhichOwn, itemName);
    UnitFieldCurrentName(resultUnit, kUnitWhichOwn, resultName);
    bool convertible = UnitsConvertible(itemUnit, resultUnit);
    Code message = convertible ? (member ? kMsgUnitConvertMember : kMsgUnitConvertItem)
                               : (member ? kMsgUnitNoConvertMember : kMsgUnitNoConvertItem);
    // Without a callback the answer is Cancel, so units that differ leave the item as it is.
    int answer = ask ? ask(ctx, message, member, itemName, resultName) : kTakeoffAnswerCancel;
    if (answer == kTakeoffAnswerCancel) return false;
    // A value in the result's unit times this ratio is the value in the item's.
    if (convertible && answer == kTakeoffAnswerYes) factor = UnitFieldRatio(itemUnit, resultUnit);
  }
  // With a base of 10, a value of 5 and a factor of 2 the quantity becomes 20. For the row itself
  // that is also the next base, so further values add up.
  double next = value * factor + *base;
  if (member == 0) *base = next;
  ItemSetField(item, kOffQuantity, next);
  return true;
}

// Adding a takeoff result to a row's item: the unit question when the
// result's unit is not the item's, and the quantity set through the item's
// cost rules.
#pragma once

#include <cstdint>

#include "formula/units.h"
#include "platform/os/code.h"

struct EstItem;

// Answers of the unit question: the message box's button numbers.
inline constexpr int kTakeoffAnswerOk = 1, kTakeoffAnswerCancel = 2;
inline constexpr int kTakeoffAnswerYes = 6, kTakeoffAnswerNo = 7;

// Asks `message` (160 or 162: OK and Cancel; 161 or 163: Yes, No and
// Cancel) about `member` (0 the row itself) with the item's unit name and
// the result's; returns the button pressed.
using TakeoffUnitAsk = int (*)(void* ctx, Code message, int member, const char* itemUnit, const char* resultUnit);

// True when the item takes a quantity: an item (type 16), or an assembly
// row (type 43) with an assembly index.
bool TakeoffItemTakesQuantity(const EstItem& item);

// Adds `value` in `resultUnit` to `item` (member number `member`, 0 the row
// itself) whose quantity before the takeoff is *base:
//   - nothing when the item takes no quantity or *base + value is its
//     quantity already (adding 0 asks nothing);
//   - unless `flags` has kPaneFlagPushed without kPaneFlagAskUnit, units that
//     are not equivalent are asked about: convertible ones with 161 (163 for a
//     member), Yes converting, No adding as it is; others with 160 (162), OK
//     adding as it is; Cancel changes nothing;
//   - the quantity becomes value * factor + *base, set with ItemSetField;
//     for member 0, *base becomes it.
// True when the item was changed.
bool TakeoffValueAdd(EstItem* item, double* base, double value, const UnitField& resultUnit, int member, uint8_t flags,
                     TakeoffUnitAsk ask, void* ctx);

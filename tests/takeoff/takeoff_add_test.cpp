// Adding a takeoff result to an item: what is asked about units, and what the
// quantity becomes.
#include "takeoff/takeoff_add.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "estimate/item.h"
#include "platform/os/message_ids.h"
#include "support/new_item.h"
#include "takeoff/takeoff_pane_state.h"

namespace {

// Exercises TakeoffValueAdd with a scripted user in place of message boxes. Ask stands in for the
// question callback: it records each question in the Script passed as context and returns that
// script's fixed answer. The tests then compare the questions, the item's quantity and the running
// base with what each combination of units, member and flags should give.
struct Asked {
  Code message;
  int member;
  std::string itemUnit, resultUnit;
};

// One answer serves every question of a script; it is Yes unless a test changes it before the
// call.
struct Script {
  std::vector<Asked> asked;
  int answer = kTakeoffAnswerYes;
};

int Ask(void* ctx, Code message, int member, const char* itemUnit, const char* resultUnit) {
  auto* s = static_cast<Script*>(ctx);
  // The unit names are copied into strings, so the record does not depend on the caller's buffers
  // after the call.
  s->asked.push_back({message, member, itemUnit, resultUnit});
  return s->answer;
}

UnitField Unit(const char* name) {
  UnitField u{};
  UnitFieldSetFromName(&u, kUnitHowOwn, name);
  return u;
}

EstItem Item(const char* unit, double quantity) {
  EstItem item = NewItem();
  item.takeoffUnit = Unit(unit);
  ItemSetField(&item, kOffQuantity, quantity);
  return item;
}

TEST(TakeoffValueAdd, MembersAreNamedInTheirQuestionsAndAPushedValueAsksOnlyWhenBit1Says) {
  // Each case starts from 1 sqft and adds 2 of the result unit. Answering Yes for sqyd converts at
  // 9 sqft each, 9 * 2 + 1 = 19; without conversion the sum is 1 + 2 = 3.
  struct Case {
    const char* name;
    int member;
    uint8_t flags;
    const char* resultUnit;
    Code asked;  // 0 nothing asked
    double quantity;
  } cases[] = {
      {"member, convertible", 3, 0, "sqyd", kMsgUnitConvertMember, 9 * 2 + 1},
      {"member, not convertible", 3, 0, "each", kMsgUnitNoConvertMember, 3},
      {"pushed: no question", 0, kPaneFlagPushed, "sqyd", 0, 3},
      {"pushed with bit 1: asked", 0, kPaneFlagPushed | kPaneFlagAskUnit, "sqyd", kMsgUnitConvertItem, 19},
      {"equivalent units", 0, 0, "sqft", 0, 3},
  };
  for (const Case& c : cases) {
    EstItem item = Item("sqft", 1);
    double base = 1;
    Script script;
    bool changed = TakeoffValueAdd(&item, &base, 2, Unit(c.resultUnit), c.member, c.flags, &Ask, &script);
    EXPECT_TRUE(changed) << c.name;
    EXPECT_DOUBLE_EQ(item.quantity, c.quantity) << c.name;
    // Stops the test on a wrong count, because the checks below index the first question.
    ASSERT_EQ(script.asked.size(), c.asked ? 1u : 0u) << c.name;
    if (c.asked) {
      EXPECT_EQ(script.asked[0].message, c.asked) << c.name;
      EXPECT_EQ(script.asked[0].member, c.member) << c.name;
      EXPECT_EQ(script.asked[0].itemUnit, "sqft") << c.name;
      EXPECT_EQ(script.asked[0].resultUnit, c.resultUnit) << c.name;
    }
    // The base follows the row's own additions only.
    EXPECT_DOUBLE_EQ(base, c.member ? 1 : c.quantity) << c.name;
    EXPECT_TRUE(item.flags & kItemChanged) << c.name;
  }
}

TEST(TakeoffValueAdd, NothingHappensForAnUnchangedQuantityOrARowThatTakesNone) {
  Script script;
  EstItem item = Item("each", 5);
  double base = 5;
  EXPECT_FALSE(TakeoffValueAdd(&item, &base, 0, Unit("sqft"), 0, 0, &Ask, &script)) << "adding 0";
  // The new quantity is the base plus the value, and 3 + 2 equals the 5 already there, so a value
  // other than 0 can still change nothing.
  base = 3;
  EXPECT_FALSE(TakeoffValueAdd(&item, &base, 2, Unit("sqft"), 0, 0, &Ask, &script)) << "already 3 + 2";
  // The units differ, each against sqft, so an addition that went ahead would have asked; the
  // empty list shows that the quantity is compared first.
  EXPECT_TRUE(script.asked.empty()) << "nothing asked";
  EstItem heading = Item("sqft", 0);
  heading.recordType = kAssemblyRecordType;  // no assembly index: a heading
  EXPECT_FALSE(TakeoffItemTakesQuantity(heading));
  EXPECT_FALSE(TakeoffValueAdd(&heading, &base, 2, Unit("sqft"), 0, 0, &Ask, &script));
  int16_t index = 2;
  // Written by offset into the record. With an index of 2 the same record type now takes a
  // quantity, so for assembly rows it is the index that decides.
  std::memcpy(reinterpret_cast<uint8_t*>(&heading) + kOffAssemblyIndex, &index, sizeof index);
  EXPECT_TRUE(TakeoffItemTakesQuantity(heading));
  EstItem subtotal = Item("sqft", 0);
  subtotal.recordType = 31;
  EXPECT_FALSE(TakeoffItemTakesQuantity(subtotal));
  // Cancel leaves the item as it was.
  script.answer = kTakeoffAnswerCancel;
  // From base 5, adding 2 would give 7, a real change, so this call gets as far as the unit
  // question and meets the Cancel answer.
  base = 5;
  EXPECT_FALSE(TakeoffValueAdd(&item, &base, 2, Unit("sqft"), 0, 0, &Ask, &script));
  EXPECT_EQ(item.quantity, 5);
  EXPECT_EQ(base, 5);
}

}  // namespace

/*
 * Fills caller-owned chooser lists from the unit and DigiMode names, restarting each count at 0 so
 * a list can be refilled.
 */
#include "formula/unit_chooser.h"

#include <cassert>

void UnitChooserFill(UnitChooserList* list, unsigned currentCode) {
  list->count = 0;
  list->selected = -1;
  list->entries[list->count++] = {kNoUnit, ""};
  if (currentCode == kNoUnit) list->selected = 0;
  for (unsigned code = 1; code < static_cast<unsigned>(kUnitTableSize); ++code) {
    const char* name = UnitCodeName(code);
    if (name[0] == '\0') continue;
    assert(list->count < kUnitChooserSize);
    // The count before appending is this entry's position. Unnamed codes take no place: with 1 and
    // 3 named and 2 not, code 3 selects position 2.
    if (code == currentCode) list->selected = list->count;
    list->entries[list->count++] = {static_cast<UnitCode>(code), name};
  }
}

void DigiModeChooserFill(DigiModeChooserList* list, unsigned current) {
  list->count = 0;
  for (unsigned mode = 0; mode < kDigiModeCount; ++mode) list->entries[list->count++] = DigiModeName(mode);
  list->selected = current < kDigiModeCount ? static_cast<int>(current) : kDigiNone;
}

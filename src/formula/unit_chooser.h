// The entries of a unit chooser and of a DigiMode chooser, in the order the
// dialogs list them, with the entry to select. The dialogs put them into
// their list controls; nothing here knows about windows.
#pragma once

#include "formula/units.h"

// An empty entry (no unit) and then every named table unit in code order.
inline constexpr int kUnitChooserSize = 61;

struct UnitChoice {
  UnitCode code;
  const char* name;  // the table's name; "" for the empty entry
};

struct UnitChooserList {
  int count;     // kUnitChooserSize
  int selected;  // position of the current code; -1 when it names no unit
  UnitChoice entries[kUnitChooserSize];
};

// Fills `list` and selects `currentCode`: position 0 for code 0, else 1 plus
// the number of named units before it.
void UnitChooserFill(UnitChooserList* list, unsigned currentCode);

struct DigiModeChooserList {
  int count;     // kDigiModeCount
  int selected;  // the current value; the invalid values 5-7 select "None"
  const char* entries[kDigiModeCount];
};

// Fills `list` with "None", "Count", "Length", "Perim", "Area" and selects
// `current`.
void DigiModeChooserFill(DigiModeChooserList* list, unsigned current);

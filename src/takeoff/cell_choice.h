// What a double-click on a cell of the estimate views lets the user choose:
// the takeoff formula of an item, or the entry of a work breakdown list; and
// storing that choice into the row's cached record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/code.h"
#include "sheet/filter_format.h"

struct EstFileHandle;

enum : int {
  kCellChoiceNone = 0,
  kCellChoiceFormula = 1,  // a formula cell (binding type 32) of an item that is no assembly member
  kCellChoiceList = 2,     // a list cell (type 36) of lists 40..55 but the assembly list 43
};

// The choice a cell offers on an editable row (never while gross costs are
// shown). An assembly row or member takes its formula from the assembly, and
// the assembly list is no choice: an item would leave its assembly. For
// kCellChoiceList *list gets the list number.
int CellChoiceOf(const FilterBinding& binding, const uint8_t* record, bool grossShown, int16_t* list);

// Sets the item's takeoff formula to `code`. kTrue when it changed (the
// record is marked changed), kNotDone when it already had that formula.
[[nodiscard]] Code CellFormulaStore(uint8_t* record, int32_t code);

// The entries of list `list` as a chooser shows them: position n is entry n,
// position 0 "(unassigned)". kNotFound (names empty) when the list does not exist.
[[nodiscard]] Code CellListNames(EstFileHandle* h, int16_t list, std::vector<std::string>* names);

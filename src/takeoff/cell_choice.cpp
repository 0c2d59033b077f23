// The double-click choices of the estimate views.
#include "takeoff/cell_choice.h"

#include <cstring>

#include "estimate/est_list.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "sheet/sheet_edit.h"
#include "store/est_format.h"
#include "store/table.h"

int CellChoiceOf(const FilterBinding& binding, const uint8_t* record, bool grossShown, int16_t* list) {
  *list = 0;
  if (!SheetCanEdit(record, grossShown)) return kCellChoiceNone;
  EstItem item;
  std::memcpy(&item, record, sizeof item);
  // wbs[3] is the entry of table 43, the assembly list, so a value other than 0 marks an assembly
  // member.
  if (binding.type == kBindFormula)
    return item.recordType == kTypeItem && item.wbs[3] == 0 ? kCellChoiceFormula : kCellChoiceNone;
  if (binding.type != kBindListEntry) return kCellChoiceNone;
  // The binding's format counts lists from 40: format 8 means list 48, while format 3 means the
  // assembly list 43 and is refused.
  int number = binding.format + 40;
  if (number < 40 || number > 55 || number == kAssemblyListType) return kCellChoiceNone;
  *list = static_cast<int16_t>(number);
  return kCellChoiceList;
}

Code CellFormulaStore(uint8_t* record, int32_t code) {
  EstItem item;
  std::memcpy(&item, record, sizeof item);
  // Choosing the same formula again returns before the changed flag is set, so the record stays as
  // it was.
  if (item.formulaCode == code) return kNotDone;
  item.formulaCode = code;
  item.flags = static_cast<int16_t>(item.flags | kItemChanged);
  std::memcpy(record, &item, sizeof item);
  return kTrue;
}

Code CellListNames(EstFileHandle* h, int16_t list, std::vector<std::string>* names) {
  names->clear();
  char name[64];
  if (EstimateListName(h, list, name, sizeof name) != kDone) return kNotFound;
  int32_t count = TableCount(h, kTableLists, list);
  names->push_back(kEntryUnassignedText);
  // Each entry is pushed even when its text cannot be had, because a skipped one would shift the
  // later names away from their entry numbers. With a count of 5, entries 1 to 4 follow the
  // unassigned text.
  for (int32_t n = 1; n < count; ++n) {
    char entry[80] = "";
    (void)EstimateListEntryText(h, list, static_cast<int16_t>(n), entry, sizeof entry);
    names->push_back(entry);
  }
  return kDone;
}

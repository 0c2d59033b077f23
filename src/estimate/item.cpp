// Categories, the eight cost sums and the editability of item records.
#include "estimate/item.h"

// Answers questions about item records in memory and keeps their cost sums. A total is built by
// clearing a record with ItemClearSums and then passing it to ItemAddSums once per item; copying
// and comparing cover the same eight fields.
bool ItemUnitIsEmpty(const UnitField& unit) {
  return !UnitFieldIsCustom(unit) && unit.english == 0 && unit.metric == 0;
}

uint16_t ItemCategories(const EstItem& item) {
  uint16_t bits = 0;
  // The tests read productivities and prices, not totals, so an item with quantity 0 still reports
  // its categories. For example, laborProd 0.5 and matPrice 12 alone give 0x0300.
  if (item.laborProd != 0.0) bits |= kCategoryLabor;
  if (item.matPrice != 0.0) bits |= kCategoryMaterial;
  if (item.equipProd != 0.0) bits |= kCategoryEquipment;
  if (item.subUnitPrice != 0.0) bits |= kCategorySubcontractor;
  if (item.otherUnitPrice != 0.0) bits |= kCategoryOther;
  return bits;
}

// Copying, clearing, comparing and adding records touch exactly these eight
// fields: labor total and hours, material, subcontractor, equipment total and
// hours, other and grand total.

void ItemClearSums(EstItem* record, int16_t recordType) {
  record->flags = 0;
  record->laborTotal = 0.0;
  record->laborHours = 0.0;
  record->matTotal = 0.0;
  record->subTotal = 0.0;
  record->equipTotal = 0.0;
  record->equipHours = 0.0;
  record->otherTotal = 0.0;
  record->grandTotal = 0.0;
  // With 0 the header stays as it is; fields outside the header and sums, such as the description,
  // are untouched either way.
  if (recordType != 0) {
    record->size = kItemRecordSize;
    record->recordType = recordType;
    record->recordClass = kItemRecordClass;
  }
}

void ItemAddSums(EstItem* total, const EstItem& item) {
  total->laborTotal += item.laborTotal;
  total->laborHours += item.laborHours;
  total->matTotal += item.matTotal;
  total->subTotal += item.subTotal;
  total->equipTotal += item.equipTotal;
  total->equipHours += item.equipHours;
  total->otherTotal += item.otherTotal;
  // Summed from the categories rather than taken from item.grandTotal, so a stale grand total does
  // not spread. Labor 100 and material 50 add 150; hours are not money and stay out.
  total->grandTotal += item.laborTotal + item.matTotal + item.subTotal + item.equipTotal + item.otherTotal;
}

void ItemCopySums(EstItem* destination, const EstItem& source) {
  destination->laborTotal = source.laborTotal;
  destination->laborHours = source.laborHours;
  destination->matTotal = source.matTotal;
  destination->subTotal = source.subTotal;
  destination->equipTotal = source.equipTotal;
  destination->equipHours = source.equipHours;
  destination->otherTotal = source.otherTotal;
  // Copied as stored, not summed again as in ItemAddSums.
  destination->grandTotal = source.grandTotal;
}

bool ItemSumsDiffer(const EstItem& a, const EstItem& b) {
  // A NaN in a compared field counts as a difference, even against itself.
  return a.laborTotal != b.laborTotal || a.laborHours != b.laborHours || a.matTotal != b.matTotal ||
         a.subTotal != b.subTotal || a.equipTotal != b.equipTotal || a.equipHours != b.equipHours ||
         a.otherTotal != b.otherTotal || a.grandTotal != b.grandTotal;
}

bool ItemIsEditable(const EstItem& record) {
  if (record.recordType == kItemRecordType) return true;
  // Element 3 is the index into list 43, where 0 is the "(No Assembly)" record.
  return record.recordType == kAssemblyRecordType && record.wbs[3] != 0;
}

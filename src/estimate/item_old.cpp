// Converting the older 440-byte item.
#include "estimate/item_old.h"

#include <cstring>

#include "formula/units.h"
#include "platform/os/text.h"

namespace {

// Sets a unit field from the 4-byte unit name of an older item.
void UnitFromOld(const uint8_t* old, size_t at, UnitField* field) {
  char name[5] = {};
  std::memcpy(name, old + at, 4);
  std::memset(field, 0, sizeof *field);
  UnitFieldSetFromShortName(field, name);
}

// A fixed text field of the older item, cut at `width` bytes.
void TextFromOld(const uint8_t* old, size_t at, size_t width, char* out, size_t size) {
  TextCopyN(out, size, reinterpret_cast<const char*>(old + at), width);
}

}  // namespace

void ItemCodeComplete(char (&code)[6]) {
  code[5] = '\0';
  size_t n = std::strlen(code);
  if (n == 0 || n > 3) return;
  char padded[6] = {'0', '0', '0', '0', '\0', '\0'};
  std::memcpy(padded + (4 - n), code, n);
  std::memcpy(code, padded, sizeof padded);
}

void ItemFromOld(const uint8_t* old, EstItem* item, OldItemNames* names) {
  auto* out = reinterpret_cast<uint8_t*>(item);
  std::memset(item, 0, sizeof *item);
  item->size = kItemRecordSize;
  item->recordType = kItemRecordType;
  item->recordClass = kItemRecordClass;
  std::memcpy(out + offsetof(EstItem, created), old + 16, 4);
  std::memcpy(out + offsetof(EstItem, modified), old + 20, 4);
  std::memcpy(out + offsetof(EstItem, minorSection), old + 24, 4);
  char code[6];
  std::memcpy(code, old + 28, sizeof code);
  ItemCodeComplete(code);
  std::memcpy(item->itemCode, code, sizeof code);
  std::memcpy(out + offsetof(EstItem, quantity), old + 36, 8);
  UnitFromOld(old, 44, &item->takeoffUnit);
  std::memcpy(out + offsetof(EstItem, formulaCode), old + 48, 4);
  std::memcpy(out + offsetof(EstItem, laborMix), old + 52, 12);
  std::memcpy(out + offsetof(EstItem, laborProd), old + 64, 56);  // labor productivity .. material waste
  UnitFromOld(old, 120, &item->matUnit);
  std::memcpy(out + offsetof(EstItem, matConv), old + 124, 48);  // conversion .. subcontractor total
  std::memcpy(out + offsetof(EstItem, equipMix), old + 172, 12);
  std::memcpy(out + offsetof(EstItem, equipProd), old + 184, 48);  // equipment productivity .. other unit price
  UnitFromOld(old, 232, &item->spareUnit);
  std::memcpy(out + offsetof(EstItem, otherTotal), old + 236, 24);  // other total, total unit price, grand total
  TextFromOld(old, 260, 70, item->description, sizeof item->description);
  TextFromOld(old, kOldSupplierOffset, 36, names->supplier, sizeof names->supplier);
  TextFromOld(old, kOldSubcontractorOffset, kOldSubcontractorWidth, names->subcontractor, sizeof names->subcontractor);
  // Drawing, location and the six further codes: lists 47 .. 54.
  std::memcpy(out + offsetof(EstItem, wbs) + 2 * 7, old + 400, 2);
  std::memcpy(out + offsetof(EstItem, wbs) + 2 * 8, old + 402, 2);
  std::memcpy(out + offsetof(EstItem, wbs) + 2 * 9, old + 404, 12);
  std::memcpy(out + offsetof(EstItem, takeoffData), old + 416, 4);
}

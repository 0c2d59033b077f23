// ItemFromDatabase: a new estimate item from an item database record.
#include <cstring>

#include "estimate/item.h"
#include "itemdb/records.h"
#include "platform/os/text.h"

void ItemFromDatabase(EstItem* item, const DbItem& db, uint16_t unitSystem) {
  std::memset(item, 0, sizeof *item);
  item->minorSection = db.minSec;
  // Database texts may fill their field without a NUL: each is cut to its width.
  TextCopyN(item->itemCode, sizeof item->itemCode, db.itemCode, sizeof db.itemCode);
  TextCopyN(item->description, sizeof item->description, db.descrip, sizeof db.descrip);
  item->takeoffUnit = db.takeoffUnit;
  item->formulaCode = db.takeoffCode;
  TextCopyN(item->laborMix, sizeof item->laborMix, db.laborMix, sizeof db.laborMix);
  item->laborProd = db.laborProd;
  item->laborRate = db.laborRate;
  item->matWaste = db.matWaste;
  item->matUnit = db.matUnit;
  item->matConv = db.matConv;
  item->matPrice = db.matPrice;
  item->subUnitPrice = db.subconPrice;
  TextCopyN(item->equipMix, sizeof item->equipMix, db.equipMix, sizeof db.equipMix);
  item->equipProd = db.equipProd;
  item->equipRate = db.equipRate;
  item->spareUnit = db.unusedUnit;
  item->otherUnitPrice = db.otherPrice;
  item->flags = kItemChanged;
  ItemConvertToSystem(item, unitSystem);
}

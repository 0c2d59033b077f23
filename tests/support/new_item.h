// A blank estimate item: zeros with the header of an item record.
#pragma once

#include <cstring>

#include "estimate/item.h"

inline EstItem NewItem() {
  EstItem item;
  std::memset(&item, 0, sizeof item);
  item.size = kItemRecordSize;
  item.recordType = kItemRecordType;
  item.recordClass = kItemRecordClass;
  return item;
}

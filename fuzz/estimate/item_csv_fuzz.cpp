// Reading estimate items from arbitrary CSV bytes: every input is either
// accepted as consistent items or refused with a line and a reason; nothing
// crashes, nothing leaks.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "estimate/item_csv.h"
#include "platform/os/mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EstItem* items = nullptr;
  long count = 0;
  ItemCsvError error;
  std::memset(&error, 0x55, sizeof error);
  long before = MemLiveBlocks();
  Code c = ItemCsvRead(reinterpret_cast<const char*>(data), size, 1, 200, &items, &count, &error);
  if (c == kDone) {
    if (count < 0 || count > 200 || (count == 0) != (items == nullptr)) std::abort();
    for (long i = 0; i < count; ++i) {
      const EstItem& it = items[i];
      if (it.size != kItemRecordSize || it.recordType != kItemRecordType || it.flags != 0) std::abort();
      double sum = it.laborTotal + it.matTotal + it.subTotal + it.equipTotal + it.otherTotal;
      // Exact: the same sum in the same order, unless a NaN came from inf - inf.
      if (it.grandTotal != sum && sum == sum) std::abort();
      if (std::memchr(it.description, 0, sizeof it.description) == nullptr) std::abort();
    }
    MemFree(items);
  } else if (c == kNotDone) {
    if (items || count != 0 || error.line < 1) std::abort();
    size_t len = strnlen(error.reason, sizeof error.reason);
    if (len == 0 || len == sizeof error.reason) std::abort();
  } else if (c != kOutOfMemory) {
    std::abort();
  }
  if (MemLiveBlocks() != before) std::abort();
  return 0;
}

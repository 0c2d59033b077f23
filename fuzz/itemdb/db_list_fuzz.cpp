// List entries from arbitrary record bytes: the first byte chooses the list
// kind, the rest are the entries. Sorting (by name, and the takeoff setting
// that drops Hidden formulas), the shown texts and the cost mark of every
// entry must answer without reading past an entry; the sorted order is a
// permutation of a subset of the entries and is ordered by name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "itemdb/db_list.h"
#include "platform/os/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int16_t kind = static_cast<int16_t>(data[0] % kListKindCount);
  // Each entry in a block of its own, so a read past it is caught.
  std::vector<uint8_t> bytes(data + 1, data + size);
  DbList list;
  DbListFromBytes(&list, kind, bytes.data(), bytes.size());
  const uint8_t settings[] = {0, kListSortByName, kListSortTakeoff};
  for (uint8_t setting : settings) {
    DbListSort(&list, setting);
    int32_t n = DbListShownCount(list);
    if (n > DbListCount(list)) std::abort();
    std::vector<uint8_t> seen(static_cast<size_t>(DbListCount(list)), 0);
    char prev[80] = "";
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* e = DbListEntry(list, i);
      if (!e) std::abort();
      size_t at = static_cast<size_t>(e - list.entries.data()) / list.keptSize;
      if (seen[at]++) std::abort();
      std::vector<uint8_t> copy(e, e + list.keptSize);
      char first[16], name[80];
      DbListEntryTexts(list, copy.data(), first, sizeof first, name, sizeof name);
      if (std::strlen(name) >= sizeof name || std::strlen(first) >= sizeof first) std::abort();
      if (DbListCostMark(list, copy.data()) > 31) std::abort();
      if ((setting & kListSortByName) && i > 0 && TextCompareNoCase(prev, name) > 0) std::abort();
      std::memcpy(prev, name, sizeof prev);
    }
    if (setting == 0 && n != DbListCount(list)) std::abort();
  }
  return 0;
}

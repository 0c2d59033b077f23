// Work-breakdown list entries and default list names.
#include "estimate/list_entry.h"

#include <cstdio>
#include <cstring>

#include "platform/os/text.h"

namespace {

// Indexed by list number - 40. These names are stored in estimate files as the
// display names of new lists: do not change them.
constexpr const char* kDefaultNames[kLastListType - kFirstListType + 1] = {
    "Reserved0", "Reserved1", "Reserved2", "Assembly", "Reserved4", "Supplier", "Subcontractor", "Drawing",
    "Location",  "Wbs1",      "Wbs2",      "Wbs3",     "Wbs4",      "Wbs5",     "Wbs6",          "Wbs7",
};

}  // namespace

ListEntry ListEntryMake(int16_t listType, const char* name) {
  ListEntry e;
  std::memset(&e, 0, sizeof e);
  e.size = kListEntrySize;
  e.recordType = listType;
  e.listType = listType;
  TextCopy(e.name, sizeof e.name, name);
  return e;
}

void ListDefaultName(int listType, char* out, size_t size) {
  if (listType >= kFirstListType && listType <= kLastListType) {
    TextCopy(out, size, kDefaultNames[listType - kFirstListType]);
  } else {
    std::snprintf(out, size, "Type%d", listType);
  }
}

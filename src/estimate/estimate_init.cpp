// EstimateInitialize and the creation of work-breakdown lists.
#include "estimate/estimate_init.h"

#include <cstring>

#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// Creates the tables an estimate starts with, and single lists on request. Each new list is seeded
// with one record, so that index 0, which a zeroed item code holds, has an entry to refer to. A
// failure stops the work at once and leaves the tables already created in place.
bool IsListType(int16_t t) { return (t >= kFirstListType && t <= kLastListType) || (t >= 64 && t <= 66); }

}  // namespace

Code EstimateListCreate(EstFileHandle* h, int16_t listType, const char* name) {
  if (!IsListType(listType)) return kNotDone;
  // Tested before TableEnsure, since going on with an existing list would rename it and append a
  // second first entry.
  if (TableExists(h, kTableLists, listType)) return kAlreadyDone;
  if (Code c = TableEnsure(h, kTableLists, listType); CodeIsFailure(c)) return c;
  char defaultName[kListNameSize];
  if (!name || !*name) {
    ListDefaultName(listType, defaultName, sizeof defaultName);
    name = defaultName;
  }
  if (Code c = TableNameSet(h, listType, name); CodeIsFailure(c)) return c;
  int32_t first = 0;
  if (listType == kAssemblyListType) {
    // List 43 holds whole item records, not ListEntry ones. Zeroing leaves wbs[3] at 0, which is
    // what makes ItemIsEditable refuse this record.
    EstItem none;
    std::memset(&none, 0, sizeof none);
    ItemClearSums(&none, kAssemblyRecordType);
    std::strcpy(none.description, kNoAssemblyName);
    return RecordsAppend(h, kTableLists, listType, 1, &none, sizeof none, &first);
  }
  ListEntry entry = ListEntryMake(listType, kUnassignedEntryName);
  return RecordsAppend(h, kTableLists, listType, 1, &entry, sizeof entry, &first);
}

namespace {

[[nodiscard]] Code TablesMake(EstFileHandle* h) {
  if (Code c = TableEnsure(h, kTableInfo, kTypeTableInfo); CodeIsFailure(c)) return c;
  if (Code c = TableEnsure(h, kTableLists, kTypeItem); CodeIsFailure(c)) return c;
  if (Code c = EstimateListCreate(h, kLocationListType, "Location"); CodeIsFailure(c)) return c;
  if (Code c = EstimateListCreate(h, kAssemblyListType, "Assembly"); CodeIsFailure(c)) return c;
  return kDone;
}

}  // namespace

// One bulk session: the records go to the file as they are made and the four
// tables are listed by one flush at the end (two commits in all), instead of
// a flush and commit for each table and record. A crash before that flush
// leaves a file without the tables, which is only ever a new file.
Code EstimateInitialize(EstFileHandle* h) {
  EstFileBulkBegin(h);
  Code c = TablesMake(h);
  Code end = EstFileBulkEnd(h);
  return CodeIsFailure(c) ? c : end;
}

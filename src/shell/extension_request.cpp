/*
 * Answers the record requests that extension modules make against the open estimate.
 * ExtensionRequestServe copies the request block, checks or fills in its estimate handle, and
 * passes the copy to the reading, naming and combo box helpers. Writing gets the block itself,
 * because the index of an appended record goes back to the module there. The result is a code, a
 * list number or a combo box position, depending on the request.
 */
#include "shell/extension_request.h"

#include <cstring>

#include "estimate/est_list.h"
#include "estimate/estimate_init.h"
#include "estimate/list_entry.h"
#include "platform/os/code.h"
#include "platform/os/text.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"

namespace {

constexpr int16_t kLastWbsList = 55;
constexpr int16_t kLastNamedList = 54;  // lists a name can be given to by request 4
constexpr int16_t kFirstTakeoffData = 64, kLastTakeoffData = 66;

bool IsWbsList(int16_t type) { return type >= kFirstListType && type <= kLastWbsList; }
bool IsTakeoffData(int16_t type) { return type >= kFirstTakeoffData && type <= kLastTakeoffData; }

// The module's name text, bounded by the block's size and the list name width.
void NameFrom(const TarvikRequest& r, char* out, size_t size) {
  out[0] = '\0';
  if (r.buffer && r.size > 0) TextCopyN(out, size, static_cast<const char*>(r.buffer), r.size);
}

int32_t Read(EstFileHandle* h, const TarvikRequest& r) {
  if (!r.buffer) return kNotDone;
  if (r.table == kTableLists && IsWbsList(r.type) && r.index == 0) {
    // The list's entry 0 as the module wants to see it: named after the list.
    if (r.size < kListEntrySize) return kNotDone;
    char name[kListNameSize];
    if (Code c = EstimateListName(h, r.type, name, sizeof name); c != kDone) return c;
    uint8_t* out = static_cast<uint8_t*>(r.buffer);
    // Entry 0 is built here, not read: size at byte 0, type at 8, name from 16 and the type again
    // at 52. The other bytes stay as the module left them.
    int32_t size = kListEntrySize;
    int16_t type = r.type;
    std::memcpy(out + 0, &size, sizeof size);
    std::memcpy(out + 8, &type, sizeof type);
    std::memcpy(out + 52, &type, sizeof type);
    TextCopy(reinterpret_cast<char*>(out + 16), kListNameSize, name);
    return kDone;
  }
  return RecordRead(h, r.table, r.type, r.index, r.buffer, r.size);
}

int32_t Write(EstFileHandle* h, TarvikRequest* block) {
  TarvikRequest r = *block;
  if (!r.buffer || r.size < kRecordHeaderSize) return kNotDone;
  bool list = IsWbsList(r.type) || IsTakeoffData(r.type);
  if (list && r.table == kTableLists) {
    if (Code c = EstimateListCreate(h, r.type, nullptr); CodeIsFailure(c)) return c;
  }
  bool append = list && r.index == 0;
  if (!append) {
    RecordHeader stored;
    // A record that cannot be read, or is smaller than the new one, is not overwritten: with 80
    // bytes stored and 100 sent the data is appended, with 100 stored and 80 sent it is written in
    // place.
    append = RecordRead(h, r.table, r.type, r.index, &stored, sizeof stored) != kDone || stored.size < r.size;
  }
  if (!append) return RecordWrite(h, r.table, r.type, r.index, r.buffer, r.size);
  int32_t index = 0;
  if (Code c = RecordsAppend(h, r.table, r.type, 1, r.buffer, r.size, &index); c != kDone) return c;
  // The module must go on with this index, as the one it sent does not name the record just added.
  block->index = index;
  return kDone;
}

int32_t ListByName(EstFileHandle* h, const TarvikRequest& r) {
  char name[kListNameSize];
  NameFrom(r, name, sizeof name);
  if (IsTakeoffData(r.type)) {
    Code c = EstimateListCreate(h, r.type, name);
    return c == kAlreadyDone ? 0 : c;
  }
  if (!IsWbsList(r.type)) return 0;
  char listName[kListNameSize];
  for (int16_t t = kFirstListType; t <= kLastNamedList; ++t)
    if (EstimateListName(h, t, listName, sizeof listName) == kDone && TextCompareNoCase(listName, name) == 0) return t;
  int16_t at = 0;
  // The wanted number is taken when it has no name yet, else the lowest unnamed one: with 40 named
  // and 43 the first without a name, the list becomes 43.
  if (EstimateListName(h, r.type, listName, sizeof listName) != kDone) {
    at = r.type;
  } else {
    for (int16_t t = kFirstListType; t <= kLastNamedList && !at; ++t)
      if (EstimateListName(h, t, listName, sizeof listName) != kDone) at = t;
  }
  if (!at) return 0;
  return EstimateListCreate(h, at, name) == kDone ? at : 0;
}

int32_t ComboFill(EstFileHandle* h, const TarvikRequest& r, ExtensionComboAdd add, void* ctx) {
  if (!IsWbsList(r.type) || !add) return 0;
  int32_t last = -1;
  int32_t count = TableCount(h, kTableLists, r.type);
  // Entry 0 describes the list itself, so filling starts at 1. The entry number goes along as item
  // data because entries without text are skipped, so positions in the box can differ from it.
  for (int32_t i = 1; i < count && i <= INT16_MAX; ++i) {
    char text[kListNameSize + 1];
    if (EstimateListEntryText(h, r.type, static_cast<int16_t>(i), text, sizeof text) != kDone) continue;
    int32_t at = add(ctx, r.combo, text, i);
    if (at < 0) break;
    last = at;
  }
  return last;
}

}  // namespace

int32_t ExtensionRequestServe(EstFileHandle* open, unsigned type, TarvikRequest* block, ExtensionComboAdd add,
                              void* ctx) {
  if (!block) return kFirstMessage;
  TarvikRequest r;
  std::memcpy(&r, block, sizeof r);
  // Only the open estimate is served: a module cannot hand in an address
  // of its own making.
  if (r.estimate && r.estimate != open) return kNotDone;
  if (!open) return 0;
  if (!r.estimate) {
    r.estimate = open;
    // Write reads the block again, so the handle has to be stored there as well as in the copy.
    std::memcpy(block, &r, sizeof r);
  }
  switch (type) {
    case TARVIK_REQUEST_READ:
      return Read(open, r);
    case TARVIK_REQUEST_WRITE:
      return Write(open, block);
    case TARVIK_REQUEST_DELETE:
      return RecordDelete(open, r.table, r.type, r.index);
    case TARVIK_REQUEST_LIST_BY_NAME:
      return ListByName(open, r);
    case TARVIK_REQUEST_FILL_COMBO:
      return ComboFill(open, r, add, ctx);
    default:
      return 0;
  }
}

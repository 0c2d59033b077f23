/*
 * Loads the assembly behind an estimate row and answers questions about it from the raw bytes of
 * its buffer. The row's list entry gives the code, and the code finds the assembly in the item
 * database. The readers take the bytes with their size, and check member numbers against
 * TakeoffAssemblyMembers before touching a slot. Number 0 stands for the assembly itself and
 * members count from 1.
 */
#include "takeoff/takeoff_assembly.h"

#include <algorithm>
#include <cstring>

#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"
#include "store/est_format.h"
#include "store/record.h"

Code TakeoffAssemblyRead(EstFileHandle* h, int16_t index, AssemblyBuffer** out) {
  *out = nullptr;
  if (!h || index <= 0) return kMsgItemAssemblyNotFound;
  EstItem row;
  if (RecordRead(h, kTableLists, kAssemblyListType, index, &row, sizeof row) != kDone) return kMsgItemAssemblyNotFound;
  // One byte longer than the field, leaving room for a terminator when the code fills it.
  char code[sizeof row.itemCode + 1];
  TextCopyN(code, sizeof code, row.itemCode, sizeof row.itemCode);
  // A buffer without a code would read the first assembly of the database.
  if (!code[0]) return kMsgItemAssemblyNotFound;
  AssemblyBuffer* buffer = nullptr;
  if (AssemblyBufferCreate(&buffer) != kDone) return kMsgItemAssemblyNotFound;
  // The call gets the pointer's address, so the pointer as it stands afterwards is the one to free
  // or hand out.
  if (AssemblyReadByCode(&buffer, code) != kDone) {
    AssemblyBufferFree(buffer);
    return kMsgItemAssemblyNotFound;
  }
  *out = buffer;
  return kDone;
}

size_t TakeoffAssemblyBytes(const AssemblyBuffer& buffer) {
  int32_t capacity;
  std::memcpy(&capacity, reinterpret_cast<const uint8_t*>(&buffer) + offsetof(AssemblyBuffer, capacity),
              sizeof capacity);
  // A negative capacity counts as 0; cast to size_t as it is, it would become a huge size.
  return sizeof(AssemblyBuffer) + static_cast<size_t>(std::max(capacity, 0)) * sizeof(DbAssyMember);
}

int TakeoffAssemblyMembers(const uint8_t* buffer, size_t size) {
  if (!buffer || size < sizeof(AssemblyBuffer)) return 0;
  int32_t count;
  std::memcpy(&count, buffer + offsetof(AssemblyBuffer, memberCount), sizeof count);
  size_t slots = (size - sizeof(AssemblyBuffer)) / sizeof(DbAssyMember);
  int32_t capacity;
  std::memcpy(&capacity, buffer + offsetof(AssemblyBuffer, capacity), sizeof capacity);
  // The smallest bound wins: a count of 12 with a capacity of 10 and bytes for 8 slots gives 8.
  // The slots are capped before they are narrowed to long, and a negative count or capacity ends
  // as 0.
  long held = std::min<long>({count, capacity, static_cast<long>(std::min<size_t>(slots, 0x7FFF))});
  return held > 0 ? static_cast<int>(held) : 0;
}

void TakeoffAssemblyText(const uint8_t* buffer, size_t size, int n, char* out, size_t outSize) {
  if (outSize == 0) return;
  out[0] = '\0';
  if (!buffer || size < sizeof(AssemblyBuffer) || n < 0 || n > TakeoffAssemblyMembers(buffer, size)) return;
  if (n == 0) {
    const uint8_t* name = buffer + offsetof(AssemblyBuffer, record) + offsetof(DbAssembly, name);
    TextCopyN(out, outSize, reinterpret_cast<const char*>(name), sizeof(DbAssembly::name));
    return;
  }
  // Slots follow the head directly, so member 1 is in slot 0.
  const uint8_t* member = buffer + sizeof(AssemblyBuffer) + static_cast<size_t>(n - 1) * sizeof(DbAssyMember);
  TextCopyN(out, outSize, reinterpret_cast<const char*>(member + offsetof(DbAssyMember, descrip)),
            sizeof(DbAssyMember::descrip));
}

Code TakeoffAssemblyMember(uint8_t* buffer, size_t size, int n, AssemblyFormulaImage* out) {
  // Cleared first, so a caller that gets kNotFound holds an image of zeros.
  std::memset(out, 0, sizeof *out);
  if (!buffer || size < sizeof(AssemblyBuffer) || n < 0 || n > TakeoffAssemblyMembers(buffer, size)) return kNotFound;
  auto* assembly = reinterpret_cast<AssemblyBuffer*>(buffer);
  // This changes the buffer, which is why it is not const here; the image must be copied after it
  // to be member n's.
  if (AssemblyMemberMakeCurrent(assembly, n) != kDone) return kNotFound;
  std::memcpy(out, buffer + offsetof(AssemblyBuffer, image), sizeof *out);
  return kDone;
}

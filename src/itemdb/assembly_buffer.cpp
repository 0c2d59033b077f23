// The assembly buffer: reading an assembly with its members, and moving its
// formulas in and out of the current image.
#include "itemdb/assembly_buffer.h"

#include <cstring>

#include "formula/formula_image.h"
#include "itemdb/item_db_open.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

// Loads assemblies by their A_CODE key into one block that can be reallocated, and edits them
// there. A read places the key cursor from the remembered code, copies the record into the head,
// then walks the member set into the slots behind it, adding slots as needed. Formulas pass
// through the image: one call builds it for a member number, a later one stores it back under the
// number the image carries. A read or an append may move the block, so pointers to it or to a
// member must be fetched again afterwards.
[[nodiscard]] Code StatusCode(DbStatus s) { return s == kDbNotOpen ? kMsgNoDatabase : kMsgDatabaseReadFailed; }

uint8_t* Slots(AssemblyBuffer* b) { return reinterpret_cast<uint8_t*>(b) + sizeof(AssemblyBuffer); }
const uint8_t* Slots(const AssemblyBuffer& b) { return reinterpret_cast<const uint8_t*>(&b) + sizeof(AssemblyBuffer); }

// Places the key cursor of A_CODE on the assembly the move reaches. A failed
// move to the next or last record is 533, to the previous or first 534.
[[nodiscard]] Code KeyMove(const AssemblyBuffer& b, int move) {
  char code[sizeof b.lastCode];
  std::memcpy(code, b.lastCode, sizeof code);
  auto moved = [](DbStatus s, Code end) -> Code {
    if (s == kDbOkay) return kDone;
    return s == kDbEnd ? end : StatusCode(s);
  };
  // Last is tested before the empty code, so it works without a remembered one. First and an empty
  // code then share a path: Next on a new buffer lands on the first assembly, and in an empty
  // database it gives 534.
  if (move >= kAssemblyLast) return moved(DbKeyLast(kDbFirst, A_CODE), kMsgNoNextRecord);
  if (move <= kAssemblyFirst || code[0] == '\0') return moved(DbKeyFirst(kDbFirst, A_CODE), kMsgNoPreviousRecord);
  // Next and Previous are relative to the key cursor, so the remembered code has to be found
  // first. A reread is this find alone.
  if (DbStatus s = DbKeyFind(kDbFirst, A_CODE, code); s != kDbOkay)
    return s == kDbNotFound ? kMsgRecordNotFound : StatusCode(s);
  if (move == kAssemblyNext) return moved(DbKeyNext(kDbFirst, A_CODE), kMsgNoNextRecord);
  if (move == kAssemblyPrevious) return moved(DbKeyPrevious(kDbFirst, A_CODE), kMsgNoPreviousRecord);
  return kDone;
}

// One more member slot; *buffer may move. 65288 leaves the block as it was.
[[nodiscard]] Code SlotAdd(AssemblyBuffer** buffer) {
  AssemblyBuffer* b = *buffer;
  int32_t capacity = b->capacity;
  // Growing from one slot to two asks for 2596 + 2 * 192 = 2980 bytes.
  size_t bytes = sizeof(AssemblyBuffer) + (static_cast<size_t>(capacity) + 1) * sizeof(DbAssyMember);
  void* grown = MemRealloc(b, bytes);
  if (!grown) return kOutOfMemoryAssembly;
  b = static_cast<AssemblyBuffer*>(grown);
  // Only the added slot is zeroed; the ones before it keep their members.
  std::memset(Slots(b) + static_cast<size_t>(capacity) * sizeof(DbAssyMember), 0, sizeof(DbAssyMember));
  b->capacity = capacity + 1;
  *buffer = b;
  return kDone;
}

// The members of the current assembly, in set order, into consecutive slots.
[[nodiscard]] Code MembersRead(AssemblyBuffer** buffer) {
  (*buffer)->memberCount = 0;
  // The assembly KeyMove placed becomes the owner of the set, and the walk below runs over that
  // owner's members.
  if (DbStatus s = DbOwnerMake(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER); s != kDbOkay)
    return s == kDbNotOpen ? kMsgNoDatabase : kMsgSetOwnerFailed;
  int32_t count = 0;
  for (DbStatus s = DbMemberFirst(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER); s != kDbEnd;
       s = DbMemberNext(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER)) {
    if (s != kDbOkay) return StatusCode(s);
    // The slot is secured before the member is read, and its address is taken from *buffer again
    // because SlotAdd may have moved the block. The count rises only after the copy, so a failure
    // part way leaves a valid, shorter list.
    if ((*buffer)->capacity <= count)
      if (Code c = SlotAdd(buffer); c != kDone) return c;
    DbAssyMember member;
    if (DbStatus r = DbRecordRead(kDbFirst, &member, sizeof member); r != kDbOkay) return StatusCode(r);
    std::memcpy(Slots(*buffer) + static_cast<size_t>(count) * sizeof member, &member, sizeof member);
    (*buffer)->memberCount = ++count;
  }
  return kDone;
}

}  // namespace

Code AssemblyBufferCreate(AssemblyBuffer** out) {
  *out = static_cast<AssemblyBuffer*>(MemAllocZero(kAssemblyBufferInitialBytes));
  if (!*out) return kOutOfMemoryAssembly;
  (*out)->capacity = 1;
  return kDone;
}

void AssemblyBufferFree(AssemblyBuffer* buffer) { MemFree(buffer); }

void AssemblyBufferClear(AssemblyBuffer* buffer) {
  int32_t capacity = buffer->capacity;
  int32_t count = buffer->assemblyCount;
  // Only the fixed head is zeroed. The capacity has to survive because it describes the real size
  // of the block; old slot bytes are out of reach once the member count is 0.
  std::memset(buffer, 0, sizeof *buffer);
  buffer->capacity = capacity;
  buffer->assemblyCount = count;
}

void AssemblyBufferCode(const AssemblyBuffer& buffer, char (&out)[7]) {
  TextCopyN(out, sizeof out, buffer.lastCode, TextFieldLength(buffer.lastCode, sizeof buffer.lastCode));
}

void AssemblyBufferSetCode(AssemblyBuffer* buffer, const char* code) {
  // The zeroed local gives both copies the same zero-filled tail after a short code, and lets
  // `code` point into the buffer's own fields.
  char text[sizeof buffer->lastCode] = {};
  TextCopy(text, sizeof text, code);
  std::memcpy(buffer->lastCode, text, sizeof text);
  std::memcpy(buffer->record.code, text, sizeof text);
}

int32_t AssemblyMemberCount(const AssemblyBuffer& buffer) {
  int32_t n = buffer.memberCount;
  int32_t capacity = buffer.capacity;
  // With a capacity of 3, a count of -1 gives 0 and a count of 7 gives 3, so a bad count cannot
  // lead past the block.
  if (n < 0) return 0;
  return n > capacity ? (capacity > 0 ? capacity : 0) : n;
}

DbAssyMember* AssemblyMember(AssemblyBuffer* buffer, int32_t n) {
  if (n < 1 || n > AssemblyMemberCount(*buffer)) return nullptr;
  return reinterpret_cast<DbAssyMember*>(Slots(buffer) + static_cast<size_t>(n - 1) * sizeof(DbAssyMember));
}

const DbAssyMember* AssemblyMember(const AssemblyBuffer& buffer, int32_t n) {
  if (n < 1 || n > AssemblyMemberCount(buffer)) return nullptr;
  return reinterpret_cast<const DbAssyMember*>(Slots(buffer) + static_cast<size_t>(n - 1) * sizeof(DbAssyMember));
}

Code AssemblyMemberAppend(AssemblyBuffer** buffer, const DbAssyMember& member) {
  // `member` must not refer to a slot of this block: SlotAdd may move the block before the copy
  // below is made.
  int32_t count = AssemblyMemberCount(**buffer);
  if ((*buffer)->capacity <= count)
    if (Code c = SlotAdd(buffer); c != kDone) return c;
  std::memcpy(Slots(*buffer) + static_cast<size_t>(count) * sizeof member, &member, sizeof member);
  (*buffer)->memberCount = count + 1;
  return kDone;
}

Code AssemblyMemberRemove(AssemblyBuffer* buffer, int32_t n) {
  int32_t count = AssemblyMemberCount(*buffer);
  if (n < 1 || n > count) return kNotFound;
  uint8_t* at = Slots(buffer) + static_cast<size_t>(n - 1) * sizeof(DbAssyMember);
  // The ranges overlap, hence memmove. Removing member 2 of 5 moves three slots down by one, and
  // the fifth slot, now spare, is zeroed.
  std::memmove(at, at + sizeof(DbAssyMember), static_cast<size_t>(count - n) * sizeof(DbAssyMember));
  std::memset(Slots(buffer) + static_cast<size_t>(count - 1) * sizeof(DbAssyMember), 0, sizeof(DbAssyMember));
  buffer->memberCount = count - 1;
  return kDone;
}

Code AssemblyRead(AssemblyBuffer** buffer, int move) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  if (Code c = KeyMove(**buffer, move); c != kDone) return c;
  // Read into a local first, so that a failed read leaves the buffer's assembly as it was.
  DbAssembly record;
  if (DbStatus s = DbRecordRead(kDbFirst, &record, sizeof record); s != kDbOkay) return StatusCode(s);
  AssemblyBuffer* b = *buffer;
  std::memcpy(&b->record, &record, sizeof record);
  std::memcpy(b->lastCode, record.code, sizeof b->lastCode);
  b->dirty = 0;
  // The head already holds the new record here, so a failure among the members leaves it with
  // those read so far. `b` may be stale after this call.
  return MembersRead(buffer);
}

Code AssemblyReadByCode(AssemblyBuffer** buffer, const char* code) {
  AssemblyBufferSetCode(*buffer, code);
  return AssemblyRead(buffer, kAssemblyReread);
}

Code AssemblyMemberMakeCurrent(AssemblyBuffer* buffer, int32_t n) {
  if (n == 0) {
    AssemblyImageMake(buffer->record, nullptr, 0, &buffer->image);
    return kDone;
  }
  const DbAssyMember* member = AssemblyMember(buffer, n);
  if (!member) return kNotFound;
  AssemblyImageMake(buffer->record, member, n, &buffer->image);
  return kDone;
}

Code AssemblyCurrentStore(AssemblyBuffer* buffer) {
  // The image says where it belongs: 0 is the assembly and leaves `member` null, any other value
  // must still name a member.
  int32_t n = buffer->image.code;
  DbAssyMember* member = nullptr;
  if (n != 0 && !(member = AssemblyMember(buffer, n))) return kNotFound;
  if (Code c = AssemblyImageStore(buffer->image, &buffer->record, member); c != kDone) return c;
  buffer->dirty = 1;
  return kDone;
}

Code AssemblyCount(int32_t* count) {
  *count = 0;
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  // Counted in a local, so that *count stays 0 when the walk fails part way.
  int32_t n = 0;
  for (DbStatus s = DbRecordFirst(kDbFirst, R_ASSEMBLY); s != kDbEnd; s = DbRecordNext(kDbFirst, R_ASSEMBLY)) {
    if (s != kDbOkay) return StatusCode(s);
    ++n;
  }
  *count = n;
  return kDone;
}

// The assembly buffer: one assembly of the item database held in memory with
// its members, the formula currently worked on (the assembly formula or one
// member expression) and a text area, in one movable block.
//
// The block is a fixed head followed by the member slots; it starts with one
// slot (2788 bytes) and grows by one 192-byte slot whenever a read needs
// another. Growing may move it: every function that can grow the block takes
// the owner's pointer and updates it. The takeoff pane keeps the pointer in
// its state, so extension modules see this layout: do not reorder it.
//
//   OFFSET SIZE KIND                  FIELD
//      0    6   text[6]               lastCode       code as last read; empty for a new assembly
//      6    2   16-bit                dirty          1 after a change not yet saved
//      8    4   long                  assemblyCount  R_ASSEMBLY records, kept by the caller
//     12  776   DbAssembly            record         the R_ASSEMBLY buffer
//    788  776   AssemblyFormulaImage  image          the current formula (a FormulaRecord in
//                                                    the pane's plain-formula mode)
//   1564 1024   bytes                 text           formula text, or one item record
//   2588    4   long                  capacity       member slots in the block
//   2592    4   long                  memberCount    members held, member 1 in slot 0
//   2596  192n  DbAssyMember[]        members
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/formula_format.h"
#include "itemdb/records.h"
#include "platform/os/code.h"

struct AssemblyBuffer {
  char lastCode[6];
  int16_t dirty;
  int32_t assemblyCount;
  DbAssembly record;
  AssemblyFormulaImage image;
  uint8_t text[1024];
  int32_t capacity;
  int32_t memberCount;
} __attribute__((packed));
static_assert(sizeof(AssemblyBuffer) == 2596);
static_assert(offsetof(AssemblyBuffer, dirty) == 6 && offsetof(AssemblyBuffer, assemblyCount) == 8);
static_assert(offsetof(AssemblyBuffer, record) == 12 && offsetof(AssemblyBuffer, image) == 788);
static_assert(offsetof(AssemblyBuffer, text) == 1564 && offsetof(AssemblyBuffer, capacity) == 2588);
static_assert(offsetof(AssemblyBuffer, memberCount) == 2592);
static_assert(sizeof(FormulaRecord) <= sizeof(AssemblyFormulaImage), "the image area also holds a takeoff formula");
// The record, the image and the member slots are reached in place: their
// types are packed, so any address is aligned for them.
static_assert(alignof(DbAssembly) == 1 && alignof(AssemblyFormulaImage) == 1 && alignof(DbAssyMember) == 1);

inline constexpr size_t kAssemblyBufferInitialBytes = sizeof(AssemblyBuffer) + sizeof(DbAssyMember);  // 2788

// Moves of AssemblyRead, in A_CODE order.
inline constexpr int kAssemblyReread = 0;
inline constexpr int kAssemblyNext = 1;
inline constexpr int kAssemblyPrevious = -1;
inline constexpr int kAssemblyLast = 2;    // and any larger move
inline constexpr int kAssemblyFirst = -2;  // and any smaller move

// A new empty buffer with one member slot in *out. 0, or 65288 (nothing
// allocated). Freed with AssemblyBufferFree.
[[nodiscard]] Code AssemblyBufferCreate(AssemblyBuffer** out);
// Null is allowed.
void AssemblyBufferFree(AssemblyBuffer* buffer);
// Empties the buffer: no code, a zero record, no members, the image cleared,
// not dirty. The block keeps its size and the assembly count.
void AssemblyBufferClear(AssemblyBuffer* buffer);

// The remembered code as text (at most 5 characters) into `out`.
void AssemblyBufferCode(const AssemblyBuffer& buffer, char (&out)[7]);
// Sets the remembered code and A_CODE to `code` (cut to 5 characters), so that
// a read with kAssemblyReread loads that assembly.
void AssemblyBufferSetCode(AssemblyBuffer* buffer, const char* code);

// Members held, bounded by the slots the block has.
int32_t AssemblyMemberCount(const AssemblyBuffer& buffer);
// Member n (1-based); null when n is not 1..AssemblyMemberCount.
DbAssyMember* AssemblyMember(AssemblyBuffer* buffer, int32_t n);
const DbAssyMember* AssemblyMember(const AssemblyBuffer& buffer, int32_t n);

// Appends a copy of `member` as the new last member; *buffer may move.
// 0, or 65288 with nothing changed.
[[nodiscard]] Code AssemblyMemberAppend(AssemblyBuffer** buffer, const DbAssyMember& member);
// Removes member n; the following members move up. kNotFound when there is
// no member n.
[[nodiscard]] Code AssemblyMemberRemove(AssemblyBuffer* buffer, int32_t n);

// Reads an assembly and its members into *buffer. Move kAssemblyReread, Next
// and Previous start from the buffer's code (a buffer without code reads the
// first assembly whatever the move); Last and First ignore it. On success the
// remembered code is the record's, the dirty flag is clear and the members are
// those of the record in set order.
// 0; 513 when the buffer's code is not in the database; 533 no next (or no
// last) assembly, 534 no previous (or no first): the buffer is unchanged then;
// 562 with no database open; 521 when the record or a member cannot be read;
// 522 when the record cannot own its members; 65288 when the block cannot grow
// (the members read so far stay, *buffer is still valid).
[[nodiscard]] Code AssemblyRead(AssemblyBuffer** buffer, int move);
// AssemblyBufferSetCode, then AssemblyRead with kAssemblyReread.
[[nodiscard]] Code AssemblyReadByCode(AssemblyBuffer** buffer, const char* code);

// Builds the current formula image: the assembly formula for n 0, member n's
// expression for n 1..AssemblyMemberCount. 0; kNotFound for any other n (the
// image is left as it was).
[[nodiscard]] Code AssemblyMemberMakeCurrent(AssemblyBuffer* buffer, int32_t n);

// Writes the current image back into the assembly (image code 0) or member n,
// the variables always into the assembly, and sets the dirty flag. 0; 614 when
// the called-formula list does not fit, 616 when the stream does not: nothing
// changes then; kNotFound when the image's code names no member.
[[nodiscard]] Code AssemblyCurrentStore(AssemblyBuffer* buffer);

// The number of R_ASSEMBLY records in the open database. 0 with *count set;
// 562 with no database open; 521 when the walk fails.
[[nodiscard]] Code AssemblyCount(int32_t* count);

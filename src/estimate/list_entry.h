// Work-breakdown list entries and the default names of the estimate's lists.
//
// The lists are tables (2, t) of the estimate file for t = 40..55 (43 holds
// whole assembly records instead of entries) and the takeoff data tables 64..66.
// Entry 0 of every list is the placeholder "(Unassigned)".
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int16_t kFirstListType = 40;
inline constexpr int16_t kLastListType = 55;
inline constexpr int16_t kLocationListType = 48;
inline constexpr int16_t kAssemblyListType = 43;
inline constexpr int32_t kListEntrySize = 64;
inline constexpr size_t kListNameSize = 36;  // 35 characters and NUL

inline constexpr char kUnassignedEntryName[] = "(Unassigned)";
inline constexpr char kNoAssemblyName[] = "(No Assembly)";

// One list entry (64 bytes, record type = the list's table number).
struct ListEntry {
  int32_t size;              // 0   64
  int16_t flags;             // 4   0
  int16_t zero6;             // 6
  int16_t recordType;        // 8   the list's table number
  int16_t recordClass;       // 10  0
  uint8_t zero12[4];         // 12
  char name[kListNameSize];  // 16  at most 35 characters, NUL-terminated
  int16_t listType;          // 52  the list's table number again
  uint8_t zero54[10];        // 54
} __attribute__((packed));
static_assert(sizeof(ListEntry) == kListEntrySize);
static_assert(offsetof(ListEntry, flags) == 4 && offsetof(ListEntry, recordType) == 8);
static_assert(offsetof(ListEntry, recordClass) == 10 && offsetof(ListEntry, name) == 16);
static_assert(offsetof(ListEntry, listType) == 52 && offsetof(ListEntry, zero54) == 54);

// An entry of list `listType` named `name` (cut to 35 characters); every other byte 0.
ListEntry ListEntryMake(int16_t listType, const char* name);

// The name a list gets when it is created without one: "Reserved0",
// "Assembly", "Location", "Wbs1" ... for 40..55, "Type%d" for any other number.
// Writes at most `size` bytes including the NUL.
void ListDefaultName(int listType, char* out, size_t size);

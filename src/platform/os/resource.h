// The program's resources other than the string table (menus, dialog
// templates, accelerator tables, images, data such as the built-in
// filters), compiled from the resource script into the binary, and the
// lookup by type and name.
//
// A type or name is either a number (written MAKEINTRESOURCE(n)) or a text
// matched without regard to case, as in the classic calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/resource_format.h"

#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) (reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<uint16_t>(i))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#endif

// One compiled resource; the table is sorted by type, then name.
struct ResourceEntry {
  uint16_t typeId;            // kRes... or 0 for a named type
  const char* typeName;       // named type in upper case ("FILTER"), or null
  uint16_t id;                // number, or 0 for a named resource
  const char* name;           // name in upper case, or null
  const unsigned char* data;  // the block (layouts in resource_format.h)
  uint32_t size;              // bytes
};
extern const ResourceEntry kResourceTable[];
extern const size_t kResourceCount;

// The resource of `type` called `name` (either may be MAKEINTRESOURCE), or null.
const ResourceEntry* ResourceFind(const char* type, const char* name);
// The same by numbers.
const ResourceEntry* ResourceFindId(uint16_t type, uint16_t id);

// The NUL-terminated text at `offset` of a block of `size` bytes, or null
// when the offset is 0, outside the block or the text runs past its end.
const char* ResourceText(const unsigned char* block, size_t size, uint32_t offset);

// The classic calls over the same table. The handles are the same 16-bit
// types the window layer uses; a resource handle is its directory index + 1,
// and the loaded block is the compiled data itself: never written, never
// freed (FreeResource only answers that it is done).
using HINSTANCE = uint16_t;
using HRSRC = uint16_t;
using HGLOBAL = uint16_t;
HRSRC FindResource(HINSTANCE instance, const char* name, const char* type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC res);
const void* LockResource(HGLOBAL data);
uint32_t SizeofResource(HINSTANCE instance, HRSRC res);
int FreeResource(HGLOBAL data);

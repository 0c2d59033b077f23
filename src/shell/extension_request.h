// Main window message 1126: the estimate record requests of extension
// modules (read, write, delete, find or create a list by name, fill a combo
// box with a list's entries).
#pragma once

#include <cstdint>

#include "sdk/tarvik_module.h"

struct EstFileHandle;

// Adds `text` to combo box `combo` with `data` as its item data; gives the
// new position, or -1 when the combo box refuses the string.
using ExtensionComboAdd = int32_t (*)(void* ctx, uint16_t combo, const char* text, int32_t data);

// Serves request `type` of `block` against the open estimate `open` (null
// when none). A block naming another estimate than the open one is refused
// with 8; a null block gives 32. The module owns the block and its buffer,
// whose size field bounds every byte read from or written to it.
int32_t ExtensionRequestServe(EstFileHandle* open, unsigned type, TarvikRequest* block, ExtensionComboAdd add,
                              void* ctx);

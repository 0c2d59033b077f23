// The structural check of an estimate file, independent of the engine's
// loader: everything the format promises, read with the read-only style.
#pragma once

#include <cstddef>

#include "platform/os/code.h"

// Checks the file at `path`. Gives 0 when it is sound; else the code of the
// first violation found (37 the file cannot be opened, 49 not an estimate
// file, 48 another version, 50 a structural violation, 54 a block that
// cannot be read, 65280 out of memory) and a description of it in `detail`
// (when given; cut to `size`). A file older than version 0x00200000 is
// checked by the rules that hold for it (no chunk headers, any record size).
[[nodiscard]] Code EstFileCheck(const char* path, char* detail, size_t size);

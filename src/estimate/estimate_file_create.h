// A new estimate file made whole or not at all, and a failed append to an
// estimate file cut back to where it was.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "store/est_format.h"

// Creates the estimate `name` with its standard tables. It is built under a
// fresh side name beside `name` and renamed to `name` only once complete and
// committed, so a failure (a full disk, a kill) leaves nothing under the name
// and a retry finds it free. Gives 0; 5 when `name` exists (a link too,
// dangling or not: nothing is ever written through one); else the failing
// code, with the side file removed. A name of more than 255 bytes gives 37.
[[nodiscard]] Code EstimateFileCreate(const char* name);

// What an estimate file held on disk at one moment: its length and header.
struct EstFileMark {
  int64_t length;
  uint8_t header[kEstHeaderSize];
};

// Notes what `name` holds now. 37 when it cannot be opened, 54 when it is
// shorter than a header.
[[nodiscard]] Code EstFileMarkTake(const char* name, EstFileMark* mark);

// After a change to `name` that failed and whose handle was closed without
// committing: when the header on disk is still the marked one, nothing the
// change wrote is reachable, and the file is cut back to its marked length
// (0). When the header differs the change counted, and the file is left as it
// is (8). 37 when the file cannot be opened, 55 when it cannot be cut.
[[nodiscard]] Code EstFileMarkRestore(const char* name, const EstFileMark* mark);

// Appending items read from CSV text to an open estimate (the command-line
// companion's `add`). The CSV format is that of item_csv.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/item_csv.h"
#include "platform/os/code.h"

struct EstFileHandle;

// Reads and checks every record of the CSV first; only when all are good are
// they appended in one bulk call to the item table and every sort table, with
// creation date `created`. *added receives the number appended.
// kDone; kNotDone when the CSV is refused (`error` says where and why) or the
// items would not fit the item table; the file is then untouched. A store
// failure gives its code (the items are then not listed).
[[nodiscard]] Code EstimateAddCsv(EstFileHandle* h, const char* bytes, size_t n, int32_t created, long* added,
                                  ItemCsvError* error);

// Refreshing the material prices of the open item database from a price
// update file (price_file.h), with an optional log of every change.
//
// The file is indexed whole before anything changes, so a refused file
// changes nothing. The items are then walked in CODE order inside one engine
// batch, committed at the end or at a failure: items already updated stay
// updated, and a failed write undoes only itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itemdb/price_file.h"
#include "platform/os/code.h"
#include "platform/os/message_ids.h"

// The log's name, in the directory of the default database.
inline constexpr char kPriceLogName[] = "priceupd.txt";

struct PriceUpdateRequest {
  const char* file = nullptr;     // the price update file
  int column = 0;                 // price column 0..4 (price_file.h)
  const char* logPath = nullptr;  // the log to append to; null or empty for none
  // Called with 10 + 90 x items done / item count after each item (may be null).
  void (*progress)(void* ctx, int percent) = nullptr;
  void* ctx = nullptr;
};

struct PriceUpdateResult {
  long items = 0;          // items walked
  long updated = 0;        // items whose price was replaced
  bool logFailed = false;  // 564 names the log, not the price file
};

// Runs the update on the database open for writing. 0; 564, 563, 566 for the
// file (nothing changed); 564 also for a log that cannot be opened (its path
// is then the message's argument); 521 when an item cannot be read, 523 when
// one cannot be written (both stop the walk, what was done stays); an
// engine failure to start the batch as 523; kOutOfMemory.
[[nodiscard]] Code PriceUpdateRun(const PriceUpdateRequest& request, PriceUpdateResult* result);

// The log line of one changed item, "\r\n" included, into out (at most
// size-1 characters and a NUL). Returns the length.
size_t PriceLogLine(int32_t minSec, const char* itemCode, const char* descrip, double oldPrice, double newPrice,
                    uint32_t when, char* out, size_t size);

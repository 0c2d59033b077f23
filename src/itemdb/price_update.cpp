/*
 * Walks the items, gives those whose price code is in the index a new material price and time
 * stamp, and writes each change to the log. PriceUpdateRun drives it all: PriceIndexFind supplies
 * the cents, PriceLogLine makes the text and PriceLog appends it. PriceLog has no destructor, so
 * the returns after a successful Open must call Close themselves.
 */
#include "itemdb/price_update.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/file.h"
#include "platform/os/tick.h"
#include "shell/date_time_text.h"

namespace {

// The log, appended to; writing it never stops the update.
struct PriceLog {
  OsFile* file = nullptr;
  // Offset of the next write. It moves only after a write succeeds, so the next text takes the
  // place of a failed one.
  int64_t at = 0;

  bool Open(const char* path) {
    if (FileOpen(path, OF_OPEN_ALWAYS, &file) != kFileOk) return false;
    if (FileSize(file, &at) != kFileOk) at = 0;
    return true;
  }
  void Write(const char* text, size_t len) {
    // With no file open this does nothing, which lets PriceUpdateRun write its closing texts
    // without asking whether there is a log.
    if (file == nullptr) return;
    if (FileWriteAt(file, at, text, len) == kFileOk) at += static_cast<int64_t>(len);
  }
  void Write(const char* text) { Write(text, std::strlen(text)); }
  void Close() {
    if (file == nullptr) return;
    (void)FileCommit(file);
    FileClose(file);
    file = nullptr;
  }
};

// A text field of a record, up to its NUL or its size.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Counts by walking the records. Any status but kDbOkay ends the count, so it can fall short of
// the real number.
long ItemCount() {
  long n = 0;
  for (DbStatus s = DbRecordFirst(0, R_ITEM); s == kDbOkay; s = DbRecordNext(0, R_ITEM)) ++n;
  return n;
}

}  // namespace

size_t PriceLogLine(int32_t minSec, const char* itemCode, const char* descrip, double oldPrice, double newPrice,
                    uint32_t when, char* out, size_t size) {
  char oldText[64], newText[64], date[48];
  std::snprintf(oldText, sizeof oldText, "%.2f", oldPrice);
  std::snprintf(newText, sizeof newText, "%.2f", newPrice);
  DateTimeText(when, date, sizeof date);
  int n = std::snprintf(out, size,
                        "MinorSec=%6ld ItemCode=%.5s Description={%.70s} OldMatPrice=%.12s NewMatPrice=%.12s "
                        "Date=%s\r\n",
                        static_cast<long>(minSec), itemCode, descrip, oldText, newText, date);
  // Size 0 must leave here, as size - 1 would wrap round. Otherwise snprintf reports the length it
  // wanted, and a cut line returns size - 1.
  if (n < 0 || size == 0) return 0;
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

Code PriceUpdateRun(const PriceUpdateRequest& request, PriceUpdateResult* result) {
  *result = {};
  PriceIndex index;
  // Loaded before the log is opened, so a refused price file leaves the log untouched as well.
  if (Code c = PriceIndexLoad(request.file, request.column, &index); c != kDone) return c;

  PriceLog log;
  bool logging = request.logPath != nullptr && request.logPath[0] != '\0';
  if (logging) {
    if (!log.Open(request.logPath)) {
      result->logFailed = true;
      return kMsgPriceFileOpen;
    }
    char date[48];
    DateTimeText(TimeStampFromSlot(TimeStampToSlot(TimeNow())), date, sizeof date);
    try {
      std::string head =
          std::string("\r\n********** Updating Prices ") + date + " **********\r\n" + index.title + "\r\n";
      log.Write(head.data(), head.size());
    } catch (const std::bad_alloc&) {
      log.Close();
      return kOutOfMemory;
    }
  }

  // The count costs an extra walk, so it is made only when there is progress to report.
  long count = request.progress != nullptr ? ItemCount() : 0;
  if (DbBatchBegin(0) != kDbOkay) {
    log.Close();
    return kMsgDatabaseWriteFailed;
  }
  Code c = kDone;
  for (DbStatus s = DbKeyFirst(0, CODE);; s = DbKeyNext(0, CODE)) {
    // The end of the keys is the normal way out and is tested first, or it would be taken for a
    // read failure.
    if (s == kDbEnd) break;
    DbItem item;
    if (s != kDbOkay || DbRecordRead(0, &item, sizeof item) != kDbOkay) {
      c = kMsgDatabaseReadFailed;
      log.Write("Aborting\r\n");
      break;
    }
    ++result->items;
    // A price code of zeros names no line.
    const PriceEntry* e = item.priceCode1[0] == 0 && item.priceCode1[1] == 0
                              ? nullptr
                              : PriceIndexFind(index, item.priceCode1[0], item.priceCode1[1]);
    if (e != nullptr && e->cents != 0) {
      double oldPrice = item.matPrice;
      // Taken once, so the record and its log line carry the same time.
      int32_t now = TimeStampToSlot(TimeNow());
      // Cents become currency units: 1250 is stored as 12.5.
      item.matPrice = e->cents * 0.01;
      item.priceUpdateTime = now;
      if (DbRecordWrite(0, &item, sizeof item) != kDbOkay) {
        c = kMsgDatabaseWriteFailed;
        break;
      }
      ++result->updated;
      if (logging) {
        char line[512];
        size_t n = PriceLogLine(item.minSec, FieldText(item.itemCode, sizeof item.itemCode).c_str(),
                                FieldText(item.descrip, sizeof item.descrip).c_str(), oldPrice, item.matPrice,
                                TimeStampFromSlot(now), line, sizeof line);
        log.Write(line, n);
      }
    }
    // Item 50 of 200 gives 10 + 4500 / 200 = 32 in whole numbers. The minimum holds the result at
    // 100 when the walk meets more items than were counted.
    if (request.progress != nullptr && count > 0)
      request.progress(request.ctx, static_cast<int>(10 + 90 * std::min(result->items, count) / count));
  }
  // The batch is ended after a failure too, keeping the earlier updates. Its own failure is
  // reported only when there is no earlier code to hide.
  if (DbBatchEnd(0, true) != kDbOkay && c == kDone) c = kMsgDatabaseWriteFailed;
  if (c == kDone) log.Write("\r\n");
  log.Close();
  return c;
}

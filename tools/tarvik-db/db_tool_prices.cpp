// tarvik-db update-prices PATH FILE --column N [--log]
//
// N is the price column, 1 to 5 (Retail List Price, Column 1, Column 2,
// Column 3, Contractors Resale). With --log the changes are appended to
// priceupd.txt in the database's directory (the working directory for a
// database on a server).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db_tool_commands.h"
#include "db_tool_text.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/price_update.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

int ToolUpdatePrices(int argc, char** argv) {
  const char* db = nullptr;
  const char* file = nullptr;
  int column = 0;
  bool log = false;
  // Starts at 2 because argv[1] holds the command name. Options and the two positional arguments
  // may come in any order; the first positional is the database, the second the price file.
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--log") == 0) {
      log = true;
    } else if (std::strcmp(argv[i], "--column") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      // Text after the digits is refused, as in "3x"; an empty value parses as 0 and fails the
      // range test.
      if (*end != '\0' || n < 1 || n > kPriceColumnCount) return ToolUsage();
      column = static_cast<int>(n);
    } else if (db == nullptr) {
      db = argv[i];
    } else if (file == nullptr) {
      file = argv[i];
    } else {
      return ToolUsage();
    }
  }
  // Column 0 can only mean that no --column was given, since accepted values start at 1.
  if (db == nullptr || file == nullptr || column == 0) return ToolUsage();
  std::string name = ToolDatabaseName(db);
  std::string logPath;
  if (log) {
    if (DbNameIsServer(name.c_str())) {
      logPath = kPriceLogName;
    } else {
      size_t slash = name.rfind('/');
      // Keeps the slash: "/data/costs" gives "/data/" plus the log name, while plain "costs" gives
      // the log name alone.
      logPath = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + kPriceLogName;
    }
  }
  std::string reason;
  if (Code c = ItemDbToolOpen(name.c_str(), true, &reason); c != kDone) return ToolFailed(name, c, reason);
  PriceUpdateRequest request;
  request.file = file;
  // The request counts columns from 0, so --column 3 becomes 2.
  request.column = column - 1;
  // Points into logPath, which must stay unchanged until the run ends; without --log it is an
  // empty string.
  request.logPath = logPath.c_str();
  PriceUpdateResult result;
  Code c = PriceUpdateRun(request, &result);
  ItemDbToolClose();
  if (c != kDone) {
    bool aboutLog = result.logFailed;
    // Picks the name to blame: the log, the database for its read and write failures, otherwise
    // the price file.
    std::string what = aboutLog ? logPath : (c == kMsgDatabaseReadFailed || c == kMsgDatabaseWriteFailed ? name : file);
    std::fprintf(stderr, "tarvik-db: %s: %s\n", ToolShownName(what).c_str(), ToolMessageUtf8(c, what).c_str());
    if (result.updated > 0)
      std::fprintf(stderr, "tarvik-db: %ld items were updated before the failure\n", result.updated);
    return 1;
  }
  std::printf("items %ld\nupdated %ld\n", result.items, result.updated);
  return 0;
}

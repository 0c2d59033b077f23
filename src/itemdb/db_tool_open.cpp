/*
 * Opens an item database in three stages: the dictionary is checked, the engine is started and
 * opens the database, and the lock table is taken. Each stage that fails gives a message number
 * and a reason in words. A flag records that all three succeeded, and closing acts only on that
 * flag, so a failed open has to undo its own steps. An open first closes whatever an earlier one
 * left open. Server databases get their reasons from fixed phrases, which keeps the connection
 * string out of the messages.
 */
#include "itemdb/db_tool_open.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <vector>

#include "formula/formula_loader.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_signature.h"
#include "itemdb/item_db_status.h"
#include "platform/dbengine/db_conninfo.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"

namespace {

// True only between a complete open and the next ItemDbToolClose. ToolOpen sets it last, so a
// half-opened database never counts as open.
bool g_open = false;

// The companion's user id on the engine: letters and digits only.
constexpr char kToolUserId[] = "tarvikdb";

// What a server's refusal means, in words that name no part of the
// connection string.
std::string ServerReason(DbStatus s) {
  switch (s) {
    case kDbPasswordInName:
      return "the connection string holds a password (keep it in the password file or a service file)";
    case kDbBadName:
    case kDbPathTooLong:
      return "the connection string cannot be read";
    case kDbNetNameNotFound:
      return "the server or the database is not known";
    case kDbNetRejected:
      return "the server refused the login";
    case kDbNetTimeout:
      return "the server did not answer in time";
    case kDbTooManyUsers:
      return "the server takes no more connections";
    case kDbNetClosed:
    case kDbNetLost:
      return "the connection to the server was lost";
    case kDbLockSync:
      return "the server does not keep this connection's locks (a pool in transaction mode?)";
    default:
      return "the server cannot be reached";
  }
}

// Fetches the leading bytes of the server's dictionary and lets ItemDbDictionaryCheck judge the
// `got` bytes that arrived. ToolOpen runs this before DbStart, so a wrong schema is refused before
// the engine is set up.
[[nodiscard]] Code ServerDictionaryCheck(const char* name, std::string* reason) {
  std::vector<char> head(kDictionaryCheckBytes);
  size_t got = 0;
  DbStatus s = DbDictionaryFetch(name, head.data(), head.size(), &got);
  if (s == kDbInvalidDatabase) {
    *reason = "the server holds no item database there";
    return kNotFound;
  }
  if (s != kDbOkay) {
    *reason = ServerReason(s);
    return ItemDbStatusMessage(s);
  }
  Code c = ItemDbDictionaryCheck(head.data(), got);
  if (c == kMsgDatabaseTooOld)
    *reason = "the database is of the earlier schema, which cannot be opened";
  else if (c != kDone)
    *reason = "the database is not an item database";
  return c;
}

[[nodiscard]] Code DictionaryCheck(const std::string& name, std::string* reason) {
  std::string path = name + ".dbd";
  OsFile* f = nullptr;
  FileStatus fs = FileOpen(path.c_str(), OF_READ, &f);
  std::vector<char> head(kDictionaryCheckBytes);
  size_t got = 0;
  if (fs == kFileOk) {
    fs = FileReadAt(f, 0, head.data(), head.size(), &got);
    // A dictionary shorter than the buffer is no read error here: `got` holds the length read, and
    // ItemDbDictionaryCheck decides on those bytes.
    if (fs == kFileShortRead) fs = kFileOk;
    FileClose(f);
  }
  if (fs != kFileOk) {
    *reason = "cannot read the dictionary " + path + ": " + ItemDbFileStatusText(fs);
    return kNotFound;
  }
  Code c = ItemDbDictionaryCheck(head.data(), got);
  if (c == kMsgDatabaseTooOld)
    *reason = path + " is of the earlier schema, which cannot be opened";
  else if (c != kDone)
    *reason = path + " is not the dictionary of an item database";
  return c;
}

// The system's word on the data file when the engine could not open or read
// it: ": No such file or directory", ": Permission denied", ...; empty when
// the file itself opens (the engine's status then says the rest).
std::string SystemReason(const char* name, DbStatus s) {
  if (s != kDbOpenError && s != kDbReadError && s != kDbInvalidDatabase) return "";
  std::string path = std::string(name) + ".db";
  struct stat st;
  // lstat looks at the journal's own name, where stat would follow the link and report its target.
  // This test comes before the one of the data file, which may open without trouble and would then
  // yield no reason at all.
  if (lstat((path + "-journal").c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return ": its journal " + path + "-journal is a link, which is never followed";
  OsFile* f = nullptr;
  FileStatus fs = FileOpen(path.c_str(), OF_READ, &f);
  FileClose(f);
  return fs == kFileOk ? std::string() : std::string(": ") + ItemDbFileStatusText(fs);
}

[[nodiscard]] Code ToolOpen(const char* name, bool write, std::string* reason) {
  const bool server = DbNameIsServer(name);
  if (Code c = server ? ServerDictionaryCheck(name, reason) : DictionaryCheck(name, reason); c != kDone) return c;
  DbStatus s = DbStart();
  if (s == kDbOkay) s = DbSetUserId(kToolUserId);
  if (s == kDbOkay) s = DbOpen(name, write ? "x" : "s");
  if (s != kDbOkay) {
    // The engine is closed before the reason is built: the string can throw, and ItemDbToolClose
    // does nothing while g_open is false.
    DbClose();
    *reason = server ? ServerReason(s) : std::string("the engine cannot open ") + name + ".db" + SystemReason(name, s);
    return ItemDbStatusMessage(s);
  }
  s = ItemDbLockTable(write ? 'x' : 'r');
  if (s != kDbOkay) {
    // Undoes the open in the same order as ItemDbToolClose. `s` still holds the status of the lock
    // attempt, from which the code and the reason below are taken.
    ItemDbLockTableFree();
    DbRelease();
    DbClose();
    Code c = ItemDbLockFailure(s, write ? 'x' : 's');
    if (s == kDbLocked)
      *reason = write ? "another user has the database open" : "another user holds the database exclusively";
    else if (server)
      *reason = c == kMsgNotOurDatabase ? "the database is of another schema" : ServerReason(s);
    else if (c == kMsgNotOurDatabase)
      *reason = std::string(name) + ".db is a database of another schema";
    else
      *reason = std::string(name) + ".db is damaged or cannot be read" + SystemReason(name, s);
    return c;
  }
  g_open = true;
  FormulaRecordsInstallLoader();
  return kDone;
}

}  // namespace

Code ItemDbToolOpen(const char* name, bool write, std::string* reason) {
  // The earlier database is closed even when the new open then fails, so after a failure neither
  // is open.
  ItemDbToolClose();
  try {
    return ToolOpen(name, write, reason);
  } catch (const std::bad_alloc&) {
    // Only the reasons are built in strings: the engine is closed by then,
    // or not started.
    return kOutOfMemory;
  }
}

void ItemDbToolClose() {
  if (!g_open) return;
  // The loader reads formulas through the open database, so it is removed before the engine
  // closes.
  FormulaLoaderSet(nullptr);
  ItemDbLockTableFree();
  DbRelease();
  DbClose();
  g_open = false;
}

std::string ItemDbShownName(const char* name) {
  if (!DbNameIsServer(name)) return name;
  // Only a connection string gets here; a path was returned unchanged above.
  char shown[256];
  DbConnDisplayName(name, shown, sizeof shown);
  return shown;
}

const char* ItemDbFileStatusText(FileStatus fs) {
  switch (fs) {
    case kFileOk:
      return "done";
    case kFileNotFound:
      return "no such file or directory";
    case kFileLocked:
      return "in use by another program";
    case kFileDenied:
      return "permission denied";
    case kFileNoSpace:
      return "disk full";
    case kFileShortRead:
      return "the file ended early";
    case kFileNoMemory:
      return "out of memory";
    case kFileBadArgument:
      return "the name is too long";
    default:
      return "input/output error";
  }
}

/*
 * Opens a database in stages, from a look at the dictionary's head, before the engine is started,
 * to the table locks. A failure once the engine is involved gives back what was taken. Only a
 * complete open sets g_open, which is what lets the close act; success also installs the formula
 * loader.
 */
#include "itemdb/db_tool_open.h"

#include <cstdio>
#include <vector>

#include "formula/formula_loader.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_signature.h"
#include "itemdb/item_db_status.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"

namespace {

bool g_open = false;

// The companion's user id on the engine: letters and digits only.
constexpr char kToolUserId[] = "tarvikdb";

Code DictionaryCheck(const std::string& name, std::string* reason) {
  std::string path = name + ".dbd";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *reason = "cannot read the dictionary " + path;
    return kNotFound;
  }
  // The check below gets the count really read, so a file shorter than the buffer is judged by its
  // own bytes alone.
  std::vector<char> head(kDictionaryCheckBytes);
  size_t got = std::fread(head.data(), 1, head.size(), f);
  std::fclose(f);
  Code c = ItemDbDictionaryCheck(head.data(), got);
  if (c == kMsgDatabaseTooOld)
    *reason = path + " is of the earlier schema, which cannot be opened";
  else if (c != kDone)
    *reason = path + " is not the dictionary of an item database";
  return c;
}

}  // namespace

Code ItemDbToolOpen(const char* name, bool write, std::string* reason) {
  // An earlier database is closed first, even if the new name then fails its check.
  ItemDbToolClose();
  if (Code c = DictionaryCheck(name, reason); c != kDone) return c;
  DbStatus s = DbStart();
  if (s == kDbOkay) s = DbSetUserId(kToolUserId);
  if (s == kDbOkay) s = DbOpen(name, write ? "x" : "s");
  if (s != kDbOkay) {
    DbClose();
    *reason = std::string("the engine cannot open ") + name + ".db";
    return ItemDbStatusMessage(s);
  }
  s = ItemDbLockTable(write ? 'x' : 'r');
  if (s != kDbOkay) {
    // g_open is still false here, so ItemDbToolClose would skip this cleanup.
    ItemDbLockTableFree();
    DbRelease();
    DbClose();
    *reason = write ? "another user has the database open" : "another user holds the database exclusively";
    if (!write) return kMsgDatabaseLockedExclusive;
    return s == kDbLocked ? kMsgExclusiveInUse : kMsgDatabaseLocked;
  }
  g_open = true;
  FormulaRecordsInstallLoader();
  return kDone;
}

void ItemDbToolClose() {
  if (!g_open) return;
  // The loader goes first, so that no formula is looked up in a database being closed.
  FormulaLoaderSet(nullptr);
  ItemDbLockTableFree();
  DbRelease();
  DbClose();
  g_open = false;
}

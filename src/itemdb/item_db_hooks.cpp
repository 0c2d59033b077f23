/*
 * Defines the item database's hooks, each with a default that lets the database work with no user
 * interface: listeners and notes do nothing, and password questions are answered as cancelled.
 */
#include "itemdb/item_db_hooks.h"

namespace {

void Quiet(void*) {}
void NoNote(void*, const char*, uint32_t) {}
int Cancel(void*) { return kPasswordCancelled; }
// Empties the buffer as well, so that a caller reading it after a cancel finds a terminated
// string.
int CancelChange(void*, char* newPassword, size_t size) {
  if (newPassword && size) newPassword[0] = '\0';
  return kPasswordCancelled;
}

}  // namespace

Hook<void()> g_hookItemDbFormulaListDrop("ItemDbFormulaListDrop", Quiet);
Hook<void()> g_hookItemDbFormulaListLoad("ItemDbFormulaListLoad", Quiet);
Hook<void()> g_hookItemDbTakeoffRefresh("ItemDbTakeoffRefresh", Quiet);
Hook<void(const char* text, uint32_t ms)> g_hookItemDbTimedNote("ItemDbTimedNote", NoNote);
Hook<void(const char* text, uint32_t ms)> g_hookItemDbNotice("ItemDbNotice", NoNote);
Hook<int()> g_hookItemDbPasswordDialog("ItemDbPasswordDialog", Cancel);
Hook<int(char* newPassword, size_t size)> g_hookItemDbChangePasswordDialog("ItemDbChangePasswordDialog", CancelChange);

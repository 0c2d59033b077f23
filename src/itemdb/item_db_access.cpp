#include "itemdb/item_db_access.h"

#include <sodium.h>

#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_password.h"
#include "itemdb/item_db_status.h"
#include "platform/os/message_ids.h"
#include "platform/os/profile.h"

namespace {

void Note(const char* text) {
  // "Preferences" starts with the quiet flag.
  if (GetPrivateProfileInt(kItemDbSettingsSection, "Preferences", 0, kProgramProfile) != 0) return;
  g_hookItemDbTimedNote(text, kAccessNoteMs);
}

[[nodiscard]] Code BackToShared() {
  (void)ItemDbClose();  // closed whatever the engine says; the reopen is answered
  char name[1024];
  GetPrivateProfileString(kItemDbSettingsSection, kItemDbDefaultKey, kItemDbDefaultName, name, sizeof name,
                          kProgramProfile);
  if (Code c = ItemDbOpen(name, kItemDbShared); c != kDone) return c;
  Note(kNoteShared);
  return kDone;
}

}  // namespace

Code ItemDbAllowWrites() {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  if (ItemDbMode() != kItemDbShared) return BackToShared();

  // A password record that cannot be read is not "no password": granting
  // writes then would skip the question.
  DbSecure secure;
  if (Code c = ItemDbPasswordRead(&secure); c != kDone) return c;
  int answer = kPasswordCorrect;
  const bool hasPassword = !PasswordSecureIsEmpty(secure);
  sodium_memzero(&secure, sizeof secure);
  if (hasPassword) {
    answer = g_hookItemDbPasswordDialog();
    if (answer != kPasswordCorrect && answer != kPasswordMasterTyped) return kCancelled;
  }

  ItemDbLockTableFree();
  DbStatus s = ItemDbLockTable('x');
  if (s != kDbOkay) {
    ItemDbLockTableFree();
    Code failure = ItemDbLockFailure(s, kItemDbExclusive);
    if (ItemDbLockTable('r') != kDbOkay) {
      // Without its read locks the database cannot even be read: it is closed
      // rather than left open and useless.
      (void)ItemDbClose();  // closed whatever the engine says
    }
    return failure;
  }

  ItemDbModeSet(kItemDbExclusive);
  if (answer == kPasswordMasterTyped) {
    if (Code c = ItemDbPasswordStore(""); c != kDone) return c;
  }
  Note(kNoteExclusive);
  return kDone;
}

Code ItemDbSetPassword() {
  if (Code c = ItemDbWriteAccess(); c != kDone) return c;
  char typed[kPasswordMaxChars + 1] = {};
  int answer = g_hookItemDbChangePasswordDialog(typed, sizeof typed);
  Code result = kCancelled;
  if (answer == kPasswordAccepted)
    result = ItemDbPasswordStore(typed);
  else if (answer == kPasswordMasterTyped)
    result = ItemDbPasswordStore("");
  // Wipes the typed password from the stack; a plain memset here could be optimized away.
  sodium_memzero(typed, sizeof typed);
  return result;
}

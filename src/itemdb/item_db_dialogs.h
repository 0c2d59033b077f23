// The password dialogs of the item database: "Tarvik - Database Password"
// (dialog 39) and "Tarvik - Change Password" (dialog 40), the answers of the
// password hooks. Boxes take at most 35 characters, shown as asterisks and
// upper-cased as typed; what is typed is checked by the rules of
// item_db_password.h, whose refusal is shown while the dialog stays open.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itemdb/item_db_password.h"  // kPasswordMaxChars

// Controls.
inline constexpr int kPasswordBoxId = 3901;
inline constexpr int kPasswordOldId = 4001;
inline constexpr int kPasswordNewId = 4002;
inline constexpr int kPasswordVerifyId = 4003;

// Installs both dialogs as the password hooks; `owner` (a window handle as a
// number) is their owner.
void ItemDbDialogsInstall(uintptr_t owner);

// The dialogs themselves: an answer of item_db_hooks.h (kPassword...).
int ItemDbPasswordDialogRun(uintptr_t owner);
int ItemDbChangePasswordDialogRun(uintptr_t owner, char* newPassword, size_t size);

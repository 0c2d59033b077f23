// What the item database tells and asks the rest of the program while it
// works: the listeners of open and close, the timed notes of access changes
// and the two password dialogs. The shell replaces these quiet defaults at
// startup; tests set their own. CoreInit restores the defaults.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/hook.h"

// ---- Listeners of open and close ----------------------------------------------------------------------------------
// Formula caches need no hook: open and close install and remove the formula
// loader, whose watchers run each time (formula/formula_loader.h).

// Drops the takeoff formula list (before an open, and on close).
extern Hook<void()> g_hookItemDbFormulaListDrop;
// Loads the takeoff formula list from the database just opened.
extern Hook<void()> g_hookItemDbFormulaListLoad;
// Tells the Item Takeoff view that the database changed, so it refreshes.
extern Hook<void()> g_hookItemDbTakeoffRefresh;

// ---- Notes --------------------------------------------------------------------------------------------------------

// Shows `text` for `ms` milliseconds (or until Escape, Space or Enter).
extern Hook<void(const char* text, uint32_t ms)> g_hookItemDbTimedNote;
// Shows `text` for `ms` milliseconds without holding the program up (the
// first start's word on the master password). Default: nothing shown.
extern Hook<void(const char* text, uint32_t ms)> g_hookItemDbNotice;

// ---- Password dialogs ---------------------------------------------------------------------------------------------
// A dialog checks what is typed with PasswordEntryCheck and PasswordChangeCheck
// (item_db_password.h), shows their refusal texts and stays open until they
// accept or the user cancels; the hook answers with the outcome.

// What a password dialog answers.
inline constexpr int kPasswordCancelled = 0;
inline constexpr int kPasswordMasterTyped = 1;  // the master password was typed
inline constexpr int kPasswordCorrect = 2;      // "Tarvik - Database Password": the database's password
inline constexpr int kPasswordAccepted = 3;     // "Tarvik - Change Password": a new password, in newPassword

// "Tarvik - Database Password" (dialog 39). Default: cancelled.
extern Hook<int()> g_hookItemDbPasswordDialog;
// "Tarvik - Change Password" (dialog 40). On kPasswordAccepted the new
// password (at most 35 characters) is in newPassword, NUL-terminated.
// Default: cancelled.
extern Hook<int(char* newPassword, size_t size)> g_hookItemDbChangePasswordDialog;

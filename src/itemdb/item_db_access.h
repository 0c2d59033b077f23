// The Database menu's access commands: Allow Writes and Set Password. The
// menu commands call these; a code of 32 or more that they return is shown by
// the command dispatcher. The password dialogs and the timed notes are the
// hooks of item_db_hooks.h.
#pragma once

#include <cstdint>

#include "platform/os/code.h"

inline constexpr char kNoteShared[] = "Database Access changed to Shared/Read only";
inline constexpr char kNoteExclusive[] = "Database Access changed to Exclusive/Write";
inline constexpr uint32_t kAccessNoteMs = 2500;

// Allow Writes toggles the access mode:
//   no database open: 562;
//   in mode 'x' or 'o': the database is closed and the one "DefaultDatabase"
//     names is opened in mode 's' with the note kNoteShared; a failure of
//     that open is returned instead of the note;
//   in mode 's': 521 when the password record cannot be read (the mode stays
//     's'); when the database has a password, the password dialog asks
//     for it (cancel: kCancelled, nothing changes); the locks are then taken
//     exclusively. When that fails (570 another user has it open, 568 any
//     other failure) the database stays open in mode 's' with its read locks
//     and the failure is returned. Otherwise the mode becomes 'x', the
//     password is cleared when the master password was typed (523 when that
//     cannot be written), and the note kNoteExclusive is shown.
// Notes are not shown when the first value of "Preferences" is non-zero.
[[nodiscard]] Code ItemDbAllowWrites();

// Set Password (modes 'x' and 'o'; otherwise ItemDbWriteAccess's refusal):
// the change password dialog asks; a new password is stored, or the empty
// one when the master password was typed. 0; kCancelled; 523 when the
// password could not be written.
[[nodiscard]] Code ItemDbSetPassword();

// The database password: how it is kept in the password record (R_TARVIK_200
// with T_CODE -2), and the rules by which the password dialogs accept what is
// typed. Passwords are compared without regard to case.
//
// T_SECURE (256 bytes) holds, from its start:
//   all zero                  no password;
//   "$argon2id$..." and NUL   the salted Argon2id digest (libsodium's string
//                             form) of the password folded to upper case;
//   other text and NUL        the password itself in upper case, as older
//                             databases hold it (at most 35 characters). It is
//                             still accepted until the next password stored
//                             replaces it. Such text is upper case, so it never
//                             begins with the digest's lower-case prefix.
// A digest is verified only when it carries this program's cost parameters,
// so a database cannot make a check take unbounded memory or time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itemdb/records.h"
#include "platform/os/code.h"

inline constexpr size_t kPasswordMaxChars = 35;

// The master password opens any database for writing and clears its
// password. It is the setting "MasterPassword" of section "Tarvik2" in
// Tarvik.ini: the text itself, or a digest in the T_SECURE form (which keeps
// it out of the file); empty turns it off. Missing, it is kMasterPasswordDefault.
inline constexpr char kMasterPasswordKey[] = "MasterPassword";
inline constexpr char kMasterPasswordDefault[] = "k7p3x";

// Where to change the master password or switch it off, in one line: told
// by tarvik-db and at the program's first start while the built-in default
// is in force (no "MasterPassword" setting).
inline constexpr char kMasterPasswordNotice[] =
    "The master password opens every database that has a password: change it, or set it empty to switch it off, "
    "with MasterPassword in section Tarvik2 of Tarvik.ini.";
inline constexpr uint32_t kMasterPasswordNoticeMs = 8000;
// True when no "MasterPassword" setting is there, so the default is in force.
bool PasswordMasterIsDefault();

// The texts the dialogs show when they refuse what was typed.
inline constexpr char kPasswordWrongText[] = "That is not the correct password.";
inline constexpr char kPasswordMismatchText[] = "New Password does not match Verify.\nPlease try again.";

// ---- The stored form ----------------------------------------------------------------------------------------------

bool PasswordSecureIsEmpty(const DbSecure& record);
// True when `typed` is the password the record holds (any stored form; an
// empty record matches the empty text only).
bool PasswordSecureMatches(const DbSecure& record, const char* typed);
// Fills `record` (T_CODE -2) for `password`: all zero for the empty text, else
// a fresh digest. 0, or 65280 when the digest could not be made.
[[nodiscard]] Code PasswordSecureMake(const char* password, DbSecure* record);
// A digest of `password` in the stored form (at most 127 characters and a
// NUL in out[128]), for the master password setting. 0 or 65280.
[[nodiscard]] Code PasswordDigest(const char* password, char* out, size_t size);
// True when `typed` is the master password of the setting.
bool PasswordIsMaster(const char* typed);

// ---- The open database's password ---------------------------------------------------------------------------------

// Reads the password record into *record (all zero when there is none). 0;
// 562 when no database is open; 521 when the read fails.
[[nodiscard]] Code ItemDbPasswordRead(DbSecure* record);
// True when the open database has a password.
bool ItemDbHasPassword();
// Stores `password` (the empty text clears it). 0, or 523 when it could not
// be written.
[[nodiscard]] Code ItemDbPasswordStore(const char* password);

// ---- The dialogs' rules -------------------------------------------------------------------------------------------
// Each returns a dialog answer of item_db_hooks.h, or kPasswordRefused with
// the text to show in *refusal (the dialog then stays open).
inline constexpr int kPasswordRefused = -1;

// "Tarvik - Database Password": the database's password gives
// kPasswordCorrect, else the master password kPasswordMasterTyped.
int PasswordEntryCheck(const char* typed, const char** refusal);
// "Tarvik - Change Password": the old password as above, then the new and
// verify texts must be equal without regard to case: kPasswordAccepted, or
// kPasswordMasterTyped when the old box held the master password.
int PasswordChangeCheck(const char* oldText, const char* newText, const char* verify, const char** refusal);

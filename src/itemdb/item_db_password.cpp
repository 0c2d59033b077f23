/*
 * Turns a typed password into its stored form and decides whether a typed text is accepted.
 * Storing runs from ItemDbPasswordStore through PasswordSecureMake to PasswordDigest. Checking
 * runs from the dialog rules to the password record first and the master setting second, and both
 * end in TextMatches. Nothing is cached here, so each check reads the record or the setting again.
 */
#include "itemdb/item_db_password.h"

#include <sodium.h>

#include <cstring>

#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_open.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"
#include "platform/os/profile.h"
#include "platform/os/text.h"

namespace {

constexpr size_t kDigestBytes = crypto_pwhash_STRBYTES;
static_assert(kDigestBytes <= sizeof(DbSecure::secure), "a digest and its NUL fit T_SECURE");
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool IsDigest(const char* text) {
  // The sizeof counts the prefix's NUL; taking one off compares the prefix alone and lets the rest
  // of the digest follow.
  return std::strncmp(text, crypto_pwhash_STRPREFIX, sizeof crypto_pwhash_STRPREFIX - 1) == 0;
}

// The typed text as it is hashed: folded to upper case.
void Fold(const char* typed, char* out, size_t size) {
  TextCopy(out, size, typed ? typed : "");
  TextUpper(out);
}

// True when `typed` is what a stored text (digest or plain) stands for.
bool TextMatches(const char* stored, const char* typed) {
  if (!IsDigest(stored)) return TextCompareNoCase(stored, typed ? typed : "") == 0;
  if (sodium_init() < 0) return false;
  // Digests of other cost parameters are not ours; they would let the stored
  // bytes choose how much memory the check takes.
  if (crypto_pwhash_str_needs_rehash(stored, kOpsLimit, kMemLimit) != 0) return false;
  // The same size as in PasswordDigest, so a text is folded and cut alike when it is stored and
  // when it is checked.
  char folded[256];
  Fold(typed, folded, sizeof folded);
  return crypto_pwhash_str_verify(stored, folded, std::strlen(folded)) == 0;
}

}  // namespace

bool PasswordSecureIsEmpty(const DbSecure& record) {
  for (uint8_t b : record.secure)
    if (b) return false;
  return true;
}

bool PasswordSecureMatches(const DbSecure& record, const char* typed) {
  if (!typed) typed = "";
  if (PasswordSecureIsEmpty(record)) return typed[0] == '\0';
  // Bounded: a field without a NUL ends at its width.
  char stored[sizeof record.secure + 1];
  // The extra byte of the buffer holds the NUL when all 256 bytes of the field are in use.
  TextCopyN(stored, sizeof stored, reinterpret_cast<const char*>(record.secure), sizeof record.secure);
  return TextMatches(stored, typed);
}

Code PasswordDigest(const char* password, char* out, size_t size) {
  if (size < kDigestBytes || sodium_init() < 0) return kOutOfMemory;
  char folded[256];
  Fold(password, folded, sizeof folded);
  char digest[kDigestBytes];
  // Each call draws a new salt, so two digests of one password differ; compare them through
  // TextMatches, never byte by byte.
  if (crypto_pwhash_str(digest, folded, std::strlen(folded), kOpsLimit, kMemLimit) != 0) return kOutOfMemory;
  sodium_memzero(folded, sizeof folded);
  TextCopy(out, size, digest);
  return kDone;
}

Code PasswordSecureMake(const char* password, DbSecure* record) {
  std::memset(record, 0, sizeof *record);
  record->code = kPasswordTCode;
  if (!password || !password[0]) return kDone;
  char digest[kDigestBytes];
  if (Code c = PasswordDigest(password, digest, sizeof digest); c != kDone) return c;
  // The digest is copied without its NUL; the memset above supplies it.
  std::memcpy(record->secure, digest, std::strlen(digest));
  return kDone;
}

bool PasswordIsMaster(const char* typed) {
  char master[256];
  GetPrivateProfileString(kItemDbSettingsSection, kMasterPasswordKey, kMasterPasswordDefault, master, sizeof master,
                          kProgramProfile);
  // Without this test an empty setting would match an empty typed text in TextMatches.
  if (!master[0]) return false;
  return TextMatches(master, typed);
}

bool PasswordMasterIsDefault() {
  // A value no setting holds tells a missing key from any stored one.
  static const char kMissing[] = "\x01missing";
  // A longer setting is cut to 15 characters, which still cannot equal the 8 of kMissing.
  char value[16];
  GetPrivateProfileString(kItemDbSettingsSection, kMasterPasswordKey, kMissing, value, sizeof value, kProgramProfile);
  return std::strcmp(value, kMissing) == 0;
}

Code ItemDbPasswordRead(DbSecure* record) {
  std::memset(record, 0, sizeof *record);
  record->code = kPasswordTCode;
  int32_t code = kPasswordTCode;
  DbStatus s = DbKeyFind(kDbFirst, T_CODE, &code);
  // No record is a normal answer: the caller gets the zeroed record, which reads as no password.
  if (s == kDbNotFound) return kDone;
  if (s == kDbNotOpen) return kMsgNoDatabase;
  if (s != kDbOkay || DbRecordRead(kDbFirst, record, sizeof *record) != kDbOkay) return kMsgDatabaseReadFailed;
  return kDone;
}

// A failed read also gives false, so false alone does not prove that there is no password.
bool ItemDbHasPassword() {
  DbSecure record;
  if (ItemDbPasswordRead(&record) != kDone) return false;
  return !PasswordSecureIsEmpty(record);
}

Code ItemDbPasswordStore(const char* password) {
  DbSecure record;
  // The digest is made before the database is touched, so a failure here leaves the old password
  // in force.
  if (PasswordSecureMake(password, &record) != kDone) return kMsgDatabaseWriteFailed;
  int32_t code = kPasswordTCode;
  DbStatus s = DbKeyFind(kDbFirst, T_CODE, &code);
  if (s == kDbOkay)
    s = DbRecordWrite(kDbFirst, &record, sizeof record);
  else if (s == kDbNotFound)
    s = DbRecordCreate(kDbFirst, R_TARVIK_200, &record, sizeof record);
  sodium_memzero(&record, sizeof record);
  return s == kDbOkay ? kDone : kMsgDatabaseWriteFailed;
}

int PasswordEntryCheck(const char* typed, const char** refusal) {
  *refusal = nullptr;
  DbSecure record;
  // The database's own password is tried first, so a text that is also the master password counts
  // as kPasswordCorrect. An unreadable record still leaves the master password to try.
  if (ItemDbPasswordRead(&record) == kDone && PasswordSecureMatches(record, typed)) return kPasswordCorrect;
  if (PasswordIsMaster(typed)) return kPasswordMasterTyped;
  *refusal = kPasswordWrongText;
  return kPasswordRefused;
}

// Only checks, and stores nothing. Null counts as empty, so two empty new texts agree, as do "Abc"
// and "aBC".
int PasswordChangeCheck(const char* oldText, const char* newText, const char* verify, const char** refusal) {
  int old = PasswordEntryCheck(oldText, refusal);
  if (old == kPasswordRefused) return old;
  if (TextCompareNoCase(newText ? newText : "", verify ? verify : "") != 0) {
    *refusal = kPasswordMismatchText;
    return kPasswordRefused;
  }
  return old == kPasswordMasterTyped ? kPasswordMasterTyped : kPasswordAccepted;
}

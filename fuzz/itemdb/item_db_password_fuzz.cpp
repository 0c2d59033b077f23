// The password record as a database holds it, on arbitrary bytes: the first
// 256 bytes are T_SECURE, the rest (up to 35 characters) what is typed.
// Checking never reads beyond the field, and an empty record matches the
// empty text only. One input in eight also checks the stored forms against
// the typed text (each digest costs this program's full hashing price):
//   - a digest made of the text matches it in any case, and nothing else;
//   - the older upper-case form of the text does the same;
//   - a digest of other cost parameters (here one asking 4 GiB and 100
//     passes) is refused without hashing, so it can neither take the memory
//     nor the time it asks for.
// What it must catch (each planted briefly and found within a minute): a
// digest checked without folding the typed text to upper case; the older
// form compared with regard to case; a digest of other parameters hashed
// (the run then runs out of memory or time).
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "itemdb/item_db_password.h"
#include "platform/os/core_init.h"
#include "platform/os/text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// `text` in lower and upper case, and a text that differs from it in any case.
void Variants(const char* text, char* lower, char* upper, char* other) {
  std::strcpy(upper, text);
  TextUpper(upper);
  std::strcpy(lower, text);
  for (char* p = lower; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  std::strcpy(other, upper);
  size_t n = std::strlen(other);
  if (n < kPasswordMaxChars)
    other[n] = '#', other[n + 1] = '\0';
  else
    other[n - 1] = other[n - 1] == '#' ? '%' : '#';
}

void StoredFormsAgree(const char* typed) {
  char lower[kPasswordMaxChars + 2], upper[kPasswordMaxChars + 2], other[kPasswordMaxChars + 2];
  Variants(typed, lower, upper, other);

  DbSecure digest;
  if (PasswordSecureMake(typed, &digest) != kDone) return;  // no memory for the hash
  const char* const same[] = {typed, lower, upper};
  for (const char* text : same) Check(PasswordSecureMatches(digest, text));
  Check(!PasswordSecureMatches(digest, other));
  if (typed[0]) Check(!PasswordSecureMatches(digest, ""));

  // The older form: the text itself in upper case, NUL-terminated.
  DbSecure legacy{};
  legacy.code = kPasswordTCode;
  std::memcpy(legacy.secure, upper, std::strlen(upper));
  if (typed[0] && std::strncmp(upper, crypto_pwhash_STRPREFIX, sizeof crypto_pwhash_STRPREFIX - 1) != 0) {
    for (const char* text : same) Check(PasswordSecureMatches(legacy, text));
    Check(!PasswordSecureMatches(legacy, other));
  }

  // A digest that asks for other costs, with the fields of a real one.
  DbSecure greedy{};
  greedy.code = kPasswordTCode;
  const char* salted = std::strchr(reinterpret_cast<const char*>(digest.secure) + 1, '$');  // after "$argon2id"
  for (int i = 0; salted && i < 2; ++i) salted = std::strchr(salted + 1, '$');              // past v= and m=
  if (!salted) return;
  char text[sizeof greedy.secure];
  int n = std::snprintf(text, sizeof text, "$argon2id$v=19$m=4194304,t=100,p=1%s", salted);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof text) return;
  std::memcpy(greedy.secure, text, static_cast<size_t>(n));
  for (const char* text : same) Check(!PasswordSecureMatches(greedy, text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (CoreInit(), true);
  (void)started;
  DbSecure record{};
  record.code = kPasswordTCode;
  size_t field = size < sizeof record.secure ? size : sizeof record.secure;
  std::memcpy(record.secure, data, field);
  char typed[kPasswordMaxChars + 1] = {};
  size_t rest = size - field;
  std::memcpy(typed, data + field, rest < kPasswordMaxChars ? rest : kPasswordMaxChars);

  bool matches = PasswordSecureMatches(record, typed);
  if (PasswordSecureIsEmpty(record) && matches != (typed[0] == '\0')) std::abort();

  // The typed text of the stored-form checks: the input's own bytes.
  if (size > 0 && data[0] % 8 == 0) {
    char text[kPasswordMaxChars + 1] = {};
    std::memcpy(text, data + 1, size - 1 < kPasswordMaxChars ? size - 1 : kPasswordMaxChars);
    StoredFormsAgree(text);
  }
  return 0;
}

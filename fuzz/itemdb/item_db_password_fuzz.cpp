// The password record as a database holds it, on arbitrary bytes: the first
// 256 bytes are T_SECURE, the rest (up to 35 characters) what is typed.
// Checking never reads beyond the field, never takes more than this program's
// own digest cost, and an empty record matches the empty text only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "itemdb/item_db_password.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DbSecure record{};
  record.code = kPasswordTCode;
  size_t field = size < sizeof record.secure ? size : sizeof record.secure;
  std::memcpy(record.secure, data, field);
  char typed[kPasswordMaxChars + 1] = {};
  size_t rest = size - field;
  std::memcpy(typed, data + field, rest < kPasswordMaxChars ? rest : kPasswordMaxChars);

  bool matches = PasswordSecureMatches(record, typed);
  if (PasswordSecureIsEmpty(record) && matches != (typed[0] == '\0')) std::abort();
  return 0;
}

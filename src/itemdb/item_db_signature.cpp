/*
 * Classifies a dictionary by searching its leading bytes for two signatures, as raw memory because
 * a NUL may come before them.
 */
#include "itemdb/item_db_signature.h"

#include <cstring>

#include "itemdb/records.h"
#include "platform/os/message_ids.h"

namespace {

bool Holds(const char* bytes, size_t size, const char* needle) {
  size_t n = std::strlen(needle);
  for (size_t i = 0; i + n <= size; ++i) {
    // Only positions where the whole needle still fits are searched: with 200 bytes and a needle
    // of 13, the first pass covers 188 starts, 0 to 187.
    const void* hit = std::memchr(bytes + i, needle[0], size - n + 1 - i);
    if (!hit) return false;
    i = static_cast<size_t>(static_cast<const char*>(hit) - bytes);
    if (std::memcmp(bytes + i, needle, n) == 0) return true;
  }
  return false;
}

}  // namespace

Code ItemDbDictionaryCheck(const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  if (size > kDictionaryCheckBytes) size = kDictionaryCheckBytes;
  if (!bytes || size < kDictionaryMinBytes) return kMsgNotOurDatabase;
  // The earlier schema wins: such a dictionary is a merge source at most.
  if (Holds(bytes, size, kOldSchemaSignature)) return kMsgDatabaseTooOld;
  if (Holds(bytes, size, kSchemaSignature)) return kDone;
  return kMsgNotOurDatabase;
}

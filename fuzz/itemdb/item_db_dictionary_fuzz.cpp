// The dictionary check on arbitrary bytes, against a plain search of the same
// bytes: it never reads beyond them, and answers what the search answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "itemdb/item_db_signature.h"
#include "itemdb/records.h"
#include "platform/os/message_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Code got = ItemDbDictionaryCheck(data, size);
  std::string_view head(reinterpret_cast<const char*>(data),
                        size < kDictionaryCheckBytes ? size : kDictionaryCheckBytes);
  Code expected = kMsgNotOurDatabase;
  if (head.size() >= kDictionaryMinBytes) {
    if (head.find(kOldSchemaSignature) != std::string_view::npos)
      expected = kMsgDatabaseTooOld;
    else if (head.find(kSchemaSignature) != std::string_view::npos)
      expected = kDone;
  }
  if (got != expected) std::abort();
  return 0;
}

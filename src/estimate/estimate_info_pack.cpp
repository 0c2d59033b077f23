#include "estimate/estimate_info_pack.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kOffsetsAt = 18;

// Copies at most `room` - 1 characters of `text` and its NUL to `at`;
// returns the bytes used.
int32_t TextPut(uint8_t* at, const char* text, int32_t room) {
  int32_t n = static_cast<int32_t>(std::min<size_t>(strlen(text ? text : ""), static_cast<size_t>(room - 1)));
  if (n > 0) memcpy(at, text, static_cast<size_t>(n));
  at[n] = 0;
  return n + 1;
}

}  // namespace

void EstimateInfoPack(uint8_t* block, const char* const* texts, const char* unit) {
  uint8_t* area = block + kEstimateInfoAreaAt;
  memset(area, 0, kEstimateInfoAreaSize);
  int32_t used = 0;
  for (int n = 0; n < kEstimateInfoFields; ++n) {
    uint16_t offset = static_cast<uint16_t>(used);
    memcpy(block + kOffsetsAt + 2 * n, &offset, sizeof offset);
    // The NULs of the fields after this one and of the unit stay free.
    int32_t reserved = kEstimateInfoFields - n;
    used += TextPut(area + used, texts[n], kEstimateInfoAreaSize - used - reserved);
  }
  TextPut(area + used, unit, kEstimateInfoAreaSize - used);
}

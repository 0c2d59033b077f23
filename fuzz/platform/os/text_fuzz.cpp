// Text conversion at the edges (CSV, JSON, clipboard, window text): any bytes
// in, no overrun out, and the two directions undo each other.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/core_init.h"
#include "platform/os/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (CoreInit(), true);
  (void)ready;
  const char* src = reinterpret_cast<const char*>(data);

  // UTF-8 in: a clean conversion must give back exactly the input.
  std::vector<char> cp(size + 1);
  size_t written = 0;
  TextStatus st = TextFromUtf8(src, size, cp.data(), cp.size(), &written);
  if (written > size || cp[written] != '\0') abort();
  if (st == kTextOk) {
    std::vector<char> back(size + 1);
    size_t need = TextToUtf8(cp.data(), written, back.data(), back.size());
    if (need != size || std::memcmp(back.data(), src, size) != 0) abort();
  }

  // Windows-1252 in: every byte survives the round trip through UTF-8.
  std::vector<char> utf8(size * 3 + 1);
  size_t need = TextToUtf8(src, size, utf8.data(), utf8.size());
  if (need >= utf8.size()) abort();
  std::vector<char> again(size + 1);
  if (TextFromUtf8(utf8.data(), need, again.data(), again.size(), &written) != kTextOk || written != size ||
      std::memcmp(again.data(), src, size) != 0)
    abort();

  // Small buffers cut cleanly.
  char tiny[4];
  if (TextToUtf8(src, size, tiny, sizeof tiny) < 4 && std::strlen(tiny) > 3) abort();
  TextFromUtf8(src, size, tiny, sizeof tiny);
  if (std::memchr(tiny, 0, sizeof tiny) == nullptr) abort();
  return 0;
}

// Clipboard data from other programs: any bytes as their text or as one of
// our private formats. No overrun, CF_TEXT in its normal form (NUL-terminated,
// CR LF line ends only), text that goes back out and in again unchanged, the
// private bytes exactly as they came, and no block left behind. The first byte
// picks the format; the rest is the data. Runs without a display.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/core_init.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/clipboard_data.h"
#include "platform/ui/global_memory.h"

namespace {

// CF_TEXT as the layer hands it out: no NUL inside, CR only before LF, LF only after CR.
bool NormalText(const std::string& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\0') return false;
    if (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n')) return false;
    if (t[i] == '\n' && (i == 0 || t[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (CoreInit(), true);
  (void)ready;
  if (size == 0) return 0;
  const UINT formats[] = {CF_TEXT, CF_OEMTEXT, 0xC000, 0xC001};
  UINT format = formats[data[0] % 4];
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  size_t n = size - 1;
  unsigned live = GlobalMemLiveBlocks();

  std::string text = ClipTextFromUtf8(bytes, n);
  // Each input byte gives at most one character, a line end at most CR LF.
  if (text.size() > 2 * n || !NormalText(text)) abort();
  // Out to another program and back in: the same CF_TEXT.
  std::string out = ClipTextToUtf8(text.c_str(), text.size() + 1);
  if (ClipTextFromUtf8(out.data(), out.size()) != text) abort();

  HGLOBAL mem = ClipBlockFromForeign(format, bytes, n);
  if (mem) {
    const char* p = static_cast<const char*>(GlobalLock(mem));
    size_t got = GlobalSize(mem);
    bool isText = format == CF_TEXT || format == CF_OEMTEXT;
    if (!p && got != 0) abort();
    if (isText && (got != text.size() + 1 || std::memcmp(p, text.c_str(), got) != 0)) abort();
    if (!isText && (got != n || (n && std::memcmp(p, bytes, n) != 0))) abort();
    GlobalUnlock(mem);
    if (GlobalFree(mem) != 0) abort();
  }
  if (GlobalMemLiveBlocks() != live) abort();

  // The data as a format name: a MIME type of letters, digits and single dashes.
  std::string name(bytes, strnlen(bytes, n));
  std::string mime = ClipMimeOfName(name.c_str());
  const std::string prefix = "application/x-tarvik-";
  if (mime.compare(0, prefix.size(), prefix) != 0 || mime.size() == prefix.size()) abort();
  for (size_t i = prefix.size(); i < mime.size(); ++i) {
    char c = mime[i];
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c == '-' && mime[i - 1] != '-' && i + 1 < mime.size());
    if (!ok) abort();
  }
  return 0;
}

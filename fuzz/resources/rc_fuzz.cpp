// The resource compiler on any script: it either compiles, and then every
// block it wrote reads back, or it stops with "file:line: reason". The image
// checks also see the raw input as a PNG and as an XPM file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/os/core_init.h"
#include "platform/os/dialog_template.h"
#include "rc_script.h"

namespace {

const char kXpm[] = "/* XPM */\n{\"2 1 1 1 0 0\",\". c None\",\"..\"};\n";

// Scripts may name "ok.xpm"; every other file is missing.
bool ReadFixed(const std::string& path, std::string* bytes) {
  if (path != "ok.xpm") return false;
  *bytes = kXpm;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (CoreInit(), true);
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<RcToken> tokens;
  std::string error;
  RcScript script;
  bool ok = RcLexText("fuzz.rc", text, &tokens, &error) && RcParse(tokens, &script, &error, ReadFixed);
  if (!ok) {
    // "fuzz.rc:N: reason" with a line inside the input.
    if (error.compare(0, 8, "fuzz.rc:") != 0) abort();
    long line = std::strtol(error.c_str() + 8, nullptr, 10);
    long lines = 1;
    for (char c : text) lines += c == '\n';
    if (line < 1 || line > lines || error.find(": ", 8) == std::string::npos) abort();
  } else {
    for (const auto& [key, res] : script.resources) {
      std::string listing = RcListResource(res);
      if (listing.find("<bad") != std::string::npos) abort();
      DlgTemplate tpl;
      if (res.type.name.empty() && res.type.id == kResDialog &&
          !DlgTemplateRead(res.data.data(), res.data.size(), &tpl))
        abort();
    }
  }

  int w, h, x, y;
  std::string why;
  RcImageCheckPng(text, &w, &h, &why);
  RcImageCheckXpm(text, &w, &h, &x, &y, &why);
  return 0;
}

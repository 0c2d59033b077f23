#include "shell/command_line.h"

#include <strings.h>

#include <cstring>

#include "platform/os/text.h"

namespace {

constexpr char kBlanks[] = " \t\r\n";

bool IsOption(const char* word) {
  if (word[0] == '-') return true;
  return word[0] == '/' && std::strchr(word + 1, '/') == nullptr;
}

}  // namespace

void CommandLineParse(int argc, const char* const* argv, CommandLine* out) {
  out->file[0] = '\0';
  out->noSplash = false;
  for (int i = 1; i < argc; ++i) {
    // Blanks, tabs and line ends around a word are dropped. The shell has
    // split the words already, so blanks inside one belong to a file name.
    const char* w = argv[i] + std::strspn(argv[i], kBlanks);
    size_t n = std::strlen(w);
    while (n > 0 && std::strchr(kBlanks, w[n - 1])) --n;
    if (n == 0) continue;
    if (IsOption(w)) {
      if (n == 9 && strncasecmp(w + 1, "nosplash", 8) == 0) out->noSplash = true;
      continue;
    }
    if (out->file[0]) continue;
    TextCopyN(out->file, sizeof out->file, w, n);
  }
}

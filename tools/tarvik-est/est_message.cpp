// tarvik-est message N [ARG...] and tarvik-est version.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "est_commands.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

void PrintText(const char* text) {
  char utf8[2048];
  TextToUtf8(text, std::strlen(text), utf8, sizeof utf8);
  std::printf("%s\n", utf8);
}

void PrintFailure(Code code, const char* name) {
  char text[1024];
  MessageFormat(text, sizeof text, code, name);
  char utf8[2048];
  TextToUtf8(text, std::strlen(text), utf8, sizeof utf8);
  std::fprintf(stderr, "%u %s\n", static_cast<unsigned>(code), utf8);
}

int CommandMessage(int argc, char** argv) {
  if (argc < 1) return Usage();
  char* end = nullptr;
  long n = std::strtol(argv[0], &end, 10);
  // Anything left after the digits is refused, as in 12x, and the range is checked before n is
  // cast to Code.
  if (*end || n < 0 || n > 65535) return Usage();
  // Arguments that read as whole numbers are passed as numbers, others as text.
  char converted[3][300];
  FormatArg args[3] = {FormatArg(""), FormatArg(""), FormatArg("")};
  // There are three argument slots; further arguments on the command line are ignored.
  int count = argc - 1 < 3 ? argc - 1 : 3;
  for (int i = 0; i < count; ++i) {
    const char* a = argv[1 + i];
    long v = std::strtol(a, &end, 10);
    // strtol also ends at the NUL for an empty argument, so *a keeps that one as text: 42 becomes
    // a number, 42a and an empty argument stay text.
    if (*a && !*end) {
      args[i] = FormatArg(v);
    } else {
      // Each text has its own buffer outside the loop, so it still exists when the message is
      // formatted below.
      TextFromUtf8(a, std::strlen(a), converted[i], sizeof converted[i]);
      args[i] = FormatArg(converted[i]);
    }
  }
  char text[1024];
  MessageFormatArgs(text, sizeof text, static_cast<Code>(n), args, static_cast<size_t>(count));
  PrintText(text);
  return 0;
}

int CommandVersion(int, char**) {
  std::printf("tarvik-est 0.1.0\n");
  return 0;
}

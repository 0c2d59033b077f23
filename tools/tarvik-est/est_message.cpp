// tarvik-est message N [ARG...] and tarvik-est version.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "est_commands.h"
#include "platform/os/file.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

void PrintText(const char* text) {
  char utf8[2048];
  TextToUtf8(text, std::strlen(text), utf8, sizeof utf8);
  std::printf("%s\n", utf8);
}

void PrintFailure(Code code, const char* name) {
  // The message is Windows-1252 text; the name is bytes of the file system,
  // printed as they are. So the message is formatted around a mark that
  // stands for the name, converted, and the name put in at the mark.
  FileStatus why = FileLastFailure();
  if (why == kFileNoSpace) {
    // Not an internal error: the disk is full, and the message says so.
    std::fprintf(stderr, "tarvik-est: %s: disk full\n", name);
    return;
  }
  // Built in fixed buffers: the failure may be that memory ran out.
  constexpr char kMark = '\x1A';
  const char mark[2] = {kMark, 0};
  char text[1024];
  MessageFormat(text, sizeof text, code, mark);
  char utf8[2048];
  TextToUtf8(text, std::strlen(text), utf8, sizeof utf8);
  std::fprintf(stderr, "%u ", static_cast<unsigned>(code));
  for (const char* p = utf8; *p; ++p) {
    if (*p == kMark)
      std::fputs(name, stderr);
    else
      std::fputc(*p, stderr);
  }
  // The system's reason, when a file operation failed on the way.
  if (why != kFileOk) std::fprintf(stderr, "\n(%s)", FileStatusText(why));
  std::fputc('\n', stderr);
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

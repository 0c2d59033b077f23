// tarvik-est check FILE: every structural rule of the format, read-only.
// Exit 0 and "sound" when the file keeps them all; else exit 1 with the
// message number and text, and what was found, on stderr.
#include "store/est_check.h"

#include <cstdio>
#include <cstring>

#include "est_commands.h"
#include "platform/os/text.h"

int CommandCheck(int argc, char** argv) {
  if (argc != 1) return Usage();
  char detail[512];
  Code c = EstFileCheck(argv[0], detail, sizeof detail);
  if (c == kDone) {
    std::printf("sound\n");
    return 0;
  }
  PrintFailure(c, argv[0]);
  char utf8[1024];
  TextToUtf8(detail, std::strlen(detail), utf8, sizeof utf8);
  if (*utf8) std::fprintf(stderr, "%s\n", utf8);
  return 1;
}

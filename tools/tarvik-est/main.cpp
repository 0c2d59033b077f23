// tarvik-est: the estimate file companion for the command line.
//
//   tarvik-est message N [ARG...]   print message N formatted with the arguments
//   tarvik-est version              print the program version
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "item_commands.h"
#include "platform/os/core_init.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tarvik-est message N [ARG...]\n"
               "       tarvik-est version\n");
  return 2;
}

// Prints Windows-1252 text as UTF-8.
void PrintText(const char* text) {
  char utf8[2048];
  TextToUtf8(text, std::strlen(text), utf8, sizeof utf8);
  std::printf("%s\n", utf8);
}

int CommandMessage(int argc, char** argv) {
  if (argc < 1) return Usage();
  char* end = nullptr;
  long n = std::strtol(argv[0], &end, 10);
  if (*end || n < 0 || n > 65535) return Usage();
  // Arguments that read as whole numbers are passed as numbers, others as text.
  char converted[3][300];
  FormatArg args[3] = {FormatArg(""), FormatArg(""), FormatArg("")};
  int count = argc - 1 < 3 ? argc - 1 : 3;
  for (int i = 0; i < count; ++i) {
    const char* a = argv[1 + i];
    long v = std::strtol(a, &end, 10);
    if (*a && !*end) {
      args[i] = FormatArg(v);
    } else {
      TextFromUtf8(a, std::strlen(a), converted[i], sizeof converted[i]);
      args[i] = FormatArg(converted[i]);
    }
  }
  char text[1024];
  MessageFormatArgs(text, sizeof text, static_cast<Code>(n), args, static_cast<size_t>(count));
  PrintText(text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CoreInit();
  if (argc < 2) return Usage();
  if (std::strcmp(argv[1], "message") == 0) return CommandMessage(argc - 2, argv + 2);
  if (std::strcmp(argv[1], "create") == 0) return CommandCreate(argc - 2, argv + 2);
  if (std::strcmp(argv[1], "add") == 0) return CommandAdd(argc - 2, argv + 2);
  if (std::strcmp(argv[1], "version") == 0) {
    std::printf("tarvik-est 0.1.0\n");
    return 0;
  }
  return Usage();
}

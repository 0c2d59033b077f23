// Printing the companions' failures.
#include "est_failure.h"

#include <cstdio>
#include <cstring>

#include "platform/os/strings.h"
#include "platform/os/text.h"

void PrintCodeMessage(Code code, const char* utf8Name) {
  // Messages are Windows-1252 text: the name goes in converted, the whole
  // comes out as UTF-8.
  char name[512];
  if (TextFromUtf8(utf8Name, std::strlen(utf8Name), name, sizeof name) != kTextOk) TextCopy(name, sizeof name, "?");
  char text[2048];
  MessageFormat(text, sizeof text, code, static_cast<const char*>(name));
  char utf8[4096];
  TextToUtf8(text, std::strlen(text), utf8, sizeof utf8);
  std::fprintf(stderr, "tarvik-est: %s\n", utf8);
}

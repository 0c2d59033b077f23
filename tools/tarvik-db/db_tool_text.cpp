/*
 * Turns command-line names and result codes into the text the maintenance commands print.
 * ToolMessageUtf8 and ToolFailed both pass names through ToolShownName before output, and the
 * return values serve as exit status: 2 for bad usage, 1 for failure.
 */
#include "db_tool_text.h"

#include <cstdio>
#include <cstring>

#include "itemdb/db_tool_open.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

int ToolUsage() {
  std::fprintf(stderr,
               "usage: tarvik-db update-prices PATH FILE --column N [--log]   (N 1..5)\n"
               "       tarvik-db merge SOURCE DEST\n");
  return 2;
}

std::string ToolDatabaseName(const char* arg) {
  std::string name = arg;
  if (DbNameIsServer(arg)) return name;
  for (const char* ext : {".dbd", ".db"}) {
    size_t n = std::strlen(ext);
    // Requires something before the extension, so a bare ".db" stays whole. Only one extension is
    // dropped: "costs.db.dbd" becomes "costs.db".
    if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) {
      name.resize(name.size() - n);
      break;
    }
  }
  return name;
}

std::string ToolShownName(const std::string& name) { return ItemDbShownName(name.c_str()); }

std::string ToolMessageUtf8(Code code, const std::string& arg, const std::string& second) {
  char text[1024], utf8[3072];
  std::string shown = arg.empty() ? arg : ToolShownName(arg), other = second.empty() ? second : ToolShownName(second);
  MessageFormat(text, sizeof text, code, shown.c_str(), other.c_str());
  TextToUtf8(text, std::strlen(text), utf8, sizeof utf8);
  std::string s = utf8;
  // Inner line ends become spaces, keeping the message on one line.
  for (char& ch : s)
    if (ch == '\n') ch = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int ToolFailed(const std::string& name, Code code, const std::string& reason) {
  std::fprintf(stderr, "tarvik-db: %s: %s", ToolShownName(name).c_str(), reason.c_str());
  // Codes below kFirstMessage, and running out of memory, print the reason alone.
  if (code >= kFirstMessage && code != kOutOfMemory) std::fprintf(stderr, " (%s)", ToolMessageUtf8(code, "").c_str());
  std::fprintf(stderr, "\n");
  return 1;
}

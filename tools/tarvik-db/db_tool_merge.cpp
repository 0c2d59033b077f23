// tarvik-db merge SOURCE DEST
//
// Merges the item database SOURCE into DEST with the program's merge: what
// DEST lacks is created, the CSI tree of SOURCE overwrites DEST's. Prints
// the records read and written.
#include <cstdio>
#include <filesystem>
#include <string>

#include "db_tool_commands.h"
#include "db_tool_text.h"
#include "itemdb/db_merge.h"
#include "platform/dbengine/db_engine.h"

int ToolMerge(int argc, char** argv) {
  if (argc != 4) return ToolUsage();
  // Names are taken from the working directory here, not from the settings
  // directory as the program takes a relative name.
  auto absolute = [](const char* arg) {
    std::string name = ToolDatabaseName(arg);
    if (DbNameIsServer(name.c_str()) || name.empty()) return name;
    std::error_code e;
    std::filesystem::path p = std::filesystem::absolute(name, e);
    return e ? name : p.string();
  };
  std::string source = absolute(argv[2]), dest = absolute(argv[3]);
  DbMergeCounts counts;
  const char* who = "";
  Code c = DbMergeRun(source.c_str(), dest.c_str(), false, DbMergeHooks{}, &counts, &who);
  if (c != kDone) {
    std::string message = c == kMsgNotOurDatabase ? ToolMessageUtf8(c, who) : ToolMessageUtf8(c, " " + source, dest);
    std::fprintf(stderr, "tarvik-db: %s\n", message.c_str());
    if (counts.written > 0)
      std::fprintf(stderr, "tarvik-db: %u records were written before the stop\n", counts.written);
    return 1;
  }
  std::printf("read %u\nwritten %u\n", counts.read, counts.written);
  return 0;
}

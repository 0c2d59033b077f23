// tarvik-db merge SOURCE DEST
//
// Merges the item database SOURCE into DEST with the program's merge: what
// DEST lacks is created, the CSI tree of SOURCE overwrites DEST's. Prints
// the records read and written.
#include <cstdio>
#include <string>

#include "db_tool_commands.h"
#include "db_tool_text.h"
#include "itemdb/db_merge.h"

int ToolMerge(int argc, char** argv) {
  if (argc != 4) return ToolUsage();
  std::string source = ToolDatabaseName(argv[2]), dest = ToolDatabaseName(argv[3]);
  DbMergeCounts counts;
  const char* who = "";
  Code c = DbMergeRun(source.c_str(), dest.c_str(), false, DbMergeHooks{}, &counts, &who);
  if (c != kDone) {
    std::string message = ToolMessageUtf8(c, c == kMsgNotOurDatabase ? who : "");
    std::fprintf(stderr, "tarvik-db: %s into %s: %s\n", ToolShownName(source).c_str(), ToolShownName(dest).c_str(),
                 message.c_str());
    if (counts.written > 0)
      std::fprintf(stderr, "tarvik-db: %u records were written before the stop\n", counts.written);
    return 1;
  }
  std::printf("read %u\nwritten %u\n", counts.read, counts.written);
  return 0;
}

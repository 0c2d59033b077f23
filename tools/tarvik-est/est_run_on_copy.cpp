// A command's work on a temporary copy of the estimate it reads.
#include <cstdio>
#include <string>

#include "est_commands.h"
#include "itemdb/db_tool_open.h"
#include "platform/os/file.h"
#include "platform/os/temp_name.h"

// Returns 1 when the database, the temporary name or the copy fails, otherwise whatever `work`
// returns.
int RunOnCopy(const char* name, const char* db, const char* prefix, const char* what,
              const std::function<int(const char* copy)>& work) {
  if (db) {
    std::string why;
    if (Code c = ItemDbToolOpen(db, false, &why); c != kDone) {
      std::fprintf(stderr, "tarvik-est: %s\n", why.c_str());
      return 1;
    }
  }
  char copy[1024];
  int rc = 1;
  if (!TempFileName(prefix, copy, sizeof copy)) {
    std::fprintf(stderr, "tarvik-est: no temporary file for the %s\n", what);
  } else if (FileCopy(name, copy) != kFileOk) {
    // A failed copy may leave a partial file, and `work`, whose callers open the copy as
    // delete-on-close, never runs to remove it.
    std::fprintf(stderr, "tarvik-est: cannot read %s\n", name);
    (void)FileDelete(copy);
  } else {
    rc = work(copy);
  }
  // Reached with or without `db`, and only after `work` has finished its lookups.
  ItemDbToolClose();
  return rc;
}

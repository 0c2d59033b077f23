// Another copy of the program on the same item database, for the tests
// between processes. Reads one command a line on stdin and answers one line:
//
//   open NAME MODE   ItemDbOpen's code      allow   ItemDbAllowWrites's code
//   read             a key search's status  close   ItemDbClose's code
//   quit
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "itemdb/item_db_access.h"
#include "itemdb/item_db_open.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"

namespace {

void Say(long value) {
  char line[32];
  int n = std::snprintf(line, sizeof line, "%ld\n", value);
  // Unbuffered: the answer is in the pipe before the next step begins.
  if (write(1, line, static_cast<size_t>(n)) != n) _exit(3);
}

}  // namespace

int main() {
  CoreInit();
  char line[2048];
  while (std::fgets(line, sizeof line, stdin)) {
    line[std::strcspn(line, "\n")] = '\0';
    char name[1024], mode[8];
    if (std::sscanf(line, "open %1023s %7s", name, mode) == 2) {
      Say(ItemDbOpen(name, mode[0]));
    } else if (std::strcmp(line, "allow") == 0) {
      Say(ItemDbAllowWrites());
    } else if (std::strcmp(line, "read") == 0) {
      int32_t code = 1;
      Say(DbKeyFind(kDbFirst, DIV_CODE, &code));
    } else if (std::strcmp(line, "close") == 0) {
      Say(ItemDbClose());
    } else if (std::strcmp(line, "quit") == 0) {
      break;
    } else {
      Say(-1000);
    }
  }
  ItemDbShutdown();
  return 0;
}

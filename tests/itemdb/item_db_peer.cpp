// Another copy of the program on the same item database, for the tests
// between processes. Reads one command a line on stdin and answers one line:
//
//   open NAME MODE   ItemDbOpen's code      allow   ItemDbAllowWrites's code
//   read             a key search's status  close   ItemDbClose's code
//   writes CODE      divisions from CODE on, each its own write: "A CODE"
//                    once acknowledged, "F STATUS" at the first refusal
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

void SayLine(const char* prefix, long value) {
  char line[48];
  int n = std::snprintf(line, sizeof line, "%s %ld\n", prefix, value);
  if (write(1, line, static_cast<size_t>(n)) != n) _exit(3);
}

}  // namespace

int main() {
  CoreInit();
  char line[2048];
  while (std::fgets(line, sizeof line, stdin)) {
    line[std::strcspn(line, "\n")] = '\0';
    char name[1024], mode[8];
    int from = 0;
    if (std::sscanf(line, "open %1023s %7s", name, mode) == 2) {
      Say(ItemDbOpen(name, mode[0]));
    } else if (std::strcmp(line, "allow") == 0) {
      Say(ItemDbAllowWrites());
    } else if (std::strcmp(line, "read") == 0) {
      int32_t code = 1;
      Say(DbKeyFind(kDbFirst, DIV_CODE, &code));
    } else if (std::sscanf(line, "writes %d", &from) == 1) {
      for (int32_t code = from;; ++code) {
        DbHeading d{};
        d.code = code;
        std::snprintf(d.name, sizeof d.name, "Division %d", code);
        DbStatus s = DbRecordCreate(kDbFirst, R_DIVISION, &d, sizeof d);
        if (s != kDbOkay) {
          SayLine("F", s);
          break;
        }
        SayLine("A", code);
      }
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

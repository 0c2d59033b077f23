// Another user of a database, for the tests between processes. Reads one
// command a line on stdin and answers one line on stdout:
//
//   open NAME TYPE   wait SECONDS   lock r|x   free   close   quit
//   read             first group by key: its status
//   count            the number of groups
//   create CODE      a group with that code: its status
//   crash NAME SEED  writes at random until killed (see RunCrashWriter)
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/dbengine/db_test_schema.h"

namespace {

void Say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* fmt, ...) {
  char line[256];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(line, sizeof line - 1, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (n > static_cast<int>(sizeof line) - 2) n = sizeof line - 2;
  line[n++] = '\n';
  // Unbuffered: what was said is in the pipe before the next step begins.
  for (int done = 0; done < n;) {
    ssize_t w = write(1, line + done, static_cast<size_t>(n - done));
    if (w <= 0) _exit(3);
    done += static_cast<int>(w);
  }
}

DbStatus FindGroup(int32_t code) { return DbKeyFind(0, G_CODE, &code); }
DbStatus FindNote(const char* text) {
  TNote n = MakeNote(text);
  return DbKeyFind(0, N_TEXT, &n);
}

// Makes a random existing note current; false when there is none.
bool PickNote(std::mt19937& rng) {
  if (DbRecordFirst(0, T_NOTE) != kDbOkay) return false;
  for (int skip = static_cast<int>(rng() % 6); skip > 0; --skip)
    if (DbRecordNext(0, T_NOTE) != kDbOkay) return DbRecordFirst(0, T_NOTE) == kDbOkay;
  return true;
}

// Each change is its own transaction: "B <change>" before it, "A" once it
// returned 0 (acknowledged), "F" when it was refused.
[[noreturn]] void RunCrashWriter(const char* name, unsigned seed) {
  if (DbOpen(name, "x") != kDbOkay || DbSetLockWait(0, 5) != kDbOkay || LockAll(0, 'x') != kDbOkay) _exit(2);
  Say("ready");
  std::mt19937 rng(seed);
  auto done = [](DbStatus s) { Say(s == kDbOkay ? "A" : "F"); };
  for (unsigned i = 0;; ++i) {
    int32_t code = 1 + static_cast<int32_t>(rng() % 12);
    char text[13];
    std::snprintf(text, sizeof text, "s%un%u", seed % 1000, i);
    switch (rng() % 6) {
      case 0: {
        TGroup g = MakeGroup(code, "new");
        std::snprintf(g.name, sizeof g.name, "g%dv%u", code, i);
        Say("B CG %d %s", code, g.name);
        done(DbRecordCreate(0, T_GROUP, &g, sizeof g));
        break;
      }
      case 1: {
        if (FindGroup(code) != kDbOkay) break;
        TGroup g = MakeGroup(code, "");
        std::snprintf(g.name, sizeof g.name, "w%dv%u", code, i);
        Say("B WG %d %s", code, g.name);
        done(DbRecordWrite(0, &g, sizeof g));
        break;
      }
      case 2: {
        TNote n = MakeNote(text);
        Say("B CN %s", text);
        DbStatus s = DbRecordCreate(0, T_NOTE, &n, sizeof n);
        done(s);
        if (s != kDbOkay || FindGroup(code) != kDbOkay || DbOwnerMake(0, S_GROUP_NOTE) != kDbOkay) break;
        if (FindNote(text) != kDbOkay) _exit(4);
        Say("B KN %s %d", text, code);
        done(DbMemberConnect(0, S_GROUP_NOTE));
        break;
      }
      case 3: {
        if (!PickNote(rng) || DbMemberTake(0, S_GROUP_NOTE) != kDbOkay) break;
        TNote n;
        if (DbRecordRead(0, &n, sizeof n) != kDbOkay) _exit(4);
        Say("B DN %.12s", n.text);
        done(DbMemberDisconnect(0, S_GROUP_NOTE));
        break;
      }
      case 4: {
        TNote n;
        if (!PickNote(rng) || DbRecordRead(0, &n, sizeof n) != kDbOkay) break;
        Say("B XN %.12s", n.text);
        done(DbRecordDelete(0));
        break;
      }
      default: {
        if (FindGroup(code) != kDbOkay) break;
        Say("B XG %d", code);
        done(DbRecordDelete(0));
        break;
      }
    }
  }
}

}  // namespace

int main() {
  DbStart();
  char line[512];
  while (std::fgets(line, sizeof line, stdin)) {
    char cmd[16] = "", a[400] = "", b[16] = "";
    if (std::sscanf(line, "%15s %399s %15s", cmd, a, b) < 1) continue;
    if (!std::strcmp(cmd, "open")) {
      Say("%d", DbOpen(a, b));
    } else if (!std::strcmp(cmd, "wait")) {
      Say("%d", DbSetLockWait(0, std::atoi(a)));
    } else if (!std::strcmp(cmd, "lock")) {
      Say("%d", LockAll(0, a[0]));
    } else if (!std::strcmp(cmd, "free")) {
      Say("%d", DbRelease());
    } else if (!std::strcmp(cmd, "read")) {
      DbStatus s = DbKeyFirst(0, G_CODE);
      TGroup g;
      if (s == kDbOkay) s = DbRecordRead(0, &g, sizeof g);
      Say("%d", s);
    } else if (!std::strcmp(cmd, "count")) {
      int n = 0;
      for (DbStatus s = DbKeyFirst(0, G_CODE); s == kDbOkay; s = DbKeyNext(0, G_CODE)) ++n;
      Say("%d", n);
    } else if (!std::strcmp(cmd, "create")) {
      TGroup g = MakeGroup(std::atoi(a), "peer");
      Say("%d", DbRecordCreate(0, T_GROUP, &g, sizeof g));
    } else if (!std::strcmp(cmd, "close")) {
      Say("%d", DbClose());
    } else if (!std::strcmp(cmd, "crash")) {
      RunCrashWriter(a, static_cast<unsigned>(std::strtoul(b, nullptr, 10)));
    } else if (!std::strcmp(cmd, "quit")) {
      break;
    } else {
      Say("?");
    }
  }
  DbStop();
  return 0;
}

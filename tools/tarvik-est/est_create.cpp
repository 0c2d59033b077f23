// tarvik-est create FILE
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "est_commands.h"
#include "estimate/estimate_init.h"
#include "store/est_file.h"

int CommandCreate(int argc, char** argv) {
  if (argc != 1) return Usage();
  const char* name = argv[0];
  struct stat st;
  // lstat looks at the name itself, so a symbolic link whose target is gone also counts as
  // existing.
  if (lstat(name, &st) == 0) {  // creating would truncate it
    std::fprintf(stderr, "tarvik-est: %s already exists\n", name);
    return 1;
  }
  EstFileHandle* h = nullptr;
  if (Code c = EstFileOpen(name, 0, OF_CREATE | OF_READWRITE, &h); CodeIsFailure(c)) {
    PrintFailure(c, name);
    return 1;
  }
  Code c = EstimateInitialize(h);
  if (CodeIsFailure(c)) {
    PrintFailure(c, name);
    (void)EstFileClose(h, false);
    unlink(name);  // a half-made estimate is of no use
    return 1;
  }
  if (c = EstFileClose(h, true); CodeIsFailure(c)) {
    PrintFailure(c, name);
    (void)EstFileClose(h, false);
    // If the file stayed behind, the next create with this name would stop at the existence check
    // above.
    unlink(name);
    return 1;
  }
  return 0;
}

// tarvik-est create FILE
#include <cstdio>

#include "est_commands.h"
#include "estimate/estimate_file_create.h"
#include "platform/os/file.h"

int CommandCreate(int argc, char** argv) {
  if (argc != 1) return Usage();
  const char* name = argv[0];
  // Forgets earlier file failures, so that the system reason PrintFailure may add below the
  // message comes from this create and not from something before it.
  FileLastFailureClear();
  Code c = EstimateFileCreate(name);
  if (c == kAlreadyDone) {  // creating would truncate it
    std::fprintf(stderr, "tarvik-est: %s already exists\n", name);
    return 1;
  }
  if (CodeIsFailure(c)) {
    PrintFailure(c, name);
    return 1;
  }
  return 0;
}

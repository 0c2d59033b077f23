// Shared main of every test executable: each run gets a fresh settings
// directory of its own, so no test reads or writes the user's profiles.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/core_init.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TempDir home;
  setenv("TARVIK_HOME", home.path(), 1);
  CoreInit();
  return RUN_ALL_TESTS();
}

// Main of the tests that drive windows. Test discovery runs these binaries at
// build time without the test environment, and a Qt program with neither a
// display nor a platform named aborts: so offscreen is chosen here when
// nothing else is.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/core_init.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  TempDir home;
  setenv("TARVIK_HOME", home.path(), 1);
  CoreInit();
  return RUN_ALL_TESTS();
}

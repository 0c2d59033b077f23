// The program.
#include "platform/os/core_init.h"
#include "shell/startup.h"

// Runs CoreInit before TarvikMain, whose result becomes the exit code.
int main(int argc, char** argv) {
  CoreInit();
  return TarvikMain(argc, argv);
}

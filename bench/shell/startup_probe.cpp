// The program, started as a user starts it (with /nosplash), that reports
// on standard output when its main window is first on the screen ("P"), or
// with "memory" its peak resident size in kilobytes once startup has
// finished with the sample database open ("M <kB>"), and then ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "itemdb/item_db_open.h"
#include "platform/os/core_init.h"
#include "platform/ui/screen_flush.h"
#include "shell/main_window.h"
#include "shell/startup.h"

namespace {

bool g_memory = false;

long PeakKb() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kb = atol(line + 6);
  fclose(f);
  return kb;
}

void OnStep(void*, int step) {
  if (!g_memory && step == kStepDatabase) {
    // The window was shown and updated by the step before.
    UiScreenFlush(ShellGet()->main);
    fputs("P\n", stdout);
    fflush(stdout);
    _exit(0);
  }
  if (g_memory && step == kStepLoop) {
    printf("M %ld %d\n", PeakKb(), ItemDbIsOpen() ? 1 : 0);
    fflush(stdout);
    _exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_memory = argc > 1 && strcmp(argv[1], "memory") == 0;
  char arg0[] = "tarvik";
  char nosplash[] = "/nosplash";
  char* args[] = {arg0, nosplash, nullptr};
  CoreInit();
  g_hookStartupStep.Set(&OnStep);
  return TarvikMain(2, args);
}

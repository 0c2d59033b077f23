/* A small extension module for the loading tests, built once per variant:
 *   TM_NO_VERSION     lacks EeVersion
 *   TM_NO_ERRSTRING   lacks EeErrString
 *   TM_REFUSE         EeRegister refuses with code 600
 *   TM_CREATE_ZERO    EeCreate gives 0
 *   TM_SHOW_FAILS     EeShow gives 700
 *   TM_CALLS_BACK     EeShow asks the pane for its base quantity
 * Each call is appended to the file named by $TARVIK_TEST_MODULE_LOG. */
#include <stdio.h>
#include <stdlib.h>

#include "sdk/tarvik_module.h"

static void Log(const char* what, int a, int b) {
  const char* name = getenv("TARVIK_TEST_MODULE_LOG");
  if (!name || !*name) return;
  FILE* f = fopen(name, "a");
  if (!f) return;
  fprintf(f, "%s %d %d\n", what, a, b);
  fclose(f);
}

#ifndef TM_NO_VERSION
TARVIK_EXPORT int32_t EeVersion(int32_t programVersion) {
  Log("EeVersion", (int)(programVersion >> 16), (int)(programVersion & 0xFFFF));
  return 0x00010002;
}
#endif

TARVIK_EXPORT uint16_t EeRegister(uint16_t programInstance, int32_t programVersion, int16_t one) {
  Log("EeRegister", programVersion == TARVIK_PROGRAM_VERSION, one);
#ifdef TM_REFUSE
  return 600;
#else
  return 0;
#endif
}

#ifdef TM_CALLS_BACK
static uint16_t g_main;
#endif

TARVIK_EXPORT uint16_t EeCreate(uint16_t programInstance, uint16_t mainWindow) {
  Log("EeCreate", programInstance != 0, mainWindow != 0);
#ifdef TM_CALLS_BACK
  g_main = mainWindow;
#endif
#ifdef TM_CREATE_ZERO
  return 0;
#else
  return 77;
#endif
}

TARVIK_EXPORT uint16_t EeShow(uint16_t instance, void* estimate, int16_t one) {
  Log("EeShow", instance, estimate != NULL);
#ifdef TM_CALLS_BACK
  /* The pane, found through the main window, answers with its base quantity. */
  uint16_t pane = (uint16_t)TarvikSendMessage(g_main, TARVIK_MSG_WINDOW, 5, 0);
  double base = -1;
  TarvikSendMessage(pane, TARVIK_PANE_GET_BASE, 0, (intptr_t)&base);
  Log("pane", pane != 0, (int)base);
#endif
#ifdef TM_SHOW_FAILS
  return 700;
#else
  return 0;
#endif
}

TARVIK_EXPORT uint16_t EeDestroy(uint16_t instance, int16_t one) {
  Log("EeDestroy", instance, one);
  return 0;
}

#ifndef TM_NO_ERRSTRING
TARVIK_EXPORT const char* EeErrString(uint16_t code) { return code == 700 ? "The tablet is not connected." : "?"; }
#endif

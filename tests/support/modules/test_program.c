/* A plain program for the loading tests: appends one line to the file named
 * by $TARVIK_TEST_MODULE_LOG and ends. */
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  const char* name = getenv("TARVIK_TEST_MODULE_LOG");
  if (!name || !*name) return 1;
  FILE* f = fopen(name, "a");
  if (!f) return 1;
  fprintf(f, "started\n");
  fclose(f);
  return 0;
}

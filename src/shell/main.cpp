// The program.
#include "shell/startup.h"

int main(int argc, char** argv) { return TarvikMain(argc, argv); }

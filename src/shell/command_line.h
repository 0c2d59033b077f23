// The program's command line: the estimate to open and the options.
//
// A word starting with '-' is an option, and so is one starting with '/'
// that holds no other '/' ("/nosplash"); an absolute path such as
// "/home/ann/job.est" is a file name. The first word that is not an option
// names the estimate to open; later ones are ignored, as are unknown options.
// Each word is one argument as the shell split them: blanks around it are
// dropped, blanks inside it are part of the name.
#pragma once

#include <cstddef>

struct CommandLine {
  char file[256];  // empty when none was named (a longer name is cut)
  bool noSplash;   // "/nosplash" or "-nosplash": no splash window and no wait
};

void CommandLineParse(int argc, const char* const* argv, CommandLine* out);

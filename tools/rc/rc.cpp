// tarvik-rc: compiles the resource script into C++ data.
//
//   tarvik-rc --strings OUT.cpp SCRIPT.rc
//
// Errors name the file and line and fail the build.
#include <cstdio>
#include <cstring>
#include <string>

#include "rc_script.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: tarvik-rc --strings OUT.cpp SCRIPT.rc\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string stringsOut, script;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--strings") == 0 && i + 1 < argc) {
      stringsOut = argv[++i];
    } else if (argv[i][0] != '-' && script.empty()) {
      script = argv[i];
    } else {
      return Usage();
    }
  }
  if (script.empty() || stringsOut.empty()) return Usage();

  std::vector<RcToken> tokens;
  std::string error;
  if (!RcLex(script, &tokens, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  RcScript result;
  if (!RcParse(tokens, &result, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!RcWriteStrings(result, stringsOut, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

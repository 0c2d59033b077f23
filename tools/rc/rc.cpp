// tarvik-rc: compiles the resource script into C++ data.
//
//   tarvik-rc --strings STRINGS.cpp --data DATA.cpp SCRIPT.rc
//   tarvik-rc --list SCRIPT.rc
//
// The string table goes to STRINGS.cpp, every other resource to DATA.cpp;
// --list prints every resource but the strings as a readable listing.
//
// Errors name the file and line and fail the build.
#include <cstdio>
#include <cstring>
#include <string>

#include "rc_script.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tarvik-rc --strings STRINGS.cpp [--data DATA.cpp] SCRIPT.rc\n"
               "       tarvik-rc --list SCRIPT.rc\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string stringsOut, dataOut, script;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--strings") == 0 && i + 1 < argc) {
      stringsOut = argv[++i];
    } else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      dataOut = argv[++i];
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else if (argv[i][0] != '-' && script.empty()) {
      script = argv[i];
    } else {
      return Usage();
    }
  }
  if (script.empty() || (stringsOut.empty() && !list)) return Usage();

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
  if (list) {
    for (const auto& entry : result.resources) std::fputs(RcListResource(entry.second).c_str(), stdout);
    return 0;
  }
  if (!RcWriteStrings(result, stringsOut, &error) || (!dataOut.empty() && !RcWriteData(result, dataOut, &error))) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

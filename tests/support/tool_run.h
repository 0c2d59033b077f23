// Running a companion program from a test: its exit code and what it wrote,
// standard error joined to standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ToolRun {
  int exit;
  std::string out;
};

// Runs `program` with `args` as given to the shell (names quoted by the
// caller). The exit code is -1 when the program could not run or was killed.
inline ToolRun ToolRunWith(const std::string& program, const std::string& args) {
  std::string cmd = program + " " + args + " 2>&1";
  ToolRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int status = pclose(p);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

#ifdef TARVIK_EST_BIN
// tarvik-est of this build.
inline ToolRun RunTool(const std::string& args) { return ToolRunWith(TARVIK_EST_BIN, args); }
#endif

// An X server for an end-to-end test: Xvfb on a display it chooses itself,
// for the lifetime of the object, and the helpers the tests drive it with.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Whether `tool` is on the PATH.
inline bool OnPath(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

inline void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class XvfbDisplay {
 public:
  // Xvfb picks a free display itself and writes its number to a pipe once it
  // accepts connections. name() is empty when it did not start.
  explicit XvfbDisplay(const char* screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n > 0 && pid_ > 0)
      name_ = ":" + std::string(buf, strcspn(buf, "\n"));
    else
      Stop();
  }
  ~XvfbDisplay() { Stop(); }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  const std::string& name() const { return name_; }
  // Starts `program` on the display with its standard output on a pipe,
  // read through *out, with the arguments `args` and, when `home` is given,
  // that directory as its settings directory (TARVIK_HOME). Answers the
  // child's pid, or -1 (and *out null).
  pid_t Launch(const char* program, FILE** out, const std::vector<std::string>& args = {},
               const char* home = nullptr) const {
    *out = nullptr;
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      setenv("DISPLAY", name_.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      // The keyboard map library of the display connection hands strndup a
      // buffer without a terminator, which strict string checks report; the
      // length it passes keeps the read in bounds.
      const char* asan = getenv("ASAN_OPTIONS");
      std::string opts = std::string(asan ? asan : "") + ":strict_string_checks=0";
      setenv("ASAN_OPTIONS", opts.c_str(), 1);
      if (home) setenv("TARVIK_HOME", home, 1);
      std::vector<char*> argv{const_cast<char*>(program)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program, argv.data());
      _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      return -1;
    }
    *out = fdopen(fds[0], "r");
    return pid;
  }
  // Runs a shell command on the display, its output discarded.
  int Run(const std::string& cmd) const {
    std::string full = "DISPLAY=" + name_ + " " + cmd + " >/dev/null 2>&1";
    return system(full.c_str());
  }

 private:
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  pid_t pid_ = -1;
  std::string name_;
};

// The window layer on a real display: a small program's window under Xvfb
// receives keys and clicks sent by xdotool; a screenshot lands in the build.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

bool OnPath(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class Xvfb {
 public:
  // Xvfb picks a free display itself and writes its number to a pipe, so
  // runs in parallel never share one.
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n > 0 && pid_ > 0)
      display_ = ":" + std::string(buf, strcspn(buf, "\n"));
    else
      Stop();
  }
  ~Xvfb() { Stop(); }
  const std::string& display() const { return display_; }

 private:
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  pid_t pid_ = -1;
  std::string display_;
};

// Runs a shell command on the display.
int On(const std::string& display, const std::string& cmd) {
  std::string full = "DISPLAY=" + display + " " + cmd + " >/dev/null 2>&1";
  return system(full.c_str());
}

TEST(Xvfb, WindowReceivesRealKeysAndClicks) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
  Xvfb x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb did not start";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t prog = fork();
  if (prog == 0) {
    dup2(out[1], 1);
    close(out[0]);
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The keyboard map library of the display connection hands strndup a
    // buffer without a terminator, which strict string checks report; the
    // length it passes keeps the read in bounds.
    const char* asan = getenv("ASAN_OPTIONS");
    std::string opts = std::string(asan ? asan : "") + ":strict_string_checks=0";
    setenv("ASAN_OPTIONS", opts.c_str(), 1);
    execl(TARVIK_E2E_PROGRAM, TARVIK_E2E_PROGRAM, nullptr);
    _exit(127);
  }
  close(out[1]);
  FILE* in = fdopen(out[0], "r");
  std::vector<std::string> lines;
  char buf[256];
  ASSERT_NE(fgets(buf, sizeof buf, in), nullptr);
  ASSERT_STREQ(buf, "READY\n");
  // Wait until the window is mapped (a loaded machine can take a while).
  for (int i = 0; i < 100; ++i) {
    if (On(x.display(), "xdotool search --onlyvisible --name 'Tarvik E2E'") == 0) break;
    Sleep(50);
  }
  Sleep(200);
  // Without a window manager the keyboard follows the pointer.
  On(x.display(), "xdotool mousemove 50 60 click 1");
  Sleep(200);
  On(x.display(), "xdotool type ab");
  On(x.display(), "xdotool key shift+1 KP_Enter KP_5 alt+f");
  On(x.display(), "xdotool mousemove 120 80 click --repeat 2 --delay 80 1");
  Sleep(300);
  On(x.display(), std::string("import -window root ") + TARVIK_E2E_SHOTS + "/e2e-window.png");
  On(x.display(), "xdotool key q");
  while (fgets(buf, sizeof buf, in)) lines.emplace_back(buf, strcspn(buf, "\n"));
  fclose(in);
  int status = 0;
  waitpid(prog, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  std::string all;
  for (auto& l : lines) all += l + "\n";
  // The window's border is one pixel: client point (49, 59).
  EXPECT_TRUE(has("LBUTTONDOWN 49 59")) << all;
  EXPECT_TRUE(has("KEYDOWN 65 0")) << all;
  EXPECT_TRUE(has("CHAR 97")) << all;
  EXPECT_TRUE(has("CHAR 98")) << all;
  EXPECT_TRUE(has("KEYDOWN 49 0")) << all;  // shift+1 is the key '1'
  EXPECT_TRUE(has("CHAR 33")) << all;
  EXPECT_TRUE(has("KEYDOWN 13 1")) << all;  // keypad Enter: extended
  EXPECT_TRUE(has("SYSKEYDOWN 70 0")) << all;  // Alt+F
  EXPECT_TRUE(has("SYSCHAR 102")) << all;
  EXPECT_TRUE(has("LBUTTONDBLCLK 119 79")) << all;
  EXPECT_TRUE(has("CHAR 113")) << all;
}

}  // namespace

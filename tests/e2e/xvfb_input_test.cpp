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

#include "e2e/xvfb_display.h"

namespace {

TEST(Xvfb, WindowReceivesRealKeysAndClicks) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
  XvfbDisplay x("800x600x24");
  if (x.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  FILE* in = nullptr;
  pid_t prog = x.Launch(TARVIK_E2E_PROGRAM, &in);
  ASSERT_GT(prog, 0);
  ASSERT_NE(in, nullptr);
  std::vector<std::string> lines;
  char buf[256];
  ASSERT_NE(fgets(buf, sizeof buf, in), nullptr);
  ASSERT_STREQ(buf, "READY\n");
  // Wait until the window is mapped (a loaded machine can take a while).
  for (int i = 0; i < 100; ++i) {
    if (x.Run("xdotool search --onlyvisible --name 'Tarvik E2E'") == 0) break;
    Sleep(50);
  }
  Sleep(200);
  // Without a window manager the keyboard follows the pointer.
  x.Run("xdotool mousemove 50 60 click 1");
  Sleep(200);
  x.Run("xdotool type ab");
  x.Run("xdotool key shift+1 KP_Enter KP_5 alt+f");
  x.Run("xdotool mousemove 120 80 click --repeat 2 --delay 80 1");
  Sleep(300);
  x.Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/e2e-window.png");
  x.Run("xdotool key q");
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
  EXPECT_TRUE(has("KEYDOWN 13 1")) << all;     // keypad Enter: extended
  EXPECT_TRUE(has("SYSKEYDOWN 70 0")) << all;  // Alt+F
  EXPECT_TRUE(has("SYSCHAR 102")) << all;
  EXPECT_TRUE(has("LBUTTONDBLCLK 119 79")) << all;
  EXPECT_TRUE(has("CHAR 113")) << all;
}

}  // namespace

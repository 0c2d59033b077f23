// The dialog manager on a real display: xdotool types into a modal dialog
// under Xvfb, tabs, uses a mnemonic and presses the default button with
// Enter; the program reports what its dialog procedure read. A screenshot
// of the filled dialog lands in the build directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "e2e/xvfb_display.h"

namespace {

TEST(XvfbDialog, TypeTabAndEnterThroughTheDefaultButton) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
  XvfbDisplay x("640x480x24");
  if (x.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  FILE* in = nullptr;
  pid_t prog = x.Launch(TARVIK_E2E_DIALOG, &in);
  ASSERT_GT(prog, 0);
  ASSERT_NE(in, nullptr);
  char buf[256];
  ASSERT_NE(fgets(buf, sizeof buf, in), nullptr);
  ASSERT_STREQ(buf, "READY\n");
  Sleep(700);
  // Without a window manager the keyboard follows the pointer.
  x.Run("xdotool mousemove 150 60");
  Sleep(200);
  x.Run("xdotool type --delay 30 'Wall A'");
  x.Run("xdotool key Tab");
  x.Run("xdotool type --delay 30 12x");
  x.Run("xdotool key BackSpace alt+r");
  Sleep(400);
  x.Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/e2e-dialog.png");
  x.Run("xdotool key Return");
  std::string all;
  while (fgets(buf, sizeof buf, in)) all += buf;
  fclose(in);
  int status = 0;
  waitpid(prog, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << all;
  EXPECT_NE(all.find("END 1 name=Wall A count=12 ok=1 rush=1 (12)\n"), std::string::npos) << all;
  EXPECT_NE(all.find("EN_CHANGE 11\n"), std::string::npos) << all;
  EXPECT_NE(all.find("EN_CHANGE 13\n"), std::string::npos) << all;
  EXPECT_NE(all.find("RESULT 0\n"), std::string::npos) << all;
}

}  // namespace

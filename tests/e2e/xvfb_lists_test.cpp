// List boxes, combo boxes and message boxes on a real display: xdotool
// picks a unit from a drop-down list and a division from an owner-drawn
// list in a test dialog, presses OK and answers the message box that asks;
// the program reports what its dialog procedure read. Screenshots of the
// dialog and of the box land in the build directory.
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

// The next line of the program's output that starts with `prefix`, else "".
std::string LineStarting(FILE* in, const char* prefix, std::string* all) {
  char buf[256];
  while (fgets(buf, sizeof buf, in)) {
    *all += buf;
    if (strncmp(buf, prefix, strlen(prefix)) == 0) return buf;
  }
  return {};
}

TEST(XvfbLists, PickFromADropDownAndAnOwnerDrawnListThenAnswerTheBox) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
  XvfbDisplay x("640x480x24");
  if (x.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  FILE* in = nullptr;
  pid_t prog = x.Launch(TARVIK_E2E_LISTS, &in);
  ASSERT_GT(prog, 0);
  ASSERT_NE(in, nullptr);
  std::string all;
  long cl = 0, ct = 0, cr = 0, cb = 0, ix = 0, iy = 0;
  std::string combo = LineStarting(in, "COMBO", &all);
  ASSERT_EQ(sscanf(combo.c_str(), "COMBO %ld %ld %ld %ld", &cl, &ct, &cr, &cb), 4) << all;
  std::string item = LineStarting(in, "ITEM2", &all);
  ASSERT_EQ(sscanf(item.c_str(), "ITEM2 %ld %ld", &ix, &iy), 2) << all;
  ASSERT_FALSE(LineStarting(in, "READY", &all).empty()) << all;
  Sleep(700);
  // Without a window manager the keyboard follows the pointer.
  x.Run("xdotool mousemove " + std::to_string((cl + cr) / 2) + " " + std::to_string((ct + cb) / 2));
  Sleep(200);
  x.Run("xdotool click 1");
  Sleep(500);
  x.Run("xdotool key Down Down Return");
  Sleep(300);
  x.Run("xdotool mousemove " + std::to_string(ix) + " " + std::to_string(iy));
  Sleep(200);
  x.Run("xdotool click 1");
  Sleep(400);
  x.Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/e2e-lists.png");
  x.Run("xdotool key Return");
  ASSERT_FALSE(LineStarting(in, "SHOWING BOX", &all).empty()) << all;
  Sleep(700);
  x.Run("xdotool mousemove 320 240");  // the box is centred on the screen
  Sleep(200);
  x.Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/e2e-lists-box.png");
  x.Run("xdotool key y");  // the mnemonic of "&Yes"
  char buf[256];
  while (fgets(buf, sizeof buf, in)) all += buf;
  fclose(in);
  int status = 0;
  waitpid(prog, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << all;
  EXPECT_NE(all.find("CBN_SELCHANGE 2\n"), std::string::npos) << all;
  EXPECT_NE(all.find("LBN_SELCHANGE 2\n"), std::string::npos) << all;
  EXPECT_NE(all.find("END unit=Sq Ft division=Metals box=6\n"), std::string::npos) << all;
}

}  // namespace

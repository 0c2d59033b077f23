// The grid on a real display: xdotool clicks a cell, types a value with a
// shifted character, accepts it with Enter and with the keypad's Enter, drags
// a column edge and pages down; the program reports what the provider saw.
// Screenshots of the edit and of the end land in the build directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "e2e/xvfb_display.h"

namespace {

// Reads the program's lines until one starts with `prefix`; "" at the end.
std::string LineStarting(FILE* in, const char* prefix, std::string* all) {
  char buf[256];
  while (fgets(buf, sizeof buf, in)) {
    *all += buf;
    if (strncmp(buf, prefix, strlen(prefix)) == 0) return buf;
  }
  return {};
}

TEST(XvfbGrid, ClickTypeAcceptDragAndPage) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
  XvfbDisplay x("800x600x24");
  if (x.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  FILE* in = nullptr;
  pid_t prog = x.Launch(TARVIK_E2E_GRID, &in);
  ASSERT_GT(prog, 0);
  ASSERT_NE(in, nullptr);
  std::string all;
  long cx = 0, cy = 0, ex = 0, ey = 0, width = 0;
  ASSERT_FALSE(LineStarting(in, "READY", &all).empty()) << all;
  auto at = [&](const char* prefix) {
    size_t i = all.find(prefix);
    return i == std::string::npos ? std::string() : all.substr(i);
  };
  ASSERT_EQ(sscanf(at("CELL").c_str(), "CELL %ld %ld", &cx, &cy), 2) << all;
  ASSERT_EQ(sscanf(at("EDGE").c_str(), "EDGE %ld %ld", &ex, &ey), 2) << all;
  ASSERT_EQ(sscanf(at("WIDTH").c_str(), "WIDTH %ld", &width), 1) << all;
  Sleep(700);
  auto move = [&](long px, long py) { x.Run("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py)); };
  move(cx, cy);  // without a window manager the keyboard follows the pointer
  Sleep(200);
  x.Run("xdotool click 1");
  EXPECT_NE(LineStarting(in, "NOTE 1 ", &all).find("row=2 col=1"), std::string::npos) << all;
  x.Run("xdotool type --delay 60 12%");
  Sleep(400);
  x.Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/e2e-grid-edit.png");
  x.Run("xdotool key Return");
  EXPECT_EQ(LineStarting(in, "SETCELL", &all), "SETCELL 2,1=12%\n") << all;
  x.Run("xdotool type --delay 60 7");
  x.Run("xdotool key KP_Enter");
  EXPECT_EQ(LineStarting(in, "SETCELL", &all), "SETCELL 2,1=7\n") << all;
  EXPECT_NE(LineStarting(in, "NOTE 1 ", &all).find("row=3 col=1"), std::string::npos) << all;
  // Drag the quantity column's right edge 40 pixels to the right.
  move(ex, ey);
  Sleep(200);
  x.Run("xdotool mousedown 1");
  Sleep(100);
  move(ex + 20, ey);
  Sleep(100);
  move(ex + 40, ey);
  Sleep(200);
  x.Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/e2e-grid-drag.png");
  x.Run("xdotool mouseup 1");
  long after = 0;
  ASSERT_EQ(sscanf(LineStarting(in, "WIDTH", &all).c_str(), "WIDTH %ld", &after), 1) << all;
  EXPECT_EQ(after, width + 40) << all;
  move(cx, cy + 40);
  Sleep(200);
  x.Run("xdotool key Next");
  std::string paged = LineStarting(in, "NOTE 1 ", &all);
  int top = -1, row = -1;
  ASSERT_EQ(sscanf(paged.c_str(), "NOTE 1 top=%d row=%d", &top, &row), 2) << all;
  EXPECT_GT(row, 3) << all;
  EXPECT_GT(top, 0) << "the page scrolled: " << all;
  Sleep(400);
  x.Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/e2e-grid.png");
  kill(prog, SIGTERM);
  fclose(in);
  waitpid(prog, nullptr, 0);
}

}  // namespace

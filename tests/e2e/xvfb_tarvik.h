// The program under Xvfb for a test: a fresh settings directory, the start
// without the splash, and what a user does through xdotool: keys to a
// window, windows waited for by their titles, screenshots and how bright a
// part of the screen is. Each test skips when Xvfb or xdotool is missing.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/xvfb_display.h"
#include "support/temp_dir.h"

class TarvikE2E : public testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;

  // Starts the program with /nosplash on a fresh settings directory, cancels
  // the File Open dialog it offers and answers the main window; empty when
  // something is missing (the test is then skipped or has failed).
  std::string StartProgram() {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import")) {
      skipped_ = true;
      return "";
    }
    x_ = std::make_unique<XvfbDisplay>("1024x768x24");
    if (x_->name().empty()) {
      skipped_ = true;
      return "";
    }
    home_ = std::make_unique<TempDir>();
    std::string runtime = home_->File("run");
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    pid_ = x_->Launch(TARVIK_E2E_TARVIK, &out_, {"/nosplash"}, home_->path());
    if (pid_ <= 0) return "";
    std::string open = WaitWindow("Open");
    if (open.empty()) return "";
    Key(open, "Escape");
    if (!WaitGone("Open")) return "";
    return WaitWindow("Tarvik");
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_) fclose(out_);
    unsetenv("XDG_RUNTIME_DIR");
  }
  // Exit from the File menu, No to the question about the estimate: the
  // program's exit code, -1 when it did not end.
  int ExitProgram(const std::string& main) {
    Key(main, "alt+f");
    x_->Run("xdotool key x");
    std::string question;
    for (auto end = Clock::now() + std::chrono::seconds(5); question.empty() && Clock::now() < end; Sleep(50))
      question = Output("xdotool search --onlyvisible --name '^Tarvik$'");
    if (!question.empty()) Key(question, "alt+n");
    int code = WaitExit(pid_, 10000);
    if (code >= 0) pid_ = -1;
    return code;
  }

  // The first line a command prints on the display.
  std::string Output(const std::string& cmd) {
    std::string full = "DISPLAY=" + x_->name() + " " + cmd + " 2>/dev/null";
    FILE* p = popen(full.c_str(), "r");
    if (!p) return "";
    char buf[256] = "";
    if (!fgets(buf, sizeof buf, p)) buf[0] = '\0';
    pclose(p);
    return std::string(buf, strcspn(buf, "\n"));
  }
  // The visible window whose name matches `pattern` (a regular expression)
  // exactly, within `ms`.
  std::string WaitWindow(const std::string& pattern, int ms = 20000) {
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end; Sleep(50)) {
      std::string id = Output("xdotool search --onlyvisible --name '^" + pattern + "$'");
      if (!id.empty()) return id;
    }
    return "";
  }
  bool WaitGone(const std::string& pattern, int ms = 10000) {
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end; Sleep(50))
      if (Output("xdotool search --onlyvisible --name '^" + pattern + "$'").empty()) return true;
    return false;
  }
  static int WaitExit(pid_t pid, int ms) {
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end; Sleep(50)) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    return -1;
  }
  void Shot(const char* name) { x_->Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/" + name); }
  // Keys to `window` once it has the focus.
  void Key(const std::string& window, const std::string& keys) {
    x_->Run("xdotool windowfocus --sync " + window);
    Sleep(150);
    x_->Run("xdotool key " + keys);
    Sleep(300);
  }
  void Type(const std::string& text) { x_->Run("xdotool type --delay 30 '" + text + "'"); }
  // The mean brightness (0 black .. 1 white) of a part of the screen.
  double Brightness(int x, int y, int w, int h) {
    std::string v = Output("import -window root -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                           std::to_string(x) + "+" + std::to_string(y) + " -format '%[fx:mean]' info:");
    return v.empty() ? -1 : atof(v.c_str());
  }
  // A signature of the pixels of a part of the screen.
  std::string Signature(int x, int y, int w, int h) {
    return Output("import -window root -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) +
                  "+" + std::to_string(y) + " -format '%#' info:");
  }

  // The pixels of a part of the screen, three bytes (red, green, blue) each,
  // row by row; empty when they cannot be had.
  std::vector<unsigned char> Pixels(int x, int y, int w, int h) {
    std::string full = "DISPLAY=" + x_->name() + " import -window root -crop " + std::to_string(w) + "x" +
                       std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                       " -depth 8 rgb:- 2>/dev/null";
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    FILE* p = popen(full.c_str(), "r");
    if (!p) return {};
    size_t got = fread(rgb.data(), 1, rgb.size(), p);
    pclose(p);
    if (got != rgb.size()) rgb.clear();
    return rgb;
  }
  // The grid's current cell as the user sees it: the two-pixel black frame
  // drawn around it, looked for in a part of the screen. Its screen
  // rectangle (the frame's outer edges) when found.
  bool CurrentCell(int x, int y, int w, int h, int* left, int* top, int* right, int* bottom) {
    std::vector<unsigned char> rgb = Pixels(x, y, w, h);
    if (rgb.empty()) return false;
    auto dark = [&](int px, int py) {
      if (px < 0 || py < 0 || px >= w || py >= h) return false;
      const unsigned char* c = &rgb[(static_cast<size_t>(py) * w + px) * 3];
      return c[0] <= 0x40 && c[1] <= 0x40 && c[2] <= 0x40;
    };
    // A frame edge: two dark columns side by side over one cell's height
    // (longer lines are the grid's splits, shorter ones are letters).
    auto edge = [&](int px, int py, int* end) {
      int e = py;
      while (e < h && dark(px, e) && dark(px + 1, e)) ++e;
      *end = e;
      return e - py >= 10 && e - py <= 40;
    };
    for (int py = 0; py < h; ++py) {
      for (int px = 0; px + 1 < w; ++px) {
        int end = 0;
        if (dark(px, py - 1) && dark(px + 1, py - 1)) continue;  // not where the edge starts
        if (!edge(px, py, &end) || dark(px - 1, (py + end) / 2)) continue;
        // The right edge: the same rows, joined to the left one by the
        // frame's dark bottom line.
        const int mid = (py + end) / 2;
        for (int qx = px + 12; qx + 1 < w && dark(qx, end - 1); ++qx) {
          if (!dark(qx, mid) || !dark(qx + 1, mid) || dark(qx + 2, mid)) continue;
          int qend = 0;
          if (edge(qx, py, &qend) && std::abs(qend - end) <= 1) {
            *left = x + px, *top = y + py, *right = x + qx + 2, *bottom = y + end;
            return true;
          }
        }
      }
    }
    return false;
  }

  bool skipped_ = false;
  std::unique_ptr<XvfbDisplay> x_;
  std::unique_ptr<TempDir> home_;
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

// Starts the program into `main`, or skips the test.
#define TARVIK_E2E_START(main)                                              \
  std::string main = StartProgram();                                        \
  if (skipped_) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick not present"; \
  ASSERT_FALSE(main.empty()) << "the program did not start"

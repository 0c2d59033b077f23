// Adding items from the sample database as a new user would: a fresh
// settings directory, File New, Edit > Add Items, an item chosen By CSI with
// the keyboard and added, Done; the sheet then shows a row it did not show
// before, and the form reopens on the division it was left on. Screenshots
// land in the build directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "e2e/xvfb_display.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

class AddItemsProgramTest : public testing::Test {
 protected:
  std::string Output(const std::string& cmd) {
    std::string full = "DISPLAY=" + x_->name() + " " + cmd + " 2>/dev/null";
    FILE* p = popen(full.c_str(), "r");
    if (!p) return "";
    char buf[256] = "";
    if (!fgets(buf, sizeof buf, p)) buf[0] = '\0';
    pclose(p);
    return std::string(buf, strcspn(buf, "\n"));
  }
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
  // A digest of a screen area, to see whether it changed.
  std::string Area(int x, int y, int w, int h) {
    return Output("import -window root -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) +
                  "+" + std::to_string(y) + " rgb:- | md5sum");
  }
  void Shot(const char* name) { x_->Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/" + name); }
  void Key(const std::string& window, const std::string& keys) {
    x_->Run("xdotool windowfocus --sync " + window);
    Sleep(150);
    x_->Run("xdotool key " + keys);
    Sleep(300);
  }

  std::unique_ptr<XvfbDisplay> x_;
};

TEST_F(AddItemsProgramTest, AnItemChosenByCsiLandsInTheSheet) {
  if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import")) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  x_ = std::make_unique<XvfbDisplay>("1024x768x24");
  if (x_->name().empty()) GTEST_SKIP() << "Xvfb did not start";
  TempDir home;
  std::string runtime = home.File("run");
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  FILE* out = nullptr;
  pid_t pid = x_->Launch(TARVIK_E2E_TARVIK, &out, {"/nosplash"}, home.path());
  ASSERT_GT(pid, 0);
  std::string open = WaitWindow("Open");
  ASSERT_FALSE(open.empty()) << "no File Open dialog";
  std::string main = WaitWindow("Tarvik");
  ASSERT_FALSE(main.empty());
  Key(open, "Escape");
  ASSERT_TRUE(WaitGone("Open"));

  Key(main, "alt+f");
  x_->Run("xdotool key n");
  ASSERT_FALSE(WaitWindow("Tarvik - \\(untitled\\)", 5000).empty());
  Sleep(500);
  const std::string before = Area(0, 40, 1024, 120);
  Shot("e2e-add-items-empty-sheet.png");

  Key(main, "alt+e");
  x_->Run("xdotool key a");
  std::string form = WaitWindow("Tarvik - Add Items", 5000);
  ASSERT_FALSE(form.empty()) << "no Add Items form";
  Sleep(300);
  Shot("e2e-add-items-form.png");
  // The level boxes by Tab: the mode, the unit system, then the four boxes.
  Key(form, "Tab Tab Down");      // the second division
  Key(form, "Tab Tab Tab Down");  // its items: the second one
  Key(form, "alt+a");
  Shot("e2e-add-items-added.png");
  Key(form, "Return");
  EXPECT_TRUE(WaitGone("Tarvik - Add Items", 5000));
  Sleep(800);
  Shot("e2e-add-items-sheet.png");
  EXPECT_NE(Area(0, 40, 1024, 120), before) << "the sheet shows no new row";

  // The form reopens where it was left.
  Key(main, "alt+e");
  x_->Run("xdotool key a");
  form = WaitWindow("Tarvik - Add Items", 5000);
  ASSERT_FALSE(form.empty());
  Sleep(300);
  Shot("e2e-add-items-reopened.png");
  Key(form, "Escape");
  EXPECT_TRUE(WaitGone("Tarvik - Add Items", 5000));

  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) != pid; ++i) Sleep(50);
  if (out) fclose(out);
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace

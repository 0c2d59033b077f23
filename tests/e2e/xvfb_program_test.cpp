// The program itself under Xvfb, driven with xdotool as a user would: it
// starts on a fresh settings directory with the sample database, shows its
// window and menus, makes a new estimate, brings itself to the front when
// started again, asks before closing the estimate and writes its settings.
// Screenshots land in the build directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/xvfb_display.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

class ProgramTest : public testing::Test {
 protected:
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
  // The visible window whose name matches `pattern` exactly, within `ms`.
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
  // Waits for a child's end; -1 when it did not end within `ms`.
  static int WaitExit(pid_t pid, int ms) {
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end; Sleep(50)) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    return -1;
  }
  // The colour of one pixel of the screen, as ImageMagick writes it.
  std::string Pixel(int x, int y) {
    std::string line =
        Output("import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " txt:- | tail -n 1");
    size_t hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(hash, 7);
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

TEST_F(ProgramTest, StartsShowsItsMenusMakesAnEstimateStaysOneAndCloses) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
  x_ = std::make_unique<XvfbDisplay>("1024x768x24");
  if (x_->name().empty()) GTEST_SKIP() << "Xvfb did not start";
  TempDir home;
  std::string runtime = home.File("run");
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  FILE* out = nullptr;
  pid_t first = x_->Launch(TARVIK_E2E_TARVIK, &out, {}, home.path());
  ASSERT_GT(first, 0);
  // The splash comes first; a click on it ends its wait early.
  std::string splash = WaitWindow("About Tarvik");
  ASSERT_FALSE(splash.empty()) << "no splash";
  Shot("e2e-program-splash.png");
  auto clicked = Clock::now();
  x_->Run("xdotool mousemove --window " + splash + " 150 60 click 1");
  // No estimate named: the File Open dialog follows, long before the splash's 5 seconds.
  std::string open = WaitWindow("Open");
  ASSERT_FALSE(open.empty()) << "no File Open dialog";
  EXPECT_LT(Clock::now() - clicked, std::chrono::seconds(4));
  EXPECT_TRUE(WaitGone("About Tarvik"));
  std::string main = WaitWindow("Tarvik");
  ASSERT_FALSE(main.empty());
  Shot("e2e-program-start.png");
  Key(open, "Escape");
  EXPECT_TRUE(WaitGone("Open"));
  EXPECT_TRUE(std::filesystem::exists(home.File("DB/DBASE.db"))) << "the sample database is copied in";

  // The Database menu by its mnemonic.
  Key(main, "alt+d");
  Shot("e2e-program-database-menu.png");
  // The first Esc closes the popup, the second leaves the menu bar.
  Key(main, "Escape Escape");

  // File New.
  Key(main, "alt+f");
  x_->Run("xdotool key n");
  std::string untitled = WaitWindow("Tarvik - \\(untitled\\)", 5000);
  EXPECT_FALSE(untitled.empty());
  EXPECT_EQ(untitled, main);

  // Another window on top, then a second start: it ends with 0 and the
  // first program comes to the front.
  FILE* otherOut = nullptr;
  pid_t other = x_->Launch(TARVIK_E2E_PROGRAM, &otherOut);
  std::string cover = WaitWindow("Tarvik E2E");
  ASSERT_FALSE(cover.empty());
  x_->Run("xdotool windowmove --sync " + cover + " 300 0");
  x_->Run("xdotool windowfocus --sync " + cover);
  Sleep(300);
  Shot("e2e-program-covered.png");
  const std::string kMenuBar = Pixel(740, 3);
  EXPECT_NE(Pixel(600, 3), kMenuBar) << "the other window does not cover the menu bar";
  FILE* secondOut = nullptr;
  pid_t second = x_->Launch(TARVIK_E2E_TARVIK, &secondOut, {"/nosplash"}, home.path());
  EXPECT_EQ(WaitExit(second, 10000), 0);
  if (secondOut) fclose(secondOut);
  // Without a window manager "in front" is the stacking: the menu bar's
  // menu bar shows again where the other window's caption was.
  std::string pixel;
  for (int i = 0; i < 100 && pixel != kMenuBar; ++i, Sleep(50)) pixel = Pixel(600, 3);
  EXPECT_EQ(pixel, kMenuBar) << "the first program is not in front";
  Shot("e2e-program-raised.png");
  kill(other, SIGTERM);
  waitpid(other, nullptr, 0);
  if (otherOut) fclose(otherOut);

  // Exit asks about the untitled estimate; No closes everything.
  Key(main, "alt+f");
  x_->Run("xdotool key x");
  WaitWindow("Tarvik", 5000);
  Sleep(300);
  Shot("e2e-program-close-question.png");
  std::string question = Output("xdotool search --onlyvisible --name '^Tarvik$'");
  ASSERT_FALSE(question.empty());
  Key(question, "alt+n");
  int code = WaitExit(first, 10000);
  if (code < 0) {
    Shot("e2e-program-not-closed.png");
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
  }
  EXPECT_EQ(code, 0);
  if (out) fclose(out);
  std::ifstream ini(home.File("Tarvik.ini"));
  std::stringstream text;
  text << ini.rdbuf();
  EXPECT_NE(text.str().find("[Tarvik2]"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Window="), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("View=3,2,1"), std::string::npos) << text.str();
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(ProgramTest, SigtermWhileTheFileOpenDialogShowsEndsTheProgramAndKeepsItsSettings) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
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
  ASSERT_FALSE(WaitWindow("Open").empty());
  kill(pid, SIGTERM);
  int code = WaitExit(pid, 10000);
  if (code < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(code, 0);
  if (out) fclose(out);
  std::ifstream ini(home.File("Tarvik.ini"));
  std::stringstream text;
  text << ini.rdbuf();
  EXPECT_NE(text.str().find("Window="), std::string::npos) << text.str();
  // The socket went with the program: a new start is the first again.
  EXPECT_TRUE(std::filesystem::is_empty(runtime) ||
              std::filesystem::directory_iterator(runtime)->path().extension() == ".lock");
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace

// Printing on a real display: xdotool drives the printing demo's print
// dialog, the save dialog and the status dialog under Xvfb, for a PDF with
// Fit to Page, a text file, and a Cancel part way. Screenshots of the print
// and status dialogs land in the build directory.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/xvfb_display.h"
#include "support/temp_dir.h"

namespace {

// Reads lines from `in` until one starts with `prefix` or `ms` pass; returns
// that line ("" on timeout or end), everything read going into *all.
std::string ReadUntil(FILE* in, const char* prefix, int ms, std::string* all) {
  int fd = fileno(in);
  std::string line;
  for (int waited = 0; waited < ms;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) {
      waited += 100;
      continue;
    }
    char c;
    if (read(fd, &c, 1) != 1) return "";
    if (c != '\n') {
      line += c;
      continue;
    }
    *all += line + "\n";
    if (line.rfind(prefix, 0) == 0) return line;
    line.clear();
  }
  return "";
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Out(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[1024];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class XvfbPrint : public testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
    x_ = std::make_unique<XvfbDisplay>("1024x768x24");
    if (x_->name().empty()) GTEST_SKIP() << "Xvfb did not start";
    setenv("TARVIK_HOME", dir_.path(), 1);
  }
  void TearDown() override {
    if (in_) fclose(in_);
    if (prog_ > 0) {
      kill(prog_, SIGKILL);
      waitpid(prog_, nullptr, 0);
    }
    unsetenv("TARVIK_PRINT_DEMO_SLOW");
  }
  // Starts the demo and waits for its print dialog.
  bool Start() {
    prog_ = x_->Launch(TARVIK_E2E_PRINT, &in_);
    if (prog_ <= 0 || !in_) return false;
    if (ReadUntil(in_, "DIALOG", 15000, &all_).empty()) return false;
    Sleep(800);
    return true;
  }
  // Points at a window by its title, so the keyboard goes there.
  void PointAt(const std::string& title) {
    x_->Run("xdotool search --sync --name '" + title + "' mousemove --window %1 30 30");
    Sleep(300);
  }
  // Answers the save dialog with `path`.
  void SaveAs(const std::string& path) {
    PointAt("Print to File");
    x_->Run("xdotool key ctrl+a");
    x_->Run("xdotool type --delay 10 '" + path + "'");
    Sleep(200);
    x_->Run("xdotool key Return");
  }
  int Finish() {
    std::string done = ReadUntil(in_, "DONE", 30000, &all_);
    int status = 0;
    waitpid(prog_, &status, 0);
    prog_ = -1;
    return done.empty() ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  }

  std::unique_ptr<XvfbDisplay> x_;
  TempDir dir_;
  FILE* in_ = nullptr;
  pid_t prog_ = -1;
  std::string all_;
};

TEST_F(XvfbPrint, PdfWithFitToPage) {
  ASSERT_TRUE(Start()) << all_;
  PointAt("Current Estimate View");
  x_->Run("xdotool key alt+p");
  Sleep(300);
  x_->Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/e2e-print-dialog.png");
  x_->Run("xdotool key Return");
  std::string pdf = dir_.File("view.pdf");
  SaveAs(pdf);
  ASSERT_EQ(Finish(), 0) << all_;
  EXPECT_NE(all_.find("DONE lines=300"), std::string::npos) << all_;
  EXPECT_NE(Out("pdfinfo '" + pdf + "'").find("Current Estimate View"), std::string::npos);
  EXPECT_NE(Out("pdftotext -layout '" + pdf + "' -").find("Page 2"), std::string::npos);
}

TEST_F(XvfbPrint, TextFileThroughPrintToFileAndAscii) {
  ASSERT_TRUE(Start()) << all_;
  PointAt("Current Estimate View");
  x_->Run("xdotool key alt+l");  // Print to File
  Sleep(200);
  x_->Run("xdotool key Tab space");  // ASCII File Format
  Sleep(200);
  x_->Run("xdotool key Return");
  std::string txt = dir_.File("view.txt");
  SaveAs(txt);
  ASSERT_EQ(Finish(), 0) << all_;
  EXPECT_NE(all_.find("DONE lines=300 pages=0 aborted=0 text=1"), std::string::npos) << all_;
  std::string text = Slurp(txt);
  EXPECT_EQ(text.rfind("Current Estimate View\t", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("\r\n03100\tConcrete footing 24\" x 12\"\t0.00\tCY\t0,000.00\t\r\n"), std::string::npos)
      << text.substr(0, 400);
}

TEST_F(XvfbPrint, CancelInTheStatusDialogKeepsThePagesBegun) {
  setenv("TARVIK_PRINT_DEMO_SLOW", "1", 1);
  ASSERT_TRUE(Start()) << all_;
  PointAt("Current Estimate View");
  x_->Run("xdotool key Return");
  std::string pdf = dir_.File("cancelled.pdf");
  SaveAs(pdf);
  ASSERT_FALSE(ReadUntil(in_, "STATUS", 15000, &all_).empty()) << all_;
  Sleep(450);  // about ten lines
  x_->Run(std::string("import -window root ") + TARVIK_E2E_SHOTS + "/e2e-print-status.png");
  PointAt("Tarvik - Printing Status");
  x_->Run("xdotool key space");
  ASSERT_EQ(Finish(), 0) << all_;
  EXPECT_NE(all_.find("aborted=1"), std::string::npos) << all_;
  EXPECT_EQ(all_.find("DONE lines=300"), std::string::npos) << all_;
  EXPECT_NE(Out("pdftotext -layout '" + pdf + "' -").find("03100"), std::string::npos);
}

}  // namespace

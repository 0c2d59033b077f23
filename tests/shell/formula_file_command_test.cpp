// Database > Merge... with Ctrl and with Ctrl and Shift, offscreen over the
// sample database: the write access it needs, each question's Yes and No,
// the file dialog, the file written, and a file read back with its log.
#include "shell/formula_file_command.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "itemdb/formula_records.h"
#include "itemdb/item_db_access.h"
#include "itemdb/item_db_open.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/startup.h"
#include "support/temp_dir.h"

namespace {

class FormulaFileCommandTest : public testing::Test {
 public:
  static inline std::vector<std::string> boxes;
  static inline std::vector<int> answers;  // in turn; IDCANCEL once they run out
  static inline int dialogs = 0;
  static inline std::string chooseFile;  // empty: the dialog is cancelled

 protected:
  void SetUp() override {
    home_ = std::make_unique<TempDir>();
    setenv("TARVIK_HOME", home_->path(), 1);
    setenv("TARVIK_SAMPLE_DIR", TARVIK_TEST_SAMPLE_DIR, 1);
    CoreInit();
    ShellReset();
    SettingsDefaults(SettingsCurrent());
    UiStart();
    boxes.clear();
    answers.clear();
    dialogs = 0;
    chooseFile.clear();
    g_hookShellMessageBox.Set([](void*, HWND, const char* text, const char*, UINT) {
      boxes.push_back(text);
      if (answers.empty()) return static_cast<int>(IDCANCEL);
      int a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
    g_hookFileDialogRun.Set([](void*, QFileDialog* d) {
      ++dialogs;
      if (chooseFile.empty()) return false;
      d->selectFile(QString::fromStdString(chooseFile));
      return true;
    });
    CommandLine cl{};
    cl.noSplash = true;
    ASSERT_EQ(StartupRun(cl), -1);
    Drain();
    ASSERT_TRUE(ItemDbIsOpen());
    boxes.clear();
    dialogs = 0;
  }
  void TearDown() override {
    Shell* s = ShellGet();
    if (s->main) {
      MainShutdown();
      DestroyWindow(s->main);
    }
    Drain();
    ItemDbShutdown();
    ShellReset();
    g_hookShellMessageBox.Reset();
    g_hookFileDialogRun.Reset();
    CoreInit();
  }
  static void Drain() {
    MSG m;
    for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static HWND Main() { return ShellGet()->main; }
  std::string File(const char* name) const { return std::string(home_->path()) + "/" + name; }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  std::unique_ptr<TempDir> home_;
};

constexpr char kRead[] = "Read formulas from a formula text file into current database?";
constexpr char kWrite[] = "Write formulas from current database to a formula text file?";

TEST_F(FormulaFileCommandTest, ReadingNeedsWriteAccessBeforeAnythingIsAsked) {
  EXPECT_EQ(FormulaFileCommand(Main(), false), kMsgNeedWriteAccess);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dialogs, 0);
}

TEST_F(FormulaFileCommandTest, WriteThenReadWithTheQuestionsAnswered) {
  const std::string file = File("forms.txt");
  chooseFile = file;
  // No: nothing is chosen or written.
  answers = {IDNO};
  EXPECT_EQ(FormulaFileCommand(Main(), true), kCancelled);
  EXPECT_EQ(boxes, std::vector<std::string>{kWrite});
  EXPECT_EQ(dialogs, 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  // Yes, then a cancelled dialog.
  boxes.clear();
  answers = {IDYES};
  chooseFile.clear();
  EXPECT_EQ(FormulaFileCommand(Main(), true), kCancelled);
  EXPECT_EQ(dialogs, 1);
  // Yes and a name: the shared database's formulas are written.
  chooseFile = file;
  answers = {IDYES};
  EXPECT_EQ(FormulaFileCommand(Main(), true), kDone);
  std::string text = Slurp(file);
  EXPECT_NE(text.find("#Formula  3 Rectangular Area\r\n"), std::string::npos) << text.substr(0, 400);
  EXPECT_EQ(Slurp(File("estforms.err")), "");

  // Reading a file with a stray line, after Allow Writes.
  ASSERT_EQ(ItemDbAllowWrites(), kDone);
  std::ofstream(file, std::ios::binary) << "#Formula 9001 New One\r\n#Begin\r\nLength * 3\r\n#End\r\nstray\r\n";
  boxes.clear();
  answers = {IDNO};
  EXPECT_EQ(FormulaFileCommand(Main(), false), kCancelled);
  EXPECT_EQ(boxes, std::vector<std::string>{kRead});
  EXPECT_FALSE(FormulaDbCodeInUse(9001));
  boxes.clear();
  answers = {IDYES};
  EXPECT_EQ(FormulaFileCommand(Main(), false), kDone);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       kRead, "Errors encountered reading formulas - see error log file (estforms.err)"}));
  EXPECT_TRUE(FormulaDbCodeInUse(9001));
  EXPECT_EQ(Slurp(File("estforms.err")), "Error on line 5, Formula text without '#Begin' (?)\r\n");
}

// Without Ctrl, Database > Merge... is the database merge (its own dialog,
// tested with it), not the formula exchange.
TEST_F(FormulaFileCommandTest, MergeWithoutCtrlIsNotTheFormulaExchange) {
  bool write = true;
  EXPECT_FALSE(FormulaFileCommandWanted(&write));
  EXPECT_FALSE(write);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace

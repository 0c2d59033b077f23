// Loading, binding, showing and unloading extension modules, against the
// small test modules: each case names the key, what the file dialog answers,
// and what the user sees, the key and the slot afterwards.
#include "shell/extension.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "estimate/estimate_file_hooks.h"
#include "platform/os/message_ids.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/message_queue.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "support/temp_dir.h"

namespace {

// Gives a module's full path in the folder that SetUp also names in TARVIK_MODULE_DIR. The bare
// key "complete.so" and TestModule("complete.so") therefore reach the same file, and the table
// checks both spellings.
std::string TestModule(const char* name) { return std::string(TARVIK_TEST_MODULE_DIR) + "/" + name; }

// Builds an expected text with MessageFormat from the message number, so the cases do not repeat
// the wording. Without an argument the call leaves it out instead of passing a null pointer for
// the message to format.
std::string MessageText(Code id, const char* arg = nullptr) {
  char text[1024];
  if (arg)
    MessageFormat(text, sizeof text, id, arg);
  else
    MessageFormat(text, sizeof text, id);
  return text;
}

// The hooks are lambdas without captures, so what they record and what they answer has to live in
// static members. These outlive a test, which is why SetUp empties them before it sets the hooks.
class ExtensionTest : public testing::Test {
 public:
  static inline std::vector<std::string> boxes;
  static inline std::vector<UINT> styles;
  static inline std::string dialogAnswer;  // empty: cancel
  static inline int dialogs = 0;

 protected:
  void SetUp() override {
    UiStart();
    home_ = std::make_unique<TempDir>();
    setenv("TARVIK_HOME", home_->path(), 1);
    // TARVIK_HOME has to name the new directory before these two calls. They drop what was kept of
    // the settings directory and the profile, so a key from the preceding test is not read here.
    SettingsDirReset();
    ProfileCacheDrop();
    log_ = home_->File("calls.log");
    // The test modules and the test program write their calls to this file, and Log() reads it
    // back.
    setenv("TARVIK_TEST_MODULE_LOG", log_.c_str(), 1);
    setenv("TARVIK_MODULE_DIR", TARVIK_TEST_MODULE_DIR, 1);
    ShellGet()->instance = 0x1234;
    boxes.clear();
    styles.clear();
    dialogAnswer.clear();
    dialogs = 0;
    // Text and style are pushed together, so boxes[i] and styles[i] belong to the same box.
    g_hookShellMessageBox.Set([](void*, HWND, const char* text, const char*, UINT style) {
      boxes.push_back(text);
      styles.push_back(style);
      return static_cast<int>(IDOK);
    });
    g_hookFileDialog.Set([](void*, uintptr_t, bool, char* name, size_t size, int, const char*) {
      // Counted before the answer is looked at, so a cancelled dialog counts as well.
      ++dialogs;
      if (dialogAnswer.empty()) return false;
      TextCopy(name, size, dialogAnswer.c_str());
      return true;
    });
    slot_ = ExtensionSlot{};
  }
  void TearDown() override {
    // Covers tests that end with a module still bound. It comes before the log variable is
    // removed, and it may follow a test's own unload, since unloading an empty slot does nothing
    // more.
    ExtensionUnload(&slot_, 1);
    g_hookShellMessageBox.Reset();
    g_hookFileDialog.Reset();
    unsetenv("TARVIK_TEST_MODULE_LOG");
    unsetenv("TARVIK_MODULE_DIR");
    SettingsDirReset();
  }

  // The default is "", so a missing key and an emptied one read the same.
  std::string Key() {
    char buf[512];
    SettingRead("DigiCommand", "", buf, sizeof buf);
    return buf;
  }
  // A log that was not yet written reads as "", which means that nothing was called.
  std::string Log() {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::unique_ptr<TempDir> home_;
  std::string log_;
  ExtensionSlot slot_;
};

// The cases show three fates of the key. A module that is refused empties it, so the next load
// asks for a file. A file that cannot be started leaves it as it was, as does success. A picked
// file is stored by its bare name if it lies in the module folder, otherwise with the path as the
// dialog gave it.
TEST_F(ExtensionTest, LoadingTable) {
  // 1 + 123 + 3 = 127 characters. The case expects the whole text in the box and in the key
  // afterwards, so a shortened copy anywhere would fail it.
  std::string tooLong = "/" + std::string(123, 'a') + ".so";
  struct Case {
    const char* name;
    std::string key;
    std::string dialog;  // what the dialog picks when the key is empty ("" cancel)
    int result;
    std::string box;  // the one box shown, "" none
    std::string keyAfter;
    bool bound;
  } cases[] = {
      {"complete", "complete.so", "", 1, "", "complete.so", true},
      {"named by an absolute path", TestModule("complete.so"), "", 1, "", TestModule("complete.so"), true},
      {"without EeVersion", "no_version.so", "", 0, MessageText(kMsgExtensionInvalid), "", false},
      {"without EeErrString", "no_errstring.so", "", 0, MessageText(kMsgExtensionInvalid), "", false},
      {"registration refused", "refuse.so", "", 0, MessageText(600), "", false},
      {"create gives 0", "create_zero.so", "", 0, MessageOutOfMemoryText(kOutOfMemory), "", false},
      {"plain program", "program", "", 1, "", "program", false},
      {"missing file", "missing.so", "", 0, MessageText(kMsgProgramStartFailed, "missing.so"), "missing.so", false},
      {"path longer than the key holds", tooLong, "", 0, MessageText(kMsgProgramStartFailed, tooLong.c_str()), tooLong,
       false},
      {"empty key, dialog cancelled", "", "", 0, "", "", false},
      {"empty key, dialog picks a module in the module folder", "", TestModule("complete.so"), 1, "", "complete.so",
       true},
      {"empty key, dialog picks a module elsewhere", "",
       std::string(TARVIK_TEST_MODULE_DIR) + "/../test-modules/complete.so", 1, "",
       std::string(TARVIK_TEST_MODULE_DIR) + "/../test-modules/complete.so", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    dialogs = 0;
    dialogAnswer = c.dialog;
    ASSERT_TRUE(SettingWrite("DigiCommand", c.key.c_str()));
    // Taken anew for each case, so the check below measures what this one load adds: 1 for a bound
    // module, 0 for a refused one or a program.
    unsigned live = ModuleLiveCount();
    EXPECT_EQ(ExtensionLoad("DigiCommand", &slot_), c.result);
    EXPECT_EQ(dialogs, c.key.empty() ? 1 : 0);
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.empty()) << boxes.front();
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.box);
    }
    EXPECT_EQ(Key(), c.keyAfter);
    EXPECT_EQ(slot_.module != 0, c.bound);
    EXPECT_EQ(ModuleLiveCount(), live + (c.bound ? 1 : 0));  // refused modules are freed
    if (!c.bound) {
      // The defaults stand in: showing does nothing.
      EXPECT_NE(slot_.showEntry, nullptr);
      EXPECT_EQ(slot_.showEntry(slot_.instance, nullptr, 1), kNotDone);
    }
    // The cases share one slot, and a load into a bound slot returns 1 without reading the key.
    // Unloading also clears showEntry, so the defaults have to be checked before it.
    ExtensionUnload(&slot_, 1);
  }
}

// The log proves order and count together. The instance 77 kept in the slot comes back as the
// first number of the EeShow and EeDestroy lines, and two unloads leave a single EeDestroy line.
TEST_F(ExtensionTest, BoundModuleIsCalledInOrderShownAndDestroyedOnce) {
  ASSERT_TRUE(SettingWrite("DigiCommand", "complete.so"));
  ASSERT_EQ(ExtensionLoad("DigiCommand", &slot_), 1);
  EXPECT_EQ(slot_.version, 0x00010002);
  EXPECT_EQ(slot_.instance, 77);
  EXPECT_EQ(slot_.isLibrary, 1);
  // A second load is at once 1 and reads nothing.
  ASSERT_TRUE(SettingWrite("DigiCommand", "missing.so"));
  EXPECT_EQ(ExtensionLoad("DigiCommand", &slot_), 1);
  int estimate = 0;
  EXPECT_EQ(ExtensionShow(&slot_, &estimate), 0);
  EXPECT_TRUE(boxes.empty());
  ExtensionUnload(&slot_, 1);
  ExtensionUnload(&slot_, 1);
  EXPECT_EQ(slot_.module, 0);
  EXPECT_EQ(slot_.showEntry, nullptr);  // cleared, all fields zero
  EXPECT_EQ(Log(),
            "EeVersion 512 1\n"
            "EeRegister 1 1\n"
            "EeCreate 1 0\n"
            "EeShow 77 1\n"
            "EeDestroy 77 1\n");
}

// The refusal ends the load before EeCreate, so there is no instance and the log has no EeDestroy.
// The second load finds the key empty, opens the dialog, gets a cancel because dialogAnswer is
// empty, and returns 0.
TEST_F(ExtensionTest, RefusedModuleIsNeverDestroyedAndTheNextLoadAsksAgain) {
  ASSERT_TRUE(SettingWrite("DigiCommand", "refuse.so"));
  EXPECT_EQ(ExtensionLoad("DigiCommand", &slot_), 0);
  EXPECT_EQ(Log(), "EeVersion 512 1\nEeRegister 1 1\n");
  EXPECT_EQ(ExtensionLoad("DigiCommand", &slot_), 0);
  EXPECT_EQ(dialogs, 1);  // the key was emptied
}

TEST_F(ExtensionTest, ShowFailureUsesTheModulesOwnText) {
  ASSERT_TRUE(SettingWrite("DigiCommand", "show_fails.so"));
  ASSERT_EQ(ExtensionLoad("DigiCommand", &slot_), 1);
  EXPECT_EQ(ExtensionShow(&slot_, nullptr), 700);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "The tablet is not connected.");
  // The mask leaves just the icon bits, so the box's buttons do not matter here.
  EXPECT_EQ(styles[0] & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
}

// A load that starts a program returns 1 but leaves the slot empty. The next load therefore does
// not take the short way of a bound slot and starts the program again.
TEST_F(ExtensionTest, PlainProgramIsStartedOnEveryLoad) {
  ASSERT_TRUE(SettingWrite("DigiCommand", "program"));
  EXPECT_EQ(ExtensionLoad("DigiCommand", &slot_), 1);
  EXPECT_EQ(slot_.module, 0) << "a program never occupies its slot";
  EXPECT_EQ(ExtensionShow(&slot_, nullptr), kNotDone) << "and showing it does nothing";
  EXPECT_EQ(ExtensionLoad("DigiCommand", &slot_), 1);
  // The program runs on its own and may write its line after the load has returned. The loop waits
  // at most 200 times 10 ms, about 2 seconds, and the check after it reports what is there by
  // then.
  for (int i = 0; i < 200 && Log() != "started\nstarted\n"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Log(), "started\nstarted\n");
  EXPECT_EQ(Key(), "program");
}

// Works on the one shared Shell, so it is copied first and put back at the end. The checks are
// EXPECT and not ASSERT: an ASSERT would leave the test before the copy is restored.
TEST(ExtensionWindow, PartsByNumber) {
  Shell* s = ShellGet();
  Shell saved = *s;
  s->toolbar = 11;
  s->statusBar = 12;
  s->grid = 13;
  s->pane = 14;
  // The index is the part number: 0 toolbar, 1 status bar, 3 grid, 5 pane. The numbers between
  // them and after them give 0, as does 65535, far outside the table.
  const uint16_t expected[] = {11, 12, 0, 13, 0, 14, 0, 0};
  for (unsigned n = 0; n < 8; ++n) EXPECT_EQ(ExtensionWindowOf(n), expected[n]) << n;
  EXPECT_EQ(ExtensionWindowOf(65535), 0);
  *s = saved;
}

}  // namespace

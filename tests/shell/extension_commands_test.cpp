// The Interface menu's commands in the real main window: the digitizer's
// refusals, each shown once, the pending item changes written before the
// module runs, the module shown with the open estimate, the calculator
// module from the module folder, and both slots unloaded at shutdown.
#include "shell/extension_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "estimate/item.h"
#include "itemdb/item_db_open.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "sheet/spread.h"
#include "shell/command_dispatch.h"
#include "shell/extension.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/startup.h"
#include "shell/view_providers.h"
#include "shell/view_show.h"
#include "store/est_format.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "support/new_item.h"
#include "support/temp_dir.h"

namespace {

// Each test starts the shell in a fresh home folder and sends it menu commands. The test modules
// write their calls to a log file, which the tests read back to see what was loaded and in which
// order.
class ExtensionCommandsTest : public testing::Test {
 public:
  // Static because the hook functions capture nothing and so cannot reach the fixture object.
  // SetUp empties it, or one test's boxes would show up in the next.
  static inline std::vector<std::string> boxes;

 protected:
  void SetUp() override {
    home_ = std::make_unique<TempDir>();
    setenv("TARVIK_HOME", home_->path(), 1);
    setenv("TARVIK_SAMPLE_DIR", TARVIK_TEST_SAMPLE_DIR, 1);
    setenv("TARVIK_MODULE_DIR", TARVIK_TEST_MODULE_DIR, 1);
    log_ = home_->File("calls.log");
    // The variables are set before CoreInit and StartupRun, so whatever is read during the start
    // already finds the test's folders and log.
    setenv("TARVIK_TEST_MODULE_LOG", log_.c_str(), 1);
    CoreInit();
    ShellReset();
    SettingsDefaults(SettingsCurrent());
    UiStart();
    boxes.clear();
    // Records the text and answers OK at once; a real box would wait for a click that never comes.
    g_hookShellMessageBox.Set([](void*, HWND, const char* text, const char*, UINT) {
      boxes.push_back(text);
      return static_cast<int>(IDOK);
    });
    // Answers as if the user had cancelled, so no file dialog can hold up a test.
    g_hookFileDialogRun.Set([](void*, QFileDialog*) { return false; });
    g_hookMessageBeep.Set([](void*, UINT) {});
    CommandLine cl{};
    cl.noSplash = true;
    ASSERT_EQ(StartupRun(cl), -1);
    Drain();
  }
  void TearDown() override {
    Shell* s = ShellGet();
    // The window is missing when SetUp stopped early, and then there is nothing to shut down.
    // Tests that call MainShutdown themselves get a second call here.
    if (s->main) {
      MainShutdown();
      DestroyWindow(s->main);
    }
    Drain();
    ItemDbShutdown();
    ShellReset();
    CoreInit();
    unsetenv("TARVIK_MODULE_DIR");
    unsetenv("TARVIK_TEST_MODULE_LOG");
  }
  static void Drain() {
    MSG m;
    // The limit of 2000 messages keeps a window that goes on posting to itself from hanging the
    // test. A quit message is taken off the queue and ends the loop without being dispatched.
    for (int i = 0; i < 2000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static HWND Main() { return ShellGet()->main; }
  static Code Run(UINT command) {
    Code c = DispatchCommand(Main(), command, 0, 0);
    // Commands may post further messages, so these are handled before the caller looks at the
    // outcome.
    Drain();
    return c;
  }
  std::string Log() {
    std::ifstream in(log_);
    // If no module has written yet, the file does not exist and this gives an empty string, which
    // is how a test sees that nothing was loaded.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Text(Code id, const char* arg = nullptr) {
    char t[512];
    if (arg)
      MessageFormat(t, sizeof t, id, arg);
    else
      MessageFormat(t, sizeof t, id);
    return t;
  }
  void AddItem(const char* description, int32_t formula, double quantity = 0) {
    EstItem item = NewItem();
    std::snprintf(item.description, sizeof item.description, "%s", description);
    UnitFieldSetFromName(&item.takeoffUnit, kUnitHowOwn, "lnft");
    item.formulaCode = formula;
    item.quantity = quantity;
    int32_t first = 0;
    // The item goes straight into the estimate's store, behind the back of the window. That is why
    // the sheet's rows are rebuilt and the view refilled before the grid is searched.
    ASSERT_EQ(RecordsAppend(ShellGet()->doc.handle, 0, item.recordType, 1, &item, sizeof item, &first), kDone);
    ASSERT_EQ(ViewSheetRowsRebuild(), kDone);
    ViewRefill();
    Drain();
    HWND grid = ShellGet()->grid;
    int n = static_cast<int>(SendMessage(grid, SPM_GETROWCOUNT, 0, 0));
    for (int r = 0; r < n; ++r) {
      auto* row = reinterpret_cast<const SpreadRow*>(SendMessage(grid, SPM_GETROW, static_cast<WPARAM>(r), 0));
      // The row is found by its description, since its place depends on the view. Rows without
      // data are passed over. The search does not stop at a match, so with equal descriptions the
      // last one becomes current.
      if (row && row->data && std::strcmp(static_cast<const EstItem*>(row->data)->description, description) == 0) {
        SendMessage(grid, SPM_SETCURRENT, static_cast<WPARAM>(r), 0);
        row_ = r;
      }
    }
    Drain();
  }

  std::unique_ptr<TempDir> home_;
  std::string log_;
  int row_ = -1;
};

TEST_F(ExtensionCommandsTest, DigitizerRefusalsThenTheModuleWithTheOpenEstimate) {
  ASSERT_TRUE(SettingWrite("DigiCommand", "complete.so"));
  ASSERT_EQ(ShellGet()->view, kViewTakeoff);
  // The three refusals are brought about one by one: no estimate, then an estimate without a row,
  // then a good row while gross costs show. Each step removes the previous cause.
  EXPECT_EQ(Run(kCmdDigitizer), kMsgNeedEstimate);
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  EXPECT_EQ(Run(kCmdDigitizer), kMsgDigitizerNoItem) << "no row";
  AddItem("Fence", 2);
  ShellGet()->grossCosts = true;
  EXPECT_EQ(Run(kCmdDigitizer), kMsgGrossCostsRefused);
  ShellGet()->grossCosts = false;
  ASSERT_EQ(boxes.size(), 3u) << "each refusal shown once";
  EXPECT_EQ(boxes[0], Text(kMsgNeedEstimate));
  EXPECT_EQ(boxes[1], Text(kMsgDigitizerNoItem));
  EXPECT_EQ(boxes[2], Text(kMsgGrossCostsRefused, "use the Digitizer"));
  EXPECT_EQ(Log(), "") << "nothing loaded";

  // A changed item waits in the cache; the module reads the file.
  ASSERT_GE(row_, 0);
  auto* shown = reinterpret_cast<const SpreadRow*>(SendMessage(ShellGet()->grid, SPM_GETROW, row_, 0));
  // The grid hands out a const pointer, but the change has to land in the cached bytes themselves
  // to look like an edit that is still waiting.
  uint8_t* cached = static_cast<uint8_t*>(const_cast<void*>(shown->data));
  ASSERT_NE(cached, nullptr);
  EstItem item;
  std::memcpy(&item, cached, sizeof item);
  item.quantity = 33;
  // The flag marks the row as waiting to be written; the new quantity by itself would not say so.
  item.flags = static_cast<int16_t>(item.flags | kItemChanged);
  std::memcpy(cached, &item, sizeof item);
  boxes.clear();
  EXPECT_EQ(Run(kCmdDigitizer), kDone);
  EXPECT_TRUE(boxes.empty());
  ItemCacheInvalidate(ShellGet()->doc.handle);  // what the file holds
  EstItem stored;
  ASSERT_EQ(RecordRead(ShellGet()->doc.handle, kTableLists, kTypeItem, 0, &stored, sizeof stored), kDone);
  // The cache was dropped just before, so 33 can only have come from the file.
  EXPECT_EQ(stored.quantity, 33) << "written back before the module ran";
  EXPECT_NE(Log().find("EeShow 77 1\n"), std::string::npos) << Log();
  // Loaded once: the second command only shows.
  EXPECT_EQ(Run(kCmdDigitizer), kDone);
  // Version, register and create appear once and show appears twice, so the second command reused
  // the loaded module.
  EXPECT_EQ(Log(), "EeVersion 512 1\nEeRegister 1 1\nEeCreate 0 1\nEeShow 77 1\nEeShow 77 1\n");

  // The main window's lookup finds the pane for the module.
  EXPECT_EQ(SendMessage(Main(), kMainModuleWindow, 5, 0), static_cast<LRESULT>(ShellGet()->pane));
  EXPECT_EQ(SendMessage(Main(), kMainModuleWindow, 6, 0), 0);

  MainShutdown();
  // Only the end of the log is compared, because the earlier calls were checked above. The cleared
  // slot then shows that the module was let go after it was told to destroy its window.
  EXPECT_EQ(Log().substr(Log().size() - std::string("EeDestroy 77 1\n").size()), "EeDestroy 77 1\n");
  EXPECT_EQ(ExtensionSlotGet(kExtensionDigitizer)->module, 0);
}

TEST_F(ExtensionCommandsTest, ModuleCallsBackIntoThePane) {
  ASSERT_TRUE(SettingWrite("DigiCommand", "calls_back.so"));
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  AddItem("Fence", 2, 5);
  // The module calls into the main window while the command is still running, so its line is
  // already in the log when Run returns.
  EXPECT_EQ(Run(kCmdDigitizer), kDone);
  EXPECT_NE(Log().find("pane 1 5\n"), std::string::npos) << Log();
}

TEST_F(ExtensionCommandsTest, CalculatorFromTheModuleFolderWithoutAnEstimate) {
  // Replaces the folder of test modules set in SetUp with the one where the real modules are
  // built.
  setenv("TARVIK_MODULE_DIR", TARVIK_MODULE_OUTPUT, 1);
  ASSERT_TRUE(SettingWrite("CalcCommand", "calculator.so"));
  EXPECT_EQ(Run(kCmdCalculator), kDone);
  EXPECT_TRUE(boxes.empty());
  QWidget* calc = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "TarvikCalculator") calc = w;
  ASSERT_NE(calc, nullptr);
  EXPECT_TRUE(calc->isVisible());
  MainShutdown();
  // Searched by name again, not through calc, because that pointer is no longer valid once the
  // window has been destroyed.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "TarvikCalculator");
}

}  // namespace

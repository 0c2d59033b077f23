// The program's frame under the offscreen display: the startup steps in
// order, the menu state with and without an estimate and a database, edit
// commands reaching the focused window, views keeping their grid positions,
// the close question, and the messages and notes every part shows.
#include "shell/main_window.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QFileDialog>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "estimate/est_copy.h"
#include "estimate/est_list.h"
#include "estimate/estimate_file_hooks.h"
#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/markup.h"
#include "store/record.h"
#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_open.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/print.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "reports/print_job.h"
#include "shell/add_items_command.h"
#include "shell/command_dispatch.h"
#include "store/item_cache.h"
#include "store/table.h"
#include "takeoff/add_items.h"
#include "shell/flash_note.h"
#include "shell/menu_state.h"
#include "shell/merge_dialog.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/status_bar.h"
#include "shell/status_bar_main.h"
#include "shell/startup.h"
#include "shell/view_show.h"
#include "shell/view_window.h"
#include "sheet/spread.h"
#include "store/est_file.h"
#include "store/record.h"
#include "support/temp_dir.h"

namespace {

// One message box as the hook saw it. The style is kept whole, so a test can look at the buttons,
// the icon and the modality.
struct Shown {
  std::string text;
  UINT style;
};

// Each test gets its own settings directory and sets its answers before it runs a command. The
// lists are static because the hooks cannot capture the fixture, and SetUp empties them since they
// outlive a test. The program itself is started by the test, not by SetUp, so a test can first
// write settings or fill in a command line.
class MainWindowTest : public testing::Test {
 public:
  static inline std::vector<int> steps;
  static inline std::vector<Shown> boxes;
  static inline std::vector<int> answers;  // given in turn; IDCANCEL once they run out
  static inline int dialogs = 0;
  static inline std::string chooseFile;   // what the file dialog chooses; empty: cancel
  static inline std::string dialogStart;  // the file the last dialog started from

 protected:
  void SetUp() override {
    home_ = std::make_unique<TempDir>();
    setenv("TARVIK_HOME", home_->path(), 1);
    setenv("TARVIK_SAMPLE_DIR", TARVIK_TEST_SAMPLE_DIR, 1);
    CoreInit();
    ShellReset();
    SettingsDefaults(SettingsCurrent());
    UiStart();
    steps.clear();
    boxes.clear();
    answers.clear();
    dialogs = 0;
    chooseFile.clear();
    g_hookStartupStep.Set([](void*, int step) { steps.push_back(step); });
    g_hookShellMessageBox.Set([](void*, HWND, const char* text, const char*, UINT style) {
      boxes.push_back({text, style});
      // An unplanned question gets IDCANCEL, so a forgotten answer shows as a cancelled command
      // and not as a change to a file.
      if (answers.empty()) return static_cast<int>(IDCANCEL);
      int a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
    g_hookFileDialogRun.Set([](void*, QFileDialog* d) {
      ++dialogs;
      // Read before a file is selected, since selectFile would replace it. With nothing selected,
      // value(0) gives an empty string.
      dialogStart = d->selectedFiles().value(0).toStdString();
      if (chooseFile.empty()) return false;
      // The choice is left in the dialog, where the caller reads it as if a user had made it.
      d->selectFile(QString::fromStdString(chooseFile));
      return true;
    });
    g_hookMessageBeep.Set([](void*, UINT) {});
  }
  // A test may have closed the window itself, so it is taken down just if the shell still has one.
  // The queue is emptied while the database is still open, because a message left in it may need
  // the database.
  void TearDown() override {
    Shell* s = ShellGet();
    if (s->main) {
      MainShutdown();
      DestroyWindow(s->main);
    }
    Drain();
    ItemDbShutdown();
    ShellReset();
    CoreInit();
  }

  // Steps 2 to 15 without the splash, then the commands they posted.
  void Start() {
    CommandLine cl{};
    cl.noSplash = true;
    ASSERT_EQ(StartupRun(cl), -1);
    Drain();
  }
  static void Drain() {
    MSG m;
    // The limit keeps a message that posts itself again from holding the test for ever. WM_QUIT is
    // taken from the queue and ends the loop early.
    for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static HWND Main() { return ShellGet()->main; }
  static Code Run(UINT command) { return DispatchCommand(Main(), command, 0, 0); }
  // The popup of the menu bar whose first item is `first`, after the menu
  // state routine has run for it.
  static HMENU Popup(UINT first) {
    HMENU bar = GetMenu(Main());
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      HMENU p = GetSubMenu(bar, i);
      // The popup is known by the id of its first item, so the tests do not depend on the order of
      // the menu bar. The message carries the popup and its position, as when a user opens it, so
      // the states read afterwards are fresh.
      if (p && GetMenuItemID(p, 0) == first) {
        SendMessage(Main(), WM_INITMENUPOPUP, p, i);
        return p;
      }
    }
    return 0;
  }
  static bool Enabled(HMENU popup, UINT command) {
    // GetMenuState gives -1, all bits set, for a command that is not in the menu, so a missing
    // command counts as not enabled.
    return (GetMenuState(popup, command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
  }
  // Looks the command up from the menu bar without opening a popup, so it reads the check mark as
  // it was last set.
  static bool Checked(UINT command) { return (GetMenuState(GetMenu(Main()), command, MF_BYCOMMAND) & MF_CHECKED) != 0; }
  static std::string Title() {
    char t[300];
    GetWindowText(Main(), t, sizeof t);
    return t;
  }

  std::unique_ptr<TempDir> home_;
};

TEST_F(MainWindowTest, StartupRunsItsStepsInOrderAndOpensTheSampleDatabase) {
  Start();
  EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  ASSERT_TRUE(Main());
  char cls[32];
  GetClassName(Main(), cls, sizeof cls);
  EXPECT_STREQ(cls, "Tarvik");
  EXPECT_EQ(Title(), "Tarvik");
  EXPECT_EQ(GetMenuItemCount(GetMenu(Main())), 9);
  EXPECT_TRUE(IsWindowVisible(Main()));
  EXPECT_TRUE(ShellGet()->started);
  // A fresh settings directory: the sample database copied in and open,
  // the Item Takeoff view with toolbar and status bar flags.
  EXPECT_TRUE(ItemDbIsOpen());
  EXPECT_TRUE(std::filesystem::exists(std::string(home_->path()) + "/DB/DBASE.db"));
  EXPECT_EQ(ShellGet()->view, kViewTakeoff);
  EXPECT_TRUE(Checked(402));
  EXPECT_FALSE(Checked(400));
  EXPECT_TRUE(Checked(kCmdToolbar));
  EXPECT_TRUE(Checked(kCmdStatusBar));
  // The grid fills the client area, one pixel past each side.
  HWND grid = GetDlgItem(Main(), kGridId);
  ASSERT_TRUE(grid);
  RECT client, g;
  GetClientRect(Main(), &client);
  GetWindowRect(grid, &g);
  EXPECT_EQ(g.right - g.left, client.right + 2);
  EXPECT_TRUE(IsWindowVisible(grid));
  // No estimate named: the File Open dialog was offered (and cancelled).
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(ShellGet()->accelerators);
}

TEST_F(MainWindowTest, DatabaseFailureAtStartupIsToldThenTheDatabaseOpenDialogFollows) {
  // Written before Start, because the startup reads the key to find its database. The entry is
  // present but empty, so there is no database to open.
  WritePrivateProfileString("Tarvik2", "DefaultDatabase", "", "Tarvik.ini");
  Start();
  EXPECT_FALSE(ItemDbIsOpen());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Initialization of Estimate Item Database failed.\n\nPlease select a database.");
  // The estimate's File Open dialog and the database's Open dialog.
  EXPECT_EQ(dialogs, 2);

  // An engine failure quotes the first line of its text.
  boxes.clear();
  // The failure's code travels in the parameter that otherwise names a control. With 256 the
  // middle line quotes the engine's text, where the failure above left that line empty.
  DispatchCommand(Main(), kCmdDatabaseFailed, 256, 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(
      boxes[0].text,
      "Initialization of Estimate Item Database failed.\nDB error: database not opened.\nPlease select a database.");
}

TEST_F(MainWindowTest, DatabaseOpenStartsFromTheDefaultDatabaseAndOpensTheChosenOne) {
  Start();
  // The stored name has a backslash, no extension and no directory in front. The dialog has to
  // start from its full form: home, then "/DB/DBASE", then ".dbd".
  WritePrivateProfileString("Tarvik2", "DefaultDatabase", "DB\\DBASE", "Tarvik.ini");
  dialogs = 0;
  EXPECT_EQ(Run(kCmdDbOpen), kCancelled);
  EXPECT_EQ(dialogs, 1);
  std::string dbd = std::string(home_->path()) + "/DB/DBASE.dbd";
  EXPECT_EQ(dialogStart, dbd);
  EXPECT_TRUE(ItemDbIsOpen()) << "a cancelled dialog changes nothing";

  // A copy elsewhere, chosen: opened shared and remembered.
  std::string other = std::string(home_->path()) + "/other";
  std::filesystem::create_directory(other);
  // The database is a pair of files with one base name, so both are copied under the new name.
  for (const char* ext : {".db", ".dbd"})
    std::filesystem::copy_file(std::string(home_->path()) + "/DB/DBASE" + ext, other + "/COSTS" + ext);
  chooseFile = other + "/COSTS.dbd";
  EXPECT_EQ(Run(kCmdDbOpen), kDone);
  EXPECT_TRUE(ItemDbIsOpen());
  EXPECT_EQ(ItemDbMode(), kItemDbShared);
  char stored[512];
  // The chosen file ended in .dbd, but the entry keeps the path without the extension, the form in
  // which the default name above was written too.
  GetPrivateProfileString("Tarvik2", "DefaultDatabase", "", stored, sizeof stored, "Tarvik.ini");
  EXPECT_EQ(std::string(stored), other + "/COSTS");
  EXPECT_TRUE(boxes.empty());
}

// A name from the command line goes through the open dialog if the file is missing. The hook
// chooses that same name, the question is answered with Yes, and the estimate is created. The
// title then shows the file's name without its directory.
TEST_F(MainWindowTest, NamedEstimateOnTheCommandLineIsOpenedOrCreated) {
  std::string job = std::string(home_->path()) + "/JOB.EST";
  // Missing: the open dialog starts from the name; choosing it asks to create it.
  chooseFile = job;
  answers = {IDYES};
  CommandLine cl{};
  cl.noSplash = true;
  strcpy(cl.file, job.c_str());
  ASSERT_EQ(StartupRun(cl), -1);
  Drain();
  EXPECT_EQ(dialogs, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The file " + job + " does not exist. Do you want to create it?");
  EXPECT_EQ(Title(), "Tarvik - JOB.EST");
  EXPECT_TRUE(std::filesystem::exists(job));
}

// Each row gives the first id of a popup, a command in it, and whether the command is enabled
// without and with an estimate. {100, 103, false, true} says that 103, in the popup that begins
// with 100, stays gray until an estimate is open.
TEST_F(MainWindowTest, MenuStateFollowsTheEstimateAndTheDatabase) {
  Start();
  struct Case {
    UINT first;
    UINT command;
    bool noEstimate;
    bool withEstimate;
  };
  const Case cases[] = {
      {100, 100, true, true},   {100, 101, true, true},   {100, 103, false, true},  {100, 104, false, true},
      {100, 106, false, true},  {100, 107, false, true},  {100, 108, false, true},  {100, 109, true, true},
      {100, 111, true, true},   {100, 9500, false, true}, {100, 9501, false, true},
      {204, 215, true, true},   {204, 216, true, true}  , {204, 602, false, true},  {204, 220, false, false},
      {400, 400, true, true},   {400, 419, true, true},   {400, 490, true, true},   {600, 600, false, true},
      {600, 610, true, true},   {600, 611, true, true},   {798, 798, true, true},   {798, 796, true, true},
      {710, 710, true, true},   {710, 711, true, true},   {710, 715, true, true},   {710, 712, true, true},   {710, 714, false, false},
      {710, 713, false, false}, {710, 700, true, true}  , {802, 802, false, true},  {802, 803, false, true},
      {802, 801, false, true},  {900, 999, true, true},   {900, 900, true, true},   {421, 421, true, true},
  };
  // The pass without an estimate has to come first, since File New leaves one open for the rest of
  // the test.
  for (bool estimate : {false, true}) {
    if (estimate) {
      ASSERT_EQ(Run(kCmdFileNew), kDone);
      EXPECT_EQ(Title(), "Tarvik - (untitled)");
    }
    for (const Case& c : cases) {
      // Fetched again for every row, so the menu state routine has run just before the command is
      // looked at.
      HMENU p = Popup(c.first);
      ASSERT_TRUE(p) << c.first;
      EXPECT_EQ(Enabled(p, c.command), estimate ? c.withEstimate : c.noEstimate)
          << c.command << (estimate ? " with" : " without") << " an estimate";
    }
  }
  // The digitizer only in the Item Takeoff view, where the startup left it.
  ASSERT_EQ(ShellGet()->view, kViewTakeoff);
  ASSERT_EQ(Run(kCmdViewFirst + kViewSheet), kDone);
  EXPECT_FALSE(Enabled(Popup(798), 798));
  EXPECT_TRUE(Enabled(Popup(798), 796));
  ASSERT_EQ(Run(kCmdViewFirst + kViewTakeoff), kDone);

  // Reports: the estimate view's report with an estimate.
  HMENU reports = Popup(802);
  // These two entries are asked for by position, counted from 0, and not by a command id.
  EXPECT_FALSE(GetMenuState(reports, 2, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(reports, 3, MF_BYPOSITION) & MF_GRAYED) << "the bills of materials";

  // Without a database its commands gray and Allow Writes unchecks.
  HMENU db = Popup(710);
  EXPECT_FALSE(GetMenuState(db, 715, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(ItemDbClose(), kDone);
  db = Popup(710);
  EXPECT_FALSE(Enabled(db, 715));
  EXPECT_FALSE(Enabled(db, 711));
  EXPECT_TRUE(Enabled(db, 710));
}

// The command id of a list is 780 plus its number: list 41 becomes 821 and list 48 becomes 828.
// The entries stand in the order of the numbers, so "Floor", created later, comes before
// "Location". With no estimate the submenu is empty.
TEST_F(MainWindowTest, TotalsByWbsListsTheWorkBreakdownListsOfTheEstimate) {
  Start();
  auto wbs = [&] {
    // Opening takes two steps, as it does for a user: first the Reports popup, then the submenu at
    // position 4 with its own WM_INITMENUPOPUP, which fills it. Reading the submenu without the
    // second message would give the old entries.
    HMENU reports = Popup(802);
    HMENU sub = GetSubMenu(reports, 4);
    SendMessage(Main(), WM_INITMENUPOPUP, sub, 4);
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(sub); ++i) {
      char text[64];
      GetMenuString(sub, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      items.push_back(std::to_string(GetMenuItemID(sub, i)) + " " + text);
    }
    return items;
  };
  EXPECT_TRUE(wbs().empty());
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  // A new estimate has the location list (48) and the assembly list (43, never listed).
  EXPECT_EQ(wbs(), (std::vector<std::string>{"828 &Location"}));
  ASSERT_EQ(EstimateListCreate(ShellGet()->doc.handle, 41, "Floor"), kDone);
  EXPECT_EQ(wbs(), (std::vector<std::string>{"821 &Floor", "828 &Location"}));
  // Closing the untitled estimate asks whether to keep it. IDNO lets the close go through without
  // a file dialog.
  answers = {IDNO};
  Run(kCmdFileClose);
  EXPECT_TRUE(wbs().empty());
}

// The lists are changed behind the menu's back, through the estimate's own functions, so a right
// entry proves that the submenu is built again on opening. The gray state is added to the text, so
// that one comparison covers id, name and state.
TEST_F(MainWindowTest, TotalsByWbsFollowsListsRenamedAndMissing) {
  Start();
  auto wbs = [&] {
    HMENU sub = GetSubMenu(Popup(802), 4);
    SendMessage(Main(), WM_INITMENUPOPUP, sub, 4);
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(sub); ++i) {
      char text[64];
      GetMenuString(sub, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      bool grayed = GetMenuState(sub, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED;
      items.push_back(std::to_string(GetMenuItemID(sub, i)) + " " + text + (grayed ? " (grayed)" : ""));
    }
    return items;
  };
  auto popupGrayed = [&] { return (GetMenuState(Popup(802), 4, MF_BYPOSITION) & MF_GRAYED) != 0; };
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  EstFileHandle* h = ShellGet()->doc.handle;
  ASSERT_EQ(EstimateListCreate(h, 40, "Floor"), kDone);
  ASSERT_EQ(EstimateListCreate(h, 55, "Phase"), kDone);
  EXPECT_EQ(wbs(), (std::vector<std::string>{"820 &Floor", "828 &Location", "835 &Phase"}));
  // Each opening reads the names again.
  ASSERT_EQ(EstimateListRename(h, 40, "Level"), kDone);
  ASSERT_EQ(EstimateListRename(h, 48, "Area"), kDone);
  EXPECT_EQ(wbs(), (std::vector<std::string>{"820 &Level", "828 &Area", "835 &Phase"}));
  // A list that is gone leaves the menu; without the location list the popup grays.
  ASSERT_EQ(EstimateListDelete(h, 55), kDone);
  EXPECT_EQ(wbs(), (std::vector<std::string>{"820 &Level", "828 &Area"}));
  EXPECT_FALSE(popupGrayed());
  // List 40 is still there at this point. It is the missing location list 48 alone that grays the
  // popup.
  ASSERT_EQ(EstimateListDelete(h, 48), kDone);
  EXPECT_TRUE(popupGrayed());
  // The report of a list that went after the menu was built ends quietly.
  ASSERT_EQ(EstimateListDelete(h, 40), kDone);
  EXPECT_LT(Run(820), kFirstMessage);
  answers = {IDNO};
  Run(kCmdFileClose);
}

TEST_F(MainWindowTest, EditCommandsReachTheFocusedWindowGridEditorOrEdit) {
  Start();
  // An edit control with a selection: cut, copy and delete; paste after.
  HWND edit =
      CreateWindow("Edit", "hello", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, Main(), static_cast<HMENU>(77), 0, nullptr);
  ASSERT_TRUE(edit);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, -1);
  // An empty clipboard keeps Paste gray at first, so its becoming enabled below shows that Cut
  // filled the clipboard.
  OpenClipboard(Main());
  EmptyClipboard();
  CloseClipboard();
  HMENU e = Popup(204);
  // The ids follow the order of the edit messages from 200 on: 200 cut, 201 copy, 202 paste, 203
  // delete, 204 undo. With all of "hello" selected, the commands that need a selection are
  // enabled, and Paste is not.
  EXPECT_TRUE(Enabled(e, 201));
  EXPECT_TRUE(Enabled(e, 203));
  EXPECT_TRUE(Enabled(e, 200));
  EXPECT_FALSE(Enabled(e, 202));
  Run(kCmdEditCut);
  char text[32];
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "");
  e = Popup(204);
  EXPECT_TRUE(Enabled(e, 202));
  EXPECT_FALSE(Enabled(e, 201));
  EXPECT_TRUE(Enabled(e, 204));
  Run(kCmdEditPaste);
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "hello");
  DestroyWindow(edit);

  // The grid and its in-cell editor answer for themselves; each command
  // arrives as WM_CUT + (command - 200).
  static std::vector<std::pair<HWND, UINT>> got;
  static WNDPROC gridProc = nullptr;
  got.clear();
  HWND grid = GetDlgItem(Main(), kGridId);
  // SetWindowLongPtr returns the procedure it replaces, and the new one passes on what it does not
  // answer. The unary plus turns the lambda into a plain function pointer, which the cast needs.
  gridProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
      grid, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m >= WM_CUT && m <= WM_UNDO) got.push_back({h, m});
        // A fixed answer in place of the grid's real state. It names undo and copy, so the menu
        // check further down has a known result that does not depend on the cells.
        if (m == kGridGetEditState) return kEditCanUndo | kEditCanCopy;
        return CallWindowProc(gridProc, h, m, w, l);
      })));
  static WNDPROC editorProc = nullptr;
  HWND editor =
      CreateWindow("SpreadEdit", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, grid, static_cast<HMENU>(98), 0, nullptr);
  ASSERT_TRUE(editor);
  editorProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
      editor, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Unlike the grid's procedure, this one ends the edit messages here. They are recorded
        // without changing the window.
        if (m >= WM_CUT && m <= WM_UNDO) {
          got.push_back({h, m});
          return 0;
        }
        return CallWindowProc(editorProc, h, m, w, l);
      })));
  // The focus decides who gets the command. With it on the grid, Copy arrives there as WM_COPY.
  // With it on the editor, Undo and Delete arrive as WM_UNDO and WM_CLEAR and nothing more reaches
  // the grid, so exactly three messages are recorded.
  SetFocus(grid);
  Run(kCmdEditCopy);
  SetFocus(editor);
  Run(kCmdEditUndo);
  Run(kCmdEditDelete);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::make_pair(grid, static_cast<UINT>(WM_COPY)));
  EXPECT_EQ(got[1], std::make_pair(editor, static_cast<UINT>(WM_UNDO)));
  EXPECT_EQ(got[2], std::make_pair(editor, static_cast<UINT>(WM_CLEAR)));
  // The editor's menu state is its grid's edit state: undo and copy only.
  e = Popup(204);
  EXPECT_TRUE(Enabled(e, 204));
  EXPECT_TRUE(Enabled(e, 201));
  EXPECT_FALSE(Enabled(e, 203));
  EXPECT_FALSE(Enabled(e, 200));
  EXPECT_FALSE(Enabled(e, 202));
  DestroyWindow(editor);
  // The grid lives on until TearDown, so it gets its own procedure back before the test ends.
  SetWindowLongPtr(grid, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(gridProc));
}

TEST_F(MainWindowTest, EachViewComesBackAtItsGridPosition) {
  Start();
  // An estimate with rows enough for every position below.
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  std::vector<EstItem> items(60);
  for (EstItem& item : items) {
    memset(&item, 0, sizeof item);
    item.recordType = kItemRecordType;
    item.recordClass = kItemRecordClass;
  }
  int32_t first = 0;
  // The 60 rows go in with one call. The largest position used below is row 40, so none of them
  // lies behind the last row.
  ASSERT_EQ(
      RecordsAppend(ShellGet()->doc.handle, kTableLists, kItemRecordType, 60, items.data(), sizeof(EstItem), &first),
      kDone);
  HWND grid = GetDlgItem(Main(), kGridId);
  const GridPosition at[kViewCount] = {{5, 2, 7, 2, 3, 0}, {1, 0, 1, 0, 0, 0}, {40, 3, 40, 3, 30, 0}};
  GridPosition kept[kViewCount];
  for (int v : {0, 1, 2}) {
    ASSERT_TRUE(ShowView(v));
    ViewGridPositionSet(grid, at[v]);
    // The grid may adjust the other values of a position to its size, so just row and column are
    // compared with what was asked. What the grid really took is kept and compared in full later.
    ViewGridPositionGet(grid, &kept[v]);
    EXPECT_EQ(kept[v].row, at[v].row) << "view " << v;
    EXPECT_EQ(kept[v].column, at[v].column) << "view " << v;
  }
  // View 0 is visited twice with view 2 between, so its position has to survive more than one
  // change. It is also the view shown at the end, which the checks after the loop rely on.
  for (int v : {1, 0, 2, 0}) {
    ASSERT_TRUE(ShowView(v));
    GridPosition p;
    ViewGridPositionGet(grid, &p);
    EXPECT_EQ(memcmp(&p, &kept[v], sizeof p), 0) << "view " << v;
    for (int other : {0, 1, 2}) EXPECT_EQ(Checked(400 + other), other == v) << v << " " << other;
  }
  // Another number changes nothing; 403 and 404 neither.
  EXPECT_FALSE(ShowView(3));
  EXPECT_EQ(Run(403), kDone);
  EXPECT_EQ(ShellGet()->view, kViewSheet);
  // Either the grid has the focus or an editor that is its direct child. In both cases the edit
  // commands reach the sheet.
  EXPECT_TRUE(GetFocus() == grid || (ViewGridIsEditor(GetFocus()) && GetParent(GetFocus()) == grid));
  // The view is remembered in the settings when the window closes.
  SendMessage(Main(), WM_CLOSE, 0, 0);
  char view[32];
  GetPrivateProfileString("Tarvik2", "View", "", view, sizeof view, "Tarvik.ini");
  EXPECT_STREQ(view, "3,0,1");
}

TEST_F(MainWindowTest, NewSheetFontGoesToTheGridAndIsWrittenAtClose) {
  Start();
  LOGFONT lf{};
  // A negative height asks for a character height of 13 pixels, not a cell height. The sign has to
  // survive, as the entry written at close shows: "DejaVu Sans,-13,0,400".
  lf.lfHeight = -13;
  lf.lfWeight = 400;
  strcpy(lf.lfFaceName, "DejaVu Sans");
  HFONT font = CreateFontIndirect(&lf);
  ASSERT_TRUE(font);
  // The font is sent to the frame, not to the grid. The frame has to keep it and pass the same
  // handle on, so both are asked for it afterwards.
  SendMessage(Main(), WM_SETFONT, font, TRUE);
  EXPECT_EQ(static_cast<HFONT>(SendMessage(Main(), WM_GETFONT, 0, 0)), font);
  EXPECT_EQ(static_cast<HFONT>(SendMessage(GetDlgItem(Main(), kGridId), WM_GETFONT, 0, 0)), font);
  SendMessage(Main(), WM_CLOSE, 0, 0);
  char text[64];
  GetPrivateProfileString("Tarvik2", "SpreadsheetFont", "", text, sizeof text, "Tarvik.ini");
  EXPECT_STREQ(text, "DejaVu Sans,-13,0,400");
}

// Closes the window twice. The first time chooseFile is empty, so the save dialog is cancelled and
// that stops the whole close. The second time a name is given, and the close runs through to the
// end.
TEST_F(MainWindowTest, ClosingAsksAboutTheUntitledEstimateAndCancelKeepsTheProgram) {
  Start();
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  // Yes, then Cancel in the save dialog: nothing closes.
  answers = {IDYES};
  dialogs = 0;
  SendMessage(Main(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(IsWindow(Main()));
  EXPECT_NE(ShellGet()->doc.handle, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("temporary Estimate file"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(dialogs, 1);
  char window[64] = "";
  GetPrivateProfileString("Tarvik2", "Window", "", window, sizeof window, "Tarvik.ini");
  EXPECT_STREQ(window, "") << "settings are written only when the window may close";

  // Yes again and a name: saved, closed, settings written, the window gone.
  std::string job = std::string(home_->path()) + "/JOB.EST";
  chooseFile = job;
  // The first close used up the answer, so it has to be given again. Otherwise the question would
  // be cancelled.
  answers = {IDYES};
  // The handle is kept, because the shell's own copy cannot be relied on once the window is gone.
  HWND main = Main();
  SendMessage(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_TRUE(std::filesystem::exists(job));
  GetPrivateProfileString("Tarvik2", "Window", "", window, sizeof window, "Tarvik.ini");
  EXPECT_STRNE(window, "");
  char file[300];
  GetPrivateProfileString("Tarvik2", "File", "", file, sizeof file, "Tarvik.ini");
  EXPECT_EQ(std::string(file), job);
  EXPECT_FALSE(ItemDbIsOpen());
  MSG m;
  bool quit = false;
  // Empties the queue without dispatching, as the window no longer exists. A WM_QUIT among the
  // messages is what would end the program's message loop.
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
    if (m.message == WM_QUIT) quit = true;
  EXPECT_TRUE(quit);
}

TEST_F(MainWindowTest, SigtermEndsTheSessionClosingTheEstimateAndTheDatabase) {
  Start();
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  // The name is taken now, since the estimate's handle is null after the session has ended.
  std::string temporary = EstFileName(ShellGet()->doc.handle);
  ASSERT_TRUE(std::filesystem::exists(temporary));
  answers = {IDNO};  // do not keep the untitled estimate
  // A loop that would otherwise wait for ever ends after a while.
  SetTimer(0, 0, 10000, [](HWND, UINT, UINT, DWORD) { PostQuitMessage(99); });
  // The signal comes before the loop is entered, and the loop still has to act on it. The result
  // tells the two endings apart: 0 for a regular end, 99 if just the timer stopped the loop.
  kill(getpid(), SIGTERM);
  EXPECT_EQ(MessageLoopRun(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_EQ(ShellGet()->doc.handle, nullptr);
  EXPECT_FALSE(ItemDbIsOpen());
  char window[64] = "";
  GetPrivateProfileString("Tarvik2", "Window", "", window, sizeof window, "Tarvik.ini");
  EXPECT_STRNE(window, "");
}

// The first case shows that a name without an extension gets ".est", the second that "JOB.EST"
// stays as typed. The second also unchecks box 1, so its parts are all but the items. In the third
// the dialog is cancelled, and the request must keep the name and parts it came with.
TEST_F(MainWindowTest, MergeDialogGivesTheNameAndWithMergeOnlyTheCheckedParts) {
  Start();
  struct Case {
    const char* name;
    bool only;
    int uncheck;  // a part box to uncheck, -1 none
    bool ok;
    const char* wantName;
    int wantParts;
    bool wantResult;
  };
  const Case cases[] = {
      {"other", false, -1, true, "other.est", kCopyAll, true},
      {"JOB.EST", true, 1, true, "JOB.EST", kCopyAll & ~kCopyItems, true},
      {"other", false, -1, false, "default", kCopyAll, false},
  };
  // Static because the timer's procedure gets no context from its caller. The case is handed to it
  // through the pointer, and what it saw comes back through the flag.
  static const Case* current;
  static bool disabledAtFirst;
  for (const Case& c : cases) {
    current = &c;
    disabledAtFirst = false;
    // MergeDialogRun returns after the dialog has closed, so the dialog has to be worked from
    // inside its own message handling. The timer fires there, and it is killed first so that the
    // steps run once for each case.
    SetTimer(0, 0, 50, [](HWND, UINT, UINT id, DWORD) {
      KillTimer(0, id);
      HWND dlg = FindWindow(kDialogClass, "Merge Estimates");
      if (!dlg) return;
      char name[64];
      GetDlgItemText(dlg, kMergeName, name, sizeof name);
      disabledAtFirst = !strcmp(name, "default") && !IsWindowEnabled(GetDlgItem(dlg, kMergeFirstPart));
      SetDlgItemText(dlg, kMergeName, current->name);
      if (current->only) {
        // CheckDlgButton changes the mark without telling the dialog. The WM_COMMAND that a real
        // click would cause is therefore sent by hand, and it enables the boxes of the parts.
        CheckDlgButton(dlg, kMergeOnly, BST_CHECKED);
        SendMessage(dlg, WM_COMMAND, kMergeOnly, 0);
        if (!IsWindowEnabled(GetDlgItem(dlg, kMergeFirstPart))) {
          PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);  // the parts did not follow: fail the case
          return;
        }
      }
      if (current->uncheck >= 0) CheckDlgButton(dlg, kMergeFirstPart + current->uncheck, BST_UNCHECKED);
      // Posted, not sent, so the dialog closes after this procedure has returned.
      PostMessage(dlg, WM_COMMAND, current->ok ? IDOK : IDCANCEL, 0);
    });
    MergeRequest request{};
    strcpy(request.name, "default");
    request.parts = kCopyAll;
    EXPECT_EQ(MergeDialogRun(Main(), &request), c.wantResult) << c.name;
    EXPECT_TRUE(disabledAtFirst) << "parts are grayed until Merge Only";
    if (c.wantResult) {
      EXPECT_STREQ(request.name, c.wantName);
      EXPECT_EQ(request.parts, c.wantParts) << c.name;
    }
  }
}

TEST_F(MainWindowTest, RaiseRequestRestoresAMinimizedWindow) {
  Start();
  ShowWindow(Main(), SW_MINIMIZE);
  Drain();  // the display's own report of the state comes through the queue
  ASSERT_TRUE(IsIconic(Main()));
  // The request is posted, so it is the Drain after it that delivers it to the window.
  PostMessage(Main(), kMainRaise, 0, 0);
  Drain();
  EXPECT_FALSE(IsIconic(Main()));
  EXPECT_TRUE(IsWindowVisible(Main()));
}

TEST_F(MainWindowTest, MessagesUnknownCommandsAndOutOfMemory) {
  Start();
  struct Case {
    const char* name;
    UINT command;
    HWND control;
    size_t boxes;
  };
  // An unknown command from the menu is an internal error; from a control
  // it is ignored; a command of a later part stays unknown.
  // A menu command without an operation yet, if one is left.
  UINT unbuilt = 0;
  // Looks for an id that the menu has, so GetMenuState is not -1, but for which no command exists.
  // If there is none, unbuilt stays 0 and the loop over the cases skips that row.
  for (UINT id = 100; id < 1000 && !unbuilt; ++id)
    if (GetMenuState(GetMenu(Main()), id, MF_BYCOMMAND) != static_cast<UINT>(-1) && !CommandExists(id)) unbuilt = id;
  // The third value is the control that sent the command. The same id 4321 shows one box when it
  // is 0, from the menu, and none when it is 55.
  const Case cases[] = {{"unknown from the menu", 4321, 0, 1},
                        {"unknown from a control", 4321, 55, 0},
                        {"ignored internal", 122, 0, 0},
                        {"not built yet", unbuilt, 0, 1}};
  for (const Case& c : cases) {
    if (c.command == 0) continue;
    boxes.clear();
    DispatchCommand(Main(), c.command, c.control, 0);
    ASSERT_EQ(boxes.size(), c.boxes) << c.name;
    if (c.boxes) {
      EXPECT_EQ(boxes[0].text.rfind("Oops! An assertion failed.", 0), 0u) << c.name;
    }
  }
  boxes.clear();
  // The caller asks for an information icon here. For kOutOfMemory the box is expected with a stop
  // icon and system modal, whatever style was given.
  ShowMessage(Main(), MB_OK | MB_ICONINFORMATION, kOutOfMemory, 5);
  // A number without a text of its own is shown as "Error" and the number, and the style asked for
  // is kept.
  ShowMessage(Main(), MB_YESNO, 9999);
  ShowMessage(Main(), MB_OK, kMsgFileNotExist, "JOB.EST");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].style & (MB_ICONMASK | MB_MODEMASK), static_cast<UINT>(MB_ICONSTOP | MB_SYSTEMMODAL));
  EXPECT_EQ(boxes[0].text.rfind("There is not enough memory to complete the operation.", 0), 0u);
  EXPECT_EQ(boxes[1].text, "Error 9999");
  EXPECT_EQ(boxes[1].style, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(boxes[2].text, "The file JOB.EST does not exist. Do you want to create it?");
}

TEST_F(MainWindowTest, TimedNotesEndOnEscFromTheQueueAndQuietSkipsThem) {
  Start();
  // The first start's note on the master password goes away by itself; here at once.
  while (HWND note = FindWindow(kFlashClass, nullptr)) DestroyWindow(note);
  using Clock = std::chrono::steady_clock;
  // The key is already waiting in the queue when the note opens. A space is enough to end it, so a
  // note meant for 5000 ms has to be gone in under 2 seconds.
  PostMessage(Main(), WM_KEYDOWN, VK_SPACE, 1);
  auto t0 = Clock::now();
  FlashNoteTimed(Main(), 5000, "Database Access changed to Exclusive/Write");
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
  MSG m;
  // Looks for key messages alone and leaves them in the queue. A key that was still there would go
  // on to the window behind the note.
  EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) << "the key is used up";
  EXPECT_FALSE(FindWindow(kFlashClass, nullptr));

  // No key is waiting this time. That the call returns in under a second comes from the quiet
  // setting alone.
  SettingsCurrent()->quiet = 1;
  t0 = Clock::now();
  // Called through the hook that the item database uses for its notes, so this also covers the way
  // from there to the shell.
  g_hookItemDbTimedNote("Database Access changed to Shared/Read only", 5000);
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));

  // A plain note stays until its maker destroys it, whatever WM_CLOSE says.
  HWND note = FlashNote(Main(), "Sorting...");
  ASSERT_TRUE(note);
  SendMessage(note, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(note));
  char text[32];
  GetWindowText(note, text, sizeof text);
  EXPECT_STREQ(text, "Sorting...");
  DestroyWindow(note);
}

TEST_F(MainWindowTest, EveryViewHandsTheGridItsRowsToPaint) {
  Start();
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  EstItem item;
  memset(&item, 0, sizeof item);
  item.recordType = kItemRecordType;
  item.recordClass = kItemRecordClass;
  int32_t first = 0;
  // Listed in every table of items, as adding items does: the views' sort tables too.
  ASSERT_EQ(RecordsAppend(ShellGet()->doc.handle, 0, kItemRecordType, 1, &item, sizeof item, &first), kDone);
  HWND grid = GetDlgItem(Main(), kGridId);
  // The grid leaves a row without data blank, whatever its cells say.
  for (int v : {0, 1, 2}) {
    ASSERT_TRUE(ShowView(v));
    // The record was appended directly to the estimate, without telling the window, so the view
    // has to read its rows again.
    ViewRefill();
    auto* row = reinterpret_cast<const SpreadRow*>(SendMessage(grid, SPM_GETROW, 0, 0));
    ASSERT_TRUE(row) << "view " << v;
    EXPECT_TRUE(row->data) << "view " << v;
  }
}

TEST_F(MainWindowTest, ItemsAddedToAShownSheetAppearInIt) {
  Start();
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  ASSERT_TRUE(ShowView(kViewSheet));
  ViewRefill();
  HWND grid = GetDlgItem(Main(), kGridId);
  auto before = SendMessage(grid, SPM_GETROWCOUNT, 0, 0);
  // The batch goes to the window as an LPARAM and is not touched again here. It is allocated with
  // new and not as a local variable, since AddItemsReceive takes it over.
  auto* batch = new AddItemsBatch{};
  DbItem db{};
  snprintf(db.descrip, sizeof db.descrip, "Demolish curb");
  batch->items.push_back(db);
  batch->items.push_back(db);
  AddItemsReceive(Main(), reinterpret_cast<LPARAM>(batch));
  EXPECT_GT(SendMessage(grid, SPM_GETROWCOUNT, 0, 0), before);
  // The first new item's row is current, below the heading the filter gives it.
  int32_t offset = 0, first = 0;
  // The estimate was empty, so item 0 of the main table is the first one added. The current row,
  // in the low word of the answer, is an index into the sheet's sorted table, where headings may
  // stand before the item. Both are turned into record offsets, because the offsets can be
  // compared and the indexes cannot.
  ASSERT_EQ(TableOffsetGet(ShellGet()->doc.handle, kTableLists, kTypeItem, 0, &first), kDone);
  auto current = static_cast<uintptr_t>(SendMessage(grid, SPM_GETCURRENT, 0, 0));
  ASSERT_EQ(TableOffsetGet(ShellGet()->doc.handle, ItemCacheTable(ShellGet()->doc.handle), kTypeItem,
                           static_cast<int32_t>(LOWORD(current)), &offset),
            kDone);
  EXPECT_EQ(offset, first);
  // The two items, with whatever heading rows the filter gives them.
  EXPECT_GE(TableCount(ShellGet()->doc.handle, ItemCacheTable(ShellGet()->doc.handle), kTypeItem) -
                static_cast<int32_t>(before),
            2);
}

TEST_F(MainWindowTest, TheEstimateViewReportPrintsTheSheetAndNothingWithoutRows) {
  Start();
  static std::vector<std::string> captions;
  captions.clear();
  // Notes the caption of each print dialog and cancels it, so that nothing is printed. The cancel
  // is posted and is handled after the hook has returned.
  g_hookPrintDialogShown.Set([](void*, HWND dlg) {
    char text[128] = "";
    GetWindowText(dlg, text, sizeof text);
    captions.push_back(text);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  ASSERT_TRUE(ShowView(kViewSheet));
  // A sheet without rows gives kDone, not an error. The empty list of captions shows that no
  // dialog was opened for it.
  EXPECT_EQ(Run(kCmdFilePrint), kDone);
  EXPECT_EQ(Run(801), kDone);
  EXPECT_TRUE(captions.empty()) << "a sheet without rows prints nothing";
  auto* batch = new AddItemsBatch{};
  DbItem db{};
  snprintf(db.descrip, sizeof db.descrip, "Demolish curb");
  batch->items.push_back(db);
  AddItemsReceive(Main(), reinterpret_cast<LPARAM>(batch));
  // File > Print and the Reports menu in the sheet, the Reports menu from the Totals Page.
  EXPECT_EQ(Run(kCmdFilePrint), kDone);
  EXPECT_EQ(Run(801), kDone);
  ASSERT_TRUE(ShowView(kViewTotals));
  EXPECT_EQ(Run(kCmdFilePrint), kDone);
  // File > Print follows the shown view: "All Item Details" in the sheet, "Totals" on the Totals
  // Page. Command 801 gives the sheet's report.
  EXPECT_EQ(captions, (std::vector<std::string>{"All Item Details", "All Item Details", "Totals"}));
  // From the Totals Page the grid shows the totals: the sheet's filter gives the columns.
  static std::string file;
  file = std::string(home_->path()) + "/view.txt";
  // Replaces the first hook. It chooses printing to a file as plain text and confirms with OK, so
  // the report's content can be read. The clicks are sent by hand, because CheckDlgButton sends no
  // message of its own.
  g_hookPrintDialogShown.Set([](void*, HWND dlg) {
    for (int id : {static_cast<int>(kPrintToFileId), kPrintAsciiId}) {
      CheckDlgButton(dlg, id, BST_CHECKED);
      SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(GetDlgItem(dlg, id), BN_CLICKED));
    }
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  // Gives the name of the file to print to. The hook cannot capture, so the name is held in a
  // static string.
  g_hookFileDialog.Set([](void*, uintptr_t, bool, char* name, size_t size, int, const char*) {
    snprintf(name, size, "%s", file.c_str());
    return true;
  });
  EXPECT_EQ(Run(801), kDone);
  // The two hooks are taken back as soon as the report is written, so they do not answer the
  // dialogs of other tests.
  g_hookFileDialog.Reset();
  g_hookPrintDialogShown.Reset();
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\r\nMinor Sect.\tItem Description\t"), std::string::npos) << text.substr(0, 300);
  EXPECT_NE(text.find("\tDemolish curb\t"), std::string::npos) << text.substr(0, 600);
  answers = {IDNO};
  Run(kCmdFileClose);
}

// An item of 1,000 and one net markup with a rate of 10 give 1,000 + 100 = 1,100 while gross costs
// show. The second run of the command turns them off, and the cell has to show 1,000 again.
TEST_F(MainWindowTest, WithGrossCostsTheSheetShowsTheItemsCarryingTheirMarkups) {
  Start();
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  EstItem item;
  memset(&item, 0, sizeof item);
  item.recordType = kItemRecordType;
  item.recordClass = kItemRecordClass;
  item.quantity = 10;
  item.laborTotal = 1000;
  item.grandTotal = 1000;
  int32_t first = 0;
  EstFileHandle* h = ShellGet()->doc.handle;
  ASSERT_EQ(RecordsAppend(h, 0, kItemRecordType, 1, &item, sizeof item, &first), kDone);
  MarkupRecord net = MarkupEmpty(kMarkupNet);
  snprintf(net.name, sizeof net.name, "Overhead");
  net.rate = 10;
  ASSERT_EQ(RecordsAppend(h, kMarkupTable, kMarkupRecordType, 1, &net, sizeof net, &first), kDone);
  HWND grid = GetDlgItem(Main(), kGridId);
  // Asks the grid for a cell's text, as it is shown. Leading blanks are removed, so right-aligned
  // numbers compare equal to plain ones. A cell without text gives "".
  auto cellText = [&](int row, int column) {
    SpreadCellRequest r{};
    r.row = static_cast<uint16_t>(row);
    r.column = static_cast<uint16_t>(column);
    SendMessage(grid, SPM_GETCELLINFO, 0, reinterpret_cast<LPARAM>(&r));
    std::string t(r.text ? r.text : "", r.length);
    t.erase(0, t.find_first_not_of(' '));
    return t;
  };
  ASSERT_TRUE(ShowView(kViewSheet));
  ViewRefill();
  // The item's row and the first column that shows its 1,000 (a total).
  int at = -1, col = -1;
  // Headings may stand above the item, so the first four rows are searched and not just the first.
  // Setting at ends both loops, and the first cell that matches is kept.
  for (int r = 0; r < 4 && at < 0; ++r)
    for (int c = 0; c < 64 && at < 0; ++c)
      if (cellText(r, c) == "1,000.00" || cellText(r, c) == "1,000") at = r, col = c;
  ASSERT_GE(at, 0) << "the item's total is shown";
  std::string before = cellText(at, col);
  auto grandTotal = [&] { return cellText(at, col); };
  EXPECT_EQ(grandTotal(), before);
  SettingsCurrent()->quiet = 1;
  ASSERT_EQ(Run(kCmdGrossCosts), kDone);
  // The shown column may have decimals or not, so the expected text follows the form found before.
  EXPECT_EQ(grandTotal(), before == "1,000" ? "1,100" : "1,100.00");
  ASSERT_EQ(Run(kCmdGrossCosts), kDone);
  EXPECT_EQ(grandTotal(), before);
}

TEST_F(MainWindowTest, TheStatusBarShowsTheItemsSectionLocationAndFilterAndCommand499TogglesIt) {
  Start();
  HWND bar = GetDlgItem(Main(), kStatusBarId);
  ASSERT_TRUE(bar);
  EXPECT_TRUE(IsWindowVisible(bar));
  RECT client, b, g;
  GetClientRect(Main(), &client);
  GetWindowRect(bar, &b);
  GetWindowRect(GetDlgItem(Main(), kGridId), &g);
  EXPECT_EQ(g.bottom, b.top) << "the grid ends where the bar starts";
  POINT bottom{0, b.bottom};
  ScreenToClient(Main(), &bottom);
  EXPECT_EQ(bottom.y, client.bottom);

  ASSERT_EQ(Run(kCmdFileNew), kDone);
  EstItem item;
  memset(&item, 0, sizeof item);
  item.recordType = kItemRecordType;
  item.recordClass = kItemRecordClass;
  item.minorSection = 1310;
  int32_t first = 0;
  ASSERT_EQ(RecordsAppend(ShellGet()->doc.handle, 0, kItemRecordType, 1, &item, sizeof item, &first), kDone);
  ASSERT_TRUE(ShowView(kViewSheet));
  ViewRefill();
  // The bar is looked up again on every call, because hiding it destroys the window and showing it
  // makes a new one.
  auto pane = [&](int i) {
    char t[128];
    StatusBarText(GetDlgItem(Main(), kStatusBarId), i, t, sizeof t);
    return std::string(t);
  };
  // Sent and not posted, so the pointer to the local item is valid for as long as the message is
  // handled.
  SendMessage(Main(), kMainStatusRefresh, reinterpret_cast<WPARAM>(&item), 0);
  EXPECT_EQ(pane(0), " 1310 Project Management and Coordination");
  EXPECT_EQ(pane(1), "Location: (unassigned)");
  EXPECT_EQ(pane(2).substr(0, 2), "\xA7 ") << "a built-in filter";
  // An error over the whole bar: the panes are not rewritten until it ends.
  StatusBarMainError("Divide by zero");
  EXPECT_TRUE(StatusBarInError(bar));
  // No such section exists in the database. If the refresh reached the panes during the error,
  // pane 0 would be empty instead of keeping section 1310.
  item.minorSection = 999999;
  SendMessage(Main(), kMainStatusRefresh, reinterpret_cast<WPARAM>(&item), 0);
  EXPECT_EQ(pane(0), " 1310 Project Management and Coordination");
  StatusBarMainError(nullptr);
  EXPECT_FALSE(StatusBarInError(bar));
  // The refresh during the error was dropped, so another one is needed before the panes show the
  // changed item.
  SendMessage(Main(), kMainStatusRefresh, reinterpret_cast<WPARAM>(&item), 0);
  EXPECT_EQ(pane(0), "") << "a section the database does not have";

  // Hidden: no bar, no check mark, bit 1 of "View" clear; an error then
  // comes in a message box.
  ASSERT_EQ(Run(kCmdStatusBar), kDone);
  EXPECT_FALSE(GetDlgItem(Main(), kStatusBarId));
  EXPECT_FALSE(Checked(kCmdStatusBar));
  EXPECT_EQ(SettingsCurrent()->viewFlags & kViewStatusBar, 0u);
  GetWindowRect(GetDlgItem(Main(), kGridId), &g);
  POINT gridBottom{0, g.bottom};
  ScreenToClient(Main(), &gridBottom);
  EXPECT_EQ(gridBottom.y, client.bottom) << "the grid takes the bar's place";
  boxes.clear();
  StatusBarMainError("Divide by zero");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Divide by zero");
  ASSERT_EQ(Run(kCmdStatusBar), kDone);
  EXPECT_TRUE(GetDlgItem(Main(), kStatusBarId));
  EXPECT_TRUE(Checked(kCmdStatusBar));
  EXPECT_NE(SettingsCurrent()->viewFlags & kViewStatusBar, 0u);
}

TEST_F(MainWindowTest, ALongNoteIsBrokenIntoLinesAndStaysOnTheScreen) {
  Start();
  while (HWND note = FindWindow(kFlashClass, nullptr)) DestroyWindow(note);
  std::string text;
  // 12 times 19 characters, 228 in all, which is too much for one line of a note.
  for (int i = 0; i < 12; ++i) text += "a long word or two ";
  // Puts the frame 300 pixels beyond the left edge of the screen. A note placed by the frame alone
  // would start outside the screen, so the checks below need the note to be moved in.
  SetWindowPos(Main(), 0, -300, 0, 600, 400, SWP_NOZORDER);
  HWND shortNote = FlashNote(Main(), "Sorting...");
  HWND longNote = FlashNote(Main(), text.c_str());
  ASSERT_TRUE(shortNote && longNote);
  RECT s, l;
  GetWindowRect(shortNote, &s);
  GetWindowRect(longNote, &l);
  EXPECT_GE(l.left, 0);
  EXPECT_LE(l.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GT(l.bottom - l.top, s.bottom - s.top) << "more than one line";
  DestroyWindow(shortNote);
  DestroyWindow(longNote);
}

}  // namespace

TEST_F(MainWindowTest, ExportWritesTheShownViewAndImportQuantitiesSetsThem) {
  Start();
  ASSERT_EQ(Run(kCmdFileNew), kDone);
  EstFileHandle* h = ShellGet()->doc.handle;
  EstItem item;
  memset(&item, 0, sizeof item);
  item.recordType = kItemRecordType;
  item.recordClass = kItemRecordClass;
  snprintf(item.itemCode, sizeof item.itemCode, "100");
  snprintf(item.description, sizeof item.description, "Curb");
  // A labor rate of 10 and a productivity of 1 make the labor total ten times the quantity: 250
  // for the 25 that the import sets at the end.
  item.laborRate = 10;
  ItemSetField(&item, kOffLaborProd, 1);
  ItemSetField(&item, kOffQuantity, 10);
  // Cleared after the fields are set, so no flag left by ItemSetField goes into the record.
  item.flags = 0;
  int32_t first = 0;
  ASSERT_EQ(RecordsAppend(h, 0, kItemRecordType, 1, &item, sizeof item, &first), kDone);
  // Opens the file at its end, so the position is its size, then goes back and reads it whole. A
  // missing file gives an empty string, and the checks then fail with that text.
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string s(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    return s;
  };
  auto file = [&](const char* name) { return std::string(home_->path()) + "/" + name; };

  // The sheet as CSV, the Totals Page as a workbook (the chosen type's extension added).
  ASSERT_TRUE(ShowView(kViewSheet));
  ViewRefill();
  // Noted before the exports and compared after them, since this new estimate may already count as
  // changed.
  const bool changed = EstFileIsChanged(h);
  chooseFile = file("sheet.csv");
  ASSERT_EQ(Run(kCmdExport), kDone);
  EXPECT_NE(bytes(chooseFile).find("Curb,10"), std::string::npos) << bytes(chooseFile);
  ASSERT_TRUE(ShowView(kViewTotals));
  ViewRefill();
  // Given without an extension, and found as totals.xlsx. A workbook is a zip file, so its first
  // two bytes are "PK".
  chooseFile = file("totals");
  ASSERT_EQ(Run(kCmdExport), kDone);
  EXPECT_EQ(bytes(file("totals.xlsx")).rfind("PK", 0), 0u);
  EXPECT_EQ(EstFileIsChanged(h), changed) << "exporting is not a change";
  EXPECT_TRUE(boxes.empty());

  // Quantities: refused while gross costs show, as typing is; a refused file
  // is told with its line; a good one sets the quantity.
  ASSERT_TRUE(ShowView(kViewSheet));
  ViewRefill();
  std::ofstream(file("good.csv")) << "code,quantity\n100,25\n";
  std::ofstream(file("bad.csv")) << "code,quantity\n999,1\n";
  SettingsCurrent()->quiet = 1;
  ASSERT_EQ(Run(kCmdGrossCosts), kDone);
  chooseFile = file("good.csv");
  EXPECT_EQ(Run(kCmdImportQuantities), kMsgGrossCostsRefused);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot import quantities while showing Gross Costs");
  // Turns gross costs off again. Otherwise the next import would be refused for them and not for
  // its unknown code.
  ASSERT_EQ(Run(kCmdGrossCosts), kDone);
  boxes.clear();
  chooseFile = file("bad.csv");
  EXPECT_EQ(Run(kCmdImportQuantities), kMsgImportRefused);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "The quantities of bad.csv were not imported: line 2, no item has code \"999\".\n"
            "No quantity was changed.");
  boxes.clear();
  chooseFile = file("good.csv");
  EXPECT_EQ(Run(kCmdImportQuantities), kDone);
  EXPECT_TRUE(boxes.empty());
  // Read back from the estimate itself and not from the grid, so this checks what was stored. The
  // total has followed the quantity: 25 times 10 is 250.
  EstItem now;
  ASSERT_EQ(RecordRead(h, kTableLists, kTypeItem, 0, &now, sizeof now), kDone);
  EXPECT_EQ(now.quantity, 25);
  EXPECT_EQ(now.laborTotal, 250);
  EXPECT_TRUE(EstFileIsChanged(h));
}

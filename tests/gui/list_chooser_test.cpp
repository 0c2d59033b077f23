// The chooser driven through messages: over a plain list of names and over a
// database list loaded when it opens (the takeoff sort leaves Hidden formulas
// out), the caller's caption, button text and extra buttons, the buttons that
// need a selection, the name box of dialog 24 both ways, each ending button,
// and a load failure ending as Cancel after its message.
#include "itemdb/list_chooser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "itemdb/db_list.h"
#include "itemdb/item_db_open.h"
#include "itemdb/sample_db_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

// Runs the modal chooser with a single step for each opening: Run stores the step, ChooserRun
// waits for messages, and Tick passes the visible dialog to the step, which has to end it. The
// fixture's args_ is both input and result: a test sets flags and position before Run and reads
// position and name after it. Message boxes are answered with OK and counted in g_notes. The
// database test adds a sample database made once for its suite.
std::function<void(HWND)> g_step;
int g_notes = 0;

void Tick(HWND, UINT, UINT, DWORD) {
  if (HWND box = FindWindow(nullptr, "Tarvik"); box && IsWindowVisible(box)) {
    ++g_notes;
    SendMessage(box, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(box, IDOK), BN_CLICKED));
    return;
  }
  for (const char* caption : {"Tarvik - Choose Filter", "Tarvik - Choose Formula"})
    if (HWND dlg = FindWindow(nullptr, caption); dlg && IsWindowVisible(dlg) && g_step) {
      auto step = g_step;
      // Cleared before the call, so a tick that arrives while the step is running cannot start it
      // a second time.
      g_step = nullptr;
      step(dlg);
    }
}

void Notify(HWND dlg, int id, UINT code) {
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), code));
}
// LB_SETCURSEL does not notify the parent, so the selection change is sent by hand; the chooser
// updates its buttons and name box from it.
void Pick(HWND dlg, int index) {
  SendDlgItemMessage(dlg, kChooserList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Notify(dlg, kChooserList, LBN_SELCHANGE);
}
// The list follows the typing through EN_CHANGE, so that is sent along with the text.
void Type(HWND dlg, const char* text) {
  SetDlgItemText(dlg, kChooserName, text);
  Notify(dlg, kChooserName, EN_CHANGE);
}
int Selected(HWND dlg) { return static_cast<int>(SendDlgItemMessage(dlg, kChooserList, LB_GETCURSEL, 0, 0)); }
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)); }
// A control that the dialog does not have counts as not shown.
bool Shown(HWND dlg, int id) { return GetDlgItem(dlg, id) && IsWindowVisible(GetDlgItem(dlg, id)); }
std::string Text(HWND dlg, int id) {
  char t[80];
  GetDlgItemText(dlg, id, t, sizeof t);
  return t;
}

// The list keeps this order, so positions in the tests are indexes here. "Estimate" begins two
// entries and equals neither, and the last entry is in lower case for the search that ignores
// case.
const char* const kFilters[] = {"System Default", "Estimate Sheet", "Bid Summary", "estimate detail"};

class ListChooserTest : public testing::Test {
 protected:
  void SetUp() override {
    UiStart();
    owner_ = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, 0, 0, 0, nullptr);
    SetTimer(owner_, 9, 5, &Tick);
    g_notes = 0;
    // The title has to be one of the two captions Tick looks for; otherwise the step never runs
    // and nothing ends the dialog.
    args_.title = "Tarvik - Choose Filter";
    args_.names = kFilters;
    args_.nameCount = 4;
  }
  void TearDown() override {
    // A step that never ran is still stored, and it may refer to locals of the finished test.
    g_step = nullptr;
    KillTimer(owner_, 9);
    DestroyWindow(owner_);
  }
  int Run(std::function<void(HWND)> step) {
    g_step = std::move(step);
    return ChooserRun(owner_, &args_);
  }

  HWND owner_ = 0;
  ChooserArgs args_;
};

TEST_F(ListChooserTest, NamesListButtonsAndDoubleClick) {
  args_.button = "&Apply";
  int ret = Run([](HWND dlg) {
    EXPECT_EQ(SendDlgItemMessage(dlg, kChooserList, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(Text(dlg, IDOK), "&Apply");
    EXPECT_FALSE(GetDlgItem(dlg, kChooserName)) << "dialog 23 has no name box";
    for (int id : {kChooserNew, kChooserEdit, kChooserDelete}) EXPECT_FALSE(Shown(dlg, id)) << id;
    EXPECT_EQ(Selected(dlg), -1);
    EXPECT_FALSE(Enabled(dlg, IDOK)) << "nothing selected";
    // The click is sent although the button is disabled, so this checks the chooser's own test for
    // a selection.
    Notify(dlg, IDOK, BN_CLICKED);  // refused without a selection: the dialog stays
    Pick(dlg, 2);
    EXPECT_TRUE(Enabled(dlg, IDOK));
    Notify(dlg, kChooserList, LBN_DBLCLK);
  });
  EXPECT_EQ(ret, IDOK);
  EXPECT_EQ(args_.position, 2);
  EXPECT_STREQ(args_.name, "Bid Summary");
}

TEST_F(ListChooserTest, EachButtonEndsWithItsId) {
  args_.flags = kChooserShowNew | kChooserShowEdit | kChooserShowDelete;
  for (int id : {static_cast<int>(IDOK), static_cast<int>(IDCANCEL), kChooserNew, kChooserEdit, kChooserDelete}) {
    SCOPED_TRACE(id);
    // Set again in each round, because the chooser writes its result into the same field.
    args_.position = 1;
    int ret = Run([id](HWND dlg) {
      EXPECT_EQ(Selected(dlg), 1) << "the caller's position";
      for (int b : {kChooserNew, kChooserEdit, kChooserDelete}) EXPECT_TRUE(Shown(dlg, b)) << b;
      Notify(dlg, id, BN_CLICKED);
    });
    EXPECT_EQ(ret, id);
    EXPECT_EQ(args_.position, 1);
  }
  // With no selection only New stays enabled.
  args_.position = -1;
  int ret = Run([](HWND dlg) {
    EXPECT_TRUE(Enabled(dlg, kChooserNew));
    EXPECT_TRUE(Enabled(dlg, IDCANCEL));
    for (int b : {static_cast<int>(IDOK), kChooserEdit, kChooserDelete}) EXPECT_FALSE(Enabled(dlg, b)) << b;
    // Were Edit accepted, the dialog would end with its id and the result below would not be
    // kChooserNew.
    Notify(dlg, kChooserEdit, BN_CLICKED);  // refused
    Notify(dlg, kChooserNew, BN_CLICKED);
  });
  EXPECT_EQ(ret, kChooserNew);
  EXPECT_EQ(args_.position, -1);
}

TEST_F(ListChooserTest, NameBoxFollowsTheListAndTheListTheTyping) {
  args_.flags = kChooserNameBox | kChooserShowNew;
  args_.position = 0;
  int ret = Run([](HWND dlg) {
    EXPECT_EQ(Text(dlg, kChooserName), "System Default") << "the selected entry's name";
    Pick(dlg, 1);
    EXPECT_EQ(Text(dlg, kChooserName), "Estimate Sheet");
    Type(dlg, "ESTIMATE DETAIL");
    EXPECT_EQ(Selected(dlg), 3) << "found without regard to case";
    // The match selects "estimate detail" at index 3 but must not replace the typed capitals with
    // the entry's spelling.
    EXPECT_EQ(Text(dlg, kChooserName), "ESTIMATE DETAIL") << "the typing is kept";
    Type(dlg, "Estimate");
    EXPECT_EQ(Selected(dlg), -1) << "a prefix is no name";
    EXPECT_FALSE(Enabled(dlg, IDOK));
    // The text equals no entry, so New hands back the typed name itself.
    Type(dlg, "My Layout");
    Notify(dlg, kChooserNew, BN_CLICKED);
  });
  EXPECT_EQ(ret, kChooserNew);
  EXPECT_STREQ(args_.name, "My Layout");
}

class ListChooserDbTest : public ListChooserTest {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // The database is made inside the directory, so the directory has to exist first.
    name_ = new std::string(SampleDbMake(*dir_));
  }
  static void TearDownTestSuite() {
    delete name_;
    delete dir_;
  }
  void TearDown() override {
    ListChooserTest::TearDown();
    ItemDbShutdown();
  }
  static TempDir* dir_;
  static std::string* name_;
};
TempDir* ListChooserDbTest::dir_ = nullptr;
std::string* ListChooserDbTest::name_ = nullptr;

TEST_F(ListChooserDbTest, ListLoadedWhenItOpensAndALoadFailure) {
  ASSERT_EQ(ItemDbOpen(name_->c_str(), kItemDbShared), kDone);
  DbList list;
  args_.title = "Tarvik - Choose Formula";
  args_.loadInto = &list;
  args_.flags = kChooserLoad | kChooserNameBox;
  args_.loadKind = kListFormula;
  args_.sortSetting = kListSortTakeoff;
  // The takeoff formula list is the measure for the chooser's own load: its shown count, without
  // Hidden entries, must equal the number of rows.
  const DbList* takeoff = DbFormulaList();
  ASSERT_NE(takeoff, nullptr);
  args_.position = DbFormulaPosition(1);
  int ret = Run([&](HWND dlg) {
    EXPECT_EQ(SendDlgItemMessage(dlg, kChooserList, LB_GETCOUNT, 0, 0), DbListShownCount(*takeoff))
        << "Hidden formulas left out";
    Type(dlg, "length");
    EXPECT_EQ(Selected(dlg), -1) << "formula 2 (Length) is Hidden";
    // The typing above cleared the selection, so the entry is picked again; OK would be refused
    // without one.
    Pick(dlg, args_.position);
    Notify(dlg, IDOK, BN_CLICKED);
  });
  EXPECT_EQ(ret, IDOK);
  int32_t code = 0;
  // An entry begins with its formula code. Copying the bytes makes no demand on their alignment.
  std::memcpy(&code, DbListEntry(list, args_.position), sizeof code);
  EXPECT_EQ(code, 1);

  // The arguments still ask for a load, and with the database shut that load fails.
  ItemDbShutdown();
  bool shown = false;
  ret = Run([&](HWND) { shown = true; });
  EXPECT_EQ(ret, IDCANCEL);
  // The count covers both runs, so it also shows that the first one raised no message.
  EXPECT_EQ(g_notes, 1) << "the load's message";
  EXPECT_FALSE(shown) << "the dialog ends before it shows";
}

}  // namespace

// The Add Items form over the sample database, driven through messages: the
// levels load down to the items and follow a choice, an empty division
// empties the boxes below it, items are added (one by double click) and
// removed, the takeoff list refuses its 298th item once, a new location is
// created after the question, and Done hands over the batch with the values
// and unit system; Cancel and an empty list hand over nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "estimate/est_list.h"
#include "estimate/estimate_init.h"
#include "itemdb/db_list.h"
#include "itemdb/db_list_dialog.h"
#include "itemdb/item_db_open.h"
#include "itemdb/sample_db_fixture.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "store/est_file.h"
#include "store/table.h"

namespace {

// Drives the modal item forms from inside their own message loops and checks what they hand back.
// A test fills g_steps and calls Run or DbListChooseRun, which does not return until the form
// closes; meanwhile a timer calls Tick, which passes the open form to the step at g_step. A step
// sends the messages a user's clicks would cause and returns true to move on. Message boxes are
// answered and counted by the same timer. SetUp resets these globals, but a test that opens a
// second form has to set g_step back to 0 itself.
std::vector<std::function<bool(HWND)>> g_steps;
size_t g_step = 0;
int g_questions = 0;
// Used for boxes that have a Yes button; a box without one gets IDOK whatever this holds.
int g_answer = IDYES;
int g_wbsShown = 0;

// Looks for a message box first, then for the work breakdown form, and last for the form under
// test. The order matters because a step that opens a box is still running while the box is up, so
// g_step has not moved yet; without the early returns the same step would be entered again on the
// form below.
void Tick(HWND, UINT, UINT, DWORD) {
  if (HWND box = FindWindow(nullptr, "Tarvik"); box && IsWindowVisible(box)) {
    ++g_questions;
    // A question is answered Yes, a note OK.
    int id = GetDlgItem(box, IDYES) ? g_answer : IDOK;
    // Sends the command a click on that button would send, so the box closes by its normal path
    // and the code that opened it gets the answer.
    SendMessage(box, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(box, id), BN_CLICKED));
    return;
  }
  // The work breakdown form is closed with OK as soon as it shows, so a step that opens it gets
  // control back without a step of its own.
  if (HWND wbs = FindWindow(nullptr, "Tarvik - Manage Work Breakdown"); wbs && IsWindowVisible(wbs)) {
    ++g_wbsShown;
    SendMessage(wbs, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(wbs, IDOK), BN_CLICKED));
    return;
  }
  // A form is found by its exact title, so a test with another title must add it here or its steps
  // do not run. The last one is the title the form takes from the item passed to it.
  for (const char* caption : {"Tarvik - Add Items", "Pick the member", "Lockset, mortise, grade 1"})
    if (HWND dlg = FindWindow(nullptr, caption); dlg && IsWindowVisible(dlg) && g_step < g_steps.size()) {
      // A step that returns false would be called again at the next tick. When the steps run out
      // the form is left alone, so the last step has to close it or the test hangs.
      if (g_steps[g_step](dlg)) ++g_step;
      return;
    }
}

LRESULT Send(HWND dlg, int id, UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendDlgItemMessage(dlg, id, msg, w, l); }
void Notify(HWND dlg, int id, UINT code) {
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), code));
}
// LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE a user's click would cause is sent
// by hand; without it the boxes below would not reload.
void Pick(HWND dlg, int box, int index) {
  Send(dlg, box, LB_SETCURSEL, static_cast<WPARAM>(index));
  Notify(dlg, box, LBN_SELCHANGE);
}
int Count(HWND dlg, int box) { return static_cast<int>(Send(dlg, box, LB_GETCOUNT)); }

class AddItemsDialogTest : public testing::Test {
 protected:
  // The sample database is made once for the suite, and each test opens it shared; the estimate
  // file is made anew for every test.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    name_ = new std::string(SampleDbMake(*dir_));
  }
  static void TearDownTestSuite() {
    delete name_;
    delete dir_;
  }
  void SetUp() override {
    UiStart();
    ASSERT_EQ(ItemDbOpen(name_->c_str(), kItemDbShared), kDone);
    // est_ belongs to the fixture object, which is built afresh for each test, so job.est starts
    // out empty and a location created by one test is not seen by the next.
    path_ = est_.File("job.est");
    ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_CREATE | OF_READWRITE, &h_), kDone);
    ASSERT_EQ(EstimateInitialize(h_), kDone);
    owner_ = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    g_steps.clear();
    g_step = 0;
    g_questions = 0;
    g_answer = IDYES;
    g_wbsShown = 0;
    // The timer runs every 5 ms and is delivered by whichever message loop is active, including
    // the loop of a modal form or box, and that is what lets Tick work while Run is blocked.
    SetTimer(owner_, 9, 5, &Tick);
    block_ = AddItemsBlock{};
    block_.flags = kDbListFlagName;
  }
  void TearDown() override {
    // The timer goes first, so that no tick arrives for a window that is being destroyed.
    KillTimer(owner_, 9);
    DestroyWindow(owner_);
    // The handle is still null if SetUp stopped at an earlier assertion, as TearDown runs even
    // then.
    if (h_) EXPECT_EQ(EstFileClose(h_, false), kDone);
    ItemDbShutdown();
  }
  Code Run() { return DbListAddRun(owner_, &block_, h_, &batch_); }

  static TempDir* dir_;
  static std::string* name_;
  TempDir est_;
  std::string path_;
  EstFileHandle* h_ = nullptr;
  HWND owner_ = 0;
  AddItemsBlock block_{};
  AddItemsBatch batch_{};
};
TempDir* AddItemsDialogTest::dir_ = nullptr;
std::string* AddItemsDialogTest::name_ = nullptr;

// The four level boxes have consecutive control ids, and the loops over kDiv + l rely on it.
constexpr int kDiv = kDbListLevelFirst, kMajor = kDiv + 1, kMinor = kDiv + 2, kItems = kDiv + 3;

// Follows one batch from the first load to the hand-over: three adds, one removal, a new location
// and the metric choice, then the batch and the block are checked against what was done in the
// form.
TEST_F(AddItemsDialogTest, ItemsAddedWithANewLocationAndMetric) {
  std::string firstName;
  // The step captures locals by reference, which holds because Run returns before they go out of
  // scope.
  g_steps = {[&](HWND dlg) {
    EXPECT_EQ(Count(dlg, kDiv), 17);
    EXPECT_GT(Count(dlg, kMajor), 0) << "the levels below the first entry load at once";
    EXPECT_GT(Count(dlg, kItems), 0);
    // The control is not created at all, unlike the unused combo below, which exists but is
    // hidden.
    EXPECT_FALSE(GetDlgItem(dlg, kDbListByAssembly)) << "not allowed by the flags";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, kDbListComboFirst))) << "Location exists";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, kDbListComboFirst + 1))) << "Wbs1 does not";
    char label[40];
    GetDlgItemText(dlg, kDbListLabelFirst, label, sizeof label);
    EXPECT_STREQ(label, "Location");
    // The empty division empties every box below it.
    Pick(dlg, kDiv, 16);
    EXPECT_EQ(Count(dlg, kMajor), 0);
    EXPECT_EQ(Count(dlg, kMinor), 0);
    EXPECT_EQ(Count(dlg, kItems), 0);
    // With the item box empty there is no selection to add, so Add has to leave the list as it is.
    Notify(dlg, kDbListAdd, BN_CLICKED);
    EXPECT_EQ(Count(dlg, kDbListTakeoffBox), 0) << "nothing selected, nothing added";
    Pick(dlg, kDiv, 2);  // Concrete
    EXPECT_GT(Count(dlg, kItems), 1);
    Pick(dlg, kItems, 0);
    Notify(dlg, kDbListAdd, BN_CLICKED);
    Pick(dlg, kItems, 1);
    Notify(dlg, kDbListAdd, BN_CLICKED);
    // Item 1 is still selected, so the double click adds it a second time; the list now holds
    // items 0, 1 and 1, duplicates being allowed.
    Notify(dlg, kItems, LBN_DBLCLK);
    EXPECT_EQ(Count(dlg, kDbListTakeoffBox), 3);
    char text[80];
    Send(dlg, kDbListTakeoffBox, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    firstName = text;
    // LB_SETSEL takes the state first and the index second, the reverse of what LB_SETCURSEL
    // suggests. It marks the third entry, so items 0 and 1 remain for the batch.
    Send(dlg, kDbListTakeoffBox, LB_SETSEL, TRUE, 2);
    Notify(dlg, kDbListRemove, BN_CLICKED);
    EXPECT_EQ(Count(dlg, kDbListTakeoffBox), 2);
    // The name is typed with blanks around it, while the list is searched for plain "Attic" after
    // the run.
    SetDlgItemText(dlg, kDbListComboFirst, "  Attic ");
    CheckRadioButton(dlg, kDbListEnglish, kDbListMetric, kDbListMetric);
    Notify(dlg, IDOK, BN_CLICKED);
    return true;
  }};
  ASSERT_EQ(Run(), kDone);
  EXPECT_EQ(g_questions, 1) << "message 19 asked once";
  ASSERT_EQ(batch_.items.size(), 2u);
  EXPECT_EQ(std::string(batch_.items[0].descrip), firstName);
  // The thousands of minSec give the division: the third entry, index 2, is division 3, just as
  // 8710 in a later test belongs to division 8.
  EXPECT_EQ(batch_.items[0].minSec / 1000, 3);
  EXPECT_EQ(batch_.kind, kListItemCsi);
  EXPECT_EQ(batch_.unitSystem, 1);
  int16_t attic = 0;
  ASSERT_EQ(EstimateListFind(h_, 48, "Attic", &attic), kDone);
  // The batch carries the number of the list entry, not its name, so it must match the one found
  // for the new location.
  EXPECT_EQ(batch_.wbs[0], attic);
  EXPECT_EQ(block_.mode, kDbListModeCsi);
  EXPECT_EQ(block_.modes[0].sel[0], 2) << "the position is remembered";
}

// Each mode keeps its own positions in the block, so switching from name to CSI order shows that
// mode's selection and not the current one.
TEST_F(AddItemsDialogTest, ReopensWhereLeftAndByNameWalksItsTree) {
  block_.mode = kDbListModeName;
  block_.modes[kDbListModeName].sel[0] = 1;
  block_.modes[kDbListModeCsi].sel[0] = 40;  // out of range: the first entry
  g_steps = {[&](HWND dlg) {
    EXPECT_EQ(IsDlgButtonChecked(dlg, kDbListByName), BST_CHECKED);
    EXPECT_EQ(Send(dlg, kDiv, LB_GETCURSEL), 1);
    EXPECT_GT(Count(dlg, kItems), 0);
    Notify(dlg, kDbListByCsi, BN_CLICKED);
    // The stored 40 lies beyond the 17 divisions, so the box falls back to index 0 instead of
    // having no selection.
    EXPECT_EQ(Send(dlg, kDiv, LB_GETCURSEL), 0);
    Notify(dlg, IDOK, BN_CLICKED);  // an empty takeoff list ends as Cancel
    return true;
  }};
  EXPECT_EQ(Run(), kCancelled);
  EXPECT_TRUE(batch_.items.empty());
  // The mode is written back even when the form ends as cancelled.
  EXPECT_EQ(block_.mode, kDbListModeCsi);
}

// Answering No must neither create the location nor close the form. The first step ends with the
// form still open, so the second step runs on the same form and corrects the entry.
TEST_F(AddItemsDialogTest, ANewNameDeclinedKeepsTheFormOpenOnItsCombo) {
  g_answer = IDNO;
  g_steps = {[&](HWND dlg) {
               // The other form opens and is closed by Tick inside this call, so its count can be
               // checked on the next line.
               Notify(dlg, kDbListWbs, BN_CLICKED);
               EXPECT_EQ(g_wbsShown, 1) << "Wbs... opens Manage Work Breakdown";
               // Nothing is picked first, because the form opens with an item already selected.
               Notify(dlg, kDbListAdd, BN_CLICKED);
               SetDlgItemText(dlg, kDbListComboFirst, "Attic");
               Notify(dlg, IDOK, BN_CLICKED);
               return true;
             },
             [&](HWND dlg) {
               EXPECT_EQ(g_questions, 1);
               EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kDbListComboFirst)) << "the form stays on the combo";
               // This entry stands for no location: it raises no question and comes back as 0 in
               // the batch.
               SetDlgItemText(dlg, kDbListComboFirst, "(none)");
               Notify(dlg, IDOK, BN_CLICKED);
               return true;
             }};
  ASSERT_EQ(Run(), kDone);
  EXPECT_EQ(g_questions, 1);
  ASSERT_EQ(batch_.items.size(), 1u);
  EXPECT_EQ(batch_.wbs[0], 0);
  int16_t n = 0;
  EXPECT_EQ(EstimateListFind(h_, 48, "Attic", &n), kNotFound);
}

TEST_F(AddItemsDialogTest, TheTakeoffListRefusesItem298Once) {
  g_steps = {[&](HWND dlg) {
               // The selection never changes, so the same item fills the list up to the limit,
               // which is reached without a message. The refusal is tested in a step of its own,
               // after the count of 0 has been checked.
               for (int i = 0; i < kTakeoffListMax; ++i) Notify(dlg, kDbListAdd, BN_CLICKED);
               EXPECT_EQ(Count(dlg, kDbListTakeoffBox), kTakeoffListMax);
               EXPECT_EQ(g_questions, 0);
               return true;
             },
             [&](HWND dlg) {
               Notify(dlg, kDbListAdd, BN_CLICKED);  // message 67, answered by the timer
               EXPECT_EQ(Count(dlg, kDbListTakeoffBox), kTakeoffListMax);
               Notify(dlg, IDCANCEL, BN_CLICKED);
               return true;
             }};
  EXPECT_EQ(Run(), kCancelled);
  EXPECT_EQ(g_questions, 1);
}

// The choosing form returns one item directly and has no batch. The state of its check box comes
// back through the block, and an empty item box turns OK into a cancel.
TEST_F(AddItemsDialogTest, TheChoosingFormHandsBackTheSelectedItem) {
  block_.flags = kDbListFlagName | kDbListFlagAtTakeoff;
  g_steps = {[&](HWND dlg) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, kDbListChooseAtTakeoff)));
    EXPECT_FALSE(GetDlgItem(dlg, kDbListTakeoffBox)) << "no takeoff list in the choosing form";
    Pick(dlg, kDiv, 2);
    Pick(dlg, kItems, 1);
    CheckDlgButton(dlg, kDbListChooseAtTakeoff, BST_CHECKED);
    Notify(dlg, kItems, LBN_DBLCLK);  // a double click means OK
    return true;
  }};
  DbItem item{};
  ASSERT_EQ(DbListChooseRun(owner_, &block_, "Pick the member", &item), kDone);
  EXPECT_EQ(item.minSec / 1000, 3);
  EXPECT_EQ(block_.atTakeoff, 1);
  // Nothing selected in the last box: OK counts as Cancel.
  g_step = 0;
  // The first run left g_step at 1, past the end of a list of one step, so without the reset this
  // step would never be called and the form would stay open.
  g_steps = {[&](HWND dlg) {
    Pick(dlg, kDiv, 16);
    Notify(dlg, IDOK, BN_CLICKED);
    return true;
  }};
  EXPECT_EQ(DbListChooseRun(owner_, &block_, "Pick the member", &item), kCancelled);
}

// In assembly mode the batch holds the assembly's code and no items, even though an item was put
// on the takeoff list before the switch; kind tells the caller which of the two to read.
TEST_F(AddItemsDialogTest, ByAssemblyHandsOverTheSelectedAssemblyAlone) {
  block_.flags = kDbListFlagName | kDbListFlagAssembly;
  g_steps = {[&](HWND dlg) {
    Notify(dlg, kDbListAdd, BN_CLICKED);  // an item on the takeoff list, left behind by the assembly
    Notify(dlg, kDbListByAssembly, BN_CLICKED);
    EXPECT_GE(Count(dlg, kDiv), 7) << "the assemblies in the first box";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, kDbListTakeoffBox)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, kDbListTakeoffLabel)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kDbListAdd)));
    Pick(dlg, kDiv, 1);
    CheckRadioButton(dlg, kDbListEnglish, kDbListMetric, kDbListMetric);
    Notify(dlg, kDiv, LBN_DBLCLK);  // a double click on an assembly means Done
    return true;
  }};
  ASSERT_EQ(Run(), kDone);
  EXPECT_EQ(batch_.kind, kListAssembly);
  // Compares the first five characters alone, so whatever follows the code in the field does not
  // matter.
  EXPECT_EQ(std::string(batch_.assembly, 5), "DOOR1");
  EXPECT_TRUE(batch_.items.empty());
  EXPECT_EQ(batch_.unitSystem, 1);
  EXPECT_EQ(block_.mode, kDbListModeAssembly);

  // Done with no assembly selected is a Cancel.
  g_step = 0;
  g_steps = {[&](HWND dlg) {
    // An index of -1 clears the selection. The first box lists assemblies again because the block
    // kept the mode of the first run.
    Send(dlg, kDiv, LB_SETCURSEL, static_cast<WPARAM>(-1));
    Notify(dlg, IDOK, BN_CLICKED);
    return true;
  }};
  EXPECT_EQ(Run(), kCancelled);
}

// A passed item overrides the stored positions: the boxes open on its headings, and OK without any
// pick returns that same item.
TEST_F(AddItemsDialogTest, TheChoosingFormOpensOnAPassedItem) {
  block_.flags = kDbListFlagName | kDbListFlagPosition | kDbListFlagItemTitle;
  DbItemKey at{8710, "0030"};
  std::vector<int> sel;
  g_steps = {[&](HWND dlg) {
    for (int box : {kDiv, kMajor, kMinor, kItems}) sel.push_back(static_cast<int>(Send(dlg, box, LB_GETCURSEL)));
    Notify(dlg, IDOK, BN_CLICKED);
    return true;
  }};
  DbItem item{};
  ASSERT_EQ(DbListChooseRun(owner_, &block_, "Pick the member", &item, &at), kDone) << "titled by the item";
  EXPECT_EQ(item.minSec, 8710);
  EXPECT_STREQ(item.itemCode, "0030");
  ASSERT_EQ(sel.size(), 4u);
  // 8710 / 1000 is 8, and the eighth entry has index 7.
  EXPECT_EQ(sel[0], 7) << "Doors and Windows, the eighth division";
  EXPECT_EQ(block_.modes[kDbListModeCsi].sel[3], sel[3]) << "the positions are the block's";
  EXPECT_EQ(g_questions, 0);

  // An item whose headings cannot be read: message 51, the boxes as the block left them.
  DbItemKey gone{8710, "9999"};
  // The item title is switched off here, so the form keeps the title passed to it.
  block_.flags = kDbListFlagName | kDbListFlagPosition;
  g_step = 0;
  g_steps = {[&](HWND dlg) {
    // This is the position the first run left in the block.
    EXPECT_EQ(Send(dlg, kDiv, LB_GETCURSEL), 7);
    Notify(dlg, IDCANCEL, BN_CLICKED);
    return true;
  }};
  EXPECT_EQ(DbListChooseRun(owner_, &block_, "Pick the member", &item, &gone), kCancelled);
  EXPECT_EQ(g_questions, 1);
}

// A box's place in the dialog's client coordinates.
RECT BoxRect(HWND dlg, int box) {
  RECT r;
  // GetWindowRect answers in screen coordinates; both corners are converted so that boxes can be
  // compared between two runs and used as mouse positions.
  GetWindowRect(GetDlgItem(dlg, box), &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(dlg, &a);
  ScreenToClient(dlg, &b);
  return RECT{a.x, a.y, b.x, b.y};
}
// Sends a whole press, move and release to the dialog itself, since the gaps between the boxes
// belong to it. The stop halfway makes it handle more than one move in a drag.
void Drag(HWND dlg, POINT from, POINT to) {
  SendMessage(dlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  SendMessage(dlg, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
  SendMessage(dlg, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  SendMessage(dlg, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

TEST_F(AddItemsDialogTest, SplittersDraggedPutBackAndOnWholeLines) {
  // Positions outside the boxes' area are put back.
  block_.modes[kDbListModeCsi].bar[0] = 9000;
  block_.modes[kDbListModeCsi].bar[1] = -4;
  block_.modes[kDbListModeCsi].bar[2] = 0;
  int row = 0;
  RECT before[4], after[4];
  g_steps = {[&](HWND dlg) {
    row = static_cast<int>(Send(dlg, kDiv, LB_GETITEMHEIGHT));
    for (int l = 0; l < 4; ++l) before[l] = BoxRect(dlg, kDiv + l);
    LONG left = before[0].left, width = before[2].right - left;
    EXPECT_NEAR(before[0].right - left, width / 3, 3) << "the first vertical one at a third of the width";
    EXPECT_NEAR(before[2].left - before[1].right, 4, 1);
    // With a width of 300 the first splitter stands at 100 and the second at 100 + 200 / 2 = 200;
    // 3 pixels of rounding are allowed.
    EXPECT_NEAR((before[1].right + before[2].left) / 2 - left, width / 3 + (width - width / 3) / 2, 3)
        << "the second halfway to the right edge";
    // For example, with lines of 16 pixels a box 130 high passes, as 130 - 2 = 128 is exactly 8
    // lines.
    EXPECT_EQ((before[0].bottom - before[0].top - 2) % row, 0) << "whole lines above";
    // The first vertical splitter dragged 30 pixels right: the first box
    // grows, the second shrinks, the third stays.
    LONG x = (before[0].right + before[1].left) / 2, y = before[0].top + 10;
    Drag(dlg, POINT{x, y}, POINT{x + 30, y});
    // The horizontal one dragged down by a line and a bit: it lands on whole lines.
    LONG hy = (before[0].bottom + before[3].top) / 2;
    // With a line of 15 pixels this drags by 20, which is nearer to one line than to two, so the
    // splitter settles at 15.
    Drag(dlg, POINT{before[3].left + 40, hy}, POINT{before[3].left + 40, hy + row + row / 3});
    // A press outside the gaps drags nothing.
    Drag(dlg, POINT{before[1].left + 20, before[1].top + 5}, POINT{before[1].left + 60, before[1].top + 5});
    for (int l = 0; l < 4; ++l) after[l] = BoxRect(dlg, kDiv + l);
    Notify(dlg, IDCANCEL, BN_CLICKED);
    return true;
  }};
  EXPECT_EQ(Run(), kCancelled);
  EXPECT_EQ(after[0].right, before[0].right + 30);
  EXPECT_EQ(after[1].left, before[1].left + 30);
  // The right edge stays while the left moves by 30, so the second box pays for the whole gain of
  // the first.
  EXPECT_EQ(after[1].right, before[1].right);
  EXPECT_EQ(after[2].left, before[2].left);
  EXPECT_EQ(after[0].bottom - before[0].bottom, row) << "the nearest whole line";
  EXPECT_EQ(after[3].top - before[3].top, row);
  // The item box gives up its space at the top; its bottom edge is fixed.
  EXPECT_EQ(after[3].bottom, before[3].bottom);
  // The mouse capture must be released after the last drag, or later clicks would still go to the
  // dialog.
  EXPECT_EQ(GetCapture(), 0);

  // The block keeps the positions: the form reopens with the same boxes.
  RECT again[4];
  g_step = 0;
  g_steps = {[&](HWND dlg) {
    for (int l = 0; l < 4; ++l) again[l] = BoxRect(dlg, kDiv + l);
    Notify(dlg, IDCANCEL, BN_CLICKED);
    return true;
  }};
  EXPECT_EQ(Run(), kCancelled);
  for (int l = 0; l < 4; ++l) {
    EXPECT_EQ(again[l].left, after[l].left) << l;
    EXPECT_EQ(again[l].bottom, after[l].bottom) << l;
  }
}

}  // namespace

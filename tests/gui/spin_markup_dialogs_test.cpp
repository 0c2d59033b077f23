// The Spin control through its messages, clicks, keys and timed repeat, and
// the markup dialogs driven through theirs: records stored, appended and
// deleted, empty ones not stored, and the enabling rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "estimate/estimate_init.h"
#include "estimate/markup.h"
#include "estimate/markup_dialog.h"
#include "estimate/totals.h"
#include "platform/os/profile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/win_keys.h"
#include "platform/ui/window.h"
#include "sheet/spin.h"
#include "sheet/spread.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"
#include "support/temp_dir.h"

namespace {

// Drives the Spin control and the markup and bond dialogs with messages, then checks the replies,
// the notifications and the records left in an estimate file. SpinTest puts the control under a
// parent whose window procedure appends to g_notes. A dialog run holds up the test body until the
// dialog ends, so a timer on the owner window finds the dialog by its caption and plays the
// scripted step from inside the run; the body reads the stored records afterwards. g_notes,
// g_steps and g_step outlive a test, so the fixtures reset them in SetUp.
std::vector<std::pair<WORD, int>> g_notes;  // notification code, value then

// Listens only to control 77, the id SetUp gives the spin. The control's window is in the low word
// of lParam and the code in the high word. The value is asked for while the notification is being
// handled, so each entry holds what the control had at that moment and not what it has when the
// test looks.
LRESULT ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_COMMAND && LOWORD(w) == 77) {
    HWND spin = static_cast<HWND>(LOWORD(static_cast<uintptr_t>(l)));
    g_notes.push_back({HIWORD(static_cast<uintptr_t>(l)), static_cast<int>(SendMessage(spin, SPIN_GETVALUE, 0, 0))});
    return 0;
  }
  return DefWindowProc(h, msg, w, l);
}

// Runs a message loop for about ms milliseconds, so that timer messages reach the control between
// the sent ones. The time is checked only after the queue is empty, so the wait can run a little
// over; the short sleep keeps the loop from using a whole processor.
void Pump(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  MSG m;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

class SpinTest : public testing::Test {
 protected:
  // Runs before each test, so SpinParent can be registered already; the result of RegisterClass is
  // not looked at. g_notes is cleared last, so nothing sent while the windows are created counts
  // in a test.
  void SetUp() override {
    UiStart();
    SpinRegister(0);
    WNDCLASS wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = "SpinParent";
    RegisterClass(&wc);
    parent_ = CreateWindow("SpinParent", "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    spin_ = CreateWindow(kSpinClass, "", WS_CHILD | WS_VISIBLE, 10, 10, 90, 24, parent_, static_cast<HMENU>(77), 0,
                         nullptr);
    g_notes.clear();
  }
  void TearDown() override { DestroyWindow(parent_); }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(spin_, msg, w, l); }
  HWND parent_ = 0, spin_ = 0;
};

TEST_F(SpinTest, ValuesClampToTheRangeAndNotify) {
  // A range travels with its low end in the low word and its high end in the high word. The reply
  // is the range before the call, here 0 to 32767 from a new control.
  EXPECT_EQ(Send(SPIN_SETRANGE, 0, MAKELPARAM(0, 3)), MAKELRESULT(0, 0x7FFF)) << "the previous range";
  Send(SPIN_SETVALUE, 5);
  EXPECT_EQ(Send(SPIN_GETVALUE), 3);
  // The value is clamped before the parent hears of it, so 5 is noted as 3. The single entry also
  // shows that setting the range to 0..3 sent no value notification.
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0], (std::pair<WORD, int>{SPINN_VALUE, 3}));
  Send(SPIN_SETRANGE, 0, MAKELPARAM(1, 2));
  EXPECT_EQ(Send(SPIN_GETVALUE), 2) << "pulled into the new range";
  EXPECT_EQ(Send(SPIN_GETRANGE), MAKELRESULT(1, 2));
  Send(SPIN_SETTEXT, 0, reinterpret_cast<LPARAM>("of 05"));
  char text[16];
  // The reply is the length without the terminating null: "of 05" has 5 characters.
  EXPECT_EQ(Send(SPIN_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_STREQ(text, "of 05");
  Send(SPIN_SETFOCUSPART, kSpinPartDown);
  EXPECT_EQ(Send(SPIN_GETFOCUSPART), kSpinPartDown);
  EXPECT_EQ(g_notes.back().first, SPINN_FOCUSPART);
  Send(SPIN_SETWORD, 42);
  EXPECT_EQ(Send(SPIN_GETWORD), 42);
}

TEST_F(SpinTest, KeysAndClicksStepByOneAndHoldingRepeats) {
  Send(SPIN_SETRANGE, 0, MAKELPARAM(0, 100));
  Send(SPIN_SETVALUE, 10);
  Send(WM_KEYDOWN, VK_UP);
  Send(WM_KEYDOWN, VK_UP);
  Send(WM_KEYDOWN, VK_DOWN);
  // From 10, two steps up and one down: 10 + 1 + 1 - 1 = 11.
  EXPECT_EQ(Send(SPIN_GETVALUE), 11);
  RECT c;
  GetClientRect(spin_, &c);
  // Three pixels in from the right edge lies on the arrows; three from the top hits the upper one,
  // and three from the bottom the lower one.
  LPARAM up = MAKELPARAM(static_cast<unsigned>(c.right - 3), 3);
  LPARAM down = MAKELPARAM(static_cast<unsigned>(c.right - 3), static_cast<unsigned>(c.bottom - 3));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, down);
  // The release follows at once without any pumping, so the press makes its one step and no timed
  // repeat can join in.
  Send(WM_LBUTTONUP, 0, down);
  EXPECT_EQ(Send(SPIN_GETVALUE), 10);
  // Held: the first repeat after ten times the keyboard speed, then at the speed.
  WriteProfileString("Windows", "GetKeyBoardSpeed", "10");
  Send(WM_LBUTTONDOWN, MK_LBUTTON, up);
  // At speed 10 the first repeat is due after 100 ms, so after 60 ms only the step of the press
  // itself has happened: 10 to 11.
  Pump(60);
  EXPECT_EQ(Send(SPIN_GETVALUE), 11) << "no repeat before the first delay";
  Pump(300);
  Send(WM_LBUTTONUP, 0, up);
  int held = static_cast<int>(Send(SPIN_GETVALUE));
  // About 360 ms have passed since the press, which leaves some 260 ms for repeats 10 ms apart.
  // Only three of them are asked for, 11 to 14, so that coarse or late timers still pass.
  EXPECT_GT(held, 13);
  Pump(60);
  EXPECT_EQ(Send(SPIN_GETVALUE), held) << "released: no more steps";
  // A null value removes the entry, so later tests do not inherit the fast speed.
  WriteProfileString("Windows", "GetKeyBoardSpeed", nullptr);
}

// ---- The markup dialogs ---------------------------------------------------------------------------------------------

std::vector<std::function<bool(HWND)>> g_steps;
// Index of the step to play next. A step that returns false is played again at the next tick.
size_t g_step = 0;

// Timer procedure of owner_. It waits until one of the three dialogs is visible and does nothing
// once the steps are used up. g_step moves on only after the step has returned, so a step must not
// run a message loop of its own: the next tick would enter the same step again.
void Tick(HWND, UINT, UINT, DWORD) {
  for (const char* caption : {"Edit Net Markups", "Edit Gross Markups", "Edit Sales Tax"})
    if (HWND dlg = FindWindow(nullptr, caption); dlg && IsWindowVisible(dlg) && g_step < g_steps.size()) {
      if (g_steps[g_step](dlg)) ++g_step;
      return;
    }
}

// Sends the dialog the command that a clicked button sends, without touching the button. A check
// box or radio button therefore does not change its state here and must be set first, and the
// command goes out even when the button is disabled. It has been handled when the call returns.
void Click(HWND dlg, int id) {
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), BN_CLICKED));
}

bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }

class MarkupDialogTest : public testing::Test {
 protected:
  // Each test gets a new estimate file in its own temporary directory. The timer may start before
  // the test has filled g_steps, because Tick does nothing until a dialog is visible.
  void SetUp() override {
    UiStart();
    path_ = dir_.File("job.est");
    ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_CREATE | OF_READWRITE, &h_), kDone);
    ASSERT_EQ(EstimateInitialize(h_), kDone);
    owner_ = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    g_steps.clear();
    g_step = 0;
    SetTimer(owner_, 9, 5, &Tick);
  }
  void TearDown() override {
    KillTimer(owner_, 9);
    DestroyWindow(owner_);
    TotalsFree(TotalsCurrent());
    if (h_) EXPECT_EQ(EstFileClose(h_, false), kDone);
  }
  // Reads the markup records of all kinds in table order. A failed read is reported but still adds
  // an entry, so the size always matches the table's count.
  std::vector<MarkupRecord> Stored() {
    std::vector<MarkupRecord> v;
    for (int32_t i = 0; i < TableCount(h_, kMarkupTable, kMarkupRecordType); ++i) {
      MarkupRecord m;
      EXPECT_EQ(RecordRead(h_, kMarkupTable, kMarkupRecordType, i, &m, sizeof m), kDone);
      v.push_back(m);
    }
    return v;
  }
  TempDir dir_;
  std::string path_;
  EstFileHandle* h_ = nullptr;
  HWND owner_ = 0;
};

// One step plays the whole session: the first record is stored with Accept, the second only by
// Done.
TEST_F(MarkupDialogTest, NetMarkupsTypedAcceptedAndANewOneDone) {
  g_steps = {[](HWND dlg) {
    EXPECT_FALSE(Enabled(dlg, kMarkupDeleteId)) << "nothing to delete yet";
    EXPECT_FALSE(Enabled(dlg, kMarkupFromId)) << "no range asked for";
    SetDlgItemText(dlg, kMarkupNameId, "Overhead");
    SetDlgItemText(dlg, kMarkupPercentId, "10");
    // CheckDlgButton changes the mark without sending a command, so the Click that follows is what
    // makes the dialog update its enabling.
    CheckDlgButton(dlg, kMarkupAllId, BST_UNCHECKED);
    Click(dlg, kMarkupAllId);
    EXPECT_TRUE(Enabled(dlg, kMarkupLaborId)) << "categories once All is off";
    // The five category boxes have consecutive ids starting at kMarkupLaborId. Only the first
    // stays checked, which gives the mask kApplyLabor read back below.
    for (int k = 0; k < 5; ++k) CheckDlgButton(dlg, kMarkupLaborId + k, k == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, kMarkupRangeId, BST_CHECKED);
    Click(dlg, kMarkupRangeId);
    EXPECT_TRUE(Enabled(dlg, kMarkupFromId));
    SetDlgItemText(dlg, kMarkupFromId, "2000");
    SetDlgItemText(dlg, kMarkupToId, "2999");
    Click(dlg, kMarkupAcceptId);
    EXPECT_TRUE(Enabled(dlg, kMarkupDeleteId));
    Click(dlg, kMarkupNewId);
    EXPECT_TRUE(Enabled(dlg, kMarkupPrevId)) << "the new record follows the first";
    char of[16];
    SendDlgItemMessage(dlg, kMarkupCounterId, SPIN_GETTEXT, sizeof of, reinterpret_cast<LPARAM>(of));
    // The counter includes the record just begun: one stored and one still being typed make 2.
    EXPECT_STREQ(of, "of 02");
    SetDlgItemText(dlg, kMarkupNameId, "Profit");
    SetDlgItemText(dlg, kMarkupPercentId, "5");
    Click(dlg, kMarkupDoneId);
    return true;
  }};
  ASSERT_EQ(MarkupDialogRun(owner_, h_, kMarkupNet, -1), kDone);
  std::vector<MarkupRecord> v = Stored();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_STREQ(v[0].name, "Overhead");
  double rate = v[0].rate;
  EXPECT_EQ(rate, 10.0);
  EXPECT_EQ(v[0].mask, kApplyLabor);
  EXPECT_EQ(v[0].range, 1);
  EXPECT_EQ(v[0].rangeFrom, 2000);
  EXPECT_EQ(v[0].rangeTo, 2999);
  EXPECT_STREQ(v[1].name, "Profit");
  EXPECT_EQ(v[1].kind, kMarkupNet);
  // The category boxes were not touched for the second record, so it keeps the default of a new
  // one, which applies to everything.
  EXPECT_EQ(v[1].mask, kApplyAll);
  EXPECT_TRUE(EstFileIsChanged(h_)) << "what the user entered is a change";
}

TEST_F(MarkupDialogTest, GrossLumpSumEnablingEmptyRecordsAndDelete) {
  // The gross record goes in before the net one. The order in the table is thus Insurance,
  // Overhead, and the regrouping after the dialog can be seen.
  MarkupRecord keep = MarkupEmpty(kMarkupGross);
  snprintf(keep.name, sizeof keep.name, "Insurance");
  keep.rate = 1.5;
  int32_t at = 0;
  ASSERT_EQ(RecordsAppend(h_, kMarkupTable, kMarkupRecordType, 1, &keep, sizeof keep, &at), kDone);
  MarkupRecord net = MarkupEmpty(kMarkupNet);
  snprintf(net.name, sizeof net.name, "Overhead");
  net.rate = 10;
  ASSERT_EQ(RecordsAppend(h_, kMarkupTable, kMarkupRecordType, 1, &net, sizeof net, &at), kDone);
  g_steps = {[](HWND dlg) {
    char name[40];
    GetDlgItemText(dlg, kMarkupNameId, name, sizeof name);
    EXPECT_STREQ(name, "Insurance") << "only the dialog's kind";
    // The table holds two records, but Overhead is a net markup and is not counted here, so there
    // is no next one.
    EXPECT_FALSE(Enabled(dlg, kMarkupNextId));
    Click(dlg, kMarkupNewId);
    // This moves the radio mark without telling the dialog; the Click after it makes the dialog
    // switch from the percent field to the amount field.
    CheckRadioButton(dlg, kMarkupAsPercentId, kMarkupAsLumpSumId, kMarkupAsLumpSumId);
    Click(dlg, kMarkupAsLumpSumId);
    EXPECT_TRUE(Enabled(dlg, kMarkupAmountId));
    EXPECT_FALSE(Enabled(dlg, kMarkupPercentId));
    EXPECT_FALSE(Enabled(dlg, kMarkupLaborId));
    SetDlgItemText(dlg, kMarkupNameId, "Permit");
    SetDlgItemText(dlg, kMarkupAmountId, "2500");
    Click(dlg, kMarkupAcceptId);
    // An empty new record is not stored.
    Click(dlg, kMarkupNewId);
    Click(dlg, kMarkupAcceptId);
    // Back over Permit to the first, and delete it.
    Click(dlg, kMarkupPrevId);
    GetDlgItemText(dlg, kMarkupNameId, name, sizeof name);
    EXPECT_STREQ(name, "Permit");
    Click(dlg, kMarkupPrevId);
    GetDlgItemText(dlg, kMarkupNameId, name, sizeof name);
    EXPECT_STREQ(name, "Insurance");
    Click(dlg, kMarkupDeleteId);
    // Cancel does not take back what was accepted or deleted before it: Permit is stored and
    // Insurance is gone when the run returns.
    Click(dlg, kMarkupCancelId);
    return true;
  }};
  ASSERT_EQ(MarkupDialogRun(owner_, h_, kMarkupGross, -1), kDone);
  std::vector<MarkupRecord> v = Stored();
  ASSERT_EQ(v.size(), 2u) << "Overhead and Permit";
  EXPECT_STREQ(v[0].name, "Overhead") << "grouped again after the dialog";
  EXPECT_STREQ(v[1].name, "Permit");
  EXPECT_EQ(v[1].percent, 0);
  double amount = v[1].amount;
  EXPECT_EQ(amount, 2500.0);
}

TEST_F(MarkupDialogTest, NewKeepsWhatWasTypedAndAnEmptyLastOneIsDropped) {
  g_steps = {[](HWND dlg) {
    SetDlgItemText(dlg, kMarkupNameId, "Overhead");
    SetDlgItemText(dlg, kMarkupPercentId, "10");
    // New is clicked without Accept before it, so it has to store Overhead itself before it shows
    // the empty record.
    Click(dlg, kMarkupNewId);
    char name[40];
    GetDlgItemText(dlg, kMarkupNameId, name, sizeof name);
    EXPECT_STREQ(name, "") << "the new record is empty";
    EXPECT_TRUE(Enabled(dlg, kMarkupPrevId));
    Click(dlg, kMarkupDoneId);
    return true;
  }};
  ASSERT_EQ(MarkupDialogRun(owner_, h_, kMarkupNet, -1), kDone);
  std::vector<MarkupRecord> v = Stored();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_STREQ(v[0].name, "Overhead");
  double rate = v[0].rate;
  EXPECT_EQ(rate, 10.0);
}

// g_steps is empty here, so nothing would close a dialog; the call must return by itself, with
// 128.
TEST_F(MarkupDialogTest, WithoutAnEstimate) { EXPECT_EQ(MarkupDialogRun(owner_, nullptr, kMarkupTax, -1), 128); }

}  // namespace

namespace {

// The bonds' dialog: the name typed, steps typed into the grid's cells, a
// new bond appended; the step count follows the steps.
TEST_F(MarkupDialogTest, BondsWithStepsInTheGrid) {
  static bool seen = false;
  // The lambda is passed as a plain timer procedure and so can capture nothing, hence the static
  // flag. It is reset by assignment because a static is initialised only once, even if the test is
  // repeated.
  seen = false;
  SetTimer(owner_, 10, 5, [](HWND h, UINT, UINT id, DWORD) {
    HWND dlg = FindWindow(nullptr, "Edit Bonds");
    // The fixture's own timer, 9, still runs, but Tick does not look for this caption. This one
    // keeps its timer until the dialog is visible.
    if (!dlg || !IsWindowVisible(dlg)) return;
    // Stopped before the script begins, so the script is played once.
    KillTimer(h, id);
    seen = true;
    HWND grid = GetDlgItem(dlg, kBondStepsGridId);
    EXPECT_EQ(SendMessage(grid, SPM_GETROWCOUNT, 0, 0), 5);
    SetDlgItemText(dlg, kMarkupNameId, "Performance bond");
    struct Step {
      int row, column;
      const char* text;
    };
    for (const Step& st :
         {Step{0, 0, "100000"}, Step{0, 1, "2"}, Step{1, 0, "500000"}, Step{1, 1, "1.5"}, Step{2, 1, "x"}}) {
      // Text goes into the current cell, so each entry first selects its cell: the row in wParam,
      // the column in the low word of lParam.
      SendMessage(grid, SPM_SETCURRENT, static_cast<WPARAM>(st.row), MAKELPARAM(static_cast<unsigned>(st.column), 0));
      SendMessage(grid, SPM_SETCELLTEXT, 0, reinterpret_cast<LPARAM>(st.text));
    }
    char text[32];
    SendMessage(grid, SPM_SETCURRENT, 1, MAKELPARAM(1, 0));
    SendMessage(grid, SPM_GETCELLTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "1.5");
    Click(dlg, kMarkupAcceptId);
    Click(dlg, kMarkupNewId);
    SetDlgItemText(dlg, kMarkupNameId, "Bid bond");
    SendMessage(grid, SPM_SETCURRENT, 0, MAKELPARAM(0, 0));
    SendMessage(grid, SPM_SETCELLTEXT, 0, reinterpret_cast<LPARAM>("50000"));
    Click(dlg, kMarkupDoneId);
  });
  ASSERT_EQ(BondDialogRun(owner_, h_, -1), kDone);
  EXPECT_TRUE(seen);
  // Bonds are kept in the same table as the markups, under a record type of their own.
  ASSERT_EQ(TableCount(h_, kMarkupTable, kBondRecordType), 2);
  BondRecord b;
  ASSERT_EQ(RecordRead(h_, kMarkupTable, kBondRecordType, 0, &b, sizeof b), kDone);
  EXPECT_STREQ(b.name, "Performance bond");
  // Rows 0 and 1 were filled; the refused "x" in row 2 does not make that row a step.
  EXPECT_EQ(b.stepCount, 2);
  double limit = b.steps[1].limit, rate = b.steps[1].rate, refused = b.steps[2].rate;
  EXPECT_EQ(limit, 500000.0);
  EXPECT_EQ(rate, 1.5);
  EXPECT_EQ(refused, 0.0) << "a cell that is not a number is refused";
  ASSERT_EQ(RecordRead(h_, kMarkupTable, kBondRecordType, 1, &b, sizeof b), kDone);
  EXPECT_STREQ(b.name, "Bid bond");
  // Only column 0, the limit, was typed for this bond. A limit without a rate is enough to count
  // as a step.
  EXPECT_EQ(b.stepCount, 1);
}

}  // namespace

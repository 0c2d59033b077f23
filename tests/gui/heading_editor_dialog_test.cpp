// Manage Database Headings over a small database, driven through its grids
// and buttons: the cascading grids, an edited grid in dark red with the
// others grey (checked on the dialog's pixels) and closed to editing, the
// question before a mode change, and the refusals 517 and 574 on Accept.
#include "itemdb/heading_editor_dialog.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "itemdb/db_import.h"
#include "itemdb/db_list.h"
#include "itemdb/db_small_set.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "platform/os/core_init.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_image.h"
#include "sheet/spread.h"
#include "support/temp_dir.h"

namespace {

// A step that returns true is finished; one that returns false is run again at a later tick. The
// steps and their state are globals because the timer callback receives no pointer to the test.
std::vector<std::function<bool(HWND)>> g_steps;
size_t g_step = 0;
// Button ids for the message boxes, used up from the front. When none are left, a box is answered
// with OK.
std::vector<int> g_answers;
std::vector<std::string> g_messages;
int g_greyBefore[2];

// Runs from the timer inside the dialog's message loop. A box comes before the steps: the step
// that caused it is still waiting and g_step still points at it, so without the early return that
// step would be started a second time.
void Tick(HWND, UINT, UINT, DWORD) {
  if (HWND box = FindWindow(nullptr, "Tarvik"); box && IsWindowVisible(box)) {
    char text[512] = "";
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[32];
      // A Static without text, such as one that holds an icon, is passed over.
      if (GetClassName(c, cls, sizeof cls) && strcasecmp(cls, "Static") == 0 && GetWindowTextLength(c) > 0)
        GetWindowText(c, text, sizeof text);
    }
    g_messages.push_back(text);
    int id = IDOK;
    if (!g_answers.empty()) {
      id = g_answers.front();
      g_answers.erase(g_answers.begin());
    }
    SendMessage(box, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(box, id), BN_CLICKED));
    return;
  }
  if (HWND dlg = FindWindow(nullptr, kHeadingCaption); dlg && IsWindowVisible(dlg) && g_step < g_steps.size()) {
    if (g_steps[g_step](dlg)) ++g_step;
  }
}

// The three grids have consecutive ids: level 0 holds the divisions, 1 the major sections, 2 the
// minor sections.
HWND Grid(HWND dlg, int level) { return GetDlgItem(dlg, kHeadingGridFirst + level); }
int Rows(HWND dlg, int level) { return static_cast<int>(SendMessage(Grid(dlg, level), SPM_GETROWCOUNT, 0, 0)); }
// The text comes back as a pointer and a length, so it is copied by length and not up to a
// terminator. A null pointer gives an empty string.
std::string CellText(HWND dlg, int level, int row, int column) {
  SpreadCellRequest r{};
  r.row = static_cast<uint16_t>(row);
  r.column = static_cast<uint16_t>(column);
  SendMessage(Grid(dlg, level), SPM_GETCELLINFO, 0, reinterpret_cast<LPARAM>(&r));
  return r.text ? std::string(r.text, r.length) : std::string();
}
// A cell typed in, as the grid's editor hands it over.
void Type(HWND dlg, int level, int row, int column, const char* text) {
  SpreadCellRequest r{};
  r.row = static_cast<uint16_t>(row);
  r.column = static_cast<uint16_t>(column);
  r.text = text;
  SendMessage(Grid(dlg, level), SPM_PUTCELL, 0, reinterpret_cast<LPARAM>(&r));
}
// The grid's row `row` becomes current as a click would make it.
void Pick(HWND dlg, int level, int row) {
  SendMessage(Grid(dlg, level), SPM_SETCURRENT, static_cast<WPARAM>(row), MAKELONG(0, 0));
  // The dialog fills the grids of the lower levels in answer to this notice.
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(kHeadingGridFirst + level),
              MAKELPARAM(Grid(dlg, level), SPN_CURRENTCHANGED));
}
void Click(HWND dlg, int id) {
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), BN_CLICKED));
}
// Pixels of grid `level` on the dialog's image that are text drawn in
// `color`: near its hue, as smoothed text is (dark red: red well above the
// rest; grey: the three equal and between black and white).
int PixelsOf(const QImage& img, HWND dlg, int level, COLORREF color) {
  // Both rectangles are in screen coordinates, while the image starts at the dialog's corner.
  // Subtracting the dialog's origin gives the grid's place in the image.
  RECT d{}, g{};
  GetWindowRect(dlg, &d);
  GetWindowRect(Grid(dlg, level), &g);
  const bool red = color == kHeadingChangedColor;
  int n = 0;
  for (int y = g.top - d.top; y < g.bottom - d.top && y < img.height(); ++y)
    for (int x = g.left - d.left; x < g.right - d.left && x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      const int r = qRed(p), gr = qGreen(p), b = qBlue(p);
      // A pixel of 128, 0, 0 counts as dark red, as 128 - 0 is above 40. One of 128, 128, 128
      // counts as grey, while 192, 192, 192 is too light for it. Any color other than
      // kHeadingChangedColor is tested as grey.
      if (red ? r - std::max(gr, b) > 40 : std::abs(r - gr) < 6 && std::abs(gr - b) < 6 && r > 110 && r < 190) ++n;
    }
  return n;
}

class HeadingDialogTest : public testing::Test {
 protected:
  // Each test gets its own database in a temporary directory. It has to be created and opened
  // before the import can fill it.
  void SetUp() override {
    CoreInit();
    UiStart();
    name_ = dir_.File("DBASE");
    ASSERT_EQ(ItemDbCreate(name_.c_str()), kDone);
    ASSERT_EQ(ItemDbOpen(name_.c_str(), kItemDbExclusive), kDone);
    DbImportResult r;
    ASSERT_EQ(DbImport(SmallSet(), true, &r), kDone) << r.reason;
    owner_ = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    // The globals keep their values from the test before, so they are emptied before the timer
    // starts.
    g_steps.clear();
    g_step = 0;
    g_answers.clear();
    g_messages.clear();
    SetTimer(owner_, 9, 5, &Tick);
  }
  void TearDown() override {
    // The timer belongs to the owner window, so it is stopped while that window still exists.
    KillTimer(owner_, 9);
    DestroyWindow(owner_);
    ItemDbShutdown();
  }
  // Returns once the dialog has closed. The count also shows a dialog that ended before its last
  // step.
  Code Run() {
    Code c = HeadingDialogRun(owner_);
    EXPECT_EQ(g_step, g_steps.size()) << "every step ran";
    return c;
  }
  // Loads a new list for the division and does not look at the grids, so it shows what was really
  // saved, in the form "6100 Rough Carpentry, 6200 Finish Carpentry".
  static std::string Majors(int32_t division) {
    DbList list;
    EXPECT_EQ(DbListLoad(&list, kListMajor, &division), kDone);
    std::string out;
    for (int32_t i = 0; i < DbListShownCount(list); ++i) {
      char first[16], name[80];
      DbListEntryTexts(list, DbListEntry(list, i), first, sizeof first, name, sizeof name);
      out += std::string(out.empty() ? "" : ", ") + first + " " + name;
    }
    return out;
  }

  TempDir dir_;
  std::string name_;
  HWND owner_ = 0;
};

TEST_F(HeadingDialogTest, AnEditedGridIsDarkRedTheOthersGreyUntilAccepted) {
  g_steps = {
      [](HWND dlg) {
        EXPECT_EQ(Rows(dlg, 0), 3) << "two divisions and the row for a new one";
        EXPECT_EQ(CellText(dlg, 0, 1, 1), "Wood and Plastics");
        // Row 1 is division 6, whose one major section is 6100. The minor sections of that section
        // follow in the third grid.
        Pick(dlg, 0, 1);
        EXPECT_EQ(CellText(dlg, 1, 0, 0), "6100") << "the majors of the chosen division";
        EXPECT_EQ(CellText(dlg, 2, 0, 1), "Wood Framing");
        QImage before;
        {
          std::string path = std::string(TARVIK_SHOTS) + "/headings-before.png";
          EXPECT_EQ(WindowSaveImage(dlg, path.c_str()), kDone);
          before.load(QString::fromStdString(path));
        }
        // Smoothed black text and lines can have grey pixels too, so the grey is counted before
        // the edit and the next step looks for a rise, not for a fixed number.
        g_greyBefore[0] = PixelsOf(before, dlg, 0, kHeadingGreyColor);
        g_greyBefore[1] = PixelsOf(before, dlg, 2, kHeadingGreyColor);
        EXPECT_EQ(PixelsOf(before, dlg, 1, kHeadingChangedColor), 0);

        Type(dlg, 1, 1, 0, "6200");  // the row after the last: a new major section
        Type(dlg, 1, 1, 1, "Finish Carpentry");
        // The major sections now have changes pending, which closes the other two grids to
        // editing.
        Type(dlg, 0, 0, 1, "Concrete!");
        EXPECT_EQ(CellText(dlg, 0, 0, 1), "Concrete") << "the grey grid takes no edit";
        // Returning lets the dialog handle its posted messages before the next step takes a
        // picture.
        return true;
      },
      [](HWND dlg) {  // after the posted refresh
        std::string path = std::string(TARVIK_SHOTS) + "/headings-pending.png";
        EXPECT_EQ(WindowSaveImage(dlg, path.c_str()), kDone);
        QImage img(QString::fromStdString(path));
        EXPECT_GT(PixelsOf(img, dlg, 1, kHeadingChangedColor), 20) << "the new heading in dark red";
        EXPECT_GT(PixelsOf(img, dlg, 0, kHeadingGreyColor), g_greyBefore[0] + 20) << "the divisions grey";
        EXPECT_GT(PixelsOf(img, dlg, 2, kHeadingGreyColor), g_greyBefore[1] + 20) << "the minor sections grey";
        EXPECT_EQ(Rows(dlg, 0), 2) << "no row for a new heading in a grey grid";
        // The answer must be in place before the click, which does not return until the box has
        // been answered.
        g_answers = {IDCANCEL};
        Click(dlg, kHeadingModeFirst + 2);
        // Three rows are 6100, the unsaved 6200 and the row for a new heading.
        EXPECT_EQ(Rows(dlg, 1), 3) << "Cancel keeps the mode and the changes";
        // OK saves the changes and leaves the dialog open; Done closes it.
        Click(dlg, IDOK);
        EXPECT_EQ(Majors(6), "6100 Rough Carpentry, 6200 Finish Carpentry");
        EXPECT_EQ(Rows(dlg, 0), 3) << "nothing pending: every grid takes edits again";
        Click(dlg, kHeadingDoneId);
        return true;
      },
  };
  EXPECT_EQ(Run(), kDone);
  // The one box was the question at the mode change, so accepting the new heading asked nothing.
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].substr(0, 40), "If you do not save changes before this a");
}

TEST_F(HeadingDialogTest, RefusalsOnAcceptAreShownAndTheGridsReadAgain) {
  g_steps = {
      [](HWND dlg) {
        // A minor section with items, marked with Delete.
        SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(kHeadingGridFirst + 2),
                    MAKELPARAM(Grid(dlg, 2), SPN_SETFOCUS));
        // The focus notice tells the dialog which grid Delete is meant for, and the current row
        // tells it which heading.
        SendMessage(Grid(dlg, 2), SPM_SETCURRENT, 0, MAKELONG(0, 0));
        g_answers = {IDYES};
        // Yes only marks the heading. The refusal comes with OK, and the grids are then read
        // again, which drops the mark.
        Click(dlg, kHeadingDeleteId);
        g_answers = {IDOK};
        Click(dlg, IDOK);
        EXPECT_EQ(CellText(dlg, 2, 0, 0), "3310") << "still there";
        // A division given the code of another one.
        Type(dlg, 0, 1, 0, "3");
        // No answer is queued for this refusal, so the tick closes its box with OK.
        Click(dlg, IDOK);
        EXPECT_EQ(CellText(dlg, 0, 1, 0), "6");
        // "(delete)" typed on a division with majors, then the mode changed with No.
        Type(dlg, 0, 1, 1, "(delete)");
        // No gives up the pending deletion and lets the mode change go ahead.
        g_answers = {IDNO};
        Click(dlg, kHeadingModeFirst + 1);
        EXPECT_EQ(CellText(dlg, 0, 0, 1), "Concrete") << "By Name's first level";
        Click(dlg, IDCANCEL);
        return true;
      },
  };
  EXPECT_EQ(Run(), kCancelled);
  // In order: the question on Delete, the refused deletion, the refused code and the question at
  // the mode change.
  ASSERT_EQ(g_messages.size(), 4u);
  EXPECT_EQ(g_messages[0], "Deleting heading \"Structural Concrete\".  Do you want to continue?");
  EXPECT_EQ(g_messages[1].substr(0, 26), "Heading cannot be deleted!");
  EXPECT_EQ(g_messages[2].substr(0, 40), "You cannot make a heading's code be the ");
  EXPECT_EQ(Majors(6), "6100 Rough Carpentry") << "No dropped the change";
}

TEST_F(HeadingDialogTest, ViewOnlyWithoutWriteAccess) {
  // The dialog takes its view-only state from the way the database is open, so opening it shared
  // is all the setup needed.
  ASSERT_EQ(ItemDbOpen(name_.c_str(), kItemDbShared), kDone);
  g_steps = {
      [](HWND dlg) {
        // The cast gives the braced list a single element type, which the loop needs.
        for (int id : {static_cast<int>(IDOK), kHeadingDoneId, kHeadingNewId, kHeadingDeleteId})
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, id))) << id;
        EXPECT_EQ(Rows(dlg, 0), 2) << "no row for a new heading";
        Type(dlg, 0, 0, 1, "Changed");
        EXPECT_EQ(CellText(dlg, 0, 0, 1), "Concrete");
        Click(dlg, IDCANCEL);
        return true;
      },
  };
  EXPECT_EQ(Run(), kCancelled);
  // The edit is turned away without a box, and closing asks nothing because no change is pending.
  EXPECT_TRUE(g_messages.empty());
}

}  // namespace

// Edit Assemblies over a small database, driven through its controls: the
// chooser, an assembly's members in the grid, a member expression refused
// with 616, an item added through the choosing form (picked at takeoff) and
// one removed, Next over unsaved changes with each answer to 531, Accept,
// Delete with 529, and view-only access.
#include "itemdb/assembly_editor_dialog.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "itemdb/assembly_buffer.h"
#include "itemdb/assembly_editor.h"
#include "itemdb/db_import.h"
#include "itemdb/db_list_dialog.h"
#include "itemdb/db_small_set.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/list_chooser.h"
#include "platform/os/core_init.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_image.h"
#include "sheet/spread.h"
#include "support/temp_dir.h"

namespace {

// Runs the assembly editor and the dialogs it opens through a timer that plays the user, then
// reads the database back to see what was saved. AssemblyEditRun blocks until the editor closes,
// and Tick meanwhile passes the frontmost known dialog to the step at g_step, so the steps must
// follow the order in which the dialogs appear. Message boxes take their answers from g_answers
// and leave their texts in g_messages. Every test starts with a new database holding the same
// small set.
std::vector<std::function<bool(HWND)>> g_steps;
size_t g_step = 0;
// Answers are used up from the front, one per message box; when none is left the box gets IDOK.
std::vector<int> g_answers;
std::vector<std::string> g_messages;
std::vector<std::string> g_captions;  // captions of the dialogs the steps ran in

// Message boxes come first, because a step that raised one is still running and must not be
// entered again.
void Tick(HWND, UINT, UINT, DWORD) {
  if (HWND box = FindWindow(nullptr, "Tarvik"); box && IsWindowVisible(box)) {
    char text[512] = "";
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[32];
      // Statics without text, such as an icon, are passed over; if several have text, the last one
      // is kept as the message.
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
  // The editor stays visible below a dialog it has opened, so it must come last in this list or it
  // would be given a step meant for that dialog.
  for (const char* caption : {kAssemblyChooserTitle, "Tarvik - Choose Item", kAssemblyCaption})
    if (HWND dlg = FindWindow(nullptr, caption); dlg && IsWindowVisible(dlg) && g_step < g_steps.size()) {
      // The topmost of them: a dialog opened from the editor comes first.
      g_captions.push_back(caption);
      if (g_steps[g_step](dlg)) ++g_step;
      return;
    }
}

std::string Text(HWND dlg, int id) {
  char buf[256] = "";
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}
void Click(HWND dlg, int id) {
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), BN_CLICKED));
}
HWND Grid(HWND dlg) { return GetDlgItem(dlg, kAssyCtlGrid); }
int Rows(HWND dlg) { return static_cast<int>(SendMessage(Grid(dlg), SPM_GETROWCOUNT, 0, 0)); }
// The grid answers by filling in a pointer and a length, so the text is copied by length; a cell
// without text gives an empty string. Rows count from 0.
std::string Cell(HWND dlg, int row, int column) {
  SpreadCellRequest r{};
  r.row = static_cast<uint16_t>(row);
  r.column = static_cast<uint16_t>(column);
  SendMessage(Grid(dlg), SPM_GETCELLINFO, 0, reinterpret_cast<LPARAM>(&r));
  return r.text ? std::string(r.text, r.length) : std::string();
}
void Type(HWND dlg, int row, int column, const char* text) {
  SpreadCellRequest r{};
  r.row = static_cast<uint16_t>(row);
  r.column = static_cast<uint16_t>(column);
  r.text = text;
  SendMessage(Grid(dlg), SPM_PUTCELL, 0, reinterpret_cast<LPARAM>(&r));
}
// Setting the selection by message does not notify the dialog, so the change is reported by hand
// and the lower boxes reload.
void PickInBox(HWND dlg, int box, int index) {
  SendDlgItemMessage(dlg, box, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(box), MAKELPARAM(GetDlgItem(dlg, box), LBN_SELCHANGE));
}

class AssemblyDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    CoreInit();
    UiStart();
    name_ = dir_.File("DBASE");
    ASSERT_EQ(ItemDbCreate(name_.c_str()), kDone);
    // Exclusive access is needed for the import and for the tests that save; the view-only test
    // opens the database again as shared.
    ASSERT_EQ(ItemDbOpen(name_.c_str(), kItemDbExclusive), kDone);
    DbImportResult r;
    ASSERT_EQ(DbImport(SmallSet(), true, &r), kDone) << r.reason;
    owner_ = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    g_steps.clear();
    g_step = 0;
    g_answers.clear();
    g_messages.clear();
    g_captions.clear();
    SetTimer(owner_, 9, 5, &Tick);
    list_.flags = kDbListFlagName;
  }
  void TearDown() override {
    KillTimer(owner_, 9);
    DestroyWindow(owner_);
    ItemDbShutdown();
  }
  // Reads an assembly back from the database, not from the dialog, and joins its members as code,
  // blank, description, for example "0010 Concrete, Pick Edge blocking". An assembly that cannot
  // be read gives "(none)".
  static std::string Stored(const char* code) {
    AssemblyBuffer* b = nullptr;
    EXPECT_EQ(AssemblyBufferCreate(&b), kDone);
    std::string out;
    if (AssemblyReadByCode(&b, code) == kDone) {
      // Members are numbered from 1 here, while the rows of the grid start at 0.
      for (int32_t n = 1; n <= AssemblyMemberCount(*b); ++n) {
        char c[16], d[80];
        AssemblyMemberCellText(*b, n, kMemberColumnCode, c, sizeof c);
        AssemblyMemberCellText(*b, n, kMemberColumnDescription, d, sizeof d);
        out += std::string(out.empty() ? "" : ", ") + c + " " + d;
      }
    } else {
      out = "(none)";
    }
    AssemblyBufferFree(b);
    return out;
  }

  TempDir dir_;
  std::string name_;
  HWND owner_ = 0;
  AddItemsBlock list_{};
};

// Takes one assembly through a refused expression, a removed member, an added member and a save.
// The steps are split wherever a message or another dialog has to come and go before the result
// can be checked.
TEST_F(AssemblyDialogTest, MembersEditedAddedRemovedAndSaved) {
  g_steps = {
      [](HWND dlg) {  // the chooser: SLAB is the second assembly by code
        EXPECT_EQ(SendDlgItemMessage(dlg, kChooserList, LB_GETCOUNT, 0, 0), 2);
        SendDlgItemMessage(dlg, kChooserList, LB_SETCURSEL, 1, 0);
        Click(dlg, IDOK);
        return true;
      },
      [](HWND dlg) {
        EXPECT_EQ(Text(dlg, kAssyCtlCode), "SLAB");
        EXPECT_EQ(Text(dlg, kAssyCtlName), "Slab, 4 in");
        EXPECT_EQ(Text(dlg, kAssyCtlFormula), "Length * Width");
        EXPECT_EQ(Text(dlg, kAssyCtlCount), "2 Assemblies");
        EXPECT_EQ(Rows(dlg), 3);
        EXPECT_EQ(Cell(dlg, 0, kMemberColumnCsi), "3310");
        EXPECT_EQ(Cell(dlg, 1, kMemberColumnCode), "Pick");
        EXPECT_EQ(Cell(dlg, 1, kMemberColumnFormula), "2 * (Length + Width)");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kAssyCtlNext))) << "SLAB is the last";
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, kAssyCtlPrev)));
        EXPECT_EQ(WindowSaveImage(dlg, TARVIK_SHOTS "/assembly-edit.png"), kDone);
        // A sum of eight products, more than the editor accepts. The cell is looked at in the next
        // step, once the message has been answered.
        Type(dlg, 1, kMemberColumnFormula,
             "Length * 1.5 + Width * 2.5 + Length * 3.5 + Width * 4.5 + Length * 5.5 + Width * 6.5 + Length * 7.5 + "
             "Width * 8.5");
        return true;
      },
      [](HWND dlg) {  // after 616 was shown
        EXPECT_EQ(Cell(dlg, 1, kMemberColumnFormula), "2 * (Length + Width)") << "the old expression kept";
        // The row goes in the first parameter and the column in the low word of the second. Row 2
        // is the note without an item, so this is the member that is removed.
        SendMessage(Grid(dlg), SPM_SETCURRENT, 2, MAKELONG(0, 0));
        Click(dlg, kAssyCtlRemoveItem);
        EXPECT_EQ(Rows(dlg), 2);
        // Posted and not sent: the choosing form is modal, so a sent command would keep this step
        // from returning, g_step would not advance, and Tick would run this same step on the
        // choosing form.
        PostMessage(dlg, WM_COMMAND, kAssyCtlAddItem, MAKELPARAM(GetDlgItem(dlg, kAssyCtlAddItem), BN_CLICKED));
        return true;
      },
      [](HWND dlg) {  // the choosing form: Wood, Rough Carpentry, Wood Framing, Blocking
        PickInBox(dlg, kDbListLevelFirst, 1);
        PickInBox(dlg, kDbListLevelFirst + 3, 1);
        // Marks the member as picked at takeoff, which is why its code cell reads "Pick"
        // afterwards while the description is still that of the chosen item.
        CheckDlgButton(dlg, kDbListChooseAtTakeoff, BST_CHECKED);
        Click(dlg, IDOK);
        return true;
      },
      [](HWND dlg) {
        EXPECT_EQ(Rows(dlg), 3);
        EXPECT_EQ(Cell(dlg, 2, kMemberColumnCode), "Pick");
        EXPECT_EQ(Cell(dlg, 2, kMemberColumnDescription), "Blocking");
        Type(dlg, 2, kMemberColumnFormula, "Length * 2");
        // A double click on a code toggles the picked mark.
        SendMessage(Grid(dlg), SPM_SETCURRENT, 0, MAKELONG(kMemberColumnCode, 0));
        // The notification carries no cell, so the current cell has to be set first; the second
        // double click finds it still set and brings the code back.
        SendMessage(dlg, WM_COMMAND, kAssyCtlGrid, MAKELPARAM(Grid(dlg), SPN_DBLCLKCELL));
        EXPECT_EQ(Cell(dlg, 0, kMemberColumnCode), "Pick");
        SendMessage(dlg, WM_COMMAND, kAssyCtlGrid, MAKELPARAM(Grid(dlg), SPN_DBLCLKCELL));
        EXPECT_EQ(Cell(dlg, 0, kMemberColumnCode), "0010");
        Click(dlg, IDOK);
        Click(dlg, kAssyCtlDone);
        return true;
      },
  };
  EXPECT_EQ(AssemblyEditRun(owner_, &list_), kDone);
  // Shows that no dialog closed early and left steps unused, which the result code alone would not
  // tell.
  EXPECT_EQ(g_step, g_steps.size());
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].substr(0, 30), "The formula is too complex.  T");
  // The note is gone and the new member stands at the end; the first member is back to its code
  // after the two toggles.
  EXPECT_EQ(Stored("SLAB"), "0010 Concrete, Pick Edge blocking, Pick Blocking");
}

// Covers each answer to the question about unsaved changes and both answers to the delete
// question. It fits in one step because a click returns only after its message box has been
// answered.
TEST_F(AssemblyDialogTest, NextAsksOverUnsavedChangesAndDeleteConfirms) {
  g_steps = {
      [](HWND dlg) {  // the chooser: New
        Click(dlg, kChooserNew);
        return true;
      },
      [](HWND dlg) {
        EXPECT_EQ(Text(dlg, kAssyCtlCode), "");
        EXPECT_EQ(Rows(dlg), 0);
        SetDlgItemText(dlg, kAssyCtlCode, "WALL");
        SetDlgItemText(dlg, kAssyCtlName, "Wall, 8 in");
        // Set just before the click that raises the box, and used up by it, so each answer belongs
        // to one question.
        g_answers = {IDCANCEL};
        Click(dlg, kAssyCtlNext);
        EXPECT_EQ(Text(dlg, kAssyCtlCode), "WALL") << "Cancel stays";
        g_answers = {IDYES};
        // Codes are in order, so SLAB comes before WALL. Yes saves WALL first, and the later Next
        // can reach it only because it was stored.
        Click(dlg, kAssyCtlPrev);
        EXPECT_EQ(Text(dlg, kAssyCtlCode), "SLAB") << "saved, then the previous one";
        SetDlgItemText(dlg, kAssyCtlName, "Changed");
        g_answers = {IDNO};
        Click(dlg, kAssyCtlNext);
        EXPECT_EQ(Text(dlg, kAssyCtlCode), "WALL") << "No drops the change";
        g_answers = {IDCANCEL};
        Click(dlg, kAssyCtlDelete);
        EXPECT_EQ(Text(dlg, kAssyCtlCode), "WALL") << "Cancel keeps it";
        g_answers = {IDOK};
        Click(dlg, kAssyCtlDelete);
        EXPECT_EQ(Text(dlg, kAssyCtlCode), "SLAB") << "the previous one";
        Click(dlg, IDCANCEL);
        return true;
      },
  };
  // Cancel ends the editor with kCancelled although WALL was saved and deleted on the way; those
  // changes are not undone.
  EXPECT_EQ(AssemblyEditRun(owner_, &list_), kCancelled);
  EXPECT_EQ(g_step, g_steps.size());
  // Next with Cancel, Previous with Yes, Next with No, Delete with Cancel and Delete with OK make
  // five boxes.
  EXPECT_EQ(g_messages.size(), 5u);
  EXPECT_EQ(Stored("WALL"), "(none)");
  // The two blanks before the note are the separator's and the one that follows its empty code.
  EXPECT_EQ(Stored("SLAB"), "0010 Concrete, Pick Edge blocking,  A note without an item");
}

// With the database open as shared the editor can still be browsed, but its saving controls are
// off and edits are dropped without a question.
TEST_F(AssemblyDialogTest, ViewOnlyWithoutWriteAccess) {
  ASSERT_EQ(ItemDbOpen(name_.c_str(), kItemDbShared), kDone);
  g_steps = {
      [](HWND dlg) {
        SendDlgItemMessage(dlg, kChooserList, LB_SETCURSEL, 0, 0);
        Click(dlg, IDOK);
        return true;
      },
      [](HWND dlg) {
        // The cast gives the braced list a single element type, which the loop needs to deduce it.
        for (int id : {static_cast<int>(IDOK), kAssyCtlDone, kAssyCtlDelete, kAssyCtlNew})
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, id))) << id;
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kAssyCtlFormulaEdit))) << "no formula editor yet";
        // The text can still be set by message, which makes a difference to the stored name that
        // Next would ask about if writing were possible.
        SetDlgItemText(dlg, kAssyCtlName, "not saved");
        Click(dlg, kAssyCtlNext);
        EXPECT_EQ(Text(dlg, kAssyCtlCode), "SLAB") << "nothing asked without write access";
        Click(dlg, IDCANCEL);
        return true;
      },
  };
  EXPECT_EQ(AssemblyEditRun(owner_, &list_), kCancelled);
  EXPECT_EQ(g_step, g_steps.size());
  EXPECT_TRUE(g_messages.empty());
}

}  // namespace

// The Database Item Record dialog over a small database, driven through its
// controls: an item shown with its formula and headings, Next over changed
// fields with each answer to 552, a new item typed and accepted, a refused
// code, Delete, view-only access, and the unique mode handing its item over
// without writing to the database.
#include "itemdb/item_editor_dialog.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "itemdb/db_dump.h"
#include "itemdb/db_import.h"
#include "itemdb/db_small_set.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/item_editor_fields.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_image.h"
#include "support/temp_dir.h"

namespace {

// Drives the modal editor from a timer: Run enters ItemEditorDialogRun, and while that call waits
// for messages, Tick hands the visible dialog to the step at g_step or answers a message box from
// g_answers. The script and the recorded messages are globals because the timer callback gets no
// pointer to the fixture. SetUp clears them and builds a new database, so a test fills g_steps
// after it and before Run. A click inside a step can raise a message box, and Tick then runs again
// while that step is still on the stack.
std::vector<std::function<bool(HWND)>> g_steps;
size_t g_step = 0;
// Taken from the front, one for each box. When none is left the box gets IDOK, which is how the
// refusal of a code is dismissed.
std::vector<int> g_answers;           // answers to the questions, in order
std::vector<std::string> g_messages;  // every message box's text

// Message boxes come first. While one is open the editor is still on the screen and g_step still
// names the running step, so looking for the editor first would start that step again inside
// itself.
void Tick(HWND, UINT, UINT, DWORD) {
  if (HWND box = FindWindow(nullptr, "Tarvik"); box && IsWindowVisible(box)) {
    char text[512] = "";
    // The text of a message box is its static control's.
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[32];
      // Buttons are children too, so the class is checked. A static without text is passed over
      // and cannot blank what was already read.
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
  // The choosing form is looked for before the editor that opened it, so a step meant for the form
  // does not get the editor behind it. At most one step runs in a tick.
  for (const char* caption : {"Tarvik - Choose Item", kItemEditorCaption, kUniqueItemCaption})
    if (HWND dlg = FindWindow(nullptr, caption); dlg && IsWindowVisible(dlg) && g_step < g_steps.size()) {
      // The count moves on only when the step returns true; a step that returned false would be
      // called again on the next tick.
      if (g_steps[g_step](dlg)) ++g_step;
      return;
    }
}

std::string Text(HWND dlg, int id) {
  char buf[256] = "";
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}
// SendMessage returns once the click is fully handled, including any question it raised and Tick's
// answer to it. The line after a Click can therefore check the outcome.
void Click(HWND dlg, int id) {
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), BN_CLICKED));
}
void Type(HWND dlg, int id, const char* text) { SetDlgItemText(dlg, id, text); }
// Chooses the entry of box `id` whose text begins with `prefix`.
void Choose(HWND dlg, int id, const char* prefix) {
  auto n = SendDlgItemMessage(dlg, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buf[128] = "";
    SendDlgItemMessage(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    if (std::strncmp(buf, prefix, std::strlen(prefix)) == 0) {
      SendDlgItemMessage(dlg, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      // CB_SETCURSEL does not notify the parent, so the message a user's choice would cause is
      // sent here. Without it the dialog would not learn of the new selection.
      SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), CBN_SELCHANGE));
      return;
    }
  }
  // The failure is recorded but the step goes on, so it still reaches the click that closes the
  // dialog.
  ADD_FAILURE() << "no entry " << prefix << " in box " << id;
}
std::string Chosen(HWND dlg, int id) {
  char buf[128] = "";
  // With nothing selected this is CB_ERR, which is negative, and the result stays empty.
  auto sel = SendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0);
  if (sel >= 0) SendDlgItemMessage(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
  return buf;
}

class ItemEditorDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    CoreInit();
    UiStart();
    name_ = dir_.File("DBASE");
    ASSERT_EQ(ItemDbCreate(name_.c_str()), kDone);
    // Exclusive access gives the import and the editing tests the right to write. The tests
    // without write access open the same file again as shared.
    ASSERT_EQ(ItemDbOpen(name_.c_str(), kItemDbExclusive), kDone);
    DbImportResult r;
    ASSERT_EQ(DbImport(SmallSet(), true, &r), kDone) << r.reason;
    owner_ = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    g_steps.clear();
    g_step = 0;
    g_answers.clear();
    g_messages.clear();
    SetTimer(owner_, 9, 5, &Tick);
  }
  void TearDown() override {
    KillTimer(owner_, 9);
    DestroyWindow(owner_);
    ItemDbShutdown();
  }
  // Returns only when the dialog ends, so the last step of a script has to close it. The count
  // then shows a dialog that ended with steps still waiting.
  Code Run(DbItem* unique = nullptr) {
    Code c = ItemEditorDialogRun(owner_, &ed_, &list_, unique);
    EXPECT_EQ(g_step, g_steps.size()) << "every step ran";
    return c;
  }
  // The whole database as one text: comparing it before and after a run shows a write to anything
  // that the dump covers.
  static std::string Dump() {
    std::string json, why;
    EXPECT_EQ(DbDump(&json, &why), kDone);
    return json;
  }
  static bool ItemExists(int32_t minor, const char* code) {
    DbItemKey key{minor, {}};
    // Only the characters are copied, without an ending zero; the rest of the field is zero from
    // the initializer above.
    std::memcpy(key.itemCode, code, std::strlen(code));
    return DbKeyFind(kDbFirst, CODE, &key) == kDbOkay;
  }

  TempDir dir_;
  std::string name_;
  HWND owner_ = 0;
  // These blocks outlive the dialog, so a test can set the mode before Run and read afterwards
  // what the dialog left in them.
  ItemEditor ed_{};
  AddItemsBlock list_{};
};

TEST_F(ItemEditorDialogTest, ShowsTheItemAndStepsOverChangesAsAnswered) {
  g_steps = {
      [](HWND dlg) {
        EXPECT_EQ(Text(dlg, kItemCtlCode), "0010");
        EXPECT_EQ(Text(dlg, kItemCtlPriceCode), "3310-10");
        EXPECT_EQ(Text(dlg, kItemCtlDescrip), "Concrete 3000 psi, slab");
        EXPECT_EQ(Text(dlg, kItemCtlTakeoffUnit), "cuyd");
        EXPECT_EQ(Text(dlg, kItemCtlLaborProd), "0.28000");
        EXPECT_EQ(Text(dlg, kItemCtlLaborRate), "38.50");
        EXPECT_EQ(Text(dlg, kItemCtlUpdateDate), "") << "never updated";
        EXPECT_EQ(Chosen(dlg, kItemCtlFormula), "Slab Volume");
        EXPECT_EQ(Chosen(dlg, kItemCtlBoxFirst), "3 Concrete");
        EXPECT_EQ(Chosen(dlg, kItemCtlBoxFirst + 2), "3310 Structural Concrete");
        EXPECT_EQ(Chosen(dlg, kItemCtlBoxFirst + 3), "300 Concrete");
        EXPECT_EQ(Text(dlg, kItemCtlLabelFirst + 3), "Job Cost Phase");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kItemCtlFormulaEdit))) << "no formula editor yet";
        EXPECT_EQ(WindowSaveImage(dlg, TARVIK_SHOTS "/item-record.png"), kDone);
        // The same boxes and labels now show names instead of categories: the third box goes from
        // "3310 Structural Concrete" to "10101 3000 psi Concrete".
        Click(dlg, kItemCtlByName);
        EXPECT_EQ(Text(dlg, kItemCtlLabelFirst), "Material Spec 1");
        EXPECT_EQ(Chosen(dlg, kItemCtlBoxFirst + 2), "10101 3000 psi Concrete");
        EXPECT_EQ(Chosen(dlg, kItemCtlBoxFirst + 3), "Ready-Mix Concrete");
        Type(dlg, kItemCtlDescrip, "Slab, changed");
        // One answer is queued just before the click that raises the question. Cancel, No and Yes
        // are tried in turn on the same item, 0010.
        g_answers = {IDCANCEL};
        Click(dlg, kItemCtlNext);
        EXPECT_EQ(Text(dlg, kItemCtlCode), "0010") << "Cancel stays";
        g_answers = {IDNO};
        Click(dlg, kItemCtlNext);
        EXPECT_EQ(Text(dlg, kItemCtlCode), "0020") << "No moves on";
        // Nothing was changed on 0020, so going back asks nothing and uses up no answer.
        Click(dlg, kItemCtlPrevious);
        EXPECT_EQ(Text(dlg, kItemCtlDescrip), "Concrete 3000 psi, slab") << "the change was dropped";
        Type(dlg, kItemCtlLaborRate, "40");
        g_answers = {IDYES};
        Click(dlg, kItemCtlNext);
        EXPECT_EQ(Text(dlg, kItemCtlCode), "0020");
        Click(dlg, kItemCtlPrevious);
        // The record has been left and read again, so "40" coming back as "40.00" shows the stored
        // value and not the typed text.
        EXPECT_EQ(Text(dlg, kItemCtlLaborRate), "40.00") << "Yes saved";
        Click(dlg, kItemCtlPrevious);
        EXPECT_EQ(Text(dlg, kItemCtlCode), "0010") << "no previous item: the first";
        Click(dlg, IDCANCEL);
        return true;
      },
  };
  EXPECT_EQ(Run(), kCancelled);
  EXPECT_EQ(g_messages.size(), 3u) << "552 asked three times";
  EXPECT_EQ(g_messages[0], "The current item has unsaved changes, would you like to save them?");
  // The plus turns the field into a plain value, so EXPECT_EQ takes no reference to the record's
  // own field.
  EXPECT_EQ(+ed_.key.minSec, 3310) << "the block keeps the last item";
  EXPECT_EQ(list_.mode, kDbListModeName) << "the category mode goes back";
}

TEST_F(ItemEditorDialogTest, NewItemAcceptedAfterARefusedCodeThenDeleted) {
  g_steps = {
      [](HWND dlg) {
        Click(dlg, kItemCtlNew);
        EXPECT_EQ(Text(dlg, kItemCtlCode), "");
        // The code "00" is refused. No answer is queued, so Tick dismisses the message with OK and
        // the typed fields stay for the second try.
        Type(dlg, kItemCtlCode, "00");
        Type(dlg, kItemCtlDescrip, "Rebar");
        Type(dlg, kItemCtlTakeoffUnit, "lnft");
        Type(dlg, kItemCtlMatPrice, "1,250.5");
        Choose(dlg, kItemCtlFormula, "Stud Count");
        // The space ends the number, so "6 " finds division 6 and not an entry that begins with
        // 61.
        Choose(dlg, kItemCtlBoxFirst, "6 ");
        Choose(dlg, kItemCtlBoxFirst + 2, "6110");
        Click(dlg, IDOK);
        EXPECT_EQ(Text(dlg, kItemCtlCode), "00") << "refused, nothing read again";
        Type(dlg, kItemCtlCode, "15");
        // In this mode OK saves and leaves the dialog open. The code is filled up to four digits,
        // "15" to "0015", and the price "1,250.5" loses its comma and gains a decimal.
        Click(dlg, IDOK);
        EXPECT_EQ(Text(dlg, kItemCtlCode), "0015") << "saved completed";
        EXPECT_EQ(Text(dlg, kItemCtlMatPrice), "1250.50");
        EXPECT_TRUE(ItemExists(6110, "0015"));
        g_answers = {IDCANCEL};
        Click(dlg, kItemCtlDelete);
        EXPECT_TRUE(ItemExists(6110, "0015")) << "Cancel keeps it";
        g_answers = {IDOK};
        Click(dlg, kItemCtlDelete);
        EXPECT_FALSE(ItemExists(6110, "0015"));
        EXPECT_EQ(Text(dlg, kItemCtlCode), "0020") << "the next item";
        // Nothing is unsaved by now, so Done ends the dialog without a question. The three
        // messages are the refusal and the two delete questions.
        Click(dlg, kItemCtlDone);
        return true;
      },
  };
  EXPECT_EQ(Run(), kDone);
  ASSERT_EQ(g_messages.size(), 3u);
  // The comparison covers just the opening 30 characters, so the rest of the message may vary.
  EXPECT_EQ(g_messages[0].substr(0, 30), "The Item cannot be saved until");
  EXPECT_EQ(g_messages[1], "You are about to delete the current Item.  Do you wish to continue?");
}

TEST_F(ItemEditorDialogTest, BrowseReadsTheChosenItem) {
  g_steps = {
      [](HWND dlg) {
        Click(dlg, kItemCtlNext);
        EXPECT_EQ(Text(dlg, kItemCtlCode), "0020");
        // Posted, not sent: the step must return and g_step move on before the choosing form
        // opens. With SendMessage the form would appear while this step was still current, and
        // Tick would run it again on the form.
        PostMessage(dlg, WM_COMMAND, kItemCtlBrowse, MAKELPARAM(GetDlgItem(dlg, kItemCtlBrowse), BN_CLICKED));
        return true;
      },
      [](HWND dlg) {  // the choosing form, on the current item; then Wood and Plastics, its second item
        EXPECT_EQ(SendDlgItemMessage(dlg, kDbListLevelFirst + 3, LB_GETCURSEL, 0, 0), 1) << "on 3310/0020";
        EXPECT_EQ(SendDlgItemMessage(dlg, kDbListLevelFirst, LB_GETCURSEL, 0, 0), 0) << "its division";
        SendDlgItemMessage(dlg, kDbListLevelFirst, LB_SETCURSEL, 1, 0);
        // LB_SETCURSEL is silent, so the change is announced by hand for the form to refill the
        // lists below. Only then does index 1 of the last list mean the second item of the new
        // division.
        SendMessage(dlg, WM_COMMAND, kDbListLevelFirst, MAKELPARAM(GetDlgItem(dlg, kDbListLevelFirst), LBN_SELCHANGE));
        SendDlgItemMessage(dlg, kDbListLevelFirst + 3, LB_SETCURSEL, 1, 0);
        Click(dlg, IDOK);
        return true;
      },
      [](HWND dlg) {
        EXPECT_EQ(Text(dlg, kItemCtlDescrip), "Blocking");
        EXPECT_EQ(Chosen(dlg, kItemCtlBoxFirst + 2), "6110 Wood Framing");
        Click(dlg, IDCANCEL);
        return true;
      },
  };
  EXPECT_EQ(Run(), kCancelled);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(ItemEditorDialogTest, ViewOnlyWithoutWriteAccess) {
  // Replaces the exclusive access from SetUp before the dialog starts.
  ASSERT_EQ(ItemDbOpen(name_.c_str(), kItemDbShared), kDone);
  g_steps = {
      [](HWND dlg) {
        // The cast gives the braced list a single element type, which the loop needs.
        for (int id : {static_cast<int>(IDOK), kItemCtlDone, kItemCtlNew, kItemCtlDelete})
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, id))) << id;
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, kItemCtlNext)));
        // The same edit and click raised question 552 in the first test; here Next has to move on
        // and drop the text.
        Type(dlg, kItemCtlDescrip, "not saved");
        Click(dlg, kItemCtlNext);
        EXPECT_EQ(Text(dlg, kItemCtlCode), "0020") << "nothing asked without write access";
        Click(dlg, IDCANCEL);
        return true;
      },
  };
  const std::string before = Dump();
  EXPECT_EQ(Run(), kCancelled);
  EXPECT_TRUE(g_messages.empty());
  EXPECT_EQ(Dump(), before);
}

TEST_F(ItemEditorDialogTest, UniqueModeHandsTheItemOverAndWritesNothing) {
  ASSERT_EQ(ItemDbOpen(name_.c_str(), kItemDbShared), kDone);
  // Set before Run, because the dialog has to open with its buttons hidden and an empty item in
  // place.
  ed_.unique = 1;
  g_steps = {
      [](HWND dlg) {
        for (int id : {kItemCtlNew, kItemCtlDelete, kItemCtlDone})
          EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, id))) << id;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, kItemCtlMetric)));
        EXPECT_EQ(Text(dlg, kItemCtlCode), "") << "a new empty item at once";
        EXPECT_EQ(Chosen(dlg, kItemCtlFormula), kFormulaNone);
        Type(dlg, kItemCtlCode, "7");
        Type(dlg, kItemCtlDescrip, "Crane rental");
        Type(dlg, kItemCtlTakeoffUnit, "each");
        Type(dlg, kItemCtlOtherPrice, "900");
        Choose(dlg, kItemCtlBoxFirst + 2, "3310");
        CheckRadioButton(dlg, kItemCtlEnglish, kItemCtlMetric, kItemCtlMetric);
        // Here OK ends the dialog and fills the caller's item, while in the delete test it saved
        // and stayed open.
        Click(dlg, IDOK);
        return true;
      },
  };
  const std::string before = Dump();
  DbItem item{};
  EXPECT_EQ(Run(&item), kDone);
  EXPECT_EQ(+item.minSec, 3310);
  // The code is taken by its length of four, so it needs no ending zero. "7" was typed and "0007"
  // is handed over.
  EXPECT_STREQ(std::string(item.itemCode, 4).c_str(), "0007");
  EXPECT_STREQ(item.descrip, "Crane rental");
  EXPECT_EQ(+item.otherPrice, 900.0);
  EXPECT_EQ(ed_.unitSystem, 1);
  EXPECT_EQ(Dump(), before);
  EXPECT_TRUE(g_messages.empty());
}

}  // namespace

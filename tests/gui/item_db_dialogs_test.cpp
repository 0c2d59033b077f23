// The password dialogs driven through their messages: a wrong password
// keeps the dialog open with its refusal shown, the database's password and
// the master password are told apart, and the new and verify boxes of the
// change dialog must agree.
#include "itemdb/item_db_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "itemdb/item_db_access.h"
#include "itemdb/item_db_fixture.h"
#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_password.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

// What a timer does to the dialogs, one step each time a window appears:
// a step gets the dialog (or the message box) and answers it.
std::vector<std::function<bool()>> g_steps;
size_t g_step = 0;
int g_refusals = 0;

HWND Find(const char* caption) { return FindWindow(nullptr, caption); }

void Type(HWND dlg, int id, const char* text) { SetDlgItemText(dlg, id, text); }

// A message box is our own window captioned "Tarvik": Enter answers it.
bool AnswerRefusal() {
  HWND box = Find("Tarvik");
  if (!box || !IsWindowVisible(box)) return false;
  ++g_refusals;
  PostMessage(box, WM_COMMAND, IDOK, 0);
  return true;
}

void Tick(HWND, UINT, UINT, DWORD) {
  if (g_step < g_steps.size() && g_steps[g_step]()) ++g_step;
}

class PasswordDialogs : public ItemDbTest {
 protected:
  void SetUp() override {
    ItemDbTest::SetUp();
    UiStart();
    g_steps.clear();
    g_step = 0;
    g_refusals = 0;
    owner_ = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    SetTimer(owner_, 7, 5, &Tick);
  }
  void TearDown() override {
    KillTimer(owner_, 7);
    DestroyWindow(owner_);
    ItemDbTest::TearDown();
  }
  void WithPassword(const char* password) {
    ASSERT_EQ(Open('x'), kDone);
    ASSERT_EQ(ItemDbPasswordStore(password), kDone);
    ASSERT_EQ(ItemDbClose(), kDone);
    ASSERT_EQ(Open('s'), kDone);
  }
  // A step that types into the dialog `caption` and presses OK.
  static std::function<bool()> Enter(const char* caption, std::vector<std::pair<int, const char*>> boxes) {
    return [caption, boxes] {
      HWND dlg = Find(caption);
      if (!dlg || !IsWindowVisible(dlg) || Find("Tarvik")) return false;
      for (auto& [id, text] : boxes) Type(dlg, id, text);
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
      return true;
    };
  }
  HWND owner_ = 0;
};

TEST_F(PasswordDialogs, WrongThenRightPassword) {
  WithPassword("GARNET");
  const char* caption = "Tarvik - Database Password";
  g_steps = {Enter(caption, {{kPasswordBoxId, "RUBY"}}), AnswerRefusal, Enter(caption, {{kPasswordBoxId, "garnet"}})};
  EXPECT_EQ(ItemDbPasswordDialogRun(owner_), kPasswordCorrect);
  EXPECT_EQ(g_refusals, 1) << "the wrong password was refused and the dialog stayed";
}

TEST_F(PasswordDialogs, MasterPasswordAndCancel) {
  WithPassword("GARNET");
  const char* caption = "Tarvik - Database Password";
  g_steps = {Enter(caption, {{kPasswordBoxId, "K7P3X"}})};
  EXPECT_EQ(ItemDbPasswordDialogRun(owner_), kPasswordMasterTyped);
  g_step = 0;
  g_steps = {[caption] {
    HWND dlg = Find(caption);
    if (!dlg || !IsWindowVisible(dlg)) return false;
    // The box takes 35 characters, shown as asterisks and upper-cased as typed.
    EXPECT_EQ(SendDlgItemMessage(dlg, kPasswordBoxId, EM_GETLIMITTEXT, 0, 0), kPasswordMaxChars);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    return true;
  }};
  EXPECT_EQ(ItemDbPasswordDialogRun(owner_), kPasswordCancelled);
}

TEST_F(PasswordDialogs, ChangeNeedsTheOldPasswordAndMatchingBoxes) {
  WithPassword("GARNET");
  const char* caption = "Tarvik - Change Password";
  g_steps = {Enter(caption, {{kPasswordOldId, "RUBY"}, {kPasswordNewId, "OPAL"}, {kPasswordVerifyId, "OPAL"}}),
             AnswerRefusal,
             Enter(caption, {{kPasswordOldId, "GARNET"}, {kPasswordNewId, "OPAL"}, {kPasswordVerifyId, "OPALS"}}),
             AnswerRefusal,
             Enter(caption, {{kPasswordOldId, "GARNET"}, {kPasswordNewId, "OPAL"}, {kPasswordVerifyId, "opal"}})};
  char newPassword[64] = "";
  EXPECT_EQ(ItemDbChangePasswordDialogRun(owner_, newPassword, sizeof newPassword), kPasswordAccepted);
  EXPECT_STREQ(newPassword, "OPAL");
  EXPECT_EQ(g_refusals, 2);
}

}  // namespace

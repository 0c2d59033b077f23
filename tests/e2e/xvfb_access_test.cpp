// Database access in the real program: Allow Writes without a password,
// Set Password, then Allow Writes asking for it: a wrong one is refused and
// the dialog stays, the right one grants write access.
#include "e2e/xvfb_tarvik.h"

namespace {

class XvfbAccess : public TarvikE2E {
 protected:
  // Database > Allow Writes; true when the note `access` shows (and is
  // then ended with Esc).
  bool AllowWrites(const std::string& main, const char* access) {
    Key(main, "alt+d");
    x_->Run("xdotool key w");
    return NoteSeen(access);
  }
  bool NoteSeen(const char* access) {
    std::string note = WaitWindow(std::string("Database Access changed to ") + access, 5000);
    if (note.empty()) return false;
    x_->Run("xdotool key Escape");
    return WaitGone("Database Access changed to .*", 8000);
  }
};

TEST_F(XvfbAccess, AllowWritesWithAndWithoutAPasswordTypedByTheUser) {
  TARVIK_E2E_START(main);
  // An estimate, so that the main window's title is not the message boxes' one.
  Key(main, "alt+f");
  x_->Run("xdotool key n");
  ASSERT_FALSE(WaitWindow("Tarvik - \\(untitled\\)", 5000).empty());
  ASSERT_TRUE(AllowWrites(main, "Exclusive/Write")) << "no password yet: no question";

  // Set Password: no old one, the new one twice.
  Key(main, "alt+d");
  x_->Run("xdotool key s");
  std::string change = WaitWindow("Tarvik - Change Password", 5000);
  ASSERT_FALSE(change.empty());
  Key(change, "Tab");
  Type("secret");
  Key(change, "Tab");
  Type("secret");
  Sleep(200);
  Shot("e2e-access-change-password.png");
  Key(change, "Return");
  ASSERT_TRUE(WaitGone("Tarvik - Change Password"));

  ASSERT_TRUE(AllowWrites(main, "Shared/Read only"));
  Key(main, "alt+d");
  x_->Run("xdotool key w");
  std::string ask = WaitWindow("Tarvik - Database Password", 5000);
  ASSERT_FALSE(ask.empty()) << "the password is asked for";
  Type("wrong");
  Key(ask, "Return");
  std::string refused = WaitWindow("Tarvik", 5000);
  ASSERT_FALSE(refused.empty()) << "a wrong password is refused";
  Shot("e2e-access-wrong-password.png");
  Key(refused, "Return");
  EXPECT_TRUE(WaitGone("Tarvik"));
  EXPECT_EQ(WaitWindow("Tarvik - Database Password", 2000), ask) << "the dialog stays for another try";
  Key(ask, "ctrl+a");
  Type("secret");
  Shot("e2e-access-password.png");
  Key(ask, "Return");
  EXPECT_TRUE(NoteSeen("Exclusive/Write"));

  EXPECT_EQ(ExitProgram(main), 0);
}

}  // namespace

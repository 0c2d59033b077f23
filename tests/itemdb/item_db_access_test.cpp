#include "itemdb/item_db_access.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "item_db_fixture.h"
#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_password.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"

namespace {

// The user at the password dialogs: types each entry in turn, as the dialog
// would check it, until one is accepted; out of entries means Cancel.
struct Typist {
  std::vector<std::vector<std::string>> entries;  // one box each (dialog 39) or old, new, verify (dialog 40)
  std::vector<std::string> refusals;
  // Counts dialogs, not entries: a dialog that refuses "nope" and then takes "ABC" adds one.
  int shown = 0;
};
Typist g_typist;

// Entries are not used up: another call starts again from the first one, so a test must replace
// them before it expects a different outcome.
int PasswordDialog(void*) {
  ++g_typist.shown;
  for (const auto& e : g_typist.entries) {
    const char* refusal = nullptr;
    int answer = PasswordEntryCheck(e[0].c_str(), &refusal);
    if (answer != kPasswordRefused) return answer;
    // The text is read only after a refusal. On the other answers the pointer may still be null,
    // and a std::string must not be built from null.
    g_typist.refusals.push_back(refusal);
  }
  return kPasswordCancelled;
}

int ChangeDialog(void*, char* newPassword, size_t size) {
  ++g_typist.shown;
  for (const auto& e : g_typist.entries) {
    const char* refusal = nullptr;
    int answer = PasswordChangeCheck(e[0].c_str(), e[1].c_str(), e[2].c_str(), &refusal);
    if (answer != kPasswordRefused) {
      // The new password is handed back for kPasswordMasterTyped as well as for kPasswordAccepted,
      // so the caller has to go by the answer to know whether to use it.
      std::snprintf(newPassword, size, "%s", e[1].c_str());
      return answer;
    }
    g_typist.refusals.push_back(refusal);
  }
  return kPasswordCancelled;
}

std::vector<std::string> g_notes;

class ItemDbAccessTest : public ItemDbTest {
 protected:
  void SetUp() override {
    ItemDbTest::SetUp();
    g_typist = {};
    g_notes.clear();
    g_hookItemDbPasswordDialog.Set(PasswordDialog);
    g_hookItemDbChangePasswordDialog.Set(ChangeDialog);
    // Text and duration are joined by a space, so one string comparison covers both, as in "...
    // Shared/Read only 2500".
    g_hookItemDbTimedNote.Set(
        [](void*, const char* text, uint32_t ms) { g_notes.push_back(std::string(text) + " " + std::to_string(ms)); });
  }
  static DbSecure Stored() {
    DbSecure r;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
    // returns void.
    EXPECT_EQ(ItemDbPasswordRead(&r), kDone);
    return r;
  }
  // Puts the password record of an older database in place: the text itself.
  static void StoreOldText(const char* text) {
    // Zeroed first, because the copy below leaves out the terminator: the NUL after the text comes
    // from here. The text must be shorter than the field.
    DbSecure r{};
    r.code = kPasswordTCode;
    std::memcpy(r.secure, text, std::strlen(text));
    int32_t code = kPasswordTCode;
    // T_CODE is a unique key, so a second record with this code could not be created. A record
    // that is found is overwritten in place, and only a missing one is created. Both need the
    // database open for writing.
    if (DbKeyFind(kDbFirst, T_CODE, &code) == kDbOkay)
      ASSERT_EQ(DbRecordWrite(kDbFirst, &r, sizeof r), kDbOkay);
    else
      ASSERT_EQ(DbRecordCreate(kDbFirst, R_TARVIK_200, &r, sizeof r), kDbOkay);
  }
  // Stores under exclusive access, then reopens shared, so the caller starts in mode 's' with the
  // password in place.
  void WithPassword(const char* password) {
    ASSERT_EQ(Open('x'), kDone);
    ASSERT_EQ(ItemDbPasswordStore(password), kDone);
    ASSERT_EQ(ItemDbClose(), kDone);
    ASSERT_EQ(Open('s'), kDone);
  }
};

TEST_F(ItemDbAccessTest, APasswordIsKeptAsASaltedDigest) {
  ASSERT_EQ(Open('x'), kDone);
  EXPECT_FALSE(ItemDbHasPassword());
  ASSERT_EQ(ItemDbPasswordStore("Secret"), kDone);
  DbSecure first = Stored();
  const char* text = reinterpret_cast<const char*>(first.secure);
  // rfind with position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(std::string(text).rfind("$argon2id$", 0), 0u) << text;
  // The search covers the whole width of the field, not just the string up to its NUL, so
  // leftovers of the password behind the digest would show too. Leaving out the first letter
  // catches both "Secret" and "secret".
  EXPECT_EQ(std::string(text, sizeof first.secure).find("ECRET"), std::string::npos);
  EXPECT_EQ(std::string(text, sizeof first.secure).find("ecret"), std::string::npos);
  EXPECT_TRUE(ItemDbHasPassword());
  // Case does not count, but a trailing blank does.
  for (const char* typed : {"Secret", "SECRET", "secret"}) EXPECT_TRUE(PasswordSecureMatches(first, typed)) << typed;
  for (const char* typed : {"", "Secret ", "other"}) EXPECT_FALSE(PasswordSecureMatches(first, typed)) << typed;

  ASSERT_EQ(ItemDbPasswordStore("Secret"), kDone);
  EXPECT_NE(std::memcmp(Stored().secure, first.secure, sizeof first.secure), 0) << "a fresh salt each time";

  ASSERT_EQ(ItemDbPasswordStore(""), kDone);
  EXPECT_FALSE(ItemDbHasPassword());
  EXPECT_TRUE(PasswordSecureIsEmpty(Stored()));
}

TEST_F(ItemDbAccessTest, StoredFormsOfOlderDatabasesAndStrangers) {
  ASSERT_EQ(Open('x'), kDone);
  StoreOldText("OLDPASS");
  const char* refusal = nullptr;
  EXPECT_EQ(PasswordEntryCheck("oldpass", &refusal), kPasswordCorrect);
  EXPECT_EQ(PasswordEntryCheck("newpass", &refusal), kPasswordRefused);
  ASSERT_EQ(ItemDbPasswordStore("newpass"), kDone);
  EXPECT_EQ(PasswordEntryCheck("oldpass", &refusal), kPasswordRefused) << "the text is replaced";
  EXPECT_EQ(PasswordEntryCheck("NEWPASS", &refusal), kPasswordCorrect);

  // A digest of other cost parameters is refused unread: the stored bytes do
  // not choose how much the check costs.
  ASSERT_EQ(sodium_init() >= 0, true);
  char cheap[crypto_pwhash_STRBYTES];
  // The result is a NUL-terminated string that carries its own cost parameters, so StoreOldText
  // can put it in place like any other text.
  ASSERT_EQ(crypto_pwhash_str(cheap, "CHEAP", 5, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), 0);
  StoreOldText(cheap);
  EXPECT_EQ(PasswordEntryCheck("cheap", &refusal), kPasswordRefused);

  // A field filled to its end without a NUL is read within its width.
  DbSecure full{};
  std::memset(full.secure, 'A', sizeof full.secure);
  EXPECT_TRUE(PasswordSecureMatches(full, std::string(256, 'a').c_str()));
}

TEST_F(ItemDbAccessTest, DialogRules) {
  WithPassword("abc");
  // Both checks get the same old password. In the mismatch row the entry check accepts "abc"
  // because it sees nothing else, while the change check refuses it since "n1" and "n2" differ. In
  // the first row "n1" and "N1" agree because case is ignored.
  struct Case {
    const char* what;
    const char *old, *fresh, *verify;
    int entry, change;
    const char* refusal;
  } cases[] = {
      {"correct", "ABC", "n1", "N1", kPasswordCorrect, kPasswordAccepted, nullptr},
      {"master", "K7P3X", "n1", "n1", kPasswordMasterTyped, kPasswordMasterTyped, nullptr},
      {"wrong", "abd", "n1", "n1", kPasswordRefused, kPasswordRefused, kPasswordWrongText},
      {"mismatch", "abc", "n1", "n2", kPasswordCorrect, kPasswordRefused, kPasswordMismatchText},
  };
  for (const Case& c : cases) {
    // Starts null for each row, so the first two rows also prove that neither check sets a text
    // when it accepts. EXPECT_STREQ takes two null pointers as equal.
    const char* refusal = nullptr;
    EXPECT_EQ(PasswordEntryCheck(c.old, &refusal), c.entry) << c.what;
    EXPECT_EQ(PasswordChangeCheck(c.old, c.fresh, c.verify, &refusal), c.change) << c.what;
    EXPECT_STREQ(refusal, c.refusal) << c.what;
  }
}

TEST_F(ItemDbAccessTest, TheMasterPasswordIsASetting) {
  // SetUp has removed the profiles, so this is the master password that holds while no setting
  // exists. Once the setting is written it replaces this one rather than adding to it.
  EXPECT_TRUE(PasswordIsMaster("k7p3x"));
  EXPECT_TRUE(PasswordIsMaster("K7P3X"));
  Setting("Tarvik2", "MasterPassword", "Other1");
  EXPECT_FALSE(PasswordIsMaster("k7p3x"));
  EXPECT_TRUE(PasswordIsMaster("OTHER1"));
  char digest[128];
  // The setting may hold a digest instead of the text. What was digested is then accepted in any
  // case, but typing the digest itself is not.
  ASSERT_EQ(PasswordDigest("hidden", digest, sizeof digest), kDone);
  Setting("Tarvik2", "MasterPassword", digest);
  EXPECT_TRUE(PasswordIsMaster("Hidden"));
  EXPECT_FALSE(PasswordIsMaster(digest));
  Setting("Tarvik2", "MasterPassword", "");
  EXPECT_FALSE(PasswordIsMaster(""));
  EXPECT_FALSE(PasswordIsMaster("k7p3x"));
}

TEST_F(ItemDbAccessTest, AllowWritesTogglesTheMode) {
  EXPECT_EQ(ItemDbAllowWrites(), kMsgNoDatabase);
  ASSERT_EQ(Open('s'), kDone);
  ASSERT_EQ(ItemDbAllowWrites(), kDone);
  EXPECT_EQ(ItemDbMode(), 'x');
  EXPECT_EQ(g_typist.shown, 0) << "no password, no question";
  DbHeading d = Heading(1, "General");
  EXPECT_EQ(DbRecordCreate(kDbFirst, R_DIVISION, &d, sizeof d), kDbOkay);

  ASSERT_EQ(ItemDbAllowWrites(), kDone);
  EXPECT_EQ(ItemDbMode(), 's');
  int32_t code = 1;
  // The division was written under exclusive access, so finding it shows that the data survived
  // the switch and that reads work in shared mode.
  EXPECT_EQ(DbKeyFind(kDbFirst, DIV_CODE, &code), kDbOkay);
  EXPECT_EQ(g_notes, (std::vector<std::string>{"Database Access changed to Exclusive/Write 2500",
                                               "Database Access changed to Shared/Read only 2500"}));

  // Quiet preferences: no notes. Back to shared reopens the default database.
  g_notes.clear();
  Setting("Tarvik2", "Preferences", "1,0,0");
  ASSERT_EQ(ItemDbAllowWrites(), kDone);
  // Changed only after the switch to 'x', since the way back opens the default by name. No
  // database is called "gone", so the call fails and the one that was open is not kept.
  Setting("Tarvik2", "DefaultDatabase", dir_.File("gone").c_str());
  EXPECT_EQ(ItemDbAllowWrites(), kMsgDbSysOpenFile);
  EXPECT_FALSE(ItemDbIsOpen());
  EXPECT_TRUE(g_notes.empty());
}

TEST_F(ItemDbAccessTest, AllowWritesAsksForThePassword) {
  WithPassword("abc");
  // The single entry is refused and the typist then runs out, which counts as Cancel: the mode
  // must stay shared.
  g_typist.entries = {{"wrong"}};
  EXPECT_EQ(ItemDbAllowWrites(), kCancelled);
  EXPECT_EQ(g_typist.refusals, (std::vector<std::string>{kPasswordWrongText}));
  EXPECT_EQ(ItemDbMode(), 's');

  g_typist = {};
  g_typist.entries = {{"nope"}, {"ABC"}};
  ASSERT_EQ(ItemDbAllowWrites(), kDone);
  EXPECT_EQ(ItemDbMode(), 'x');
  EXPECT_TRUE(ItemDbHasPassword()) << "the right password keeps it";

  // The master password grants writes and leaves the database without one.
  ASSERT_EQ(ItemDbAllowWrites(), kDone);
  // The call above went back to shared, so the next one asks for a password again.
  g_typist = {};
  g_typist.entries = {{"K7p3X"}};
  ASSERT_EQ(ItemDbAllowWrites(), kDone);
  EXPECT_EQ(ItemDbMode(), 'x');
  EXPECT_FALSE(ItemDbHasPassword());
}

// A password record the engine cannot read is no licence to write: Allow
// Writes refuses with the read failure and stays shared, asking nothing.
TEST_F(ItemDbAccessTest, AnUnreadablePasswordRecordRefusesWrites) {
  WithPassword("abc");
  ASSERT_EQ(ItemDbClose(), kDone);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open((name_ + ".db").c_str(), &h), SQLITE_OK);
  // The password record is the only one of its size (260 bytes).
  for (int t = 0; t < 20; ++t) {
    std::string sql = "UPDATE r" + std::to_string(t) + " SET buf = x'00' WHERE length(buf) = 260";
    sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
  }
  ASSERT_EQ(sqlite3_close(h), SQLITE_OK);
  ASSERT_EQ(Open('s'), kDone);
  g_typist.entries = {{"abc"}};
  EXPECT_EQ(ItemDbAllowWrites(), kMsgDatabaseReadFailed);
  EXPECT_EQ(ItemDbMode(), 's');
  EXPECT_EQ(g_typist.shown, 0);
}

TEST_F(ItemDbAccessTest, SetPassword) {
  ASSERT_EQ(Open('s'), kDone);
  EXPECT_EQ(ItemDbSetPassword(), kMsgNeedExclusive);
  ASSERT_EQ(ItemDbAllowWrites(), kDone);

  g_typist.entries = {{"", "First", "first"}};
  ASSERT_EQ(ItemDbSetPassword(), kDone);
  EXPECT_TRUE(PasswordSecureMatches(Stored(), "FIRST"));

  g_typist = {};
  // The old password is right but the two new ones differ, so the only entry is refused and the
  // dialog ends as cancelled.
  g_typist.entries = {{"first", "a", "b"}};
  EXPECT_EQ(ItemDbSetPassword(), kCancelled);
  EXPECT_EQ(g_typist.refusals, (std::vector<std::string>{kPasswordMismatchText}));
  EXPECT_TRUE(PasswordSecureMatches(Stored(), "first")) << "unchanged";

  g_typist = {};
  // With the master password as the old one, the new password "x" is dropped.
  g_typist.entries = {{"k7p3x", "x", "x"}};
  ASSERT_EQ(ItemDbSetPassword(), kDone);
  EXPECT_FALSE(ItemDbHasPassword()) << "the master password stores an empty one";
}

}  // namespace

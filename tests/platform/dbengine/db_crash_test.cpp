// A writer killed with SIGKILL at random points of a long series of changes,
// each its own transaction: afterwards the file is sound and holds every
// change the writer had been told was done, and of the change under way
// either all or nothing. On a server the kill also shows that the killed
// session's locks went with it: each round's writer and reader lock at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbengine/db_engine.h"
#include "platform/dbengine/db_peer_process.h"
#include "platform/dbengine/db_test_schema.h"
#include "support/pg_test.h"
#include "support/temp_dir.h"

namespace {

// What the database must hold: groups, notes and each group's notes in order.
struct Model {
  // The ordered maps make Text list groups by code and notes by text, the same order in which the
  // database walks its keys.
  std::map<int, std::string> groups;
  std::map<std::string, int> notes;  // text -> owner group code, 0 none
  std::map<int, std::vector<std::string>> members;

  // Takes a note out of its owner's list. A note without an owner looks in list 0, which stays
  // empty, so nothing is removed.
  void Unlink(const std::string& text) {
    auto& list = members[notes[text]];
    list.erase(std::remove(list.begin(), list.end(), text), list.end());
    notes[text] = 0;
  }
  // Applies one change line of the writer ("CG 3 name", "KN text 3", ...).
  void Apply(const std::string& change) {
    // Fields are split at blanks, so names and texts must not contain any. A missing second
    // argument leaves b empty.
    std::istringstream in(change);
    std::string op, a, b;
    in >> op >> a >> b;
    if (op == "CG" || op == "WG") {
      // Creating and rewriting a group come to the same thing here: the code gets the new name and
      // its notes stay.
      groups[std::stoi(a)] = b;
    } else if (op == "CN") {
      notes[a] = 0;
    } else if (op == "KN") {
      notes[a] = std::stoi(b);
      // A new member goes last, as in the set itself: after "KN a 3" and "KN b 3" group 3 lists a,
      // then b.
      members[std::stoi(b)].push_back(a);
    } else if (op == "DN") {
      Unlink(a);
    } else if (op == "XN") {
      // Unlink comes first because it finds the list through the note's entry, which the next line
      // removes.
      Unlink(a);
      notes.erase(a);
    } else if (op == "XG") {
      // Notes that name this group as owner are not changed, so a group has to be empty before it
      // is deleted. The engine refuses to delete an owner of members.
      groups.erase(std::stoi(a));
      members.erase(std::stoi(a));
    } else {
      ADD_FAILURE() << "unknown change " << change;
    }
  }
  // Writes the model in a form that can be compared as one string, such as "G 3 pipes: a b" for a
  // group and "N a 3" for a note.
  std::string Text() const {
    std::string out;
    for (const auto& [code, name] : groups) {
      out += "G " + std::to_string(code) + " " + name + ":";
      auto it = members.find(code);
      if (it != members.end())
        for (const std::string& t : it->second) out += " " + t;
      out += "\n";
    }
    for (const auto& [text, owner] : notes) out += "N " + text + " " + std::to_string(owner) + "\n";
    return out;
  }
};

// The same text read from the database with the engine.
std::string DatabaseText(const std::string& name) {
  std::string out;
  EXPECT_EQ(DbOpen(name.c_str(), "s"), kDbOkay);
  // A server notices the killed session a moment later: the lock wait
  // covers that, as it does for a user.
  EXPECT_EQ(DbSetLockWait(0, 5), kDbOkay);
  EXPECT_EQ(LockAll(0, 'r'), kDbOkay);
  for (DbStatus s = DbKeyFirst(0, G_CODE); s == kDbOkay; s = DbKeyNext(0, G_CODE)) {
    TGroup g;
    EXPECT_EQ(DbRecordRead(0, &g, sizeof g), kDbOkay);
    out += "G " + std::to_string(g.code) + " " + std::string(g.name, strnlen(g.name, sizeof g.name)) + ":";
    EXPECT_EQ(DbOwnerMake(0, S_GROUP_NOTE), kDbOkay);
    for (DbStatus m = DbMemberFirst(0, S_GROUP_NOTE); m == kDbOkay; m = DbMemberNext(0, S_GROUP_NOTE)) {
      TNote n;
      EXPECT_EQ(DbRecordRead(0, &n, sizeof n), kDbOkay);
      out += " " + std::string(n.text, strnlen(n.text, sizeof n.text));
    }
    out += "\n";
  }
  for (DbStatus s = DbKeyFirst(0, N_TEXT); s == kDbOkay; s = DbKeyNext(0, N_TEXT)) {
    TNote n;
    EXPECT_EQ(DbRecordRead(0, &n, sizeof n), kDbOkay);
    int owner = 0;
    if (DbMemberCheck(0, S_GROUP_NOTE) == kDbOkay) {
      EXPECT_EQ(DbOwnerFind(0, S_GROUP_NOTE), kDbOkay);
      TGroup g;
      EXPECT_EQ(DbRecordRead(0, &g, sizeof g), kDbOkay);
      owner = g.code;
    }
    out += "N " + std::string(n.text, strnlen(n.text, sizeof n.text)) + " " + std::to_string(owner) + "\n";
  }
  long problems = -1;
  EXPECT_EQ(DbCheck(0, &problems), kDbOkay) << problems << " problems";
  EXPECT_EQ(DbClose(), kDbOkay);
  return out;
}

// Gives SQLite's own verdict, "ok" for a sound file. Otherwise the text says what is wrong, or
// that the file could not be opened or the statement not prepared.
std::string IntegrityCheck(const std::string& path) {
  sqlite3* h = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    result = sqlite3_errmsg(h);
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
      result.clear();
      while (sqlite3_step(st) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    // Both this and sqlite3_close accept a null pointer, so the failure paths need no cases of
    // their own.
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return result;
}

class DbCrashTest : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Backends, DbCrashTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Server" : "File"; });

TEST_P(DbCrashTest, KilledWriterLosesNothingAcknowledged) {
  DbStop();
  ASSERT_EQ(DbStart(), kDbOkay);
  TempDir dir;
  std::string why;
  std::string name = GetParam() ? PgTestDatabase(&why) : dir.File("crash");
  if (name.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(DbCreate(name.c_str(), kTestDictionary, sizeof kTestDictionary - 1), kDbOkay);
  std::mt19937 rng(20261222);
  Model model;
  int acknowledged = 0, inFlightApplied = 0;
  for (int round = 0; round < 12; ++round) {
    PeerProcess writer;
    ASSERT_TRUE(writer.Running());
    writer.Send("crash " + name + " " + std::to_string(round + 1));
    ASSERT_EQ(writer.Reply(), "ready");
    usleep(static_cast<useconds_t>(20000 + rng() % 200000));
    std::istringstream out(writer.KillAndDrain());

    std::string line, pending;
    while (std::getline(out, line)) {
      if (line.rfind("B ", 0) == 0) {
        pending = line.substr(2);
      } else if (line == "A") {
        ASSERT_FALSE(pending.empty());
        model.Apply(pending);
        ++acknowledged;
        pending.clear();
      } else if (line == "F") {
        pending.clear();
      }
    }
    // The engine opens first: it rolls back the journal the kill left.
    std::string stored = DatabaseText(name);
    if (!GetParam()) ASSERT_EQ(IntegrityCheck(name + ".db"), "ok") << "round " << round;
    if (stored == model.Text()) continue;
    // The change under way at the kill may have been committed.
    ASSERT_FALSE(pending.empty()) << "round " << round << ": the database differs from every acknowledged change\n"
                                  << stored << "expected\n"
                                  << model.Text();
    Model applied = model;
    applied.Apply(pending);
    ASSERT_EQ(stored, applied.Text()) << "round " << round << ": neither without nor with " << pending;
    model = applied;
    ++inFlightApplied;
  }
  EXPECT_GT(acknowledged, 100) << "the writer got far enough to matter";
  RecordProperty("acknowledged", acknowledged);
  RecordProperty("in_flight_applied", inFlightApplied);
  DbStop();
}

}  // namespace

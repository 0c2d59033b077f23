// Backups, conversions, saves and closes as files on disk: each scenario
// starts from named files, runs the commands, and names every file the
// directory holds afterwards with its bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "estimate/estimate_file.h"
#include "estimate/estimate_file_hooks.h"
#include "estimate/item_old.h"
#include "estimate_files_fixture.h"
#include "platform/os/file_fault.h"
#include "platform/os/message_ids.h"
#include "store/item_cache.h"
#include "support/temp_dir.h"

namespace {

// Scripted answers per message and the names the file dialog gives.
struct Script {
  // Answers are used up from the front, one for each time the message is asked. A message with no
  // answers left gets the default from ScriptAsk.
  std::map<Code, std::deque<int>> answers;
  std::deque<std::string> files;
  // Questions are recorded even when a default answers them, so a test can check that something
  // was asked without scripting it.
  std::vector<Code> asked, shown;
};

int ScriptAsk(void* ctx, uintptr_t, Code message, const char*, unsigned) {
  auto* s = static_cast<Script*>(ctx);
  s->asked.push_back(message);
  auto& q = s->answers[message];
  // Without a script the save question is cancelled and other questions get No. A story that
  // closes a changed estimate therefore has to script its answer first.
  if (q.empty()) return message == kMsgSaveChanges ? kAnswerCancel : kAnswerNo;
  int a = q.front();
  q.pop_front();
  return a;
}
void ScriptShow(void* ctx, uintptr_t, Code code, const char*) { static_cast<Script*>(ctx)->shown.push_back(code); }
// With no names left the dialog reports that nothing was chosen. Otherwise one name is used up per
// call, cut to the caller's buffer by TextCopy.
bool ScriptDialog(void* ctx, uintptr_t, bool, char* name, size_t size, int, const char*) {
  auto* s = static_cast<Script*>(ctx);
  if (s->files.empty()) return false;
  TextCopy(name, size, s->files.front().c_str());
  s->files.pop_front();
  return true;
}

// An older estimate (version word 31) with two 440-byte items.
void OldFileMake(const std::string& path) {
  // Builds the file in two stages: the estimate functions write it with raw items of the old size,
  // then the closed file is opened as plain bytes and the 16-bit version word at offset 6 is set
  // to 31.
  EstFileHandle* h = nullptr;
  ASSERT_EQ(EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h), kDone);
  std::vector<uint8_t> items(2 * kOldItemSize, 0);
  // The quantities are 3 and 4, so the first item is the one that Listing reports as q3 after a
  // conversion.
  for (int i = 0; i < 2; ++i) {
    double q = 3 + i;
    std::memcpy(items.data() + i * kOldItemSize + 36, &q, 8);
    // Four letters are copied without a terminator; the zero-filled buffer supplies it.
    std::memcpy(items.data() + i * kOldItemSize + 260, i ? "beam" : "post", 4);
  }
  int32_t at = 0;
  ASSERT_EQ(RecordsAppend(h, kTableLists, kTypeItem, 2, items.data(), kOldItemSize, &at), kDone);
  ASSERT_EQ(EstFileClose(h, true), kDone);
  OsFile* f = nullptr;
  ASSERT_EQ(FileOpen(path.c_str(), OF_READWRITE, &f), kFileOk);
  int16_t word = 31;
  ASSERT_EQ(FileWriteAt(f, 6, &word, 2), kFileOk);
  FileClose(f);
}

class BackupScenario : public testing::Test {
 public:
  void SetUp() override {
    // The hooks keep a pointer to script_. The scenario loops reset the script by assigning to it,
    // which leaves its address, and so the hooks, valid.
    g_hookEstimateAsk.Set(ScriptAsk, &script_);
    g_hookEstimateShowMessage.Set(ScriptShow, &script_);
    g_hookFileDialog.Set(ScriptDialog, &script_);
  }
  void TearDown() override {
    // The order matters: the fault goes first so that it cannot hit the close, the answer is
    // scripted because the default would cancel the close, and the hooks stay in place until the
    // close has asked its question.
    FileFaultRemove();
    if (doc_.handle) {
      script_.answers[kMsgSaveChanges] = {kAnswerNo};
      (void)EstimateClose(&doc_);
    }
    g_hookEstimateAsk.Reset();
    g_hookEstimateShowMessage.Reset();
    g_hookFileDialog.Reset();
  }

  std::string F(const std::string& name) const { return dir_.File(name); }

  // Makes `name` as one of the kinds of file the scenarios start from:
  // 'J' an estimate of three items, 'K' another of one item, 'T' a text, 'O'
  // an older estimate, 'V' a victim's file. Remembers its bytes as the kind's.
  void Make(const std::string& name, char kind) {
    std::string path = F(name);
    if (kind == 'T' || kind == 'V') {
      const char* text = kind == 'T' ? "a text, not an estimate\n" : "the victim's own bytes\n";
      ASSERT_EQ(FileWriteWhole(path.c_str(), text, std::strlen(text)), kFileOk);
    } else if (kind == 'X') {
      ASSERT_TRUE(false) << "no such kind";
    } else if (kind == 'O') {
      OldFileMake(path);
    } else {
      EstFileHandle* h = EstimateCreate(path);
      for (int i = 0; i < (kind == 'J' ? 3 : 1); ++i)
        ItemAppend(h, ItemMake(kind == 'J' ? "wall" : "roof", 10 + i, 20));
      ASSERT_EQ(EstFileClose(h, true), kDone);
    }
    // One set of bytes is kept per kind, so making a kind a second time replaces what Listing
    // compares against. Files of the same kind within one scenario have to come out equal.
    bytes_[std::string(1, kind)] = FileBytes(path);
  }

  void SetQuantity(int row, double q) {
    // The record is copied out, changed as an EstItem and copied back into the cache. Without the
    // last copy the edit would stay in the local item.
    uint8_t* rec = ItemCacheGet(doc_.handle, row);
    ASSERT_NE(rec, nullptr);
    EstItem it;
    std::memcpy(&it, rec, sizeof it);
    ItemSetField(&it, kOffQuantity, q);
    std::memcpy(rec, &it, sizeof it);
  }

  // What the directory holds: each file by name, with its bytes named by the
  // kind they equal, or "sound N qQ" for a sound estimate of N items whose
  // first item has quantity Q, or "other".
  std::map<std::string, std::string> Listing() {
    // The map sorts by name, so the order in which the directory gives its entries does not affect
    // the comparison.
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      std::string name = e.path().filename();
      // Links have to be tested first: is_directory follows a link, and reading its bytes would
      // describe the target instead of the link.
      if (e.is_symlink()) {
        out[name] = "link to " + std::filesystem::read_symlink(e.path()).filename().string();
        continue;
      }
      if (e.is_directory()) {
        out[name] = "directory";
        continue;
      }
      std::string data = FileBytes(e.path());
      std::string what = "other";
      for (const auto& [kind, b] : bytes_)
        if (b == data) what = kind;
      // The file is opened as an estimate only when its bytes match no known kind, so "J" means
      // unchanged to the byte, while "sound" means valid but rewritten.
      if (what == "other") {
        char detail[128];
        EstFileHandle* h = nullptr;
        if (EstFileCheck(e.path().c_str(), detail, sizeof detail) == kDone &&
            EstFileOpen(e.path().c_str(), 0, OF_READ, &h) == kDone) {
          std::vector<EstItem> items = ItemsRead(h);
          what = "sound " + std::to_string(items.size());
          // The quantity is cut to a whole number, so 55.0 is listed as q55.
          if (!items.empty()) what += " q" + std::to_string(static_cast<int>(items[0].quantity));
          (void)EstFileClose(h, false);
        }
      }
      out[name] = what;
    }
    return out;
  }

  TempDir dir_;
  Script script_;
  // A null handle means that no estimate is open. TearDown relies on this, and so does the check
  // after each story.
  EstimateDoc doc_{};
  std::map<std::string, std::string> bytes_;
};

// The story acts through a pointer to the fixture, and expected names the whole directory, so a
// leftover backup or side file fails the scenario just as a wrong byte does.
struct Scenario {
  const char* story;
  std::vector<std::pair<const char*, char>> files;
  std::function<void(BackupScenario*)> act;
  std::map<std::string, std::string> expected;
};

TEST_F(BackupScenario, FilesOnDiskAfterEachStory) {
  using T = BackupScenario;
  const Scenario scenarios[] = {
      {"a failed open of a text sharing the stem leaves the open estimate's backup",
       {{"job.est", 'J'}, {"job.txt", 'T'}},
       [](T* t) {
         ASSERT_EQ(EstimateOpen(&t->doc_, t->F("job.est").c_str()), kDone);
         t->SetQuantity(0, 99);
         EstFileHandle* h = nullptr;
         // Both names lead to the backup job.ebk, which the open estimate holds. That it survived
         // shows at the close: No brings back the J bytes in spite of the quantity set to 99.
         EXPECT_EQ(EstFileOpen(t->F("job.txt").c_str(), kEstOpenKeepBackup, OF_READWRITE, &h), kEstInvalid);
         t->script_.answers[kMsgSaveChanges] = {kAnswerNo};
         EXPECT_EQ(EstimateClose(&t->doc_), kDone);
       },
       {{"job.est", "J"}, {"job.txt", "T"}}},
      {"a name differing in case cannot take the held backup",
       {{"job.est", 'J'}, {"job.EST", 'K'}},
       [](T* t) {
         ASSERT_EQ(EstimateOpen(&t->doc_, t->F("job.est").c_str()), kDone);
         t->SetQuantity(0, 99);
         EstFileHandle* h = nullptr;
         // The two names differ only in the case of the extension, yet they meet at one backup
         // name, so the second open is refused and gives no handle. The scenario needs a file
         // system that tells case apart, or the two files would be one.
         EXPECT_EQ(EstFileOpen(t->F("job.EST").c_str(), kEstOpenKeepBackup, OF_READWRITE, &h), kEstBackupFailed);
         EXPECT_EQ(h, nullptr);
         t->script_.answers[kMsgSaveChanges] = {kAnswerNo};
         EXPECT_EQ(EstimateClose(&t->doc_), kDone);
       },
       {{"job.est", "J"}, {"job.EST", "K"}}},
      {"a failed open neither creates nor changes a backup",
       {{"job.txt", 'T'}, {"old.txt", 'T'}, {"old.ebk", 'K'}},
       [](T* t) {
         // Neither open may leave a trace: job.txt has no backup beforehand and must not gain one,
         // while old.txt has one beside it that must keep its K bytes.
         EXPECT_EQ(EstimateOpen(&t->doc_, t->F("job.txt").c_str()), kEstInvalid);
         EXPECT_EQ(EstimateOpen(&t->doc_, t->F("old.txt").c_str()), kEstInvalid);
       },
       {{"job.txt", "T"}, {"old.txt", "T"}, {"old.ebk", "K"}}},
      {"an older file named as its own backup is converted under its name",
       {{"old.ebk", 'O'}},
       [](T* t) {
         // The backup name is the file's own name, so no backup can be made and the user is asked.
         // Yes goes on without one, and the conversion then needs its own Yes.
         t->script_.answers[kMsgEstBackupFailed] = {kAnswerYes};
         t->script_.answers[kMsgEstConvertOld] = {kAnswerYes};
         t->script_.answers[kMsgSaveChanges] = {kAnswerNo};
         ASSERT_EQ(EstimateOpen(&t->doc_, t->F("old.ebk").c_str()), kDone);
         EXPECT_EQ(EstimateClose(&t->doc_), kDone);
       },
       {{"old.ebk", "sound 2 q3"}}},
      {"an older file is converted and its backup goes",
       {{"job.est", 'O'}},
       [](T* t) {
         t->script_.answers[kMsgEstConvertOld] = {kAnswerYes};
         t->script_.answers[kMsgSaveChanges] = {kAnswerNo};
         // Answering No at the close does not undo the conversion: the file stays sound with its
         // two items, and no job.ebk remains in the listing.
         ASSERT_EQ(EstimateOpen(&t->doc_, t->F("job.est").c_str()), kDone);
         EXPECT_EQ(EstimateClose(&t->doc_), kDone);
       },
       {{"job.est", "sound 2 q3"}}},
      {"a save that cannot refresh the backup keeps what it saved",
       {{"job.est", 'J'}},
       [](T* t) {
         ASSERT_EQ(EstimateOpen(&t->doc_, t->F("job.est").c_str()), kDone);
         t->SetQuantity(0, 55);
         FileFaultPlan plan;
         plan.failRenameAt = 0;  // the new backup cannot be put in place
         FileFaultInstall(plan);
         // The file itself is written before its backup is renewed, so the save reports failure
         // although 55 is already on disk. The handle stays marked as changed, and No at the close
         // leaves 55 rather than going back to the J bytes.
         EXPECT_TRUE(CodeIsFailure(EstimateSave(&t->doc_, false)));
         FileFaultRemove();
         EXPECT_EQ(t->script_.shown.size(), 1u);
         EXPECT_TRUE(EstFileIsChanged(t->doc_.handle));
         t->script_.answers[kMsgSaveChanges] = {kAnswerNo};
         EXPECT_EQ(EstimateClose(&t->doc_), kDone);
         EXPECT_EQ(t->script_.asked.back(), kMsgSaveChanges) << "closing asks";
       },
       {{"job.est", "sound 3 q55"}}},
      {"save as onto the open estimate's own backup is refused",
       {{"job.est", 'J'}},
       [](T* t) {
         ASSERT_EQ(EstimateOpen(&t->doc_, t->F("job.est").c_str()), kDone);
         t->SetQuantity(0, 77);
         t->script_.files = {t->F("job.ebk")};
         t->script_.answers[kMsgFileOverwrite] = {kAnswerYes};
         // Agreeing to overwrite is not enough. Had the save gone through, the backup would hold
         // 77 and the No below could not bring back the J bytes.
         EXPECT_EQ(EstimateSave(&t->doc_, true), kMsgEstSaveFailed);
         EXPECT_EQ(t->script_.shown, std::vector<Code>{kMsgEstSaveFailed});
         t->script_.answers[kMsgSaveChanges] = {kAnswerNo};
         EXPECT_EQ(EstimateClose(&t->doc_), kDone);
       },
       {{"job.est", "J"}}},
      {"open, change, close with No, and a save in between",
       {{"job.est", 'J'}},
       [](T* t) {
         ASSERT_EQ(EstimateOpen(&t->doc_, t->F("job.est").c_str()), kDone);
         t->SetQuantity(0, 40);
         // A save moves the point that No returns to: 40 was saved and 41 was not, so the file
         // ends with 40 and not with the quantity it began with.
         ASSERT_EQ(EstimateSave(&t->doc_, false), kDone);
         t->SetQuantity(0, 41);
         t->script_.answers[kMsgSaveChanges] = {kAnswerNo};
         EXPECT_EQ(EstimateClose(&t->doc_), kDone);
       },
       {{"job.est", "sound 3 q40"}}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.story);
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove(e.path());
    // Bytes left from the scenario before could match a file by kind and hide a wrong result, so
    // they go along with the old files and the script.
    bytes_.clear();
    script_ = Script{};
    for (const auto& [name, kind] : s.files) Make(name, kind);
    s.act(this);
    // The scenarios share doc_, so a story that left it open would spoil the next one.
    EXPECT_EQ(doc_.handle, nullptr);
    EXPECT_EQ(Listing(), s.expected);
  }
}

// An open failing at any write, commit or rename of its backup: the file and
// an earlier backup stay exactly as they were.
TEST_F(BackupScenario, AnOpenFailingAtAnyStepOfTheBackupChangesNothing) {
  Make("job.est", 'J');
  Make("job.ebk", 'K');
  const std::map<std::string, std::string> before = {{"job.est", "J"}, {"job.ebk", "K"}};
  // The outer loop picks which kind of file operation fails, through a pointer to the plan's
  // member; the inner loop picks which call of that kind.
  for (long FileFaultPlan::*op : {&FileFaultPlan::failOpenAt, &FileFaultPlan::failWriteAt, &FileFaultPlan::failCommitAt,
                                  &FileFaultPlan::failRenameAt}) {
    // The failing call moves on by one each round. Once n is past the last such call the open
    // succeeds, which shows that its earlier steps have been tried, and the loop ends. The limit
    // of 50 stops a run that would never succeed.
    for (long n = 0;; ++n) {
      SCOPED_TRACE(n);
      FileFaultPlan plan;
      plan.*op = n;
      plan.sticky = true;
      FileFaultInstall(plan);
      EstFileHandle* h = nullptr;
      Code c = EstFileOpen(F("job.est").c_str(), kEstOpenKeepBackup, OF_READWRITE, &h);
      FileFaultRemove();
      if (c == kDone) {
        // The successful open replaced the K backup with a copy of the estimate, so K has to be
        // made again before the next kind of operation starts from the same two files.
        EXPECT_EQ(FileBytes(F("job.ebk")), bytes_["J"]);
        ASSERT_EQ(EstFileClose(h, true), kDone);
        Make("job.ebk", 'K');
        break;
      }
      EXPECT_EQ(Listing(), before);
      ASSERT_LT(n, 50);
    }
  }
}

// Opens `name`, changes it and closes it with No.
void ChangeAndCloseNo(BackupScenario* t, const std::string& name) {
  // A failed ASSERT leaves just this helper, and the calling story carries on. The quantity 99
  // shows up as q99 in the listing if the edit was not undone.
  ASSERT_EQ(EstimateOpen(&t->doc_, t->F(name).c_str()), kDone);
  t->SetQuantity(0, 99);
  t->script_.answers[kMsgSaveChanges] = {kAnswerNo};
  EXPECT_EQ(EstimateClose(&t->doc_), kDone);
}

// Links planted beside an estimate: nothing is written through one, and a
// linked estimate is put back through its link.
TEST_F(BackupScenario, PlantedAndUsersLinks) {
  using T = BackupScenario;
  const Scenario scenarios[] = {
      {"a backup name planted as a link to another file is refused",
       {{"job.est", 'J'}, {"victim.txt", 'V'}},
       [](T* t) {
         // The target is relative, so it resolves inside the test directory. With no answer
         // scripted the backup question gets No, which turns the open into kCancelled.
         ASSERT_EQ(symlink("victim.txt", t->F("job.ebk").c_str()), 0);
         EXPECT_EQ(EstimateOpen(&t->doc_, t->F("job.est").c_str()), kCancelled);
         EXPECT_EQ(t->script_.asked, std::vector<Code>{kMsgEstBackupFailed});
       },
       {{"job.est", "J"}, {"victim.txt", "V"}, {"job.ebk", "link to victim.txt"}}},
      {"a dangling link at the backup name makes no file where it points",
       {{"job.est", 'J'}},
       [](T* t) {
         // The target does not exist, so anything written through the link would create made.txt
         // and appear in the listing.
         ASSERT_EQ(symlink("made.txt", t->F("job.ebk").c_str()), 0);
         t->script_.answers[kMsgEstBackupFailed] = {kAnswerYes};
         ChangeAndCloseNo(t, "job.est");  // without a backup the edits stay
       },
       {{"job.est", "sound 3 q99"}, {"job.ebk", "link to made.txt"}}},
      {"a link at a side name of the backup is never written through",
       {{"job.est", 'J'}, {"victim.txt", 'V'}},
       [](T* t) {
         // The backup is made at the open and renewed at the save, so the link lies in the way
         // twice. Both still succeed, and No at the end returns to the saved 42.
         ASSERT_EQ(symlink("victim.txt", t->F("job.ebk.new~").c_str()), 0);
         ASSERT_EQ(EstimateOpen(&t->doc_, t->F("job.est").c_str()), kDone);
         t->SetQuantity(0, 42);
         ASSERT_EQ(EstimateSave(&t->doc_, false), kDone);
         t->SetQuantity(0, 43);
         t->script_.answers[kMsgSaveChanges] = {kAnswerNo};
         EXPECT_EQ(EstimateClose(&t->doc_), kDone);
       },
       {{"job.est", "sound 3 q42"}, {"victim.txt", "V"}, {"job.ebk.new~", "link to victim.txt"}}},
      {"a linked estimate is put back through its link",
       {{"real.est", 'J'}},
       [](T* t) {
         // Putting the file back by replacing the name link.est would turn the link into a plain
         // file. The listing wants the link kept and the J bytes in real.est.
         ASSERT_EQ(symlink("real.est", t->F("link.est").c_str()), 0);
         ChangeAndCloseNo(t, "link.est");
       },
       {{"real.est", "J"}, {"link.est", "link to real.est"}}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.story);
    // The link itself is removed, not what it points to, so dangling links go as well.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove_all(e.path());
    bytes_.clear();
    script_ = Script{};
    for (const auto& [name, kind] : s.files) Make(name, kind);
    s.act(this);
    EXPECT_EQ(doc_.handle, nullptr);
    EXPECT_EQ(Listing(), s.expected);
  }
}

// A file put back from its backup keeps the mode and group the user gave it;
// a new estimate takes the user's umask.
TEST_F(BackupScenario, ModesAndGroupsAreKept) {
  const struct {
    // Group 0 in this table means that the group is left as it is.
    mode_t mode;
    gid_t group;
  } cases[] = {{0600, 0}, {0640, 4242}, {0664, 4243}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Make("job.est", 'J');
    ASSERT_EQ(chmod(F("job.est").c_str(), c.mode), 0);
    // Changing the group may need rights the test lacks. When it fails the group check is skipped
    // and the mode is still tested. The user id of -1 leaves the owner unchanged.
    bool grouped = c.group && chown(F("job.est").c_str(), static_cast<uid_t>(-1), c.group) == 0;
    ChangeAndCloseNo(this, "job.est");
    struct stat st;
    ASSERT_EQ(stat(F("job.est").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (grouped) EXPECT_EQ(st.st_gid, c.group);
    // Equal bytes show that the file really was put back, so the mode above belongs to the
    // restored file and not to one left untouched.
    EXPECT_EQ(FileBytes(F("job.est")), bytes_["J"]);
  }
  // A converted file replaces the older one: it takes its mode too.
  Make("old.est", 'O');
  ASSERT_EQ(chmod(F("old.est").c_str(), 0640), 0);
  script_.answers[kMsgEstConvertOld] = {kAnswerYes};
  script_.answers[kMsgSaveChanges] = {kAnswerNo};
  ASSERT_EQ(EstimateOpen(&doc_, F("old.est").c_str()), kDone);
  ASSERT_EQ(EstimateClose(&doc_), kDone);
  struct stat converted;
  ASSERT_EQ(stat(F("old.est").c_str(), &converted), 0);
  EXPECT_EQ(converted.st_mode & 07777, 0640u);

  for (mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    std::string fresh = F("fresh.est");
    // The file from the round before would keep its old mode, so it has to go first.
    std::remove(fresh.c_str());
    // The umask belongs to the whole process, so it is put back straight after the create, before
    // an assertion can leave the test.
    mode_t old = umask(mask);
    EstFileHandle* h = EstimateCreate(fresh);
    umask(old);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(EstFileClose(h, true), kDone);
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    // A new file starts from 0666 less the mask: 022 gives 0644, 002 gives 0664 and 077 gives
    // 0600.
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
  }
}

// Two programs opening names that give one backup name: the second is told
// the backup cannot be made (60) and the first one's backup stays its own.
TEST_F(BackupScenario, TwoProcessesNeverShareABackup) {
  Make("job.est", 'J');
  Make("job.dat", 'K');
  EstFileHandle* h = nullptr;
  // job.est and job.dat both lead to job.ebk. The handle stays open until the child has finished,
  // so the child meets a backup that is in use.
  ASSERT_EQ(EstFileOpen(F("job.est").c_str(), kEstOpenKeepBackup, OF_READWRITE, &h), kDone);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    EstFileHandle* other = nullptr;
    Code c = EstFileOpen(F("job.dat").c_str(), kEstOpenKeepBackup, OF_READWRITE, &other);
    // _exit skips the destructors and the test framework's own ending, so the child does not
    // remove the directory that the parent still uses. The exit code carries the result, as a
    // failed expectation in the child would not reach the parent.
    _exit(c == kEstBackupFailed && !other ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FileBytes(F("job.ebk")), bytes_["J"]);
  ASSERT_EQ(EstFileClose(h, false), kDone);
  // Once the first lets go, the other name may take the backup.
  ASSERT_EQ(EstFileOpen(F("job.dat").c_str(), kEstOpenKeepBackup, OF_READWRITE, &h), kDone);
  EXPECT_EQ(FileBytes(F("job.ebk")), bytes_["K"]);
  ASSERT_EQ(EstFileClose(h, false), kDone);
  // Both closes drop the backup, so job.ebk is missing from the listing. The extra parentheses
  // keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(Listing(), (std::map<std::string, std::string>{{"job.est", "J"}, {"job.dat", "K"}}));
}

}  // namespace

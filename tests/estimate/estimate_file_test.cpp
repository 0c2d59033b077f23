/*
 * Runs the estimate commands and the file chooser against real files in a temporary directory,
 * with the user's part played by hook functions. The hooks take their answers and file names from
 * a User and write down what was asked and shown, so a test scripts the User first, runs a
 * command, and then checks the returned code, that record and the contents on disk. A scripted
 * answer or name is used up when it is taken, which is why tests script it again before repeating
 * a command. The failure tests add a layer that makes a chosen write fail, and move that write
 * forward round by round until the command gets through.
 */
#include "estimate/estimate_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "estimate/choose_file.h"
#include "estimate/est_copy.h"
#include "estimate/estimate_file_hooks.h"
#include "estimate/item_old.h"
#include "estimate_files_fixture.h"
#include "platform/os/file_fault.h"
#include "platform/os/message_ids.h"
#include "store/item_cache.h"
#include "support/temp_dir.h"

namespace {

// The user, as the hooks meet them: scripted answers and file names, and a
// record of what was asked and shown.
struct User {
  std::map<Code, std::deque<int>> answers;  // per message; an empty queue declines
  std::deque<std::string> files;            // names the file dialog gives; empty: cancel
  std::vector<Code> asked;
  std::vector<Code> shown;
  std::vector<std::string> shownNames;
  int dialogs = 0;
  // Unlike the queues, this and the request stay set after use, so a repeated merge gets the same
  // reply without new scripting.
  bool mergeOk = false;
  MergeRequest merge{};
};

// Takes the next scripted answer for the message. Without one, the save question gives Cancel and
// other questions give No, so a test that expects kCancelled often just leaves the question
// unscripted and checks `asked` afterwards.
int Ask(void* ctx, uintptr_t, Code message, const char*, unsigned) {
  auto* u = static_cast<User*>(ctx);
  u->asked.push_back(message);
  // operator[] makes an empty queue for a message that was not scripted, and the next line returns
  // before front() could be called on it.
  auto& q = u->answers[message];
  if (q.empty()) return message == kMsgSaveChanges ? kAnswerCancel : kAnswerNo;
  int a = q.front();
  q.pop_front();
  return a;
}
// Both lists grow together, so the same index belongs to one message. Tests that clear only
// `shown` give up that pairing.
void Show(void* ctx, uintptr_t, Code code, const char* name) {
  static_cast<User*>(ctx)->shown.push_back(code);
  static_cast<User*>(ctx)->shownNames.push_back(name);
}
// Counts the dialog before looking for a name, so cancelled dialogs are counted too. The name is
// handed over as typed; adding an extension is left to the caller.
bool Dialog(void* ctx, uintptr_t, bool, char* name, size_t size, int, const char*) {
  auto* u = static_cast<User*>(ctx);
  ++u->dialogs;
  if (u->files.empty()) return false;
  TextCopy(name, size, u->files.front().c_str());
  u->files.pop_front();
  return true;
}
bool Merge(void* ctx, uintptr_t, MergeRequest* request) {
  auto* u = static_cast<User*>(ctx);
  // The request is overwritten as a whole, and only on acceptance; a cancelled dialog leaves the
  // caller's request as it was.
  if (u->mergeOk) *request = u->merge;
  return u->mergeOk;
}

class EstimateCommands : public testing::Test {
 protected:
  // The hooks are process-wide while user_ belongs to one test object, so they have to be pointed
  // at the new user_ before each test.
  void SetUp() override {
    g_hookEstimateAsk.Set(Ask, &user_);
    g_hookEstimateShowMessage.Set(Show, &user_);
    g_hookFileDialog.Set(Dialog, &user_);
    g_hookMergeDialog.Set(Merge, &user_);
    path_ = dir_.File("job.est");
  }
  // A test may end with its estimate open, on purpose or after a failed ASSERT. No is scripted for
  // both save questions because a temporary estimate asks a different one from a named file, and
  // an unscripted kMsgSaveChanges would cancel the close.
  void TearDown() override {
    if (doc_.handle) {
      user_.answers[kMsgSaveChanges] = {kAnswerNo};
      user_.answers[kMsgSaveTemporary] = {kAnswerNo};
      EXPECT_EQ(EstimateClose(&doc_), kDone);
    }
  }
  // job.est with three items.
  void MakeJob() {
    EstFileHandle* h = EstimateCreate(path_);
    // The quantities become 10, 11 and 12 for rows 0 to 2; later tests change one of them and look
    // for the old or new number.
    for (int i = 0; i < 3; ++i) ItemAppend(h, ItemMake("wall", 10 + i, 20));
    ASSERT_EQ(EstFileClose(h, true), kDone);
  }
  // Sets the quantity of item `row` of the open estimate, as the sheet does.
  void SetQuantity(int row, double q) {
    // The pointer leads into the cached record itself, so copying the item back is the whole edit:
    // no write call follows, and the commands must notice the change by themselves.
    uint8_t* rec = ItemCacheGet(doc_.handle, row);
    ASSERT_NE(rec, nullptr);
    EstItem it;
    std::memcpy(&it, rec, sizeof it);
    ItemSetField(&it, kOffQuantity, q);
    std::memcpy(rec, &it, sizeof it);
  }
  // Opens the file directly, without the commands, so no question is asked and no backup is made.
  // Call it after the estimate is closed, as a file that is already held cannot be opened again.
  // Gives -1 when the open fails; `row` must exist.
  double Quantity(const std::string& path, int row) {
    EstFileHandle* h = EstimateOpenPlain(path);
    double q = h ? ItemsRead(h)[static_cast<size_t>(row)].quantity : -1;
    if (h) EXPECT_EQ(EstFileClose(h, false), kDone);
    return q;
  }

  TempDir dir_;
  std::string path_;
  User user_;
  EstimateDoc doc_{};
};

TEST_F(EstimateCommands, OpenChangeCloseNoRestoresTheFileExactly) {
  MakeJob();
  // Read while the file is closed, so that the later comparison covers the whole file, byte for
  // byte, and not just its items.
  std::string before = FileBytes(path_);
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  EXPECT_STREQ(EstimateDisplayName(&doc_), path_.c_str());
  // Opening puts a backup beside the file, with the extension replaced: job.est gets job.ebk.
  // Closing with No puts the file back from it, and it must be gone afterwards.
  EXPECT_TRUE(FileThere(dir_.File("job.ebk")));
  SetQuantity(1, 99);
  user_.answers[kMsgSaveChanges] = {kAnswerNo};
  EXPECT_EQ(EstimateClose(&doc_), kDone);
  EXPECT_EQ(doc_.handle, nullptr);
  EXPECT_STREQ(EstimateDisplayName(&doc_), "");
  EXPECT_EQ(FileBytes(path_), before);
  EXPECT_FALSE(FileThere(dir_.File("job.ebk")));
}

// Save moves the point that No returns to. Row 0 starts at 10, is saved at 55 and then edited to
// 77; closing with No must give 55, neither the 10 from the open nor the dropped 77.
TEST_F(EstimateCommands, SaveThenChangeThenCloseNoHoldsTheSavedState) {
  MakeJob();
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  SetQuantity(0, 55);
  ASSERT_EQ(EstimateSave(&doc_, false), kDone);
  EXPECT_FALSE(EstFileIsChanged(doc_.handle));
  SetQuantity(0, 77);
  user_.answers[kMsgSaveChanges] = {kAnswerNo};
  ASSERT_EQ(EstimateClose(&doc_), kDone);
  EXPECT_EQ(Quantity(path_, 0), 55);
  ExpectFileSound(path_);
}

TEST_F(EstimateCommands, CloseYesCommitsAndCancelKeepsTheEstimateOpen) {
  MakeJob();
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  ASSERT_EQ(EstimateClose(&doc_), kDone) << "an unchanged estimate closes without a question";
  EXPECT_TRUE(user_.asked.empty());
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  SetQuantity(2, 5);
  user_.answers[kMsgSaveChanges] = {kAnswerCancel};
  EXPECT_EQ(EstimateClose(&doc_), kCancelled);
  // An ASSERT, because the steps below edit and close through this handle.
  ASSERT_NE(doc_.handle, nullptr);
  // The Cancel above was used up by the first close, so the second one needs an answer of its own.
  user_.answers[kMsgSaveChanges] = {kAnswerYes};
  EXPECT_EQ(EstimateClose(&doc_), kDone);
  EXPECT_EQ(Quantity(path_, 2), 5);
  // With nothing open, Close and Save report kAlreadyDone instead of an error, so a caller may
  // repeat them.
  EXPECT_EQ(EstimateClose(&doc_), kAlreadyDone);
  EXPECT_EQ(EstimateSave(&doc_, false), kAlreadyDone);
}

TEST_F(EstimateCommands, NewThenCloseNoDeletesTheTemporaryFile) {
  ASSERT_EQ(EstimateNew(&doc_), kDone);
  EXPECT_STREQ(EstimateDisplayName(&doc_), kUntitledName);
  // Copied into a string because the handle that gives the name is gone after the close, when the
  // file is looked for again.
  std::string temp = EstFileName(doc_.handle);
  EXPECT_TRUE(FileThere(temp));
  EXPECT_EQ(TableCount(doc_.handle, kTableLists, 48), 1);  // initialised
  ItemAppend(doc_.handle, ItemMake("new", 1, 1));
  // A new estimate lives in a temporary file and asks kMsgSaveTemporary on closing, not
  // kMsgSaveChanges.
  user_.answers[kMsgSaveTemporary] = {kAnswerNo};
  ASSERT_EQ(EstimateClose(&doc_), kDone);
  EXPECT_FALSE(FileThere(temp));
  EXPECT_TRUE(user_.shown.empty());
}

TEST_F(EstimateCommands, NewThenCloseYesSavesUnderTheChosenName) {
  ASSERT_EQ(EstimateNew(&doc_), kDone);
  std::string temp = EstFileName(doc_.handle);
  ItemAppend(doc_.handle, ItemMake("new", 4, 1));
  // Yes, but the dialog is cancelled: the estimate stays open.
  user_.answers[kMsgSaveTemporary] = {kAnswerYes};
  // No file name is scripted yet, so the dialog declines. That must stop the close as well, or the
  // items just entered would be lost.
  EXPECT_EQ(EstimateClose(&doc_), kCancelled);
  ASSERT_NE(doc_.handle, nullptr);
  user_.answers[kMsgSaveTemporary] = {kAnswerYes};
  user_.files = {dir_.File("kept")};  // ".est" is added
  ASSERT_EQ(EstimateClose(&doc_), kDone);
  EXPECT_FALSE(FileThere(temp));
  EXPECT_EQ(Quantity(dir_.File("kept.est"), 0), 4);
  ExpectFileSound(dir_.File("kept.est"));
}

TEST_F(EstimateCommands, SaveAsToTheEstimatesOwnNameOnlySaves) {
  MakeJob();
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  // Kept to tell a plain save from a copy: saving to another name ends with a different open file,
  // saving to the own name must keep this handle.
  EstFileHandle* before = doc_.handle;
  SetQuantity(0, 42);
  user_.files = {path_};
  // The chosen name exists, so the overwrite question comes even though the file is the estimate's
  // own.
  user_.answers[kMsgFileOverwrite] = {kAnswerYes};
  ASSERT_EQ(EstimateSave(&doc_, true), kDone);
  EXPECT_EQ(doc_.handle, before) << "no copy was made";
  EXPECT_EQ(user_.asked, std::vector<Code>{kMsgFileOverwrite});
  // Saved: the backup now holds the change too, so closing with No keeps it.
  SetQuantity(0, 1);
  user_.answers[kMsgSaveChanges] = {kAnswerNo};
  ASSERT_EQ(EstimateClose(&doc_), kDone);
  EXPECT_EQ(Quantity(path_, 0), 42);
}

TEST_F(EstimateCommands, SaveAsToAnotherNameCopiesAndPutsTheOldFileBack) {
  MakeJob();
  std::string before = FileBytes(path_);
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  SetQuantity(1, 66);
  std::string other = dir_.File("other.est");
  // An existing name: No declines and changes nothing.
  {
    EstFileHandle* h = EstimateCreate(other);
    ASSERT_EQ(EstFileClose(h, true), kDone);
  }
  std::string otherBytes = FileBytes(other);
  user_.files = {other};
  // The overwrite question has no scripted answer here, so Ask gives No.
  EXPECT_EQ(EstimateSave(&doc_, true), kCancelled);
  EXPECT_EQ(FileBytes(other), otherBytes);
  user_.files = {other};
  user_.answers[kMsgFileOverwrite] = {kAnswerYes};
  ASSERT_EQ(EstimateSave(&doc_, true), kDone);
  EXPECT_STREQ(EstimateDisplayName(&doc_), other.c_str());
  // Row 1 was changed to 66 before the save; that change goes to the copy only, and the old file
  // returns to its bytes from before the open.
  EXPECT_EQ(FileBytes(path_), before) << "the old file is as it was at open";
  EXPECT_FALSE(FileThere(dir_.File("job.ebk")));
  // The copy has no backup: edits stay even when closed with No.
  SetQuantity(2, 99);
  user_.answers[kMsgSaveChanges] = {kAnswerNo};
  ASSERT_EQ(EstimateClose(&doc_), kDone);
  EXPECT_EQ(Quantity(other, 1), 66);
  EXPECT_EQ(Quantity(other, 2), 99);
  ExpectFileSound(other);
}

TEST_F(EstimateCommands, OpeningAMissingFileAsksToCreateIt) {
  std::string fresh = dir_.File("fresh.est");
  user_.files = {fresh};
  // A null name skips the command-line step and goes straight to the file dialog.
  EXPECT_EQ(EstimateOpen(&doc_, nullptr), kCancelled);  // No
  EXPECT_FALSE(FileThere(fresh));
  EXPECT_EQ(user_.asked, std::vector<Code>{kMsgFileNotExist});
  // Typed without an extension this time; the display name checked below shows that ".est" was
  // added before the file was created.
  user_.files = {dir_.File("fresh")};
  user_.answers[kMsgFileNotExist] = {kAnswerYes};
  ASSERT_EQ(EstimateOpen(&doc_, nullptr), kDone);
  EXPECT_STREQ(EstimateDisplayName(&doc_), fresh.c_str());
  EXPECT_TRUE(TableExists(doc_.handle, kTableLists, kAssemblyListType));
  // A command-line name that cannot be opened goes to the dialog, here cancelled.
  EXPECT_EQ(EstimateOpen(&doc_, dir_.File("nowhere.est").c_str()), kCancelled);
  EXPECT_NE(doc_.handle, nullptr) << "a cancelled open keeps the open estimate";
}

// A command-line name another program holds goes to the file dialog, as
// any name that cannot be opened for reading and writing.
TEST_F(EstimateCommands, ACommandLineNameHeldElsewhereShowsTheDialog) {
  MakeJob();
  // This handle plays the other program: while it is open, the command cannot open the same file.
  EstFileHandle* other = EstimateOpenPlain(path_);
  ASSERT_NE(other, nullptr);
  // No file name is scripted, so the dialog is cancelled; the dialog count is what shows that it
  // was reached.
  EXPECT_EQ(EstimateOpen(&doc_, path_.c_str()), kCancelled);
  EXPECT_EQ(user_.dialogs, 1);
  EXPECT_TRUE(user_.shown.empty());
  ASSERT_EQ(EstFileClose(other, false), kDone);
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  // Still one, so the second open took the command-line name without a dialog.
  EXPECT_EQ(user_.dialogs, 1);
}

// File New without a usable temporary directory names the directory.
TEST_F(EstimateCommands, NewWithoutATemporaryDirectoryNamesIt) {
  const char* tmp = std::getenv("TMPDIR");
  // Copied at once, since the pointer from getenv may stop being valid when setenv changes the
  // variable.
  std::string saved = tmp ? tmp : "";
  std::string gone = dir_.File("gone");
  setenv("TMPDIR", gone.c_str(), 1);
  Code c = EstimateNew(&doc_);
  // The environment is shared by the whole test process, so it is put back before the checks.
  if (saved.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", saved.c_str(), 1);
  EXPECT_EQ(c, kEstOpenFailed);
  ASSERT_EQ(user_.shownNames.size(), 1u);
  EXPECT_EQ(user_.shownNames[0], gone);
}

TEST_F(EstimateCommands, FailuresAreShownWithTheirCode) {
  std::string junk = dir_.File("junk.est");
  ASSERT_EQ(FileWriteWhole(junk.c_str(), "not an estimate", 15), kFileOk);
  // The file exists and can be opened, so neither the dialog nor the create question comes up; its
  // contents are refused and the code is shown.
  EXPECT_EQ(EstimateOpen(&doc_, junk.c_str()), kEstInvalid);
  EXPECT_EQ(user_.shown, std::vector<Code>{kEstInvalid});
  EXPECT_EQ(doc_.handle, nullptr);
  EXPECT_EQ(EstimateMerge(&doc_), kMsgNeedEstimate);
  EXPECT_EQ(user_.shown.back(), kMsgNeedEstimate);
}

// A backup that cannot be made (the backup name is the file's own name).
TEST_F(EstimateCommands, NoBackupAsksAndOpensWithoutOne) {
  // The backup name is made by replacing the extension with .ebk, which for this file gives the
  // file itself.
  std::string name = dir_.File("job.ebk");
  {
    EstFileHandle* h = EstimateCreate(name);
    ItemAppend(h, ItemMake("a", 1, 1));
    ASSERT_EQ(EstFileClose(h, true), kDone);
  }
  EXPECT_EQ(EstimateOpen(&doc_, name.c_str()), kCancelled);
  EXPECT_EQ(user_.asked, std::vector<Code>{kMsgEstBackupFailed});
  user_.answers[kMsgEstBackupFailed] = {kAnswerYes};
  ASSERT_EQ(EstimateOpen(&doc_, name.c_str()), kDone);
  SetQuantity(0, 8);
  user_.answers[kMsgSaveChanges] = {kAnswerNo};
  ASSERT_EQ(EstimateClose(&doc_), kDone);
  EXPECT_EQ(Quantity(name, 0), 8) << "without a backup nothing is put back";
}

// Save As failing at every write of the new file: message 39, the open
// estimate and its name stay, no half-written copy is left, and the file is
// still put back exactly on close.
TEST_F(EstimateCommands, SaveAsFailingAtAnyWriteLosesNothing) {
  MakeJob();
  std::string before = FileBytes(path_);
  std::string other = dir_.File("copy.est");
  bool saved = false;
  // Moves the failing write one further each round until a save gets through. 400 is only a cap,
  // and the check after the loop fails if it is reached.
  for (long n = 0; n < 400 && !saved; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
    SetQuantity(0, 31);
    EstFileHandle* h = doc_.handle;
    user_.files = {other};
    // A round in which only the final save failed leaves copy.est behind, so the overwrite
    // question can come up in the next one. Assigning also replaces an answer that was left
    // unused.
    user_.answers[kMsgFileOverwrite] = {kAnswerYes};
    user_.shown.clear();
    FileFaultPlan plan;
    plan.failWriteAt = n;
    plan.sticky = true;
    // Installed after the open, because the layer affects only files opened later: the writes to
    // the new file can fail, while the estimate already open stays out of its reach.
    FileFaultInstall(plan);
    Code c = EstimateSave(&doc_, true);
    // Removed before the close, which has to write the old file back.
    FileFaultRemove();
    saved = c == kDone;
    if (!saved) {
      EXPECT_EQ(c, kMsgEstSaveFailed);
      EXPECT_EQ(user_.shown, std::vector<Code>{kMsgEstSaveFailed});
      // The same handle means the copy did not get finished, so the old name must still stand and
      // the partial file must be gone.
      if (doc_.handle == h) {
        EXPECT_STREQ(EstimateDisplayName(&doc_), path_.c_str());
        EXPECT_FALSE(FileThere(other));
      } else {
        // The copy was complete and became the open estimate; only the
        // final save failed.
        EXPECT_STREQ(EstimateDisplayName(&doc_), other.c_str());
      }
    }
    user_.answers[kMsgSaveChanges] = {kAnswerNo};
    ASSERT_EQ(EstimateClose(&doc_), kDone);
    // Holds in failed rounds and in the successful one alike: the change to 31 must not reach the
    // old file.
    EXPECT_EQ(FileBytes(path_), before);
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(Quantity(other, 0), 31);
}

// ---- Older files
// -----------------------------------------------------------------------------------------------------

// An older estimate: 440-byte items naming their supplier, a location list,
// and the version word 31.
void MakeOldFile(const std::string& path) {
  EstFileHandle* h = nullptr;
  ASSERT_EQ(EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h), kDone);
  int16_t north = EntryAdd(h, 48, "North", "Location");
  std::vector<uint8_t> items(2 * kOldItemSize, 0);
  for (int i = 0; i < 2; ++i) {
    uint8_t* o = items.data() + i * kOldItemSize;
    double q = 3 + i;
    std::memcpy(o + 36, &q, 8);
    std::memcpy(o + 44, "ft", 2);
    std::memcpy(o + 28, "5", 1);
    std::memcpy(o + 260, i ? "beam" : "post", 4);
    std::memcpy(o + kOldSupplierOffset, i ? "Acme" : "Bolt Co", i ? 4 : 7);
    std::memcpy(o + 402, &north, 2);
  }
  int32_t at = 0;
  ASSERT_EQ(RecordsAppend(h, kTableLists, kTypeItem, 2, items.data(), kOldItemSize, &at), kDone);
  // The file is closed before the version word is changed, because that is done with plain file
  // access beneath the estimate layer.
  ASSERT_EQ(EstFileClose(h, true), kDone);
  OsFile* f = nullptr;
  ASSERT_EQ(FileOpen(path.c_str(), OF_READWRITE, &f), kFileOk);
  int16_t word = 31;
  ASSERT_EQ(FileWriteAt(f, 6, &word, 2), kFileOk);
  FileClose(f);
}

TEST_F(EstimateCommands, AnOlderFileIsConvertedOnYesAndUntouchedOnNo) {
  MakeOldFile(path_);
  std::string before = FileBytes(path_);
  // The unscripted question gives No, and the open must stop before it has written a backup or
  // changed a byte.
  EXPECT_EQ(EstimateOpen(&doc_, path_.c_str()), kCancelled);
  EXPECT_EQ(user_.asked, std::vector<Code>{kMsgEstConvertOld});
  EXPECT_EQ(FileBytes(path_), before);
  EXPECT_FALSE(FileThere(dir_.File("job.ebk")));

  user_.answers[kMsgEstConvertOld] = {kAnswerYes};
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  EXPECT_STREQ(EstimateDisplayName(&doc_), path_.c_str());
  EXPECT_FALSE(EstFileState(doc_.handle) & kEstStateOld);
  std::vector<EstItem> items = ItemsRead(doc_.handle);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_STREQ(items[1].description, "beam");
  // The older item held just "5"; conversion pads the code to four digits.
  EXPECT_STREQ(items[1].itemCode, "0005");
  // The unary plus passes a plain value to the macro, which would otherwise bind a reference to
  // the field inside the record.
  EXPECT_EQ(+items[1].quantity, 4);
  // Code k of an item is an index into list 40 + k, so wbs[8] points into list 48 and wbs[5] into
  // list 45. The checks go through the names because the index numbers themselves carry no
  // meaning.
  EXPECT_EQ(EntryNameRead(doc_.handle, 48, items[0].wbs[8]), "North");
  // The older item held its supplier as text; conversion turns the text into an entry of list 45
  // and leaves its index in the item.
  EXPECT_EQ(EntryNameRead(doc_.handle, 45, items[0].wbs[5]), "Bolt Co");
  EXPECT_EQ(EntryNameRead(doc_.handle, 45, items[1].wbs[5]), "Acme");
  EXPECT_EQ(+items[0].wbs[6], 0);
  // No backup after a conversion; no file left behind.
  SetQuantity(0, 9);
  user_.answers[kMsgSaveChanges] = {kAnswerNo};
  ASSERT_EQ(EstimateClose(&doc_), kDone);
  EXPECT_EQ(Quantity(path_, 0), 9);
  EXPECT_FALSE(FileThere(dir_.File("job.ebk")));
  ExpectFileSound(path_);
}

// A conversion failing at any write: the older file stays exactly as it
// was, and neither the temporary copy nor the kept older file is left.
TEST_F(EstimateCommands, AConversionFailingAtAnyWriteLeavesTheOlderFile) {
  // The estimate and TMPDIR share this otherwise empty directory, so one listing shows a leftover
  // of either kind.
  std::string work = dir_.File("work");
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  path_ = work + "/job.est";
  MakeOldFile(path_);
  std::string before = FileBytes(path_);
  const char* tmp = std::getenv("TMPDIR");
  std::string savedTmp = tmp ? tmp : "";
  setenv("TMPDIR", work.c_str(), 1);
  bool converted = false;
  for (long n = 0; n < 400 && !converted; ++n) {
    SCOPED_TRACE(n);
    user_.answers[kMsgEstConvertOld] = {kAnswerYes};
    FileFaultPlan plan;
    plan.failWriteAt = n;
    plan.sticky = true;
    // Installed before the open, as the conversion happens inside it and its writes are the ones
    // to fail.
    FileFaultInstall(plan);
    Code c = EstimateOpen(&doc_, path_.c_str());
    FileFaultRemove();
    converted = c == kDone;
    if (!converted) {
      EXPECT_EQ(doc_.handle, nullptr);
      EXPECT_EQ(FileBytes(path_), before);
      std::vector<std::string> left;
      for (const auto& e : std::filesystem::directory_iterator(work)) left.push_back(e.path().filename());
      // The exact list also rules out a backup, not just the temporary copy.
      EXPECT_EQ(left, std::vector<std::string>{"job.est"});
    }
  }
  if (savedTmp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", savedTmp.c_str(), 1);
  EXPECT_TRUE(converted);
  // The successful round leaves the estimate open, so its items can be read here; TearDown closes
  // it.
  EXPECT_EQ(ItemsRead(doc_.handle).size(), 2u);
}

// ---- Merge
// -----------------------------------------------------------------------------------------------------------

TEST_F(EstimateCommands, MergeItemsOnlyFindsLocationsByName) {
  std::string other = dir_.File("part.est");
  {
    EstFileHandle* h = EstimateCreate(other);
    EntryAdd(h, 48, "Roof");
    EstItem it = ItemMake("shingles", 30, 15);
    // A new estimate already has one entry in list 48, so "Roof" becomes 1 and "Attic" 2 here,
    // while "Attic" is 1 in the open estimate. Copying the code unchanged would point the item at
    // the wrong entry.
    it.wbs[8] = EntryAdd(h, 48, "Attic");
    ItemAppend(h, it);
    ASSERT_EQ(EstFileClose(h, true), kDone);
  }
  std::string otherBytes = FileBytes(other);
  MakeJob();
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  int16_t attic = EntryAdd(doc_.handle, 48, "Attic");
  EXPECT_EQ(EstimateMerge(&doc_), kCancelled);  // the dialog is cancelled
  user_.mergeOk = true;
  // Given without the extension, which the merge has to add to find part.est.
  TextCopy(user_.merge.name, sizeof user_.merge.name, dir_.File("part").c_str());
  user_.merge.parts = kCopyItems;
  ASSERT_EQ(EstimateMerge(&doc_), kDone);
  std::vector<EstItem> items = ItemsRead(doc_.handle);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_STREQ(items[3].description, "shingles");
  EXPECT_EQ(+items[3].wbs[8], attic);
  // The initial entry and "Attic", the same two as before the merge.
  EXPECT_EQ(TableCount(doc_.handle, kTableLists, 48), 2) << "\"Roof\" is not used by the items";
  EXPECT_EQ(FileBytes(other), otherBytes);
}

// Everything a merge may change in an estimate, as text.
std::string EstimateSnapshot(EstFileHandle* h) {
  std::string out;
  for (int16_t type : {int16_t{16}, int16_t{20}, int16_t{21}, int16_t{64}}) {
    // The sizes must agree with the records stored under these types; the fixture writes 88, 144
    // and 48 bytes for types 20, 21 and 64. Records go in as raw bytes, so the result is fit for
    // comparing, not for printing.
    size_t size = type == 16 ? 400 : type == 20 ? 88 : type == 21 ? 144 : 48;
    for (const std::string& r : RecordsBytes(h, type, size)) out += std::to_string(type) + ":" + r + "\n";
  }
  for (int16_t list = kFirstListType; list <= kLastListType; ++list) {
    // A missing list leaves no line while an empty one does, so a list that a failed merge created
    // and left behind shows up as a difference.
    if (!TableExists(h, kTableLists, list)) continue;
    out += "list " + std::to_string(list) + " " + ListNameRead(h, list) + ":";
    for (int32_t i = 0; i < TableCount(h, kTableLists, list); ++i) out += EntryNameRead(h, list, i) + ",";
    out += "\n";
  }
  const uint8_t* info = EstimateInfoRead(h);
  out += std::string(reinterpret_cast<const char*>(info), kEstInfoSize);
  return out;
}

// A merge failing at any one write is taken back whole: the open estimate
// holds exactly what it held before, and a later merge works.
TEST_F(EstimateCommands, AMergeFailingPartWayIsTakenBack) {
  std::string other = dir_.File("part.est");
  {
    EstFileHandle* h = EstimateCreate(other);
    // The fixed seed gives the same source contents on each run, so the write numbers below keep
    // their meaning.
    EstimateFillRandom(h, 7);
    ASSERT_EQ(EstFileClose(h, true), kDone);
  }
  MakeJob();
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  EntryAdd(doc_.handle, 48, "Attic");
  ASSERT_EQ(EstFileCommit(doc_.handle), kDone);
  std::string before = EstimateSnapshot(doc_.handle);
  user_.mergeOk = true;
  TextCopy(user_.merge.name, sizeof user_.merge.name, other.c_str());
  user_.merge.parts = kCopyAll;
  bool merged = false;
  long failures = 0;
  for (long n = 0; n < 2000 && !merged; ++n) {
    SCOPED_TRACE(n);
    user_.shown.clear();
    // The layer reaches files opened after it: reopen the open estimate under it.
    ASSERT_EQ(EstFileClose(doc_.handle, true), kDone);
    FileFaultPlan plan;
    plan.failWriteAt = n;
    FileFaultInstall(plan);
    // Only the handle is replaced; the rest of doc_ stays from the first open, so the merge still
    // sees the same open estimate.
    ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_READWRITE, &doc_.handle), kDone);
    Code c = EstimateMerge(&doc_);
    // Writes are counted from 0 in the plan, so write n was reached once the count is above n:
    // with n = 5, the sixth write makes this true. Read while the layer is still installed.
    bool failedWrite = FileFaultCountsGet().writes > n;
    FileFaultRemove();
    // kDone alone is not enough to end the loop; the round must also have passed without reaching
    // the planned failure.
    merged = c == kDone && !failedWrite;
    if (c == kDone) continue;
    ++failures;
    EXPECT_EQ(user_.shown.size(), 1u);
    EXPECT_EQ(EstimateSnapshot(doc_.handle), before);
  }
  EXPECT_TRUE(merged);
  // Guards the test itself: without a fair number of failed rounds, the checks in the loop would
  // have proved little.
  EXPECT_GT(failures, 10);
  EXPECT_NE(EstimateSnapshot(doc_.handle), before);
}

TEST_F(EstimateCommands, MergeFromAnOlderFileConvertsItsItemsWhenAsked) {
  std::string old = dir_.File("old.est");
  MakeOldFile(old);
  MakeJob();
  ASSERT_EQ(EstimateOpen(&doc_, path_.c_str()), kDone);
  user_.mergeOk = true;
  TextCopy(user_.merge.name, sizeof user_.merge.name, old.c_str());
  user_.merge.parts = kCopyAll;
  EXPECT_EQ(EstimateMerge(&doc_), kCancelled);
  // Still the three items of job.est, so declining the conversion merged nothing.
  EXPECT_EQ(TableCount(doc_.handle, kTableLists, kTypeItem), 3);
  user_.answers[kMsgEstConvertOld] = {kAnswerYes};
  ASSERT_EQ(EstimateMerge(&doc_), kDone);
  std::vector<EstItem> items = ItemsRead(doc_.handle);
  // The three own items come first, so the older file's "post" is row 3 and "beam" row 4.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_STREQ(items[4].description, "beam");
  EXPECT_EQ(EntryNameRead(doc_.handle, 48, items[4].wbs[8]), "North");
  EXPECT_EQ(EntryNameRead(doc_.handle, 45, items[4].wbs[5]), "Acme");
}

TEST(ChooseFile, AddsTheExtensionAndTellsWhetherTheFileExists) {
  TempDir dir;
  std::string there = dir.File("a.est");
  ASSERT_EQ(FileWriteWhole(there.c_str(), "x", 1), kFileOk);
  User user;
  // This test has no fixture, so it installs the one hook it needs for its own local user.
  g_hookFileDialog.Set(Dialog, &user);
  // When opening, an existing file is the plain success and a missing one is reported; when saving
  // it is the other way round. An extension already typed is kept, and kFilterAll adds none, so
  // "a" counts as missing although a.est is there.
  const struct {
    bool save;
    std::string typed;
    int filter;
    Code code;
    std::string name;
  } cases[] = {
      {false, dir.File("a"), kFilterEstimates, kTrue, there},
      {false, dir.File("b"), kFilterEstimates, kChooseMissing, dir.File("b.est")},
      {true, dir.File("a"), kFilterEstimates, kChooseExists, there},
      {true, dir.File("b.txt"), kFilterEstimates, kTrue, dir.File("b.txt")},
      {false, dir.File("a"), kFilterAll, kChooseMissing, dir.File("a")},
  };
  for (const auto& c : cases) {
    user.files = {c.typed};
    char name[256] = "";
    EXPECT_EQ(ChooseFile(0, c.save, name, sizeof name, c.filter), c.code) << c.typed;
    EXPECT_EQ(std::string(name), c.name);
  }
  char name[256] = "start";
  // The last case used up the only scripted name, so the dialog declines.
  EXPECT_EQ(ChooseFile(0, false, name, sizeof name, kFilterEstimates), 0);  // cancelled
  // `user` ends with this function, so the hook must not keep pointing at it.
  g_hookFileDialog.Reset();
}

}  // namespace

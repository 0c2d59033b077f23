/*
 * Exercises file handles, whole-file operations, locks, side files and backups against real files
 * in a temporary folder. The fixture supplies paths and a way to look at the disk without going
 * through the handles under test. Several tests install a fault plan first, then check which
 * operation fails or what a simulated power loss leaves behind. That plan is shared by the whole
 * process, so the fixture removes it after each test.
 */
#include "platform/os/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/core_init.h"
#include "platform/os/file_backup.h"
#include "platform/os/file_fault.h"
#include "platform/os/mem.h"
#include "support/temp_dir.h"

namespace {

class File : public testing::Test {
 protected:
  // Runs even when an assertion ended the test early, so a fault plan cannot leak into the next
  // one.
  void TearDown() override {
    FileFaultRemove();
    CoreInit();
  }

  std::string Path(const char* name) { return dir_.File(name); }
  // Reads through a plain stream, which neither takes the handle's lock nor counts in the fault
  // layer, so it also works while a test holds the file open. A missing file gives an empty
  // string; tests that care about the difference also call FileExists.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream is flushed and closed at the end of the statement, so the data is in the
  // file before the next step. Old content is replaced.
  static void Put(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }
  // Opens, writes `data` at `offset` and optionally commits; returns the open handle.
  OsFile* OpenWrite(const std::string& path, unsigned style) {
    OsFile* f = nullptr;
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // Callers therefore check the handle themselves before using it.
    EXPECT_EQ(FileOpen(path.c_str(), style, &f), kFileOk);
    return f;
  }

  TempDir dir_;
};

TEST_F(File, ReadWriteSeek) {
  OsFile* f = OpenWrite(Path("a.est"), OF_CREATE | OF_READWRITE);
  ASSERT_TRUE(f);
  EXPECT_EQ(FileWrite(f, "TvkF", 4), kFileOk);
  EXPECT_EQ(FileWriteAt(f, 10, "xy", 2), kFileOk);  // grows with a hole
  int64_t size = 0;
  EXPECT_EQ(FileSize(f, &size), kFileOk);
  // Two bytes at offset 10 make 12 in total; bytes 4 to 9 were never written and read back as
  // zero.
  EXPECT_EQ(size, 12);
  char buf[12];
  EXPECT_EQ(FileReadAt(f, 0, buf, 12), kFileOk);
  EXPECT_EQ(std::string(buf, 4), "TvkF");
  EXPECT_EQ(buf[5], 0);
  size_t got = 99;
  // Only bytes 8 to 11 exist, so a request for 10 is reported as short with 4 delivered. Starting
  // `got` at 99 shows that the call sets it.
  EXPECT_EQ(FileReadAt(f, 8, buf, 10, &got), kFileShortRead);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(FileSeek(f, 10), kFileOk);
  EXPECT_EQ(FileRead(f, buf, 2), kFileOk);
  // The sequential read moved the position from 10 to 12.
  EXPECT_EQ(FileTell(f), 12);
  EXPECT_EQ(FileTruncate(f, 4), kFileOk);
  EXPECT_EQ(FileCommit(f), kFileOk);
  EXPECT_STREQ(FilePath(f), Path("a.est").c_str());
  FileClose(f);
  EXPECT_EQ(Contents(Path("a.est")), "TvkF");
}

TEST_F(File, OpenStatuses) {
  OsFile* f = nullptr;
  EXPECT_EQ(FileOpen(Path("missing.est").c_str(), OF_READWRITE, &f), kFileNotFound);
  EXPECT_EQ(f, nullptr);
  // OF_CREATE makes the file but not the folders leading to it.
  EXPECT_EQ(FileOpen(Path("no/dir/x.est").c_str(), OF_CREATE | OF_READWRITE, &f), kFileNotFound);
  EXPECT_EQ(FileOpen(Path("missing.est").c_str(), OF_EXIST, &f), kFileNotFound);
  Put(Path("here.est"), "x");
  EXPECT_EQ(FileOpen(Path("here.est").c_str(), OF_EXIST, &f), kFileOk);
  // OF_EXIST only asks whether the file is there: success gives no handle, so there is nothing to
  // close.
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(FileOpen("", OF_READ, &f), kFileBadArgument);
}

// The second opener fails at once and changes nothing: OF_CREATE must not
// truncate a file someone else holds.
TEST_F(File, ExclusiveLockComesFirst) {
  Put(Path("job.est"), "committed data");
  OsFile* holder = OpenWrite(Path("job.est"), OF_READWRITE);
  ASSERT_TRUE(holder);
  OsFile* other = nullptr;
  EXPECT_EQ(FileOpen(Path("job.est").c_str(), OF_CREATE | OF_READWRITE, &other), kFileLocked);
  EXPECT_EQ(FileOpen(Path("job.est").c_str(), OF_READWRITE, &other), kFileLocked);
  // A holder with write access shuts out readers too. The lock belongs to the handle and not to
  // the process, since both opens happen in this one.
  EXPECT_EQ(FileOpen(Path("job.est").c_str(), OF_READ, &other), kFileLocked);
  EXPECT_EQ(Contents(Path("job.est")), "committed data");
  FileClose(holder);
  EXPECT_EQ(FileOpen(Path("job.est").c_str(), OF_READWRITE, &other), kFileOk);
  FileClose(other);
}

TEST_F(File, ReadOnlyStyleNeverWrites) {
  Put(Path("r.est"), "abc");
  OsFile* a = nullptr;
  OsFile* b = nullptr;
  ASSERT_EQ(FileOpen(Path("r.est").c_str(), OF_READ, &a), kFileOk);
  ASSERT_EQ(FileOpen(Path("r.est").c_str(), OF_READ, &b), kFileOk);  // readers share
  EXPECT_EQ(FileWriteAt(a, 0, "z", 1), kFileDenied);
  EXPECT_EQ(FileTruncate(a, 0), kFileDenied);
  // Nothing can be pending on a read-only handle, so committing it succeeds, unlike the write and
  // the truncation.
  EXPECT_EQ(FileCommit(a), kFileOk);
  OsFile* w = nullptr;
  // Readers share among themselves but keep a writer out until the last of them closes.
  EXPECT_EQ(FileOpen(Path("r.est").c_str(), OF_READWRITE, &w), kFileLocked);
  FileClose(a);
  FileClose(b);
  EXPECT_EQ(Contents(Path("r.est")), "abc");
}

TEST_F(File, WholeFileOperations) {
  std::string p = Path("Tarvik.ini");
  EXPECT_EQ(FileWriteWhole(p.c_str(), "[Tarvik2]\n", 10), kFileOk);
  // Shorter than the first text on purpose: 4 bytes over 10 would leave a tail behind if the old
  // file were merely overwritten.
  EXPECT_EQ(FileWriteWhole(p.c_str(), "[x]\n", 4), kFileOk);
  EXPECT_EQ(Contents(p), "[x]\n");
  EXPECT_FALSE(FileExists((p + ".new~").c_str()));
  char* data = nullptr;
  size_t size = 0;
  // The limit of 2 cuts the content and is not an error. A terminator follows the two bytes, which
  // is why the result can be compared as a C string.
  EXPECT_EQ(FileReadWhole(p.c_str(), 2, &data, &size), kFileOk);
  EXPECT_EQ(size, 2u);
  EXPECT_STREQ(data, "[x");
  MemFree(data);
  EXPECT_EQ(FileReadWhole(Path("none").c_str(), 10, &data, &size), kFileNotFound);
  // `data` still held the freed pointer before this call, so null here proves that a failed read
  // clears it.
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(FileCopy(p.c_str(), Path("copy.ini").c_str()), kFileOk);
  EXPECT_EQ(Contents(Path("copy.ini")), "[x]\n");
  EXPECT_EQ(FileRename(Path("copy.ini").c_str(), Path("moved.ini").c_str()), kFileOk);
  EXPECT_TRUE(FileExists(Path("moved.ini").c_str()));
  EXPECT_EQ(FileDelete(Path("moved.ini").c_str()), kFileOk);
  EXPECT_EQ(FileDelete(Path("moved.ini").c_str()), kFileNotFound);
}

// A backup is made from the locked handle, and restored into it.
TEST_F(File, BackupThroughTheHandle) {
  Put(Path("job.est"), std::string(100000, 'a'));
  OsFile* f = OpenWrite(Path("job.est"), OF_READWRITE);
  ASSERT_TRUE(f);
  EXPECT_EQ(FileCopyFrom(f, Path("job.ebk").c_str()), kFileOk);
  // Grows the file to 200004 bytes, so the restore has to shorten it as well as rewrite it. The
  // handle, and with it the lock, stays open from backup to restore.
  EXPECT_EQ(FileWriteAt(f, 200000, "tail", 4), kFileOk);
  EXPECT_EQ(FileCopyInto(Path("job.ebk").c_str(), f), kFileOk);
  FileClose(f);
  EXPECT_EQ(Contents(Path("job.est")), std::string(100000, 'a'));
}

TEST_F(File, OutOfMemoryLeaksNothing) {
  Put(Path("m.est"), "x");
  long blocks = MemLiveBlocks();
  // The refused allocation comes one later in each round. Both results are accepted, because an
  // open that needs fewer allocations than that succeeds.
  for (long n = 0; n < 3; ++n) {
    MemFailAfter(n);
    OsFile* f = nullptr;
    FileStatus st = FileOpen(Path("m.est").c_str(), OF_READWRITE, &f);
    // Switched off before anything else, since the second open below has to succeed.
    MemFailOff();
    if (st == kFileOk) {
      FileClose(f);
    } else {
      EXPECT_EQ(st, kFileNoMemory);
      // The lock went with the failed open.
      ASSERT_EQ(FileOpen(Path("m.est").c_str(), OF_READWRITE, &f), kFileOk);
      FileClose(f);
    }
  }
  EXPECT_EQ(MemLiveBlocks(), blocks);
}

TEST_F(File, FaultsFailTheChosenOperation) {
  FileFaultPlan plan;
  // Operations are counted from zero, so 1 hits the second write; the first and third go through.
  plan.failWriteAt = 1;
  plan.status = kFileNoSpace;
  FileFaultInstall(plan);
  OsFile* f = OpenWrite(Path("f.est"), OF_CREATE | OF_READWRITE);
  ASSERT_TRUE(f);
  EXPECT_EQ(FileWriteAt(f, 0, "a", 1), kFileOk);
  EXPECT_EQ(FileWriteAt(f, 1, "b", 1), kFileNoSpace);
  EXPECT_EQ(FileWriteAt(f, 2, "c", 1), kFileOk);  // not sticky
  FileClose(f);

  // Starting from an empty plan drops the write fault and its status. The reads below then fail
  // with kFileIoError, which is what a plan without a chosen status gives.
  plan = {};
  plan.failReadAt = 0;
  plan.sticky = true;
  FileFaultInstall(plan);
  f = OpenWrite(Path("f.est"), OF_READWRITE);
  char c;
  EXPECT_EQ(FileReadAt(f, 0, &c, 1), kFileIoError);
  EXPECT_EQ(FileReadAt(f, 0, &c, 1), kFileIoError);
  // Refused reads are counted like the others.
  EXPECT_EQ(FileFaultCountsGet().reads, 2);
  FileClose(f);
  // Whole-file writes go through the layer too.
  plan = {};
  plan.failRenameAt = 0;
  FileFaultInstall(plan);
  Put(Path("w.ini"), "old");
  // The new content goes to a side file that is renamed over the target. With the rename refused,
  // the old text must survive and the side file must be gone.
  EXPECT_EQ(FileWriteWhole(Path("w.ini").c_str(), "new", 3), kFileIoError);
  EXPECT_EQ(Contents(Path("w.ini")), "old");
  EXPECT_FALSE(FileExists(Path("w.ini.new~").c_str()));
}

TEST_F(File, PowerLossKeepsOnlyCommittedWrites) {
  // An empty plan fails nothing, but the layer has to be in place before the opens to know what to
  // undo at the power loss.
  FileFaultInstall({});
  Put(Path("old.est"), "0123456789");
  OsFile* f = OpenWrite(Path("old.est"), OF_READWRITE);
  OsFile* g = OpenWrite(Path("new.est"), OF_CREATE | OF_READWRITE);
  OsFile* h = OpenWrite(Path("kept.est"), OF_CREATE | OF_READWRITE);
  ASSERT_TRUE(f && g && h);
  EXPECT_EQ(FileWriteAt(f, 2, "ab", 2), kFileOk);
  EXPECT_EQ(FileCommit(f), kFileOk);
  // Comes after the commit, so it is undone: 0123456789 with ab committed at offset 2 ends as
  // 01ab456789, without ZZ or grow.
  EXPECT_EQ(FileWriteAt(f, 0, "ZZ", 2), kFileOk);     // lost
  EXPECT_EQ(FileWriteAt(f, 10, "grow", 4), kFileOk);  // lost
  EXPECT_EQ(FileWriteAt(g, 0, "never", 5), kFileOk);  // the whole file is lost
  EXPECT_EQ(FileWriteAt(h, 0, "kept", 4), kFileOk);
  EXPECT_EQ(FileCommit(h), kFileOk);
  EXPECT_EQ(FileTruncate(h, 1), kFileOk);  // lost
  FileFaultPowerLoss();
  // Closing is all that is left to do with a handle after the loss; writes and commits on it fail.
  EXPECT_EQ(FileWriteAt(f, 0, "x", 1), kFileIoError);  // the handles died with the machine
  EXPECT_EQ(FileCommit(f), kFileIoError);
  FileClose(f);
  FileClose(g);
  FileClose(h);
  EXPECT_EQ(Contents(Path("old.est")), "01ab456789");
  EXPECT_FALSE(FileExists(Path("new.est").c_str()));
  EXPECT_EQ(Contents(Path("kept.est")), "kept");
}

TEST_F(File, PowerLossUndoesTruncationByCreate) {
  // Written before the layer is installed, so this text counts as what the disk already holds. The
  // create empties the file, and since neither that nor the write is committed, both are undone.
  // Closing does not commit.
  Put(Path("t.est"), "precious");
  FileFaultInstall({});
  OsFile* f = OpenWrite(Path("t.est"), OF_CREATE | OF_READWRITE);
  ASSERT_TRUE(f);
  EXPECT_EQ(FileWriteAt(f, 0, "new", 3), kFileOk);
  FileClose(f);  // closed without a commit
  FileFaultPowerLoss();
  EXPECT_EQ(Contents(Path("t.est")), "precious");
}

// ---- Names that are not plain files, fresh names, locks, backups ----

TEST_F(File, NamesThatAreNotPlainFiles) {
  std::string victim = Path("victim");
  Put(victim, "v");
  std::string link = Path("link");
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  std::string dangling = Path("dangling");
  ASSERT_EQ(symlink(Path("nowhere").c_str(), dangling.c_str()), 0);
  std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    unsigned style;
    FileStatus status;
  } cases[] = {
      {link, OF_CREATE | OF_READWRITE, kFileNotPlain},  // a new file is never written through a link
      {dangling, OF_CREATE | OF_READWRITE, kFileNotPlain},
      {link, OF_OPEN_ALWAYS, kFileNotPlain},
      {victim, OF_CREATE | OF_CREATE_NEW | OF_READWRITE, kFileExists},
      {dir_.path(), OF_READ, kFileNotPlain},
      {fifo, OF_READ, kFileNotPlain},  // and never waits for a writer
      {fifo, OF_READWRITE, kFileNotPlain},
      {link, OF_READWRITE, kFileOk},  // an existing file is opened through the user's link
  };
  for (const auto& c : cases) {
    OsFile* f = nullptr;
    // Cleared for each row so that the status read below comes from this open and not from the row
    // before.
    FileLastFailureClear();
    EXPECT_EQ(FileOpen(c.path.c_str(), c.style, &f), c.status) << c.path << " " << c.style;
    EXPECT_EQ(FileLastFailure(), c.status) << c.path;
    FileClose(f);
  }
  EXPECT_EQ(Contents(victim), "v");
  // The refused create must not have made the target of the dangling link.
  EXPECT_FALSE(FileExists(Path("nowhere").c_str()));
  // Walks the statuses by number, so kFileNameTooLong has to remain the last one for a new status
  // to be covered.
  for (int st = kFileOk; st <= kFileNameTooLong; ++st) EXPECT_STRNE(FileStatusText(FileStatus(st)), "");
}

TEST_F(File, FreshSideNamesAndRenamesThatNeverReplace) {
  std::string base = Path("job.ebk");
  char a[4300], b[4300];
  OsFile* fa = nullptr;
  OsFile* fb = nullptr;
  ASSERT_EQ(FileSideCreate(base.c_str(), ".new~", a, sizeof a, &fa), kFileOk);
  ASSERT_EQ(FileSideCreate(base.c_str(), ".new~", b, sizeof b, &fb), kFileOk);
  // Both side files exist at once for the same base and suffix, so the second call had to find
  // another name.
  EXPECT_STRNE(a, b);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // shared prefix also puts the side file in the folder of its base.
  EXPECT_EQ(std::string(a).rfind(base + ".", 0), 0u);
  FileClose(fa);
  FileClose(fb);
  Put(base, "kept");
  // A refused rename leaves the source where it was, which the next rename depends on.
  EXPECT_EQ(FileRenameNew(a, base.c_str()), kFileExists);
  EXPECT_EQ(Contents(base), "kept");
  EXPECT_EQ(FileRenameNew(a, Path("free").c_str()), kFileOk);
  EXPECT_TRUE(FileExists(Path("free").c_str()));
}

// A lock file another process holds: the wait ends with kFileLocked, and
// succeeds once the holder lets go.
TEST_F(File, LockWaitAcrossProcesses) {
  std::string lock = Path(".x.lock");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child takes the lock, reports through the pipe and holds on for 400 ms. The parent waits
  // for that byte, so its 50 ms wait falls within the hold and fails, while the 5000 ms wait
  // outlasts it.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    OsFile* held = nullptr;
    if (FileLockWait(lock.c_str(), 1000, &held) != kFileOk) _exit(1);
    (void)!write(ready[1], "x", 1);
    usleep(400 * 1000);
    // Ending the process closes the descriptor and so frees the lock. _exit skips destructors and
    // test reporting, which belong to the parent.
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  OsFile* f = nullptr;
  EXPECT_EQ(FileLockWait(lock.c_str(), 50, &f), kFileLocked);
  EXPECT_EQ(FileLockWait(lock.c_str(), 5000, &f), kFileOk);
  FileClose(f);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(File, BackupsAreHeldCopiesWithTheFilesMode) {
  std::string est = Path("job.est");
  Put(est, "first");
  ASSERT_EQ(chmod(est.c_str(), 0640), 0);
  OsFile* src = OpenWrite(est, OF_READWRITE);
  OsFile* lock = nullptr;
  std::string backup = Path("job.ebk");
  ASSERT_EQ(FileBackupTake(src, backup.c_str(), &lock), kFileOk);
  EXPECT_EQ(Contents(backup), "first");
  struct stat st;
  ASSERT_EQ(stat(backup.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits, the part set by chmod above.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  OsFile* second = nullptr;
  EXPECT_EQ(FileBackupTake(src, backup.c_str(), &second), kFileLocked) << "held by the first";
  EXPECT_EQ(second, nullptr);
  ASSERT_EQ(FileWriteAt(src, 0, "SECOND", 6), kFileOk);
  // Takes the address of the lock because the handle is exchanged for one on the new copy.
  ASSERT_EQ(FileBackupRefresh(src, &lock), kFileOk);
  EXPECT_EQ(Contents(backup), "SECOND");
  EXPECT_EQ(FileBackupTake(src, backup.c_str(), &second), kFileLocked) << "the lock moved to the new copy";
  // Written after the refresh, so the backup does not have it and the restore brings back SECOND.
  ASSERT_EQ(FileWriteAt(src, 0, "third!", 6), kFileOk);
  FileClose(src);
  // Differs from the 0640 that the backup was made with, so the check below can tell which of the
  // two modes the restore keeps.
  ASSERT_EQ(chmod(est.c_str(), 0600), 0);
  ASSERT_EQ(FileBackupRestore(&lock, est.c_str()), kFileOk);
  // The restore uses up both the lock and the backup file, leaving the caller nothing to close.
  EXPECT_EQ(lock, nullptr);
  EXPECT_EQ(Contents(est), "SECOND");
  ASSERT_EQ(stat(est.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "the mode the file has now";
  EXPECT_FALSE(FileExists(backup.c_str()));
}

}  // namespace

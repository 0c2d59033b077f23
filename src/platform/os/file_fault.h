// A file layer for tests that fails chosen operations and can "lose power".
//
// Installed with FileFaultInstall, it wraps the POSIX layer for every file
// opened afterwards. Counting starts at installation: failReadAt = 2 fails the
// third read (of any file). With `sticky` set, every later operation of that
// kind fails too, as on a full disk.
//
// FileFaultPowerLoss drops every write made since each file's last commit (a
// file created and never committed disappears) and leaves every handle opened
// under the layer dead: each further operation on it fails with kFileIoError,
// as if the process had died with the machine. Only FileClose still works.
#pragma once

#include "platform/os/file.h"

struct FileFaultPlan {
  long failOpenAt = -1;
  long failReadAt = -1;
  long failWriteAt = -1;
  long failCommitAt = -1;
  long failRenameAt = -1;
  bool sticky = false;
  FileStatus status = kFileIoError;  // what a failed operation returns
};

struct FileFaultCounts {
  long opens, reads, writes, commits, renames;
};

void FileFaultInstall(const FileFaultPlan& plan);
// Restores the POSIX layer and forgets every record of uncommitted writes.
void FileFaultRemove();
void FileFaultPowerLoss();
FileFaultCounts FileFaultCountsGet();

#include "platform/os/file_backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/os/file_impl.h"

namespace {

// True when the file `f` is still the one `path` names (a lock on a file
// that was renamed away or deleted holds nothing).
bool StillAt(const OsFile* f, const char* path) {
  struct stat held, now;
  return fstat(f->fd, &held) == 0 && lstat(path, &now) == 0 && held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

// Writes a copy of `src` under a fresh name beside `path` and renames it
// over `path`; *copy is the new file, open and locked, named `path`.
FileStatus CopyOver(OsFile* src, const char* path, OsFile** copy) {
  *copy = nullptr;
  char side[4300];
  OsFile* out = nullptr;
  if (FileStatus st = FileSideCreate(path, ".new~", side, sizeof side, &out); st != kFileOk) return st;
  const FileOps* ops = FileOpsCurrent();
  int64_t size = 0;
  FileStatus st = FileSize(src, &size);
  if (st == kFileOk) st = FileCopyContents(src, out, size);
  struct stat like;
  if (st == kFileOk && fstat(src->fd, &like) == 0) FileModeCopy(out, like.st_mode, static_cast<long>(like.st_gid));
  if (st == kFileOk) st = FileCommit(out);
  if (st == kFileOk) st = FileFailureNote(ops->rename(side, path));
  if (st == kFileOk && !FilePathSet(out, path)) st = kFileNoMemory;
  if (st != kFileOk) {
    FileClose(out);
    ops->remove(side);
    return st;
  }
  *copy = out;
  return kFileOk;
}

}  // namespace

FileStatus FileBackupTake(OsFile* src, const char* path, OsFile** lock) {
  *lock = nullptr;
  // Lock, then make sure the locked file is still the one at the name: a
  // holder may have just replaced it, and then its new file is the backup.
  for (int attempt = 0; attempt < 5; ++attempt) {
    OsFile* held = nullptr;
    if (FileStatus st = FileOpen(path, OF_OPEN_ALWAYS, &held); st != kFileOk) return st;
    if (!StillAt(held, path)) {
      FileClose(held);
      continue;
    }
    bool made = held->created;
    OsFile* copy = nullptr;
    FileStatus st = CopyOver(src, path, &copy);
    if (st != kFileOk && made) (void)FileOpsCurrent()->remove(path);
    FileClose(held);  // the old backup, replaced or (on failure) as it was
    if (st == kFileOk) *lock = copy;
    return st;
  }
  return FileFailureNote(kFileLocked);
}

FileStatus FileBackupRefresh(OsFile* src, OsFile** lock) {
  OsFile* copy = nullptr;
  if (FileStatus st = CopyOver(src, FilePath(*lock), &copy); st != kFileOk) return st;
  FileClose(*lock);
  *lock = copy;
  return kFileOk;
}

FileStatus FileBackupRestore(OsFile** lock, const char* name) {
  OsFile* backup = *lock;
  *lock = nullptr;
  char real[4200];
  bool exists = false;
  struct stat was;
  FileStatus st = FileRealTarget(name, real, sizeof real, &exists, &was);
  struct stat mine;
  if (st == kFileOk && fstat(backup->fd, &mine) != 0) st = kFileIoError;
  if (st == kFileOk && exists) FileModeCopy(backup, was.st_mode, static_cast<long>(was.st_gid));
  if (st == kFileOk) {
    if (!exists || was.st_dev == mine.st_dev) {
      st = FileRename(FilePath(backup), real);
    } else {
      // The file lives on another file system (a link to it is what was
      // opened): copy the backup over it, then let the backup go.
      st = FileCopyFrom(backup, real);
      if (st == kFileOk) (void)FileDelete(FilePath(backup));
    }
  }
  FileClose(backup);
  return st;
}

void FileBackupRelease(OsFile** lock, bool remove) {
  if (!*lock) return;
  if (remove && StillAt(*lock, FilePath(*lock))) (void)FileDelete(FilePath(*lock));
  FileClose(*lock);
  *lock = nullptr;
}

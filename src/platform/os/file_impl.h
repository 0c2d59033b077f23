// The open-file record shared by the POSIX layer and the fault layer.
#pragma once

#include "platform/os/file.h"

struct OsFile {
  const FileOps* ops;  // the table the handle was opened with
  int fd;
  unsigned style;
  int64_t pos;  // position of FileRead, FileWrite and FileSeek
  bool writable;
  bool syncDirectory;  // created by this handle: the directory entry needs a sync on commit
  bool created;        // the open made the file
  void* layer;         // state of a wrapping layer, or null
  char* path;          // from MemAlloc
};

FileStatus FileStatusFromErrno(int err);
// Notes a failure for FileLastFailure and returns it.
FileStatus FileFailureNote(FileStatus st);
// Gives `f` the permission bits and group of `like` (a path, or -1 for none);
// best effort: a group the user is not in is left as it is.
void FileModeCopy(OsFile* f, unsigned mode, long gid);
// Copies the first `size` bytes of `src` into `dst` at the same offsets.
FileStatus FileCopyContents(OsFile* src, OsFile* dst, int64_t size);
// Renames the handle's record of its path (after a rename on disk).
bool FilePathSet(OsFile* f, const char* path);
// The file a name stands for: the name itself, or the file a link at it
// names (kFileNotPlain for a dangling link or a name that is not a plain
// file). *exists tells whether that file is there; *st is its status then.
struct stat;
FileStatus FileRealTarget(const char* path, char* out, size_t size, bool* exists, struct stat* st);

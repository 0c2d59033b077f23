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
  void* layer;         // state of a wrapping layer, or null
  char* path;          // from MemAlloc
};

FileStatus FileStatusFromErrno(int err);

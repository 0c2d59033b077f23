/*
 * Gives the program file handles with whole-file locks, positioned I/O and durable replacement.
 * The File functions go through a table of operations, by default the POSIX ones here, and an open
 * handle keeps the table stored in it. Whole-file writes and copies by name build a side file,
 * commit it and rename it over the target, so a reader finds either the old contents or the new.
 * Errors from the system are folded into FileStatus by FileStatusFromErrno.
 */
#include "platform/os/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/os/file_impl.h"
#include "platform/os/format.h"
#include "platform/os/mem.h"
#include "platform/os/text.h"

namespace {

constexpr size_t kCopyChunk = 64 * 1024;

const FileOps* g_ops = nullptr;

char* PathDup(const char* path) {
  size_t n = std::strlen(path);
  auto* p = static_cast<char*>(MemAlloc(n + 1));
  if (p) std::memcpy(p, path, n + 1);
  return p;
}

FileStatus PosixOpen(const char* path, unsigned style, OsFile** out) {
  *out = nullptr;
  // A pure existence test: success leaves *out null, so there is no handle to use or close.
  if (style & OF_EXIST) {
    struct stat st;
    return stat(path, &st) == 0 ? kFileOk : FileStatusFromErrno(errno);
  }
  bool create = style & OF_CREATE;
  bool writable = create || (style & (OF_WRITE | OF_READWRITE));
  // Close-on-exec matters for the lock too: a descriptor inherited by another program would keep
  // the flock held after this one closes its own.
  int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  bool existed = true;
  if (create) {
    struct stat st;
    // Remembered so that the first commit also syncs the directory, which a newly made name needs
    // to survive a crash.
    existed = stat(path, &st) == 0;
    flags |= O_CREAT;  // truncated below, only once the lock is held
  }
  int fd = open(path, flags, 0644);
  if (fd < 0) return FileStatusFromErrno(errno);
  // Writers lock exclusively, readers share, and neither waits. The flock belongs to this one
  // open, so a second conflicting open fails with kFileLocked even within the same process.
  if (flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    FileStatus st = errno == EWOULDBLOCK ? kFileLocked : FileStatusFromErrno(errno);
    close(fd);
    return st;
  }
  // Truncating only now keeps a file that another user has locked from being emptied by a failed
  // open.
  if (create && ftruncate(fd, 0) != 0) {
    FileStatus st = FileStatusFromErrno(errno);
    close(fd);
    return st;
  }
  auto* f = static_cast<OsFile*>(MemAllocZero(sizeof(OsFile)));
  char* copy = f ? PathDup(path) : nullptr;
  // Covers both allocations: copy is also null when f is.
  if (!copy) {
    MemFree(f);
    close(fd);
    return kFileNoMemory;
  }
  f->ops = FileOpsPosix();
  f->fd = fd;
  f->style = style;
  f->writable = writable;
  f->syncDirectory = create && !existed;
  f->path = copy;
  *out = f;
  return kFileOk;
}

FileStatus PosixReadAt(OsFile* f, int64_t offset, void* buf, size_t size, size_t* got) {
  size_t done = 0;
  while (done < size) {
    // Reads at an explicit offset and leaves f->pos alone. pread may return fewer bytes than
    // asked, so the loop goes on from offset + done until the request is full or the file ends.
    ssize_t n = pread(f->fd, static_cast<char*>(buf) + done, size - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (got) *got = done;
      return FileStatusFromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (got) *got = done;
  // A read that meets the end of the file reports kFileShortRead, with the bytes that were there
  // counted in *got.
  return done == size ? kFileOk : kFileShortRead;
}

FileStatus PosixWriteAt(OsFile* f, int64_t offset, const void* buf, size_t size) {
  if (!f->writable) return kFileDenied;
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(f->fd, static_cast<const char*>(buf) + done, size - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes makes no progress, so it ends the loop as kFileNoSpace instead of
    // repeating forever.
    if (n <= 0) return n < 0 ? FileStatusFromErrno(errno) : kFileNoSpace;
    done += static_cast<size_t>(n);
  }
  return kFileOk;
}

FileStatus PosixSize(OsFile* f, int64_t* size) {
  struct stat st;
  if (fstat(f->fd, &st) != 0) return FileStatusFromErrno(errno);
  *size = st.st_size;
  return kFileOk;
}

FileStatus PosixTruncate(OsFile* f, int64_t size) {
  if (!f->writable) return kFileDenied;
  return ftruncate(f->fd, size) == 0 ? kFileOk : FileStatusFromErrno(errno);
}

FileStatus PosixCommit(OsFile* f) {
  if (!f->writable) return kFileOk;  // a read-only handle never flushes
  if (fsync(f->fd) != 0) return FileStatusFromErrno(errno);
  // The contents go to disk first, then the directory entry. The flag is cleared only on success,
  // so a failed directory sync is tried again by the next commit.
  if (f->syncDirectory) {
    if (FileStatus st = FileSyncDirectory(f->path); st != kFileOk) return st;
    f->syncDirectory = false;
  }
  return kFileOk;
}

void PosixClose(OsFile* f) {
  close(f->fd);  // releases the flock
  MemFree(f->path);
  MemFree(f);
}

FileStatus PosixRename(const char* from, const char* to) {
  if (std::rename(from, to) != 0) return FileStatusFromErrno(errno);
  return FileSyncDirectory(to);
}

FileStatus PosixRemove(const char* path) { return unlink(path) == 0 ? kFileOk : FileStatusFromErrno(errno); }

constexpr FileOps kPosixOps = {PosixOpen,   PosixReadAt, PosixWriteAt, PosixSize,  PosixTruncate,
                               PosixCommit, PosixClose,  PosixRename,  PosixRemove};

// A name beside `path` for the new copy while it is written.
bool SideName(const char* path, char* out, size_t size) {
  // The suffix has 5 characters: "a.db" (4) must give "a.db.new~" (9). Any other length means the
  // name did not fit and is refused.
  return Format(out, size, "%s.new~", path) == std::strlen(path) + 5;
}

// Writes the new file under a side name, commits it and renames it over `to`.
template <typename Fill>
FileStatus ReplaceDurably(const char* to, Fill fill) {
  char side[4200];
  if (!SideName(to, side, sizeof side)) return kFileBadArgument;
  const FileOps* ops = FileOpsCurrent();
  OsFile* out = nullptr;
  // The side file is opened with an exclusive lock, so a second writer to the same target stops
  // here with kFileLocked and leaves the first one's side file alone.
  if (FileStatus st = ops->open(side, OF_CREATE | OF_READWRITE, &out); st != kFileOk) return st;
  FileStatus st = fill(out);
  // The commit must come before the rename; otherwise a crash could leave the target's name on
  // contents that never reached the disk.
  if (st == kFileOk) st = FileCommit(out);
  FileClose(out);
  if (st == kFileOk) st = ops->rename(side, to);
  // The result of the removal is ignored so that the caller gets the first error.
  if (st != kFileOk) ops->remove(side);
  return st;
}

// Copies the first `size` bytes of `src` into `dst` at the same offsets,
// through a buffer of its own.
FileStatus CopyContents(OsFile* src, OsFile* dst, int64_t size) {
  char* chunk = static_cast<char*>(MemAlloc(kCopyChunk));
  if (!chunk) return kFileNoMemory;
  FileStatus st = kFileOk;
  for (int64_t at = 0; st == kFileOk && at < size;) {
    // For size 150000 the pieces are 65536, 65536 and 18928 bytes; an empty source copies nothing
    // and succeeds.
    size_t n = static_cast<size_t>(size - at < static_cast<int64_t>(kCopyChunk) ? size - at : kCopyChunk);
    st = FileReadAt(src, at, chunk, n);
    if (st == kFileShortRead) st = kFileIoError;  // the source shrank under us
    if (st == kFileOk) st = FileWriteAt(dst, at, chunk, n);
    at += static_cast<int64_t>(n);
  }
  MemFree(chunk);
  return st;
}

}  // namespace

FileStatus FileStatusFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kFileDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kFileNoSpace;
    case EWOULDBLOCK:
      return kFileLocked;
    case ENOMEM:
      return kFileNoMemory;
    case ENAMETOOLONG:
    case EINVAL:
      return kFileBadArgument;
    default:
      return kFileIoError;
  }
}

const FileOps* FileOpsPosix() { return &kPosixOps; }
const FileOps* FileOpsCurrent() { return g_ops ? g_ops : &kPosixOps; }
// Takes effect for later opens, renames and removals; handles already open go on with their own
// table. Null selects the POSIX table.
void FileOpsSet(const FileOps* ops) { g_ops = ops; }

FileStatus FileOpen(const char* path, unsigned style, OsFile** out) {
  if (!path || !*path || !out) return kFileBadArgument;
  return FileOpsCurrent()->open(path, style, out);
}

FileStatus FileReadAt(OsFile* f, int64_t offset, void* buf, size_t size, size_t* got) {
  if (offset < 0) return kFileBadArgument;
  return f->ops->readAt(f, offset, buf, size, got);
}

FileStatus FileWriteAt(OsFile* f, int64_t offset, const void* buf, size_t size) {
  if (offset < 0) return kFileBadArgument;
  return f->ops->writeAt(f, offset, buf, size);
}

FileStatus FileRead(OsFile* f, void* buf, size_t size, size_t* got) {
  size_t n = 0;
  FileStatus st = FileReadAt(f, f->pos, buf, size, &n);
  // The position moves by what was actually read, also after a short read, so the next FileRead
  // continues there.
  f->pos += static_cast<int64_t>(n);
  if (got) *got = n;
  return st;
}

FileStatus FileWrite(OsFile* f, const void* buf, size_t size) {
  FileStatus st = FileWriteAt(f, f->pos, buf, size);
  // After a failed write the position stays put, even if some bytes were already written.
  if (st == kFileOk) f->pos += static_cast<int64_t>(size);
  return st;
}

FileStatus FileSeek(OsFile* f, int64_t offset) {
  if (offset < 0) return kFileBadArgument;
  f->pos = offset;
  return kFileOk;
}

int64_t FileTell(const OsFile* f) { return f->pos; }
FileStatus FileSize(OsFile* f, int64_t* size) { return f->ops->size(f, size); }
FileStatus FileTruncate(OsFile* f, int64_t size) { return size < 0 ? kFileBadArgument : f->ops->truncate(f, size); }
FileStatus FileCommit(OsFile* f) { return f->ops->commit(f); }

void FileClose(OsFile* f) {
  if (f) f->ops->close(f);
}

const char* FilePath(const OsFile* f) { return f->path; }

bool FileExists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0;
}

FileStatus FileDelete(const char* path) { return FileOpsCurrent()->remove(path); }
FileStatus FileRename(const char* from, const char* to) { return FileOpsCurrent()->rename(from, to); }

FileStatus FileSyncDirectory(const char* path) {
  char dir[4200];
  size_t name = TextCopy(dir, sizeof dir, path);
  // A path that fills the buffer may have been cut, and syncing its parent could then sync the
  // wrong directory.
  if (name + 1 >= sizeof dir) return kFileBadArgument;
  // Reduces the path to its parent: "a/b" gives "a", "b" gives "." and "/b" gives "/", where the
  // slash itself has to stay.
  char* slash = std::strrchr(dir, '/');
  if (!slash) {
    TextCopy(dir, sizeof dir, ".");
  } else if (slash == dir) {
    dir[1] = '\0';
  } else {
    *slash = '\0';
  }
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileStatusFromErrno(errno);
  int rc = fsync(fd);
  // Saved before close, which may overwrite errno.
  int err = errno;
  close(fd);
  // Some file systems cannot sync a directory; the rename is as durable as they allow.
  return rc == 0 || err == EINVAL ? kFileOk : FileStatusFromErrno(err);
}

FileStatus FileCopyFrom(OsFile* src, const char* to) {
  int64_t size = 0;
  if (FileStatus st = FileSize(src, &size); st != kFileOk) return st;
  // The size is taken once, so bytes appended to the source during the copy are left out.
  return ReplaceDurably(to, [&](OsFile* out) { return CopyContents(src, out, size); });
}

FileStatus FileCopy(const char* from, const char* to) {
  OsFile* src = nullptr;
  if (FileStatus st = FileOpen(from, OF_READ, &src); st != kFileOk) return st;
  FileStatus st = FileCopyFrom(src, to);
  FileClose(src);
  return st;
}

// Overwrites dst through its open handle, without a side file, so the caller keeps the same handle
// and its lock.
FileStatus FileCopyInto(const char* from, OsFile* dst) {
  OsFile* src = nullptr;
  if (FileStatus st = FileOpen(from, OF_READ, &src); st != kFileOk) return st;
  int64_t size = 0;
  FileStatus st = FileSize(src, &size);
  if (st == kFileOk) st = CopyContents(src, dst, size);
  // Cuts off what remains of a longer old file: 100 bytes copied over 300 leave 100. It follows
  // the copy so that the commit covers both.
  if (st == kFileOk) st = FileTruncate(dst, size);
  if (st == kFileOk) st = FileCommit(dst);
  FileClose(src);
  return st;
}

FileStatus FileWriteWhole(const char* path, const void* data, size_t size) {
  return ReplaceDurably(path, [&](OsFile* out) { return FileWriteAt(out, 0, data, size); });
}

FileStatus FileReadWhole(const char* path, size_t limit, char** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  OsFile* f = nullptr;
  if (FileStatus st = FileOpen(path, OF_READ, &f); st != kFileOk) return st;
  int64_t len = 0;
  FileStatus st = FileSize(f, &len);
  if (st == kFileOk) {
    // A file longer than limit is cut without an error: with limit 100, a file of 250 bytes gives
    // 100 bytes and kFileOk.
    size_t n = static_cast<size_t>(len) < limit ? static_cast<size_t>(len) : limit;
    // The extra byte holds the closing NUL, which *size does not count. On success the buffer
    // passes to the caller, to be released with MemFree; on failure *data stays null.
    char* buf = static_cast<char*>(MemAlloc(n + 1));
    size_t got = 0;
    if (!buf) {
      st = kFileNoMemory;
    } else {
      st = FileReadAt(f, 0, buf, n, &got);
      if (st == kFileShortRead) st = kFileOk;  // the file shrank meanwhile: take what is there
      if (st == kFileOk) {
        buf[got] = '\0';
        *data = buf;
        *size = got;
      } else {
        MemFree(buf);
      }
    }
  }
  FileClose(f);
  return st;
}

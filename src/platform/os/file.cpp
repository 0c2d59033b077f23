/*
 * Opens, reads, writes, locks and replaces files on a POSIX system, giving each failure as a
 * FileStatus. The public calls go through a table of operations: a handle keeps the table it was
 * opened with, while calls that take a path use the current one. Whole-file replacement fills a
 * fresh side file next to the target, commits and closes it, then renames it over the old name, so
 * a reader finds either the old contents or the new. Locks are taken with flock when a handle is
 * opened and last until it is closed. Data counts as durable only after a commit, which for a
 * newly created file also syncs its directory.
 */
#include "platform/os/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/os/file_impl.h"
#include "platform/os/format.h"
#include "platform/os/mem.h"
#include "platform/os/text.h"

namespace {

constexpr size_t kCopyChunk = 64 * 1024;

// Null selects the POSIX table, see FileOpsCurrent.
const FileOps* g_ops = nullptr;
// Holds the most recent failure passed to FileFailureNote; a later success does not reset it, only
// FileLastFailureClear does.
FileStatus g_lastFailure = kFileOk;

// The copy belongs to the caller, who frees it with MemFree; null when memory runs out.
char* PathDup(const char* path) {
  size_t n = std::strlen(path);
  auto* p = static_cast<char*>(MemAlloc(n + 1));
  if (p) std::memcpy(p, path, n + 1);
  return p;
}

// Opens `path` with O_CREAT (and O_EXCL first unless `exclusive` is the only
// way), never through a link at the name. *created tells whether the file is new.
int OpenCreating(const char* path, int flags, bool exclusive, bool* created) {
  // Creating exclusively first is what makes *created reliable: a plain O_CREAT would not tell
  // whether the file was there before. The name can vanish between the two opens, so the pair is
  // repeated, at most eight times.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = open(path, flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST || exclusive) {
      *created = fd >= 0;
      return fd;
    }
    // With O_NOFOLLOW a link at the name fails with ELOOP, even a dangling one, which the
    // exclusive open above already reported as EEXIST.
    fd = open(path, flags | O_NOFOLLOW);
    if (fd >= 0 || errno != ENOENT) {
      *created = false;
      return fd;
    }
    // Deleted between the two calls: try again.
  }
  // All attempts lost the race; errno is set because the callers turn it into a status.
  errno = EEXIST;
  return -1;
}

// Opens without waiting for a lock: writers take an exclusive one, readers a shared one, and a
// conflict returns kFileLocked at once. OF_CREATE empties an existing file, OF_OPEN_ALWAYS keeps
// its contents, and both imply write access. The order is open, check the kind, lock, truncate;
// truncating earlier could wipe a file that another program holds.
FileStatus PosixOpen(const char* path, unsigned style, OsFile** out) {
  *out = nullptr;
  // A pure existence test: it can return kFileOk with *out still null, so there is no handle to
  // use or close.
  if (style & OF_EXIST) {
    struct stat st;
    return stat(path, &st) == 0 ? kFileOk : FileStatusFromErrno(errno);
  }
  bool create = style & OF_CREATE;
  bool always = style & OF_OPEN_ALWAYS;
  bool writable = create || always || (style & (OF_WRITE | OF_READWRITE));
  int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  bool created = false;
  // A new file takes the user's umask (0666 & ~umask); it is truncated below,
  // only once the lock is held.
  int fd = create || always ? OpenCreating(path, flags, create && (style & OF_CREATE_NEW), &created)
                            : open(path, flags | O_NONBLOCK);
  if (fd < 0) return FileStatusFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    FileStatus bad = S_ISREG(st.st_mode) ? FileStatusFromErrno(errno) : kFileNotPlain;
    close(fd);
    // Only a file made by this very call is deleted again; one that was there before stays.
    if (created) unlink(path);
    return bad;
  }
  // O_NONBLOCK kept the open from hanging on a named pipe with no writer. Once the file is known
  // to be regular the flag is taken off again.
  if (!(create || always)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    // The status is taken before close, which may overwrite errno.
    FileStatus lk = errno == EWOULDBLOCK ? kFileLocked : FileStatusFromErrno(errno);
    close(fd);
    return lk;
  }
  if (create && !created && ftruncate(fd, 0) != 0) {
    FileStatus tr = FileStatusFromErrno(errno);
    close(fd);
    return tr;
  }
  auto* f = static_cast<OsFile*>(MemAllocZero(sizeof(OsFile)));
  char* copy = f ? PathDup(path) : nullptr;
  if (!copy) {
    MemFree(f);
    close(fd);
    if (created) unlink(path);
    return kFileNoMemory;
  }
  f->ops = FileOpsPosix();
  f->fd = fd;
  f->style = style;
  f->writable = writable;
  // A new name is durable only when its directory is synced too; the first successful commit does
  // that.
  f->syncDirectory = created;
  f->created = created;
  f->path = copy;
  *out = f;
  return kFileOk;
}

// Loops because pread may return fewer bytes than asked. Reaching the end first gives
// kFileShortRead, with *got telling how many bytes at the front of the buffer are valid: 8 bytes
// asked at offset 6 of a 10-byte file give 4.
FileStatus PosixReadAt(OsFile* f, int64_t offset, void* buf, size_t size, size_t* got) {
  size_t done = 0;
  while (done < size) {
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
  return done == size ? kFileOk : kFileShortRead;
}

FileStatus PosixWriteAt(OsFile* f, int64_t offset, const void* buf, size_t size) {
  if (!f->writable) return kFileDenied;
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(f->fd, static_cast<const char*>(buf) + done, size - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A write that makes no progress is reported as a full disk; retrying it could loop forever.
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
  // The flag is cleared only after the directory sync succeeds, so a commit that failed here tries
  // it again next time.
  if (f->syncDirectory) {
    if (FileStatus st = FileSyncDirectory(f->path); st != kFileOk) return st;
    f->syncDirectory = false;
  }
  return kFileOk;
}

// Nothing is flushed to disk here and the result of close is dropped, so a caller that needs
// durable data must commit first.
void PosixClose(OsFile* f) {
  close(f->fd);  // releases the flock
  MemFree(f->path);
  MemFree(f);
}

// The directory sync comes after the rename has taken effect, so a failure returned from it does
// not mean that `to` still names the old file.
FileStatus PosixRename(const char* from, const char* to) {
  if (std::rename(from, to) != 0) return FileStatusFromErrno(errno);
  return FileSyncDirectory(to);
}

// Never replaces an existing `to`: the kernel refuses with EEXIST, which becomes kFileExists.
FileStatus PosixRenameNew(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return FileStatusFromErrno(errno);
    // A file system without the flag: a hard link cannot replace either.
    if (link(from, to) != 0) return FileStatusFromErrno(errno);
    // For a moment the file has both names; removing the old one last means it is never without a
    // name.
    unlink(from);
  }
  return FileSyncDirectory(to);
}

FileStatus PosixRemove(const char* path) { return unlink(path) == 0 ? kFileOk : FileStatusFromErrno(errno); }

// The entries are matched to the FileOps fields by position, so a change of order there must be
// repeated here.
constexpr FileOps kPosixOps = {PosixOpen,   PosixReadAt, PosixWriteAt, PosixSize,      PosixTruncate,
                               PosixCommit, PosixClose,  PosixRename,  PosixRenameNew, PosixRemove};

}  // namespace

// Finds the plain file that a write to `path` should replace, following a link to its target so
// that the link itself survives. A missing path is a success with *exists false and *st left
// untouched; a link to nothing, a directory or a device gives kFileNotPlain.
FileStatus FileRealTarget(const char* path, char* out, size_t size, bool* exists, struct stat* st) {
  *exists = false;
  struct stat ls;
  if (lstat(path, &ls) != 0) {
    if (errno != ENOENT) return FileStatusFromErrno(errno);
    // A TextCopy result of `size` or more means that the text did not fit.
    return TextCopy(out, size, path) < size ? kFileOk : kFileNameTooLong;
  }
  if (S_ISLNK(ls.st_mode)) {
    char real[PATH_MAX];
    if (!realpath(path, real)) return errno == ENOENT ? kFileNotPlain : FileStatusFromErrno(errno);
    if (TextCopy(out, size, real) >= size) return kFileNameTooLong;
    if (stat(out, &ls) != 0) return FileStatusFromErrno(errno);
  } else if (TextCopy(out, size, path) >= size) {
    return kFileNameTooLong;
  }
  if (!S_ISREG(ls.st_mode)) return kFileNotPlain;
  *exists = true;
  *st = ls;
  return kFileOk;
}

namespace {

// Writes the new file under a fresh side name beside the file `to` stands
// for, gives it that file's mode and group, commits it and renames it over.
template <typename Fill>
FileStatus ReplaceDurably(const char* to, Fill fill) {
  char real[4200];
  bool exists = false;
  struct stat old;
  if (FileStatus st = FileRealTarget(to, real, sizeof real, &exists, &old); st != kFileOk) return st;
  char side[4300];
  OsFile* out = nullptr;
  // Placed beside the resolved target, since rename works only within one file system.
  if (FileStatus st = FileSideCreate(real, ".new~", side, sizeof side, &out); st != kFileOk) return st;
  const FileOps* ops = FileOpsCurrent();
  FileStatus st = fill(out);
  // `old` is filled in only when the target exists, hence the test.
  if (st == kFileOk && exists) FileModeCopy(out, old.st_mode, static_cast<long>(old.st_gid));
  // Committed before the rename; otherwise a crash could leave the final name on a file whose data
  // never reached the disk.
  if (st == kFileOk) st = FileCommit(out);
  FileClose(out);
  if (st == kFileOk) st = ops->rename(side, real);
  // On failure the side file is removed and the first error is the one returned.
  if (st != kFileOk) ops->remove(side);
  return st;
}

// A number that differs between processes and calls, for fresh names.
uint32_t FreshNumber() {
  // Kept between calls, so two calls within one clock tick still give different numbers.
  static uint32_t state = 0;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  state ^= static_cast<uint32_t>(getpid()) * 2654435761u ^ static_cast<uint32_t>(now.tv_nsec) ^
           static_cast<uint32_t>(now.tv_sec) * 40503u;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  // The addition moves the state off zero, a value the three shift steps would leave at zero.
  return state += 0x9E3779B9u;
}

}  // namespace

// Copies the first `size` bytes of `src` into `dst` at the same offsets,
// through a buffer of its own.
FileStatus FileCopyContents(OsFile* src, OsFile* dst, int64_t size) {
  // Memory use stays at one chunk whatever the size: 150000 bytes are copied as 65536, 65536 and
  // 18928.
  char* chunk = static_cast<char*>(MemAlloc(kCopyChunk));
  if (!chunk) return kFileNoMemory;
  FileStatus st = kFileOk;
  for (int64_t at = 0; st == kFileOk && at < size;) {
    size_t n = static_cast<size_t>(size - at < static_cast<int64_t>(kCopyChunk) ? size - at : kCopyChunk);
    st = FileReadAt(src, at, chunk, n);
    if (st == kFileShortRead) st = kFileIoError;  // the source shrank under us
    if (st == kFileOk) st = FileWriteAt(dst, at, chunk, n);
    at += static_cast<int64_t>(n);
  }
  MemFree(chunk);
  return st;
}

// The copy is made before the old path is freed, so on false the handle keeps its old path. Only
// the stored text changes; nothing is renamed on disk.
bool FilePathSet(OsFile* f, const char* path) {
  char* copy = PathDup(path);
  if (!copy) return false;
  MemFree(f->path);
  f->path = copy;
  return true;
}

// Folds related errors into one status. ELOOP counts as not plain because that is what an
// O_NOFOLLOW open reports for a link.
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
      return kFileNameTooLong;
    case EEXIST:
      return kFileExists;
    case ELOOP:
    case EISDIR:
      return kFileNotPlain;
    case EINVAL:
      return kFileBadArgument;
    default:
      return kFileIoError;
  }
}

// Passes the status through unchanged, so it can wrap a return expression.
FileStatus FileFailureNote(FileStatus st) {
  if (st != kFileOk) g_lastFailure = st;
  return st;
}

FileStatus FileLastFailure() { return g_lastFailure; }
void FileLastFailureClear() { g_lastFailure = kFileOk; }

const char* FileStatusText(FileStatus st) {
  switch (st) {
    case kFileOk:
      return "done";
    case kFileNotFound:
      return "no such file or directory";
    case kFileLocked:
      return "in use by another program";
    case kFileDenied:
      return "permission denied";
    case kFileNoSpace:
      return "disk full";
    case kFileIoError:
      return "input/output error";
    case kFileShortRead:
      return "the file ends early";
    case kFileBadArgument:
      return "invalid argument";
    case kFileNoMemory:
      return "out of memory";
    case kFileExists:
      return "the name exists already";
    case kFileNotPlain:
      return "not a plain file (a link, a directory or a device)";
    case kFileNameTooLong:
      return "name too long";
  }
  return "unknown failure";
}

// Best effort: the results are ignored, so a user who may not set the group still gets the file
// written. The mask drops the file type bits of st_mode, and a negative gid leaves the group
// alone.
void FileModeCopy(OsFile* f, unsigned mode, long gid) {
  (void)fchmod(f->fd, static_cast<mode_t>(mode & 07777));
  if (gid >= 0) (void)fchown(f->fd, static_cast<uid_t>(-1), static_cast<gid_t>(gid));
  // A change of group may clear the set-id bits: set the bits again after it.
  (void)fchmod(f->fd, static_cast<mode_t>(mode & 07777));
}

const FileOps* FileOpsPosix() { return &kPosixOps; }
const FileOps* FileOpsCurrent() { return g_ops ? g_ops : &kPosixOps; }
// Affects later opens and path calls only; a handle already open goes on using the table stored in
// it. Null restores the POSIX table.
void FileOpsSet(const FileOps* ops) { g_ops = ops; }

FileStatus FileOpen(const char* path, unsigned style, OsFile** out) {
  // Arguments refused here are not noted as the last failure.
  if (!path || !*path || !out) return kFileBadArgument;
  return FileFailureNote(FileOpsCurrent()->open(path, style, out));
}

FileStatus FileReadAt(OsFile* f, int64_t offset, void* buf, size_t size, size_t* got) {
  if (offset < 0) return kFileBadArgument;
  return FileFailureNote(f->ops->readAt(f, offset, buf, size, got));
}

FileStatus FileWriteAt(OsFile* f, int64_t offset, const void* buf, size_t size) {
  if (offset < 0) return kFileBadArgument;
  return FileFailureNote(f->ops->writeAt(f, offset, buf, size));
}

// The position moves by the bytes delivered, even on failure. On a 10-byte file, two reads of 8
// give 8 bytes, then 2 with kFileShortRead, and leave the position at 10.
FileStatus FileRead(OsFile* f, void* buf, size_t size, size_t* got) {
  size_t n = 0;
  FileStatus st = FileReadAt(f, f->pos, buf, size, &n);
  f->pos += static_cast<int64_t>(n);
  if (got) *got = n;
  return st;
}

FileStatus FileWrite(OsFile* f, const void* buf, size_t size) {
  FileStatus st = FileWriteAt(f, f->pos, buf, size);
  // A failed write leaves the position where it was, though some of the bytes may already be in
  // the file.
  if (st == kFileOk) f->pos += static_cast<int64_t>(size);
  return st;
}

// The size is not checked: a position past the end is accepted, and a write there leaves a gap
// that reads as zeros.
FileStatus FileSeek(OsFile* f, int64_t offset) {
  if (offset < 0) return kFileBadArgument;
  f->pos = offset;
  return kFileOk;
}

int64_t FileTell(const OsFile* f) { return f->pos; }
FileStatus FileSize(OsFile* f, int64_t* size) { return FileFailureNote(f->ops->size(f, size)); }
FileStatus FileTruncate(OsFile* f, int64_t size) {
  return size < 0 ? kFileBadArgument : FileFailureNote(f->ops->truncate(f, size));
}
FileStatus FileCommit(OsFile* f) { return FileFailureNote(f->ops->commit(f)); }

void FileClose(OsFile* f) {
  if (f) f->ops->close(f);
}

const char* FilePath(const OsFile* f) { return f->path; }

// Follows links, so a dangling link does not exist while a directory does. It asks the system
// directly, not the operations table.
bool FileExists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0;
}

// The status is returned but, unlike that of the renames, not noted as the last failure.
FileStatus FileDelete(const char* path) { return FileOpsCurrent()->remove(path); }
FileStatus FileRename(const char* from, const char* to) { return FileFailureNote(FileOpsCurrent()->rename(from, to)); }
FileStatus FileRenameNew(const char* from, const char* to) {
  return FileFailureNote(FileOpsCurrent()->renameNew(from, to));
}

// On failure *info stays all zero. With followLinks the kind is that of the target, so
// kFileKindLink comes only from the lstat way.
FileStatus FileInfoGet(const char* path, bool followLinks, FileInfo* info) {
  *info = {};
  struct stat st;
  if (!path || !*path) return kFileBadArgument;
  if ((followLinks ? stat(path, &st) : lstat(path, &st)) != 0) return FileStatusFromErrno(errno);
  info->kind = S_ISREG(st.st_mode)   ? kFileKindRegular
               : S_ISDIR(st.st_mode) ? kFileKindDirectory
               : S_ISLNK(st.st_mode) ? kFileKindLink
                                     : kFileKindOther;
  info->mode = st.st_mode & 07777;
  info->size = st.st_size;
  info->modified = st.st_mtim.tv_sec;
  info->device = st.st_dev;
  info->inode = st.st_ino;
  info->ownedByUser = st.st_uid == geteuid();
  return kFileOk;
}

void FileModeLike(const char* path, const char* like) {
  struct stat st;
  // The group is set before the mode below, since changing the group may clear the set-id bits.
  if (stat(like, &st) != 0) return;
  (void)chown(path, static_cast<uid_t>(-1), st.st_gid);
  (void)chmod(path, st.st_mode & 07777);
}

// Device and inode together identify a file, so two hard links or a link and its target compare
// equal. False when either cannot be examined.
bool FileSame(const char* a, const char* b) {
  FileInfo ia, ib;
  return FileInfoGet(a, true, &ia) == kFileOk && FileInfoGet(b, true, &ib) == kFileOk && ia.device == ib.device &&
         ia.inode == ib.inode;
}

// Really opens the file and takes the exclusive lock for a moment, so it is also false while
// another handle holds a lock.
bool FileCanOpenReadWrite(const char* path) {
  OsFile* f = nullptr;
  if (FileOpen(path, OF_READWRITE, &f) != kFileOk) return false;
  FileClose(f);
  return true;
}

FileStatus FileSideCreate(const char* path, const char* tag, char* name, size_t size, OsFile** out) {
  *out = nullptr;
  // The 9 is the dot and eight hex digits: "a.db" with ".new~" needs 4 + 9 + 5 = 18 characters.
  // Any other length from Format is treated as a name that did not fit.
  size_t want = std::strlen(path) + 9 + std::strlen(tag);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Format(name, size, "%s.%08X%s", path, FreshNumber(), tag) != want) return kFileNameTooLong;
    FileStatus st = FileOpen(name, OF_CREATE | OF_CREATE_NEW | OF_READWRITE, out);
    // Only a name already taken is worth another number; success and other failures end the loop.
    if (st != kFileExists) return st;
  }
  return kFileExists;
}

// Opens or creates a file and waits for its exclusive lock, trying at least once even with a
// timeout of 0. Existing contents are kept. The handle uses the POSIX table whatever FileOpsSet
// chose.
FileStatus FileLockWait(const char* path, int timeoutMs, OsFile** out) {
  *out = nullptr;
  bool created = false;
  int fd = OpenCreating(path, O_RDWR | O_CLOEXEC, false, &created);
  if (fd < 0) return FileFailureNote(FileStatusFromErrno(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return FileFailureNote(kFileNotPlain);
  }
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      FileStatus lk = FileStatusFromErrno(errno);
      close(fd);
      return FileFailureNote(lk);
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and still comes out right: from 10.9 s to 12.1 s is 2000
    // - 800 = 1200 ms.
    long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= timeoutMs) {
      close(fd);
      return FileFailureNote(kFileLocked);
    }
    // 200 microseconds between attempts.
    timespec pause{0, 200 * 1000};
    nanosleep(&pause, nullptr);
  }
  auto* f = static_cast<OsFile*>(MemAllocZero(sizeof(OsFile)));
  char* copy = f ? PathDup(path) : nullptr;
  if (!copy) {
    MemFree(f);
    close(fd);
    return kFileNoMemory;
  }
  f->ops = FileOpsPosix();
  f->fd = fd;
  f->writable = true;
  f->created = created;
  f->path = copy;
  *out = f;
  return kFileOk;
}

// Entries come in the order the directory yields them, and `each` returns false to stop, which
// still counts as kFileOk. The name is valid only during the call, so a callback that keeps it
// must copy it.
FileStatus FileDirList(const char* dir, bool (*each)(const char* name, void* ctx), void* ctx) {
  DIR* d = opendir(dir);
  if (!d) return FileStatusFromErrno(errno);
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!each(e->d_name, ctx)) break;
  }
  closedir(d);
  return kFileOk;
}

// Syncs the directory that holds `path`, not the file itself: "/a/b" syncs "/a", "/a" syncs "/",
// and a bare "b" syncs the current directory.
FileStatus FileSyncDirectory(const char* path) {
  char dir[4200];
  size_t name = TextCopy(dir, sizeof dir, path);
  if (name + 1 >= sizeof dir) return kFileBadArgument;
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
  // Saved before close can change it; it means something only when rc is not 0.
  int err = errno;
  close(fd);
  // Some file systems cannot sync a directory; the rename is as durable as they allow.
  return rc == 0 || err == EINVAL ? kFileOk : FileStatusFromErrno(err);
}

// The size is read once at the start: bytes appended meanwhile are not copied, and a source that
// shrinks fails the copy and leaves `to` as it was.
FileStatus FileCopyFrom(OsFile* src, const char* to) {
  int64_t size = 0;
  if (FileStatus st = FileSize(src, &size); st != kFileOk) return st;
  return ReplaceDurably(to, [&](OsFile* out) { return FileCopyContents(src, out, size); });
}

FileStatus FileCopy(const char* from, const char* to) {
  OsFile* src = nullptr;
  if (FileStatus st = FileOpen(from, OF_READ, &src); st != kFileOk) return st;
  FileStatus st = FileCopyFrom(src, to);
  FileClose(src);
  return st;
}

// Overwrites `dst` in place, keeping its handle and lock, so unlike FileCopy a failure midway
// leaves a mix of old and new bytes. The position of `dst` does not move.
FileStatus FileCopyInto(const char* from, OsFile* dst) {
  OsFile* src = nullptr;
  if (FileStatus st = FileOpen(from, OF_READ, &src); st != kFileOk) return st;
  int64_t size = 0;
  FileStatus st = FileSize(src, &size);
  if (st == kFileOk) st = FileCopyContents(src, dst, size);
  // Cuts off what remains of longer old contents: 40 bytes copied into a 100-byte file would
  // otherwise keep the last 60.
  if (st == kFileOk) st = FileTruncate(dst, size);
  if (st == kFileOk) st = FileCommit(dst);
  FileClose(src);
  return st;
}

FileStatus FileWriteWhole(const char* path, const void* data, size_t size) {
  return ReplaceDurably(path, [&](OsFile* out) { return FileWriteAt(out, 0, data, size); });
}

// Reads at most `limit` bytes and gives no sign that a longer file was cut. On success the caller
// owns *data and frees it with MemFree; on failure it is null.
FileStatus FileReadWhole(const char* path, size_t limit, char** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  OsFile* f = nullptr;
  if (FileStatus st = FileOpen(path, OF_READ, &f); st != kFileOk) return st;
  int64_t len = 0;
  FileStatus st = FileSize(f, &len);
  if (st == kFileOk) {
    size_t n = static_cast<size_t>(len) < limit ? static_cast<size_t>(len) : limit;
    // One byte extra for the closing NUL, which *size does not count; an empty file therefore
    // still yields a valid buffer.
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

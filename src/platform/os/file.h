// Files: the classic open styles over POSIX, with an exclusive lock held for
// as long as a writable handle lives, durable commits, and a layer that tests
// can swap for one that injects faults (see file_fault.h).
//
// Every function returns a FileStatus; none throws. Offsets and sizes are
// 64-bit here; the callers' formats bound them.
#pragma once

#include <cstddef>
#include <cstdint>

// Open styles, with the values of the classic OpenFile call.
inline constexpr unsigned OF_READ = 0x0000;  // read only: never writes, flushes or locks exclusively
inline constexpr unsigned OF_WRITE = 0x0001;
inline constexpr unsigned OF_READWRITE = 0x0002;
inline constexpr unsigned OF_SHARE_EXCLUSIVE = 0x0010;  // writable handles are always exclusive here
inline constexpr unsigned OF_CREATE = 0x1000;           // create or truncate
inline constexpr unsigned OF_EXIST = 0x4000;            // only test for existence; no handle is returned
inline constexpr unsigned OF_REOPEN = 0x8000;           // accepted; a path is always opened afresh
// Styles of this layer beyond the classic ones. OF_CREATE never follows a
// link at the name (kFileNotPlain): a new file is written where the name is.
inline constexpr unsigned OF_CREATE_NEW = 0x10000;  // with OF_CREATE: the name must not exist yet (kFileExists)
// Every open refuses a name that is not a plain file (kFileNotPlain).
inline constexpr unsigned OF_OPEN_ALWAYS = 0x20000;  // read-write; creates a missing file, never truncates; no links

enum FileStatus : int {
  kFileOk = 0,
  kFileNotFound = 1,   // no such file or directory
  kFileLocked = 2,     // another handle holds the lock
  kFileDenied = 3,     // permission denied or read-only file system
  kFileNoSpace = 4,    // disk full or quota exceeded
  kFileIoError = 5,    // any other failure of the operating system
  kFileShortRead = 6,  // fewer bytes than asked were available
  kFileBadArgument = 7,
  kFileNoMemory = 8,
  kFileExists = 9,        // OF_CREATE_NEW found the name taken
  kFileNotPlain = 10,     // a link where a file is written, or a name that is not a plain file
  kFileNameTooLong = 11,  // a name, or one of its components, longer than the system allows
};

// What a status means, in a few words for a message ("no such file or
// directory", "in use by another program", "disk full", ...).
const char* FileStatusText(FileStatus st);

// The status of the last operation of this layer that failed (kFileOk when
// none failed since the last clear). Lets a caller that only got a message
// number back tell the user the system's reason.
FileStatus FileLastFailure();
void FileLastFailureClear();

struct OsFile;  // an open file; freed by FileClose

// Opens `path` with `style`. Writable styles take an exclusive flock before
// anything else touches the file (before OF_CREATE truncates it), so a second
// opener fails at once with kFileLocked and changes nothing. OF_READ takes a
// shared lock. With OF_EXIST, *out is left null and only the status tells.
[[nodiscard]] FileStatus FileOpen(const char* path, unsigned style, OsFile** out);

// Reads exactly `size` bytes at `offset`; kFileShortRead when the file ends
// first (*got, when given, holds how many were read).
[[nodiscard]] FileStatus FileReadAt(OsFile* f, int64_t offset, void* buf, size_t size, size_t* got = nullptr);
// Writes all `size` bytes at `offset`, growing the file as needed.
[[nodiscard]] FileStatus FileWriteAt(OsFile* f, int64_t offset, const void* buf, size_t size);
// Sequential access from the handle's position.
[[nodiscard]] FileStatus FileRead(OsFile* f, void* buf, size_t size, size_t* got = nullptr);
[[nodiscard]] FileStatus FileWrite(OsFile* f, const void* buf, size_t size);
[[nodiscard]] FileStatus FileSeek(OsFile* f, int64_t offset);
int64_t FileTell(const OsFile* f);
[[nodiscard]] FileStatus FileSize(OsFile* f, int64_t* size);
[[nodiscard]] FileStatus FileTruncate(OsFile* f, int64_t size);
// Makes every write so far durable (fsync); a file created by this handle has
// its directory synced on its first commit.
[[nodiscard]] FileStatus FileCommit(OsFile* f);
// Closes and unlocks. Null is allowed.
void FileClose(OsFile* f);
const char* FilePath(const OsFile* f);

// What a name is, without opening it.
inline constexpr int kFileKindMissing = 0;
inline constexpr int kFileKindRegular = 1;
inline constexpr int kFileKindDirectory = 2;
inline constexpr int kFileKindLink = 3;  // only when links are not followed
inline constexpr int kFileKindOther = 4;
struct FileInfo {
  int kind;
  unsigned mode;  // permission bits
  int64_t size;
  int64_t modified;  // seconds since 1970
  uint64_t device, inode;
  int ownedByUser;  // 1 when the user running the program owns it
};
// Fills *info for `path` (following a link at the name when `followLinks`).
// A missing name gives kFileNotFound with kind kFileKindMissing.
[[nodiscard]] FileStatus FileInfoGet(const char* path, bool followLinks, FileInfo* info);
// Gives the file `path` the permission bits and group of the file `like`, as
// far as the user may (best effort).
void FileModeLike(const char* path, const char* like);
// True when `a` and `b` are one file on disk (both exist).
bool FileSame(const char* a, const char* b);
// True when `path` is a plain file that can be opened for reading and
// writing now: it exists, the user may write it, and no other handle holds it.
bool FileCanOpenReadWrite(const char* path);

// A new empty file beside `path` (in its directory) under a fresh name made
// from `path` and `tag` ("PATH.XXXXXXXX<tag>"), created with OF_CREATE_NEW so
// nothing that was there is followed or reused. Its name goes to `name`; the
// handle is open read-write and locked.
[[nodiscard]] FileStatus FileSideCreate(const char* path, const char* tag, char* name, size_t size, OsFile** out);

// Takes the lock file `path` (created when missing, never a link) and waits up
// to `timeoutMs` for another process to let go of it. kFileLocked when the
// wait ends first. The lock holds until FileClose.
[[nodiscard]] FileStatus FileLockWait(const char* path, int timeoutMs, OsFile** out);

// Calls `each` with the name (not the path) of every entry of directory
// `dir` but "." and "..", in no set order, until it returns false.
[[nodiscard]] FileStatus FileDirList(const char* dir, bool (*each)(const char* name, void* ctx), void* ctx);

// Whole-file operations by name.
bool FileExists(const char* path);
[[nodiscard]] FileStatus FileDelete(const char* path);
// Renames and syncs the directory of the target.
[[nodiscard]] FileStatus FileRename(const char* from, const char* to);
// Renames only when `to` does not exist yet (kFileExists otherwise).
[[nodiscard]] FileStatus FileRenameNew(const char* from, const char* to);
// Copies `from` over `to` durably (a fresh side name, fsync, rename, directory
// sync). `from` is opened OF_READ, so it fails with kFileLocked while another
// handle holds it; use FileCopyFrom to copy a file this process holds.
//
// Every function here that replaces a file writes the new one under a fresh
// side name and renames it over the old; a link at the name is followed to
// the file it names (which is replaced, the link kept), a dangling link is
// refused (kFileNotPlain). The new file takes the mode and group of the file
// it replaces; a file that is new takes the user's umask.
[[nodiscard]] FileStatus FileCopy(const char* from, const char* to);
// Copies the whole contents of an open handle over `to`, as FileCopy does.
[[nodiscard]] FileStatus FileCopyFrom(OsFile* src, const char* to);
// Replaces the contents of an open writable handle with the file `from`
// (truncating it to the copied length) and commits.
[[nodiscard]] FileStatus FileCopyInto(const char* from, OsFile* dst);
// Replaces `path` with `size` bytes durably and atomically: readers see the old
// file or the new one, never a mixture.
[[nodiscard]] FileStatus FileWriteWhole(const char* path, const void* data, size_t size);
// Reads at most `limit` bytes of `path` into a buffer from MemAlloc (freed by
// the caller with MemFree; a NUL is appended after the data).
[[nodiscard]] FileStatus FileReadWhole(const char* path, size_t limit, char** data, size_t* size);
// Syncs the directory that holds `path`.
[[nodiscard]] FileStatus FileSyncDirectory(const char* path);

// The operations behind the functions above. The default table calls POSIX;
// the fault layer wraps it. Swapping tables affects files opened afterwards.
struct FileOps {
  FileStatus (*open)(const char* path, unsigned style, OsFile** out);
  FileStatus (*readAt)(OsFile* f, int64_t offset, void* buf, size_t size, size_t* got);
  FileStatus (*writeAt)(OsFile* f, int64_t offset, const void* buf, size_t size);
  FileStatus (*size)(OsFile* f, int64_t* size);
  FileStatus (*truncate)(OsFile* f, int64_t size);
  FileStatus (*commit)(OsFile* f);
  void (*close)(OsFile* f);
  FileStatus (*rename)(const char* from, const char* to);
  FileStatus (*renameNew)(const char* from, const char* to);  // fails with kFileExists when `to` is there
  FileStatus (*remove)(const char* path);
};
const FileOps* FileOpsPosix();
const FileOps* FileOpsCurrent();
void FileOpsSet(const FileOps* ops);  // null restores POSIX

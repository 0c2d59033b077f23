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
};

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

// Whole-file operations by name.
bool FileExists(const char* path);
[[nodiscard]] FileStatus FileDelete(const char* path);
// Renames and syncs the directory of the target.
[[nodiscard]] FileStatus FileRename(const char* from, const char* to);
// Copies `from` over `to` durably (temporary name, fsync, rename, directory
// sync). `from` is opened OF_READ, so it fails with kFileLocked while another
// handle holds it; use FileCopyFrom to copy a file this process holds.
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
  FileStatus (*remove)(const char* path);
};
const FileOps* FileOpsPosix();
const FileOps* FileOpsCurrent();
void FileOpsSet(const FileOps* ops);  // null restores POSIX

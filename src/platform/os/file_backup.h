// Backups of open files: a copy of a file under a second name, held with an
// exclusive lock for as long as the file is open, so that two files whose
// names give one backup name can never share (or replace) one backup.
//
// The copy is written under a fresh side name and renamed over the backup
// name, so the name always holds a whole file: the old backup or the new one.
// The lock moves with the copy. A backup name that is a link, or not a plain
// file, is refused, and nothing is ever written through it.
#pragma once

#include "platform/os/file.h"

// Makes `path` the backup of the open file `src`: takes the lock of the
// backup name (kFileLocked when another handle holds it), then replaces it
// with a copy of `src` that has `src`'s mode and group. *lock holds the lock
// until FileBackupRestore or FileBackupRelease. On failure *lock is null and
// the name is as it was (a file this call made there is removed again).
[[nodiscard]] FileStatus FileBackupTake(OsFile* src, const char* path, OsFile** lock);

// Replaces the held backup with a fresh copy of `src`. On failure the old
// backup is still there, unchanged, and still held.
[[nodiscard]] FileStatus FileBackupRefresh(OsFile* src, OsFile** lock);

// Puts the held backup in place of the file `name` stands for (through a
// link, to the file it names), with that file's present mode and group, and
// lets go of the lock; *lock is null afterwards, whatever the outcome.
[[nodiscard]] FileStatus FileBackupRestore(OsFile** lock, const char* name);

// Lets go of the held backup, leaving it on disk or (`remove`) deleting it.
// Null is allowed.
void FileBackupRelease(OsFile** lock, bool remove);

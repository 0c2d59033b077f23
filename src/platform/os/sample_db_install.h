// The sample item database installed with the program, and its copy into the
// settings directory on the first start, so that a new user opens a working,
// writable database at once.
//
// An item database is two files side by side: NAME.db, the data, and
// NAME.dbd, the dictionary checked before every open; while the engine writes,
// NAME.db-journal may lie beside them. The installed sample is kSampleDbName
// in the sample directory.
#pragma once

#include <cstddef>

#include "platform/os/code.h"

inline constexpr char kSampleDbName[] = "DBASE";

// The directory of the installed sample: $TARVIK_SAMPLE_DIR when set and not
// empty, else "DB" beside the program's directory ("<program dir>/../DB").
// Returns false when the program's path cannot be read or the result does not
// fit in `size` bytes.
bool SampleDbDir(char* out, size_t size);

// Copies the sample `sampleDir`/DBASE.db and .dbd to `target`.db and .dbd
// (`target` is a POSIX path without extension), creating missing directories.
// Returns:
//   kDone         copied, and durable;
//   kAlreadyDone  `target` has both files; nothing is touched;
//   kNotDone      `target` has only one of them, or a journal without both:
//                 a part of a database, left as it is, nothing copied;
//   kNotFound     the sample is not complete in `sampleDir`; nothing copied;
//   290 (kMsgDbPathTooLong) a path does not fit; kOutOfMemory; 523
//   (kMsgDatabaseWriteFailed) a directory or file could not be made.
// An existing file is never overwritten. After any outcome but kDone nothing
// of the copy is left behind: no temporary file, no directory it created.
[[nodiscard]] Code SampleDbInstall(const char* sampleDir, const char* target);

// The first-start copy for the database the startup open is about to open,
// named `name` the old way ("DB\DBASE") and resolved as the open resolves it.
// Only a database inside the settings directory is made from the sample: for
// any other name, and when no sample is installed, kNotFound. Otherwise what
// SampleDbInstall returns.
[[nodiscard]] Code SampleDbInstallDefault(const char* name);

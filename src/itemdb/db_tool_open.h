// Opening an item database for the command-line companion: the dictionary
// check, the engine's setup and the lock table, without the program's
// startup rules (no user id written to the profiles, no default database).
//
// `name` is the database's path without extension, relative to the working
// directory or absolute, used as given; or a connection string of a server
// database (DbNameIsServer), whose reasons never repeat the string.
#pragma once

#include <string>

#include "platform/os/code.h"
#include "platform/os/file.h"

// Opens `name` for reading (read locks, so readers share it) or for writing
// (exclusive locks). 0, or a message number with *reason telling why:
//   550 / 551 the dictionary NAME.dbd is not of this schema / of the earlier one;
//   kNotFound the dictionary is missing or cannot be read (the reason
//       carries the system's word: no such file, permission denied, ...);
//   567 another user holds the database exclusively (reading); 570 another
//       user has it open (writing);
//   550 the data file is of another schema;
//   an engine message when the engine refuses the open or the file is
//       damaged or cannot be read (ItemDbLockFailure), never "locked".
// Afterwards the formula loader reads the formulas of this database.
[[nodiscard]] Code ItemDbToolOpen(const char* name, bool write, std::string* reason);

// How messages name a database: the path as given, or for a connection string
// "DBNAME on HOST" (never the string, its user or its options).
std::string ItemDbShownName(const char* name);

// Closes what ItemDbToolOpen opened (nothing when nothing is open).
void ItemDbToolClose();

// The system's reason behind a file status, in words for the companion's
// messages ("no such file or directory", "permission denied", "in use by
// another program", ...).
const char* ItemDbFileStatusText(FileStatus fs);

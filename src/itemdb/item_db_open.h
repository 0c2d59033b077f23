// Opening and closing the item database, its access mode and the write
// access rule that every change of the database obeys.
//
// At most one item database is open (engine database 0). Its name is the
// path without extension, written the old way or not ("DB\DBASE"); a relative
// name lies in the settings directory. Beside it: NAME.dbd, the dictionary
// checked before the open, and NAME.taf, the transaction file. Or the name
// is a connection string ("postgresql://user@host/database", DbNameIsServer):
// a database on a server, used as given, whose dictionary is stored inside.
//
// Modes: 's' shared and read only (read locks on every record type and set
// for as long as it is open, so any number of users read together and nobody
// writes), 'x' exclusive and 'o' one-user (write locks on everything, which
// keeps every other user out).
#pragma once

#include <cstddef>

#include "platform/dbengine/db_engine.h"
#include "platform/os/code.h"

inline constexpr char kItemDbShared = 's';
inline constexpr char kItemDbExclusive = 'x';
inline constexpr char kItemDbOneUser = 'o';

// Where the name of the database to open at startup is kept: key
// "DefaultDatabase" of section "Tarvik2" in Tarvik.ini.
inline constexpr char kItemDbSettingsSection[] = "Tarvik2";
inline constexpr char kItemDbDefaultKey[] = "DefaultDatabase";
inline constexpr char kItemDbDefaultName[] = "DB\\DBASE";
inline constexpr char kProgramProfile[] = "Tarvik.ini";

// The user id the engine is given: "ComputerName" of section "network" in
// Tarvik.ini unless it is "Local" or empty, else the same key of system.ini,
// else a generated "usrNNNN" (ProgramComputerNameRead is the one lookup).
// Whatever its source, the id is cleaned as the engine takes it: a character
// that is not a letter or digit becomes 'x', and it is cut to 15 characters.
// What was found in system.ini, generated or cleaned is written to
// Tarvik.ini, so later runs read it there. Writes at most size-1 characters;
// returns the length.
size_t ItemDbUserId(char* out, size_t size);

// Opens database `name` in `mode` ('s', 'x' or 'o'); an open database is
// closed first. Returns 0, or:
//   550 (its argument is `name`) the dictionary holds no signature of this
//       schema, or is shorter than 200 bytes; 551 it is of the earlier schema;
//   571 the dictionary is locked by another handle;
//   567 the dictionary cannot be opened or read (missing, a directory) and
//       `mode` is 'x' or 'o', or, in mode 's', another user holds the
//       database exclusively;
//   570 in 'x' or 'o', another user has the database open; 568 any other
//       failure of the write locks;
//   550 also when the data file is of another schema;
//   an engine message (255..365) when the engine refuses the open or the
//   file is damaged or cannot be read (ItemDbLockFailure); on a server, the
//   network messages (337 not reached, 349 login refused, 350 no such host
//   or database, 353 connection lost, 331 server full, ...);
//   9450 a connection string that holds a password, 9451 one that cannot be
//   read, 9452 a server that does not keep the session's locks.
// After any failure no database is open. The first open of the run sets the
// engine up; when its lock manager cannot be had, that open is one-user
// whatever `mode` asks.
[[nodiscard]] Code ItemDbOpen(const char* name, char mode);

// Closes the database (nothing to do when none is open). Returns 0, or 527
// when the engine failed to close it; it counts as closed either way.
[[nodiscard]] Code ItemDbClose();

// Closes the database and forgets the engine setup, so that the next open is
// again the first of the run (the end of a run, and tests).
void ItemDbShutdown();

bool ItemDbIsOpen();
// The access mode: 's', 'x' or 'o'; 0 when no database is open.
char ItemDbMode();
// The name the open database was opened by; empty when none is open.
const char* ItemDbName();

// 562 when no database is open, 565 in mode 's', 0 in modes 'x' and 'o'.
[[nodiscard]] Code ItemDbWriteAccess();
// What every editing command asks first: 0, or 569 when writes are not
// allowed (no database open included).
[[nodiscard]] Code ItemDbEditCheck();

// Opens the database named by "DefaultDatabase" (default "DB\DBASE") in mode
// 's'. An empty setting gives 528; otherwise what ItemDbOpen returns. A
// database of that name inside the settings directory that does not exist yet
// is first copied from the installed sample (SampleDbInstallDefault); that
// first start then shows kMasterPasswordNotice through the timed note hook
// while the master password is the built-in default.
[[nodiscard]] Code ItemDbStartupOpen();

// The database name of a chosen dictionary or data file, in place: a final
// ".dbd" or ".db" (any case) is dropped, other dots are part of the name.
void ItemDbNameFromFile(char* name);

// The end of the Database Open command, after the user chose `file` in the
// open-file dialog: its name without the final ".dbd" (ItemDbNameFromFile) is
// the new name; the database is closed, the new one opened in mode 's', and on
// success the name is stored in "DefaultDatabase". Returns what ItemDbOpen
// returns (550's argument is the new name, also in `name` when given).
[[nodiscard]] Code ItemDbOpenChosen(const char* file, char* name = nullptr, size_t size = 0);

// The schema check of the open, alone, for a database that is not opened
// through ItemDbOpen (the merge's source and destination): 0 (this schema),
// 550, 551, 571, kNotFound (no dictionary: none beside the file, none stored
// on the server), or an engine message when the server cannot be asked.
[[nodiscard]] Code ItemDbSchemaCheck(const char* name);

// Where a file the program writes "beside the database" (the price update's
// log) goes: the directory of the database "DefaultDatabase" names, or the
// settings directory for a database on a server. False when there is no
// default database or the path does not fit.
bool ItemDbBesideFile(const char* file, char* out, size_t size);

// Which Database menu items are enabled and checked.
struct ItemDbMenuState {
  bool open;      // Allow Writes, Close, Edit Items, Edit Headings, Edit Assemblies, Edit Formulas
  bool writable;  // Set Password, Update Prices; Allow Writes checked
};
ItemDbMenuState ItemDbMenu();

// The last negative status the engine reported through its error callback.
DbStatus ItemDbLastEngineError();

// ---- The lock table -----------------------------------------------------------------------------------------------
// Every set and record type but SYSTEM, 26 entries, in the order they are
// always locked in.
inline constexpr int kItemDbLockCount = 26;

// Sets the lock wait (1 second) and locks the whole table with 'r' or 'x' in
// one group. Returns the engine's status.
DbStatus ItemDbLockTable(char mode);
// Frees every entry of the table.
void ItemDbLockTableFree();
// For the Allow Writes command: the mode of the open database changes.
void ItemDbModeSet(char mode);

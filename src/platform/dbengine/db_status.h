// Status values of the database engine.
//
// Every engine operation returns a DbStatus, a signed 16-bit value: 0 success,
// small positive values benign outcomes a navigation loop ends on, negative
// values failures. The negative numbers are the engine's error numbers: the
// opening code turns them into the message numbers 256..365 (255 - status for
// -1..-54, -status - 580 for -900..-945), so their values are fixed. Do not
// renumber.
#pragma once

#include <cstdint>

using DbStatus = int16_t;

// ---- Benign outcomes ----------------------------------------------------------------------------------------------
inline constexpr DbStatus kDbOkay = 0;
inline constexpr DbStatus kDbEnd = 1;        // no further record in the key order, set or record-type walk
inline constexpr DbStatus kDbNotFound = 2;   // no record holds the key value
inline constexpr DbStatus kDbDuplicate = 3;  // a unique key already holds the value; nothing written
inline constexpr DbStatus kDbNotMember = 4;  // the current record is not connected in the set
inline constexpr DbStatus kDbLocked = 5;     // another user holds a conflicting lock after the lock wait

// ---- Failures: the engine's error numbers -------------------------------------------------------------------------
inline constexpr DbStatus kDbNotOpen = -1;           // database not opened
inline constexpr DbStatus kDbInvalidSet = -2;        // invalid set
inline constexpr DbStatus kDbInvalidRecord = -3;     // invalid record
inline constexpr DbStatus kDbInvalidDatabase = -4;   // not a database of this engine
inline constexpr DbStatus kDbInvalidField = -5;      // invalid field name
inline constexpr DbStatus kDbInvalidAddress = -6;    // invalid record address
inline constexpr DbStatus kDbNoCurrentRecord = -7;   // no current record
inline constexpr DbStatus kDbNoCurrentOwner = -8;    // set has no current owner
inline constexpr DbStatus kDbNoCurrentMember = -9;   // set has no current member
inline constexpr DbStatus kDbInvalidLock = -11;      // invalid lock value
inline constexpr DbStatus kDbOwnerOfMembers = -12;   // record is owner of non-empty set(s)
inline constexpr DbStatus kDbAlreadyOwned = -14;     // member already owned
inline constexpr DbStatus kDbNotConnected = -16;     // record not connected to set
inline constexpr DbStatus kDbNotKey = -17;           // field is not a valid key
inline constexpr DbStatus kDbNotLegalOwner = -18;    // record not legal owner of set
inline constexpr DbStatus kDbNotLegalMember = -19;   // record not legal member of set
inline constexpr DbStatus kDbBadDictionary = -21;    // incompatible dictionary (schema)
inline constexpr DbStatus kDbSystemRecord = -22;     // illegal attempt to delete system record
inline constexpr DbStatus kDbUnlocked = -24;         // attempt to access unlocked set/record
inline constexpr DbStatus kDbBatchActive = -26;      // transaction already active
inline constexpr DbStatus kDbBatchNotActive = -27;   // transaction not active
inline constexpr DbStatus kDbFreeInBatch = -29;      // cannot free locks within a transaction
inline constexpr DbStatus kDbExclusiveNeeded = -32;  // exclusive access required
inline constexpr DbStatus kDbNoUserId = -34;         // unspecified user id
inline constexpr DbStatus kDbPathTooLong = -35;      // database path or file name too long (or a bad connection string)
inline constexpr DbStatus kDbBadNumber = -40;        // invalid record or set number
inline constexpr DbStatus kDbBadUserId = -42;        // bad user id (contains non-alphanumeric)
inline constexpr DbStatus kDbNotClosed = -48;        // database not closed
inline constexpr DbStatus kDbInvalidPointer = -49;   // invalid pointer (or buffer too small)
inline constexpr DbStatus kDbBadLockManager = -51;   // invalid lock-manager mode
inline constexpr DbStatus kDbNotStarted = -52;       // invalid task: the engine was not started
inline constexpr DbStatus kDbNoSpace = -900;         // no more space on file
inline constexpr DbStatus kDbSystemError = -901;     // system error
inline constexpr DbStatus kDbNoMemory = -904;        // unable to allocate sufficient memory
inline constexpr DbStatus kDbOpenError = -905;       // error opening file
inline constexpr DbStatus kDbRecordLimit = -909;     // file record limit exceeded
inline constexpr DbStatus kDbInconsistent = -910;    // key file inconsistency (DbCheck)
inline constexpr DbStatus kDbTooManyUsers = -911;    // maximum concurrent user limit exceeded (server full)
inline constexpr DbStatus kDbReadError = -914;       // error reading from a database file
inline constexpr DbStatus kDbLockSync = -915;        // lock manager synchronization error (session locks not kept)
inline constexpr DbStatus kDbNetError = -917;        // network communications error (server not reached)
inline constexpr DbStatus kDbWriteError = -919;      // error writing to a database file
inline constexpr DbStatus kDbNetTimeout = -925;      // network SEND or RECEIVE timed out
inline constexpr DbStatus kDbNetClosed = -926;       // network SESSION closed (the server ended it)
inline constexpr DbStatus kDbNetRejected = -929;     // network session open rejected (login refused)
inline constexpr DbStatus kDbNetNameNotFound = -930;  // network name not found (host or database unknown)
inline constexpr DbStatus kDbNetLost = -933;          // network session ended abnormally (connection lost)
inline constexpr DbStatus kDbCloseError = -937;       // error closing file
inline constexpr DbStatus kDbReadOnlyFile = -939;     // unable to update file, opened read-only

// ---- Failures of this engine's own, outside the numbered families -------------------------------------------------
inline constexpr DbStatus kDbPasswordInName = -960;  // a connection string that holds a password
inline constexpr DbStatus kDbBadName = -961;         // a connection string that cannot be read

// Engine statuses as the messages the user sees, and the short form of an
// engine message that the startup report carries.
#pragma once

#include <cstddef>

#include "platform/dbengine/db_status.h"
#include "platform/os/code.h"

// The engine messages: 255 "DB error" and the numbered texts 256..365 (each
// ends in "\n%s", or is "DB System: %s", for a detail text).
inline constexpr Code kFirstEngineMessage = 255;
inline constexpr Code kLastEngineMessage = 383;

// 0 for 0; -1..-54 give 255 - status (256..309); -900..-945 give -status - 580
// (320..365); a connection string with a password gives 9450, one that cannot
// be read 9451, session locks the server does not keep 9452; any other status
// gives 255. The values are fixed by the string table: do not change them.
[[nodiscard]] Code ItemDbStatusMessage(DbStatus status);

// The text that message 68 shows for a failed startup open: for an engine
// message (255..383) its text cut to 97 characters, then before the first
// newline or '%', and ended with '.'; the empty text for any other code.
// Writes at most size-1 characters and a NUL; returns the length.
size_t ItemDbStartupDetail(Code code, char* out, size_t size);

// The whole startup report: message 68 formatted with that detail.
size_t ItemDbStartupReport(Code code, char* out, size_t size);

// The message for a failed lock of the whole lock table in `mode` ('s', 'x'
// or 'o'): another user's lock (kDbLocked) gives 567 in mode 's' and 570
// otherwise; a database of another schema (a record type or set it lacks)
// gives 550; a damaged or unreadable file gives the engine's message, never
// "locked"; a server that cannot be reached or went away its network message;
// anything else 567 in mode 's' and 568 otherwise.
[[nodiscard]] Code ItemDbLockFailure(DbStatus status, char mode);

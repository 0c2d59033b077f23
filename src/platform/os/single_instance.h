// One running program per user and settings directory.
//
// The first program listens on a Unix socket whose name is made from the
// user id and the canonical settings directory; a later start connects to it,
// writes its request and ends. The check runs before any window system is
// touched, and a file lock beside the socket makes check-and-listen one step,
// so two programs started together never both listen. A socket file left by
// a program that died is removed only after a connect to it was refused.
//
// The socket and its lock live in $XDG_RUNTIME_DIR when that is a directory
// of the user's own, else in "tarvik-<uid>" under the temporary directory,
// made with mode 0700 and refused when another user owns it. A connecting
// peer of another user is never served.
#pragma once

#include <cstddef>

#include "platform/os/code.h"

// What a later start asks of the running program.
inline constexpr char kInstanceRequestRaise[] = "raise";

struct SingleInstance {
  int listenFd;              // -1 when not listening
  char path[108];            // the socket's path (sun_path's size)
  unsigned long long inode;  // the socket file this program made, for the removal at the end
};

// Outcomes of SingleInstanceClaim.
inline constexpr Code kInstanceFirst = 0;      // no other program runs: `out` listens
inline constexpr Code kInstanceOther = 1;      // another one runs and was sent `request`
inline constexpr Code kInstanceUnguarded = 8;  // the socket could not be made: run without the guard

// Checks for a running program of this user and `settingsDir`. kInstanceFirst
// with out->listenFd listening (non-blocking, close-on-exec); kInstanceOther
// after `request` was written to the running one; kInstanceUnguarded when no
// socket can be had (no safe directory, a name too long, a failed bind):
// out->listenFd is then -1 and the caller runs on alone.
[[nodiscard]] Code SingleInstanceClaim(const char* settingsDir, const char* request, SingleInstance* out);

// Takes one waiting request off the listening socket: copies its text (at
// most size-1 characters and a NUL) and returns true. False when nothing
// waits, or the peer was of another user (its connection is closed unread).
bool SingleInstanceAccept(const SingleInstance* instance, char* request, size_t size);

// Stops listening and removes the socket file when it is still the one this
// program made. Safe to call twice, and on a never-claimed record.
void SingleInstanceRelease(SingleInstance* instance);

// The socket path SingleInstanceClaim uses for `settingsDir` (tests); false
// when it cannot be made.
bool SingleInstancePath(const char* settingsDir, char* out, size_t size);

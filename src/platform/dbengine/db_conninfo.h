// The connection-string reader of the server backend. It reads a name
//
//   postgresql://[user@][host][:port][,host[:port]...][/dbname][?key=value[&key=value...]]
//
// ("postgres://" too; any part percent-encoded) into the keyword and value
// lists the client library is given, so what reaches it is always well formed:
// decoded, free of control characters, one value per keyword, keywords from a
// fixed list. It never touches the network.
//
// Rules a name must meet (DbConnRead answers which one failed):
//   - no password: neither "user:password@" nor a password key. A password in
//     the name would sit in the settings file in the clear; the client
//     library's password file or a service file hold it instead;
//   - keywords only from kDbConnKeys; each at most once (the host list
//     counts as host).
// What the reader adds:
//   - sslmode=verify-full when a host is neither the loopback nor a local
//     socket directory and the name gives no sslmode (nor a service, whose file
//     then says how to connect);
//   - TCP keepalives on both ends (client keywords and the server's settings
//     through options), so a dead client's locks go within a minute;
//   - synchronous_commit on for the session, so every acknowledged write is
//     on the server's disk;
//   - connect_timeout 10 seconds and application_name "tarvik" unless given.
#pragma once

#include <cstddef>

inline constexpr int kDbConnMaxKeys = 24;
inline constexpr size_t kDbConnMaxBytes = 2048;  // the name, and the decoded values together

enum DbConnResult : int {
  kDbConnOkay = 0,
  kDbConnNotServer,  // no "postgresql://" or "postgres://" at the start
  kDbConnBad,        // not of the form above, a bad escape, a control character, an unknown or repeated key
  kDbConnPassword,   // holds a password
  kDbConnTooLong,    // longer than kDbConnMaxBytes
};

struct DbConnInfo {
  int count;
  const char* keys[kDbConnMaxKeys + 1];  // null-ended, as the client library takes them
  const char* values[kDbConnMaxKeys + 1];
  bool local;  // every host named is the loopback or a socket directory (or none is named)
  char store[kDbConnMaxBytes * 2 + 512];
};

// Reads `name` into *out (a failure leaves it empty).
[[nodiscard]] DbConnResult DbConnRead(const char* name, DbConnInfo* out);

// The value of `key` in a read name, or null.
const char* DbConnValue(const DbConnInfo* info, const char* key);

// A short text naming the database for messages: "DBNAME on HOST" (HOST
// "the local server" when none is named). Never the connection string, its
// user or its other keys. Writes at most size-1 characters; returns the length.
size_t DbConnDisplayName(const char* name, char* out, size_t size);

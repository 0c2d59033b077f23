/*
 * Turns a connection URL into parallel keyword and value lists, and notes whether its hosts all
 * lie on this machine. DbConnRead empties the result and calls Read, which takes user, hosts and
 * ports, database and query keys from left to right, then adds defaults for keywords still absent.
 * Each piece is decoded into a per-thread scratch buffer and copied through Reader into the
 * result's own store. DbConnValue looks up a finished result; DbConnDisplayName reads the name
 * afresh and shows only harmless parts of it.
 */
#include "platform/dbengine/db_conninfo.h"

#include <cstdio>
#include <cstring>

namespace {

// Keywords a name may give. Secrets ("password", "sslpassword") are not
// among them: DbConnRead refuses those by name.
const char* const kKeys[] = {
    "host",
    "hostaddr",
    "port",
    "dbname",
    "user",
    "options",
    "sslmode",
    "sslrootcert",
    "sslcert",
    "sslkey",
    "sslcrl",
    "sslcrldir",
    "sslsni",
    "gssencmode",
    "krbsrvname",
    "channel_binding",
    "require_auth",
    "service",
    "passfile",
    "target_session_attrs",
    "application_name",
    "connect_timeout",
    "keepalives",
    "keepalives_idle",
    "keepalives_interval",
    "keepalives_count",
    "tcp_user_timeout",
    "ssl_min_protocol_version",
    "ssl_max_protocol_version",
};

// Seconds: idle before the first probe, between probes, probes lost before
// the connection counts as dead. 20 + 5 * 4 = 40 s, within a minute.
constexpr char kKeepIdle[] = "20";
constexpr char kKeepInterval[] = "5";
constexpr char kKeepCount[] = "4";
// Also every commit waits for its flush to disk, whatever the server's
// default: an acknowledged write stays across a crash of the server.
constexpr char kServerKeepalives[] =
    "-c tcp_keepalives_idle=20 -c tcp_keepalives_interval=5 -c tcp_keepalives_count=4 -c synchronous_commit=on";

// Appends to *out. `used` counts the store bytes taken; strings are never moved, so earlier
// pointers stay good. Values point into out->store or at constants, so a DbConnInfo copied by
// value would still refer to the first one's store.
struct Reader {
  DbConnInfo* out;
  size_t used;

  // A copy of `text` in the store; null when full.
  char* Keep(const char* text, size_t n) {
    if (used + n + 1 > sizeof out->store) return nullptr;
    char* p = out->store + used;
    std::memcpy(p, text, n);
    p[n] = '\0';
    used += n + 1;
    return p;
  }

  bool Add(const char* key, const char* value) {
    // The arrays hold one entry more than kDbConnMaxKeys, so the null pair after the last key
    // still fits when count reaches 24. The pointers are kept as given and must outlive the
    // result.
    if (out->count >= kDbConnMaxKeys) return false;
    out->keys[out->count] = key;
    out->values[out->count] = value;
    ++out->count;
    out->keys[out->count] = nullptr;
    out->values[out->count] = nullptr;
    return true;
  }

  // Index of a keyword already added, or -1. Read uses it to refuse repeated keys and to leave
  // given values alone when it adds defaults.
  int Find(const char* key) const {
    for (int i = 0; i < out->count; ++i)
      if (std::strcmp(out->keys[i], key) == 0) return i;
    return -1;
  }
};

// `prefix` must be lower case, since only s is folded. A shorter s stops the loop at its
// terminator, which matches no prefix character.
bool PrefixNoCase(const char* s, const char* prefix) {
  for (; *prefix; ++s, ++prefix) {
    char c = *s;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes [s, s+n) into out (at least n+1 bytes). False for a bad
// escape or a control character, encoded or not.
bool Decode(const char* s, size_t n, char* out, size_t* len) {
  size_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      // Both digits must lie within the n bytes: "%4" with n = 2 fails, while "%41" with n = 3
      // gives 4 * 16 + 1 = 65, 'A'.
      if (i + 2 >= n) return false;
      int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<unsigned char>(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so "%00" is refused too and the decoded length agrees with strlen.
    if (c < 0x20 || c == 0x7F) return false;
    out[j++] = static_cast<char>(c);
  }
  out[j] = '\0';
  *len = j;
  return true;
}

// Returns the table's own string, not the argument: Read decodes each key into a buffer local to
// its loop, and the result needs a pointer that outlasts it.
const char* KnownKey(const char* key) {
  for (const char* k : kKeys)
    if (std::strcmp(k, key) == 0) return k;
  return nullptr;
}

bool IsLoopbackV4(const char* h) {
  // 127.a.b.c, each part 0..255.
  if (std::strncmp(h, "127.", 4) != 0) return false;
  int parts = 1, digits = 0, value = 0;
  for (const char* p = h + 4;; ++p) {
    if (*p >= '0' && *p <= '9') {
      value = value * 10 + (*p - '0');
      if (++digits > 3 || value > 255) return false;
    } else if (*p == '.' || *p == '\0') {
      if (!digits) return false;
      ++parts;
      digits = value = 0;
      if (!*p) break;
    } else {
      return false;
    }
  }
  return parts == 4;
}

// A host (or hostaddr) entry that stays on this machine.
bool IsLocalHost(const char* h, size_t n) {
  char one[256];
  if (n >= sizeof one) return false;
  std::memcpy(one, h, n);
  one[n] = '\0';
  if (n == 0 || one[0] == '/' || one[0] == '@') return true;  // the default socket, a socket directory, abstract socket
  // The length test rules out longer names that merely start this way, such as "localhost2".
  if (PrefixNoCase(one, "localhost") && n == 9) return true;
  if (std::strcmp(one, "::1") == 0 || std::strcmp(one, "[::1]") == 0) return true;
  return IsLoopbackV4(one);
}

// One outside entry makes the whole list not local: "localhost,db1" is false. An empty entry
// counts as local.
bool ListIsLocal(const char* list) {
  for (const char* p = list;;) {
    const char* comma = std::strchr(p, ',');
    size_t n = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
    if (!IsLocalHost(p, n)) return false;
    if (!comma) return true;
    p = comma + 1;
  }
}

bool PortValid(const char* s, size_t n) {
  // Five digits at most keep v below 100000, so it cannot overflow before the range test, where
  // "65536" fails.
  if (n == 0 || n > 5) return false;
  long v = 0;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  return v >= 1 && v <= 65535;
}

// host[:port][,host[:port]...] into comma-joined host and port lists.
bool HostsRead(const char* s, size_t n, char* hosts, char* ports, bool* anyPort) {
  // Write positions in the two lists. Neither list outgrows the text read, so buffers of n + 1
  // bytes are enough.
  size_t h = 0, p = 0;
  *anyPort = false;
  size_t i = 0;
  bool first = true;
  for (;;) {
    // The port list gets its comma even where an entry has no port, which keeps the lists aligned:
    // "a,b:5433" gives hosts "a,b" and ports ",5433".
    if (!first) hosts[h++] = ',', ports[p++] = ',';
    first = false;
    size_t start = i, end;
    if (i < n && s[i] == '[') {
      // Brackets keep the colons of an IPv6 address from being taken for a port separator. They
      // are dropped: "[::1]:5432" gives host "::1" and port "5432".
      const char* close = static_cast<const char*>(std::memchr(s + i, ']', n - i));
      if (!close) return false;
      start = i + 1;
      end = static_cast<size_t>(close - s);
      i = end + 1;
    } else {
      while (i < n && s[i] != ':' && s[i] != ',') ++i;
      end = i;
    }
    size_t len = 0;
    if (!Decode(s + start, end - start, hosts + h, &len)) return false;
    // A comma decoded from "%2C" would split one entry into two and put the hosts out of step with
    // the ports.
    for (size_t k = 0; k < len; ++k)
      if (hosts[h + k] == ',' || hosts[h + k] == ' ') return false;
    h += len;
    if (i < n && s[i] == ':') {
      size_t ps = ++i;
      while (i < n && s[i] != ',') ++i;
      if (!PortValid(s + ps, i - ps)) return false;
      std::memcpy(ports + p, s + ps, i - ps);
      p += i - ps;
      *anyPort = true;
    }
    if (i == n) break;
    // Fails only after a closing bracket, as in "[::1]x"; the other paths stop at a comma or the
    // end.
    if (s[i] != ',') return false;
    ++i;
  }
  hosts[h] = '\0';
  ports[p] = '\0';
  return true;
}

DbConnResult Read(const char* name, DbConnInfo* out) {
  size_t total = std::strlen(name);
  if (total > kDbConnMaxBytes) return kDbConnTooLong;
  const char* rest;
  if (PrefixNoCase(name, "postgresql://"))
    rest = name + 13;
  else if (PrefixNoCase(name, "postgres://"))
    rest = name + 11;
  else
    return kDbConnNotServer;
  Reader r{out, 0};
  // Later steps overwrite scratch, so each piece goes into the store with Keep before the next is
  // decoded.
  static thread_local char scratch[kDbConnMaxBytes + 1], ports[kDbConnMaxBytes + 1];

  size_t authority = std::strcspn(rest, "/?");
  const char* at = static_cast<const char*>(std::memchr(rest, '@', authority));
  const char* hostStart = rest;
  if (at) {
    // An '@' inside a user name has to be written "%40"; a second raw one is refused.
    if (std::memchr(at + 1, '@', authority - static_cast<size_t>(at + 1 - rest))) return kDbConnBad;
    if (std::memchr(rest, ':', static_cast<size_t>(at - rest))) return kDbConnPassword;
    size_t len = 0;
    if (at == rest || !Decode(rest, static_cast<size_t>(at - rest), scratch, &len) || len == 0) return kDbConnBad;
    const char* user = r.Keep(scratch, len);
    if (!user || !r.Add("user", user)) return kDbConnBad;
    hostStart = at + 1;
  }
  size_t hostLen = authority - static_cast<size_t>(hostStart - rest);
  if (hostLen) {
    bool anyPort = false;
    if (!HostsRead(hostStart, hostLen, scratch, ports, &anyPort)) return kDbConnBad;
    const char* hosts = r.Keep(scratch, std::strlen(scratch));
    if (!hosts || !r.Add("host", hosts)) return kDbConnBad;
    if (anyPort) {
      const char* p = r.Keep(ports, std::strlen(ports));
      if (!p || !r.Add("port", p)) return kDbConnBad;
    }
  }
  const char* p = rest + authority;
  if (*p == '/') {
    ++p;
    size_t n = std::strcspn(p, "?");
    size_t len = 0;
    if (!Decode(p, n, scratch, &len)) return kDbConnBad;
    if (len) {
      const char* db = r.Keep(scratch, len);
      if (!db || !r.Add("dbname", db)) return kDbConnBad;
    }
    p += n;
  }
  if (*p == '?') {
    ++p;
    while (*p) {
      size_t n = std::strcspn(p, "&");
      const char* eq = static_cast<const char*>(std::memchr(p, '=', n));
      if (!eq || eq == p) return kDbConnBad;
      char key[64];
      size_t klen = 0;
      if (static_cast<size_t>(eq - p) >= sizeof key || !Decode(p, static_cast<size_t>(eq - p), key, &klen))
        return kDbConnBad;
      // The key is decoded by now, so "pass%77ord" is refused as well. After KnownKey the answer
      // would be kDbConnBad instead.
      if (std::strcmp(key, "password") == 0 || std::strcmp(key, "sslpassword") == 0) return kDbConnPassword;
      const char* known = KnownKey(key);
      if (!known || r.Find(known) >= 0) return kDbConnBad;
      size_t vlen = 0;
      if (!Decode(eq + 1, n - static_cast<size_t>(eq + 1 - p), scratch, &vlen)) return kDbConnBad;
      const char* value = r.Keep(scratch, vlen);
      if (!value || !r.Add(known, value)) return kDbConnBad;
      p += n;
      if (*p == '&') {
        ++p;
        if (!*p) return kDbConnBad;
      }
    }
  } else if (*p) {
    return kDbConnBad;
  }

  int host = r.Find("host"), addr = r.Find("hostaddr");
  // Both lists must be local, since either can name another machine.
  out->local = (host < 0 || ListIsLocal(out->values[host])) && (addr < 0 || ListIsLocal(out->values[addr]));
  if (!out->local && r.Find("sslmode") < 0 && r.Find("service") < 0 && !r.Add("sslmode", "verify-full"))
    return kDbConnBad;
  struct Default {
    const char* key;
    const char* value;
  } defaults[] = {{"keepalives", "1"},
                  {"keepalives_idle", kKeepIdle},
                  {"keepalives_interval", kKeepInterval},
                  {"keepalives_count", kKeepCount},
                  {"connect_timeout", "10"},
                  {"application_name", "tarvik"}};
  // A given value wins even when empty, since Find looks only at the keyword. Defaults share the
  // 24 entries with the name's own keys, and the read fails when they no longer fit.
  for (const Default& d : defaults)
    if (r.Find(d.key) < 0 && !r.Add(d.key, d.value)) return kDbConnBad;
  int options = r.Find("options");
  if (options < 0) {
    if (!r.Add("options", kServerKeepalives)) return kDbConnBad;
  } else {
    // The fixed settings go last because the server applies options in order and the later of two
    // equal names wins. The source lies in the store, so it does not overlap scratch.
    int n = std::snprintf(scratch, sizeof scratch, "%s %s", out->values[options], kServerKeepalives);
    if (n < 0 || static_cast<size_t>(n) >= sizeof scratch) return kDbConnBad;
    const char* joined = r.Keep(scratch, static_cast<size_t>(n));
    if (!joined) return kDbConnBad;
    out->values[options] = joined;
  }
  return kDbConnOkay;
}

}  // namespace

DbConnResult DbConnRead(const char* name, DbConnInfo* out) {
  out->count = 0;
  out->keys[0] = nullptr;
  out->values[0] = nullptr;
  out->local = false;
  if (!name) return kDbConnNotServer;
  DbConnResult res = Read(name, out);
  // Read fills the lists as it goes, so a failure part way would otherwise leave the first entries
  // visible.
  if (res != kDbConnOkay) {
    out->count = 0;
    out->keys[0] = nullptr;
    out->values[0] = nullptr;
  }
  return res;
}

const char* DbConnValue(const DbConnInfo* info, const char* key) {
  for (int i = 0; i < info->count; ++i)
    if (std::strcmp(info->keys[i], key) == 0) return info->values[i];
  return nullptr;
}

size_t DbConnDisplayName(const char* name, char* out, size_t size) {
  if (!out || size == 0) return 0;
  static thread_local DbConnInfo info;
  // A name that fails to read, for instance because it holds a password, gets a fixed text with
  // nothing of the name in it.
  if (DbConnRead(name, &info) != kDbConnOkay) {
    int n = std::snprintf(out, size, "a server database");
    return n < 0 ? 0 : static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
  }
  const char* db = DbConnValue(&info, "dbname");
  const char* host = DbConnValue(&info, "host");
  const char* service = DbConnValue(&info, "service");
  char first[128] = "";
  // Only the first of several hosts is shown, "db1,db2" as "db1". A socket directory leaves
  // `first` empty, which reads as "the local server".
  if (host && host[0] != '/')
    std::snprintf(first, sizeof first, "%.*s", static_cast<int>(std::strcspn(host, ",")), host);
  int n;
  if (service && !db)
    n = std::snprintf(out, size, "service %s", service);
  else
    n = std::snprintf(out, size, "%s on %s", db ? db : "the default database", first[0] ? first : "the local server");
  if (n < 0) return 0;
  // snprintf returns the length the whole text needs. "shop on db1" needs 11, so with size 8 it is
  // cut and 7 is returned.
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

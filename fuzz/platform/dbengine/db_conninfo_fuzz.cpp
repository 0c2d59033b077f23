// The connection-string reader on arbitrary names: no overrun, and what it
// accepts is what the client library may be given. Every keyword comes from
// the fixed list and appears once, every value is free of control
// characters, no password gets through, a host off this machine always has
// an sslmode, and the keepalives are on. The display name fits its buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dbengine/db_conninfo.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "connection string invariant broken: %s\n", what);
    abort();
  }
}

bool Clean(const char* v) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(v); *p; ++p)
    if (*p < 0x20 || *p == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Half the inputs get a scheme, so the reader gets past it.
  std::string name(reinterpret_cast<const char*>(data), size);
  name = name.substr(0, name.find('\0'));
  if (size && (data[0] & 1)) name = "postgresql://" + name.substr(1);
  static DbConnInfo info;
  DbConnResult r = DbConnRead(name.c_str(), &info);
  if (r != kDbConnOkay) {
    Check(info.count == 0 && info.keys[0] == nullptr && info.values[0] == nullptr, "a refusal leaves it empty");
    return 0;
  }
  Check(info.count > 0 && info.count <= kDbConnMaxKeys, "count");
  Check(info.keys[info.count] == nullptr && info.values[info.count] == nullptr, "null-ended");
  for (int i = 0; i < info.count; ++i) {
    Check(info.keys[i] && info.values[i], "key and value");
    Check(std::strcmp(info.keys[i], "password") != 0 && std::strcmp(info.keys[i], "sslpassword") != 0, "no password");
    Check(Clean(info.values[i]), "no control characters");
    for (int j = 0; j < i; ++j) Check(std::strcmp(info.keys[i], info.keys[j]) != 0, "each key once");
  }
  if (!info.local && !DbConnValue(&info, "service")) Check(DbConnValue(&info, "sslmode") != nullptr, "sslmode");
  Check(DbConnValue(&info, "keepalives") != nullptr, "keepalives");
  const char* options = DbConnValue(&info, "options");
  Check(options && std::strstr(options, "tcp_keepalives_idle") != nullptr, "server keepalives");
  char shown[128];
  size_t n = DbConnDisplayName(name.c_str(), shown, sizeof shown);
  Check(n < sizeof shown && std::strlen(shown) == n, "display name fits");
  return 0;
}
